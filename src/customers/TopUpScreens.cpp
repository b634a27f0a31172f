/*
 * Builds and registers three customer screens: a top-up/withdrawal or points-exchange dialog, a
 * points-clearing dialog and a consumption journal list. Each dialog names its widgets with
 * setObjectName. It reads them back by those names through field<>, and an InputError's field()
 * goes through findChild to the widget that receives focus. A top-up save follows a fixed order:
 * collect() packs the screen into a TopUp, and TopUpService::validate checks it and reads the
 * current balances. write() then stores it, either directly or inside the cash receipt dialog's
 * transaction, and logging, SMS and printing follow. Clearing packs a Clearing for clearPoints,
 * and the journal list only configures columns, filters and buttons on TListScreen.
 * registerTopUpScreens hands the two dialog openers to TFrmCustomList and adds the four screens to
 * ScreenRegistry.
 */
#include "customers/TopUpScreens.h"
#include "cash/CashDialogs.h"
#include "core/CommonServices.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "core/ErrorLog.h"
#include "core/Session.h"
#include "customers/CustomerForms.h"
#include "customers/CustomerListScreen.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "printing/PrintDialogs.h"
#include "shell/ScreenRegistry.h"
#include "ui/Combos.h"
#include "ui/DataGrid.h"
#include "ui/FormStyle.h"
#include "ui/Messages.h"
#include "ui/MoneyEdit.h"
#include "ui/Widgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace TopUpService;

namespace {

// Unit name that ReportError and LogError receive for errors in the top-up dialog; the clearing
// dialog passes its own name instead.
const QString kUnit = QStringLiteral("UntChongzhiDuihuan");

// Fetches appDatabase() on every call instead of keeping a copy in the dialogs.
Database db() { return appDatabase(); }

QString moneyText(const Money &m)
{
    // Drops trailing zeros only after a decimal point, so "12.50" gives "12.5", "12.00" gives "12"
    // and "100" stays "100".
    QString t = m.toPlainString();
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        // After the zeros are gone a bare point can remain, as in "12." from "12.00", and that is
        // removed too.
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return t;
}

void pair(QGridLayout *grid, QWidget *owner, const QString &caption, QWidget *input, int row, int col, int span = 1)
{
    // Each logical column takes two grid columns, the caption at col*2 and the input at col*2+1;
    // col 1 therefore puts its caption at grid column 2 and its input at column 3. The span widens
    // only the input.
    grid->addWidget(inputLabel(caption, input, owner), row, col * 2);
    grid->addWidget(input, row, col * 2 + 1, 1, span);
}

QComboBox *combo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

void loadDepartments(QComboBox *c)
{
    try {
        // On a database error the failure is reported and the combo is left as it is, so the
        // dialog still opens.
        LoadLookupCombo(c, 2);
    } catch (const DbError &e) {
        ReportError(e, kUnit, QStringLiteral("FormShow"), QStringLiteral("读取部门错误"));
    }
}

} // namespace

// ---------------------------------------------------------------- top-up

