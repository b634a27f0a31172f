/*
 * Partner and directory operations over ClientInfo and the TYClient tree: saves, deletes, moves
 * between directories, and the SQL of the partner lists. A save goes save → validate → write;
 * write repeats validate inside its transaction, and a database error from a unique index is
 * turned back into the duplicate-code or duplicate-name message. Each delete locks its row or
 * subtree with RowLock, checks what still refers to it, deletes, commits, and only then calls
 * write_sys_log, so an operation that fails before its commit leaves no log entry. Subtree
 * conditions and new directory paths come from TreePaths over the Directory description.
 */
#include "partners/PartnerService.h"
#include "core/CoreServices.h"
#include "core/DocumentService.h"
#include "core/FilterBuilder.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/References.h"
#include "db/RowLock.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

namespace PartnerService {

// The tree description given to TreePaths: table TYClient keyed by TypeID, with parent in
// ParentID, path in Paths and display name in TypeName.
const TreeTable Directory{"TYClient", "TypeID", "ParentID", "Paths", "TypeName", false};

namespace {

// Module name under which every write_sys_log entry of this file is filed.
const QString kModule = QStringLiteral("往来单位管理");
const QString kDuplicateCode = QStringLiteral("单位编号重复!");
const QString kDuplicateName = QStringLiteral("单位名称重复!");
// Shared by update and existence checks when the partner row was deleted by another session
// between loading and saving.
const QString kGone = QStringLiteral("该记录已不存在，请刷新后再试!");

// Runs before any transaction is opened, so a missing right stops the operation with the caller's
// message and nothing written.
void requireRight(const Database &db, const QString &userId, int right, const QString &message)
{
    if (!Documents::operatorHasRight(db, userId, right)) throw RuleError(message);
}

// Both an invalid and a null QVariant count as no id, so a new record (key QVariant()) is checked
// against every row.
bool hasId(const QVariant &id) { return id.isValid() && !id.isNull(); }

// Another row than `id` holds this value in the column (ClientCode or ClientName).
bool takenByOther(const Database &db, const QString &column, const QString &value, const QVariant &id)
{
    // The column name is spliced into the SQL text, so callers pass only the fixed names
    // ClientCode or ClientName; the value itself is bound.
    const QString sql = QStringLiteral("SELECT ClientID FROM ClientInfo WHERE %1 = ?").arg(column);
    // An existing row excludes itself, e.g. saving partner 7 again with its own code "A01" finds
    // no other holder and passes.
    if (hasId(id)) return !Sql::scalar(db, sql + QStringLiteral(" AND ClientID <> ?"), {value, id}).isNull();
    return !Sql::scalar(db, sql, {value}).isNull();
}

// The directory must exist while a partner is filed in it (locked against
// a concurrent delete of the directory).
void requireDirectory(const Database &db, const QVariant &typeId)
{
    // A null id fails before any lock is tried; a false from RowLock is treated the same as a
    // missing row.
    if (!hasId(typeId) || !RowLock::forUse(db, QStringLiteral("TYClient"), QStringLiteral("TypeID = ?"), {typeId}))
        throw RuleError(QStringLiteral("该目录已不存在，请刷新后再试!"));
}

// Runs inside one TransactionGuard; leaving by an exception drops the guard without commit, so no
// partial insert or update remains.
QVariant write(const Database &db, const std::optional<Record> &loaded, const Record &current, const QString &userId)
{
    const RecordStore store(db, clientInfo());
    TransactionGuard tx(db);
    // The loaded key lets validate skip the partner itself; a new record passes a null id.
    const QVariant id = loaded ? loaded->key() : QVariant();
    validate(db, current, id);
    QVariant key;
    if (!loaded) {
        // Only new rows are filed here; existing rows never change TypeID in this path.
        requireDirectory(db, current.value(QStringLiteral("TypeID")));
        Record row = current;
        // The key is cleared so the store assigns a new ClientID; any id carried in the form is
        // ignored.
        row.setValue(clientInfo().key(), QVariant());
        // A missing kind is stored as NoKind (-1), which kindName shows as "其他".
        if (row.isNull(QStringLiteral("LeixingFlag"))) row.setValue(QStringLiteral("LeixingFlag"), int(NoKind));
        key = store.insert(row);
    } else {
        // changedFrom yields the columns whose values differ from the loaded record; only those
        // are written.
        QStringList changed = current.changedFrom(*loaded);
        changed.removeAll(QStringLiteral("TypeID"));   // moved only by "更换目录"
        key = loaded->key();
        if (!changed.isEmpty()) {
            // Zero rows updated means the partner was deleted meanwhile.
            if (store.update(current, changed) == 0) throw RuleError(kGone);
        } else if (Sql::scalar(db, QStringLiteral("SELECT ClientID FROM ClientInfo WHERE ClientID = ?"), {key}).isNull()) {
            throw RuleError(kGone);
        }
    }
    // The log is written after the commit; if logging throws, the partner is already saved.
    tx.commit();
    const QString what = loaded ? QStringLiteral("修改") : QStringLiteral("新增");
    write_sys_log(db, userId, kModule,
                  what + QStringLiteral("往来单位 ") + current.text(QStringLiteral("ClientCode")) + QLatin1Char(' ')
                      + current.text(QStringLiteral("ClientName")));
    return key;
}

} // namespace

const TableDef &clientInfo()
{
    using T = ColumnType;
    // Built once on the first call and shared by every caller for the rest of the run.
    static const TableDef def(QStringLiteral("ClientInfo"), QStringLiteral("ClientID"),
        {
            {QStringLiteral("ClientID"), T::Integer, 0, QString()},
            {QStringLiteral("TypeID"), T::Integer, 0, QStringLiteral("目录")},
            {QStringLiteral("ClientCode"), T::Text, 30, QStringLiteral("单位编号")},
            {QStringLiteral("ClientName"), T::Text, 100, QStringLiteral("单位名称")},
            {QStringLiteral("LeixingFlag"), T::Integer, 0, QStringLiteral("单位类型")},
            {QStringLiteral("Connector"), T::Text, 50, QStringLiteral("联系人")},
            {QStringLiteral("TelePhone"), T::Text, 50, QStringLiteral("联系电话")},
            {QStringLiteral("MobilePhone"), T::Text, 50, QStringLiteral("手机号码")},
            {QStringLiteral("Address"), T::Text, 200, QStringLiteral("联系地址")},
            {QStringLiteral("Fax"), T::Text, 50, QStringLiteral("传真号码")},
            {QStringLiteral("Email"), T::Text, 100, QStringLiteral("Email")},
            {QStringLiteral("KaihuBank"), T::Text, 100, QStringLiteral("开户银行")},
            {QStringLiteral("KaihuBankCode"), T::Text, 50, QStringLiteral("银行帐号")},
            {QStringLiteral("XyMoneys"), T::Money, 0, QStringLiteral("信用额度")},
            {QStringLiteral("Chaoqi"), T::Decimal, 0, QStringLiteral("信用天数")},
            {QStringLiteral("Notes"), T::Text, 0, QStringLiteral("备注")},
        });
    return def;
}

const QStringList &kindNames()
{
    // The order is the LeixingFlag value (Supplier 0 … Other 4); kindNameSql repeats the same
    // mapping in SQL, so the two must be changed together.
    static const QStringList names{QStringLiteral("供应商"), QStringLiteral("门店"), QStringLiteral("保养公司"),
                                   QStringLiteral("充电站"), QStringLiteral("其他")};
    return names;
}

QString kindName(int leixingFlag)
{
    // Out-of-range values fall back to Other, e.g. 2 → "保养公司", while 4, -1 or 9 → "其他".
    return leixingFlag >= Supplier && leixingFlag <= Charging ? kindNames().at(leixingFlag) : kindNames().at(Other);
}

int kindFromText(const QString &text)
{
    // Only a trimmed exact match counts: " 充电站 " → 3, "其他" → 4, an empty or unknown text → Store
    // (1).
    const int i = int(kindNames().indexOf(text.trimmed()));
    return i >= 0 ? i : int(Store);
}

QString kindNameSql(const QString &alias)
{
    // The alias is spliced into the text; any LeixingFlag outside 0..3, NULL included, falls into
    // ELSE '其他'.
    return QStringLiteral("(CASE %1.LeixingFlag WHEN 0 THEN '供应商' WHEN 1 THEN '门店' WHEN 2 THEN '保养公司' "
                          "WHEN 3 THEN '充电站' ELSE '其他' END)")
        .arg(alias);
}

// ---------------------------------------------------------------- directories

QVector<TreeRow> directories(const Database &db) { return TreePaths::rows(db, Directory); }

static QString directoryName(const QString &name)
{
    // Trimmed so the stored name has no surrounding blanks; a blank name raises InputError naming
    // TypeName for the form to point at.
    const QString n = name.trimmed();
    if (n.isEmpty()) throw InputError(QStringLiteral("目录名称不能为空!"), QStringLiteral("TypeName"));
    // Checked against TYClient's declared column lengths before anything is written.
    SchemaCatalog::checkLengths(QStringLiteral("TYClient"), QVariantMap{{QStringLiteral("TypeName"), n}});
    return n;
}

qint64 TypeInsProc(const Database &db, const QString &name, qint64 parentId)
{
    // directoryName runs while the arguments are built, so a blank name throws before insertNode
    // touches the database.
    return TreePaths::insertNode(db, Directory, QStringLiteral("INSERT INTO TYClient (TypeName) VALUES (?)"),
                                 {directoryName(name)}, parentId);
}

void renameDirectory(const Database &db, qint64 typeId, const QString &name)
{
    // The new name is validated first; zero rows updated means the directory was deleted
    // meanwhile.
    if (Sql::execCount(db, QStringLiteral("UPDATE TYClient SET TypeName = ? WHERE TypeID = ?"), {directoryName(name), typeId}) == 0)
        throw RuleError(QStringLiteral("该目录已不存在，请刷新后再试!"));
}

QString directoryDeleteRefusal(const Database &db, qint64 typeId)
{
    // c matches the directories below typeId; the extra "OR TypeID = ?" adds the directory itself.
    const TreePaths::Condition c = TreePaths::subtree(Directory, QStringLiteral("TypeID"), typeId);
    const bool held = !Sql::scalar(db, QStringLiteral("SELECT ClientID FROM ClientInfo WHERE (") + c.sql
                                           + QStringLiteral(" OR TypeID = ?) LIMIT 1"),
                                   {c.bind, typeId})
                           .isNull();
    // LIMIT 1 because only existence matters, not how many partners are filed there.
    return held ? QStringLiteral("本目录下面有客户数据，不能删除！") : QString();
}

bool removeDirectory(const Database &db, qint64 typeId, const QString &userId)
{
    // Read inside the transaction but logged after it, once the delete has committed.
    QString name;
    {
        TransactionGuard tx(db);
        // Every directory of the subtree is locked first: a partner being
        // filed in any of them meanwhile waits, or makes this refuse.
        const TreePaths::Condition c = TreePaths::subtree(Directory, QStringLiteral("TypeID"), typeId);
        // False when the directory itself cannot be locked; leaving the scope without commit drops
        // the transaction and the caller sees nothing deleted.
        if (!RowLock::forDelete(db, QStringLiteral("TYClient"), QStringLiteral("TypeID = ?"), {typeId})) return false;
        // Its result is ignored: a directory without sub-directories locks nothing here and is
        // still deleted.
        RowLock::forDelete(db, QStringLiteral("TYClient"), c.sql, {c.bind});
        // Checked only after both locks, so no partner can be filed in the subtree between this
        // check and the delete.
        if (const QString refusal = directoryDeleteRefusal(db, typeId); !refusal.isEmpty()) throw RuleError(refusal);
        name = Sql::scalar(db, QStringLiteral("SELECT TypeName FROM TYClient WHERE TypeID = ?"), {typeId}).toString();
        // One statement removes the whole subtree, e.g. directory 3 with children 8 and 9 deletes
        // all three rows.
        Sql::exec(db, QStringLiteral("DELETE FROM TYClient WHERE ") + c.sql + QStringLiteral(" OR TypeID = ?"), {c.bind, typeId});
        tx.commit();
    }
    write_sys_log(db, userId, kModule, QStringLiteral("删除往来单位目录 ") + name);
    return true;
}

// ---------------------------------------------------------------- partners

void validate(const Database &db, const Record &p, const QVariant &id)
{
    // Trimmed here as well, so a direct call with untrimmed texts gives the same results as save.
    const QString code = p.text(QStringLiteral("ClientCode")).trimmed();
    const QString name = p.text(QStringLiteral("ClientName")).trimmed();
    // Checks run code first, then name, so a record with both an empty code and an empty name
    // reports "单位编号不能为空!".
    if (code.isEmpty()) throw InputError(QStringLiteral("单位编号不能为空!"), QStringLiteral("ClientCode"));
    if (takenByOther(db, QStringLiteral("ClientCode"), code, id)) throw InputError(kDuplicateCode, QStringLiteral("ClientCode"));
    if (name.isEmpty()) throw InputError(QStringLiteral("单位名称不能为空!"), QStringLiteral("ClientName"));
    if (takenByOther(db, QStringLiteral("ClientName"), name, id)) throw InputError(kDuplicateName, QStringLiteral("ClientName"));
}

QVariant save(const Database &db, const std::optional<Record> &loaded, const Record &current, const QString &userId)
{
    // Only changes of an existing partner need RightEditBase; adding one is not checked here.
    if (loaded) requireRight(db, userId, RightEditBase, QStringLiteral("没有修改基础资料权限！"));
    // The trimmed copy is what validate compares and what write stores, so " A01 " and "A01" count
    // as the same code.
    const Record row = current.trimmedTexts();
    const QVariant id = loaded ? loaded->key() : QVariant();
    validate(db, row, id);
    // Length checks follow validate, so empty and duplicate messages take precedence.
    SchemaCatalog::checkLengths(row);
    try {
        return write(db, loaded, row, userId);
    } catch (const RuleError &) {
        throw;
    } catch (const DbError &) {
        // A unique index refused the code or the name: another workstation
        // saved it after our check. Anything else stays the database's error.
        if (takenByOther(db, QStringLiteral("ClientCode"), row.text(QStringLiteral("ClientCode")), id))
            throw InputError(kDuplicateCode, QStringLiteral("ClientCode"));
        if (takenByOther(db, QStringLiteral("ClientName"), row.text(QStringLiteral("ClientName")), id))
            throw InputError(kDuplicateName, QStringLiteral("ClientName"));
        throw;
    }
}

QStringList references(const Database &db, qint64 clientId)
{
    // When the partner is already gone the name binds as null, and the name comparisons, using =,
    // match no row.
    const QVariant name = Sql::scalar(db, QStringLiteral("SELECT ClientName FROM ClientInfo WHERE ClientID = ?"), {clientId});
    // Vehicles name their maker, and vehicle documents their maintenance
    // company or charging station, by the partner's name.
    return References::found(
        db,
        {
            {"SELECT 1 FROM CarListInfo WHERE ClientID = :id OR CarPmtype = :name LIMIT 1", "车辆"},
            {"SELECT 1 FROM CarFuzhuInfo WHERE DanjuType = 3 AND DanLianxiName = :name LIMIT 1", "维修保养记录"},
            {"SELECT 1 FROM CarFuzhuInfo WHERE DanjuType = 4 AND DanLianxiName = :name LIMIT 1", "充电记录"},
            {"SELECT 1 FROM StoreGoodsInOut WHERE ClientID = :id LIMIT 1", "出入库单据"},
            {"SELECT 1 FROM ClientYewu WHERE ClientID = :id LIMIT 1", "往来业务"},
            {"SELECT 1 FROM FinSyInfo WHERE ClientID = :id LIMIT 1", "收支流水"},
            {"SELECT 1 FROM qtsk WHERE ClientID = :id LIMIT 1", "其他收支单据"},
            {"SELECT 1 FROM FinInvoiceInOut WHERE ClientID = :id LIMIT 1", "发票"},
        },
        {{QStringLiteral("id"), clientId}, {QStringLiteral("name"), name}});
}

bool remove(const Database &db, qint64 clientId, const QString &userId)
{
    // Checked before the transaction, so a user without the right gets the message without any
    // lock being taken.
    requireRight(db, userId, RightDeleteBase, QStringLiteral("没有删除基础资料权限！"));
    QString code, name;
    {
        TransactionGuard tx(db);
        // False when the row cannot be locked; nothing is deleted and no log is written.
        if (!RowLock::forDelete(db, QStringLiteral("ClientInfo"), QStringLiteral("ClientID = ?"), {clientId})) return false;
        const QStringList refs = references(db, clientId);
        if (!refs.isEmpty())
            throw RuleError(QStringLiteral("该往来单位已有%1，不能删除!").arg(refs.join(QStringLiteral("、"))));
        // Code and name are read before the delete only for the log line.
        const auto row = Sql::rows(db, QStringLiteral("SELECT ClientCode, ClientName FROM ClientInfo WHERE ClientID = ?"), {clientId});
        if (!row.isEmpty()) {
            code = row.first().value(0).toString().trimmed();
            name = row.first().value(1).toString().trimmed();
        }
        Sql::exec(db, QStringLiteral("DELETE FROM ClientInfo WHERE ClientID = ?"), {clientId});
        tx.commit();
    }
    write_sys_log(db, userId, kModule, QStringLiteral("删除往来单位 %1 %2").arg(code, name));
    return true;
}

int moveToDirectory(const Database &db, const QList<qint64> &clientIds, qint64 typeId, const QString &userId)
{
    // Counts rows actually updated; an id that no longer exists adds 0, so the result can be less
    // than clientIds.size().
    int moved = 0;
    QString directory;
    {
        TransactionGuard tx(db);
        // A missing directory throws before any update, so none of the partners move.
        requireDirectory(db, typeId);
        directory = Sql::scalar(db, QStringLiteral("SELECT TypeName FROM TYClient WHERE TypeID = ?"), {typeId}).toString();
        for (qint64 id : clientIds)
            moved += Sql::execCount(db, QStringLiteral("UPDATE ClientInfo SET TypeID = ? WHERE ClientID = ?"), {typeId, id});
        tx.commit();
    }
    // Logged even when no row moved, with the count shown as 0.
    write_sys_log(db, userId, kModule, QStringLiteral("往来单位移到目录 %1，共%2条").arg(directory).arg(moved));
    return moved;
}

// ---------------------------------------------------------------- lists

QString listSelect()
{
    // LeixingFlagName is computed in SQL so the lists show the kind text without a lookup of their
    // own.
    return QStringLiteral("SELECT a.*, ") + kindNameSql(QStringLiteral("a")) + QStringLiteral(" AS LeixingFlagName FROM ClientInfo a");
}

Built directoryList(qint64 typeId)
{
    return {listSelect() + QStringLiteral(" WHERE a.TypeID = ? ORDER BY a.ClientCode"), {typeId}};
}

Built pickerList(const Database &db, const QList<int> &kinds, const QString &text)
{
    FilterBuilder f(db.dialect());
    // An empty kinds list adds no kind condition at all, so every kind is listed.
    if (!kinds.isEmpty()) {
        QStringList marks;
        QVariantList binds;
        // One placeholder per kind, e.g. kinds {0, 3} give "a.LeixingFlag IN (?,?)" with binds 0
        // and 3.
        for (int k : kinds) {
            marks << QStringLiteral("?");
            binds << k;
        }
        f.add(QStringLiteral("a.LeixingFlag IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), binds);
    }
    f.contains({QStringLiteral("a.ClientCode"), QStringLiteral("a.ClientName"), QStringLiteral("a.Connector"),
                QStringLiteral("a.TelePhone"), QStringLiteral("a.MobilePhone")},
               text);
    // The fixed "WHERE 1 = 1" gives the builder's conditions a WHERE to join onto, so the SQL
    // stays valid when no condition was added.
    return {listSelect() + QStringLiteral(" WHERE 1 = 1") + f.where() + QStringLiteral(" ORDER BY a.ClientName"), f.binds()};
}

} // namespace PartnerService
