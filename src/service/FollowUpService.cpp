/*
 * Looks up who a follow-up visit concerns, lists earlier visits, stores a new visit and supplies
 * the SQL pieces of the customer-visit tab. recordVisit reloads the subject through loadSubject
 * inside a TransactionGuard, inserts the CustomInfo_Hf row and, for an order, updates CarRepInfo
 * before committing. HuifangFlag stores the mode (0 order, 1 customer), and history and
 * visitFixedWhere both select on that value.
 */
#include "service/FollowUpService.h"

#include "core/CoreServices.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "rental/RentalTable.h"

namespace FollowUp {

namespace {

// Empty text becomes a null QVariant typed as a string, so the bound column gets NULL rather than
// an empty string; any other text passes through untrimmed.
QVariant nullIfEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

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
    // The order's CustomID is the lowest CustomInfo id sharing its CustomCode, or 0 when none
    // matches; in that case the order alone still yields found, with the order's own name, phone
    // and address.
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
        // Only customer mode clears the id, so recordVisit refuses it; in order mode the order's
        // fields stay and found remains true.
        if (mode == CustomerMode) s.customerId = 0;
        return s;
    }
    const QSqlRecord &c = rows.first();
    s.found = true;
    s.customCode = c.value(QStringLiteral("CustomCode")).toString();
    s.customName = c.value(QStringLiteral("CustomName")).toString();
    // The customer record overwrites the order's fields; customType holds the type name from
    // CustomInfo_Type with TypeFlag 0, and is empty when no name matches.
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
    // Order mode also requires HuifangFlag 0; customer mode takes every visit with that CustomID,
    // order visits included, since recordVisit stores the customer id on both kinds.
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
    // Results are trimmed, so a salesperson result made only of spaces is rejected before any
    // transaction opens.
    const QString sales = visit.salesResult.trimmed();
    if (sales.isEmpty()) throw InputError(QStringLiteral("请选择回访结果!"), QStringLiteral("YewuHuifangResult"));
    const QString driver = visit.driverResult.trimmed();

    TransactionGuard guard(db);
    const QDateTime now = db.serverNow();
    // Reloading inside the transaction catches an order or customer deleted in the meantime;
    // orderId is set only when the order row exists.
    const Subject s = loadSubject(db, visit.mode, visit.id);
    if (visit.mode == OrderMode ? s.orderId <= 0 : s.customerId <= 0)
        throw RuleError(visit.mode == OrderMode ? QStringLiteral("租赁单不存在，可能已被删除！")
                                                : QStringLiteral("客户不存在，可能已被删除！"));

    const QVariant noId(QMetaType(QMetaType::Int));
    // noId fills ZhuRecNum in customer mode and CustomID when there is no customer record; Dancode
    // is NULL in customer mode, where orderCode stays empty, and a missing visit date falls back
    // to the server time read above.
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
        // DanjuFlags is ORed with the followed-up bit, with NULL counting as 0, so other bits
        // survive; any count other than one throws before commit, leaving the transaction
        // uncommitted.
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
    // Items before the first heading have group -1 and are skipped, headings are never collected,
    // and a ticked vector shorter than items leaves the remaining items unticked. Example: <好评选项>,
    // A, B, <差评选项>, C with A and B ticked gives goodPoints "A,B" and the other two empty.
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

void addVisitConditions(FilterBuilder &f, const VisitFilter &filter)
{
    const QString result = filter.result.trimmed();
    if (!result.isEmpty()) f.add(QStringLiteral("b.HuifangEnd = ? OR b.YewuHuifangResult = ?"), {result, result});
    // The day range is added only when both ends are valid; a single valid end filters nothing.
    if (filter.from.isValid() && filter.to.isValid()) f.dateRange(QStringLiteral("b.HuifangDate"), filter.from, filter.to);
    f.contains(QStringLiteral("b.Notes"), filter.notes);
}

QString visitSelect()
{
    // The inner join drops visits with a NULL CustomID; the name columns are scalar subqueries and
    // are NULL when no row matches.
    return QStringLiteral(
        "SELECT b.HfRecnum, a.CustomID, a.CustomCode, a.CustomName, a.CustomSex, a.CustomTel, a.CustomAdder, "
        "(SELECT t.TypeName FROM CustomInfo_Type t WHERE t.CustomType = a.CustomType AND t.TypeFlag = 0) AS TypeName, "
        "(SELECT d.DepartName FROM Department d WHERE d.DepartID = a.DepartID) AS DepartName, "
        "(SELECT p.C_name FROM DepartPeson p WHERE p.C_code = b.HuifangMan) AS HuifangManName, "
        "b.HuifangDate, b.HuifangEnd, b.YewuHuifangResult, b.HuifangNote1, b.HuifangNote2, b.HuifangNote3, b.Notes "
        "FROM CustomInfo a JOIN CustomInfo_Hf b ON b.CustomID = a.CustomID");
}

// Keeps only customer-mode visits, the flag value recordVisit writes for CustomerMode.
QString visitFixedWhere() { return QStringLiteral("b.HuifangFlag = 1"); }

} // namespace FollowUp
