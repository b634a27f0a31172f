/*
 * Qt dialogs for cash journal entries. One dialog class serves receipts, other receipts and
 * payments, built from a `ReceiptRequest` that may preset an amount, force saving or tie the entry
 * to a business document. Inputs get object names, and later code finds them through `field<>`.
 * `collect` reads them into a `JournalEntry`, `save` runs `validate` then `post` and records the
 * result that the `Show*Dialog` functions return after `exec`. The transfer dialog follows the
 * same collect, validate, post path with `Transfer`. Both dialog types write one system-log line
 * on first show and one on close. `TDateTimeBox` and `TAccountBox` are the shared date and account
 * inputs.
 */
#include "cash/CashDialogs.h"
#include "core/CommonServices.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "core/ErrorLog.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "printing/PrintDialogs.h"
#include "settings/CashBankScreens.h"
#include "ui/Combos.h"
#include "ui/FormStyle.h"
#include "ui/Messages.h"
#include "ui/MoneyEdit.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace CashJournal;

namespace {

// Unit name passed to error reports and logs from this file.
const QString kUnit = QStringLiteral("UntFinSyInfo");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd hh:mm");

Database db() { return appDatabase(); }
// Empty when no data module exists.
QString userId() { return DM_data ? DM_data->UserId : QString(); }

void tell(const QString &text, QWidget *parent)
{
    ShowMessage(QStringLiteral("系统提示"), text, QMessageBox::Information, parent);
}

void focusNamed(QWidget *root, const QString &name)
{
    if (QWidget *w = root->findChild<QWidget *>(name)) w->setFocus();
}

QComboBox *departCombo(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("DepartID"));
    try {
        // A load failure is reported and the combo is kept, so the dialog still opens.
        LoadLookupCombo(c, 2);
    } catch (const DbError &e) {
        ReportError(e, kUnit, QStringLiteral("FormCreate"), QStringLiteral("读取门店错误"));
    }
    // A negative index leaves no store selected.
    if (DM_data) c->setCurrentIndex(ComboIndexOfId(c, DM_data->DepartId));
    return c;
}

QComboBox *staffCombo(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    try {
        LoadStaffCombo(c, 2, {}, true);
    } catch (const DbError &e) {
        ReportError(e, kUnit, QStringLiteral("FormCreate"), QStringLiteral("读取人员错误"));
    }
    // The operator is the default, also when not among the listed staff.
    ComboSelectOperator(c);
    return c;
}

QString staffCodeOf(const QComboBox *c)
{
    // Blank visible text means no staff member is chosen, giving an empty code.
    if (c->currentText().trimmed().isEmpty()) return {};
    const QString code = c->currentData(ComboRole::StaffCode).toString().trimmed();
    // An entry without a staff code yields the logged-in user's id.
    return code.isEmpty() ? userId() : code;
}

} // namespace

// ---------------------------------------------------------------- boxes

TDateTimeBox::TDateTimeBox(QWidget *parent) : QLineEdit(parent) { setPlaceholderText(QStringLiteral("yyyy-mm-dd hh:nn")); }

QDateTime TDateTimeBox::dateTime() const
{
    const QString t = text().trimmed();
    // The formats are tried in order. Text with seconds fails the first and matches the second. A
    // bare day matches the third and gives midnight.
    for (const QString &f : {kDateFormat, QStringLiteral("yyyy-MM-dd hh:mm:ss"), QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime dt = QDateTime::fromString(t, f);
        if (dt.isValid()) return dt;
    }
    // An invalid `QDateTime` means the text is empty or matches no format.
    return {};
}

void TDateTimeBox::setDateTime(const QDateTime &dt) { setText(dt.isValid() ? dt.toString(kDateFormat) : QString()); }

void TDateTimeBox::focusInEvent(QFocusEvent *e)
{
    // The zero mask shows the format while typing. It is not a valid date, so an unedited mask is
    // cleared again on focus out.
    if (!isReadOnly() && !dateTime().isValid()) setText(QStringLiteral("0000-00-00 00:00"));
    QLineEdit::focusInEvent(e);
}

void TDateTimeBox::focusOutEvent(QFocusEvent *e)
{
    // Unparsable text is dropped on leaving, so the box holds either a valid time or nothing.
    if (!dateTime().isValid()) clear();
    QLineEdit::focusOutEvent(e);
}

void TDateTimeBox::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Double-clicking an empty editable box fills in the server time.
    if (!isReadOnly() && !dateTime().isValid()) setDateTime(GetServerDateTime());
    QLineEdit::mouseDoubleClickEvent(e);
}

