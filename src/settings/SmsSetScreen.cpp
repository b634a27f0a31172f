/*
 * Builds the SMS settings dialog: an account group, a gateway-password group, six template editors
 * spread over two nested tab widgets, and a 确定 button. The constructor fills every field from
 * SmsSettings::load and marks the load as failed on a database error. save() collects the fields
 * through data() and hands them to SmsSettings::save, which validates before writing and sends any
 * error back as a message and a focus change. The balance query and the password change go
 * straight to whatever SmsGateway is installed, using the unsaved field contents. A changed
 * password is only written to the database by a later save.
 */
#include "settings/SmsSetScreen.h"
#include "ui/Widgets.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "settings/InputError.h"
#include "settings/SmsGateway.h"
#include "ui/FieldProblem.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmMsgSet::TFrmMsgSet(QWidget *parent) : TSettingsRecordForm(parent)
{
    setObjectName(QStringLiteral("TFrmMsgSet"));
    setWindowTitle(QStringLiteral("短信帐号及模版设置"));
    setLogModule(QStringLiteral("短信帐号及模版设置"));
    auto *lay = new QVBoxLayout(this);

    auto *acc = new QGroupBox(QStringLiteral("短信帐号"), this);
    auto *g = new QGridLayout(acc);
    // Object names are the SysSetInfo column names; save() compares InputError::field() against
    // these same names to decide which box gets the focus.
    m_account = namedLineEdit(acc, QStringLiteral("DxCode"), 50);
    m_password = namedLineEdit(acc, QStringLiteral("DxPwr"), 50);
    m_password->setEchoMode(QLineEdit::Password);
    m_prefix = namedLineEdit(acc, QStringLiteral("DxQianzui"), 50);
    m_suffix = namedLineEdit(acc, QStringLiteral("DxHouzui"), 50);
    m_threshold = namedLineEdit(acc, QStringLiteral("Dxshengyu"), 9);
    // Digits only, empty allowed; empty or unparsable text is turned into 500 by
    // SmsSettings::thresholdValue when saving.
    m_threshold->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), m_threshold));
    m_enabled = new QCheckBox(QStringLiteral("启用短信(启用后才真正执行发送短信)。必须要能上网的情况下发送。"), acc);
    m_enabled->setObjectName(QStringLiteral("Dxqiyong"));
    m_balance = new QLabel(acc);
    m_balance->setObjectName(QStringLiteral("lblBalance"));
    auto *btnBalance = namedButton(acc, QStringLiteral("btnBalance"), QStringLiteral("查询余额"));
    g->addWidget(inputLabel(QStringLiteral("短信帐号"), m_account, acc), 0, 0);
    g->addWidget(m_account, 0, 1);
    g->addWidget(inputLabel(QStringLiteral("帐号密码"), m_password, acc), 0, 2);
    g->addWidget(m_password, 0, 3);
    g->addWidget(inputLabel(QStringLiteral("签名前缀"), m_prefix, acc), 1, 0);
    g->addWidget(m_prefix, 1, 1);
    g->addWidget(inputLabel(QStringLiteral("签名后缀"), m_suffix, acc), 1, 2);
    g->addWidget(m_suffix, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("签名加在短信内容的前面或后面，例如：【车行名称】"), acc), 2, 0, 1, 4);
    g->addWidget(m_enabled, 3, 0, 1, 4);
    auto *remind = new QHBoxLayout;
    remind->addWidget(inputLabel(QStringLiteral("短信剩余"), m_threshold, acc));
    remind->addWidget(m_threshold);
    remind->addWidget(new QLabel(QStringLiteral("条时提醒我充值"), acc));
    remind->addStretch();
    remind->addWidget(new QLabel(QStringLiteral("帐号余额"), acc));
    remind->addWidget(m_balance);
    remind->addWidget(btnBalance);
    g->addLayout(remind, 4, 0, 1, 4);
    lay->addWidget(acc);

    auto *pwd = new QGroupBox(QStringLiteral("密码修改"), this);
    auto *pl = new QHBoxLayout(pwd);
    m_oldPwd = namedLineEdit(pwd, QStringLiteral("OldPwd"), 50);
    m_newPwd = namedLineEdit(pwd, QStringLiteral("NewPwd"), 50);
    m_oldPwd->setEchoMode(QLineEdit::Password);
    m_newPwd->setEchoMode(QLineEdit::Password);
    auto *btnPwd = namedButton(pwd, QStringLiteral("btnChangePwd"), QStringLiteral("密码修改"));
    pl->addWidget(inputLabel(QStringLiteral("原密码"), m_oldPwd, pwd));
    pl->addWidget(m_oldPwd);
    pl->addWidget(inputLabel(QStringLiteral("新密码"), m_newPwd, pwd));
    pl->addWidget(m_newPwd);
    pl->addWidget(btnPwd);
    lay->addWidget(pwd);

    auto *tabs = new QTabWidget(this);
    auto *rental = new QTabWidget;
    auto *others = new QTabWidget;
    // Each entry ties a template to its outer tab group, its tab caption and an object name equal
    // to that template's database column; rental templates go under 租赁模版, all others under 其他模版.
    const struct {
        SmsSettings::Template t;
        QTabWidget *parent;
        const char *caption;
        const char *name;
    } pages[] = {{SmsSettings::RentalCustomer, rental, "租赁用户", "ZulinUserDx"},
                 {SmsSettings::RentalSettlement, rental, "租赁结算", "ZulinJieSDx"},
                 {SmsSettings::CustomerBulk, others, "客户群发", "ZulinKehuDx"},
                 {SmsSettings::PointsExchange, others, "积分兑换", "ZulinJifenDx"},
                 {SmsSettings::TopUp, others, "充值提现", "ZulinTixianDx"},
                 {SmsSettings::Staff, others, "员工短信", "ZulinPensonDx"}};
    for (const auto &p : pages) {
        auto *e = new QPlainTextEdit;
        e->setObjectName(QString::fromLatin1(p.name));
        // The page's tab is its only label.
        e->setAccessibleName(QString::fromUtf8(p.caption) + QStringLiteral("短信模版"));
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        // t is copied out because pages lives only for the constructor; a lambda capturing p would
        // keep a dangling reference once the window is open.
        const SmsSettings::Template t = p.t;
        connect(e, &QWidget::customContextMenuRequested, this, [this, e, t](const QPoint &pos) {
            QMenu menu;
            // The menu is rebuilt on every right-click from the names for this template, each
            // captioned "插入 " + name; SmsSettings::insertPlaceholder strips that lead again.
            for (const QString &name : SmsSettings::placeholderNames(t)) {
                const QString caption = QStringLiteral("插入 ") + name;
                menu.addAction(caption, this, [this, t, caption] { insertPlaceholder(t, caption); });
            }
            menu.exec(e->viewport()->mapToGlobal(pos));
        });
        // Slots are indexed by template value, and the loops in the constructor and in data() read
        // every slot up to TemplateCount, so every Template needs an entry in pages or those loops
        // dereference a null pointer.
        m_templates[size_t(t)] = e;
        p.parent->addTab(e, QString::fromUtf8(p.caption));
    }
    tabs->addTab(rental, QStringLiteral("租赁模版"));
    tabs->addTab(others, QStringLiteral("其他模版"));
    lay->addWidget(tabs, 1);
    lay->addWidget(new QLabel(QStringLiteral("提示：在模版内容上点鼠标右键可插入单据字段"), this));

    addButtonRow(lay, QStringLiteral("btnOK"), QStringLiteral("确定"), [this] { save(); });
    connect(btnBalance, &QPushButton::clicked, this, &TFrmMsgSet::queryBalance);
    connect(btnPwd, &QPushButton::clicked, this, &TFrmMsgSet::changeGatewayPassword);

    // A DbError leaves the widgets empty and sets the load-failed flag, which openIfReadable
    // checks in order to delete the window before it is shown.
    try {
        const SmsSettings::Data d = SmsSettings::load(DM_data->ADOConnection1);
        m_account->setText(d.account);
        m_password->setText(d.password);
        m_prefix->setText(d.prefix);
        m_suffix->setText(d.suffix);
        m_enabled->setChecked(d.enabled);
        m_threshold->setText(d.threshold);
        for (int t = 0; t < SmsSettings::TemplateCount; ++t) m_templates[size_t(t)]->setPlainText(d.templates[size_t(t)]);
    } catch (const DbError &) {
        markLoadFailed();   // the window is not shown
    }
    resize(640, 560);
}

