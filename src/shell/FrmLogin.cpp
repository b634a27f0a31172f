/*
 * Builds the login dialog and drives a LoginService::Attempt. On first show it reads the system
 * record, checks the program version against the database and fills the operator list,
 * preselecting the name saved in the INI file. The log-in button, or Enter in the password, passes
 * the typed name and password to the attempt. The outcome becomes a message; success or a terminal
 * refusal closes with accept, while a third failure closes with reject and marks the dialog
 * terminated.
 */
#include "shell/FrmLogin.h"
#include "core/AppPaths.h"
#include "core/DataModule.h"
#include "core/IniFile.h"
#include "ui/Messages.h"
#include "shell/ShellDialogs.h"
#include "core/Session.h"
#include "shell/Startup.h"
#include "db/DbError.h"
#include "ui/FormStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TFrm_login::TFrm_login(const Database &db, QWidget *parent) : QDialog(parent), m_db(db), m_attempt(db)
{
    setObjectName(QStringLiteral("Frm_login"));
    setWindowTitle(QStringLiteral("登陆系统"));
    setModal(true);

    auto *v = new QVBoxLayout(this);
    QLabel *title = makeTitleLabel(this, QString::fromUtf8(Startup::Title), 4);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);

    auto *form = new QFormLayout;
    m_id = new QComboBox(this);
    m_id->setObjectName(QStringLiteral("id"));
    // Editable so that a name missing from the list can be typed. NoInsert keeps Enter from adding
    // the typed text as a new item.
    m_id->setEditable(true);
    m_id->setInsertPolicy(QComboBox::NoInsert);
    m_id->setMinimumWidth(220);
    m_id->lineEdit()->setMaxLength(40);
    form->addRow(QStringLiteral("操作员："), m_id);
    m_pwd = passwordEdit(this, QStringLiteral("pwd"));
    // The field starts with the default password, so a new operator can log in by pressing Enter
    // alone.
    m_pwd->setText(Startup::defaultOperatorPassword());
    form->addRow(QStringLiteral("密　码："), m_pwd);
    v->addLayout(form);
    auto *hint = new QLabel(QStringLiteral("提示：新操作员的初始密码已填好，无需输入，直接回车登录。"), this);
    hint->setObjectName(QStringLiteral("LabelHint"));
    hint->setStyleSheet(QStringLiteral("color: red;"));
    v->addWidget(hint);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("登录"), this);
    ok->setObjectName(QStringLiteral("RzBitBtn1"));
    auto *cancel = new QPushButton(QStringLiteral("退出"), this);
    cancel->setObjectName(QStringLiteral("RzBitBtn2"));
    // No button is default or auto-default, so Enter in the fields reaches only the returnPressed
    // handlers below and never also clicks a button.
    for (QPushButton *b : {ok, cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TFrm_login::RzBitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &TFrm_login::RzBitBtn2Click);
    // Enter in the list moves to the password; Enter in the password logs in.
    connect(m_id->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        idExit();
        m_pwd->setFocus();
        m_pwd->selectAll();
    });
    connect(m_pwd, &QLineEdit::returnPressed, this, &TFrm_login::RzBitBtn1Click);
    InitFormStyle(this);
}

void TFrm_login::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs on the first show only; showing the dialog again does not reload the list.
    if (m_shown) return;
    m_shown = true;
    FormShow();
}

