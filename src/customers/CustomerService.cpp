/*
 * Holds the customer and customer-type rules that sit between the screens and the database. save
 * checks the right, validates the record, then write inserts or updates it in one transaction and
 * checks the code for duplicates again. A database error turns back into the duplicate-code
 * message when the code proves taken. remove locks the row, refuses when other tables reference
 * the customer, deletes its pictures and the row, then logs. saveType and removeType do the same
 * for CustomInfo_Type rows, where TypeFlag tells customer types from gifts.
 */
#include "customers/CustomerService.h"
#include "core/CoreServices.h"
#include "core/DocumentService.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/References.h"
#include "db/RowLock.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

namespace CustomerService {

namespace {

const QString kCustomer = QStringLiteral("CustomInfo");
const QString kDuplicateCode = QStringLiteral("客户编号重复!");
// Right numbers checked before changing or deleting type rows.
constexpr int kEditBase = 104040;
constexpr int kDeleteBase = 104050;

// A null value or one made only of spaces counts as blank.
bool blank(const Record &r, const QString &column) { return r.value(column).toString().trimmed().isEmpty(); }

QString codeOf(const Record &r) { return r.text(QStringLiteral("CustomCode")).trimmed(); }

// True when another customer already holds this code; with no valid id, as for a new record, any
// customer with the code counts.
bool codeTakenByOther(const Database &db, const QString &code, const QVariant &id)
{
    if (id.isValid() && !id.isNull())
        return !Sql::scalar(db, QStringLiteral("SELECT CustomID FROM CustomInfo WHERE CustomCode = ? AND CustomID <> ?"),
                            {code, id})
                    .isNull();
    return !Sql::scalar(db, QStringLiteral("SELECT CustomID FROM CustomInfo WHERE CustomCode = ?"), {code}).isNull();
}

// A missing right becomes a RuleError carrying the message, which save and saveType rethrow
// unchanged.
void requireRight(const Database &db, const QString &userId, int right, const QString &message)
{
    if (!Documents::operatorHasRight(db, userId, right)) throw RuleError(message);
}

// A null balance counts as zero, so a difference can be taken.
Money moneyOrZero(const Record &r, const QString &column) { return r.isNull(column) ? Money() : r.money(column); }

// Inserts or updates; see save().
QVariant write(const Database &db, const std::optional<Record> &loaded, const Record &current, const QString &userId)
{
    // The guard is opened before the duplicate check, so the check and the write happen in the
    // same transaction; a throw anywhere below skips the commit at the end.
    const RecordStore store(db, customInfo());
    TransactionGuard tx(db);
    const QVariant id = loaded ? loaded->key() : QVariant();
    if (codeTakenByOther(db, codeOf(current), id)) throw InputError(kDuplicateCode, QStringLiteral("CustomCode"));

    QVariant key;
    // New record: the key is cleared for the store to assign, the operator becomes InputMan, and
    // missing current balances start at zero.
    if (!loaded) {
        Record row = current;
        row.setValue(customInfo().key(), QVariant());
        row.setValue(QStringLiteral("InputMan"), userId);
        row.setValue(QStringLiteral("InPutDate"), QVariant());   // the database's time
        if (row.isNull(QStringLiteral("DanMoneys"))) row.setValue(QStringLiteral("DanMoneys"), QVariant::fromValue(Money()));
        if (row.isNull(QStringLiteral("DanJifen"))) row.setValue(QStringLiteral("DanJifen"), QVariant::fromValue(Money()));
        key = store.insert(row);
    } else {
        // Update: only changed columns are written, once the ones this operator may not change, or
        // this path never writes, are dropped.
        const FieldRights rights = fieldRights(db, userId);
        QStringList changed = current.changedFrom(*loaded);
        // Never written by this window.
        changed.removeAll(QStringLiteral("InputMan"));
        changed.removeAll(QStringLiteral("InPutDate"));
        changed.removeAll(QStringLiteral("msgflag"));
        // Without the code right, a changed code is kept as it was, with no error.
        if (!rights.code) changed.removeAll(QStringLiteral("CustomCode"));
        QStringList relative;
        // Without the balances right, every balance column is dropped. With it, DanJifen and
        // DanMoneys go to relative and are added as a difference instead of overwritten: loaded
        // DanMoneys is 100 and edited to 150 while another station raised it to 120, so the delta
        // 50 makes it 170.
        for (const QString &c : balanceColumns()) {
            if (!changed.contains(c)) continue;
            if (!rights.balances || relativeColumns().contains(c)) changed.removeAll(c);
            if (rights.balances && relativeColumns().contains(c)) relative << c;
        }
        key = loaded->key();
        // Zero rows updated means the customer was deleted meanwhile.
        if (!changed.isEmpty() && store.update(current, changed) == 0)
            throw RuleError(QStringLiteral("该记录已不存在，请刷新后再试!"));
        for (const QString &c : relative) {
            const Money delta = moneyOrZero(current, c) - moneyOrZero(*loaded, c);
            // Column names come from the fixed list above.
            if (Sql::execCount(db, QStringLiteral("UPDATE CustomInfo SET %1 = COALESCE(%1, 0) + ? WHERE CustomID = ?").arg(c),
                               {QVariant::fromValue(delta), key})
                == 0)
                throw RuleError(QStringLiteral("该记录已不存在，请刷新后再试!"));
        }
        // With nothing to write, this existence check alone reports a customer deleted meanwhile.
        if (changed.isEmpty() && relative.isEmpty()
            && Sql::scalar(db, QStringLiteral("SELECT CustomID FROM CustomInfo WHERE CustomID = ?"), {key}).isNull())
            throw RuleError(QStringLiteral("该记录已不存在，请刷新后再试!"));
    }
    tx.commit();
    return key;
}

} // namespace

// Column list of CustomInfo, built once on first call; write uses its key column for clearing the
// key on insert and hands the whole definition to RecordStore.
const TableDef &customInfo()
{
    using T = ColumnType;
    static const TableDef def(QStringLiteral("CustomInfo"), QStringLiteral("CustomID"),
        {
            {QStringLiteral("CustomID"), T::Integer, 0, QString()},
            {QStringLiteral("CustomCode"), T::Text, 30, QStringLiteral("客户编号")},
            {QStringLiteral("CustomName"), T::Text, 100, QStringLiteral("客户名称")},
            {QStringLiteral("CustomType"), T::Integer, 0, QStringLiteral("客户类型")},
            {QStringLiteral("CustomSex"), T::Text, 4, QStringLiteral("性别")},
            {QStringLiteral("DepartID"), T::Integer, 0, QStringLiteral("部门")},
            {QStringLiteral("CustomTel"), T::Text, 50, QStringLiteral("电话")},
            {QStringLiteral("CustomByTel"), T::Text, 50, QStringLiteral("备用电话")},
            {QStringLiteral("CustomAdder"), T::Text, 200, QStringLiteral("客户地址")},
            {QStringLiteral("QQ"), T::Text, 30, QStringLiteral("QQ")},
            {QStringLiteral("Weixin"), T::Text, 50, QStringLiteral("微信")},
            {QStringLiteral("Email"), T::Text, 100, QStringLiteral("Email")},
            {QStringLiteral("Zhengjian"), T::Text, 50, QStringLiteral("证件名称")},
            {QStringLiteral("ZhengjianCode"), T::Text, 50, QStringLiteral("证件号码")},
            {QStringLiteral("BirthDate"), T::Date, 0, QStringLiteral("生日")},
            {QStringLiteral("CustomGs"), T::Text, 100, QStringLiteral("公司名称")},
            {QStringLiteral("Faren"), T::Text, 50, QStringLiteral("法人代表")},
            {QStringLiteral("GSRegCode"), T::Text, 50, QStringLiteral("注册编号")},
            {QStringLiteral("Zhucezhijin"), T::Text, 50, QStringLiteral("注册资金")},
            {QStringLiteral("GSChuZhenCode"), T::Text, 50, QStringLiteral("传真号码")},
            {QStringLiteral("GSBankInfo"), T::Text, 100, QStringLiteral("银行账户")},
            {QStringLiteral("GSAdder"), T::Text, 200, QStringLiteral("公司地址")},
            {QStringLiteral("JszCode"), T::Text, 50, QStringLiteral("介绍人员")},
            {QStringLiteral("DanbaoRen"), T::Text, 50, QStringLiteral("担保人")},
            {QStringLiteral("DanbaoSex"), T::Text, 4, QStringLiteral("担保人性别")},
            {QStringLiteral("DanbaoTel"), T::Text, 50, QStringLiteral("担保人电话")},
            {QStringLiteral("DanbaoAdder"), T::Text, 200, QStringLiteral("担保人地址")},
            {QStringLiteral("DanbaoGs"), T::Text, 100, QStringLiteral("担保人公司")},
            {QStringLiteral("DanbaoZJ"), T::Text, 50, QStringLiteral("担保人证件")},
            {QStringLiteral("DanbaoZJCode"), T::Text, 50, QStringLiteral("担保人证件号码")},
            {QStringLiteral("DisCount"), T::Decimal, 0, QStringLiteral("折扣")},
            {QStringLiteral("InitJifen"), T::Decimal, 0, QStringLiteral("初始积分")},
            {QStringLiteral("DanJifen"), T::Decimal, 0, QStringLiteral("当前积分")},
            {QStringLiteral("InitMoneys"), T::Money, 0, QStringLiteral("初始金额")},
            {QStringLiteral("DanMoneys"), T::Money, 0, QStringLiteral("当前金额")},
            {QStringLiteral("CustomFlag"), T::Flags, 0, QStringLiteral("状态")},
            {QStringLiteral("Notes"), T::Text, 0, QStringLiteral("备注")},
            {QStringLiteral("msgflag"), T::Flags, 0, QString()},
            {QStringLiteral("InputMan"), T::Text, 30, QString()},
            {QStringLiteral("InPutDate"), T::DateTime, 0, QStringLiteral("制单日期")},
        });
    return def;
}

// Shared by customer types and gifts; for gifts, TypeDis and TypeJifen hold the value and the
// needed points, as typeCaptions shows.
const TableDef &customInfoType()
{
    using T = ColumnType;
    static const TableDef def(QStringLiteral("CustomInfo_Type"), QStringLiteral("CustomType"),
        {
            {QStringLiteral("CustomType"), T::Integer, 0, QString()},
            {QStringLiteral("TypeName"), T::Text, 50, QStringLiteral("类型名称")},
            {QStringLiteral("TypeDis"), T::Decimal, 0, QStringLiteral("默认折扣")},
            {QStringLiteral("TypeJifen"), T::Decimal, 0, QStringLiteral("每消费1元积分")},
            {QStringLiteral("TypeNote"), T::Text, 255, QStringLiteral("说明")},
            {QStringLiteral("TypeFlag"), T::Flags, 0, QString()},
        });
    return def;
}

// The columns that write guards with the balances right.
const QStringList &balanceColumns()
{
    static const QStringList c{QStringLiteral("DisCount"), QStringLiteral("InitJifen"), QStringLiteral("DanJifen"),
                               QStringLiteral("InitMoneys"), QStringLiteral("DanMoneys")};
    return c;
}

// The subset of balanceColumns that write applies as a difference rather than overwriting.
const QStringList &relativeColumns()
{
    static const QStringList c{QStringLiteral("DanJifen"), QStringLiteral("DanMoneys")};
    return c;
}

FieldRights fieldRights(const Database &db, const QString &userId)
{
    return {Documents::operatorHasRight(db, userId, RightBalances), Documents::operatorHasRight(db, userId, RightCode)};
}

// Throws on the first failure in this order: code blank, code taken, then name, type, telephone or
// department blank; the offending column goes with the error.
void validate(const Database &db, const Record &c, const QVariant &id)
{
    const auto need = [&](const QString &column, const QString &message) {
        if (blank(c, column)) throw InputError(message, column);
    };
    need(QStringLiteral("CustomCode"), QStringLiteral("客户编号不能为空!"));
    if (codeTakenByOther(db, codeOf(c), id)) throw InputError(kDuplicateCode, QStringLiteral("CustomCode"));
    need(QStringLiteral("CustomName"), QStringLiteral("客户名称不能为空!"));
    need(QStringLiteral("CustomType"), QStringLiteral("客户类型不能为空!"));
    need(QStringLiteral("CustomTel"), QStringLiteral("客户电话不能为空!"));
    need(QStringLiteral("DepartID"), QStringLiteral("部门不能为空!"));
}

// Validation runs before write opens anything. The code is checked again inside write's
// transaction, and a third time after a database error.
QVariant save(const Database &db, const std::optional<Record> &loaded, const Record &current, const QString &userId,
              Origin origin)
{
    // Only a new record from the import needs RightAdd; every other save, including a new record
    // from the form, needs RightChange.
    const int right = origin == Origin::Import && !loaded ? int(RightAdd) : int(RightChange);
    requireRight(db, userId, right, QStringLiteral("你没有保存客户资料的权限!"));
    // Validation, the length check and the write all use this copy rather than current.
    const Record row = current.trimmedTexts();
    const QVariant id = loaded ? loaded->key() : QVariant();
    validate(db, row, id);
    SchemaCatalog::checkLengths(row);
    try {
        return write(db, loaded, row, userId);
    } catch (const RuleError &) {
        // Caught first, so a RuleError is rethrown as it is and never reaches the DbError handler.
        throw;
    } catch (const DbError &) {
        // The unique index refused the code: another workstation saved it
        // after our check. Anything else stays the database's own error.
        if (codeTakenByOther(db, codeOf(row), id)) throw InputError(kDuplicateCode, QStringLiteral("CustomCode"));
        // Any other database error propagates unchanged.
        throw;
    }
}

// Returns the captions of the tables that still hold rows for the customer, matched by id or by
// code depending on the table; the code is read first and is null when no customer has the id.
QStringList references(const Database &db, qint64 customId)
{
    const QVariant code = Sql::scalar(db, QStringLiteral("SELECT CustomCode FROM CustomInfo WHERE CustomID = ?"), {customId});
    return References::found(db,
                             {
                                 {"SELECT 1 FROM CarRepInfo WHERE CustomCode = :code LIMIT 1", "租赁单"},
                                 {"SELECT 1 FROM FinSyInfo WHERE CustomCode = :code LIMIT 1", "收支流水"},
                                 {"SELECT 1 FROM CustomInfo_Xf WHERE CustomID = :id LIMIT 1", "消费记录"},
                                 {"SELECT 1 FROM CustomInfo_Hf WHERE CustomID = :id LIMIT 1", "回访记录"},
                                 {"SELECT 1 FROM StoreGoodsInOut WHERE CustomID = :id OR CustomCode = :code LIMIT 1", "销售单据"},
                             },
                             {{QStringLiteral("id"), customId}, {QStringLiteral("code"), code}});
}

// Returns false and deletes nothing when the row lock is not obtained; throws for a missing right
// or when references exist.
bool remove(const Database &db, qint64 customId, const QString &userId)
{
    requireRight(db, userId, RightDelete, QStringLiteral("你没有删除客户资料的权限!"));
    QString code, name;
    {
        // The lock, the reference check and both deletes share one transaction.
        TransactionGuard tx(db);
        if (!RowLock::forDelete(db, kCustomer, QStringLiteral("CustomID = ?"), {customId})) return false;
        const QStringList refs = references(db, customId);
        if (!refs.isEmpty())
            throw RuleError(QStringLiteral("该客户已有%1，不能删除!").arg(refs.join(QStringLiteral("、"))));
        // Code and name are read before the delete, only for the log line.
        const auto row = Sql::rows(db, QStringLiteral("SELECT CustomCode, CustomName FROM CustomInfo WHERE CustomID = ?"), {customId});
        if (!row.isEmpty()) {
            code = row.first().value(0).toString();
            name = row.first().value(1).toString();
        }
        // The customer's pictures go first, matched by id and the picture flag.
        Sql::exec(db, QStringLiteral("DELETE FROM ImgDataInfo WHERE FixNum = ? AND Flag = ?"), {customId, PictureFlag});
        Sql::exec(db, QStringLiteral("DELETE FROM CustomInfo WHERE CustomID = ?"), {customId});
        tx.commit();
    }
    // Written after the transaction block, so it is reached only once the commit has run.
    write_sys_log(db, userId, QStringLiteral("客户档案"), QStringLiteral("客户档案 删除%1 %2").arg(code, name));
    return true;
}

// Gifts reuse the type columns: TypeDis is captioned as value and TypeJifen as needed points.
TypeCaptions typeCaptions(TypeKind kind)
{
    if (kind == TypeKind::Gift)
        return {QStringLiteral("赠品管理"), QStringLiteral("赠品名称"), QStringLiteral("价值(元)"), QStringLiteral("需要积分")};
    return {QStringLiteral("客户类型"), QStringLiteral("类型名称"), QStringLiteral("默认折扣"), QStringLiteral("每消费1元积分")};
}

// Returns the type's key. A new row needs no right here; editing needs kEditBase.
qint64 saveType(const Database &db, TypeKind kind, const QVariant &id, const TypeValues &v, const QString &userId)
{
    const bool existing = id.isValid() && !id.isNull();
    if (existing) requireRight(db, userId, kEditBase, QStringLiteral("没有修改基础资料权限！"));
    const TypeCaptions captions = typeCaptions(kind);
    const QString name = v.name.trimmed();
    if (name.isEmpty()) throw InputError(captions.name + QStringLiteral("不能为空!"), QStringLiteral("TypeName"));
    // Gifts must give points; customer types may leave them out, and they are stored as zero.
    if (kind == TypeKind::Gift && !v.points)
        throw InputError(captions.points + QStringLiteral("不能为空!"), QStringLiteral("TypeJifen"));
    // TypeFlag is the TypeKind value, so names stay unique within a kind rather than across both
    // kinds.
    const int flag = int(kind);
    const QString duplicate = QStringLiteral("信息重复，不能保存!");
    // Checks for the same name within the same kind, leaving out the row itself when editing; it
    // runs inside the transaction and again after a database error.
    const auto taken = [&] {
        return existing ? !Sql::scalar(db, QStringLiteral("SELECT TypeName FROM CustomInfo_Type WHERE TypeName = ? AND CustomType <> ? "
                                                          "AND TypeFlag = ?"),
                                       {name, id, flag})
                               .isNull()
                        : !Sql::scalar(db, QStringLiteral("SELECT TypeName FROM CustomInfo_Type WHERE TypeName = ? AND TypeFlag = ?"),
                                       {name, flag})
                               .isNull();
    };

    Record r(&customInfoType());
    r.setValue(QStringLiteral("TypeName"), name);
    // Without a discount, customer types default to 1 and gifts store null.
    if (v.discount) r.setValue(QStringLiteral("TypeDis"), QVariant::fromValue(*v.discount));
    else if (kind == TypeKind::CustomerType) r.setValue(QStringLiteral("TypeDis"), QVariant::fromValue(Money::fromInt(1)));
    else r.setValue(QStringLiteral("TypeDis"), QVariant());
    r.setValue(QStringLiteral("TypeJifen"), QVariant::fromValue(v.points.value_or(Money())));
    r.setValue(QStringLiteral("TypeNote"), v.note.trimmed());
    r.setValue(QStringLiteral("TypeFlag"), flag);
    SchemaCatalog::checkLengths(r);

    const RecordStore store(db, customInfoType());
    // The duplicate check and the write share one transaction.
    try {
        TransactionGuard tx(db);
        if (taken()) throw InputError(duplicate, QStringLiteral("TypeName"));
        qint64 key;
        if (existing) {
            r.setValue(QStringLiteral("CustomType"), id);
            // The extra TypeFlag condition stops an id of the other kind from being overwritten;
            // no matched row means it is gone.
            if (store.update(r, {QStringLiteral("TypeName"), QStringLiteral("TypeDis"), QStringLiteral("TypeJifen"),
                                 QStringLiteral("TypeNote")},
                             QStringLiteral("TypeFlag = ?"), {flag})
                == 0)
                throw RuleError(QStringLiteral("该记录已不存在，请刷新后再试!"));
            key = id.toLongLong();
        } else {
            key = store.insert(r).toLongLong();
        }
        tx.commit();
        return key;
    } catch (const RuleError &) {
        throw;
    } catch (const DbError &) {
        // The unique index on (TypeFlag, TypeName): saved meanwhile elsewhere.
        if (taken()) throw InputError(duplicate, QStringLiteral("TypeName"));
        // Any other database error propagates unchanged.
        throw;
    }
}

// Returns false, with no log, when no row of that kind has the id.
bool removeType(const Database &db, TypeKind kind, qint64 id, const QString &userId)
{
    requireRight(db, userId, kDeleteBase, QStringLiteral("没有删除基础资料权限！"));
    // The name is read before deleting, for the log.
    const QString name = Sql::scalar(db, QStringLiteral("SELECT TypeName FROM CustomInfo_Type WHERE CustomType = ? AND TypeFlag = ?"),
                                     {id, int(kind)})
                             .toString();
    if (Sql::execCount(db, QStringLiteral("DELETE FROM CustomInfo_Type WHERE CustomType = ? AND TypeFlag = ?"), {id, int(kind)}) == 0)
        return false;
    const QString title = typeCaptions(kind).title;
    write_sys_log(db, userId, title, title + QStringLiteral(" 删除") + name);
    return true;
}

} // namespace CustomerService
