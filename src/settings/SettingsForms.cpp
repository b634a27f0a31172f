/*
 * Builds three settings dialogs on TSettingsRecordForm, whose bind calls tie each input to a
 * column: fill() puts a loaded map into the bound inputs and collect() reads them back for saving.
 * TFrmSysInfoSet spreads its fields over three tabs and keeps two things outside the bindings. The
 * pay-period radio pair is stored as DayFlag, and the colour list comes from and goes to
 * SystemSettings' session and file calls rather than the database. TFrmsys edits the company
 * record through Company. TfrmXuhaoNo lists Serials read-only and copies the current row's stored
 * values into six boxes.
 */
#include "settings/SettingsForms.h"
#include "ui/Widgets.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "settings/BasicSettings.h"
#include "ui/FieldProblem.h"
#include "ui/MoneyEdit.h"
#include "ui/SimpleGrid.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

Database db() { return DM_data->ADOConnection1; }


// Eleven captions, one per colour row; the loop below builds exactly 11 rows and uses the row
// index as the colour's position in m_colors.
const char *const kColorCaptions[] = {"窗体颜色", "渐变颜色", "导航起始色", "导航结束色", "表格线颜色", "表头线颜色",
                                      "按钮边框色", "输入框边框色", "只读背景色", "焦点背景色", "输入背景色"};

} // namespace

