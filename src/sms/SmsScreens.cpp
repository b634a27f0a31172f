/*
 * Builds the SMS screens on top of SmsQueue. The sender dialog shows a kind's recipients with tick
 * boxes and the kind's template, then queues one filled message per ticked recipient in a single
 * submit call. The edit dialog adds or changes one dx row. The records screen lists, filters,
 * marks, sends and deletes queued rows. The promotion dialog queues kind 10 to typed or ranged
 * numbers. Every queuing path wakes the background worker when one exists, and registerSmsScreens
 * adds the screens to the registry and installs the SMS openers of the staff and customer lists.
 */
#include "sms/SmsScreens.h"
#include "sms/SmsStatScreens.h"
#include "sms/SmsImport.h"
#include "ui/FrmExcelInsertList.h"

#include "core/CommonServices.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "core/ErrorLog.h"
#include "core/PagedQueryModel.h"
#include "core/Session.h"
#include "customers/CustomerListScreen.h"
#include "staff/StaffListScreens.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "shell/ScreenRegistry.h"
#include "sms/SmsLinks.h"
#include "sms/SmsWorker.h"
#include "ui/DataGrid.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Without a data module the empty id is what reaches the queue's czy and the system log.
QString userId() { return DM_data ? DM_data->UserId : QString(); }

// The object name matters: TDuanXinEdit::setEditing later finds its buttons with findChild by
// these names.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A label with its input as buddy and the label's text as the input's accessible name.
QLabel *labelFor(QWidget *input, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(input);
    QString name = text;
    name.remove(QLatin1Char('&'));
    input->setAccessibleName(name.remove(QStringLiteral("：")).remove(QLatin1Char(':')).trimmed());
    return l;
}

// Passes an empty fourth argument, so every report from this file carries only the error, the
// module caption and the handler name.
void reportDbError(const DbError &e, const QString &module, const QString &handler)
{
    ReportError(e, module, handler, QString());
}

} // namespace

// ---------------------------------------------------------------- sender

TFrmPlmsg::TFrmPlmsg(int kind, const QVector<SmsQueue::Recipient> &recipients, const QString &docNo, QWidget *parent)
    : TLoggedDialog(parent), m_kind(kind), m_docNo(docNo.trimmed()), m_rows(recipients)
{
    // The caption comes from the kind, so each kind's sender is titled and logged under its own
    // name. The document-number label shows only when a trimmed, non-empty number was given.
    setObjectName(QStringLiteral("FrmPlmsg"));
    const QString caption = SmsQueue::kindName(kind);
    setWindowTitle(caption);
    setLogModule(caption);
    auto *lay = new QVBoxLayout(this);
    auto *doc = new QLabel(QStringLiteral("单号：") + m_docNo, this);
    doc->setObjectName(QStringLiteral("lblDanhao"));
    doc->setVisible(!m_docNo.isEmpty());
    lay->addWidget(doc);

    m_list = new QTableWidget(this);
    m_list->setObjectName(QStringLiteral("DBGrid1"));
    m_list->setColumnCount(3);
    m_list->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("姓名"), QStringLiteral("手机号码")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAlternatingRowColors(true);
    m_list->verticalHeader()->setDefaultSectionSize(22);
    m_list->setColumnWidth(0, 40);
    m_list->setColumnWidth(1, 110);
    m_list->horizontalHeader()->setStretchLastSection(true);
    auto *listLabel = labelFor(m_list, QStringLiteral("发送列表"), this);
    lay->addWidget(listLabel);
    lay->addWidget(m_list, 1);
    // Ticks live in m_rows and not in the items. A click on column 0 flips the recipient and
    // mirrors the state into the item. The bounds check ignores clicks outside the rows that
    // m_rows holds.
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (col != 0 || row < 0 || row >= m_rows.size()) return;
        m_rows[row].ticked = !m_rows[row].ticked;
        m_list->item(row, 0)->setCheckState(m_rows[row].ticked ? Qt::Checked : Qt::Unchecked);
    });
    auto *ticks = new QHBoxLayout;
    QPushButton *all = button(this, "btnAll", QStringLiteral("全选"));
    QPushButton *none = button(this, "btnNone", QStringLiteral("全清"));
    connect(all, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { setAll(false); });
    ticks->addWidget(all);
    ticks->addWidget(none);
    ticks->addStretch();
    lay->addLayout(ticks);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("mmoText"));
    lay->addWidget(labelFor(m_text, QStringLiteral("发送内容(根据模版默认显示 可以再修改后发送)"), this));
    lay->addWidget(m_text, 1);
    lay->addWidget(new QLabel(QStringLiteral("1.短信模版在 基础数据-短信模版设置"), this));
    lay->addWidget(new QLabel(QStringLiteral("2.模版中的 &字段& 将替换为接收人的资料后发送"), this));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *submit = button(this, "btnSubmit", QStringLiteral("提交"));
    QPushButton *quit = button(this, "btnExit", QStringLiteral("退出"));
    connect(submit, &QPushButton::clicked, this, [this] {
        if (btnSubmitClick()) accept();
    });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(submit);
    buttons->addWidget(quit);
    lay->addLayout(buttons);
    resize(460, 520);

    // A failed template read is reported, and the dialog still opens with an empty text box so the
    // operator can type one.
    try {
        m_text->setPlainText(SmsQueue::loadTemplate(appDatabase(), kind));
    } catch (const DbError &e) {
        reportDbError(e, caption, QStringLiteral("FormShow"));
    }
    // The list is filled after the template, from the recipients' initial ticks that
    // loadRecipients set.
    fillList();
}