TAccountBox::TAccountBox(int kind, QWidget *parent) : QLineEdit(parent), m_kind(kind)
{
    setReadOnly(true);
    setPlaceholderText(QStringLiteral("双击选择"));
}

qint64 TAccountBox::accountId() const
{
    const QVariant tag = property("tag");
    // The id lives in the dynamic property "tag". Empty text means no account even if a tag
    // remains, and the result is 0.
    return tag.isValid() && !text().trimmed().isEmpty() ? tag.toLongLong() : 0;
}

void TAccountBox::setAccount(qint64 id, const QString &t)
{
    setProperty("tag", id);
    setText(t);
}

void TAccountBox::clearAccount()
{
    setProperty("tag", QVariant());
    clear();
}

bool TAccountBox::pick()
{
    if (!isEnabled()) return false;
    // A disabled box never opens the chooser. Otherwise the chooser gets this box and its kind,
    // and its result is returned.
    return PickCashBank(m_kind, this);
}

void TAccountBox::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The base handler runs first, then the chooser opens.
    QLineEdit::mouseDoubleClickEvent(e);
    pick();
}

void TAccountBox::keyPressEvent(QKeyEvent *e)
{
    // The box only takes a chosen account: F2 or space chooses, Delete or
    // backspace clears.
    if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) {
        clearAccount();
        return;
    }
    if (e->key() == Qt::Key_F2 || e->key() == Qt::Key_Space) {
        pick();
        return;
    }
    // Other keys go to the base class, whose read-only state keeps the text unchanged.
    QLineEdit::keyPressEvent(e);
}

// ---------------------------------------------------------------- entry dialogs