TFrmChongzhiDuihuan::TFrmChongzhiDuihuan(qint64 customId, int mode, QWidget *parent)
    : QDialog(parent), m_mode(mode == ExchangeMode ? ExchangeMode : TopUpMode)
{
    // m_mode has already been narrowed: any mode value other than ExchangeMode becomes TopUpMode.
    const bool exchange = m_mode == ExchangeMode;
    setObjectName(QStringLiteral("TFrmChongzhiDuihuan"));
    setWindowTitle(exchange ? QStringLiteral("积分兑换") : QStringLiteral("充值提现"));
    auto *outer = new QVBoxLayout(this);

    auto *find = new QHBoxLayout;
    auto *search = namedLineEdit(this, QStringLiteral("edtSearch"), 50);
    find->addWidget(inputLabel(QStringLiteral("客户编号|电话号码"), search, this));
    find->addWidget(search, 1);
    QPushButton *bSearch = namedButton(this, QStringLiteral("btnSearch"), QStringLiteral("查询"));
    find->addWidget(bSearch);
    outer->addLayout(find);
    // The button searches even with an empty box, while Enter searches only when the text is not
    // blank.
    connect(bSearch, &QPushButton::clicked, this, [this] { this->search(); });
    connect(search, &QLineEdit::returnPressed, this, [this, search] {
        if (!search->text().trimmed().isEmpty()) this->search();
    });

    auto *customer = new QGroupBox(QStringLiteral("客户信息"), this);
    auto *cg = new QGridLayout(customer);
    auto ro = [&](const char *name) {
        auto *e = namedLineEdit(customer, QString::fromLatin1(name));
        return e;
    };
    pair(cg, customer, QStringLiteral("客户编号"), ro("edtCode"), 0, 0);
    pair(cg, customer, QStringLiteral("客户名称"), ro("edtName"), 0, 1);
    auto *type = combo(customer, "cbCustomType");
    LoadCustomTypeCombo(type);
    pair(cg, customer, QStringLiteral("客户类型"), type, 1, 0);
    pair(cg, customer, QStringLiteral("性别"), ro("edtSex"), 1, 1);
    pair(cg, customer, QStringLiteral("电话"), ro("edtTel"), 2, 0);
    auto *custDepart = combo(customer, "cbCustomDepart");
    loadDepartments(custDepart);
    pair(cg, customer, QStringLiteral("所属部门"), custDepart, 2, 1);
    pair(cg, customer, QStringLiteral("地址"), ro("edtAddress"), 3, 0);
    pair(cg, customer, QStringLiteral("生日"), ro("edtBirth"), 3, 1);
    // Current points and balance are set read-only; after validate they are refreshed by
    // showBalances from the values read at save time.
    auto *curPoints = ro("edtCurPoints");
    curPoints->setReadOnly(true);
    pair(cg, customer, QStringLiteral("当前积分"), curPoints, 4, 0);
    auto *curMoney = ro("edtCurMoney");
    curMoney->setReadOnly(true);
    pair(cg, customer, QStringLiteral("当前余额"), curMoney, 4, 1);
    pair(cg, customer, QStringLiteral("备注"), ro("edtRemark"), 5, 0, 3);
    outer->addWidget(customer);

    auto *op = new QGroupBox(exchange ? QStringLiteral("兑换信息") : QStringLiteral("充值信息"), this);
    auto *og = new QGridLayout(op);
    auto *depart = combo(op, "cbDepart");
    loadDepartments(depart);
    // Preselects the operator's own department when session data exists; without DM_data the combo
    // keeps its default selection.
    if (DM_data) depart->setCurrentIndex(ComboIndexOfId(depart, DM_data->DepartId));
    pair(og, op, QStringLiteral("处理部门"), depart, 0, 0);
    auto *handler = combo(op, "cbHandler");
    try {
        LoadStaffCombo(handler, 2, {}, true);
    } catch (const DbError &e) {
        ReportError(e, kUnit, QStringLiteral("FormShow"), QStringLiteral("读取人员错误"));
    }
    ComboSelectOperator(handler);   // the operator handles it when not among the listed staff
    pair(og, op, QStringLiteral("经办人员"), handler, 0, 1);
    auto *date = new QDateEdit(op);
    date->setObjectName(QStringLiteral("dtpDate"));
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date->setCalendarPopup(true);
    // The default date comes from the server clock, not the workstation clock.
    date->setDate(GetServerDateTime().date());
    pair(og, op, QStringLiteral("操作日期"), date, 1, 0);
    auto *gift = combo(op, "cbGift");
    pair(og, op, QStringLiteral("兑换商品"), gift, 1, 1);
    auto *points = new TMoneyEdit(QStringLiteral("edtPoints"), exchange ? QStringLiteral("需要积分") : QStringLiteral("充值积分"), op);
    // Negative points are allowed only when topping up; in exchange mode the field is read-only
    // and computed.
    points->setAllowNegative(!exchange);
    pair(og, op, exchange ? QStringLiteral("需要积分") : QStringLiteral("充值积分"), points, 2, 0);
    QWidget *amountInput = nullptr;
    if (exchange) {
        auto *qty = namedLineEdit(op, QStringLiteral("edtQuantity"), 6);
        // Only digits can be typed, so updateGiftPoints can read the quantity with toLongLong; the
        // starting quantity is 1.
        qty->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), qty));
        qty->setText(QStringLiteral("1"));
        connect(qty, &QLineEdit::textChanged, this, [this] { updateGiftPoints(); });
        amountInput = qty;
        points->setReadOnly(true);
        LoadGiftTypeCombo(gift);
        // No gift is selected at first, so the required points stay empty until one is chosen.
        gift->setCurrentIndex(-1);
        // Changing either the gift or the quantity recomputes the required points as gift points
        // times quantity.
        connect(gift, &QComboBox::currentIndexChanged, this, [this] { updateGiftPoints(); });
    } else {
        auto *amount = new TMoneyEdit(QStringLiteral("edtAmount"), QStringLiteral("充值金额"), op);
        // A negative amount is a withdrawal, as the red hint below tells the user.
        amount->setAllowNegative(true);
        amountInput = amount;
        // Grid cell (1,2) holds the caption of the gift combo, which sits in logical column 1 of
        // row 1; in top-up mode the caption is hidden along with the combo.
        og->itemAtPosition(1, 2)->widget()->hide();
        gift->hide();
    }
    // Both modes put their amount input in the same cell, but only the one for the current mode
    // exists, and collect() reads edtQuantity or edtAmount to match.
    pair(og, op, exchange ? QStringLiteral("兑换数量") : QStringLiteral("充值金额"), amountInput, 2, 1);
    auto *notes = namedLineEdit(op, QStringLiteral("edtNotes"), 200);
    pair(og, op, QStringLiteral("说明"), notes, 3, 0, 3);
    outer->addWidget(op);
    if (!exchange) {
        auto *hint = new QLabel(QStringLiteral("说明：充值金额为负数就是代表提现"), this);
        hint->setObjectName(QStringLiteral("lblHint"));
        hint->setStyleSheet(QStringLiteral("color: red;"));
        outer->addWidget(hint);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *bSave = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    QPushButton *bPrint = namedButton(this, QStringLiteral("btnSavePrint"), QStringLiteral("保存|打印"));
    QPushButton *bClose = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    for (QPushButton *b : {bSave, bPrint, bClose}) buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(bSave, &QPushButton::clicked, this, [this] { save(false); });
    connect(bPrint, &QPushButton::clicked, this, [this] { save(true); });
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    InitFormStyle(this);
    // Registry entries pass 0, so those dialogs open empty and the customer is found with the
    // search box.
    if (customId > 0) loadCustomer(customId);
}

