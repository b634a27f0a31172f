/*
 * A base dialog for the rental money windows: a grid of labelled fields with an order number and
 * query button, above a button row with previous and next arrows. An order comes in by number
 * (query, Enter or a double-click pick), by the id given at construction, or by stepping a record
 * cursor; loadOrder reads it into m_order and calls showOrder. The window is built in order:
 * constructor, then fields and buttons, then finish(), which installs style and Enter navigation
 * and only then loads a preset id. Saves go through saveWithReceipt, which may route the change
 * through the receipt dialog and then reloads the order. m_id is above zero only while a loaded
 * order is shown.
 */
#include "rental/RentalMoneyWindow.h"
#include "rental/RentalQueryScreens.h"

#include "cash/CashDialogs.h"
#include "core/CommonServices.h"
#include "core/Session.h"
#include "db/TransactionGuard.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "core/ErrorLog.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Money.h"
#include "rental/RentalService.h"
#include "ui/Combos.h"
#include "ui/EnterNavigation.h"
#include "ui/FieldProblem.h"
#include "ui/FormStyle.h"
#include "ui/Messages.h"
#include "ui/MoneyEdit.h"
#include "ui/PickDialog.h"
#include "ui/RecordEditor.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kUnit = QStringLiteral("RentalMoneyWindow");

QString userId() { return DM_data ? DM_data->UserId : QString(); }

// The order number field: a double click picks an order.
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject *parent, std::function<void()> f) : QObject(parent), m_f(std::move(f)) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Returning false lets the line edit still receive the double click.
        if (e->type() == QEvent::MouseButtonDblClick) m_f();
        return false;
    }

private:
    std::function<void()> m_f;
};

} // namespace

QString PickRentalOrder(int mode, QWidget *parent)
{
    return PickRentalOrderFromQuery(mode, parent);
}

TRentalMoneyWindow::TRentalMoneyWindow(const QString &objectName, const QString &caption, const QString &menu, int pickMode,
                                       qint64 id, QWidget *parent)
    : QDialog(parent), m_menu(menu), m_pickMode(pickMode)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    // The dialog is not deleted when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *outer = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(6);
    outer->addLayout(m_grid);
    m_code = namedLineEdit(this, QStringLiteral("CarCode"), 30);
    m_query = namedButton(this, QStringLiteral("btnQuery"), QStringLiteral("查询"));
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();
    outer->addStretch();
    outer->addLayout(m_buttons);

    m_prior = namedButton(this, QStringLiteral("btnPrior"), QStringLiteral("上一条"));
    m_next = namedButton(this, QStringLiteral("btnNext"), QStringLiteral("下一条"));
    // The arrows are inserted ahead of the stretch, so they sit on the left while button() appends
    // to the right; they stay hidden until setRecordList gives a cursor.
    m_buttons->insertWidget(0, m_prior);
    m_buttons->insertWidget(1, m_next);
    m_prior->setVisible(false);
    m_next->setVisible(false);
    connect(m_prior, &QPushButton::clicked, this, &TRentalMoneyWindow::movePrior);
    connect(m_next, &QPushButton::clicked, this, &TRentalMoneyWindow::moveNext);
    connect(m_query, &QPushButton::clicked, this, [this] { query(); });
    // Picking works only while the number can be typed, that is, when no order id was given.
    m_code->installEventFilter(new DoubleClickFilter(m_code, [this] { if (m_code->isEnabled() && !m_code->isReadOnly()) pick(); }));
    // An id of zero or less means the user chooses the order; a given id locks the number and is
    // loaded in finish().
    const bool choose = id <= 0;
    m_code->setReadOnly(!choose);
    m_query->setEnabled(choose);
    if (!choose) m_id = id;
}

void TRentalMoneyWindow::finish(QWidget *lastInput)
{
    Q_UNUSED(lastInput);
    InitFormStyle(this);
    auto *nav = new EnterNavigation(this);
    // Enter in the order number finds the order, then moves on.
    nav->setTarget(m_code, [this]() -> QWidget * {
        if (!m_code->isReadOnly()) query();
        return nullptr;
    });
    nav->install();
    // With a preset order, loadOrder logs the entry together with the order number, so the entry
    // is logged here only when there is none.
    if (m_id <= 0 && DM_data) write_sys_log(userId(), m_menu, QStringLiteral("进入") + m_menu);
    if (m_id > 0) {
        const qint64 id = m_id;
        // m_id is cleared first; loadOrder sets it again only when the order is read.
        m_id = -1;
        loadOrder(id);
    }
}

QLineEdit *TRentalMoneyWindow::shownField(const char *name, int row, int col, const QString &caption, int span)
{
    auto *e = namedLineEdit(this, QString::fromLatin1(name));
    e->setReadOnly(true);
    // ClickFocus keeps shown-only fields out of the Tab order.
    e->setFocusPolicy(Qt::ClickFocus);
    addInput(e, row, col, caption, span);
    return e;
}