void TFrm_login::FormShow()
{
    LoginService::SystemRecord record;
    try {
        record = LoginService::readSystemRecord(m_db);
    } catch (const DbError &e) {
        ShowMessage(QStringLiteral("错误"), e.message(), QMessageBox::Critical, this);
    }
    DM_data->DefCodeText = record.defCodeText;
    DM_data->GpsUrl = record.gpsUrl;
    if (!LoginService::versionMatches(record, DM_data->AppVersion)) {
        ShowInfo(QStringLiteral("程序和数据库不匹配，请联系管理员更换程序！"), this);
        m_terminated = true;
        // Rejected through a zero-delay timer because the dialog is still being shown; the reject
        // runs once control is back in the event loop.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }

    m_attempt.resetFailures();
    m_id->clear();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QStringList entries;
    try {
        entries = LoginService::operatorEntries(m_db);
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        ShowMessage(QStringLiteral("错误"), e.message(), QMessageBox::Critical, this);
        return;
    }
    // Each item keeps the operator id from idOfEntry as item data, while its text is the whole
    // entry.
    for (const QString &e : entries) m_id->addItem(e, LoginService::idOfEntry(e));
    IniFile ini(AppPaths::iniPath());
    const QString logname = ini.value(QStringLiteral("Self_Set"), QStringLiteral("Logname")).trimmed();
    if (!logname.isEmpty()) {
        // The saved name is selected when it matches a list entry exactly. It is put in the edit
        // text either way, so an unlisted name still appears.
        const int known = m_id->findText(logname);
        if (known >= 0) m_id->setCurrentIndex(known);
        m_id->setEditText(logname);
    }
    QApplication::restoreOverrideCursor();
    if (!logname.isEmpty()) {
        m_pwd->setFocus();
        m_pwd->selectAll();
    } else {
        m_id->setFocus();
    }
}

void TFrm_login::idExit()
{
    // Selects the entry whose text equals the typed name with surrounding spaces removed. An
    // unmatched name leaves the current index as it was.
    const int index = m_id->findText(m_id->currentText().trimmed());
    if (index >= 0) m_id->setCurrentIndex(index);
}

void TFrm_login::RzBitBtn1Click()
{
    using LoginService::Outcome;
    idExit();
    Outcome outcome = Outcome::DatabaseError;
    try {
        outcome = m_attempt.login(m_id->currentText(), m_pwd->text());
    } catch (const std::exception &e) {
        // The password was right but the session could not be filled: the
        // operator sees the error and may try again.
        ReportUnexpectedError(e, QStringLiteral("Ulogin"), QStringLiteral("RzBitBtn1Click"), QStringLiteral("登录时读取操作员信息"));
        m_pwd->setFocus();
        m_pwd->selectAll();
        return;
    }
    switch (outcome) {
    case Outcome::LoggedIn:
        accept();
        return;
    case Outcome::TerminalRefused:
        ShowInfo(terminalRefusalText(m_attempt.terminalRefusal()), this);
        accept();
        return;
    case Outcome::EmptyUser:
        ShowMessage(QStringLiteral("提示"), QStringLiteral("用户名不能为空！"), QMessageBox::Information, this);
        m_id->setFocus();
        return;
    case Outcome::EmptyPassword:
        ShowMessage(QStringLiteral("提示"), QStringLiteral("密码不能为空！"), QMessageBox::Information, this);
        break;
    case Outcome::DatabaseError:
        ShowMessage(QStringLiteral("错误"), QStringLiteral("系统出现异常，请联系管理员！"), QMessageBox::Critical, this);
        break;
    case Outcome::WrongPassword:
    case Outcome::TooManyFailures:
        ShowMessage(QStringLiteral("错误"), QStringLiteral("用户名或密码错误，请重新输入！"), QMessageBox::Critical, this);
        // Too many failures first shows the same wrong-password message, then the limit notice,
        // and then ends the program through reject.
        if (outcome == Outcome::TooManyFailures) {
            ShowMessage(QStringLiteral("提示"), QStringLiteral("你输入的密码错误次数已达三次，请退出！"), QMessageBox::Information, this);
            m_terminated = true;
            reject();
            return;
        }
        break;
    }
    // Empty password, database error and a single wrong password all reach this point, so the
    // password can be retyped at once.
    m_pwd->setFocus();
    m_pwd->selectAll();
}

void TFrm_login::RzBitBtn2Click()
{
    m_terminated = true;
    reject();
}