// Rebuilds every row from m_rows, replacing all items. This is how setAll refreshes the display
// after changing the ticks in bulk.
void TFrmPlmsg::fillList()
{
    m_list->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *tick = new QTableWidgetItem;
        // The flags leave out ItemIsUserCheckable, so Qt never toggles the box itself. The only
        // way a tick changes is the cellClicked handler, which keeps the display equal to m_rows.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        tick->setCheckState(m_rows[i].ticked ? Qt::Checked : Qt::Unchecked);
        m_list->setItem(i, 0, tick);
        m_list->setItem(i, 1, new QTableWidgetItem(m_rows[i].name));
        m_list->setItem(i, 2, new QTableWidgetItem(m_rows[i].mobile));
    }
}

// Sets every recipient's tick, redraws, and moves the current cell to the first row when there is
// one.
void TFrmPlmsg::setAll(bool on)
{
    for (auto &r : m_rows) r.ticked = on;
    fillList();
    if (!m_rows.isEmpty()) m_list->setCurrentCell(0, 0);
}

// Returns true only when the queue accepted the batch, which lets the caller close the dialog.
// Ticked recipients without a number are skipped by submit and listed by name. For example, with
// three ticked and one lacking a mobile, the message reads "已提交2条短信！" followed by that name. When
// every ticked recipient lacks a number, it still returns true with zero queued.
bool TFrmPlmsg::btnSubmitClick()
{
    const QString text = m_text->toPlainText().trimmed();
    if (text.isEmpty()) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("发送内容不能为空！"), QMessageBox::Information, this);
        m_text->setFocus();
        return false;
    }
    // Checked here so that an empty selection gets its own prompt instead of an empty submit.
    if (std::none_of(m_rows.cbegin(), m_rows.cend(), [](const SmsQueue::Recipient &r) { return r.ticked; })) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("请选择接收短信的人员！"), QMessageBox::Information, this);
        return false;
    }
    try {
        // The text passed on is the trimmed one. Each recipient's placeholders are filled inside
        // submit, so the same text becomes a different message per row.
        const auto res = SmsQueue::submit(appDatabase(), m_kind, m_rows, text, m_docNo, userId());
        write_sys_log(userId(), windowTitle(), windowTitle() + QStringLiteral("提交%1条").arg(res.queued));
        QString msg = QStringLiteral("已提交%1条短信！").arg(res.queued);
        if (!res.withoutNumber.isEmpty())
            msg += QStringLiteral("\n以下人员没有手机号码，未提交：") + res.withoutNumber.join(QStringLiteral("、"));
        ShowMessage(QStringLiteral("提示"), msg, QMessageBox::Information, this);
        // Rows are already committed at this point. Waking the worker only makes it look at the
        // queue sooner, and without a worker the rows wait in dx.
        if (auto *w = SmsWorker::Background::current()) w->wake();
        return true;
    } catch (const DbError &e) {
        reportDbError(e, windowTitle(), QStringLiteral("btnSubmitClick"));
        return false;
    }
}

// Recipients are loaded before any dialog exists. On a database error the error is reported and no
// dialog opens. Keys that match nothing are dropped by loadRecipients, so the dialog may list
// fewer rows than keys given.
void OpenSmsSenderFor(const QVariantList &keys, int kind, const QString &docNo, QWidget *parent)
{
    QVector<SmsQueue::Recipient> rows;
    try {
        rows = SmsQueue::loadRecipients(appDatabase(), kind, keys);
    } catch (const DbError &e) {
        reportDbError(e, SmsQueue::kindName(kind), QStringLiteral("FormShow"));
        return;
    }
    TFrmPlmsg dlg(kind, rows, docNo, parent);
    dlg.exec();
}

void OpenSmsSender(const QList<qint64> &recipients, int kind, const QString &phone, QWidget *parent)
{
    // Staff kinds are keyed by staff code; a numeric list names codes written as numbers.
    QVariantList keys;
    // Non-staff kinds keep the key as a number, so order and customer ids reach loadRecipients as
    // integers. A staff code of 1024 travels as "1024".
    for (qint64 k : recipients) keys << (SmsQueue::staffKind(kind) ? QVariant(QString::number(k)) : QVariant(k));
    OpenSmsSenderFor(keys, kind, phone, parent);
}