TMoneyEdit *TRentalMoneyWindow::moneyField(const char *name, int row, int col, const QString &caption, bool editable)
{
    // The caption with all spaces removed is passed to the edit; negative amounts are allowed.
    auto *e = new TMoneyEdit(QString::fromLatin1(name), caption.simplified().remove(QLatin1Char(' ')), this);
    e->setAllowNegative(true);
    e->setReadOnly(!editable);
    if (!editable) e->setFocusPolicy(Qt::ClickFocus);
    addInput(e, row, col, caption);
    return e;
}

QComboBox *TRentalMoneyWindow::staffField(const char *name, int row, int col, const QString &caption, int roleKind)
{
    auto *c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    try {
        LoadStaffCombo(c, roleKind);
    } catch (const std::exception &e) {
        // A staff list that fails to load is reported, and the combo is still added, empty.
        ReportError(e, kUnit, QStringLiteral("FormCreate"), caption);
    }
    addInput(c, row, col, caption);
    return c;
}

void TRentalMoneyWindow::addInput(QWidget *input, int row, int col, const QString &caption, int span)
{
    // Wide enough for a date and time or an order number.
    input->setMinimumWidth(140);
    // Each field column takes a label column and an input column: field column 1 with span 2 puts
    // the label in grid column 2 and the input across grid columns 3 to 5.
    m_grid->addWidget(inputLabel(caption, input, this), row, col * 2, Qt::AlignRight);
    m_grid->addWidget(input, row, col * 2 + 1, 1, span * 2 - 1);
}

void TRentalMoneyWindow::addOrderNumber(int row, const QString &caption)
{
    addInput(m_code, row, 0, caption);
    // The query button takes grid column 2, the label slot of field column 1.
    m_grid->addWidget(m_query, row, 2);
}

QPushButton *TRentalMoneyWindow::button(const char *name, const QString &text)
{
    QPushButton *b = namedButton(this, QString::fromLatin1(name), text);
    m_buttons->addWidget(b);
    return b;
}

void TRentalMoneyWindow::showMoney(TMoneyEdit *edit, const std::optional<Money> &value)
{
    // Zero and NULL both show as an empty field.
    edit->setText(value && !value->isZero() ? value->toString(2) : QString());
}

void TRentalMoneyWindow::showMoney(TMoneyEdit *edit, const Record &order, const QString &column)
{
    showMoney(edit, order.isNull(column) ? std::nullopt : std::optional<Money>(order.money(column)));
}

QString TRentalMoneyWindow::timeText(const Record &order, const QString &column, bool withTime)
{
    const QDateTime dt = order.dateTime(column);
    // Dates before 1901-01-02 show as empty, like invalid ones.
    if (!dt.isValid() || dt.date() < QDate(1901, 1, 2)) return {};
    return dt.toString(withTime ? QStringLiteral("yyyy-MM-dd hh:mm") : QStringLiteral("yyyy-MM-dd"));
}

void TRentalMoneyWindow::selectStaff(QComboBox *combo, const QString &code)
{
    ComboSelectByCode(combo, code.trimmed());
    // An unknown or empty code falls back to the current user.
    if (combo->currentIndex() < 0 && DM_data) ComboSelectByCode(combo, DM_data->UserId);
}

QString TRentalMoneyWindow::staffCode(const QComboBox *combo)
{
    if (combo->currentIndex() < 0 || combo->currentText().trimmed().isEmpty()) return {};
    // Returns empty when nothing is selected or the text was cleared; otherwise it returns the
    // staff code stored with the item, not its shown text.
    return combo->currentData(ComboRole::StaffCode).toString().trimmed();
}

bool TRentalMoneyWindow::query()
{
    const QString number = m_code->text().trimmed();
    if (number.isEmpty()) return false;
    std::optional<Record> found;
    try {
        found = RentalService::loadByNumber(appDatabase(), number);
    } catch (const std::exception &e) {
        ReportError(e, kUnit, QStringLiteral("btnQueryClick"), number);
        return false;
    }
    // An unknown number returns false without any message.
    if (!found) return false;
    return loadOrder(found->integer(QStringLiteral("FixNum")));
}

bool TRentalMoneyWindow::loadOrder(qint64 id)
{
    std::optional<Record> found;
    try {
        found = RentalService::load(appDatabase(), id);
    } catch (const std::exception &e) {
        // A read failure is reported and then handled like an order that was not found.
        ReportError(e, kUnit, QStringLiteral("LoadOrder"), QString::number(id));
    }
    if (!found) {
        // Nothing shown: nothing may be saved over it.
        m_id = -1;
        m_order = Record();
        return false;
    }
    // m_loaded is false while showOrder fills the fields and turns true only afterwards.
    m_loaded = false;
    m_id = id;
    m_order = *found;
    const QString number = m_order.text(QStringLiteral("CarCode")).trimmed();
    m_code->setText(number);
    if (DM_data) write_sys_log(userId(), m_menu, QStringLiteral("进入") + m_menu + QStringLiteral(" 单号：") + number);
    showOrder(m_order);
    m_loaded = true;
    return true;
}