void TFrmChongzhiDuihuan::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The entry log line is written once per dialog instance, on its first show, and only while
    // session data exists.
    if (m_logged || !DM_data) return;
    m_logged = true;
    write_sys_log(DM_data->UserId, windowTitle(), QStringLiteral("进入") + windowTitle());
}

void TFrmChongzhiDuihuan::showBalances(const Balances &read)
{
    // read.read is false when validate did not get as far as reading the balances, and then the
    // fields are left unchanged.
    if (!read.read) return;
    field<QLineEdit>("edtCurPoints")->setText(moneyText(read.points));
    field<QLineEdit>("edtCurMoney")->setText(read.balance.toString(2));
}

bool TFrmChongzhiDuihuan::search()
{
    std::optional<qint64> id;
    try {
        // The search text may be a customer code or a telephone number, as the caption says.
        id = findCustomer(db(), field<QLineEdit>("edtSearch")->text());
    } catch (const DbError &e) {
        ReportError(e, kUnit, QStringLiteral("btnSearchClick"), QStringLiteral("查询客户错误"));
        return false;
    }
    // When nothing matches, the customer already loaded stays on screen and keeps m_customId.
    if (!id) {
        ShowInfo(QStringLiteral("请重新输入，你输入的信息不存在.."), this);
        return false;
    }
    loadCustomer(*id);
    return true;
}

void TFrmChongzhiDuihuan::loadCustomer(qint64 customId)
{
    std::optional<Customer> c;
    try {
        // On a database error c stays empty, so the form is cleared and m_customId becomes 0 just
        // as when the row is missing.
        c = TopUpService::loadCustomer(db(), customId);
    } catch (const DbError &e) {
        ReportError(e, kUnit, QStringLiteral("LoadCustomer"), QStringLiteral("读取客户错误"));
    }
    m_customId = c ? c->id : 0;
    // The telephone is kept separately because save() passes it to queueSms.
    m_tel = c ? c->tel : QString();
    field<QLineEdit>("edtCode")->setText(c ? c->code : QString());
    field<QLineEdit>("edtName")->setText(c ? c->name : QString());
    field<QLineEdit>("edtSex")->setText(c ? c->sex : QString());
    field<QLineEdit>("edtTel")->setText(m_tel);
    field<QLineEdit>("edtAddress")->setText(c ? c->address : QString());
    field<QLineEdit>("edtRemark")->setText(c ? c->notes : QString());
    // Birth dates before 1901-01-02 are shown blank.
    field<QLineEdit>("edtBirth")->setText(c && c->birthDate >= QDate(1901, 1, 2) ? c->birthDate.toString(QStringLiteral("yyyy-MM-dd"))
                                                                                 : QString());
    field<QComboBox>("cbCustomType")->setCurrentIndex(c ? ComboIndexOfId(field<QComboBox>("cbCustomType"), int(c->type)) : -1);
    field<QComboBox>("cbCustomDepart")->setCurrentIndex(c ? ComboIndexOfId(field<QComboBox>("cbCustomDepart"), int(c->departId)) : -1);
    field<QLineEdit>("edtCurPoints")->setText(c ? moneyText(c->points) : QString());
    field<QLineEdit>("edtCurMoney")->setText(c ? c->balance.toString(2) : QString());
    // The code is written into the search box only when it is blank, so a search typed by
    // telephone keeps its text.
    if (c && field<QLineEdit>("edtSearch")->text().trimmed().isEmpty()) field<QLineEdit>("edtSearch")->setText(c->code);
}

