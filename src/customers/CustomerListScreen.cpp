/*
 * Builds the customer list screen on top of TListScreen. The constructor declares the grid
 * columns, the toolbar buttons with their right numbers and the filter widgets, and the base class
 * drives each query through the overridden hooks. On first show, the date range and the base
 * SELECT are set from the server's date. Every later query rebuilds its conditions from the panel
 * through currentFilter and CustomerQueries::addConditions. Add, edit, delete and import go
 * through CustomerForms and CustomerService and requery afterwards. The account and SMS buttons
 * call static openers that other areas assign, and PickCustomer wraps a picker-mode list in a
 * modal dialog.
 */
#include "customers/CustomerListScreen.h"
#include "ui/Combos.h"
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "core/Session.h"
#include "customers/CustomerForms.h"
#include "customers/CustomerService.h"
#include "db/DbError.h"
#include "ui/DataGrid.h"
#include "ui/FrmExcelInsertList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace CustomerService;

namespace {

// Birthday distances and the default date range come from the server's date rather than the
// workstation clock.
QDate serverToday() { return GetServerDateTime().date(); }

const QString kModule = QStringLiteral("客户档案");

// Shorthand for a plain text filter; the name becomes the widget's object name, which
// currentFilter later looks up with findChild.
FilterDef text(const char *name, const QString &caption) { return {FilterKind::Text, QString::fromLatin1(name), caption, {}}; }

} // namespace

// A function-local static, so it starts empty and stays empty until another area assigns it; each
// button handler and updateButtons tests it before relying on it.
std::function<void(QWidget *, qint64, int)> &TFrmCustomList::topUpOpener()
{
    static std::function<void(QWidget *, qint64, int)> f;
    return f;
}

std::function<void(QWidget *)> &TFrmCustomList::pointsClearingOpener()
{
    static std::function<void(QWidget *)> f;
    return f;
}

std::function<void(QWidget *, TFrmCustomList *)> &TFrmCustomList::smsOpener()
{
    static std::function<void(QWidget *, TFrmCustomList *)> f;
    return f;
}

