#pragma once
#include "db/Database.h"

#include <QString>
#include <QStringList>
#include <array>

// The SMS account, signature, sending switch, recharge reminder and the six
// message templates of the system settings record.
namespace SmsSettings {

enum Template { RentalCustomer, RentalSettlement, CustomerBulk, PointsExchange, TopUp, Staff, TemplateCount };

struct Data {
    QString account;
    QString password;     // plain while on screen
    QString prefix;
    QString suffix;
    bool enabled = false;
    QString threshold;    // as typed; not a number → 500
    std::array<QString, TemplateCount> templates;
};

// Column of each template in SysSetInfo.
QString templateColumn(Template t);
// Placeholder names offered for a template.
QStringList placeholderNames(Template t);
// The menu entry caption "插入 " + name turned back into the name (without
// anything from a "(" on) and appended as "&name&".
QString insertPlaceholder(const QString &templateText, const QString &menuCaption);

// Reads the record (password unscrambled). Throws DbError.
Data load(const Database &db);
// Checks (only when sending is on): "请输入短信帐号,如不知道帐号请联系我们申请帐号。"
// (field "DxCode"), "请输入短信帐号的密码。" ("DxPwr"), "短信前缀或后缀不能同时为空。"
// ("DxQianzui"), as InputError.
void check(const Data &d);
// Saves everything in one transaction (the password scrambled, texts
// trimmed, a threshold that is not a number stored as 500). Throws on
// failure; nothing is kept then.
void save(const Database &db, const Data &d);
int thresholdValue(const QString &text);

} // namespace SmsSettings