void TFrmChongzhiDuihuan::updateGiftPoints()
{
    if (m_mode != ExchangeMode) return;
    auto *qty = field<QLineEdit>("edtQuantity");
    auto *gift = field<QComboBox>("cbGift");
    if (qty->text().trimmed().isEmpty()) {
        // Signals are blocked so that writing "1" does not fire textChanged and re-enter this
        // method.
        const QSignalBlocker block(qty);
        qty->setText(QStringLiteral("1"));
    }
    Money each;
    try {
        // No gift selected, or a database error, leaves each at the default Money value.
        if (!gift->currentText().trimmed().isEmpty()) each = giftPoints(db(), gift->currentText());
    } catch (const DbError &e) {
        ReportError(e, kUnit, QStringLiteral("cbGiftChange"), QStringLiteral("读取兑换积分错误"));
    }
    // Required points = points per gift × quantity, for example 50 × 3 = 150.
    field<TMoneyEdit>("edtPoints")->setText(moneyText(each * qty->text().toLongLong()));
}

// Fills only the fields of the current mode; the other mode's members stay at their defaults.
TopUp TFrmChongzhiDuihuan::collect() const
{
    TopUp t;
    t.mode = m_mode;
    t.customId = m_customId;
    t.searchText = field<QLineEdit>("edtSearch")->text();
    t.departId = ComboSelectedId(field<QComboBox>("cbDepart"));
    auto *handler = field<QComboBox>("cbHandler");
    t.handlerText = handler->currentText();
    t.handlerCode = handler->currentData(ComboRole::StaffCode).toString();
    t.notes = field<QLineEdit>("edtNotes")->text();
    t.date = field<QDateEdit>("dtpDate")->date();
    t.userId = DM_data ? DM_data->UserId : QString();
    if (m_mode == ExchangeMode) {
        t.gift = field<QComboBox>("cbGift")->currentText().trimmed();
        bool ok = false;
        const int q = field<QLineEdit>("edtQuantity")->text().trimmed().toInt(&ok);
        // A quantity that does not parse as an int, such as an empty box, leaves t.quantity unset.
        if (ok) t.quantity = q;
        t.pointsNeeded = field<TMoneyEdit>("edtPoints")->value().value_or(Money());
    } else {
        // In top-up mode points and amount stay optional and are empty when their boxes are blank.
        t.points = field<TMoneyEdit>("edtPoints")->value();
        t.amount = field<TMoneyEdit>("edtAmount")->value();
    }
    return t;
}