// Every filter widget must be created here, because prepareFirstShow, currentFilter and
// updateButtons find widgets and buttons only by object name.
TFrmCustomList::TFrmCustomList(QWidget *parent, bool pickerMode) : TListScreen(parent), m_picker(pickerMode)
{
    setObjectName(QStringLiteral("FrmCustomList"));
    setScreenName(kModule);
    setGridSection(QStringLiteral("DBGrid1_CustomList"));
    setExportTitle(QStringLiteral("客户信息表"));
    setQueryOnShow(false);
    // Field names must match the columns produced by CustomerQueries::customerSelect, where
    // TypeName, DepartName, CustomFlagName and BirthDay are computed; CustomID and CustomFlag are
    // read by currentId and the row colouring.
    setColumns({
        {QStringLiteral("DepartName"), QStringLiteral("部门"), 80},
        {QStringLiteral("TypeName"), QStringLiteral("客户类型"), 70},
        {QStringLiteral("CustomCode"), QStringLiteral("客户编号"), 80},
        {QStringLiteral("CustomName"), QStringLiteral("客户名称"), 90},
        {QStringLiteral("CustomSex"), QStringLiteral("性别"), 40},
        {QStringLiteral("CustomTel"), QStringLiteral("电话"), 100},
        {QStringLiteral("CustomByTel"), QStringLiteral("备用电话"), 100},
        {QStringLiteral("CustomAdder"), QStringLiteral("客户地址"), 150},
        {QStringLiteral("Zhengjian"), QStringLiteral("证件名称"), 70},
        {QStringLiteral("ZhengjianCode"), QStringLiteral("证件号码"), 140},
        {QStringLiteral("BirthDate"), QStringLiteral("生日"), 80, ColumnKind::Date},
        {QStringLiteral("BirthDay"), QStringLiteral("距生日天数"), 70, ColumnKind::Int},
        {QStringLiteral("DisCount"), QStringLiteral("折扣"), 50, ColumnKind::Money},
        {QStringLiteral("InitMoneys"), QStringLiteral("初始金额"), 70, ColumnKind::Money},
        {QStringLiteral("DanMoneys"), QStringLiteral("当前金额"), 70, ColumnKind::Money},
        {QStringLiteral("InitJifen"), QStringLiteral("初始积分"), 70, ColumnKind::Money},
        {QStringLiteral("DanJifen"), QStringLiteral("当前积分"), 70, ColumnKind::Money},
        {QStringLiteral("CustomGs"), QStringLiteral("公司名称"), 120},
        {QStringLiteral("GSBankInfo"), QStringLiteral("公司账户"), 120},
        {QStringLiteral("DanbaoRen"), QStringLiteral("担保人"), 70},
        {QStringLiteral("JszCode"), QStringLiteral("介绍人员"), 70},
        {QStringLiteral("CustomFlagName"), QStringLiteral("状态"), 50},
        {QStringLiteral("Notes"), QStringLiteral("备注"), 150},
        {QStringLiteral("CustomID"), QStringLiteral("客户ID"), 50, ColumnKind::Int, true, false, false},
        {QStringLiteral("CustomFlag"), QStringLiteral("状态位"), 50, ColumnKind::Int, true, false, false},
    });
    // CustomID is the key that currentId reads, and rows are ordered by code then name, as the
    // SQL's ORDER BY does.
    setKey(QStringLiteral("CustomID"), {{QStringLiteral("CustomCode"), Qt::AscendingOrder}, {QStringLiteral("CustomName"), Qt::AscendingOrder}});

    addStandardButtons(QueryButton);
    if (m_picker) {
        // Picker mode only; with no current row the click does nothing, so picked is never emitted
        // from this button without an id.
        addButton(QStringLiteral("btnSelect"), QStringLiteral("选择"), 0, [this] {
            if (currentId().isValid()) emit picked();
        });
    }
    addButton(QStringLiteral("btnAdd"), QStringLiteral("新增"), RightAdd, [this] { btnAddClick(); });
    addButton(QStringLiteral("btnEdit"), QStringLiteral("修改"), RightChange, [this] { btnEditClick(); });
    addButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), RightDelete, [this] { btnDeleteClick(); });
    addButton(QStringLiteral("btnImport"), QStringLiteral("导入"), RightAdd, [this] { btnImportClick(); });
    addStandardButtons(SearchButton | ExportButton);
    // Mode 1 is 充值提现 and mode 2 is 积分兑换; the list is requeried after the opener returns, and also
    // when no opener ran.
    addButton(QStringLiteral("btnTopUp"), QStringLiteral("充值提现"), 300300, [this] {
        if (topUpOpener() && currentId().isValid()) topUpOpener()(this, currentId().toLongLong(), 1);
        refreshQuery();
    });
    addButton(QStringLiteral("btnExchange"), QStringLiteral("积分兑换"), 300400, [this] {
        if (topUpOpener() && currentId().isValid()) topUpOpener()(this, currentId().toLongLong(), 2);
        refreshQuery();
    });
    addButton(QStringLiteral("btnClear"), QStringLiteral("积分清理"), 300500, [this] {
        if (pointsClearingOpener()) pointsClearingOpener()(this);
        refreshQuery();
    });
    // The SMS opener receives the list itself, not a customer id.
    addButton(QStringLiteral("btnSms"), QStringLiteral("短信"), 300108, [this] {
        if (smsOpener()) smsOpener()(this, this);
    });
    addStandardButtons(CloseButton);
    addToolbarStretch();

    // Date range on a.InPutDate, ticked by default; prepareFirstShow and currentFilter take the
    // first two QDateEdit children of the panel as from and to, so this has to stay the panel's
    // only date filter.
    FilterDef dates{FilterKind::DateRange, QStringLiteral("chkDate"), QStringLiteral("制单日期")};
    dates.choices.append({QStringLiteral("制单日期"), QStringLiteral("a.InPutDate")});
    dates.defaultOn = true;
    addFilter(dates);
    addFilter(text("edtCode", QStringLiteral("客户编号")));
    addFilter(text("edtName", QStringLiteral("客户名称")));
    addFilter(text("edtTel", QStringLiteral("电话")));
    addFilter(text("edtAdder", QStringLiteral("地址")));
    addFilter(text("edtSex", QStringLiteral("性别")));
    addFilter(text("edtJsz", QStringLiteral("介绍人")));
    addFilter(text("edtDanbao", QStringLiteral("担保人")));
    addFilter(text("edtNotes", QStringLiteral("备注")));
    // The blank item inserted at index 0 is how "any type" is chosen: currentFilter turns blank
    // text into -1.
    FilterDef type{FilterKind::IdCombo, QStringLiteral("cbType"), QStringLiteral("客户类型")};
    type.fill = [](QComboBox *c) {
        LoadCustomTypeCombo(c);
        c->insertItem(0, QString());
        c->setCurrentIndex(0);
    };
    addFilter(type);
    // Department combo with the same blank-first convention as the type combo.
    FilterDef depart{FilterKind::IdCombo, QStringLiteral("cbDepart"), QStringLiteral("部门")};
    depart.fill = [](QComboBox *c) {
        LookupFilter f;
        f.departFlag = 0;
        LoadLookupCombo(c, 2, QString(), f);
        c->insertItem(0, QString());
        c->setCurrentIndex(0);
    };
    addFilter(depart);
    // The choice order is the index stored in CustomerFilter::status: 0 正常, 1 停用, 2 全部, which adds
    // no condition.
    FilterDef status{FilterKind::State, QStringLiteral("cbStatus"), QStringLiteral("状态")};
    status.choices = {{QStringLiteral("正常"), {}}, {QStringLiteral("停用"), {}}, {QStringLiteral("全部"), {}}};
    addFilter(status);
    // Index 0 is blank, 1 is 今日, and 最近1天 to 最近10天 sit at indexes 2 to 11; addConditions passes
    // birthdayEntry - 1 on, so 最近3天 (index 4) means today through 3 days ahead.
    FilterDef birthday{FilterKind::State, QStringLiteral("cbBirthday"), QStringLiteral("近期生日")};
    birthday.choices = {{QString(), {}}, {QStringLiteral("今日"), {}}};
    for (int n = 1; n <= 10; ++n) birthday.choices.append({QStringLiteral("最近%1天").arg(n), {}});
    addFilter(birthday);
    // Index 0 is any, 1 is 有消费, 2 is 无消费, matching CustomerFilter::consumption.
    FilterDef used{FilterKind::State, QStringLiteral("cbXiaofei"), QStringLiteral("消费")};
    used.choices = {{QString(), {}}, {QStringLiteral("有消费"), {}}, {QStringLiteral("无消费"), {}}};
    addFilter(used);
    // Enter in any text filter runs the query; only the line edits that exist at this point get
    // connected.
    for (QLineEdit *e : filterPanel()->findChildren<QLineEdit *>())
        connect(e, &QLineEdit::returnPressed, this, [this] { runQuery(); });

    // Stopped customers in red, birthdays within 7 days in blue (blue wins).
    model()->rowStyle = [](const QSqlRecord &r, int, int role) -> QVariant {
        // Only the text colour is styled. BirthDay is at most 7 for a birthday due within a week,
        // and because that test comes first, a stopped customer with such a birthday still shows
        // blue.
        if (role != Qt::ForegroundRole) return {};
        const QVariant days = r.value(QStringLiteral("BirthDay"));
        if (!days.isNull() && days.toInt() <= 7) return QColor(Qt::blue);
        if ((r.value(QStringLiteral("CustomFlag")).toLongLong() & StoppedBit) != 0) return QColor(Qt::red);
        return {};
    };
    addStatusLabel(QStringLiteral("lblColours"))->setText(QStringLiteral("颜色提示：红色停用、蓝色为7天内生日客户"));
    // Moving the current row re-evaluates which buttons are enabled.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });
}

