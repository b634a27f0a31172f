/*
 * Saves and restores a DataGrid's column visibility, widths, order and captions in the
 * application's ini file, under named sections. The load functions first write default keys for
 * positions that have none, then apply what was already stored. The save functions rewrite keys
 * from the grid's current state, and the reset functions delete whole sections after asking the
 * operator. Each function opens its own IniFile, so a change reaches the disk only when that
 * function saves it. At most MaxGridColumns positions are handled.
 */
#include "ui/GridColumns.h"
#include "core/AppPaths.h"
#include "core/IniFile.h"
#include "ui/Messages.h"
#include "ui/CheckCol.h"
#include "ui/DataGrid.h"

#include <QVector>

namespace {

// Keys are 1-based: position 0 is stored under "FieldName1".
QString keyName(int position) { return QStringLiteral("FieldName") + QString::number(position); }

// Width as stored: 64 never appears in the file.
int storedWidth(int width) { return width == 64 ? 63 : width; }

// A grid with 200 positions stores and loads only its first 151 (MaxGridColumns).
int columnLimit(const DataGrid *grid) { return qMin(grid->positionCount(), MaxGridColumns); }

bool saveOrTell(const IniFile &ini)
{
    // Nothing is written, and the result is true, when nothing changed. False comes only after the
    // operator has been told.
    if (!ini.isDirty() || ini.save()) return true;
    ShowMessage(QStringLiteral("提示"), QStringLiteral("设置文件无法写入：") + ini.path(), QMessageBox::Warning);
    return false;
}

bool askRestore()
{
    return Messages::show(QStringLiteral("提示"), QStringLiteral("是否恢复默认显示列？"), QMessageBox::Question, true);
}

// "field,caption," -> field and caption (a caption may itself hold commas).
void splitFieldCaption(const QString &value, QString *field, QString *caption)
{
    // Splits at the first comma only: "CarNo,Car, plate," gives field "CarNo" and caption "Car,
    // plate". Exactly one trailing comma is removed, and the caption is not trimmed.
    const int comma = value.indexOf(QLatin1Char(','));
    if (comma < 0) {
        *field = value.trimmed();
        caption->clear();
        return;
    }
    *field = value.left(comma).trimmed();
    QString rest = value.mid(comma + 1);
    if (rest.endsWith(QLatin1Char(','))) rest.chop(1);
    *caption = rest;
}

} // namespace

void LoadGridColumns(DataGrid *grid, const QString &section)
{
    if (!grid) return;
    const int n = columnLimit(grid);
    for (int p = 0; p < n; ++p)
        if (grid->widthAt(p) == 64) grid->setWidthAt(p, 65);
    IniFile ini(AppPaths::iniPath());
    // Only keys that existed before this call are collected. Freshly written defaults describe the
    // grid as it already is, so they are not applied again.
    QVector<QStringList> stored(n);
    for (int p = 0; p < n; ++p) {
        const QString key = keyName(p + 1);
        if (ini.contains(section, key)) {
            stored[p] = ini.value(section, key).split(QLatin1Char(','));
        } else {
            // Example: position 2, visible, width 80 gives "FieldName3" = "3,1,80,".
            ini.setValue(section, key, QString::number(p + 1) + (grid->isVisibleAt(p) ? QStringLiteral(",1,") : QStringLiteral(",0,"))
                                           + QString::number(grid->widthAt(p)) + QLatin1Char(','));
        }
    }
    // A failed write is only logged, and the values read above are still applied.
    if (ini.isDirty() && !ini.save()) qWarning("grid layout: cannot write %s", qPrintable(ini.path()));
    for (int p = 0; p < n; ++p) {
        const QStringList &parts = stored[p];
        if (parts.isEmpty()) continue;
        // Visible only when the second part is exactly "1" after trimming; a missing part hides
        // the column.
        grid->setVisibleAt(p, parts.value(1).trimmed() == QLatin1String("1"));
        bool ok = false;
        const int width = parts.value(2).trimmed().toInt(&ok);
        // Only a positive number replaces the width; anything else leaves the grid's width as it
        // is.
        if (ok && width > 0) grid->setWidthAt(p, width);
    }
}

bool SaveGridColumns(DataGrid *grid, const QString &section)
{
    if (!grid) return false;
    IniFile ini(AppPaths::iniPath());
    const int n = columnLimit(grid);
    for (int p = 0; p < n; ++p) {
        const QString key = keyName(p + 1);
        // Stops at the first missing key or empty number, so positions after a gap are not
        // written. The stored number is kept: "5,1,80," for a hidden column of width 64 becomes
        // "5,0,63,".
        if (!ini.contains(section, key)) break;
        const QString number = ini.value(section, key).section(QLatin1Char(','), 0, 0);
        if (number.trimmed().isEmpty()) break;
        ini.setValue(section, key, number + (grid->isVisibleAt(p) ? QStringLiteral(",1,") : QStringLiteral(",0,"))
                                       + QString::number(storedWidth(grid->widthAt(p))) + QLatin1Char(','));
    }
    return saveOrTell(ini);
}