TFrmEntryDialog::TFrmEntryDialog(Screen screen, const ReceiptRequest &request, QWidget *parent)
    : QDialog(parent), m_screen(screen), m_request(request)
{
    // Free-standing means an other receipt or payment with no business key. Only then are the
    // number and name editable.
    const bool payment = screen == Screen::Payment;
    const bool freeStanding = screen != Screen::Receipt && request.businessKey < 0;
    setObjectName(screen == Screen::Receipt ? QStringLiteral("TFrmFinSyInfo")
                  : payment                 ? QStringLiteral("TFrmFinFkInfo")
                                            : QStringLiteral("TFrmOntherSyInfo"));
    if (screen == Screen::Receipt) setWindowTitle(QStringLiteral("收款"));
    else if (payment) setWindowTitle(freeStanding ? QStringLiteral("其他付款") : QStringLiteral("付款"));
    else setWindowTitle(QStringLiteral("其他收款"));
    const QString v = verb();

    auto *outer = new QVBoxLayout(this);
    // The grid must be the outer layout's first item because `addPair` looks it up there.
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    int row = 0;
    m_depart = departCombo(this);
    addPair(QStringLiteral("门店部门"), m_depart, row, 0);
    m_date = new TDateTimeBox(this);
    m_date->setObjectName(QStringLiteral("SyDate"));
    // The row advances after column 1, so each grid row holds two label/input pairs.
    addPair(v + QStringLiteral("日期"), m_date, row++, 1);
    m_man = staffCombo(this, QStringLiteral("SyMan"));
    addPair(v + QStringLiteral("人员"), m_man, row, 0);
    m_amount = new TMoneyEdit(QStringLiteral("SumMoneys"), v + QStringLiteral("金额"), this);
    m_amount->setAllowNegative(true);
    addPair(v + QStringLiteral("金额"), m_amount, row++, 1);
    auto *carCode = namedLineEdit(this, QStringLiteral("CarCode"), 40);
    carCode->setReadOnly(!freeStanding);
    addPair(QStringLiteral("业务单号"), carCode, row, 0);
    auto *userName = namedLineEdit(this, QStringLiteral("UserName"), 100);
    userName->setReadOnly(!freeStanding);
    addPair(screen == Screen::Receipt ? QStringLiteral("客户名称") : QStringLiteral("名称"), userName, row++, 1);
    if (screen == Screen::Receipt) {
        auto *code = namedLineEdit(this, QStringLiteral("CustomCode"), 50);
        code->setPlaceholderText(QStringLiteral("客户编号或电话"));
        // The customer is looked up again each time editing of the code finishes.
        connect(code, &QLineEdit::editingFinished, this, [this] { lookUpCustomer(); });
        addPair(QStringLiteral("客户编号"), code, row, 0);
        m_balance = new QLabel(this);
        m_balance->setObjectName(QStringLiteral("lblYue"));
        grid->addWidget(new QLabel(QStringLiteral("客户余额"), this), row, 2);
        grid->addWidget(m_balance, row++, 3);
    }
    auto accountPair = [&](const QString &name, int kind, const QString &caption, const QString &moneyName,
                           const QString &moneyCaption) {
        auto *box = new TAccountBox(kind, this);
        box->setObjectName(name);
        addPair(caption, box, row, 0);
        auto *amount = new TMoneyEdit(moneyName, moneyCaption, this);
        amount->setAllowNegative(true);
        addPair(moneyCaption, amount, row++, 1);
    };
    accountPair(QStringLiteral("CashID"), CashBank::Cash, QStringLiteral("现金科目"), QStringLiteral("CashMoney"),
                QStringLiteral("现金金额"));
    // For example, i=0 gives "BankID"/"BankMoney" and i=1 gives "BankID2"/"BankMoney2", the names
    // `collect` reads.
    for (int i = 0; i < 3; ++i) {
        const QString n = i == 0 ? QString() : QString::number(i + 1);
        accountPair(QStringLiteral("BankID") + n, CashBank::Bank, QStringLiteral("银行科目") + n,
                    QStringLiteral("BankMoney") + n, QStringLiteral("银行金额") + n);
    }
    if (screen == Screen::Receipt) {
        auto *offset = new TMoneyEdit(QStringLiteral("HYMoney"), QStringLiteral("余额抵扣"), this);
        offset->setAllowNegative(true);
        // Both the label and the input are kept so they can be hidden together.
        m_customerOnly << addPair(QStringLiteral("余额抵扣"), offset, row++, 0) << offset;
        auto *codes = namedLineEdit(this, QStringLiteral("DJQCodeList"), 500);
        codes->setPlaceholderText(QStringLiteral("多个代金券用逗号隔开"));
        m_customerOnly << addPair(QStringLiteral("代金券号"), codes, row, 0) << codes;
        auto *djq = new TMoneyEdit(QStringLiteral("DJQMoney"), QStringLiteral("代金券"), this);
        m_customerOnly << addPair(QStringLiteral("代金券"), djq, row++, 1) << djq;
    }
    addPair(QStringLiteral("其他项目"), namedLineEdit(this, QStringLiteral("OnthName"), 100), row, 0);
    auto *other = new TMoneyEdit(QStringLiteral("OnthMoney"), QStringLiteral("其他金额"), this);
    other->setAllowNegative(true);
    addPair(QStringLiteral("其他金额"), other, row++, 1);
    if (screen != Screen::Receipt) {
        auto *summary = namedLineEdit(this, QStringLiteral("ComeNote"), 200);
        if (screen == Screen::OtherReceipt) summary->setText(request.title);
        addPair(QStringLiteral("摘    要"), summary, row++, 0);
    }
    auto *notes = new QPlainTextEdit(this);
    notes->setObjectName(QStringLiteral("Notes"));
    notes->setFixedHeight(54);
    grid->addWidget(inputLabel(v + QStringLiteral("说明"), notes, this), row, 0);
    grid->addWidget(notes, row++, 1, 1, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *bSave = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    QPushButton *bPrint = namedButton(this, QStringLiteral("btnSavePrint"), QStringLiteral("保存打印"));
    QPushButton *bClose = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    for (QPushButton *b : {bSave, bPrint, bClose}) buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(bSave, &QPushButton::clicked, this, [this] { save(false); });
    connect(bPrint, &QPushButton::clicked, this, [this] { save(true); });
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);

    // Rental and account movements only: no balance offset, no vouchers
    // for a top-up (its money is the balance itself).
    if (screen == Screen::Receipt && request.syType > 0 && request.syType != SaleKind)
        for (QWidget *w : m_customerOnly) w->hide();
    // A zero preset is ignored. A nonzero one fixes the amount and greys it.
    if (request.preset && !request.preset->sameAs(Money())) {
        m_amount->setValue(*request.preset);
        m_amount->setReadOnly(true);
        m_amount->setStyleSheet(QStringLiteral("background-color: #F0F0F0;"));
        // With a forced save the Close button and the title-bar close are removed. `done` also
        // refuses a rejection until a save succeeds.
        if (request.mustSave) {
            bClose->hide();
            setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowSystemMenuHint);
        }
    }
    InitFormStyle(this);
    // Runs last because `load` finds the widgets by object name.
    load();
}