// Sets the date filter to the 365 days ending at the server's today, then installs the base SELECT
// and the initial button states.
void TFrmCustomList::prepareFirstShow()
{
    const QDate today = serverToday();
    const auto dates = filterPanel()->findChildren<QDateEdit *>();
    if (dates.size() >= 2) {
        dates.at(0)->setDate(today.addDays(-365));
        dates.at(1)->setDate(today);
    }
    // The base SELECT fixes "today" for the BirthDay column with these binds once, while
    // buildConditions asks for the server's date again on every query for the birthday window.
    const auto select = CustomerQueries::customerSelect(appDatabase(), today);
    setBaseQuery(select.sql, {}, select.binds);
    updateButtons();
}

// Reads each filter widget by object name; a missing widget gives an empty text, an id of -1 or
// index 0, the same values an untouched filter gives.
CustomerQueries::CustomerFilter TFrmCustomList::currentFilter() const
{
    CustomerQueries::CustomerFilter f;
    const auto edit = [this](const char *name) {
        auto *e = filterPanel()->findChild<QLineEdit *>(QString::fromLatin1(name));
        return e ? e->text().trimmed() : QString();
    };
    const auto combo = [this](const char *name) { return filterPanel()->findChild<QComboBox *>(QString::fromLatin1(name)); };
    // An id combo that shows blank text, or whose current item has no id, gives -1, meaning any.
    const auto id = [&](const char *name) -> qint64 {
        QComboBox *c = combo(name);
        if (!c || c->currentText().trimmed().isEmpty()) return -1;
        const QVariant v = c->currentData(ComboRole::Id);
        return v.isValid() ? v.toLongLong() : -1;
    };
    // No current item (index -1) counts as index 0.
    const auto index = [&](const char *name) {
        QComboBox *c = combo(name);
        return c ? qMax(0, c->currentIndex()) : 0;
    };
    // Dates count only when the 制单日期 box is ticked and both date edits exist.
    if (auto *chk = filterPanel()->findChild<QCheckBox *>(QStringLiteral("chkDate")); chk && chk->isChecked()) {
        const auto dates = filterPanel()->findChildren<QDateEdit *>();
        if (dates.size() >= 2) {
            f.useDates = true;
            f.from = dates.at(0)->date();
            f.to = dates.at(1)->date();
        }
    }
    // The texts are trimmed here, so a filter made only of spaces is the same as an empty one.
    f.code = edit("edtCode");
    f.name = edit("edtName");
    f.tel = edit("edtTel");
    f.address = edit("edtAdder");
    f.sex = edit("edtSex");
    f.introducer = edit("edtJsz");
    f.guarantor = edit("edtDanbao");
    f.notes = edit("edtNotes");
    f.type = id("cbType");
    f.depart = id("cbDepart");
    f.status = index("cbStatus");
    f.birthdayEntry = index("cbBirthday");
    f.consumption = index("cbXiaofei");
    return f;
}

