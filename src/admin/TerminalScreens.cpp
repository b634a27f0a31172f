/*
 * Implements the two terminal dialogs and the backup and clock actions of the system menu.
 * TFrmZhongduan lists live database connections, keyed by row index into m_rows, and can end a
 * selected one or export the grid to Excel. TFrmZhongduanQx edits allowed-terminal rows through
 * four modes (Browse, Selected, New, Edit), which setMode maps to enabled buttons, read-only boxes
 * and a locked grid. Both dialogs log opening and closing through ScreenLog, and they log each
 * disconnect or delete with write_sys_log. RunDatabaseBackup asks for a file and runs Backup::run
 * behind a progress dialog that can be cancelled.
 */
#include "admin/TerminalScreens.h"
#include "ui/Widgets.h"
#include "ui/BaseRights.h"
#include "admin/Backup.h"
#include "core/AppPaths.h"
#include "core/CommonServices.h"
#include "ui/CommonDialogs.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "settings/InputError.h"
#include "ui/EnterNavigation.h"
#include "ui/FieldProblem.h"
#include "ui/FormStyle.h"
#include "ui/GridExport.h"
#include "ui/SimpleGrid.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Each call reads the connection DM_data holds at that moment.
Database db() { return DM_data->ADOConnection1; }

QPushButton *toolButton(QWidget *parent, QLayout *row, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Auto-default is off, so Enter in the dialog does not press whichever tool button last had
    // focus.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

void showDbError(const DbError &e, QWidget *parent) { ShowMessage(QStringLiteral("错误"), e.message(), QMessageBox::Critical, parent); }
}

// ---------------------------------------------------------------- 在线终端

