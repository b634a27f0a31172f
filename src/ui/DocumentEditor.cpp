/*
 * Connects document windows and document lists to the document service. Each print, audit,
 * un-audit, red reversal or delete is one call into Documents. A RuleError refusal is shown to the
 * operator as its own message; any other exception is logged and reported through
 * reportActionError. Both classes print through PrintThenMark, which checks the document, calls
 * the window's printOut, then marks it printed. After an action the editor reloads its record, and
 * afterLoad then refreshes the state label and buttons; the list reruns its query instead. Button
 * enabling reads the same flag bits from the loaded record or from the current grid row.
 */
#include "ui/DocumentEditor.h"
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "ui/DataGrid.h"
#include "ui/Widgets.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>

namespace {

// Without a data module the user id is empty.
QString sessionUser() { return DM_data ? DM_data->UserId : QString(); }

// A database error of a document action: into the day's error log, and
// "<verb>出错！" for the operator.
void reportActionError(const std::exception &e, const QString &unit, const QString &verb, QWidget *parent)
{
    // Only a DbError supplies its own message and class name; any other exception is logged with
    // what() and the class name "Exception".
    const auto *dbe = dynamic_cast<const DbError *>(&e);
    appendErrorLog(errorLogBlock(QDateTime::currentDateTime(), dbe ? dbe->message() : QString::fromUtf8(e.what()),
                                 dbe ? dbe->className() : QStringLiteral("Exception"), unit, verb, verb + QStringLiteral("出错！")),
                   QDate::currentDate());
    RestoreCursor();
    ShowInfo(verb + QStringLiteral("出错！"), parent);
}

} // namespace

bool PrintThenMark(const Database &db, const Documents::DocumentKind &kind, const QVariant &key, const QString &userId,
                   const std::function<bool(const Record &)> &out, QWidget *parent)
{
    const QString verb = QStringLiteral("打印");
    // The log names the window by its object name; with no parent the unit is empty.
    const QString unit = parent ? parent->objectName() : QString();
    std::optional<Record> doc;
    try {
        // Refusals arrive as RuleError and are shown as they are, without an error log entry;
        // every other exception goes to the error log through reportActionError.
        doc = Documents::checkPrintable(db, kind, key, userId);
    } catch (const RuleError &e) {
        ShowInfo(e.message(), parent);
        return false;
    } catch (const std::exception &e) {
        reportActionError(e, unit, verb, parent);
        return false;
    }
    // No transaction is open while the print dialog or preview is up; a
    // cancelled or failed print leaves the document as it was.
    if (!out || !out(*doc)) return false;
    try {
        // A refusal here is still shown to the operator, though the print has already gone out;
        // the result is then false.
        Documents::markPrinted(db, kind, key, userId);
    } catch (const RuleError &e) {
        ShowInfo(e.message(), parent);
        return false;
    } catch (const std::exception &e) {
        reportActionError(e, unit, verb, parent);
        return false;
    }
    return true;
}

TDocumentEditor::TDocumentEditor(const Documents::DocumentKind &kind, QWidget *parent)
    : TBoundEditor(*kind.table, parent), m_kind(kind)
{
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lblState"));
    // Index 0 puts the state label first in the navigation row, ahead of the stretch and buttons
    // that addDocumentButtons appends.
    navigationRow()->insertWidget(0, m_state);
    setSaveMessages(QStringLiteral("保存成功!"), QStringLiteral("保存失败,请重新操作!"));
}

qint64 TDocumentEditor::flags() const
{
    // A new, unloaded document has flags 0, so isLocked is false and no audited or printed bit is
    // set.
    return loadedRecord() ? loadedRecord()->integer(m_kind.flagsColumn) : 0;
}

QString TDocumentEditor::userId() const { return sessionUser(); }