TFrmSysInfoSet::TFrmSysInfoSet(QWidget *parent) : TSettingsRecordForm(parent)
{
    setObjectName(QStringLiteral("TFrmSysInfoSet"));
    setWindowTitle(QStringLiteral("系统设置"));
    setLogModule(QStringLiteral("系统设置"));
    auto *lay = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    lay->addWidget(m_pages);

    // 提成设置
    auto *pay = new QWidget;
    auto *payLay = new QVBoxLayout(pay);
    auto *period = new QGroupBox(QStringLiteral("工资周期"), pay);
    auto *pl = new QGridLayout(period);
    m_month = new QRadioButton(QStringLiteral("本月(本月第一天到最后一天)"), period);
    m_month->setObjectName(QStringLiteral("rbMonth"));
    m_cross = new QRadioButton(QStringLiteral("跨月"), period);
    m_cross->setObjectName(QStringLiteral("rbCross"));
    // Two characters at most; with the validator below only 0 to 99 can be typed, and save()
    // narrows day 1 to 1–31.
    auto *day1 = namedLineEdit(period, QStringLiteral("Day1"), 2);
    auto *day2 = namedLineEdit(period, QStringLiteral("Day2"), 2);
    m_day1 = day1;
    // \d{0,2} also accepts an empty box, which save() reads as 0.
    for (QLineEdit *e : {day1, day2}) e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), e));
    pl->addWidget(m_month, 0, 0, 1, 6);
    pl->addWidget(m_cross, 1, 0);
    pl->addWidget(inputLabel(QStringLiteral("从上月"), day1, period), 1, 1);
    pl->addWidget(day1, 1, 2);
    pl->addWidget(inputLabel(QStringLiteral("到本月"), day2, period), 1, 3);
    pl->addWidget(day2, 1, 4);
    pl->addWidget(new QLabel(QStringLiteral("日"), period), 1, 5);
    payLay->addWidget(period);
    bindInt(day1, QStringLiteral("Day1"), QVariant());
    bindInt(day2, QStringLiteral("Day2"), QVariant());
    const QStringList results{QStringLiteral("非常满意"), QStringLiteral("满意"), QStringLiteral("一般"), QStringLiteral("不满意"),
                              QStringLiteral("非常不满意")};
    // Builds one group of five money boxes, one per follow-up result; it captures pay, payLay and
    // results by reference and is called only within this constructor.
    auto rewardGroup = [&](const QString &title, const QString &role, const QStringList &columns) {
        auto *g = new QGroupBox(title, pay);
        auto *f = new QFormLayout(g);
        for (int i = 0; i < 5; ++i) {
            // A penalty is a negative amount.
            auto *e = new TMoneyEdit(columns.at(i), role + QStringLiteral("奖惩“") + results.at(i) + QStringLiteral("”"), g);
            e->setAllowNegative(true);
            e->setDecimals(2);
            f->addRow(results.at(i), e);
            // results.at(i) pairs with columns.at(i), so the order of the column list decides
            // which result each column stores.
            bindMoney(e, columns.at(i));
        }
        payLay->addWidget(g);
    };
    // Salesman columns run from PenFen5 down to PenFen1, so 非常满意 is stored in PenFen5; the driver
    // group below runs from HfFee1 up, so there 非常满意 goes to HfFee1.
    rewardGroup(QStringLiteral("业务员 回访结果奖惩设置(单位：元)"), QStringLiteral("业务员"),
                {QStringLiteral("PenFen5"), QStringLiteral("PenFen4"), QStringLiteral("PenFen3"), QStringLiteral("PenFen2"), QStringLiteral("PenFen1")});
    rewardGroup(QStringLiteral("代驾员 回访结果奖惩设置(单位：元)"), QStringLiteral("代驾员"),
                {QStringLiteral("HfFee1"), QStringLiteral("HfFee2"), QStringLiteral("HfFee3"), QStringLiteral("HfFee4"), QStringLiteral("HfFee5")});
    m_pages->addTab(pay, QStringLiteral("提成设置"));

    // 界面风格
    auto *look = new QWidget;
    auto *ll = new QGridLayout(look);
    for (int i = 0; i < 11; ++i) {
        ll->addWidget(new QLabel(QString::fromUtf8(kColorCaptions[i]), look), i, 0);
        auto *swatch = namedButton(look, QStringLiteral("Swatch%1").arg(i + 1), QString());
        swatch->setFlat(true);
        swatch->setMinimumWidth(120);
        // The swatch only displays a colour; disabled, it takes no clicks.
        swatch->setEnabled(false);
        auto *pick = namedButton(look, QStringLiteral("btnColor%1").arg(i + 1), QStringLiteral(".."));
        pick->setMaximumWidth(32);
        // i is captured by value, so each .. button edits its own colour.
        connect(pick, &QPushButton::clicked, this, [this, i] {
            // The dialog starts on the current colour; value() gives an invalid colour for an
            // index past the end of the list.
            const QColor c = QColorDialog::getColor(m_colors.value(i), this);
            // Cancelling the dialog gives an invalid colour, which leaves the colour unchanged.
            if (c.isValid()) setColor(i, c);
        });
        ll->addWidget(swatch, i, 1);
        ll->addWidget(pick, i, 2);
        // m_swatches is filled in the same order as m_colors, so index i means the same colour in
        // both.
        m_swatches << swatch;
    }
    m_pages->addTab(look, QStringLiteral("界面风格"));

    // 其他设置
    auto *other = new QWidget;
    auto *ol = new QVBoxLayout(other);
    auto *of = new QFormLayout;
    auto *softName = namedLineEdit(other, QStringLiteral("SoftName"), 50);
    auto *dbDate = namedLineEdit(other, QStringLiteral("DatabaseDate"), 30);
    auto *userNo = namedLineEdit(other, QStringLiteral("UserNo"), 50);
    of->addRow(QStringLiteral("软件名称"), softName);
    of->addRow(QStringLiteral("数据库版本"), dbDate);
    of->addRow(QStringLiteral("用户编号"), userNo);
    ol->addLayout(of);
    bindText(softName, QStringLiteral("SoftName"));
    bindText(dbDate, QStringLiteral("DatabaseDate"));
    bindText(userNo, QStringLiteral("UserNo"));
    auto *gps = new QGroupBox(QStringLiteral("定位器设置(硬件接口)"), other);
    auto *gf = new QFormLayout(gps);
    m_gpsCode = namedLineEdit(gps, QStringLiteral("GpsCode"), 255);
    m_gpsUser = namedLineEdit(gps, QStringLiteral("GpsuserName"), 50);
    m_gpsPwd = namedLineEdit(gps, QStringLiteral("GpsPwr"), 50);
    m_gpsType = new QComboBox(gps);
    m_gpsType->setObjectName(QStringLiteral("GpsType"));
    m_gpsType->addItem(QStringLiteral("默认类型"));
    gf->addRow(QStringLiteral("自定义接口地址"), m_gpsCode);
    gf->addRow(QStringLiteral("账号"), m_gpsUser);
    gf->addRow(QStringLiteral("密码"), m_gpsPwd);
    gf->addRow(QStringLiteral("接口类型"), m_gpsType);
    ol->addWidget(gps);
    ol->addStretch();
    bindText(m_gpsCode, QStringLiteral("GpsCode"));
    bindText(m_gpsUser, QStringLiteral("GpsuserName"));
    bindSecret(m_gpsPwd, QStringLiteral("GpsPwr"));
    bindIndex(m_gpsType, QStringLiteral("GpsType"));
    m_pages->addTab(other, QStringLiteral("其他设置"));

    // The restore button is inserted at the left of the save button's row.
    QHBoxLayout *row = addButtonRow(lay, QStringLiteral("btnSave"), QStringLiteral("保存"), [this] { save(); });
    m_restore = namedButton(this, QStringLiteral("btnDefault"), QStringLiteral("恢复默认"));
    row->insertWidget(0, m_restore);
    connect(m_restore, &QPushButton::clicked, this, &TFrmSysInfoSet::restoreDefaultColors);
    // Restore default concerns only the colours, so the button shows only on tab 1, the 界面风格 page.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int i) { m_restore->setVisible(i == 1); });
    // Hidden at first because the dialog opens on tab 0.
    m_restore->setVisible(false);
    load();
    resize(480, 520);
}

