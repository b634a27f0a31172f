#pragma once
#include <QString>
#include <QStringList>

class DataGrid;
class IniFile;
class QWidget;

// Grid column layouts kept in SYS.INI. Section S holds, per position i,
// "FieldName"+i = number + "," + "1"/"0" (visible) + "," + width + ",";
// section S + "_sx" holds "FieldName"+i = field + "," + caption + ",".
// A width of exactly 64 is never stored (saved as 63) and becomes 65 when a
// layout is loaded.
constexpr int MaxGridColumns = 151;

// Show handler: writes the keys of positions that have none, then applies
// the stored visibility and widths.
void LoadGridColumns(DataGrid *grid, const QString &section);
// Right after LoadGridColumns: writes the missing field/caption keys, then
// shows the stored field and caption at each stored position.
void LoadGridColumnOrder(DataGrid *grid, const QString &sectionSx);
// After the column dialog: updates visibility and width of the existing
// keys only (a reset layout gets no keys until the screen opens again).
// False when SYS.INI could not be written (the operator was told).
bool SaveGridColumns(DataGrid *grid, const QString &section);
// After SaveGridColumns: field and caption of every position.
bool SaveGridColumnOrder(DataGrid *grid, const QString &sectionSx);
// "恢复默认列": asks, then deletes both sections. The open grid keeps its
// layout; the default shows the next time the screen opens. True on Yes.
bool ResetGridColumns(const QString &section);
// Deletes every key of the section and of section + "_sx" (no question).
void ClearGridSection(const QString &section, IniFile &ini, QStringList &list);
// "初始化列" of the main menu: asks, then clears the layouts of every list
// screen of the system (AllGridSections). True on Yes.
bool ResetAllGridColumns();
const QStringList &AllGridSections();

// The column dialog followed by the two save functions.
void ShowGridColumnDialog(DataGrid *grid, const QString &section, QWidget *parent = nullptr);