bool TFrmChongzhiDuihuan::save(bool print)
{
    const TopUp t = collect();
    const Database d = db();
    Balances read;
    try {
        // validate fills read even when it throws InputError, so the balances are shown before the
        // message in both paths.
        validate(d, t, &read);
    } catch (const InputError &e) {
        showBalances(read);
        ShowInfo(e.message(), this);
        // Focus goes to the widget whose object name equals the error's field name.
        if (QWidget *w = findChild<QWidget *>(e.field())) w->setFocus();
        return false;
    } catch (const DbError &e) {
        ReportError(e, kUnit, QStringLiteral("btnSaveClick"), QStringLiteral("读取客户余额错误"));
        return false;
    }
    showBalances(read);

    const QString code = field<QLineEdit>("edtCode")->text().trimmed();
    const QString name = field<QLineEdit>("edtName")->text().trimmed();
    Written written;
    try {
        // System parameter 9 takes part in deciding whether this movement must pass through the
        // cash receipt dialog.
        if (needsReceipt(t, GetSysParam(9))) {
            // The movement, its balance change and the journal row are one
            // transaction, written only once the money was collected.
            ReceiptRequest r;
            r.syType = CashJournal::TopUpKind;
            r.title = QStringLiteral("客户充值提现");
            r.preset = t.amount;
            r.business = CashJournal::BusinessInfo{QString(), code, name, t.departId};
            // The receipt dialog calls this with its own Database, so write() joins its
            // transaction. The record number and code are copied into the journal entry, and
            // written is captured by reference so SMS and printing can use them afterwards.
            r.change.before = [&](const Database &on, CashJournal::JournalEntry &e) {
                written = write(on, t);
                e.fixNum = written.recnum;
                e.carCode = written.code;
            };
            const ReceiptResult got = ShowReceiptDialog(r, this);
            // When the receipt is cancelled nothing is saved, and the dialog stays open so the
            // user can save again.
            if (!got.saved) {
                ShowMessage(QStringLiteral("系统提示"), QStringLiteral("收银取消，请重新保存后操作！"), QMessageBox::Critical, this);
                return false;
            }
        } else {
            written = write(d, t);
        }
    } catch (const InputError &e) {
        ShowInfo(e.message(), this);
        if (QWidget *w = findChild<QWidget *>(e.field())) w->setFocus();
        return false;
    } catch (const std::exception &e) {
        LogError(e, kUnit, QStringLiteral("btnSaveClick"), windowTitle());
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("保存失败,请重新操作!"), QMessageBox::Critical, this);
        reject();
        return false;
    }
    ShowInfo(QStringLiteral("保存成功!"), this);
    // Exchange logs the required points and top-up logs the entered points; a blank value logs as
    // the default Money.
    const LogLine line = logLine(t, code, moneyText(m_mode == ExchangeMode ? t.pointsNeeded : t.points.value_or(Money())),
                                 moneyText(t.amount.value_or(Money())));
    if (DM_data) write_sys_log(DM_data->UserId, line.module, line.remark);
    // The SMS is queued only after the save has succeeded, and a failure to queue it is reported
    // without undoing the save or keeping the dialog open.
    if (smsWanted(m_mode, GetSysParam(14))) {
        try {
            queueSms(d, written.recnum, m_mode, code, name, m_tel, t.userId);
        } catch (const DbError &e) {
            ReportError(e, kUnit, QStringLiteral("SendSms"), QStringLiteral("短信写入错误"));
        }
    }
    // The document kind passed to PrintDocument is the mode plus 9, the same offset
    // privilegedPrint adds to a journal row's XFtype.
    if (print) PrintDocument(written.code, m_mode + 9, this);
    accept();
    return true;
}

// ---------------------------------------------------------------- points clearing

TFrmJifenClear::TFrmJifenClear(QWidget *parent) : TLoggedDialog(parent)
{
    setObjectName(QStringLiteral("TFrmJifenClear"));
    setWindowTitle(QStringLiteral("积分清理"));
    setLogModule(QStringLiteral("积分清理"));
    auto *outer = new QVBoxLayout(this);
    auto *methods = new QGroupBox(QStringLiteral("清理方式"), this);
    auto *mh = new QHBoxLayout(methods);
    auto *group = new QButtonGroup(this);
    int i = 0;
    // Button ids 0, 1 and 2 follow this order; the idToggled handler compares them with
    // ClearCustom, and button(ClearAll) looks one up by id.
    for (const auto &[name, text] : {std::pair{"rbClear", "清零"}, std::pair{"rbHalf", "5折清理"}, std::pair{"rbCustom", "自定义比例"}}) {
        auto *rb = new QRadioButton(QString::fromUtf8(text), methods);
        rb->setObjectName(QString::fromLatin1(name));
        group->addButton(rb, i++);
        mh->addWidget(rb);
    }
    outer->addWidget(methods);
    auto *grid = new QGridLayout;
    auto *ratio = namedLineEdit(this, QStringLiteral("edtRatio"), 10);
    // Only digits and points can be typed, for example 0.6 for the custom ratio.
    ratio->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), ratio));
    ratio->setPlaceholderText(QStringLiteral("如6折输入0.6"));
    ratio->setToolTip(QStringLiteral("将清理掉60%"));
    pair(grid, this, QStringLiteral("清理比例"), ratio, 0, 0);
    auto *type = combo(this, "cbType");
    LoadCustomTypeCombo(type);
    // A blank entry heads the type list and is selected at first; the department combo below gets
    // the same treatment.
    type->insertItem(0, QString());
    type->setCurrentIndex(0);
    pair(grid, this, QStringLiteral("客户类型"), type, 1, 0);
    auto *depart = combo(this, "cbDepart");
    loadDepartments(depart);
    depart->insertItem(0, QString());
    depart->setCurrentIndex(0);
    pair(grid, this, QStringLiteral("部门"), depart, 2, 0);
    pair(grid, this, QStringLiteral("说明"), namedLineEdit(this, QStringLiteral("edtNotes"), 200), 3, 0);
    outer->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *bRun = namedButton(this, QStringLiteral("btnClear"), QStringLiteral("清理"));
    QPushButton *bClose = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    buttons->addWidget(bRun);
    buttons->addWidget(bClose);
    outer->addLayout(buttons);
    connect(bRun, &QPushButton::clicked, this, [this] { clear(); });
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(group, &QButtonGroup::idToggled, this, [ratio](int id, bool on) {
        if (!on) return;
        // Fixed methods lock the ratio and fill it from ratioFor; the custom method unlocks the
        // box and empties it for typing.
        ratio->setReadOnly(id != ClearCustom);
        ratio->setText(id == ClearCustom ? QString() : ratioFor(id, QString()));
    });
    // Checked after the connect so the toggle handler runs once and fills the ratio for the
    // default method.
    group->button(ClearAll)->setChecked(true);
    InitFormStyle(this);
}