QWidget *TFrmEntryDialog::addPair(const QString &caption, QWidget *input, int row, int col)
{
    // Relies on the outer layout and its first-item grid built in the constructor.
    auto *grid = static_cast<QGridLayout *>(static_cast<QVBoxLayout *>(layout())->itemAt(0)->layout());
    QLabel *label = inputLabel(caption, input, this);
    grid->addWidget(label, row, col * 2);
    grid->addWidget(input, row, col * 2 + 1);
    if (auto *e = qobject_cast<QLineEdit *>(input))
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    // Returns the label so callers can hide it with its input.
    return label;
}

QString TFrmEntryDialog::verb() const { return m_screen == Screen::Payment ? QStringLiteral("付款") : QStringLiteral("收银"); }

void TFrmEntryDialog::load()
{
    try {
        m_date->setDateTime(GetServerDateTime());
        std::optional<BusinessInfo> b = m_request.business;
        // A business passed in the request wins. Without one, a non-negative key reads it from the
        // database, and a negative key loads nothing.
        if (!b && m_request.businessKey >= 0) b = readBusiness(db(), m_request.businessKey, m_request.syType);
        if (b) {
            m_number = b->number;
            field<QLineEdit>("CarCode")->setText(b->number);
            field<QLineEdit>("UserName")->setText(b->userName);
            if (auto *code = field<QLineEdit>("CustomCode")) code->setText(b->customCode);
            if (b->departId > 0) {
                // The store is applied only when the business has one and it is found in the
                // combo.
                const int i = ComboIndexOfId(m_depart, int(b->departId));
                if (i >= 0) m_depart->setCurrentIndex(i);
            }
            // Fills the balance, and the name if still empty, from the loaded customer code.
            lookUpCustomer();
        }
    } catch (const DbError &e) {
        ReportError(e, kUnit, QStringLiteral("FormShow"), QStringLiteral("读取业务单据错误"));
    }
}

void TFrmEntryDialog::lookUpCustomer()
{
    auto *code = field<QLineEdit>("CustomCode");
    if (!code) return;
    // Cleared first, so a failed or empty lookup leaves no customer and an empty balance.
    m_customer.reset();
    try {
        m_customer = findCustomer(db(), code->text());
    } catch (const DbError &e) {
        ReportError(e, kUnit, QStringLiteral("CustomCodeExit"), QStringLiteral("读取客户余额错误"));
    }
    // Falls back to 2 decimals when `MoneyDecimals` is not positive.
    m_balance->setText(m_customer ? m_customer->balance.toString(MoneyDecimals > 0 ? MoneyDecimals : 2) : QString());
    // A name already typed or loaded is never overwritten.
    if (m_customer && field<QLineEdit>("UserName")->text().trimmed().isEmpty())
        field<QLineEdit>("UserName")->setText(m_customer->name);
}