bool TDocumentEditor::canChange() const
{
    // A failed load blocks changes in every mode; View never allows them.
    if (hasLoadFailed()) return false;
    switch (mode()) {
    case EditMode::New:
        return HasRight(m_kind.rights.add);
    case EditMode::Edit:
        return HasRight(m_kind.rights.change) && !isLocked();
    case EditMode::View:
        break;
    }
    return false;
}

void TDocumentEditor::addDocumentButtons(int buttons)
{
    auto *row = navigationRow();
    row->addStretch();
    // Only bits present in buttons make a button, so Save|Close (17) makes btnSave and btnClose
    // and nothing else.
    const auto add = [&](int which, const char *name, const QString &text, auto handler) {
        if (!(buttons & which)) return;
        auto *b = namedButton(this, QLatin1String(name), text);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, handler);
        if (which == Save) addSaveButton(b);
    };
    add(Save, "btnSave", QStringLiteral("保存"), [this] {
        // The window closes only after a successful save; a failed save leaves it open for
        // correction.
        if (saveRecord()) accept();
    });
    add(SavePrint, "btnSavePrint", QStringLiteral("保存打印"), [this] {
        if (saveAndPrint()) accept();
    });
    add(Audit, "btnAudit", QStringLiteral("审核"), [this] { auditDocument(); });
    add(Unaudit, "btnUnaudit", QStringLiteral("反审核"), [this] { unauditDocument(); });
    add(Close, "btnClose", QStringLiteral("关闭"), [this] { reject(); });
    // Gives the new buttons their first enabled state; later changes come through afterLoad,
    // afterSave and modeChanged.
    updateActionButtons();
}

std::optional<Record> TDocumentEditor::readRecord(const Database &db, const QVariant &key)
{
    return Documents::load(db, m_kind, key);
}

QVariant TDocumentEditor::writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current)
{
    // saveExtra is handed to Documents::save and called with the saved key; only the key of the
    // save's result goes back to the base editor.
    return Documents::save(db, m_kind, loaded, current, userId(), [this](const Database &d, const QVariant &key) { saveExtra(d, key); })
        .key;
}

void TDocumentEditor::afterLoad(const Record &record)
{
    Q_UNUSED(record);
    // A locked document, or one the operator may not change, is only browsed.
    if (mode() == EditMode::Edit && (isLocked() || !HasRight(m_kind.rights.change))) setMode(EditMode::View);
    // The mode is settled before the buttons are updated, so canChange, read for btnSavePrint,
    // already sees View for a locked document.
    showState();
    updateActionButtons();
}

void TDocumentEditor::afterSave(const QVariant &key)
{
    Q_UNUSED(key);
    showState();
    updateActionButtons();
}

void TDocumentEditor::modeChanged()
{
    // The base handling runs first, so updateActionButtons reads the new mode through canChange.
    TBoundEditor::modeChanged();
    updateActionButtons();
}

void TDocumentEditor::showState()
{
    m_state->setText(loadedRecord() ? Documents::stateText(m_kind, flags()) : QString());
}

void TDocumentEditor::updateActionButtons()
{
    const bool loaded = loadedRecord().has_value();
    const qint64 f = flags();
    const bool audited = (f & m_kind.auditedBit) != 0;
    const bool printed = (f & m_kind.printedBit) != 0;
    // Buttons that addDocumentButtons did not make are not found and are skipped. Example for
    // audit: printedBit set, auditedBit clear, auditNeedsPrinted true and the audit right held
    // give an enabled btnAudit and a disabled btnUnaudit.
    if (auto *b = findChild<QPushButton *>(QStringLiteral("btnSavePrint"))) b->setEnabled(canChange() && HasRight(m_kind.rights.print));
    if (auto *b = findChild<QPushButton *>(QStringLiteral("btnAudit")))
        b->setEnabled(loaded && !audited && (printed || !m_kind.auditNeedsPrinted) && HasRight(m_kind.rights.audit));
    if (auto *b = findChild<QPushButton *>(QStringLiteral("btnUnaudit"))) b->setEnabled(loaded && audited && HasRight(m_kind.rights.unaudit));
}