// Called while each query is built: restricts to the operator's data scope on alias a, then
// appends the panel's conditions, the same pair of steps that customerList uses.
void TFrmCustomList::buildConditions(FilterBuilder &f) const
{
    f.departScope(QStringLiteral("a"));
    CustomerQueries::addConditions(f, appDatabase(), currentFilter(), serverToday());
}

// After each query, the enabled state follows the new row count.
void TFrmCustomList::afterQuery()
{
    TListScreen::afterQuery();
    updateButtons();
}

// The base rules run first. enable() can only switch a button off, never on, so each button ends
// up enabled only when the base left it enabled and every condition below holds. btnSms is passed
// twice, so it needs both rows and an SMS opener.
void TFrmCustomList::updateButtons()
{
    TListScreen::updateButtons();
    const bool rows = model()->rowCount() > 0;
    const auto enable = [this](const char *name, bool on) {
        if (QPushButton *b = button(QString::fromLatin1(name))) b->setEnabled(b->isEnabled() && on);
    };
    for (const char *name : {"btnEdit", "btnDelete", "btnSms"}) enable(name, rows);
    enable("btnTopUp", rows && bool(topUpOpener()));
    enable("btnExchange", rows && bool(topUpOpener()));
    enable("btnClear", rows && bool(pointsClearingOpener()));
    enable("btnSms", bool(smsOpener()));
    enable("btnSelect", rows);
}