// Texts are taken as typed; trimming and the threshold conversion happen in SmsSettings::check and
// SmsSettings::save.
SmsSettings::Data TFrmMsgSet::data() const
{
    SmsSettings::Data d;
    d.account = m_account->text();
    d.password = m_password->text();
    d.prefix = m_prefix->text();
    d.suffix = m_suffix->text();
    d.enabled = m_enabled->isChecked();
    d.threshold = m_threshold->text();
    for (int t = 0; t < SmsSettings::TemplateCount; ++t) d.templates[size_t(t)] = m_templates[size_t(t)]->toPlainText();
    return d;
}

// SmsSettings::save runs check() before writing, so an InputError means nothing was stored.
bool TFrmMsgSet::save()
{
    try {
        SmsSettings::save(DM_data->ADOConnection1, data());
    } catch (const InputError &e) {
        ShowInfo(e.message(), this);
        // DxCode and DxPwr name their own boxes; any other field, in practice DxQianzui when both
        // signatures are empty, puts the focus on the prefix box.
        if (e.field() == QLatin1String("DxCode")) m_account->setFocus();
        else if (e.field() == QLatin1String("DxPwr")) m_password->setFocus();
        else m_prefix->setFocus();
        return false;
    } catch (const ColumnTooLong &e) {
        // An over-long value gets its own message from ShowColumnTooLong instead of the general
        // failure text.
        ShowColumnTooLong(this, e);
        return false;
    } catch (const DbError &) {
        ShowInfo(QStringLiteral("设置失败!"), this);
        return false;
    }
    // Shows the value that was actually stored, e.g. "" becomes "500" and "0120" becomes "120".
    m_threshold->setText(QString::number(SmsSettings::thresholdValue(m_threshold->text())));
    ShowInfo(QStringLiteral("设置成功!"), this);
    return true;
}

