#pragma once
#include <QDialog>

class DataGrid;
class QListWidget;

// "自定义列设置": which columns of a grid are visible. Widths and order are
// changed in the grid itself; the caller saves the layout when the dialog
// closes, however it was closed.
class TCheckCol : public QDialog {
    Q_OBJECT
public:
    TCheckCol(DataGrid *grid, const QString &section, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    void checkAll(bool on);
    // "保存": a column is visible when its trimmed caption is listed and
    // checked, hidden otherwise (columns not offered become hidden).
    void applyToGrid();

private:
    DataGrid *m_grid;
    QString m_section;
    QListWidget *m_list;
};