// Gives an invalid QVariant when the grid has no current row, or when that row lies past the
// model's rows.
QVariant TFrmCustomList::currentId() const
{
    const int row = grid()->currentRow();
    if (row < 0 || row >= model()->rowCount()) return {};
    return model()->value(row, QStringLiteral("CustomID"));
}

QString TFrmCustomList::currentCode() const
{
    const int row = grid()->currentRow();
    if (row < 0 || row >= model()->rowCount()) return {};
    return model()->value(row, QStringLiteral("CustomCode")).toString().trimmed();
}

// Ignores negative rows; in picker mode an activated row is picked, otherwise it opens the edit
// form.
void TFrmCustomList::rowActivated(int row)
{
    if (row < 0) return;
    if (m_picker) {
        emit picked();
        return;
    }
    btnEditClick();
}

// Opens an empty form; the requery afterwards shows the new customer.
void TFrmCustomList::btnAddClick()
{
    OpenCustomerEdit(this, QVariant(), false);
    refreshQuery(QStringLiteral("btnAddClick"));
}

// Does nothing without a current row; otherwise opens the form on that customer with the grid and
// the CustomID column index, and requeries after it returns.
void TFrmCustomList::btnEditClick()
{
    const QVariant id = currentId();
    if (!id.isValid()) return;
    OpenCustomerEdit(this, id, false, grid(), model()->columnOfField(QStringLiteral("CustomID")));
    refreshQuery(QStringLiteral("btnEditClick"));
}

// CustomerService::remove refuses when the operator lacks the right or other tables reference the
// customer; the requery is skipped whenever attempt returns false.
void TFrmCustomList::btnDeleteClick()
{
    const QVariant id = currentId();
    if (!id.isValid()) return;
    const QString name = model()->value(grid()->currentRow(), QStringLiteral("CustomName")).toString().trimmed();
    if (!AskConfirm(QStringLiteral("确定要删除客户“%1 %2”吗？").arg(currentCode(), name), this)) return;
    // Without DM_data an empty user id is passed on, and the service's right check runs against
    // it.
    if (!attempt(QStringLiteral("btnDeleteClick"), [&] { remove(appDatabase(), id.toLongLong(), DM_data ? DM_data->UserId : QString()); }))
        return;
    refreshQuery(QStringLiteral("btnDeleteClick"));
}

void TFrmCustomList::btnImportClick()
{
    // Opens the spreadsheet import for CustomInfo, whose rows go through the importer registered
    // by CustomerImport, then requeries.
    OpenSpreadsheetImport(QStringLiteral("CustomInfo"), QStringLiteral("客户资料导入"), 0, this);
    refreshQuery(QStringLiteral("btnImportClick"));
}

// picked accepts the dialog and the list's close request rejects it. On acceptance, the outputs
// are written before the validity test, so with no current row they receive an empty code and id
// 0, and the result is false.
bool PickCustomer(QWidget *parent, QString *customCode, qint64 *customId)
{
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("FrmCustomPick"));
    dlg.setWindowTitle(QStringLiteral("客户档案"));
    auto *layout = new QVBoxLayout(&dlg);
    // Parented to the dialog, so it lives until the function returns; both outputs are read from
    // it before that.
    auto *list = new TFrmCustomList(&dlg, true);
    layout->addWidget(list);
    QObject::connect(list, &TFrmCustomList::picked, &dlg, &QDialog::accept);
    QObject::connect(list, &TListScreen::closeRequested, &dlg, &QDialog::reject);
    dlg.resize(900, 560);
    if (dlg.exec() != QDialog::Accepted) return false;
    if (customCode) *customCode = list->currentCode();
    if (customId) *customId = list->currentId().toLongLong();
    return list->currentId().isValid();
}