// ---------------------------------------------------------------- message dialog

TDuanXinEdit::TDuanXinEdit(int mode, qint64 id, QWidget *parent) : TLoggedDialog(parent), m_id(id)
{
    // Mode 0 opens straight into adding and mode 1 into changing. Any other mode, such as 2 from
    // the records screen, opens read-only. The steps run in a fixed order: load the row, lock the
    // fields, then apply the mode. No mode is applied when the row could not be loaded.
    setObjectName(QStringLiteral("DuanXinEdit"));
    setWindowTitle(QStringLiteral("短信--编辑"));
    setLogModule(QStringLiteral("短信--编辑"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QGridLayout;
    m_bh = new QLineEdit(this);
    m_bh->setObjectName(QStringLiteral("edtBh"));
    m_bh->setReadOnly(true);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("edthaoma"));
    // Fifty characters is the longest number this dialog accepts.
    m_number->setMaxLength(50);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("mmonr"));
    form->addWidget(labelFor(m_bh, QStringLiteral("编号"), this), 0, 0);
    form->addWidget(m_bh, 0, 1);
    form->addWidget(labelFor(m_number, QStringLiteral("手机号码"), this), 1, 0);
    form->addWidget(m_number, 1, 1);
    form->addWidget(labelFor(m_text, QStringLiteral("短信内容"), this), 2, 0, Qt::AlignTop);
    form->addWidget(m_text, 2, 1);
    lay->addLayout(form);
    // Enter in the number field moves the focus on to the text instead of triggering a button.
    connect(m_number, &QLineEdit::returnPressed, m_text, qOverload<>(&QWidget::setFocus));

    auto *buttons = new QHBoxLayout;
    QPushButton *add = button(this, "btnAdd", QStringLiteral("新增"));
    QPushButton *edit = button(this, "btnEdit", QStringLiteral("修改"));
    QPushButton *save = button(this, "btnSave", QStringLiteral("保存"));
    QPushButton *cancel = button(this, "btnCancel", QStringLiteral("取消"));
    QPushButton *close = button(this, "btnClose", QStringLiteral("关闭"));
    for (QPushButton *b : {add, edit, save, cancel, close}) buttons->addWidget(b);
    lay->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &TDuanXinEdit::btnAddClick);
    connect(edit, &QPushButton::clicked, this, &TDuanXinEdit::btnEditClick);
    connect(save, &QPushButton::clicked, this, [this] {
        if (btnSaveClick()) accept();
    });
    // Cancel drops the edits by reloading the row for m_id. After an add with nothing saved yet,
    // m_id is 0, so the fields just clear.
    connect(cancel, &QPushButton::clicked, this, [this] {
        setEditing(false);
        load();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 300);

    load();
    setEditing(false);
    if (!m_loadFailed) {
        if (mode == 0) btnAddClick();
        else if (mode == 1) btnEditClick();
    }
}

// Clears the fields first, so a missing row or an error leaves them empty. An id of 0 or less
// means a new message and reads nothing. A missing row only sets m_loadFailed, and OpenSmsEdit
// tells the user. Nothing here resets the flag; only btnAddClick does.
void TDuanXinEdit::load()
{
    m_bh->clear();
    m_number->clear();
    m_text->clear();
    if (m_id <= 0) return;
    try {
        const auto rows = Sql::rows(appDatabase(), QStringLiteral("SELECT bh, haoma, nr FROM dx WHERE DxRecnum = ?"), {m_id});
        if (rows.isEmpty()) {
            m_loadFailed = true;
            return;
        }
        m_bh->setText(rows.first().value(0).toString());
        m_number->setText(rows.first().value(1).toString().trimmed());
        m_text->setPlainText(rows.first().value(2).toString());
    } catch (const DbError &e) {
        m_loadFailed = true;
        reportDbError(e, windowTitle(), QStringLiteral("FormShow"));
    }
}

// Editing turns on only when the last load succeeded. Read-only fields get a grey background. Edit
// is offered only for an existing, loaded row. Add and Edit are disabled while editing, and Save
// and Cancel only while editing.
void TDuanXinEdit::setEditing(bool on)
{
    m_editing = on && !m_loadFailed;
    const QString style = m_editing ? QString() : QStringLiteral("background: #D8D8D8;");
    for (QWidget *w : std::initializer_list<QWidget *>{m_number, m_text}) w->setStyleSheet(style);
    m_number->setReadOnly(!m_editing);
    m_text->setReadOnly(!m_editing);
    findChild<QPushButton *>(QStringLiteral("btnAdd"))->setEnabled(!m_editing);
    findChild<QPushButton *>(QStringLiteral("btnEdit"))->setEnabled(!m_editing && m_id > 0 && !m_loadFailed);
    findChild<QPushButton *>(QStringLiteral("btnSave"))->setEnabled(m_editing);
    findChild<QPushButton *>(QStringLiteral("btnCancel"))->setEnabled(m_editing);
}