bool TDocumentEditor::runAction(const QString &verb, const std::function<Record(const Database &)> &action)
{
    // A document not yet in the database, such as a new unsaved one, gets no action and no
    // message.
    if (!loadedRecord()) return false;
    try {
        // The record the action returns is not used; the state is read back by reloading.
        action(database());
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        // A refusal still reloads, so the window shows the state as the database now has it.
        loadRecord(currentKey());
        return false;
    } catch (const std::exception &e) {
        reportActionError(e, objectName(), verb, this);
        return false;
    }
    // Reloading runs afterLoad, which updates the label and buttons and switches to View if the
    // document became locked.
    loadRecord(currentKey());
    return true;
}

bool TDocumentEditor::printDocument()
{
    if (!loadedRecord()) return false;
    // The key is taken before printing so the reload reads the same document.
    const QVariant key = currentKey();
    const bool ok = PrintThenMark(database(), m_kind, key, userId(), [this](const Record &doc) { return printOut(doc); }, this);
    // The reload runs whatever the outcome, since the document may have been marked printed or
    // refused for a changed state.
    loadRecord(key);
    return ok;
}

bool TDocumentEditor::saveAndPrint()
{
    // Printing runs only after a successful save, so it reads the saved document; a failed print
    // leaves the save in place.
    return saveRecord() && printDocument();
}

bool TDocumentEditor::auditDocument()
{
    const bool ok = runAction(QStringLiteral("审核"), [this](const Database &db) {
        // The audit hook alsoOnAudit is passed to the service, which calls it with the database
        // and the document.
        return Documents::audit(db, m_kind, currentKey(), userId(), [this](const Database &d, const Record &doc) { alsoOnAudit(d, doc); });
    });
    // The success notice comes after runAction's reload, so the window already shows the new
    // state.
    if (ok) ShowInfo(QStringLiteral("审核成功!"), this);
    return ok;
}

bool TDocumentEditor::unauditDocument()
{
    const bool ok = runAction(QStringLiteral("反审核"), [this](const Database &db) {
        return Documents::unaudit(db, m_kind, currentKey(), userId());
    });
    if (ok) ShowInfo(QStringLiteral("反审核成功!"), this);
    return ok;
}

bool TDocumentEditor::reverseDocument()
{
    const bool ok = runAction(QStringLiteral("红冲"), [this](const Database &db) {
        // alsoOnReverse is given to the service the same way for the negative copy's extra work.
        return Documents::reverse(db, m_kind, currentKey(), userId(), [this](const Database &d, const Record &doc) { alsoOnReverse(d, doc); });
    });
    if (ok) ShowInfo(QStringLiteral("红冲成功!"), this);
    return ok;
}

// ---- list

TDocumentListScreen::TDocumentListScreen(const Documents::DocumentKind &kind, QWidget *parent) : TListScreen(parent), m_kind(kind)
{
    // Rows are identified by the kind's table key, which currentDocument reads back through keyAt.
    setKey(kind.table->key());
}

QString TDocumentListScreen::stateColumn(const QString &alias, const QString &name) const
{
    return Documents::stateSql(m_kind, alias) + QStringLiteral(" AS ") + name;
}

void TDocumentListScreen::addDocumentButtons(int buttons)
{
    // Each button carries the kind's right for its action; addButton receives it with the handler.
    if (buttons & Print) addButton(QStringLiteral("btnPrint"), QStringLiteral("打印"), m_kind.rights.print, [this] { printCurrent(); });
    if (buttons & Audit) addButton(QStringLiteral("btnAudit"), QStringLiteral("审核"), m_kind.rights.audit, [this] { auditCurrent(); });
    if (buttons & Unaudit)
        addButton(QStringLiteral("btnUnaudit"), QStringLiteral("反审核"), m_kind.rights.unaudit, [this] { unauditCurrent(); });
    if (buttons & Delete) addButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), m_kind.rights.remove, [this] { deleteCurrent(); });
    // Button states follow the current row through currentRowChanged.
    if (grid()->selectionModel())
        connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateButtons(); });
}