void TFrmSysInfoSet::load()
{
    // Colours come from the session, not the database, and are shown before the database read, so
    // the swatches are filled even if that read fails.
    m_colors = SystemSettings::sessionColors();
    updateSwatches();
    try {
        const QVariantMap v = SystemSettings::load(db());
        // fill() covers only the bound inputs; the period pair isn't bound, so DayFlag picks it: 0
        // checks the month button, any other value checks the cross-month one.
        fill(v);
        (v.value(QStringLiteral("DayFlag")).toInt() == 0 ? m_month : m_cross)->setChecked(true);
    } catch (const DbError &e) {
        // After a failed read one radio button is still checked.
        m_month->setChecked(true);
        ShowMessage(QStringLiteral("错误"), e.message(), QMessageBox::Critical, this);
        markLoadFailed();   // the window is not shown
    }
}

void TFrmSysInfoSet::setColor(int index, const QColor &c)
{
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= m_colors.size()) return;
    m_colors[index] = c;
    updateSwatches();
}

void TFrmSysInfoSet::updateSwatches()
{
    // Stops at the shorter of the two lists; each swatch shows its colour as #rrggbb with a grey
    // border.
    for (int i = 0; i < m_swatches.size() && i < m_colors.size(); ++i)
        m_swatches[i]->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(m_colors.at(i).name()));
}

bool TFrmSysInfoSet::save()
{
    // A period across two months needs the day it starts on.
    const int day1 = m_day1->text().trimmed().toInt();
    // toInt gives 0 for an empty or non-numeric box, so "" stops here, and so does "35". In month
    // mode the day is not checked at all, and day 2 is never checked here.
    if (m_cross->isChecked() && (day1 < 1 || day1 > 31)) {
        ShowInfo(QStringLiteral("跨月工资周期请输入上月的起始日(1-31)!"), this);
        // Turns to the pay tab so the focused box is visible.
        m_pages->setCurrentIndex(0);
        m_day1->setFocus();
        return false;
    }
    // The bound inputs' own checks run only after the period check has passed.
    if (!checkInputs()) return false;
    QVariantMap v = collect();
    // DayFlag has no bound widget, so it is added by hand: 0 for month, 1 for cross-month.
    v.insert(QStringLiteral("DayFlag"), m_month->isChecked() ? 0 : 1);
    try {
        SystemSettings::save(db(), v);
    } catch (const ColumnTooLong &e) {
        ShowColumnTooLong(this, e);
        return false;
    } catch (const DbError &e) {
        ShowMessage(QStringLiteral("错误"), e.message(), QMessageBox::Critical, this);
        return false;
    }
    // The session GPS address is updated only after the database save succeeded, and it is built
    // from the boxes' current texts.
    DM_data->GpsUrl = SystemSettings::gpsUrl(m_gpsCode->text(), m_gpsType->currentIndex(), m_gpsUser->text(), m_gpsPwd->text());
    // Colours are written after the database. If they can't be written, the database part stays
    // saved but save() still returns false.
    if (!SystemSettings::saveColors(m_colors)) {
        ShowMessage(QStringLiteral("保存"), QStringLiteral("设置已保存，但界面风格无法写入 SYS.INI！"), QMessageBox::Warning, this);
        return false;
    }
    ShowMessage(QStringLiteral("保存"), QStringLiteral("内容保存成功！"), QMessageBox::Information, this);
    return true;
}

void TFrmSysInfoSet::restoreDefaultColors()
{
    // Replaces all colours and writes them at once, without pressing Save; the database settings
    // are untouched.
    m_colors = SystemSettings::defaultColors();
    updateSwatches();
    if (!SystemSettings::saveColors(m_colors)) {
        ShowMessage(QStringLiteral("保存"), QStringLiteral("界面风格无法写入 SYS.INI！"), QMessageBox::Warning, this);
        return;
    }
    ShowMessage(QStringLiteral("保存"), QStringLiteral("恢复默认成功！"), QMessageBox::Information, this);
}