// Switching to a new message sets m_id to 0, so Save adds a new row and Cancel shows empty fields.
// It also clears a failed-load state, which lets a vanished message be replaced by a new one.
void TDuanXinEdit::btnAddClick()
{
    m_loadFailed = false;
    m_new = true;
    m_id = 0;
    m_bh->clear();
    m_number->clear();
    m_text->clear();
    setWindowTitle(QStringLiteral("短信--新增"));
    setEditing(true);
    m_number->setFocus();
}

void TDuanXinEdit::btnEditClick()
{
    // Guards the constructor's mode 1 call and the button alike: a row that was never loaded
    // cannot be changed.
    if (m_id <= 0 || m_loadFailed) return;
    m_new = false;
    setWindowTitle(QStringLiteral("短信--修改"));
    setEditing(true);
    m_number->setFocus();
}

// Input checks throw InputError naming the field, and focus goes to the text for "nr" and to the
// number otherwise. changeMessage throws RuleError when the row was sent meanwhile. For an add,
// m_id takes the new DxRecnum, so the reload afterwards shows the bh that the queue gave it.
bool TDuanXinEdit::btnSaveClick()
{
    if (!m_editing) return false;
    const QString number = m_number->text().trimmed();
    const QString text = m_text->toPlainText().trimmed();
    try {
        SmsQueue::checkMessage(number, text);
        if (m_new) m_id = SmsQueue::addMessage(appDatabase(), userId(), number, text);
        else SmsQueue::changeMessage(appDatabase(), m_id, number, text);
    } catch (const InputError &e) {
        ShowMessage(QStringLiteral("提示信息"), e.message(), QMessageBox::Information, this);
        (e.field() == QLatin1String("nr") ? static_cast<QWidget *>(m_text) : m_number)->setFocus();
        return false;
    } catch (const RuleError &e) {
        ShowMessage(QStringLiteral("提示信息"), e.message(), QMessageBox::Information, this);
        return false;
    } catch (const DbError &e) {
        reportDbError(e, windowTitle(), QStringLiteral("btnSaveClick"));
        return false;
    }
    // Logged under the title at save time. An add of row 57 logs "短信--新增ID:57".
    write_sys_log(userId(), windowTitle(), windowTitle() + QStringLiteral("ID:") + QString::number(m_id));
    m_new = false;
    // m_saved tells OpenSmsEdit's caller to refresh its list. It stays true even if the operator
    // goes on viewing.
    m_saved = true;
    setEditing(false);
    load();
    ShowMessage(QStringLiteral("提示!"), QStringLiteral("保存成功!"), QMessageBox::Information, this);
    return true;
}

bool OpenSmsEdit(int mode, qint64 id, QWidget *parent)
{
    TDuanXinEdit dlg(mode, id, parent);
    // Mode 0 with id 0 never fails to load, so only view or change of a vanished row is refused
    // before the dialog shows.
    if (dlg.loadFailed() && mode != 0) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("该短信已不存在！"), QMessageBox::Information, parent);
        return false;
    }
    dlg.exec();
    return dlg.saved();
}

// ---------------------------------------------------------------- records

