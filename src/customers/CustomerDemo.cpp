/*
 * Fills the demo database with customer data. It first reads two store ids by department code,
 * then creates three customer types and two gifts through saveType and keeps the type ids. It
 * gives every customer that still has no type the plain type, then inserts four customers through
 * CustomerService::save. The blacklisted one also gets a row in CustomInfo_Hmd. The order matters:
 * the customers refer to the store and type ids read or created before them.
 */
#include "customers/CustomerDemo.h"
#include "customers/CustomerService.h"
#include "db/Sql.h"

using namespace CustomerService;

namespace {

qint64 store(const Database &db, const char *code)
{
    // A missing department code gives a null QVariant, and toLongLong turns that into 0, so the
    // customer is then saved with store 0.
    return Sql::scalar(db, QStringLiteral("SELECT DepartID FROM Department WHERE DepartCode = ?"), {QString::fromLatin1(code)})
        .toLongLong();
}

// A null discount pointer leaves the discount at its default, points go in as a whole Money
// amount, and the empty key tells saveType to insert; the new id is returned.
qint64 type(const Database &db, TypeKind kind, const QString &name, const char *discount, int points, const QString &note = {})
{
    TypeValues v;
    v.name = name;
    if (discount) v.discount = Money::parse(QString::fromLatin1(discount));
    v.points = Money::fromInt(points);
    v.note = note;
    return saveType(db, kind, {}, v, QStringLiteral("ADMIN"));
}

} // namespace

void fillCustomerDemo(const Database &db)
{
    const qint64 north = store(db, "MD01");
    const qint64 south = store(db, "MD02");
    const qint64 normal = type(db, TypeKind::CustomerType, QStringLiteral("普通会员"), "1", 1);
    const qint64 gold = type(db, TypeKind::CustomerType, QStringLiteral("金卡会员"), "0.9", 2, QStringLiteral("充值满1000元"));
    const qint64 vip = type(db, TypeKind::CustomerType, QStringLiteral("VIP会员"), "0.8", 3);
    // Gifts go through the same helper, so their two numbers land in the same discount and points
    // fields as the customer types use.
    type(db, TypeKind::Gift, QStringLiteral("安全头盔"), "80", 200);
    type(db, TypeKind::Gift, QStringLiteral("手机支架"), "25", 60);

    // The customers the rental demo already has get a type.
    Sql::exec(db, QStringLiteral("UPDATE CustomInfo SET CustomType = ? WHERE CustomType IS NULL"), {normal});

    // Amounts are kept as text and read with Money::parse, and flags holds CustomFlag bits such as
    // StoppedBit or BlacklistBit.
    struct Customer {
        const char *code, *name, *sex, *tel, *id;
        qint64 type, store;
        const char *balance;
        int points;
        qint64 flags;
    };
    const Customer customers[] = {
        {"KH0004", "吴芳", "女", "13900000004", "330102198803030024", gold, north, "1200", 860, 0},
        {"KH0005", "郑浩", "男", "13900000005", "330102199207070051", vip, south, "3000", 2400, 0},
        {"KH0006", "王建国", "男", "13900000006", "330102197511110079", normal, south, "0", 0, StoppedBit},
        {"KH0007", "钱多多", "男", "13900000007", "330102198001010099", normal, north, "0", 0, BlacklistBit},
    };
    for (const Customer &c : customers) {
        Record r(&customInfo());
        r.setValue(QStringLiteral("CustomCode"), QString::fromLatin1(c.code));
        r.setValue(QStringLiteral("CustomName"), QString::fromUtf8(c.name));
        r.setValue(QStringLiteral("CustomSex"), QString::fromUtf8(c.sex));
        r.setValue(QStringLiteral("CustomTel"), QString::fromLatin1(c.tel));
        r.setValue(QStringLiteral("Zhengjian"), QStringLiteral("身份证"));
        r.setValue(QStringLiteral("ZhengjianCode"), QString::fromLatin1(c.id));
        r.setValue(QStringLiteral("CustomType"), c.type);
        r.setValue(QStringLiteral("DepartID"), c.store);
        const Money balance = Money::parse(QString::fromLatin1(c.balance));
        // The opening and the current balance get the same value, so each demo customer starts
        // with its full opening amount, for example 1200 in both columns.
        r.setValue(QStringLiteral("InitMoneys"), QVariant::fromValue(balance));
        r.setValue(QStringLiteral("DanMoneys"), QVariant::fromValue(balance));
        r.setValue(QStringLiteral("DanJifen"), QVariant::fromValue(Money::fromInt(c.points)));
        r.setValue(QStringLiteral("CustomFlag"), c.flags);
        // std::nullopt as the loaded record makes save insert a new customer.
        save(db, std::nullopt, r, QStringLiteral("ADMIN"));
        // Only the blacklisted customer gets the extra CustomInfo_Hmd row; the stopped one only
        // carries its flag bit.
        if (c.flags & BlacklistBit)
            Sql::exec(db, QStringLiteral("INSERT INTO CustomInfo_Hmd (CustomName, ZhengjianCode, FabuMan, Notes, InputMan) "
                                         "VALUES (?, ?, ?, ?, 'ADMIN')"),
                      {QString::fromUtf8(c.name), QString::fromLatin1(c.id), QStringLiteral("本公司"), QStringLiteral("多次逾期未还车")});
    }
}
