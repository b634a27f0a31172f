/*
 * Reads, validates, creates, updates and deletes rows of the Department table, each change inside
 * its own TransactionGuard that commits only after every step has succeeded. create and update
 * trim the text fields, then run the shared checks in checkOrThrow, which throw RuleError for
 * blank input, over-long text, a code another row uses or a dictionary attribute that is gone.
 * remove locks the row, asks deleteRefusal for a reason to keep it, and deletes only when there is
 * none.
 */
#include "staff/DepartmentService.h"
#include "db/DbError.h"
#include "db/RowLock.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "core/TreePaths.h"


namespace DepartmentService {

namespace {

// The column order here is the index order fromRecord reads; a NULL ParentID comes back as 0, the
// value Department uses for a top department.
const QString kColumns = QStringLiteral("DepartID, DepartCode, DepartName, PersonFZR, Telephone, DepartFlag, "
                                        "COALESCE(ParentID, 0), Paths");

Department fromRecord(const QSqlRecord &r)
{
    Department d;
    d.DepartID = r.value(0).toInt();
    d.DepartCode = r.value(1).toString().trimmed();
    d.DepartName = r.value(2).toString().trimmed();
    d.PersonFZR = r.value(3).toString().trimmed();
    d.Telephone = r.value(4).toString().trimmed();
    d.DepartFlag = r.value(5).toInt();
    d.ParentID = r.value(6).toInt();
    d.Paths = r.value(7).toString().trimmed();
    return d;
}

// Only the four text fields are trimmed, so a code typed as " ZB01 " is checked and stored as
// "ZB01".
Department trimmed(const Department &in)
{
    Department d = in;
    d.DepartCode = in.DepartCode.trimmed();
    d.DepartName = in.DepartName.trimmed();
    d.PersonFZR = in.PersonFZR.trimmed();
    d.Telephone = in.Telephone.trimmed();
    return d;
}

// Runs inside the caller's transaction, cheapest checks first. ownId is left out of the
// duplicate-code search, so update does not clash with the row's own code; create passes 0.
void checkOrThrow(const Database &db, const Department &d, int ownId)
{
    if (auto problem = checkInput(d)) throw RuleError(problem->message);
    SchemaCatalog::checkLengths(QStringLiteral("Department"),
                                QVariantMap{{QStringLiteral("DepartCode"), d.DepartCode}, {QStringLiteral("DepartName"), d.DepartName},
                                            {QStringLiteral("PersonFZR"), d.PersonFZR}, {QStringLiteral("Telephone"), d.Telephone}});
    const QVariant other = Sql::scalar(db,
        QStringLiteral("SELECT DepartID FROM Department WHERE DepartCode = ? AND DepartID <> ?"), {d.DepartCode, ownId});
    if (!other.isNull()) throw RuleError(QStringLiteral("部门编码不能相同!"));
    // The attribute must not be deleted from the dictionary meanwhile.
    if (!RowLock::forUse(db, QStringLiteral("SBItemValue"), QStringLiteral("ItemID = 0 AND ValueOrder = ?"), {d.DepartFlag}))
        throw RuleError(QStringLiteral("该部门属性已被删除，请重新选择!"));
}

// Tables whose rows belong to a department. A department with such rows
// keeps its history and cannot be deleted.
const char *const kRecordTables[] = {
    "CustomInfo", "CustomInfo_Xf", "CashCouponInfo", "Tscl", "CarListInfo", "CarFuzhuInfo", "CarRepInfo",
    "StoreGoodsInOut", "ClientYewu", "FinSyInfo", "qtsk", "FinInvoiceInOut", "Workplan", "WorkKaohe",
};

// sqlFromWhere starts at FROM; LIMIT 1 stops at the first match, and a null scalar means no row
// matched.
bool exists(const Database &db, const QString &sqlFromWhere, const QVariantList &binds)
{
    return !Sql::scalar(db, QStringLiteral("SELECT 1 ") + sqlFromWhere + QStringLiteral(" LIMIT 1"), binds).isNull();
}

} // namespace

std::optional<InputProblem> checkInput(const Department &d)
{
    // Trimmed here as well, so a code made only of spaces counts as blank even before create or
    // update trims it.
    if (d.DepartCode.trimmed().isEmpty()) return InputProblem{QStringLiteral("部门编码不能为空"), QStringLiteral("DepartCode")};
    if (d.DepartName.trimmed().isEmpty()) return InputProblem{QStringLiteral("部门名称不能为空"), QStringLiteral("DepartName")};
    if (d.DepartFlag < 0) return InputProblem{QStringLiteral("请选择部门属性"), QStringLiteral("DepartFlag")};
    return std::nullopt;
}

std::optional<Department> load(const Database &db, int departId)
{
    const auto rows = Sql::rows(db, QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM Department WHERE DepartID = ?"),
                                {departId});
    if (rows.isEmpty()) return std::nullopt;
    return fromRecord(rows.first());
}

QVector<Department> loadAll(const Database &db)
{
    QVector<Department> all;
    for (const QSqlRecord &r : Sql::rows(db, QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM Department ORDER BY DepartID")))
        all.append(fromRecord(r));
    return all;
}

int create(const Database &db, int parentId, const Department &input)
{
    const Department d = trimmed(input);
    TransactionGuard tx(db);
    // The checks run after the transaction opens, so the duplicate-code search and the dictionary
    // lock share it with the insert; insertNode gets parentId to write the path.
    checkOrThrow(db, d, 0);
    const int id = int(TreePaths::insertNode(db, TreeTables::Department,
        QStringLiteral("INSERT INTO Department (DepartCode, DepartName, PersonFZR, Telephone, DepartFlag) VALUES (?, ?, ?, ?, ?)"),
        {d.DepartCode, d.DepartName, d.PersonFZR, d.Telephone, d.DepartFlag}, parentId));
    tx.commit();
    return id;
}

void update(const Database &db, int departId, const Department &input)
{
    const Department d = trimmed(input);
    TransactionGuard tx(db);
    checkOrThrow(db, d, departId);
    const int n = Sql::execCount(db,
        QStringLiteral("UPDATE Department SET DepartCode = ?, DepartName = ?, PersonFZR = ?, Telephone = ?, DepartFlag = ? "
                       "WHERE DepartID = ?"),
        {d.DepartCode, d.DepartName, d.PersonFZR, d.Telephone, d.DepartFlag, departId});
    // Zero rows changed means the row was deleted after it was read; throwing leaves the
    // transaction uncommitted.
    if (n == 0) throw RuleError(QStringLiteral("该部门已被删除，无法保存!"));
    tx.commit();
}

QString deleteRefusal(const Database &db, int departId)
{
    // Checks stop at the first hit, so the message names the first reason in this order: child
    // departments, staff, operator data scope, any other data-scope row, then each table in
    // kRecordTables.
    if (TreePaths::childCount(db, TreeTables::Department, departId) > 0)
        return QStringLiteral("该部门下还有下级部门，不能删除!");
    if (exists(db, QStringLiteral("FROM DepartPeson WHERE DepartID = ?"), {departId}))
        return QStringLiteral("该部门下还有人员，不能删除!");
    // The Typeflag = 0 query must come before the unrestricted one below, which would otherwise
    // report an operator's data scope as business data.
    if (exists(db, QStringLiteral("FROM DataGuanxia WHERE DepartID = ? AND Typeflag = 0"), {departId}))
        return QStringLiteral("该部门是操作员的管辖部门，不能删除!");
    if (exists(db, QStringLiteral("FROM DataGuanxia WHERE DepartID = ?"), {departId}))
        return QStringLiteral("该部门已有业务数据，不能删除!");
    for (const char *table : kRecordTables)
        if (exists(db, QStringLiteral("FROM ") + QLatin1String(table) + QStringLiteral(" WHERE DepartID = ?"), {departId}))
            return QStringLiteral("该部门已有业务数据，不能删除!");
    return {};
}

void remove(const Database &db, int departId)
{
    TransactionGuard tx(db);
    // Locked first: no child department, person or data-scope row can be
    // added while the checks run (RowLock.h).
    if (!RowLock::forDelete(db, QStringLiteral("Department"), QStringLiteral("DepartID = ?"), {departId})) return;
    const QString refusal = deleteRefusal(db, departId);
    if (!refusal.isEmpty()) throw RuleError(refusal);
    Sql::exec(db, QStringLiteral("DELETE FROM Department WHERE DepartID = ?"), {departId});
    tx.commit();
}

} // namespace DepartmentService