JournalEntry TFrmEntryDialog::collect() const
{
    JournalEntry e;
    e.direction = m_screen == Screen::Payment ? Payment : Receipt;
    e.syType = m_request.syType;
    // A negative key passes through for free-standing entries.
    e.fixNum = m_request.businessKey;
    e.carCode = field<QLineEdit>("CarCode")->text().trimmed();
    e.userName = field<QLineEdit>("UserName")->text().trimmed();
    if (auto *code = field<QLineEdit>("CustomCode")) {
        // The code of the customer found (a telephone finds them too).
        e.customCode = m_customer ? m_customer->code : code->text().trimmed();
        e.customId = m_customer ? m_customer->id : 0;
    }
    e.departId = ComboSelectedId(m_depart);
    e.syMan = staffCodeOf(m_man);
    e.inputMan = userId();
    e.syDate = m_date->dateTime();
    e.amount = m_amount->value();
    auto part = [this](const char *box, const char *money) {
        // An empty account box contributes id 0 with whatever amount was typed.
        return AccountPart{field<TAccountBox>(box)->accountId(), field<TMoneyEdit>(money)->value()};
    };
    e.cash = part("CashID", "CashMoney");
    e.banks[0] = part("BankID", "BankMoney");
    e.banks[1] = part("BankID2", "BankMoney2");
    e.banks[2] = part("BankID3", "BankMoney3");
    // This is the same condition under which the constructor leaves these fields visible, so
    // hidden fields never contribute.
    if (m_screen == Screen::Receipt && (m_request.syType <= 0 || m_request.syType == SaleKind)) {
        e.balanceOffset = field<TMoneyEdit>("HYMoney")->value();
        e.voucherCodes = field<QLineEdit>("DJQCodeList")->text().trimmed();
        e.voucherMoney = field<TMoneyEdit>("DJQMoney")->value();
    }
    e.otherName = field<QLineEdit>("OnthName")->text().trimmed();
    e.otherMoney = field<TMoneyEdit>("OnthMoney")->value();
    e.notes = field<QPlainTextEdit>("Notes")->toPlainText().trimmed();
    const QString summary = m_screen == Screen::Receipt ? QString() : field<QLineEdit>("ComeNote")->text().trimmed();
    switch (m_screen) {
    case Screen::Receipt:
        e.comeNote = m_request.title.isEmpty() ? QStringLiteral("收款") : m_request.title;
        break;
    case Screen::OtherReceipt:
        e.comeNote = summary.isEmpty() ? QStringLiteral("其他收款") : summary;
        break;
    case Screen::Payment:
        e.comeNote = m_request.title.isEmpty() ? QStringLiteral("付款") : m_request.title;
        // For example, a title T and a summary S give "T(S)". An empty summary leaves just the
        // title.
        if (!summary.isEmpty()) e.comeNote += QLatin1Char('(') + summary + QLatin1Char(')');
        break;
    }
    return e;
}

bool TFrmEntryDialog::save(bool print)
{
    const JournalEntry e = collect();
    try {
        // The balance is passed only when a customer was found. The last argument is whether
        // system parameter 7 equals 1.
        validate(db(), e, m_screen == Screen::Payment ? Wording::Payment : Wording::Receipt,
                 m_customer ? std::optional<Money>(m_customer->balance) : std::nullopt, GetSysParam(7) == 1);
    } catch (const InputError &err) {
        tell(err.message(), this);
        focusNamed(this, err.field());
        return false;
    } catch (const DbError &err) {
        ReportError(err, kUnit, QStringLiteral("btnSaveClick"), QStringLiteral("检查代金券错误"));
        return false;
    }
    JournalEntry saved;
    try {
        // A positive number kind from the request overrides the one chosen by screen.
        saved = post(db(), e,
                     m_request.numberKind > 0           ? m_request.numberKind
                     : m_screen == Screen::Payment ? PaymentNumber
                                                   : ReceiptNumber,
                     m_request.change);
    } catch (const InputError &err) {
        tell(err.message(), this);
        focusNamed(this, err.field());
        // A balance-offset error refreshes the shown balance, which may have changed since lookup.
        if (err.field() == QLatin1String("HYMoney")) lookUpCustomer();
        return false;
    } catch (const RuleError &err) {
        tell(err.message(), this);
        return false;
    } catch (const std::exception &err) {
        LogError(err, kUnit, QStringLiteral("btnSaveClick"), windowTitle());
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("保存出错, 请检查原因！"), QMessageBox::Critical, this);
        return false;
    }
    m_result.saved = true;
    m_result.amount = *saved.amount;
    m_result.journalKey = saved.key;
    m_result.number = saved.number;
    // Keeps a number for the closing log line when the dialog opened without one.
    if (m_number.isEmpty()) m_number = saved.carCode;
    // Printing is keyed by the new journal key.
    if (print) PrintDocument(QString::number(saved.key), m_screen == Screen::Payment ? PaymentPrint : ReceiptPrint, this);
    accept();
    return true;
}

