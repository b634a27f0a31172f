/*
 * Builds the shell's small modal dialogs: change password, feedback, announcement and about, and
 * registers them as Modal screens. Each dialog fills its widgets in the constructor, reads or
 * writes through a service call on DM_data's connection, and reports DbError through ReportError
 * or ReportSaveFailed instead of letting it escape. The change-password dialog keeps the chosen
 * operator's id in m_userId and sends it with the three password fields to
 * LoginService::changePassword. That call returns an empty message on success and a message text
 * when a rule fails.
 */
#include "shell/ShellDialogs.h"
#include "ui/Widgets.h"
#include "ui/SaveFailed.h"
#include "core/AppPaths.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "core/IniFile.h"
#include "core/LoginService.h"
#include "ui/Messages.h"
#include "shell/ScreenRegistry.h"
#include "core/ShellData.h"
#include "shell/Startup.h"
#include "db/DbError.h"
#include "ui/FormStyle.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Creates a push button, adds it to the given row and returns it so the caller can connect its
// clicked signal.
QPushButton *button(QWidget *parent, const QString &text, const QString &name, QHBoxLayout *row)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Without this, Enter inside a line edit would press the dialog's auto-default button.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

// Compares the untrimmed UserId exactly, so the login id must be stored as "ADMIN" with no
// padding.
bool isAdminSession() { return DM_data->UserId == QLatin1String("ADMIN"); }
} // namespace

QLineEdit *passwordEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    // Passwords show as "*", as the shop's staff know them.
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    // Caps the input at the same length LoginService accepts.
    e->setMaxLength(LoginService::PasswordMaxLength);
    return e;
}

QLabel *makeTitleLabel(QWidget *parent, const QString &text, int grow)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    // grow is added to the label's current point size, so 4 makes a 9-point font 13 points.
    f.setPointSize(f.pointSize() + grow);
    f.setBold(true);
    label->setFont(f);
    return label;
}

// ---- change password

Tfrm_changepwd::Tfrm_changepwd(QWidget *parent, bool firstLogin) : QDialog(parent), m_firstLogin(firstLogin)
{
    setObjectName(QStringLiteral("frm_changepwd"));
    setWindowTitle(QStringLiteral("修改密码"));
    auto *v = new QVBoxLayout(this);
    // Only the forced first-login dialog shows the red warning that closing it ends the program.
    if (m_firstLogin) {
        auto *hint = new QLabel(QStringLiteral("系统管理员首次登录：请先设置新密码，关闭本窗口将退出系统。"), this);
        hint->setObjectName(QStringLiteral("LabelFirstLogin"));
        hint->setStyleSheet(QStringLiteral("color: red;"));
        hint->setWordWrap(true);
        v->addWidget(hint);
    }
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("RzDBGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("所在部门")});
    // The grid is only for choosing an operator; the edits below hold the input.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(m_grid, 1);
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { selectRow(row); });
    // Header clicks run a custom sort so the arrow in the caption can follow the order.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tfrm_changepwd::sortByColumn);

    auto *form = new QFormLayout;
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("Edit1"));
    m_user->setReadOnly(true);
    // The field shows the operator's name and is read-only, so only a row click changes who is
    // being edited.
    m_user->setMaxLength(10);
    m_old = passwordEdit(this, QStringLiteral("Edit2"));
    m_new = passwordEdit(this, QStringLiteral("Edit3"));
    m_confirm = passwordEdit(this, QStringLiteral("Edit4"));
    form->addRow(QStringLiteral("操作员："), m_user);
    form->addRow(QStringLiteral("原密码："), m_old);
    form->addRow(QStringLiteral("新密码："), m_new);
    form->addRow(QStringLiteral("确认密码："), m_confirm);
    v->addLayout(form);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    connect(button(this, QStringLiteral("确定"), QStringLiteral("btnOk"), row), &QPushButton::clicked, this, &Tfrm_changepwd::btnOkClick);
    connect(button(this, QStringLiteral("关闭"), QStringLiteral("btnClose"), row), &QPushButton::clicked, this, &QDialog::reject);
    v->addLayout(row);
    resize(460, 420);
    NameInputsFromLabels(this);
    // Loads the rows after every widget exists and before the style is applied to them.
    FormCreate();
    InitFormStyle(this);
}

void Tfrm_changepwd::FormCreate()
{
    // The old-password field stays locked until selectRow picks a row and decides whether it is
    // needed.
    m_old->setReadOnly(true);
    if (isAdminSession()) m_old->setPlaceholderText(QStringLiteral("管理员修改密码无需原密码"));
    try {
        auto rows = LoginService::operatorsFor(DM_data->ADOConnection1, DM_data->UserId);
        // On a first login the list keeps only the logged-in operator's own row, compared with the
        // trimmed id.
        if (m_firstLogin)
            rows.removeIf([](const LoginService::OperatorRow &r) { return r.userId != DM_data->UserId.trimmed(); });
        m_grid->setRowCount(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            m_grid->setItem(i, 0, new QTableWidgetItem(rows[i].userId));
            m_grid->setItem(i, 1, new QTableWidgetItem(rows[i].userName));
            m_grid->setItem(i, 2, new QTableWidgetItem(rows[i].departName));
        }
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("uchangepwd"), QStringLiteral("FormCreate"), QStringLiteral("得到操作员密码信息"));
    }
    // A first login selects the only row at once, so the administrator can type the new password
    // straight away.
    if (m_firstLogin && m_grid->rowCount() > 0) selectRow(0);
}