int TFrmJifenClear::method() const
{
    // Reads the radio state rather than button ids, and falls back to ClearAll when neither other
    // button is checked.
    if (field<QRadioButton>("rbHalf")->isChecked()) return ClearHalf;
    if (field<QRadioButton>("rbCustom")->isChecked()) return ClearCustom;
    return ClearAll;
}

bool TFrmJifenClear::clear()
{
    Clearing c;
    c.method = method();
    c.ratioText = field<QLineEdit>("edtRatio")->text();
    c.customType = ComboSelectedId(field<QComboBox>("cbType"));
    c.departId = ComboSelectedId(field<QComboBox>("cbDepart"));
    c.notes = field<QLineEdit>("edtNotes")->text();
    c.userId = DM_data ? DM_data->UserId : QString();
    try {
        // Every failure returns false with the dialog still open; success also leaves it open for
        // another run.
        clearPoints(db(), c);
    } catch (const InputError &e) {
        ShowInfo(e.message(), this);
        if (QWidget *w = findChild<QWidget *>(e.field())) w->setFocus();
        return false;
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        return false;
    } catch (const DbError &e) {
        // Errors here are reported under the unit name "UntJifenClear" rather than kUnit.
        ReportError(e, QStringLiteral("UntJifenClear"), QStringLiteral("btnClearClick"), QStringLiteral("积分清理错误"));
        return false;
    }
    ShowInfo(QStringLiteral("清理成功！"), this);
    if (DM_data) write_sys_log(DM_data->UserId, QStringLiteral("积分清理"), QStringLiteral("执行积分清理"));
    return true;
}

// ---------------------------------------------------------------- journal list