// The placeholder is always appended at the end of the text, never at the cursor; the whole text
// is replaced, and the cursor is then moved after the insertion. For example, "您好" with "插入 客户名称"
// becomes "您好&客户名称&".
void TFrmMsgSet::insertPlaceholder(SmsSettings::Template t, const QString &menuCaption)
{
    QPlainTextEdit *e = m_templates[size_t(t)];
    e->setPlainText(SmsSettings::insertPlaceholder(e->toPlainText(), menuCaption));
    e->moveCursor(QTextCursor::End);
}

// Works only with an installed gateway and asks about the account and password currently typed,
// even if they are not saved. The answer is shown as the count followed by " 条".
void TFrmMsgSet::queryBalance()
{
    SmsGateway *g = SmsGateway::instance();
    if (!g) {
        ShowInfo(QStringLiteral("短信网关尚未安装，无法查询帐号余额。"), this);
        return;
    }
    QString error;
    // Only code and password are filled; prefix and suffix stay empty in the Account passed to the
    // gateway.
    const auto n = g->balance({m_account->text().trimmed(), m_password->text().trimmed()}, &error);
    if (!n) {
        ShowInfo(QStringLiteral("查询余额失败：") + error, this);
        return;
    }
    m_balance->setText(QString::number(*n) + QStringLiteral(" 条"));
}

void TFrmMsgSet::changeGatewayPassword()
{
    SmsGateway *g = SmsGateway::instance();
    if (!g) {
        ShowInfo(QStringLiteral("短信网关尚未安装，无法修改密码。"), this);
        return;
    }
    // Both passwords must be non-empty after trimming before the gateway is called.
    if (m_oldPwd->text().trimmed().isEmpty() || m_newPwd->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请输入原密码和新密码。"), this);
        return;
    }
    QString error;
    // The gateway account is identified by the typed account code and the old password; all three
    // values are trimmed.
    if (!g->changePassword({m_account->text().trimmed(), m_oldPwd->text().trimmed()}, m_newPwd->text().trimmed(), &error)) {
        ShowInfo(QStringLiteral("密码修改失败：") + error, this);
        return;
    }
    // Only the form field gets the new password, and the message tells the operator to press 确定;
    // if the window is closed without saving, the database keeps the old password.
    m_password->setText(m_newPwd->text().trimmed());
    m_oldPwd->clear();
    m_newPwd->clear();
    ShowInfo(QStringLiteral("密码修改成功，请点“确定”保存新密码。"), this);
}