void TFrmEntryDialog::writeLog(bool closing)
{
    if (!DM_data) return;
    // Same free-standing rule as in the constructor.
    const bool freeStanding = m_screen != Screen::Receipt && m_request.businessKey < 0;
    QString module = windowTitle(), remark;
    switch (m_screen) {
    case Screen::Receipt:
        remark = (closing ? QStringLiteral("退出收银单号：") : QStringLiteral("进入收银 单号：")) + m_number;
        break;
    case Screen::OtherReceipt:
        if (freeStanding) remark = closing ? QStringLiteral("退出其他收款") : QStringLiteral("进入其他收款");
        else remark = (closing ? QStringLiteral("退出其他收款单号：") : QStringLiteral("其他收款单号：")) + m_number;
        break;
    case Screen::Payment:
        if (freeStanding) remark = closing ? QStringLiteral("退出其他付款") : QStringLiteral("进入其他付款");
        else remark = (closing ? QStringLiteral("退出付款单号：") : QStringLiteral("进入付款 单号：")) + m_number;
        break;
    }
    write_sys_log(DM_data->UserId, module, remark);
}

void TFrmEntryDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Logged once, on the first show only.
    if (m_opened) return;
    m_opened = true;
    writeLog(false);
}

void TFrmEntryDialog::done(int r)
{
    // A collection the caller must not skip closes only by saving.
    if (r == Rejected && m_request.mustSave && !m_result.saved && m_request.preset && !m_request.preset->sameAs(Money())) return;
    // The closing line is written once, and only if an opening line was.
    if (!m_closed && m_opened) {
        m_closed = true;
        writeLog(true);
    }
    QDialog::done(r);
}

static ReceiptResult run(TFrmEntryDialog &w)
{
    // The outcome is read after the modal loop ends, whether the dialog was saved or closed.
    w.exec();
    return w.result();
}

ReceiptResult ShowReceiptDialog(const ReceiptRequest &request, QWidget *parent)
{
    TFrmFinSyInfo w(request, parent);
    return run(w);
}

ReceiptResult ShowOtherReceiptDialog(const ReceiptRequest &request, QWidget *parent)
{
    TFrmOntherSyInfo w(request, parent);
    return run(w);
}

ReceiptResult ShowPaymentDialog(const ReceiptRequest &request, QWidget *parent)
{
    TFrmFinFkInfo w(request, parent);
    return run(w);
}

ReceiptResult ShowReceiptDialog(qint64 key, int syType, const QString &title, bool mustSave,
                                const std::optional<Money> &preset, QWidget *parent)
{
    // Fields not set here keep the defaults of `ReceiptRequest`.
    ReceiptRequest r;
    r.businessKey = key;
    r.syType = syType;
    r.title = title;
    r.mustSave = mustSave;
    r.preset = preset;
    return ShowReceiptDialog(r, parent);
}

// ---------------------------------------------------------------- transfer