TFrmCustomListXiaofei::TFrmCustomListXiaofei(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("TFrmCustomListXiaofei"));
    setScreenName(QStringLiteral("消费明细"));
    setGridSection(QStringLiteral("DBGrid1_CustomXiaofei"));
    setExportTitle(QStringLiteral("客户消费信息表"));
    // No query runs on first show; prepareFirstShow first sets the date range to today.
    setQueryOnShow(false);
    auto t = [](const char *f, const char *c, int w = 80) { return GridColumn{QString::fromLatin1(f), QString::fromUtf8(c), w}; };
    auto m = [](const char *f, const char *c) { return GridColumn{QString::fromLatin1(f), QString::fromUtf8(c), 70, ColumnKind::Money}; };
    // The trailing XFRecnum, XFtype and CustomID columns are the values updateButtons,
    // showCustomer and privilegedPrint read from the model.
    setColumns({t("DepartName", "部门"), t("TypeName", "客户类型", 70), t("CustomCode", "客户编号"), t("CustomName", "客户名称", 90),
                t("CustomSex", "性别", 40), t("CustomTel", "电话", 100), t("XFtypeName", "消费类型", 70),
                {QStringLiteral("XFDate"), QStringLiteral("消费日期"), 90, ColumnKind::Date}, t("XFCode", "单号", 110),
                m("OldJifen", "原积分"), m("Jifen", "发生积分"), m("OldCzMoneys", "原金额"), m("CzMoneys", "发生金额"),
                t("DhGoodsName", "兑换商品", 90), {QStringLiteral("DhNumber"), QStringLiteral("兑换数量"), 60, ColumnKind::Int},
                t("ClDepartName", "处理部门"), t("JsrName", "经办人", 70), t("PrintName", "打印人员", 70),
                {QStringLiteral("PrintDate"), QStringLiteral("打印日期"), 120, ColumnKind::DateTime},
                {QStringLiteral("PrintNum"), QStringLiteral("打印次数"), 60, ColumnKind::Int}, t("Notes", "说明", 150),
                {QStringLiteral("XFRecnum"), QStringLiteral("序号"), 50, ColumnKind::Int, true, false, false},
                {QStringLiteral("XFtype"), QStringLiteral("类型"), 50, ColumnKind::Int, true, false, false},
                {QStringLiteral("CustomID"), QStringLiteral("客户ID"), 50, ColumnKind::Int, true, false, false}});
    setBaseQuery(journalSelect());
    // Rows are keyed by XFRecnum and sorted by date, newest first, then by customer code and name.
    setKey(QStringLiteral("XFRecnum"), {{QStringLiteral("XFDate"), Qt::DescendingOrder},
                                        {QStringLiteral("CustomCode"), Qt::AscendingOrder},
                                        {QStringLiteral("CustomName"), Qt::AscendingOrder}});
    // "a" is the alias that the filters below use for customer columns, while "b" prefixes journal
    // columns.
    setDepartScope(QStringLiteral("a"));

    addStandardButtons(QueryButton);
    // The rights given here, 300802 and 300803, are checked again with HasRight in showCustomer
    // and privilegedPrint.
    addButton(QStringLiteral("btnCustomer"), QStringLiteral("客户信息"), 300802, [this] { showCustomer(); });
    addButton(QStringLiteral("btnPrint"), QStringLiteral("特权打印"), 300803, [this] { privilegedPrint(); });
    addStandardButtons(SearchButton | ExportButton | CloseButton);
    addToolbarStretch();

    FilterDef dates{FilterKind::DateRange, QStringLiteral("chkDate"), QStringLiteral("消费日期")};
    dates.choices.append({QStringLiteral("消费日期"), QStringLiteral("b.XFDate")});
    dates.defaultOn = true;
    addFilter(dates);
    addFilter({FilterKind::Text, QStringLiteral("edtCode"), QStringLiteral("客户编号"), {QStringLiteral("a.CustomCode")}});
    addFilter({FilterKind::Text, QStringLiteral("edtName"), QStringLiteral("客户名称"), {QStringLiteral("a.CustomName")}});
    addFilter({FilterKind::TextEquals, QStringLiteral("edtTel"), QStringLiteral("电话")});   // either telephone: buildConditions
    addFilter({FilterKind::Text, QStringLiteral("edtAdder"), QStringLiteral("地址"), {QStringLiteral("a.CustomAdder")}});
    addFilter({FilterKind::Text, QStringLiteral("edtSex"), QStringLiteral("性别"), {QStringLiteral("a.CustomSex")}});
    addFilter({FilterKind::Text, QStringLiteral("edtNotes"), QStringLiteral("说明"), {QStringLiteral("b.Notes")}});
    FilterDef type{FilterKind::IdCombo, QStringLiteral("cbType"), QStringLiteral("客户类型"), {QStringLiteral("a.CustomType")}};
    type.fill = [](QComboBox *c) {
        LoadCustomTypeCombo(c);
        c->insertItem(0, QString());
        c->setCurrentIndex(0);
    };
    addFilter(type);
    FilterDef depart{FilterKind::IdCombo, QStringLiteral("cbDepart"), QStringLiteral("部门"), {QStringLiteral("a.DepartID")}};
    depart.fill = [](QComboBox *c) {
        LoadLookupCombo(c, 2);
        c->insertItem(0, QString());
        c->setCurrentIndex(0);
    };
    addFilter(depart);
    FilterDef status{FilterKind::State, QStringLiteral("cbStatus"), QStringLiteral("状态")};
    // Bit 1 of CustomFlag is the stopped flag, and COALESCE counts a null flag as normal.
    status.choices = {{QStringLiteral("正常"), QStringLiteral("(COALESCE(a.CustomFlag, 0) & 1) = 0")},
                      {QStringLiteral("停用"), QStringLiteral("(COALESCE(a.CustomFlag, 0) & 1) = 1")}};
    addFilter(status);
    FilterDef kind{FilterKind::State, QStringLiteral("cbXfType"), QStringLiteral("消费类型")};
    // "全部" carries no condition; each later choice filters on its index, so the third name gives
    // "b.XFtype = 2" and typeNames() must list names in XFtype order.
    kind.choices.append({QStringLiteral("全部"), {}});
    const QStringList names = typeNames();
    for (int i = 0; i < names.size(); ++i) kind.choices.append({names[i], QStringLiteral("b.XFtype = %1").arg(i)});
    addFilter(kind);
    // Pressing Enter in any text filter runs the query.
    for (QLineEdit *e : filterPanel()->findChildren<QLineEdit *>())
        connect(e, &QLineEdit::returnPressed, this, [this] { runQuery(); });
    connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });
}

void TFrmCustomListXiaofei::prepareFirstShow()
{
    const QDate today = GetServerDateTime().date();
    for (QDateEdit *d : filterPanel()->findChildren<QDateEdit *>()) d->setDate(today);
    updateButtons();
}

