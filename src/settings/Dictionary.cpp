/*
 * Maintains the values of the numbered code lists and refuses to delete values that documents
 * still use. kUseColumns maps each category to the document columns that store its values, either
 * by ValueOrder or by text. uses walks that table, counts matching rows and groups them by
 * document kind for describeUses. Adding and changing check that the text is unique within its
 * category inside a transaction, and deleteValue locks the value row before looking for uses.
 */
#include "settings/Dictionary.h"
#include "db/DbError.h"
#include "db/RowLock.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QSqlRecord>

namespace Dictionary {

namespace {

// Columns that keep dictionary values, by category. Names are fixed here.
struct UseColumn {
    // The SBItem category whose values this column stores.
    int itemId;
    const char *table;
    const char *column;
    // True when the column stores the value's text, false when it stores its ValueOrder.
    bool byText;
    const char *extraWhere;   // fixed fragment or nullptr
    // Document kind shown to the user; uses sums entries that share this and byText.
    const char *what;
};

// Several entries may share an itemId. Category 4, for example, is stored by number in
// CarListInfo.CarType and by text in CarRepInfo.CarPmtype. For an unlisted category, uses returns
// an empty list.
const UseColumn kUseColumns[] = {
    {0, "Department", "DepartFlag", false, nullptr, "部门"},
    {1, "CarRepInfo", "ZhengjianType", true, nullptr, "租赁单"},
    {2, "DepartPeson", "C_dutyS", false, nullptr, "人员信息"},
    {3, "DepartPeson", "C_duty", false, nullptr, "人员信息"},
    {4, "CarListInfo", "CarType", false, nullptr, "车辆档案"},
    {4, "CarRepInfo", "CarPmtype", true, nullptr, "租赁单"},
    {5, "CarListInfo", "CarYanse", true, nullptr, "车辆档案"},
    {6, "CarListInfo", "RanyouType", false, nullptr, "车辆档案"},
    {6, "CarRepInfo", "RanyouType", true, nullptr, "租赁单"},
    {8, "qtsk", "SKtite", true, "InOutType = 0", "其他收入"},
    {9, "qtsk", "SKtite", true, "InOutType = 1", "其他费用"},
    {10, "qtsk", "Danjutype", false, nullptr, "收支单据"},
    {11, "qtsk", "SKtype", false, nullptr, "收支单据"},
    {12, "YansecimaKf", "Zuflag", false, nullptr, "库房"},
    {13, "YansecimaKf", "Zuflag", false, nullptr, "库房"},
    {13, "CarRepInfo", "InfoCome", true, nullptr, "租赁单"},
    {14, "CarFuzhuInfo", "RanyouType", false, nullptr, "维修保养"},
    {19, "CarListInfo", "ChuliFlag", false, nullptr, "车辆清理"},
    {20, "qtsk", "SKtite", true, "InOutType = 2", "费用申请"},
    {21, "qtsk", "SKtite", true, "InOutType = 3", "费用报销"},
    {22, "Workplan", "JihuaType", false, nullptr, "工作计划"},
    {23, "Workplan", "ResultFlag", false, nullptr, "工作计划"},
    {24, "WorkKaohe", "WorkTimeDuan", false, nullptr, "加班请假"},
    {25, "WorkKaohe", "WorkDayType", false, nullptr, "加班请假"},
    {27, "CarRepInfo_Change", "GenTite", true, nullptr, "租赁跟踪"},
    {30, "CarListInfo", "CarAdder", true, nullptr, "车辆档案"},
};

const QString kDuplicate = QStringLiteral("数据重复，请重新输入!");

// exceptOrder excludes the value being changed; addValue passes -1, a number it never assigns, so
// every existing value counts.
bool textTaken(const Database &db, int itemId, const QString &text, int exceptOrder)
{
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM SBItemValue WHERE ItemID = ? AND SBValues = ? AND ValueOrder <> ?"),
                       {itemId, text, exceptOrder})
               .toInt()
        > 0;
}

} // namespace

QVector<Category> categories(const Database &db)
{
    QVector<Category> out;
    for (const QSqlRecord &r : Sql::rows(db, QStringLiteral("SELECT ItemID, ItemName FROM SBItem ORDER BY ItemID")))
        out.push_back({r.value(0).toInt(), r.value(1).toString().trimmed()});
    return out;
}

QVector<Value> values(const Database &db, int itemId)
{
    QVector<Value> out;
    for (const QSqlRecord &r : Sql::rows(db, QStringLiteral("SELECT ValueOrder, SBValues, ValueFlags FROM SBItemValue WHERE ItemID = ? "
                                                            "ORDER BY ValueOrder"),
                                         {itemId}))
        out.push_back({r.value(0).toInt(), r.value(1).toString().trimmed(), r.value(2).toInt()});
    return out;
}