TDuanxin::TDuanxin(QWidget *parent) : TListScreen(parent)
{
    // The query does not run when the screen appears; the operator starts it. The base query adds
    // each row's kind caption and the operator's name, looked up from DepartPeson by czy.
    setObjectName(QStringLiteral("Duanxin"));
    setScreenName(QStringLiteral("短信记录"));
    setGridSection(QStringLiteral("RzDBGrid1_DuanxinDan"));
    setExportTitle(QStringLiteral("短信记录表"));
    setQueryOnShow(false);
    setColumns({
        {QStringLiteral("tjrq"), QStringLiteral("提交日期"), 130, ColumnKind::DateTime},
        {QStringLiteral("czyName"), QStringLiteral("操作人员"), 70},
        {QStringLiteral("dxlxName"), QStringLiteral("短信类别"), 90},
        {QStringLiteral("YewuCode"), QStringLiteral("业务单号"), 100},
        {QStringLiteral("haoma"), QStringLiteral("接收号码"), 100},
        {QStringLiteral("nr"), QStringLiteral("发送内容"), 260},
        {QStringLiteral("fsrq"), QStringLiteral("发送日期"), 130, ColumnKind::DateTime},
        {QStringLiteral("SendError"), QStringLiteral("发送失败原因"), 160},
        {QStringLiteral("DxRecnum"), QStringLiteral("编号"), 50, ColumnKind::Int, true, false, false},
    });
    setBaseQuery(QStringLiteral("SELECT a.*, ") + SmsQueue::kindNameSql(QStringLiteral("a.dxlx")) +
                 QStringLiteral(" AS dxlxName, (SELECT x.C_name FROM DepartPeson x WHERE x.C_code = a.czy) AS czyName FROM dx a"));
    // DxRecnum follows tjrq in the sort so that rows queued in the same instant keep a fixed
    // order.
    setKey(QStringLiteral("DxRecnum"), {{QStringLiteral("tjrq"), Qt::DescendingOrder}, {QStringLiteral("DxRecnum"), Qt::DescendingOrder}});
    grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);

    addStandardButtons(QueryButton);
    addButton(QStringLiteral("btnAdd"), QStringLiteral("新增"), 0, [this] {
        // Adding and changing both need right 201702.
        if (!HasRight(201702)) return ShowInfo(QStringLiteral("没有新增权限,不能操作！"), this);
        if (OpenSmsEdit(0, 0, this)) refreshQuery();
    });
    addButton(QStringLiteral("btnEdit"), QStringLiteral("修改"), 0, [this] {
        if (!HasRight(201702)) return ShowInfo(QStringLiteral("没有修改权限,不能操作！"), this);
        const int row = grid()->currentRow();
        if (row < 0 || row >= model()->rowCount()) return;
        // Sent rows are refused here from the listed fsrq. changeMessage checks again on save, for
        // rows sent after the list was read.
        if (!model()->value(row, QStringLiteral("fsrq")).isNull())
            return ShowMessage(QStringLiteral("提示"), QStringLiteral("已发送不能修改!"), QMessageBox::Information, this);
        if (OpenSmsEdit(1, currentMessage(), this)) refreshQuery();
    });
    addButton(QStringLiteral("btnSend"), QStringLiteral("发送"), 0, [this] {
        if (currentMessage() > 0) sendMessages({currentMessage()});
    });
    // Batch send takes only the listed rows that have no fsrq, while the menu's mark and delete
    // actions take every listed row.
    addButton(QStringLiteral("btnSendAll"), QStringLiteral("批量发送"), 0, [this] { sendMessages(listedMessages(true)); });
    addButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), 0, [this] {
        if (currentMessage() > 0) deleteMessages({currentMessage()});
    });
    // The list is refreshed after the import dialog closes, whether or not anything was imported.
    addButton(QStringLiteral("btnImport"), QStringLiteral("导入"), 0, [this] {
        OpenSmsImport(this);
        refreshQuery();
    });
    // The button's own click does nothing; its work is in the attached menu.
    auto *more = addButton(QStringLiteral("btnMore"), QStringLiteral("更多"), 0, [] {});
    auto *menu = new QMenu(more);
    menu->addAction(QStringLiteral("全部处理为已发送"), this, [this] { markAll(true); });
    menu->addAction(QStringLiteral("全部处理为未发送"), this, [this] { markAll(false); });
    menu->addAction(QStringLiteral("批量删除"), this, [this] { deleteMessages(listedMessages(false)); });
    more->setMenu(menu);
    addStandardButtons(ExportButton | CloseButton);
    addToolbarStretch();

    addFilter({FilterKind::Text, QStringLiteral("edtHaoma"), QStringLiteral("接收号码"), {QStringLiteral("a.haoma")}});
    // The empty first choice adds no condition, so the state filter starts at "any".
    FilterDef state{FilterKind::State, QStringLiteral("cbState"), QStringLiteral("发送状态")};
    state.choices = {{QString(), QString()}, {QStringLiteral("未发送"), QStringLiteral("a.fsrq IS NULL")},
                     {QStringLiteral("已发送"), QStringLiteral("a.fsrq IS NOT NULL")}};
    addFilter(state);
    addFilter({FilterKind::Text, QStringLiteral("edtNr"), QStringLiteral("短信内容"), {QStringLiteral("a.nr")}});
    FilterDef queued{FilterKind::DateRange, QStringLiteral("chkTjrq"), QStringLiteral("按提交日期查询")};
    queued.choices = {{QStringLiteral("提交日期"), QStringLiteral("a.tjrq")}};
    addFilter(queued);
    FilterDef sent{FilterKind::DateRange, QStringLiteral("chkFsrq"), QStringLiteral("按发送日期查询")};
    sent.choices = {{QStringLiteral("发送日期"), QStringLiteral("a.fsrq")}};
    addFilter(sent);
    FilterDef kind{FilterKind::State, QStringLiteral("cbKind"), QStringLiteral("短信类别")};
    kind.choices.append({QString(), QString()});
    // One choice per kind, each selecting on its dxlx value, after an empty "any" entry.
    for (const auto &c : SmsQueue::kindChoices())
        kind.choices.append({c.caption, QStringLiteral("a.dxlx = %1").arg(c.kind)});
    addFilter(kind);
}