void TFrmCustomListXiaofei::buildConditions(FilterBuilder &f) const
{
    TListScreen::buildConditions(f);
    // The same trimmed number is bound twice, so it matches either the main or the second
    // telephone column.
    if (auto *tel = filterPanel()->findChild<QLineEdit *>(QStringLiteral("edtTel")); tel && !tel->text().trimmed().isEmpty())
        f.add(QStringLiteral("a.CustomTel = ? OR a.CustomByTel = ?"), {tel->text().trimmed(), tel->text().trimmed()});
}

void TFrmCustomListXiaofei::afterQuery()
{
    TListScreen::afterQuery();
    // When the query returns rows but none is current, the first row is selected so the button
    // states describe a real row.
    if (model()->isOpen() && model()->rowCount() > 0 && grid()->currentRow() < 0) grid()->goToRow(0);
}

void TFrmCustomListXiaofei::updateButtons()
{
    TListScreen::updateButtons();
    const int row = grid()->currentRow();
    const bool rows = model()->isOpen() && model()->rowCount() > 0;
    // The base class sets each button's state first, and this method can only narrow it further:
    // the customer button also needs rows.
    if (QPushButton *b = button(QStringLiteral("btnCustomer"))) b->setEnabled(b->isEnabled() && rows);
    if (QPushButton *b = button(QStringLiteral("btnPrint"))) {
        // type is -1 when there is no current row, which keeps the print button disabled.
        const int type = rows && row >= 0 ? model()->value(row, QStringLiteral("XFtype")).toInt() : -1;
        b->setEnabled(b->isEnabled() && (type == TopUpRow || type == ExchangeRow));
    }
}

void TFrmCustomListXiaofei::rowActivated(int) { showCustomer(); }

void TFrmCustomListXiaofei::showCustomer()
{
    const int row = grid()->currentRow();
    // The rights check is repeated here because row activation calls this method directly, not
    // only the button.
    if (row < 0 || !model()->isOpen() || row >= model()->rowCount() || !HasRight(300802)) return;
    OpenCustomerEdit(this, model()->value(row, QStringLiteral("CustomID")), true);
    // Reloads after the edit window closes so that changed customer data shows in the list.
    refreshQuery();
}

void TFrmCustomListXiaofei::privilegedPrint()
{
    const int row = grid()->currentRow();
    if (row < 0 || !model()->isOpen() || row >= model()->rowCount() || !HasRight(300803)) return;
    const int type = model()->value(row, QStringLiteral("XFtype")).toInt();
    // Only top-up and exchange rows have a printable document.
    if (type != TopUpRow && type != ExchangeRow) return;
    // The list is refreshed only when PrintDocument reports true.
    if (PrintDocument(model()->value(row, QStringLiteral("XFCode")).toString(), type + 9, this)) refreshQuery();
}

// ---------------------------------------------------------------- openers

void OpenTopUp(QWidget *parent, qint64 customId, int mode)
{
    // The dialog lives on the stack and runs modally; it is destroyed when exec returns.
    TFrmChongzhiDuihuan w(customId, mode, parent);
    w.exec();
}

void OpenPointsClearing(QWidget *parent)
{
    TFrmJifenClear w(parent);
    w.exec();
}

void registerTopUpScreens()
{
    // TFrmCustomList calls these stored functions to open the top-up and clearing dialogs with the
    // chosen customer and mode.
    TFrmCustomList::topUpOpener() = [](QWidget *parent, qint64 id, int mode) { OpenTopUp(parent, id, mode); };
    TFrmCustomList::pointsClearingOpener() = [](QWidget *parent) { OpenPointsClearing(parent); };
    auto &r = ScreenRegistry::instance();
    // The ":1" and ":2" suffixes register the same dialog class twice, once per mode, each under
    // its own right.
    r.add({QStringLiteral("TFrmChongzhiDuihuan:1"), QStringLiteral("充值提现"), 300200, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TFrmChongzhiDuihuan(0, TopUpMode, p); }});
    r.add({QStringLiteral("TFrmChongzhiDuihuan:2"), QStringLiteral("积分兑换"), 300400, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TFrmChongzhiDuihuan(0, ExchangeMode, p); }});
    r.add({QStringLiteral("TFrmJifenClear"), QStringLiteral("积分清理"), 300500, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TFrmJifenClear(p); }});
    // Only the journal list opens as a tab; the three dialogs are modal.
    r.add({QStringLiteral("TFrmCustomListXiaofei"), QStringLiteral("消费明细"), 300800, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmCustomListXiaofei(p); }});
}