int addValue(const Database &db, int itemId, const QString &text)
{
    const QString t = text.trimmed();
    // A blank text adds nothing and returns 0, whereas changeValue refuses blank text with an
    // error.
    if (t.isEmpty()) return 0;
    SchemaCatalog::checkLengths(QStringLiteral("SBItemValue"), QVariantMap{{QStringLiteral("SBValues"), t}});
    TransactionGuard tx(db);
    if (textTaken(db, itemId, t, -1)) throw RuleError(kDuplicate);
    // Number and row in one statement, so two workstations cannot take the
    // same number; the number reported is the one the row received.
    const int order = int(Sql::insertId(db, QStringLiteral("INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues, ValueFlags) "
                                                           "SELECT ?, COALESCE(MAX(ValueOrder), 0) + 1, ?, 3 FROM SBItemValue WHERE ItemID = ?"),
                                        {itemId, t, itemId}, QStringLiteral("ValueOrder")));
    tx.commit();
    return order;
}

void changeValue(const Database &db, int itemId, int valueOrder, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) throw RuleError(QStringLiteral("数据内容不能为空!"));
    SchemaCatalog::checkLengths(QStringLiteral("SBItemValue"), QVariantMap{{QStringLiteral("SBValues"), t}});
    TransactionGuard tx(db);
    if (textTaken(db, itemId, t, valueOrder)) throw RuleError(kDuplicate);
    // Zero rows updated means the value was deleted after it was listed.
    if (Sql::execCount(db, QStringLiteral("UPDATE SBItemValue SET SBValues = ? WHERE ItemID = ? AND ValueOrder = ?"),
                       {t, itemId, valueOrder})
        == 0)
        throw RuleError(QStringLiteral("该数据已不存在，请刷新后再试!"));
    tx.commit();
}

QVector<Use> uses(const Database &db, int itemId, int valueOrder)
{
    QVector<Use> out;
    QVariant text;
    for (const UseColumn &u : kUseColumns) {
        if (u.itemId != itemId) continue;
        // ValueOrder is the default key; text-keyed columns compare against the value's trimmed
        // text instead.
        QVariant key = valueOrder;
        if (u.byText) {
            // The text is fetched at the first text-keyed column and reused for later ones.
            if (!text.isValid())
                text = Sql::scalar(db, QStringLiteral("SELECT SBValues FROM SBItemValue WHERE ItemID = ? AND ValueOrder = ?"),
                                   {itemId, valueOrder});
            // When the value has no text row, text-keyed columns are skipped rather than matched.
            if (text.isNull()) continue;
            key = text.toString().trimmed();
        }
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(u.table), QLatin1String(u.column));
        if (u.extraWhere) sql += QStringLiteral(" AND ") + QLatin1String(u.extraWhere);
        const int n = Sql::scalar(db, sql, {key}).toInt();
        // Columns with no rows add no entry, so an unused value gives an empty list.
        if (n <= 0) continue;
        bool merged = false;
        // 2 rows in one number-keyed 车辆档案 column and 3 in another merge into a single entry with
        // rows 5.
        for (Use &e : out)
            if (e.what == QLatin1String(u.what) && e.byText == u.byText) {
                e.rows += n;
                merged = true;
            }
        if (!merged) out.push_back({QString::fromUtf8(u.what), n, u.byText});
    }
    return out;
}

QString describeUses(const QVector<Use> &list)
{
    QStringList parts;
    for (const Use &u : list) parts << u.what + QLatin1Char(' ') + QString::number(u.rows) + QStringLiteral(" 条");
    // An empty list gives an empty string.
    return parts.join(QStringLiteral("、"));
}

void deleteValue(const Database &db, int itemId, int valueOrder)
{
    TransactionGuard tx(db);
    // Locked first: a record taking the value meanwhile (it locks the value
    // with RowLock::forUse) waits, or makes this refuse.
    if (!RowLock::forDelete(db, QStringLiteral("SBItemValue"), QStringLiteral("ItemID = ? AND ValueOrder = ?"), {itemId, valueOrder}))
        return;
    const QVector<Use> list = uses(db, itemId, valueOrder);
    // The message lists every use, for example "该数据已被使用（车辆档案 2 条），不能删除!".
    if (!list.isEmpty())
        throw RuleError(QStringLiteral("该数据已被使用（") + describeUses(list) + QStringLiteral("），不能删除!"));
    Sql::exec(db, QStringLiteral("DELETE FROM SBItemValue WHERE ItemID = ? AND ValueOrder = ?"), {itemId, valueOrder});
    tx.commit();
}

} // namespace Dictionary