TFrmZhongduan::TFrmZhongduan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrmZhongduan"));
    setWindowTitle(QStringLiteral("在线终端"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The screen log's module is the window title, so the opened and closed records carry the
    // dialog's caption.
    m_log.setModule(windowTitle());
    auto *lay = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *refreshBtn = toolButton(this, bar, QStringLiteral("btnRefresh"), QStringLiteral("刷新"));
    m_export = toolButton(this, bar, QStringLiteral("btnExport"), QStringLiteral("导出"));
    auto *del = toolButton(this, bar, QStringLiteral("btnDelete"), QStringLiteral("删除"));
    auto *close = toolButton(this, bar, QStringLiteral("btnClose"), QStringLiteral("退出"));
    close->setToolTip(QStringLiteral("退出该窗口"));
    del->setToolTip(QStringLiteral("断开选中终端的连接"));
    bar->addStretch();
    lay->addLayout(bar);
    m_grid = new TSimpleGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setColumns({QStringLiteral("ID"), QStringLiteral("终端名"), QStringLiteral("登录时间")});
    m_grid->setColumnWidth(1, 220);
    lay->addWidget(m_grid, 1);
    m_status = new QLabel(QStringLiteral("合计："), this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    lay->addWidget(m_status);
    connect(refreshBtn, &QPushButton::clicked, this, &TFrmZhongduan::refresh);
    connect(m_export, &QPushButton::clicked, this, &TFrmZhongduan::exportList);
    // The default proposes the window title plus 表.xlsx in the application home directory. It
    // returns an empty text when the user cancels the file dialog.
    chooseExportFile = [this](QWidget *parent) {
        return QFileDialog::getSaveFileName(parent, windowTitle() + QStringLiteral("表"),
                                            QDir(AppPaths::homeDir()).filePath(windowTitle() + QStringLiteral("表.xlsx")),
                                            QStringLiteral("*.xlsx"));
    };
    connect(del, &QPushButton::clicked, this, &TFrmZhongduan::disconnectSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    InitFormStyle(this);
    resize(520, 380);
}

void TFrmZhongduan::showEvent(QShowEvent *e)
{
    // The opened record is written here and the closed one in done(). Button, Esc and window close
    // all end in done(), so each way of closing is logged.
    m_log.opened();
    QDialog::showEvent(e);
    refresh();
    // The export button is set from the current export right each time the dialog is shown, after
    // the list is reloaded.
    m_export->setEnabled(DM_data->CanExport);
}

void TFrmZhongduan::done(int r)
{
    m_log.closed();
    QDialog::done(r);
}

void TFrmZhongduan::refresh()
{
    try {
        // On a database error m_rows and the grid keep their previous contents, and only the
        // message is shown.
        m_rows = Terminals::online(db());
    } catch (const DbError &e) {
        showDbError(e, this);
        return;
    }
    QVector<QStringList> rows;
    QVariantList keys;
    for (int i = 0; i < m_rows.size(); ++i) {
        const auto &c = m_rows.at(i);
        rows << QStringList{c.id, c.hostName, c.loginTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))};
        // The grid key is the index into m_rows, not the connection id. So disconnectSelected
        // finds the connection by position, and the grid and m_rows must always be refilled
        // together.
        keys << i;
    }
    m_grid->setRows(rows, keys);
    m_status->setText(QStringLiteral("合计:") + QString::number(m_rows.size()));
}

void TFrmZhongduan::disconnectSelected()
{
    const QVariant key = m_grid->currentKey();
    if (!key.isValid()) return;
    const Terminals::Connection c = m_rows.value(key.toInt());
    if (!AskConfirm(QStringLiteral("确定要断开终端“") + c.hostName + QStringLiteral("”的连接吗?"), this)) return;
    try {
        Terminals::disconnect(db(), c);
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        return;
    } catch (const DbError &e) {
        showDbError(e, this);
        return;
    }
    write_sys_log(DM_data->UserId, windowTitle(), QStringLiteral("断开终端连接") + c.hostName);
    refresh();
}

void TFrmZhongduan::exportList()
{
    // The button follows the right, but a stale state must not get past it.
    if (!DM_data->CanExport || m_grid->rowCount() == 0) return;
    // An empty name from the file question means the user cancelled, and nothing is exported.
    const QString file = chooseExportFile(this);
    if (file.isEmpty()) return;
    ExportOptions options;
    options.fileName = file;
    // The file is not opened after saving. Success is judged by ExportModelToExcel returning a
    // non-empty text.
    options.openAfterwards = false;
    // A failure has been told by the export itself.
    if (!ExportModelToExcel(m_grid->model(), m_grid->horizontalHeader(), windowTitle() + QStringLiteral("表"), QString(), options, this)
             .isEmpty())
        ShowInfo(QStringLiteral("Excel 文件保存成功"), this);
}

// ---------------------------------------------------------------- 可用终端

TFrmZhongduanQx::TFrmZhongduanQx(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrmZhongduanQx"));
    setWindowTitle(QStringLiteral("可用终端"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_log.setModule(windowTitle());
    auto *lay = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *add = toolButton(this, bar, QStringLiteral("btnAdd"), QStringLiteral("新增"));
    auto *edit = toolButton(this, bar, QStringLiteral("btnEdit"), QStringLiteral("修改"));
    auto *del = toolButton(this, bar, QStringLiteral("btnDelete"), QStringLiteral("删除"));
    auto *save = toolButton(this, bar, QStringLiteral("btnSave"), QStringLiteral("保存"));
    auto *cancel = toolButton(this, bar, QStringLiteral("btnCancel"), QStringLiteral("取消"));
    auto *close = toolButton(this, bar, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    close->setToolTip(QStringLiteral("退出该窗口"));
    bar->addStretch();
    lay->addLayout(bar);
    auto *boxes = new QGridLayout;
    auto box = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        // Each box takes at most 40 characters. Terminals::save still checks the lengths against
        // the table's columns.
        e->setMaxLength(40);
        return e;
    };
    m_name = box(QStringLiteral("Zhongduan"));
    m_ip = box(QStringLiteral("IP"));
    // The validator admits only digits and dots, the same set Terminals::ipText keeps, so text
    // typed here passes that filter unchanged.
    m_ip->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), m_ip));
    m_user = box(QStringLiteral("UserList"));
    m_notes = box(QStringLiteral("Notes"));
    boxes->addWidget(inputLabel(QStringLiteral("终端名称"), m_name, this), 0, 0);
    boxes->addWidget(m_name, 0, 1);
    boxes->addWidget(inputLabel(QStringLiteral("IP"), m_ip, this), 0, 2);
    boxes->addWidget(m_ip, 0, 3);
    boxes->addWidget(inputLabel(QStringLiteral("指定操作员号"), m_user, this), 1, 0);
    boxes->addWidget(m_user, 1, 1);
    boxes->addWidget(inputLabel(QStringLiteral("说明"), m_notes, this), 1, 2);
    boxes->addWidget(m_notes, 1, 3);
    lay->addLayout(boxes);
    m_grid = new TSimpleGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setColumns({QStringLiteral("终端名称"), QStringLiteral("IP"), QStringLiteral("指定操作员号"), QStringLiteral("说明")});
    m_grid->setColumnWidth(0, 160);
    lay->addWidget(m_grid, 1);
    (new EnterNavigation(this))->install();

    connect(add, &QPushButton::clicked, this, &TFrmZhongduanQx::startNew);
    connect(edit, &QPushButton::clicked, this, &TFrmZhongduanQx::startEdit);
    connect(del, &QPushButton::clicked, this, &TFrmZhongduanQx::deleteCurrent);
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    connect(cancel, &QPushButton::clicked, this, &TFrmZhongduanQx::cancel);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &TFrmZhongduanQx::selectCurrent);
    // setMode comes after the buttons exist because it looks them up by object name. The grid is
    // loaded first, so the dialog opens in Browse with its rows shown.
    reload();
    setMode(Mode::Browse);
    InitFormStyle(this);
    resize(600, 420);
}

