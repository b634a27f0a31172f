/*
 * Keeps the one installed SmsGateway in a function-local static, and implements SmsSettings on top
 * of row Infocode = 1 of SysSetInfo. The functions map each template to its column, list the
 * placeholders each template offers, turn a menu caption into a &name& token, load the row with
 * defaults and a decoded password, validate, parse the recharge threshold, and save the row. load
 * and save use the same template columns through templateColumn.
 */
#include "settings/SmsSettings.h"
#include "settings/SmsGateway.h"
#include "core/Scrambler.h"
#include "db/Sql.h"
#include "core/SettingsRecord.h"
#include "settings/InputError.h"

#include <QSqlRecord>

namespace {
std::unique_ptr<SmsGateway> &gatewaySlot()
{
    // Created on first use; install() replaces the held gateway and destroys the previous one, so
    // a pointer from instance() is valid only until the next install.
    static std::unique_ptr<SmsGateway> g;
    return g;
}
}

SmsGateway *SmsGateway::instance() { return gatewaySlot().get(); }
void SmsGateway::install(std::unique_ptr<SmsGateway> gateway) { gatewaySlot() = std::move(gateway); }

namespace SmsSettings {

QString templateColumn(Template t)
{
    switch (t) {
    case RentalCustomer: return QStringLiteral("ZulinUserDx");
    case RentalSettlement: return QStringLiteral("ZulinJieSDx");
    case CustomerBulk: return QStringLiteral("ZulinKehuDx");
    case PointsExchange: return QStringLiteral("ZulinJifenDx");
    case TopUp: return QStringLiteral("ZulinTixianDx");
    case Staff: return QStringLiteral("ZulinPensonDx");
    // Values outside the enum give an empty column name.
    default: return {};
    }
}

QStringList placeholderNames(Template t)
{
    static const QString company = QStringLiteral("公司名称"), phone = QStringLiteral("公司电话");
    switch (t) {
    // Both rental templates share one list; every list ends with the company name and phone.
    case RentalCustomer:
    case RentalSettlement:
        return QStringLiteral("单号,租赁日期,门店,客户名称,手机号码,客户地址,信息来源,车牌号,车辆名称,租赁期限,租赁单价,应收押金,应收租金,"
                              "业务员名称,业务员电话,特殊要求,备注,还车日期,还车说明,总应收,总已收金额,总欠款,已退押金,剩余押金,预退押日期,"
                              "结算日期,结算说明,最后收款金额,最后退押金额,公司名称,公司电话")
            .split(QLatin1Char(','));
    case CustomerBulk:
        return {QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("客户生日"), QStringLiteral("客户积分"),
                QStringLiteral("客户余额"), company, phone};
    case PointsExchange:
        return {QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("原积分"), QStringLiteral("兑换积分"),
                QStringLiteral("客户积分"), QStringLiteral("兑换数量"), QStringLiteral("兑换商品"), company, phone};
    case TopUp:
        return {QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("原积分"), QStringLiteral("充值积分"),
                QStringLiteral("客户积分"), QStringLiteral("原余额"), QStringLiteral("充值金额"), QStringLiteral("客户余额"), company, phone};
    case Staff:
        return {QStringLiteral("员工姓名"), QStringLiteral("员工生日"), company, phone};
    default:
        return {};
    }
}

QString insertPlaceholder(const QString &templateText, const QString &menuCaption)
{
    // Removes the "插入 " lead and anything from the first '(' on, then wraps the rest in '&'; e.g.
    // "插入 单号(A)" appends "&单号&".
    QString name = menuCaption;
    const QString lead = QStringLiteral("插入 ");
    if (name.startsWith(lead)) name = name.mid(lead.size());
    const int paren = name.indexOf(QLatin1Char('('));
    if (paren >= 0) name = name.left(paren);
    return templateText + QLatin1Char('&') + name + QLatin1Char('&');
}

Data load(const Database &db)
{
    QStringList cols{QStringLiteral("DxCode"), QStringLiteral("DxPwr"), QStringLiteral("DxQianzui"), QStringLiteral("DxHouzui"),
                     QStringLiteral("Dxqiyong"), QStringLiteral("Dxshengyu")};
    for (int t = 0; t < TemplateCount; ++t) cols << templateColumn(Template(t));
    Data d;
    // Columns are read by position: 0 to 5 are the fixed fields in the order of cols, and 6 + t is
    // template t.
    const auto rows = Sql::rows(db, QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM SysSetInfo WHERE Infocode = 1"));
    // No row yet: every field empty, sending off, threshold "500".
    if (rows.isEmpty()) {
        d.threshold = QStringLiteral("500");
        return d;
    }
    const QSqlRecord &r = rows.first();
    d.account = r.value(0).toString().trimmed();
    const QString stored = r.value(1).toString().trimmed();
    // The stored value is decoded with CryptPassword mode 1; an empty stored value stays empty and
    // is not decoded.
    d.password = stored.isEmpty() ? QString() : CryptPassword(stored, 1);
    d.prefix = r.value(2).toString().trimmed();
    d.suffix = r.value(3).toString().trimmed();
    d.enabled = r.value(4).toInt() == 1;
    // A NULL threshold shows as the default 500.
    d.threshold = r.value(5).isNull() ? QStringLiteral("500") : QString::number(r.value(5).toInt());
    for (int t = 0; t < TemplateCount; ++t) d.templates[size_t(t)] = r.value(6 + t).toString().trimmed();
    return d;
}

void check(const Data &d)
{
    // A disabled sender may be saved with blanks; the checks run in order, so only the first
    // missing field is reported.
    if (!d.enabled) return;
    if (d.account.trimmed().isEmpty())
        throw InputError(QStringLiteral("请输入短信帐号,如不知道帐号请联系我们申请帐号。"), QStringLiteral("DxCode"));
    if (d.password.trimmed().isEmpty()) throw InputError(QStringLiteral("请输入短信帐号的密码。"), QStringLiteral("DxPwr"));
    if (d.prefix.trimmed().isEmpty() && d.suffix.trimmed().isEmpty())
        throw InputError(QStringLiteral("短信前缀或后缀不能同时为空。"), QStringLiteral("DxQianzui"));
}

int thresholdValue(const QString &text)
{
    const QString t = text.trimmed();
    // Accepts only a non-empty run of digits after trimming: " 42 " gives 42, while "", "4a" or a
    // number too large for int (toInt fails) give 500.
    bool ok = !t.isEmpty();
    for (const QChar c : t) ok = ok && c.isDigit();
    const int n = ok ? t.toInt(&ok) : 0;
    return ok ? n : 500;
}

void save(const Database &db, const Data &d)
{
    check(d);
    QVariantMap v;
    for (int t = 0; t < TemplateCount; ++t) v.insert(templateColumn(Template(t)), d.templates[size_t(t)].trimmed());
    // Encoded with CryptPassword mode 0; an empty encoding is stored as NULL.
    const QString pwd = CryptPassword(d.password.trimmed(), 0);
    v.insert(QStringLiteral("DxCode"), d.account.trimmed());
    v.insert(QStringLiteral("DxPwr"), pwd.isEmpty() ? QVariant() : QVariant(pwd));
    v.insert(QStringLiteral("DxQianzui"), d.prefix.trimmed());
    v.insert(QStringLiteral("DxHouzui"), d.suffix.trimmed());
    v.insert(QStringLiteral("Dxqiyong"), d.enabled ? 1 : 0);
    v.insert(QStringLiteral("Dxshengyu"), thresholdValue(d.threshold));
    // One statement in one transaction: the switch and threshold are never
    // kept without the account and templates they belong to.
    SettingsRecord(QStringLiteral("SysSetInfo"), QStringLiteral("Infocode"), 1, v.keys()).save(db, v);
}

} // namespace SmsSettings
