#pragma once
#include "settings/SmsSettings.h"
#include "ui/SettingsRecordForm.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

// "短信帐号及模版设置": gateway account, signature, sending switch, the
// recharge reminder and the six message templates.
class TFrmMsgSet : public TSettingsRecordForm {
    Q_OBJECT
public:
    explicit TFrmMsgSet(QWidget *parent = nullptr);

    // "确定": true when saved.
    bool save();
    SmsSettings::Data data() const;
    QPlainTextEdit *templateEdit(SmsSettings::Template t) const { return m_templates[size_t(t)]; }
    // Pop-up menu entry "插入 " + name on a template box.
    void insertPlaceholder(SmsSettings::Template t, const QString &menuCaption);

private:
    void queryBalance();
    void changeGatewayPassword();

    QLineEdit *m_account, *m_password, *m_prefix, *m_suffix, *m_threshold, *m_oldPwd, *m_newPwd;
    QCheckBox *m_enabled;
    QLabel *m_balance;
    std::array<QPlainTextEdit *, SmsSettings::TemplateCount> m_templates{};
};