// Finds a toolbar button by the object name given in the constructor, or returns nullptr for a
// name not used there.
QPushButton *TFrmZhongduanQx::button(const QString &objectName) const { return findChild<QPushButton *>(objectName); }

void TFrmZhongduanQx::showEvent(QShowEvent *e)
{
    m_log.opened();
    QDialog::showEvent(e);
}

void TFrmZhongduanQx::done(int r)
{
    m_log.closed();
    QDialog::done(r);
}

void TFrmZhongduanQx::reload()
{
    try {
        m_rows = Terminals::list(db());
    } catch (const DbError &e) {
        showDbError(e, this);
        return;
    }
    QVector<QStringList> rows;
    QVariantList keys;
    for (const auto &t : m_rows) {
        rows << QStringList{t.name, t.ip, t.userList, t.notes};
        // Unlike the online list, the key is the row's SyRecnum, which selectCurrent matches
        // against m_rows.
        keys << t.recnum;
    }
    m_grid->setRows(rows, keys);
}

void TFrmZhongduanQx::clearBoxes()
{
    for (QLineEdit *e : {m_name, m_ip, m_user, m_notes}) e->clear();
}

// Edit and Delete are enabled only in Selected. Add stays enabled in Browse, Selected and New
// (pressing it again clears the boxes) but not in Edit. During New and Edit the grid is disabled,
// so a double click cannot load another row over unsaved input.
void TFrmZhongduanQx::setMode(Mode m)
{
    m_mode = m;
    const bool editing = m == Mode::New || m == Mode::Edit;
    button(QStringLiteral("btnEdit"))->setEnabled(m == Mode::Selected);
    button(QStringLiteral("btnDelete"))->setEnabled(m == Mode::Selected);
    button(QStringLiteral("btnAdd"))->setEnabled(m != Mode::Edit);
    button(QStringLiteral("btnSave"))->setEnabled(editing);
    button(QStringLiteral("btnCancel"))->setEnabled(editing);
    m_grid->setEnabled(!editing);
    for (QLineEdit *e : {m_name, m_ip, m_user, m_notes}) e->setReadOnly(!editing);
}

void TFrmZhongduanQx::startNew()
{
    // Clearing m_editing leaves no earlier selection as the target of a later delete.
    m_editing = 0;
    clearBoxes();
    setMode(Mode::New);
    m_name->setFocus();
}

void TFrmZhongduanQx::startEdit()
{
    if (m_mode != Mode::Selected) return;
    // The right is asked only after the mode check. A refusal leaves the dialog in Selected with
    // the row's values still shown.
    if (!MayEditBase(this)) return;
    setMode(Mode::Edit);
    m_name->setFocus();
}

void TFrmZhongduanQx::selectCurrent()
{
    // Ignored while editing and on an empty grid. A key not found in m_rows leaves the mode and
    // the boxes untouched.
    if (m_mode == Mode::New || m_mode == Mode::Edit || m_grid->rowCount() == 0) return;
    const qint64 key = m_grid->currentKey().toLongLong();
    for (const auto &t : m_rows)
        if (t.recnum == key) {
            m_editing = key;
            m_name->setText(t.name);
            m_ip->setText(t.ip);
            m_user->setText(t.userList);
            m_notes->setText(t.notes);
            setMode(Mode::Selected);
            return;
        }
}