// Returns 0 when no valid row is current, and callers treat 0 as nothing to act on.
qint64 TDuanxin::currentMessage() const
{
    const int row = grid()->currentRow();
    if (row < 0 || row >= model()->rowCount()) return 0;
    return model()->value(row, QStringLiteral("DxRecnum")).toLongLong();
}

// Walks the rows the model holds, returning true for every row. With unsentOnly it keeps just the
// rows without fsrq.
QList<qint64> TDuanxin::listedMessages(bool unsentOnly) const
{
    QList<qint64> ids;
    model()->forEachRow([&](const QSqlRecord &r) {
        const bool sent = !r.value(QStringLiteral("fsrq")).isNull();
        if (!unsentOnly || !sent) ids << r.value(QStringLiteral("DxRecnum")).toLongLong();
        return true;
    });
    return ids;
}

// Opens the row read-only (mode 2). The list refreshes only if something was saved from there.
void TDuanxin::rowActivated(int)
{
    if (currentMessage() > 0 && OpenSmsEdit(2, currentMessage(), this)) refreshQuery();
}

// Needs right 201706 and covers every listed row, sent or not. Rows that were not changed are
// listed by id. For example, with ten listed and two failing, the result is done 8 and the message
// ends "处理8条，以下短信未能处理(已被删除)：41,42" for ids 41 and 42.
void TDuanxin::markAll(bool sent)
{
    if (!HasRight(201706)) return ShowInfo(QStringLiteral("没有短信批处理权限！"), this);
    const QString title = sent ? QStringLiteral("全部处理为已发送") : QStringLiteral("全部处理为未发送");
    attempt(QStringLiteral("markAll"), [&] {
        const auto res = SmsQueue::markSent(appDatabase(), listedMessages(false), sent);
        refreshQuery();
        if (res.failed.isEmpty()) {
            ShowInfo(title + QStringLiteral(" 处理成功！"), this);
        } else {
            QStringList ids;
            for (qint64 id : res.failed) ids << QString::number(id);
            ShowInfo(title + QStringLiteral(" 处理%1条，以下短信未能处理(已被删除)：").arg(res.done) + ids.join(QStringLiteral(",")), this);
        }
    });
}

// Nothing happens for an empty list. Sending must be enabled in the settings first. makeDue
// returns how many rows it made due, and that count is what the message shows. The wording depends
// on whether a worker exists in this process.
void TDuanxin::sendMessages(const QList<qint64> &ids)
{
    if (ids.isEmpty()) return;
    attempt(QStringLiteral("btnSendClick"), [&] {
        if (!SmsWorker::sendingEnabled(appDatabase()))
            return ShowInfo(QStringLiteral("短信发送未启用，请在 基础数据-短信及模版 中启用。"), this);
        const int n = SmsWorker::makeDue(appDatabase(), ids);
        SmsWorker::Background *w = SmsWorker::Background::current();
        if (w) w->wake();
        ShowInfo(w ? QStringLiteral("已提交%1条短信发送，稍后请重新查询查看结果。").arg(n)
                   : QStringLiteral("已提交%1条短信，由短信发送服务(vandrel-admin sms-send)发送。").arg(n),
                 this);
    });
}

// Asks with the number of rows requested. The log records only how many were deleted, and the rows
// that were not deleted are reported as being sent.
void TDuanxin::deleteMessages(const QList<qint64> &ids)
{
    if (ids.isEmpty()) return;
    if (!AskConfirm(QStringLiteral("确定删除选中的%1条短信吗？").arg(ids.size()), this)) return;
    attempt(QStringLiteral("btnDeleteClick"), [&] {
        const auto res = SmsQueue::deleteMessages(appDatabase(), ids);
        write_sys_log(userId(), screenName(), QStringLiteral("删除短信%1条").arg(res.done));
        refreshQuery();
        if (!res.failed.isEmpty())
            ShowInfo(QStringLiteral("%1条短信正在发送，未删除。").arg(res.failed.size()), this);
    });
}

// ---------------------------------------------------------------- promotion