void Tfrm_changepwd::selectRow(int row)
{
    // Ignores clicks outside the rows, such as a cell click that arrives after the grid was
    // emptied.
    if (row < 0 || row >= m_grid->rowCount()) return;
    // Clears all four edits so input typed for one operator is never sent for another.
    for (QLineEdit *e : {m_user, m_old, m_new, m_confirm}) e->clear();
    m_grid->selectRow(row);
    // The id comes from column 0 and is used for saving; the edit shows the name from column 1.
    m_userId = m_grid->item(row, 0)->text().trimmed();
    m_user->setText(m_grid->item(row, 1)->text().trimmed());
    if (isAdminSession()) {
        // The stored password is never shown: the administrator sets a new one.
        m_old->setReadOnly(true);
        m_new->setFocus();
    } else {
        m_old->setReadOnly(false);
        m_old->setFocus();
    }
}

void Tfrm_changepwd::sortByColumn(int column)
{
    // Example: clicking column 1 twice sorts it ascending and then descending, and a third click
    // sorts it ascending again. Clicking a different column always starts ascending.
    m_ascending = !(column == m_sortColumn && m_ascending);
    m_sortColumn = column;
    // Sorting moves rows, but m_userId keeps the chosen id, so a later save still targets the same
    // operator.
    m_grid->sortItems(column, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    static const QString titles[] = {QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("所在部门")};
    for (int i = 0; i < 3; ++i) {
        QString t = titles[i];
        if (i == column) t += m_ascending ? QStringLiteral("↑") : QStringLiteral("↓");
        // Rewrites all three captions so that only the sorted column carries an arrow.
        m_grid->horizontalHeaderItem(i)->setText(t);
    }
}

void Tfrm_changepwd::btnOkClick()
{
    QString message;
    try {
        // Passes both the session's user id and the chosen one, plus m_firstLogin, so the service
        // applies its own rules for who may change which password.
        message = LoginService::changePassword(DM_data->ADOConnection1, DM_data->UserId, m_userId, m_old->text(),
                                               m_new->text(), m_confirm->text(), m_firstLogin);
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("uchangepwd"), QStringLiteral("btnOkClick"), QStringLiteral("修改操作员密码"));
        return;
    }
    if (!message.isEmpty()) {
        ShowInfo(message, this);
        (m_userId.isEmpty() ? static_cast<QWidget *>(m_grid) : m_new)->setFocus();
        return;
    }
    for (QLineEdit *e : {m_old, m_new, m_confirm}) e->clear();
    ShowInfo(QStringLiteral("密码修改成功！"), this);
    // Only the forced dialog closes itself on success; from the menu it stays open for another
    // change.
    if (m_firstLogin) accept();
}

// ---- feedback

TFrmYijian::TFrmYijian(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmYijian"));
    setWindowTitle(QStringLiteral("意见反馈"));
    auto *v = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Each line edit gets a length cap and this dialog as its event filter, so Enter moves to the
    // next field.
    auto line = [this, form](const QString &label, const QString &name, int max) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(max);
        e->installEventFilter(this);
        form->addRow(label, e);
        return e;
    };
    m_client = line(QStringLiteral("公司名称"), QStringLiteral("ClientName"), 80);
    m_contact = line(QStringLiteral("联系人"), QStringLiteral("Lianxiren"), 50);
    m_tel = line(QStringLiteral("联系电话"), QStringLiteral("TelePhone"), 50);
    m_qq = line(QStringLiteral("QQ或微信"), QStringLiteral("QQ"), 20);
    // The notes box is not filtered, so Enter there adds a new line.
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("Notes"));
    form->addRow(QStringLiteral("意见内容"), m_notes);
    v->addLayout(form);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    connect(button(this, QStringLiteral("确定"), QStringLiteral("btnOk"), row), &QPushButton::clicked, this, &TFrmYijian::btnOkClick);
    connect(button(this, QStringLiteral("关闭"), QStringLiteral("btnClose"), row), &QPushButton::clicked, this, &QDialog::reject);
    v->addLayout(row);
    resize(420, 360);
    NameInputsFromLabels(this);
    InitFormStyle(this);
}

