#pragma once
#include "settings/SmsGateway.h"

#include <QString>
#include <QUrl>

class IniFile;

// How the shop's SMS provider is spoken to: SYS.INI section [SmsGateway].
// The account, password and signature come from the settings record; this
// only says where and in which shape they travel.
struct HttpGatewayConfig {
    QUrl url;                                   // Url
    QString method = QStringLiteral("POST");    // Method: POST or GET (GET puts the fields in the query)
    QString format = QStringLiteral("form");    // Format: form or json (POST body)
    QString accountField = QStringLiteral("account");   // AccountField
    QString passwordField = QStringLiteral("password"); // PasswordField
    QString mobileField = QStringLiteral("mobile");     // MobileField
    QString textField = QStringLiteral("content");      // TextField
    // SignatureField: when set, prefix + suffix travel in that field and the
    // text goes without them; otherwise the text is prefix + text + suffix.
    QString signatureField;
    // Success: with SuccessField the reply is JSON and that field (dotted
    // path) must equal SuccessValue; otherwise, with SuccessText, the reply
    // must contain it; otherwise any 2xx status counts.
    QString successField;
    QString successValue;
    QString successText;
    QString errorField;                         // ErrorField: JSON field with the reason
    int timeoutMs = 15000;                      // TimeoutSeconds
    int ratePerMinute = 60;                     // RatePerMinute (0 = no limit)
    int intervalSeconds = 30;                   // IntervalSeconds between passes of the worker
    bool inProgram = true;                      // InProgram=0: only vandrel-admin sms-send sends

    static HttpGatewayConfig fromIni(const IniFile &ini);
    bool isConfigured() const { return url.isValid() && !url.host().isEmpty(); }
};

// Sends through the configured HTTP API. Synchronous: runs its own event
// loop, so it belongs on a worker thread (or the command line), never on
// the interface thread. The password never appears in a returned error.
class SmsGatewayHttp : public SmsGateway {
public:
    explicit SmsGatewayHttp(HttpGatewayConfig config) : m_config(std::move(config)) {}
    bool send(const Account &account, const QString &mobile, const QString &text, QString *error) override;
    std::optional<int> balance(const Account &account, QString *error) override;
    bool changePassword(const Account &account, const QString &newPassword, QString *error) override;

    // Largest reply read; a longer one is cut off and counts as a failure.
    static constexpr qint64 MaxReplyBytes = 64 * 1024;

private:
    HttpGatewayConfig m_config;
};