TFrmMsgChuxiao::TFrmMsgChuxiao(QWidget *parent) : TLoggedDialog(parent)
{
    // Numbers come either from the typed list on the first tab or from a prefix plus a range on
    // the second; whichever tab is current at send time decides. The validators allow only digits,
    // up to 11 for the prefix and 4 for each end of the range. For example, prefix 1398008 with 1
    // to 9999 is padded to the width of 9999, giving 13980080001 through 13980089999.
    setObjectName(QStringLiteral("FrmMsgChuxiao"));
    setWindowTitle(QStringLiteral("短信促销"));
    setLogModule(QStringLiteral("短信促销"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("号码列表(可以手动复制号码到发送列表或输入号码网段批量发送)>> "), this));
    m_numberTabs = new QTabWidget(this);
    m_numberTabs->setObjectName(QStringLiteral("pgNumbers"));
    m_numbers = new QPlainTextEdit(this);
    m_numbers->setObjectName(QStringLiteral("edtNumbers"));
    m_numbers->setAccessibleName(QStringLiteral("发送号码"));
    m_numberTabs->addTab(m_numbers, QStringLiteral("发送号码"));
    auto *range = new QWidget(this);
    auto *rg = new QGridLayout(range);
    const auto digits = [this](int max) { return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(max)), this); };
    m_prefix = new QLineEdit(range);
    m_prefix->setObjectName(QStringLiteral("edtPrefix"));
    m_prefix->setValidator(digits(11));
    m_prefix->setPlaceholderText(QStringLiteral("最少7位以上 如：1398008"));
    m_from = new QLineEdit(range);
    m_from->setObjectName(QStringLiteral("edtFrom"));
    m_from->setValidator(digits(4));
    m_to = new QLineEdit(range);
    m_to->setObjectName(QStringLiteral("edtTo"));
    m_to->setValidator(digits(4));
    rg->addWidget(labelFor(m_prefix, QStringLiteral("号码前缀"), range), 0, 0);
    rg->addWidget(m_prefix, 0, 1, 1, 3);
    rg->addWidget(labelFor(m_from, QStringLiteral("号 码 段"), range), 1, 0);
    rg->addWidget(m_from, 1, 1);
    rg->addWidget(labelFor(m_to, QStringLiteral("到"), range), 1, 2);
    rg->addWidget(m_to, 1, 3);
    rg->addWidget(new QLabel(QStringLiteral("如:1-9999不够位数将自动用0补位 "), range), 2, 0, 1, 4);
    rg->addWidget(new QLabel(QStringLiteral("举例效果如下: 批量发送13980080001到13980089999的号码"), range), 3, 0, 1, 4);
    m_numberTabs->addTab(range, QStringLiteral("号码范围"));
    lay->addWidget(m_numberTabs, 1);

    auto *textRow = new QHBoxLayout;
    textRow->addWidget(new QLabel(QStringLiteral("发送内容>>"), this));
    textRow->addStretch();
    m_random = new QCheckBox(QStringLiteral("随机内容"), this);
    m_random->setObjectName(QStringLiteral("chkRandom"));
    // Allows one to ten random texts, matching the ten editors created below.
    m_count = new QSpinBox(this);
    m_count->setObjectName(QStringLiteral("spnCount"));
    m_count->setRange(1, 10);
    m_count->setValue(5);
    m_count->setEnabled(false);
    m_count->setAccessibleName(QStringLiteral("随机内容数量"));
    textRow->addWidget(m_random);
    textRow->addWidget(m_count);
    lay->addLayout(textRow);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pgTexts"));
    // Ten editors are created once and kept in m_texts. Tabs only show some of them, so text typed
    // into a hidden editor is kept.
    for (int i = 0; i < 10; ++i) {
        auto *t = new QPlainTextEdit(this);
        t->setObjectName(QStringLiteral("mmoText%1").arg(i + 1));
        t->setAccessibleName(QStringLiteral("发送内容"));
        m_texts << t;
    }
    lay->addWidget(m_tabs, 1);
    // Turning random on shows as many tabs as the count, and turning it off shows the single
    // editor again.
    connect(m_random, &QCheckBox::toggled, this, [this](bool on) {
        m_count->setEnabled(on);
        setRandomCount(on ? m_count->value() : 1);
    });
    // Count changes only reshape the tabs while random is on.
    connect(m_count, &QSpinBox::valueChanged, this, [this](int n) {
        if (m_random->isChecked()) setRandomCount(n);
    });
    setRandomCount(1);

    for (const char *line : {"提示：群发太多相同容易发送失败，采用以下方式更容易成功",
                             "1.内容中带尾号4位进行区别， 在短信内容中只需要含有 （尾号） 我们将替换成具体", "尾号4位。",
                             "2.采用随机格式进行发送，最多支持10种随机内容,发送数据稍慢一点。", "3.发送号码是一行一个号码。"})
        lay->addWidget(new QLabel(QString::fromUtf8(line), this));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *clear = button(this, "btnClear", QStringLiteral("清空"));
    QPushButton *send = button(this, "btnSend", QStringLiteral("发送"));
    QPushButton *close = button(this, "btnClose", QStringLiteral("关闭"));
    for (QPushButton *b : {clear, send, close}) buttons->addWidget(b);
    lay->addLayout(buttons);
    connect(clear, &QPushButton::clicked, this, &TFrmMsgChuxiao::btnClearClick);
    connect(send, &QPushButton::clicked, this, &TFrmMsgChuxiao::btnSendClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 600);
}

