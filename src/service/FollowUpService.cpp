#include "service/FollowUpService.h"

#include "core/CoreServices.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "rental/RentalTable.h"

namespace FollowUp {

namespace {

QVariant nullIfEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

struct State {
    const char *caption;
    const char *sql;   // "?" bound to the server time (overdue only)
};

// The list's states; "未回访" gets the settled condition when parameter 23 is on.
const State kStates[] = {
    {"未取车", " AND a.QucheDate IS NULL"},
    {"已取车", " AND a.QucheDate IS NOT NULL"},
    {"超期未还", nullptr},
    {"未还车", " AND a.HuanCarDate IS NULL"},
    {"已还车", " AND a.HuanCarDate IS NOT NULL"},
    {"未结算", " AND a.JiesuanDate IS NULL"},
    {"已结算", " AND a.JiesuanDate IS NOT NULL"},
    {"押金未退完", " AND COALESCE(a.YajinMoneys, 0) <> COALESCE(a.YTYajinMoney, 0)"},
    {"押金已退完", " AND COALESCE(a.YajinMoneys, 0) = COALESCE(a.YTYajinMoney, 0)"},
    {"未打印", " AND a.DanjuFlags & 1 = 0"},
    {"已打印", " AND a.DanjuFlags & 1 = 1"},
    {"未审核", " AND a.DanjuFlags & 2 = 0"},
    {"已审核", " AND a.DanjuFlags & 2 = 2"},
    {"未封单", " AND a.DanjuFlags & 64 = 0"},
    {"已封单", " AND a.DanjuFlags & 64 = 64"},
    {"未回访", " AND a.EndHuifangDate IS NULL"},
    {"已回访", " AND a.EndHuifangDate IS NOT NULL"},
    {"已作废", " AND a.DanjuFlags & 4 = 4"},
};

} // namespace

QStringList grades()
{
    return {QStringLiteral("非常满意"), QStringLiteral("满意"), QStringLiteral("一般"), QStringLiteral("不满意"),
            QStringLiteral("非常不满意")};
}

QString goodHeading() { return QStringLiteral("<好评选项>"); }
QString complaintHeading() { return QStringLiteral("<差评选项>"); }
QString suggestionHeading() { return QStringLiteral("<服务建议>"); }

Subject loadSubject(const Database &db, Mode mode, qint64 id)
{
    Subject s;
    if (mode == OrderMode) {
        const auto rows = Sql::rows(db, QStringLiteral(
            "SELECT a.CarCode, a.CustomCode, a.UserName, a.UserAddress, a.MobilePhone, a.DepartID, a.UserType, "
            "COALESCE((SELECT MIN(x.CustomID) FROM CustomInfo x WHERE x.CustomCode = a.CustomCode), 0) AS CustomID "
            "FROM CarRepInfo a WHERE a.FixNum = ?"), {id});
        if (rows.isEmpty()) return s;
        const QSqlRecord &r = rows.first();
        s.found = true;
        s.orderId = id;
        s.orderCode = r.value(QStringLiteral("CarCode")).toString();
        s.customerId = r.value(QStringLiteral("CustomID")).toLongLong();
        s.customCode = r.value(QStringLiteral("CustomCode")).toString();
        s.customName = r.value(QStringLiteral("UserName")).toString();
        s.customType = r.value(QStringLiteral("UserType")).toString();
        s.phone = r.value(QStringLiteral("MobilePhone")).toString();
        s.address = r.value(QStringLiteral("UserAddress")).toString();
        s.departId = r.value(QStringLiteral("DepartID")).isNull() ? -1 : r.value(QStringLiteral("DepartID")).toLongLong();
    } else {
        s.customerId = id;
    }
    if (s.customerId <= 0) return s;
    const auto rows = Sql::rows(db, QStringLiteral(
        "SELECT a.*, (SELECT t.TypeName FROM CustomInfo_Type t WHERE t.CustomType = a.CustomType AND t.TypeFlag = 0) AS CustomTypeName "
        "FROM CustomInfo a WHERE a.CustomID = ?"), {s.customerId});
    if (rows.isEmpty()) {
        if (mode == CustomerMode) s.customerId = 0;
        return s;
    }
    const QSqlRecord &c = rows.first();
    s.found = true;
    s.customCode = c.value(QStringLiteral("CustomCode")).toString();
    s.customName = c.value(QStringLiteral("CustomName")).toString();
    s.customType = c.value(QStringLiteral("CustomTypeName")).toString();
    s.sex = c.value(QStringLiteral("CustomSex")).toString();
    s.phone = c.value(QStringLiteral("CustomTel")).toString();
    s.address = c.value(QStringLiteral("CustomAdder")).toString();
    s.departId = c.value(QStringLiteral("DepartID")).isNull() ? -1 : c.value(QStringLiteral("DepartID")).toLongLong();
    const QDate birthday = Sql::toDate(c.value(QStringLiteral("BirthDate")));
    s.birthday = birthday.isValid() && birthday >= QDate(1901, 1, 2) ? birthday : QDate();
    s.points = c.value(QStringLiteral("DanJifen")).toString();
    s.balance = c.value(QStringLiteral("DanMoneys")).toString();
    s.notes = c.value(QStringLiteral("Notes")).toString();
    return s;
}

QVector<QSqlRecord> history(const Database &db, Mode mode, qint64 id)
{
    const QString where = mode == OrderMode ? QStringLiteral(" AND b.ZhuRecNum = ? AND b.HuifangFlag = 0")
                                            : QStringLiteral(" AND b.CustomID = ?");
    return Sql::rows(db, QStringLiteral(
        "SELECT b.HfRecnum, b.HuifangDate, "
        "(SELECT p.C_name FROM DepartPeson p WHERE p.C_code = b.HuifangMan) AS HuifangManName, "
        "b.HuifangEnd, b.YewuHuifangResult, b.HuifangNote1, b.HuifangNote2, b.HuifangNote3, b.Dancode, b.Notes "
        "FROM CustomInfo_Hf b WHERE 1 = 1") + where + QStringLiteral(" ORDER BY b.HuifangDate DESC, b.HfRecnum DESC"),
        {id});
}

qint64 recordVisit(const Database &db, const Visit &visit, const QString &operatorId)
{
    const QString sales = visit.salesResult.trimmed();
    if (sales.isEmpty()) throw InputError(QStringLiteral("请选择回访结果!"), QStringLiteral("YewuHuifangResult"));
    const QString driver = visit.driverResult.trimmed();

    TransactionGuard guard(db);
    const QDateTime now = db.serverNow();
    const Subject s = loadSubject(db, visit.mode, visit.id);
    if (visit.mode == OrderMode ? s.orderId <= 0 : s.customerId <= 0)
        throw RuleError(visit.mode == OrderMode ? QStringLiteral("租赁单不存在，可能已被删除！")
                                                : QStringLiteral("客户不存在，可能已被删除！"));

    const QVariant noId(QMetaType(QMetaType::Int));
    const qint64 hfId = Sql::insertId(db, QStringLiteral(
        "INSERT INTO CustomInfo_Hf (ZhuRecNum, CustomID, HuifangFlag, HuifangDate, HuifangMan, HuifangEnd, "
        "YewuHuifangResult, HuifangNote1, HuifangNote2, HuifangNote3, Notes, Dancode) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {visit.mode == OrderMode ? QVariant(s.orderId) : noId,
         s.customerId > 0 ? QVariant(s.customerId) : noId,
         int(visit.mode),
         Sql::bindable(visit.visitDate.isValid() ? visit.visitDate : now),
         operatorId, nullIfEmpty(driver), sales,
         nullIfEmpty(visit.goodPoints), nullIfEmpty(visit.complaints), nullIfEmpty(visit.suggestions),
         nullIfEmpty(visit.notes.trimmed()), nullIfEmpty(s.orderCode)},
        QStringLiteral("HfRecnum"));

    if (visit.mode == OrderMode) {
        const int changed = Sql::execCount(db, QStringLiteral(
            "UPDATE CarRepInfo SET HuifangEnd = ?, YewuHuifangResult = ?, EndHuifangDate = ?, EndHuifangMan = ?, "
            "DanjuFlags = COALESCE(DanjuFlags, 0) | ?, RowVer = RowVer + 1 WHERE FixNum = ?"),
            {nullIfEmpty(driver), sales, Sql::bindable(now), operatorId, int(Rental::FollowedUpBit), s.orderId});
        if (changed != 1) throw RuleError(QStringLiteral("租赁单不存在，可能已被删除！"));
        write_sys_log(db, operatorId, QStringLiteral("租赁回访"), QStringLiteral("租赁单号：") + s.orderCode);
    } else {
        write_sys_log(db, operatorId, QStringLiteral("客户回访"), QStringLiteral("客户回访 客户编号：") + s.customCode);
    }
    guard.commit();
    return hfId;
}

OptionTexts joinTicked(const QStringList &items, const QVector<bool> &ticked)
{
    QStringList groups[3];
    int group = -1;
    for (int i = 0; i < items.size(); ++i) {
        const QString &item = items.at(i);
        if (item == goodHeading()) { group = 0; continue; }
        if (item == complaintHeading()) { group = 1; continue; }
        if (item == suggestionHeading()) { group = 2; continue; }
        if (group >= 0 && i < ticked.size() && ticked.at(i)) groups[group] << item;
    }
    return {groups[0].join(QLatin1Char(',')), groups[1].join(QLatin1Char(',')), groups[2].join(QLatin1Char(','))};
}

QStringList stateCaptions()
{
    QStringList list;
    for (const State &s : kStates) list << QString::fromUtf8(s.caption);
    return list;
}

void addStateCondition(FilterBuilder &f, int index, const QDateTime &now, bool settledOnly)
{
    if (index < 0 || index >= int(std::size(kStates))) return;
    if (!kStates[index].sql) {   // overdue: not back and the end in force has passed
        f.add(QStringLiteral("a.HuanCarDate IS NULL AND ") + Rental::effectiveEndSql() + QStringLiteral(" < ?"),
              {Sql::bindable(now)});
        return;
    }
    QString sql = QString::fromUtf8(kStates[index].sql).mid(5);   // without the leading " AND "
    if (index == kNotFollowedUp && settledOnly) sql += QStringLiteral(" AND a.JiesuanDate IS NOT NULL");
    f.add(sql);
}

QString listSelect()
{
    return QStringLiteral(
        "SELECT a.FixNum, a.CarCode, a.CarDate, a.DepartID, "
        "(SELECT d.DepartName FROM Department d WHERE d.DepartID = a.DepartID) AS DepartName, "
        "a.CustomCode, a.UserName, a.MobilePhone, a.CarCPH, a.CarName, a.QixianType, a.CarBeginDate, a.CarEndDate, "
        "a.HuanCarDate, a.JiesuanDate, a.TuiyaDate, a.SumMoneys, a.SumShoukMoney, a.SumQKMoney, a.YajinMoneys, "
        "a.YewuMan, (SELECT p.C_name FROM DepartPeson p WHERE p.C_code = a.YewuMan) AS YewuManName, "
        "a.HuifangEnd, a.YewuHuifangResult, a.EndHuifangDate, "
        "(SELECT p.C_name FROM DepartPeson p WHERE p.C_code = a.EndHuifangMan) AS EndHuifangManName, ")
        + Rental::statusSql() + QStringLiteral(" AS ZulinFlagName, "
        "(CASE WHEN a.DanjuFlags & 4 = 4 THEN '已作废' ELSE "
        "(CASE WHEN a.DanjuFlags & 1 = 1 THEN '已打印' ELSE '' END) || "
        "(CASE WHEN a.DanjuFlags & 2 = 2 THEN '已审核' ELSE '' END) || "
        "(CASE WHEN a.DanjuFlags & 64 = 64 THEN '已封单' ELSE '' END) END) AS DanjuFlagName, "
        "a.msgflag "
        "FROM CarRepInfo a");
}

QVariantList listBinds(const QDateTime &now)
{
    return Rental::statusSqlBinds(now);
}

} // namespace FollowUp
