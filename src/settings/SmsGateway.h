#pragma once
#include <QString>
#include <memory>
#include <optional>

// The outside SMS service that sends the queued messages and keeps the
// shop's account. The sending area provides the implementation; until one
// is installed the settings screen says the gateway is not available.
class SmsGateway {
public:
    struct Account {
        QString code;       // gateway account
        QString password;   // plain, only ever handed to the gateway
        QString prefix;     // signature before the text
        QString suffix;     // signature after the text
    };
    virtual ~SmsGateway() = default;

    // Sends one message; false with a reason for the operator on failure.
    virtual bool send(const Account &account, const QString &mobile, const QString &text, QString *error) = 0;
    // Remaining messages of the account, or nothing with a reason.
    virtual std::optional<int> balance(const Account &account, QString *error) = 0;
    // Changes the gateway password of the account.
    virtual bool changePassword(const Account &account, const QString &newPassword, QString *error) = 0;

    // The installed gateway, or nullptr.
    static SmsGateway *instance();
    static void install(std::unique_ptr<SmsGateway> gateway);
};