TRentalMoneyWindow::~TRentalMoneyWindow() = default;

void TRentalMoneyWindow::setRecordList(RecordCursor *list, int keyColumn)
{
    // The window owns the cursor from here on, replacing any earlier one; a null cursor hides the
    // arrows.
    m_list.reset(list);
    m_keyColumn = keyColumn;
    m_prior->setVisible(list != nullptr);
    m_next->setVisible(list != nullptr);
    UpdateStepButtons(m_list.get(), m_prior, m_next);
}

void TRentalMoneyWindow::movePrior() { step(-1); }

void TRentalMoneyWindow::moveNext() { step(1); }

void TRentalMoneyWindow::step(int by)
{
    if (!StepRecordCursor(m_list.get(), by)) return;
    // An order that cannot be read leaves the window without one: it saves
    // nothing until an order is loaded again.
    loadOrder(m_list->value(m_keyColumn).toLongLong());
    UpdateStepButtons(m_list.get(), m_prior, m_next);
}

void TRentalMoneyWindow::pick()
{
    const QString number = PickRentalOrder(m_pickMode, this);
    if (number.isEmpty()) return;
    m_code->setText(number);
    query();
}

bool TRentalMoneyWindow::checkOrderChosen()
{
    if (m_code->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请选择租赁单后，才保存！"), this);
        m_code->setFocus();
        return false;
    }
    // A typed number that was never loaded also returns false, but without a message.
    return m_id > 0;
}

void TRentalMoneyWindow::showRefusal(const QString &message, const QString &field)
{
    ShowInfo(message, this);
    // The field named by the error gets focus when a child with that object name exists.
    if (QWidget *w = field.isEmpty() ? nullptr : findChild<QWidget *>(field)) focusInput(w);
}

void TRentalMoneyWindow::showSaveError(const std::exception &e, const QString &handler)
{
    LogError(e, kUnit, handler, windowTitle());
    ShowMessage(QStringLiteral("系统提示"), QStringLiteral("保存出错, 请检查原因！"), QMessageBox::Critical, this);
}

bool TRentalMoneyWindow::applyWithReceipt(const QString &title, Money net, const std::function<void(const Database &)> &apply)
{
    const Database db = appDatabase();
    // The receipt dialog is used only when GetSysParam(8) is 1 and the net amount is not zero;
    // otherwise the change is applied directly.
    if (GetSysParam(8) != 1 || net.sameAs(Money())) {
        apply(db);
        return true;
    }
    {
        // This trial run happens in a transaction that is never committed, so input and rule
        // errors surface before the receipt dialog opens; apply therefore runs twice and must do
        // the same thing both times.
        TransactionGuard trial(db);
        apply(db);
    }
    ReceiptRequest r;
    r.businessKey = m_id;
    r.syType = CashJournal::RentKind;
    r.title = title;
    r.preset = net;
    // The real change runs from the dialog's save, on the database handle the dialog passes in;
    // apply is held by reference, which stays valid because the dialog returns before this call
    // does.
    r.change.after = [&apply](const Database &on, const CashJournal::JournalEntry &) { apply(on); };
    if (!ShowReceiptDialog(r, this).saved) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("收款取消，如需要操作请重新保存！"), QMessageBox::Warning, this);
        return false;
    }
    return true;
}

void TRentalMoneyWindow::done(int r)
{
    // m_closed keeps the exit log to a single entry however often done is called.
    if (!m_closed && DM_data) {
        m_closed = true;
        write_sys_log(userId(), m_menu, QStringLiteral("退出") + m_menu + QStringLiteral("单号：") + m_code->text().trimmed());
    }
    QDialog::done(r);
}

bool TRentalMoneyWindow::saveWithReceipt(const QString &title, Money net, const std::function<void(const Database &)> &apply)
{
    try {
        if (!applyWithReceipt(title, net, apply)) return false;
    } catch (const InputError &e) {
        showRefusal(e.message(), e.field());
        return false;
    } catch (const RuleError &e) {
        showRefusal(e.message(), QString());
        return false;
    } catch (const std::exception &e) {
        showSaveError(e, QStringLiteral("btnSaveClick"));
        return false;
    }
    ShowInfo(QStringLiteral("保存成功！"), this);
    // The order is reloaded so the fields show the stored result.
    loadOrder(orderId());
    return true;
}