TFrmChangeSyInfo::TFrmChangeSyInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrmChangeSyInfo"));
    setWindowTitle(QStringLiteral("账务转移"));
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    // Unlike `addPair`, this does not hook Enter to move focus.
    auto pair = [&](const QString &caption, QWidget *input, int row, int col) {
        grid->addWidget(inputLabel(caption, input, this), row, col * 2);
        grid->addWidget(input, row, col * 2 + 1);
    };
    pair(QStringLiteral("门店部门"), departCombo(this), 0, 0);
    auto *date = new TDateTimeBox(this);
    date->setObjectName(QStringLiteral("SyDate"));
    pair(QStringLiteral("转移日期"), date, 0, 1);
    pair(QStringLiteral("转移人员"), staffCombo(this, QStringLiteral("SyMan")), 1, 0);
    auto *amount = new TMoneyEdit(QStringLiteral("SumMoneys"), QStringLiteral("转移金额"), this);
    pair(QStringLiteral("转移金额"), amount, 1, 1);
    // Both boxes accept either a cash or a bank account.
    auto *out = new TAccountBox(CashBank::CashOrBank, this);
    out->setObjectName(QStringLiteral("OutKemu"));
    pair(QStringLiteral("转出科目"), out, 2, 0);
    auto *in = new TAccountBox(CashBank::CashOrBank, this);
    in->setObjectName(QStringLiteral("InKemu"));
    pair(QStringLiteral("转入科目"), in, 2, 1);
    auto *summary = namedLineEdit(this, QStringLiteral("ComeNote"), 200);
    pair(QStringLiteral("摘    要"), summary, 3, 0);
    auto *notes = new QPlainTextEdit(this);
    notes->setObjectName(QStringLiteral("Notes"));
    notes->setFixedHeight(54);
    grid->addWidget(inputLabel(QStringLiteral("转移说明"), notes, this), 4, 0);
    grid->addWidget(notes, 4, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *bSave = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    QPushButton *bPrint = namedButton(this, QStringLiteral("btnSavePrint"), QStringLiteral("保存打印"));
    QPushButton *bClose = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    for (QPushButton *b : {bSave, bPrint, bClose}) buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(bSave, &QPushButton::clicked, this, [this] { save(false); });
    connect(bPrint, &QPushButton::clicked, this, [this] { save(true); });
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    InitFormStyle(this);
    date->setDateTime(GetServerDateTime());
}

Transfer TFrmChangeSyInfo::collect() const
{
    Transfer t;
    t.departId = ComboSelectedId(field<QComboBox>("DepartID"));
    t.date = field<TDateTimeBox>("SyDate")->dateTime();
    t.man = staffCodeOf(field<QComboBox>("SyMan"));
    t.inputMan = userId();
    t.amount = field<TMoneyEdit>("SumMoneys")->value();
    t.outAccount = field<TAccountBox>("OutKemu")->accountId();
    t.inAccount = field<TAccountBox>("InKemu")->accountId();
    t.summary = field<QLineEdit>("ComeNote")->text().trimmed();
    t.notes = field<QPlainTextEdit>("Notes")->toPlainText().trimmed();
    return t;
}

bool TFrmChangeSyInfo::save(bool print)
{
    const Transfer t = collect();
    try {
        // The transfer is checked without the database before anything is posted.
        validateTransfer(t);
    } catch (const InputError &err) {
        tell(err.message(), this);
        focusNamed(this, err.field());
        return false;
    }
    TransferResult r;
    try {
        r = postTransfer(db(), t);
    } catch (const InputError &err) {
        tell(err.message(), this);
        focusNamed(this, err.field());
        return false;
    } catch (const std::exception &err) {
        LogError(err, QStringLiteral("UntChangeSyInfo"), QStringLiteral("btnSaveClick"), windowTitle());
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("保存出错, 请检查原因！"), QMessageBox::Critical, this);
        return false;
    }
    // Printing uses the transfer number. Without printing, a success notice is shown instead.
    if (print) PrintDocument(r.number, TransferPrint, this);
    else ShowInfo(QStringLiteral("保存成功！"), this);
    accept();
    return true;
}

void TFrmChangeSyInfo::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // No log is written without a data module, and the opening line is written only once.
    if (m_opened || !DM_data) return;
    m_opened = true;
    write_sys_log(DM_data->UserId, windowTitle(), QStringLiteral("进入账务转移"));
}

void TFrmChangeSyInfo::done(int r)
{
    // The closing line is written only after an opening line, and once.
    if (m_opened && !m_closed && DM_data) {
        m_closed = true;
        write_sys_log(DM_data->UserId, windowTitle(), QStringLiteral("退出账务转移"));
    }
    QDialog::done(r);
}