bool TFrmYijian::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            // Consuming the key stops Enter from reaching the dialog and closing it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmYijian::btnOkClick()
{
    // Fields are passed untrimmed; checkFeedback decides what counts as missing.
    const ShellData::Feedback f{m_client->text(), m_contact->text(), m_tel->text(), m_qq->text(), m_notes->toPlainText()};
    const QString problem = ShellData::checkFeedback(f);
    if (!problem.isEmpty()) {
        ShowInfo(problem, this);
        (f.clientName.trimmed().isEmpty() ? m_client : m_tel)->setFocus();
        return;
    }
    try {
        ShellData::saveFeedback(DM_data->ADOConnection1, f, DM_data->UserId);
    } catch (const DbError &e) {
        // Stays open with what was typed; the operator must know it was not sent.
        ReportSaveFailed(e, QStringLiteral("UntYijian"), QStringLiteral("btnOkClick"), QStringLiteral("保存意见反馈"), this);
        return;
    }
    ShowInfo(QStringLiteral("非常感谢您的意见，我们将尽快联系您.."), this);
    // The flag is written both to the ini file and to DM_data, so it holds now and after a
    // restart.
    IniFile ini(AppPaths::iniPath());
    ini.setValue(QStringLiteral("Self_Set"), QStringLiteral("FeedbackFlag"), QStringLiteral("1"));
    ini.save();
    DM_data->FeedbackFlag = QStringLiteral("1");
    accept();
}

// ---- announcement

TFrmTonggao::TFrmTonggao(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmTonggao"));
    setWindowTitle(QStringLiteral("通告设置"));
    auto *v = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Memo1"));
    v->addWidget(inputLabel(QStringLiteral("通告内容（显示在主界面状态栏）："), m_text, this));
    v->addWidget(m_text, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    connect(button(this, QStringLiteral("保存"), QStringLiteral("btnSave"), row), &QPushButton::clicked, this, &TFrmTonggao::btnSaveClick);
    connect(button(this, QStringLiteral("关闭"), QStringLiteral("btnClose"), row), &QPushButton::clicked, this, &QDialog::reject);
    v->addLayout(row);
    resize(480, 300);
    InitFormStyle(this);
    // Entering and leaving the dialog are both written to the system log; the destructor writes
    // the exit.
    write_sys_log(DM_data->UserId, QStringLiteral("通告设置"), QStringLiteral("进入通告设置"));
    try {
        // On a read failure the text box stays empty and the dialog stays open for a new
        // announcement.
        m_text->setPlainText(ShellData::readAnnouncement(DM_data->ADOConnection1));
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("UntTonggao"), QStringLiteral("FormCreate"), QStringLiteral("读取通告"));
    }
}

TFrmTonggao::~TFrmTonggao()
{
    // Checks DM_data first, since the dialog may be destroyed after the data module is gone at
    // shutdown.
    if (DM_data) write_sys_log(DM_data->UserId, QStringLiteral("通告设置"), QStringLiteral("退出通告设置"));
}

void TFrmTonggao::btnSaveClick()
{
    try {
        // Leading and trailing whitespace is trimmed before saving.
        ShellData::saveAnnouncement(DM_data->ADOConnection1, m_text->toPlainText().trimmed());
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("UntTonggao"), QStringLiteral("btnSaveClick"), QStringLiteral("保存通告"));
        return;
    }
    write_sys_log(DM_data->UserId, QStringLiteral("通告设置"), QStringLiteral("修改通告"));
    ShowInfo(QStringLiteral("通告保存成功！"), this);
    accept();
}

// ---- about

TFrmAbout::TFrmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("关于我们"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(makeTitleLabel(this, QString::fromUtf8(Startup::Title), 4));
    v->addWidget(new QLabel(QStringLiteral("版本：") + DM_data->AppVersion, this));
    // Shows the install code held in DM_data, in a named label.
    auto *code = new QLabel(QStringLiteral("安装码：") + DM_data->DefCodeText, this);
    code->setObjectName(QStringLiteral("LabelDefCode"));
    v->addWidget(code);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    connect(button(this, QStringLiteral("确定"), QStringLiteral("btnOk"), row), &QPushButton::clicked, this, &QDialog::accept);
    v->addLayout(row);
    InitFormStyle(this);
}

// Registers all four as modal screens. Only the announcement carries a right number above 99, so
// it alone is governed by rights. The change-password entry opens in its normal mode, not the
// forced first-login mode that Shell uses.
void registerShellScreens()
{
    auto &r = ScreenRegistry::instance();
    r.add({QStringLiteral("Tfrm_changepwd"), QStringLiteral("修改密码"), 0, ScreenKind::Modal,
           [](QWidget *parent) { return new Tfrm_changepwd(parent); }});
    r.add({QStringLiteral("TFrmYijian"), QStringLiteral("意见反馈"), 0, ScreenKind::Modal,
           [](QWidget *parent) { return new TFrmYijian(parent); }});
    r.add({QStringLiteral("TFrmTonggao"), QStringLiteral("通告设置"), 103050, ScreenKind::Modal,
           [](QWidget *parent) { return new TFrmTonggao(parent); }});
    r.add({QStringLiteral("TFrmAbout"), QStringLiteral("关于我们"), 0, ScreenKind::Modal,
           [](QWidget *parent) { return new TFrmAbout(parent); }});
}