bool TDocumentListScreen::currentDocument(QVariant *key, qint64 *flags) const
{
    const int row = grid()->currentRow();
    // A row outside the model, including -1 when none is current or a row gone after a query,
    // counts as no document.
    if (row < 0 || row >= model()->rowCount()) return false;
    if (key) *key = model()->keyAt(row);
    // Flags are read from the grid model, so they are as of the last query, not a fresh database
    // read.
    if (flags) *flags = model()->value(row, m_kind.flagsColumn).toLongLong();
    return true;
}

void TDocumentListScreen::updateButtons()
{
    TListScreen::updateButtons();
    QVariant key;
    qint64 f = 0;
    const bool row = currentDocument(&key, &f);
    const bool printed = (f & m_kind.printedBit) != 0;
    const bool audited = (f & m_kind.auditedBit) != 0;
    const auto limit = [this](const char *name, bool allowed) {
        // limit can only disable: a button stays enabled only if the base class left it enabled
        // and the row's state allows it.
        if (QPushButton *b = button(QLatin1String(name))) b->setEnabled(b->isEnabled() && allowed);
    };
    // Example: printOnce with printedBit set disables print; delete needs flags & lockBits == 0,
    // so any lock bit disables it.
    limit("btnPrint", row && !(m_kind.printOnce && printed));
    limit("btnAudit", row && !audited && (printed || !m_kind.auditNeedsPrinted));
    limit("btnUnaudit", row && audited);
    limit("btnDelete", row && (f & m_kind.lockBits) == 0);
}

bool TDocumentListScreen::runAction(const QString &verb, const std::function<void(const Database &, const QVariant &)> &action)
{
    QVariant key;
    // Without a current row nothing runs and nothing is shown.
    if (!currentDocument(&key, nullptr)) return false;
    try {
        action(appDatabase(), key);
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        // A refusal still reruns the query, so the row shows its present state; other errors leave
        // the list as it was.
        refreshQuery();
        return false;
    } catch (const std::exception &e) {
        reportActionError(e, objectName(), verb, this);
        return false;
    }
    refreshQuery();
    return true;
}

bool TDocumentListScreen::printCurrent()
{
    QVariant key;
    if (!currentDocument(&key, nullptr)) return false;
    // The list passes the session user directly; the query is rerun whatever the print's outcome.
    const bool ok = PrintThenMark(appDatabase(), m_kind, key, sessionUser(), [this](const Record &doc) { return printOut(doc); }, this);
    refreshQuery();
    return ok;
}

bool TDocumentListScreen::auditCurrent()
{
    const bool ok = runAction(QStringLiteral("审核"), [this](const Database &db, const QVariant &key) {
        Documents::audit(db, m_kind, key, sessionUser(), [this](const Database &d, const Record &doc) { alsoOnAudit(d, doc); });
    });
    if (ok) ShowInfo(QStringLiteral("审核成功!"), this);
    return ok;
}

bool TDocumentListScreen::unauditCurrent()
{
    const bool ok = runAction(QStringLiteral("反审核"), [this](const Database &db, const QVariant &key) {
        Documents::unaudit(db, m_kind, key, sessionUser());
    });
    if (ok) ShowInfo(QStringLiteral("反审核成功!"), this);
    return ok;
}

bool TDocumentListScreen::deleteCurrent()
{
    // The confirmation is only asked when a row is current; declining returns false with no
    // message.
    if (!currentDocument(nullptr, nullptr) || !AskConfirm(QStringLiteral("是否删除当前单据？"), this)) return false;
    const bool ok = runAction(QStringLiteral("删除"), [this](const Database &db, const QVariant &key) {
        Documents::remove(db, m_kind, key, sessionUser());
    });
    if (ok) ShowInfo(QStringLiteral("删除成功!"), this);
    return ok;
}