void LoadGridColumnOrder(DataGrid *grid, const QString &sectionSx)
{
    if (!grid) return;
    const int n = columnLimit(grid);
    IniFile ini(AppPaths::iniPath());
    QStringList fields, captions;
    bool anyStored = false;
    for (int p = 0; p < n; ++p) {
        const QString key = keyName(p + 1);
        if (ini.contains(sectionSx, key)) {
            QString field, caption;
            splitFieldCaption(ini.value(sectionSx, key), &field, &caption);
            fields << field;
            captions << caption;
            anyStored = true;
        } else {
            // A missing key is written from the grid, and that same value enters the lists, so
            // fields and captions always hold n entries mixing stored and current values.
            ini.setValue(sectionSx, key, grid->fieldAt(p) + QLatin1Char(',') + grid->captionAt(p) + QLatin1Char(','));
            fields << grid->fieldAt(p);
            captions << grid->captionAt(p);
        }
    }
    if (ini.isDirty() && !ini.save()) qWarning("grid layout: cannot write %s", qPrintable(ini.path()));
    // The grid is rebound only when at least one key was already stored. A fresh section leaves
    // the grid untouched.
    if (anyStored) grid->rebindPositions(fields, captions);
}

bool SaveGridColumnOrder(DataGrid *grid, const QString &sectionSx)
{
    if (!grid) return false;
    IniFile ini(AppPaths::iniPath());
    const int n = columnLimit(grid);
    // Writes every position whether or not a key existed, unlike SaveGridColumns.
    for (int p = 0; p < n; ++p)
        ini.setValue(sectionSx, keyName(p + 1), grid->fieldAt(p) + QLatin1Char(',') + grid->captionAt(p) + QLatin1Char(','));
    return saveOrTell(ini);
}

void ClearGridSection(const QString &section, IniFile &ini, QStringList &list)
{
    // list is only working space. After the call it holds the keys the _sx section had before they
    // were removed.
    for (const QString &s : {section, section + QStringLiteral("_sx")}) {
        list = ini.keys(s);
        for (const QString &key : list) ini.removeKey(s, key);
    }
}

bool ResetGridColumns(const QString &section)
{
    if (!askRestore()) return false;
    IniFile ini(AppPaths::iniPath());
    QStringList scratch;
    // Nothing is written until saveOrTell, so a failed save keeps both sections in the file.
    ClearGridSection(section, ini, scratch);
    if (!saveOrTell(ini)) return false;
    ShowMessage(QStringLiteral("提示"), QStringLiteral("恢复成功，请重新打开界面后查看！"), QMessageBox::Information);
    return true;
}