TFrmsys::TFrmsys(QWidget *parent) : TSettingsRecordForm(parent)
{
    setObjectName(QStringLiteral("TFrmsys"));
    setWindowTitle(QStringLiteral("企业基本信息"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    struct F { const char *label; const char *column; int len; };
    // Nine fields, each with its label, column and box length; the column name also becomes the
    // box's object name.
    const F fields[] = {{"软件名称:", "SoftName", 50}, {"公司名称:", "COMname", 80}, {"联 系 人:", "LXpen", 50},
                        {"联系电话:", "tel", 50},      {"联系地址:", "adder", 80},   {"传    真:", "CZnum", 20},
                        {"邮编:", "YBnum", 6},          {"电子邮件:", "Email", 50},   {"公司主页:", "ZYinfo", 50}};
    for (const F &f : fields) {
        auto *e = namedLineEdit(this, QString::fromLatin1(f.column), f.len);
        form->addRow(QString::fromUtf8(f.label), e);
        bindText(e, QString::fromLatin1(f.column));
    }
    lay->addLayout(form);
    addButtonRow(lay, QStringLiteral("btnOK"), QStringLiteral("确定"), [this] {
        // The window closes only when save returned true, so a failure keeps it open.
        if (save()) accept();
    });
    try {
        // Unlike TFrmSysInfoSet, a failed read shows no message here; it only marks the load as
        // failed.
        fill(Company::load(db()));
    } catch (const DbError &) {
        markLoadFailed();   // the window is not shown
    }
    resize(420, 320);
}

bool TFrmsys::save()
{
    try {
        Company::save(db(), collect());
    } catch (const ColumnTooLong &e) {
        ShowColumnTooLong(this, e);
        return false;
    } catch (const DbError &e) {
        ShowMessage(QStringLiteral("错误"), e.message(), QMessageBox::Critical, this);
        return false;
    }
    ShowInfo(QStringLiteral("保存成功!"), this);
    return true;
}

TfrmXuhaoNo::TfrmXuhaoNo(QWidget *parent) : TSettingsRecordForm(parent)
{
    setObjectName(QStringLiteral("TfrmXuhaoNo"));
    setWindowTitle(QStringLiteral("序号管理"));
    setLogModule(QStringLiteral("序号设置"));
    auto *lay = new QVBoxLayout(this);
    m_grid = new TSimpleGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setColumns({QStringLiteral("序号"), QStringLiteral("序号名称"), QStringLiteral("前缀"), QStringLiteral("当前值"), QStringLiteral("最大值")});
    // Column 3 is the 当前值 column, tinted to stand out.
    m_grid->setColumnBackground(3, QColor(0xE6, 0xFF, 0xFF));
    lay->addWidget(m_grid);
    auto *box = new QGroupBox(this);
    auto *g = new QGridLayout(box);
    const QStringList labels{QStringLiteral("序号"), QStringLiteral("序号名称"), QStringLiteral("类型"),
                             QStringLiteral("当前值"), QStringLiteral("最小值"), QStringLiteral("最大值")};
    const QStringList names{QStringLiteral("XuNo"), QStringLiteral("XuName"), QStringLiteral("Flag"),
                            QStringLiteral("CurrNo"), QStringLiteral("MinNo"), QStringLiteral("MaxNo")};
    for (int i = 0; i < labels.size(); ++i) {
        auto *e = namedLineEdit(box, names.at(i));
        e->setReadOnly(true);
        // Six label-and-box pairs in two rows of three: i / 3 is the row and (i % 3) * 2 is the
        // label column. For example, i = 4 (最小值) sits in row 1, columns 2 and 3.
        g->addWidget(inputLabel(labels.at(i), e, box), i / 3, (i % 3) * 2);
        g->addWidget(e, i / 3, (i % 3) * 2 + 1);
        // m_fields follows the order of names, which matches the order of the values stored in
        // each row's key.
        m_fields << e;
    }
    lay->addWidget(box);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *close = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    row->addWidget(close);
    lay->addLayout(row);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    QVector<QStringList> rows;
    QVariantList keys;
    QVector<Serials::Serial> list;
    try {
        // On a read error the list stays empty, so the dialog still opens, with an empty grid.
        list = Serials::list(db());
    } catch (const DbError &e) {
        ShowMessage(QStringLiteral("错误"), e.message(), QMessageBox::Critical, this);
    }
    for (const auto &s : list) {
        // A null maximum is shown as an empty cell.
        rows << QStringList{QString::number(s.xuNo), s.name, s.prefix, QString::number(s.currNo),
                            s.maxNo.isNull() ? QString() : QString::number(s.maxNo.toLongLong())};
        // one key per row: appending a bare list would splice its items in
        keys << QVariant(QVariantList{s.xuNo, s.name, s.flag, s.currNo, s.minNo, s.maxNo});
    }
    m_grid->setRows(rows, keys);
    // Every later move of the current cell copies that row's key into the boxes.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { showCurrent(); });
    // The grid may already stand on its first row, which emits no change.
    if (m_grid->rowCount() > 0) m_grid->setCurrentCell(0, 0);
    showCurrent();
    resize(560, 460);
}

void TfrmXuhaoNo::showCurrent()
{
    const QVariantList v = m_grid->currentKey().toList();
    // With no current key, toList() yields an empty list and every box is cleared; values past the
    // end of the key, or null ones, also show as empty text.
    for (int i = 0; i < m_fields.size(); ++i) m_fields[i]->setText(i < v.size() && !v.at(i).isNull() ? v.at(i).toString() : QString());
}