bool TFrmZhongduanQx::save()
{
    if (m_mode != Mode::New && m_mode != Mode::Edit) return false;
    Terminals::Terminal t;
    // In New mode recnum 0 makes Terminals::save insert. In Edit the selected row's SyRecnum makes
    // it an update.
    t.recnum = m_mode == Mode::Edit ? m_editing : 0;
    t.name = m_name->text();
    t.ip = m_ip->text();
    t.userList = m_user->text();
    t.notes = m_notes->text();
    try {
        Terminals::save(db(), t);
    } catch (const InputError &e) {
        ShowInfo(e.message(), this);
        m_name->setFocus();
        return false;
    } catch (const ColumnTooLong &e) {
        ShowColumnTooLong(this, e);
        return false;
    } catch (const DbError &e) {
        showDbError(e, this);
        return false;
    }
    ShowInfo(QStringLiteral("信息保存成功!"), this);
    cancel();
    return true;
}

// Also the common way back to Browse after save and delete. The reload shows the saved or removed
// row, and after an aborted edit it drops the typed values.
void TFrmZhongduanQx::cancel()
{
    clearBoxes();
    m_editing = 0;
    reload();
    setMode(Mode::Browse);
}

void TFrmZhongduanQx::deleteCurrent()
{
    // Needs a selected row with a positive SyRecnum. The name in the question and the log line
    // comes from the box, which in Selected mode is read-only and holds the row's saved name.
    if (m_mode != Mode::Selected || m_editing <= 0) return;
    if (!MayDeleteBase(this)) return;
    if (!AskConfirm(QStringLiteral("确定要删除终端“") + m_name->text().trimmed() + QStringLiteral("”吗?"), this)) return;
    try {
        Terminals::remove(db(), m_editing);
    } catch (const DbError &e) {
        showDbError(e, this);
        return;
    }
    write_sys_log(DM_data->UserId, windowTitle(), QStringLiteral("删除终端") + m_name->text().trimmed());
    ShowInfo(QStringLiteral("删除成功!"), this);
    cancel();
}

// ---------------------------------------------------------------- 数据备份, 同步时间

void RunDatabaseBackup(QWidget *parent)
{
    const Database d = db();
    // The suggested file name is built from the database server's current time, not the local
    // clock.
    const QString suggested = QDir(AppPaths::homeDir()).filePath(Backup::suggestedFileName(d, d.serverNow()));
    const QString file = QFileDialog::getSaveFileName(parent, QStringLiteral("数据备份"), suggested,
                                                      d.isPostgres() ? QStringLiteral("备份文件 (*.dump)") : QStringLiteral("备份文件 (*.db)"));
    if (file.isEmpty()) return;
    QProgressDialog progress(QStringLiteral("正在备份数据，请稍候..."), QStringLiteral("取消"), 0, 100, parent);
    progress.setWindowTitle(QStringLiteral("数据备份"));
    // Window-modal with a minimum duration of 0, so the dialog appears at once and blocks the
    // parent while Backup::run works.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    const Backup::Result r = Backup::run(d, file, [&](qint64 done, qint64 total) {
        // With a known total the bar shows a percentage. For example, done 30 of total 120 gives
        // 30*100/120 = 25. The qint64 product leaves room for large sizes before the division.
        if (total > 0) {
            progress.setMaximum(100);
            progress.setValue(int(done * 100 / total));
        } else {
            progress.setMaximum(0);   // busy indicator while pg_dump works
        }
        // The callback runs on this thread, so events are pumped here to repaint the dialog and
        // register a Cancel click.
        QApplication::processEvents();
        // Returns false once Cancel has been pressed.
        return !progress.wasCanceled();
    });
    progress.reset();
    // Only a successful backup is written to the system log. A cancel is shown as information and
    // any other status as an error.
    if (r.status == Backup::Result::Ok) {
        write_sys_log(DM_data->UserId, QStringLiteral("数据备份"), QStringLiteral("数据备份到") + QDir::toNativeSeparators(file));
        ShowInfo(r.message, parent);
    } else if (r.status == Backup::Result::Cancelled) {
        ShowInfo(r.message, parent);
    } else {
        ShowMessage(QStringLiteral("错误"), r.message, QMessageBox::Critical, parent);
    }
}

void RunSyncClock(QWidget *)
{
    // Shows its own message on failure and none on success.
    SyncClockWithServer();
}