const QStringList &AllGridSections()
{
    // Built once, on the first call.
    static const QStringList sections = {
        QStringLiteral("DBGrid1_penson"), QStringLiteral("DBGrid1_kh"), QStringLiteral("RzDBGrid1_DuanxinDan"),
        QStringLiteral("DBGrid1_qtsr"), QStringLiteral("DBGrid1_qtfee"), QStringLiteral("DBGrid1_CarList"),
        QStringLiteral("DBGrid1_CarListClear"), QStringLiteral("DBGrid1_YearCheck"), QStringLiteral("DBGrid1_AddYouList"),
        QStringLiteral("DBGrid1_WeizhangList"), QStringLiteral("DBGrid1_BaoxianList"), QStringLiteral("DBGrid1_BaoYangList"),
        QStringLiteral("DBGrid1_ShiguList"), QStringLiteral("DBGrid1_SelfCarList"), QStringLiteral("DBGrid1_SelfCarListSum"),
        QStringLiteral("DBGrid2_SelfCarListSum"), QStringLiteral("DBGrid1_WeizhangSum"), QStringLiteral("DBGrid1_ShiguListSum"),
        QStringLiteral("DBGrid1_AddYouSum"), QStringLiteral("DBGrid2_AddYouSum"), QStringLiteral("DBGrid1_YearCheckSum"),
        QStringLiteral("DBGrid1_BaoYangSum"), QStringLiteral("DBGrid2_BaoYangSum"), QStringLiteral("DBGrid1_BaoxianSum"),
        QStringLiteral("DBGrid2_BaoxianSum"), QStringLiteral("DBGrid1_CarListSum"), QStringLiteral("DBGrid1_Toushu"),
        QStringLiteral("DBGrid1_CustomList"), QStringLiteral("DBGrid1_CustomXiaofei"), QStringLiteral("DBGrid1_HeimingdanList"),
        QStringLiteral("DBGrid1_CustomHuifang1"), QStringLiteral("DBGrid2_CustomHuifang1"), QStringLiteral("DBGrid1_PersonGsMingxi"),
        QStringLiteral("DBGrid1_PersonCale"), QStringLiteral("DBGrid1_CashCoupon"), QStringLiteral("DBGrid1_FeeShenqing"),
        QStringLiteral("DBGrid1_FeeBaoxiao"), QStringLiteral("DBGrid1_FeeYueSum"), QStringLiteral("DBGrid1_WorkPanl"),
        QStringLiteral("DBGrid1_WorkKaohe"), QStringLiteral("DBGrid2_WorkKaohe"), QStringLiteral("DBGrid1_GaokaoFenxiCX"),
        QStringLiteral("DBGrid1_FixGuakaoFKCX"), QStringLiteral("DBGrid1_FixZulinChaoqi"), QStringLiteral("DBGrid1_FixYancheCX"),
        QStringLiteral("DBGrid1_ZulinHuifangCX"), QStringLiteral("DBGrid1_YuyueChaoqi"), QStringLiteral("DBGrid1_YuyueShouyinCX"),
        QStringLiteral("DBGrid1_FixYuyueInfoCX"), QStringLiteral("DBGrid1_OKCarListSearch"), QStringLiteral("DBGrid1_FixComeTelCX"),
        QStringLiteral("DBGrid1_ZulinMaoliSum"), QStringLiteral("DBGrid1_JiashiyuanListSum"), QStringLiteral("DBGrid1_FixShouFukuanCX"),
        QStringLiteral("DBGrid1_FixZulinInfoCX"), QStringLiteral("DBGrid1_FixShouyinCZCX"), QStringLiteral("DBGrid1_YuedingSKCX"),
        QStringLiteral("DBGrid1_GuakaoJiesuanListCX"), QStringLiteral("DBGrid1_GuakaoInfoCX"), QStringLiteral("DBGrid1_FixShouyinCX"),
        QStringLiteral("DBGrid1_KemuYueSum"), QStringLiteral("DBGrid1_PersonJiangcun"), QStringLiteral("DBGrid1_HuifangListSum"),
        QStringLiteral("DBGrid1_PersonListSum"), QStringLiteral("DBGrid1_CarListSearch"), QStringLiteral("DBGrid2_CarListSearch"),
        QStringLiteral("DBGrid1_LirunRepSum"), QStringLiteral("DBGrid1_YewuyuanListSum"), QStringLiteral("DBGrid1_JieshaoListSum"),
        QStringLiteral("DBGrid1_CustomListSum"), QStringLiteral("DBGrid1_DepartIDListSum"), QStringLiteral("DBGrid1_YingyeRepSum"),
        QStringLiteral("DBGrid1_ChangzuInfoCX"), QStringLiteral("DBGrid1_FixYuyueInfoCX19"), QStringLiteral("DBGrid1_FixZulinInfoCX19"),
        QStringLiteral("DBGrid1_YuyueChaoqi19"), QStringLiteral("DBGrid1_FinInvoiceInOutCX"), QStringLiteral("DBGrid1_ChangzuInfoCX1907"),
        QStringLiteral("DBGrid1_FixZulinInfoCX1907"),
    };
    return sections;
}

bool ResetAllGridColumns()
{
    if (!askRestore()) return false;
    IniFile ini(AppPaths::iniPath());
    QStringList scratch;
    // All sections are cleared in one IniFile and saved once, so the file is written a single
    // time.
    for (const QString &s : AllGridSections()) ClearGridSection(s, ini, scratch);
    if (!saveOrTell(ini)) return false;
    ShowMessage(QStringLiteral("提示"), QStringLiteral("恢复成功！"), QMessageBox::Information);
    return true;
}

void ShowGridColumnDialog(DataGrid *grid, const QString &section, QWidget *parent)
{
    if (!grid) return;
    {
        // The inner block destroys the dialog before the saves below run.
        TCheckCol dlg(grid, section, parent);
        dlg.exec();
    }
    // Both saves run however the dialog was closed, writing the grid's state at that moment. The
    // layout is saved before the order, as GridColumns.h requires.
    SaveGridColumns(grid, section);
    SaveGridColumnOrder(grid, section + QStringLiteral("_sx"));
}