// removeTab only detaches the page, so the editors and their text survive. qBound keeps the index
// inside the ten editors. When random is off, only the first editor is shown, whatever n is.
void TFrmMsgChuxiao::setRandomCount(int n)
{
    const bool random = m_random->isChecked();
    while (m_tabs->count() > 0) m_tabs->removeTab(0);
    if (!random) {
        m_tabs->addTab(m_texts.first(), QStringLiteral("发送内容"));
        return;
    }
    for (int i = 0; i < qBound(1, n, 10); ++i) m_tabs->addTab(m_texts.at(i), QStringLiteral("随机%1").arg(i + 1));
}

// Clears all ten editors, including any not shown as tabs.
void TFrmMsgChuxiao::btnClearClick()
{
    m_numbers->clear();
    m_prefix->clear();
    m_from->clear();
    m_to->clear();
    for (QPlainTextEdit *t : m_texts) t->clear();
}

// Texts are read from the first n editors, where n is 1 unless random is on. The pick callback
// returns a uniform index in [0, size), which chooses each number's text. The typed list is split
// on newlines, and queuePromotion skips blank lines. The dialog stays open after sending. When an
// InputError names a field that matches a child's object name, that widget takes the focus.
bool TFrmMsgChuxiao::btnSendClick()
{
    try {
        QStringList numbers;
        if (m_numberTabs->currentIndex() == 1) numbers = SmsQueue::rangeNumbers(m_prefix->text(), m_from->text(), m_to->text());
        else numbers = m_numbers->toPlainText().split(QLatin1Char('\n'));
        QStringList texts;
        const int n = m_random->isChecked() ? m_count->value() : 1;
        for (int i = 0; i < n; ++i) texts << m_texts.at(i)->toPlainText();
        const int queued = SmsQueue::queuePromotion(appDatabase(), userId(), numbers, texts,
                                                    [](int size) { return int(QRandomGenerator::global()->bounded(size)); });
        write_sys_log(userId(), QStringLiteral("短信促销"), QStringLiteral("短信促销提交%1条").arg(queued));
        if (auto *w = SmsWorker::Background::current()) w->wake();
        ShowInfo(QStringLiteral("已提交%1条短信！").arg(queued), this);
        return true;
    } catch (const InputError &e) {
        ShowInfo(e.message(), this);
        if (QWidget *w = findChild<QWidget *>(e.field())) w->setFocus();
        return false;
    } catch (const DbError &e) {
        reportDbError(e, QStringLiteral("短信促销"), QStringLiteral("btnSendClick"));
        return false;
    }
}

// ---------------------------------------------------------------- registration

void OpenSmsImport(QWidget *parent)
{
    // Imports into table dx under the caption "短信导入".
    TFrmExcelInsertList w(QStringLiteral("dx"), QStringLiteral("短信导入"), 0, parent);
    w.setObjectName(QStringLiteral("TFrmmsgDataInPut"));
    // Messages are only ever added.
    if (w.grpMode) w.grpMode->hide();
    // Imported rows need both a number and a text.
    w.setRequiredFields({QStringLiteral("haoma"), QStringLiteral("nr")});
    w.exec();
}

void registerSmsScreens()
{
    // Registers the importer and the statistics screens before this file's own screens.
    SmsImport::registerImporter();
    registerSmsStatScreens();
    auto &r = ScreenRegistry::instance();
    // The records screen opens as a tab and the promotion dialog as a modal. Each entry is created
    // by its factory with the given parent.
    r.add({QStringLiteral("TDuanxin"), QStringLiteral("短信记录"), 201700, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TDuanxin(p); }});
    r.add({QStringLiteral("TFrmMsgChuxiao"), QStringLiteral("短信促销"), 300700, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TFrmMsgChuxiao(p); }});
    // Staff codes are passed on as strings with the Staff kind and no document number, bypassing
    // OpenSmsSender's number conversion.
    TFrmperson::smsOpener() = [](QWidget *parent, const QStringList &codes) {
        QVariantList keys;
        for (const QString &code : codes) keys << code;
        OpenSmsSenderFor(keys, SmsQueue::Staff, QString(), parent);
    };
    // Collects the CustomID of every row the customer list's model holds. With no rows the user is
    // told so and nothing opens; otherwise the sender opens for the CustomerBulk kind.
    TFrmCustomList::smsOpener() = [](QWidget *parent, TFrmCustomList *list) {
        QList<qint64> keys;
        list->model()->forEachRow([&](const QSqlRecord &rec) {
            keys << rec.value(QStringLiteral("CustomID")).toLongLong();
            return true;
        });
        if (keys.isEmpty()) return ShowInfo(QStringLiteral("没有可发送短信的客户！"), parent);
        OpenSmsSender(keys, SmsQueue::CustomerBulk, QString(), parent);
    };
}
