/*
 * Converts staff rows between StaffRecord and the DepartPeson table, and saves, loads, deletes and
 * batch-edits them together with the person's DataGuanxia data scope and Z_sys_user operator
 * account. toRecord and fromRecord share the kTexts…kAmounts member lists, so both directions map
 * the same columns. save first normalises the record, checks lengths and the reserved code, and
 * hashes any new password. Then, inside one TransactionGuard, it checks the code, locks the
 * referenced department and dictionary rows, writes the row and scope, adds, renames or deletes
 * the account, and commits. remove and batchChange follow the same order: checks first, then every
 * statement inside one transaction.
 */
#include "staff/StaffService.h"
#include "db/Placeholders.h"
#include "core/LoginService.h"
#include "core/Passwords.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/RowLock.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QPair>
#include <QSet>

namespace StaffService {

namespace {

// Dates before 1901-01-02 are the old system's "no date".
QDate realDate(const QDate &d) { return d.isValid() && d >= QDate(1901, 1, 2) ? d : QDate(); }

// The members that are columns of the same name, by kind.
template <typename T>
using Members = QVector<QPair<const char *, T StaffRecord::*>>;
// Each entry pairs a column name with the StaffRecord member that holds it, and toRecord and
// fromRecord loop over these lists. A column added to table() and StaffRecord is only read and
// written once it also has an entry here. DepartID and I_signed are absent because they need their
// own conversions.
const Members<QString> kTexts = {
    {"C_code", &StaffRecord::C_code}, {"C_name", &StaffRecord::C_name}, {"C_sex", &StaffRecord::C_sex},
    {"jiguan", &StaffRecord::jiguan}, {"C_sfnumber", &StaffRecord::C_sfnumber}, {"C_addtel", &StaffRecord::C_addtel},
    {"qtdianhua", &StaffRecord::qtdianhua}, {"C_commail", &StaffRecord::C_commail}, {"C_comyb", &StaffRecord::C_comyb},
    {"QQ", &StaffRecord::QQ}, {"weixin", &StaffRecord::weixin}, {"Xueli", &StaffRecord::Xueli},
    {"beyexuexiao", &StaffRecord::beyexuexiao}, {"C_adder", &StaffRecord::C_adder}, {"C_sremark", &StaffRecord::C_sremark},
    {"JszCode", &StaffRecord::JszCode}, {"ShijiJialin", &StaffRecord::ShijiJialin},
    {"zhunjiachexing", &StaffRecord::zhunjiachexing}, {"fazhengjiguan", &StaffRecord::fazhengjiguan},
    {"jianshiqingk", &StaffRecord::jianshiqingk}};
// An empty optional is written as NULL, and NULL reads back as an empty optional.
const Members<std::optional<int>> kNumbers = {
    {"nl", &StaffRecord::nl}, {"C_duty", &StaffRecord::C_duty}, {"C_dutyS", &StaffRecord::C_dutyS}};
// Bit sets are written as plain ints, with no NULL case.
const Members<int> kFlags = {
    {"UserClass", &StaffRecord::UserClass}, {"FlagInt", &StaffRecord::FlagInt}, {"TichengFlag", &StaffRecord::TichengFlag}};
// Both directions pass through realDate, so the old "no date" values become invalid dates.
const Members<QDate> kDates = {
    {"DT_birthday", &StaffRecord::DT_birthday}, {"OnWorkDate", &StaffRecord::OnWorkDate},
    {"OffWorkDate", &StaffRecord::OffWorkDate}, {"linzhengrq", &StaffRecord::linzhengrq}, {"daoqirq", &StaffRecord::daoqirq}};
// Treated like kNumbers: an empty optional is NULL in the table.
const Members<std::optional<Money>> kAmounts = {
    {"BasicSalary", &StaffRecord::BasicSalary}, {"OntherM", &StaffRecord::OntherM}, {"ywtc", &StaffRecord::ywtc},
    {"Jiashiticheng", &StaffRecord::Jiashiticheng}, {"DayMoney", &StaffRecord::DayMoney}};

// The caller passes an already trimmed code, and the match is exact.
bool staffExists(const Database &db, const QString &code)
{
    return !Sql::scalar(db, QStringLiteral("SELECT C_code FROM DepartPeson WHERE C_code = ?"), {code}).isNull();
}

// Checks only for the account row in Z_sys_user, whatever the FlagInt bit says.
bool operatorExists(const Database &db, const QString &code)
{
    return !Sql::scalar(db, QStringLiteral("SELECT C_userid FROM Z_sys_user WHERE C_userid = ?"), {code}).isNull();
}

// The columns the staff window writes: all but the department, which
// changes only through "更换部门" / batch change.
QStringList updatedColumns()
{
    // Starts from every declared column, so a column later added to table() is updated without
    // editing this function. C_code is the key given to table(), so it is not rewritten.
    QStringList out = table().columnNames();
    out.removeAll(QStringLiteral("C_code"));
    out.removeAll(QStringLiteral("DepartID"));
    return out;
}

void writeScope(const Database &db, const QString &code, const QList<int> &scope)
{
    // Replaces the whole Typeflag 0 scope: the old rows go first, so an empty list clears the
    // scope.
    Sql::exec(db, QStringLiteral("DELETE FROM DataGuanxia WHERE C_code = ? AND Typeflag = 0"), {code});
    QSet<int> done;
    for (int id : scope) {
        // Ids of zero or below and repeats are skipped, so [4, 4, 0, 7] writes two rows, 4 and 7.
        if (id <= 0 || done.contains(id)) continue;
        done.insert(id);
        Sql::exec(db, QStringLiteral("INSERT INTO DataGuanxia (C_code, DepartID, Typeflag) VALUES (?, ?, 0)"), {code, id});
    }
}

// The rows a staff record refers to, locked against deletion until the
// transaction ends (RowLock.h); a row deleted meanwhile refuses the save.
void lockDepartment(const Database &db, int departId, const QString &refusal)
{
    // RowLock::forUse returning false means the row is gone. The RuleError leaves the caller's
    // transaction uncommitted.
    if (!RowLock::forUse(db, QStringLiteral("Department"), QStringLiteral("DepartID = ?"), {departId}))
        throw RuleError(refusal);
}

void lockDictionaryValue(const Database &db, int itemId, const std::optional<int> &valueOrder, const QString &refusal)
{
    // An empty optional means nothing was chosen, so nothing is locked or refused.
    if (valueOrder
        && !RowLock::forUse(db, QStringLiteral("SBItemValue"), QStringLiteral("ItemID = ? AND ValueOrder = ?"), {itemId, *valueOrder}))
        throw RuleError(refusal);
}

// Refusals used by lockDepartment and lockDictionaryValue in save and batchChange.
const QString kDepartmentGone = QStringLiteral("该部门已被删除，请刷新后再试!");
const QString kScopeGone = QStringLiteral("管辖部门中有已被删除的部门，请重新选择!");
const QString kDutyGone = QStringLiteral("该职称已被删除，请重新选择!");
const QString kPostGone = QStringLiteral("该工作岗位已被删除，请重新选择!");

QString inList(int n)
{
    // Wraps Sql::placeholders(n) in parentheses for an IN clause. The callers bind the codes in
    // the same order and call this only with a non-empty list.
    return QLatin1Char('(') + Sql::placeholders(n) + QLatin1Char(')');
}

QStringList cleanCodes(const QStringList &codes)
{
    // Trims the codes, drops blanks and keeps the first occurrence of each, so [" A1", "A1", "",
    // "B2"] gives ["A1", "B2"].
    QStringList out;
    for (const QString &c : codes) {
        const QString t = c.trimmed();
        if (!t.isEmpty() && !out.contains(t)) out << t;
    }
    return out;
}

} // namespace

const TableDef &table()
{
    const auto text = [](const char *name, const char *caption) {
        return ColumnDef{QLatin1String(name), ColumnType::Text, 0, QString::fromUtf8(caption)};
    };
    const auto col = [](const char *name, ColumnType type, const char *caption) {
        return ColumnDef{QLatin1String(name), type, 0, QString::fromUtf8(caption)};
    };
    // Built on the first call as a function-local static and returned by reference, so every
    // Record made from it points at the same definition.
    static const TableDef def(QStringLiteral("DepartPeson"), QStringLiteral("C_code"), {
        text("C_code", "人员编号"), text("C_name", "姓    名"), col("DepartID", ColumnType::Integer, "部门"),
        text("C_sex", "性    别"), col("nl", ColumnType::Integer, "年    龄"), col("DT_birthday", ColumnType::Date, "出生日期"),
        text("jiguan", "籍    贯"), text("C_sfnumber", "身份证号"), text("C_addtel", "手机号码"), text("qtdianhua", "备用电话"),
        text("C_commail", "邮箱地址"), text("C_comyb", "邮    编"), text("QQ", "Q Q 号码"), text("weixin", "微信帐号"),
        text("Xueli", "学    历"), text("beyexuexiao", "毕业院校"), text("C_adder", "家庭住址"),
        col("C_duty", ColumnType::Integer, "职    称"), col("C_dutyS", ColumnType::Integer, "工作岗位"),
        col("OnWorkDate", ColumnType::Date, "入职日期"), col("OffWorkDate", ColumnType::Date, "离职日期"),
        col("BasicSalary", ColumnType::Money, "基本工资"), col("OntherM", ColumnType::Money, "其他补贴"),
        col("ywtc", ColumnType::Money, "业务提成"), text("C_sremark", "备    注"),
        col("I_signed", ColumnType::Integer, "在岗(停用录入人员不再显示)"), col("UserClass", ColumnType::Flags, "人员属性"),
        col("FlagInt", ColumnType::Flags, "系统操作员"), col("TichengFlag", ColumnType::Flags, "提成方式"),
        text("JszCode", "驾驶证号"), text("ShijiJialin", "实际驾龄"), col("linzhengrq", ColumnType::Date, "领证日期"),
        col("daoqirq", ColumnType::Date, "到期日期"), text("zhunjiachexing", "准驾车型"), text("fazhengjiguan", "发证机关"),
        text("jianshiqingk", "驾驶情况"), col("Jiashiticheng", ColumnType::Money, "驾驶提成"),
        col("DayMoney", ColumnType::Money, "日工资")}, TableDef::KeyKind::Given);
    return def;
}

Record toRecord(const StaffRecord &r)
{
    // Texts are stored trimmed. A DepartID of 0 or below, including the default -1, becomes NULL.
    // I_signed is stored as 1 or 0.
    Record out(&table());
    for (const auto &[column, member] : kTexts) out.setValue(QLatin1String(column), (r.*member).trimmed());
    for (const auto &[column, member] : kNumbers)
        out.setValue(QLatin1String(column), (r.*member) ? QVariant(*(r.*member)) : QVariant());
    for (const auto &[column, member] : kFlags) out.setValue(QLatin1String(column), r.*member);
    for (const auto &[column, member] : kDates) out.setValue(QLatin1String(column), realDate(r.*member));
    for (const auto &[column, member] : kAmounts)
        out.setValue(QLatin1String(column), (r.*member) ? QVariant::fromValue(*(r.*member)) : QVariant());
    out.setValue(QStringLiteral("DepartID"), r.DepartID > 0 ? QVariant(r.DepartID) : QVariant());
    out.setValue(QStringLiteral("I_signed"), r.I_signed ? 1 : 0);
    return out;
}

StaffRecord fromRecord(const Record &in)
{
    StaffRecord r;
    // Mirrors toRecord. A NULL DepartID reads back as -1, so toRecord writes NULL again. I_signed
    // is true only for exactly 1, so a stored 2 reads as false.
    for (const auto &[column, member] : kTexts) r.*member = in.text(QLatin1String(column)).trimmed();
    for (const auto &[column, member] : kNumbers)
        r.*member = in.isNull(QLatin1String(column)) ? std::nullopt : std::optional<int>(int(in.integer(QLatin1String(column))));
    for (const auto &[column, member] : kFlags) r.*member = int(in.integer(QLatin1String(column)));
    for (const auto &[column, member] : kDates) r.*member = realDate(in.date(QLatin1String(column)));
    for (const auto &[column, member] : kAmounts)
        r.*member = in.isNull(QLatin1String(column)) ? std::nullopt : std::optional<Money>(in.money(QLatin1String(column)));
    r.DepartID = in.isNull(QStringLiteral("DepartID")) ? -1 : int(in.integer(QStringLiteral("DepartID")));
    r.I_signed = in.integer(QStringLiteral("I_signed")) == 1;
    return r;
}

void applyDriverRule(StaffRecord &r)
{
    // Drivers get a missing commission or day money filled with zero. Anyone else loses every
    // driver column, so saving after unticking the driver role clears them.
    if (r.hasRole(Driver)) {
        if (!r.Jiashiticheng) r.Jiashiticheng = Money();
        if (!r.DayMoney) r.DayMoney = Money();
        return;
    }
    for (QString *t : {&r.JszCode, &r.ShijiJialin, &r.zhunjiachexing, &r.fazhengjiguan, &r.jianshiqingk}) t->clear();
    r.linzhengrq = r.daoqirq = QDate();
    r.Jiashiticheng = r.DayMoney = std::nullopt;
}

std::optional<InputProblem> checkInput(const StaffRecord &r)
{
    // Trims only to test. save trims the stored code and name itself.
    if (r.C_code.trimmed().isEmpty()) return InputProblem{QStringLiteral("人员编号不能为空!"), QStringLiteral("C_code")};
    if (r.C_name.trimmed().isEmpty()) return InputProblem{QStringLiteral("人员姓名不能为空!"), QStringLiteral("C_name")};
    return std::nullopt;
}

std::optional<InputProblem> checkNewCode(const QString &code)
{
    // Every code the administrator test does not match passes.
    if (!LoginService::isAdministrator(code)) return std::nullopt;
    return InputProblem{QStringLiteral("人员编号不能为“%1”：ADMIN是系统管理员专用的编号!").arg(code.trimmed()),
                        QStringLiteral("C_code")};
}

void createOperatorAccount(const Database &db, const QString &code, const QString &name, const QString &passwordHash)
{
    if (auto problem = checkNewCode(code)) throw RuleError(problem->message);
    // An empty hash is computed here. save passes one it computed earlier, so the hashing is kept
    // out of its transaction.
    const QString hash = passwordHash.isEmpty() ? Passwords::hash(Passwords::defaultPassword()) : passwordHash;
    Sql::exec(db, QStringLiteral("INSERT INTO Z_sys_user (C_userid, C_username, pwd, C_deptid) VALUES (?, ?, ?, 1)"),
              {code.trimmed(), name.trimmed(), hash});
}

QList<int> loadScope(const Database &db, const QString &code)
{
    QList<int> ids;
    // Ids come back sorted by DepartID, whatever order writeScope inserted them in.
    const auto rows = Sql::rows(db,
        QStringLiteral("SELECT DepartID FROM DataGuanxia WHERE Typeflag = 0 AND C_code = ? ORDER BY DepartID"), {code.trimmed()});
    for (const QSqlRecord &r : rows) ids << r.value(0).toInt();
    return ids;
}

std::optional<StaffRecord> load(const Database &db, const QString &code)
{
    // The code is trimmed before lookup, and a missing row gives an empty optional.
    const auto row = RecordStore(db, table()).load(code.trimmed());
    if (!row) return std::nullopt;
    StaffRecord r = fromRecord(*row);
    r.scope = loadScope(db, r.C_code);
    // A person who has an operator account is an operator even when the flag
    // was never set (records made outside this window): the box shows it, so
    // saving the record does not delete the account unnoticed.
    if (!r.isOperator() && operatorExists(db, r.C_code)) r.setOperator(true);
    return r;
}

QString operatorDeleteRefusal(const QString &userId, const QString &currentUserId)
{
    const QString id = userId.trimmed();
    if (LoginService::isAdministrator(id)) return QStringLiteral("系统管理员ADMIN不能删除!");
    if (id == currentUserId.trimmed()) return QStringLiteral("当前登录的操作员不能删除!");
    return {};
}

SaveResult save(const Database &db, const StaffRecord &input, Mode mode, const QString &originalCode,
                const QString &currentUserId)
{
    // View mode and blank code or name are refused before any database work.
    if (mode == Mode::View) throw RuleError(QStringLiteral("查看状态不能保存!"));
    if (auto problem = checkInput(input)) throw InputError(problem->message, problem->field);
    StaffRecord r = input;
    r.C_code = input.C_code.trimmed();
    r.C_name = input.C_name.trimmed();
    // Runs before toRecord so the length check and the write both see the cleared driver columns.
    applyDriverRule(r);
    // Texts longer than their columns allow are refused before anything is written.
    const Record row = toRecord(r);
    QVariantMap lengths;
    // Every column's value goes to the length check, which throws before anything is written.
    for (const QString &column : row.columns()) lengths.insert(column, row.value(column));
    SchemaCatalog::checkLengths(table().table(), lengths);

    // A new person, or a new account for someone, never takes the administrator's id.
    const bool needsAccount = r.isOperator() && !operatorExists(db, r.C_code);
    // needsAccount also applies the reserved-code check in Edit mode when an existing person is
    // newly ticked as operator and has no account yet.
    if (mode == Mode::New || needsAccount)
        if (auto problem = checkNewCode(r.C_code)) throw InputError(problem->message, problem->field);

    // The hash takes a moment: work it out before the transaction holds its locks.
    QString newAccountHash;
    if (needsAccount) newAccountHash = Passwords::hash(Passwords::defaultPassword());

    SaveResult result;
    TransactionGuard tx(db);
    if (mode == Mode::New) {
        if (staffExists(db, r.C_code)) throw InputError(QStringLiteral("人员编号不能相同!"), QStringLiteral("C_code"));
    } else {
        // A blank originalCode falls back to the record's own code, so the comparison below
        // passes.
        const QString original = originalCode.trimmed().isEmpty() ? r.C_code : originalCode.trimmed();
        // A changed code is always refused. The message depends on whether the new code already
        // belongs to someone else.
        if (original != r.C_code)
            throw InputError(staffExists(db, r.C_code) ? QStringLiteral("人员编号不能相同!")
                                                       : QStringLiteral("已有人员的编号不能修改!"),
                             QStringLiteral("C_code"));
        // Read inside the transaction; a NULL result means the row was deleted since the window
        // loaded it.
        const QVariant flags = Sql::scalar(db, QStringLiteral("SELECT FlagInt FROM DepartPeson WHERE C_code = ?"), {r.C_code});
        if (flags.isNull()) throw RuleError(QStringLiteral("该人员已被删除，无法保存!"));
        // Only the operator bit belongs to this window; other bits stay.
        r.FlagInt = (flags.toInt() & ~OperatorBit) | (r.FlagInt & OperatorBit);
    }

    // The department is locked only for new people, because Edit mode never writes DepartID (see
    // updatedColumns).
    if (mode == Mode::New && r.DepartID > 0) lockDepartment(db, r.DepartID, kDepartmentGone);
    // Scope ids of 0 or below are skipped here, as writeScope skips them too.
    for (int id : r.scope)
        if (id > 0) lockDepartment(db, id, kScopeGone);
    // Category numbers follow the header: C_duty is dictionary category 3 and C_dutyS category 2.
    lockDictionaryValue(db, 3, r.C_duty, kDutyGone);
    lockDictionaryValue(db, 2, r.C_dutyS, kPostGone);

    // Read after the locks, inside the transaction, so the account decision uses the current
    // state.
    const bool hadAccount = operatorExists(db, r.C_code);
    // Unticking is refused for ADMIN and for the operator doing the save, before the row is
    // written.
    if (!r.isOperator() && hadAccount) {
        const QString refusal = operatorDeleteRefusal(r.C_code, currentUserId);
        if (!refusal.isEmpty()) throw RuleError(refusal);
    }

    const RecordStore store(db, table());
    // New inserts every column. Edit writes only updatedColumns(), so the department stays.
    if (mode == Mode::New) store.insert(toRecord(r));
    else store.update(toRecord(r), updatedColumns());
    // The scope is rewritten in both modes, replacing whatever was stored.
    writeScope(db, r.C_code, r.scope);

    if (r.isOperator()) {
        if (hadAccount) {
            // An existing account keeps its password; only its name and C_deptid are set.
            Sql::exec(db, QStringLiteral("UPDATE Z_sys_user SET C_deptid = 1, C_username = ? WHERE C_userid = ?"),
                      {r.C_name, r.C_code});
        } else {
            // Uses the hash computed before the transaction. operatorAdded lets the caller report
            // the new account.
            createOperatorAccount(db, r.C_code, r.C_name, newAccountHash);
            result.operatorAdded = true;
        }
    } else if (hadAccount) {
        // The rights rows stay: ticking the box again restores the operator.
        Sql::exec(db, QStringLiteral("DELETE FROM Z_sys_user WHERE C_userid = ?"), {r.C_code});
    }
    // Reached only when nothing above threw, so a refusal anywhere leaves nothing written.
    tx.commit();
    return result;
}

void remove(const Database &db, const QStringList &codes, const QString &currentUserId)
{
    // Blank and repeated codes are dropped; an empty list returns without opening a transaction.
    const QStringList list = cleanCodes(codes);
    if (list.isEmpty()) return;
    // All codes are checked before the transaction, so one refused code deletes no one.
    for (const QString &code : list) {
        const QString refusal = operatorDeleteRefusal(code, currentUserId);
        if (!refusal.isEmpty()) throw RuleError(refusal);
    }
    QVariantList binds;
    for (const QString &c : list) binds << c;
    TransactionGuard tx(db);
    const QString in = inList(list.size());
    // Unlike save, which keeps the rights rows, removal also deletes the person's UserPower rows.
    // All four deletes share one transaction and one bind list.
    Sql::exec(db, QStringLiteral("DELETE FROM DataGuanxia WHERE Typeflag = 0 AND C_code IN ") + in, binds);
    Sql::exec(db, QStringLiteral("DELETE FROM UserPower WHERE UserId IN ") + in, binds);
    Sql::exec(db, QStringLiteral("DELETE FROM Z_sys_user WHERE C_userid IN ") + in, binds);
    Sql::exec(db, QStringLiteral("DELETE FROM DepartPeson WHERE C_code IN ") + in, binds);
    tx.commit();
}

const QList<BatchField> &batchFields()
{
    static const QList<BatchField> fields = {
        {QStringLiteral("DepartID"), QStringLiteral("部门")},
        {QStringLiteral("C_dutyS"), QStringLiteral("工作岗位")},
        {QStringLiteral("C_duty"), QStringLiteral("职称")},
        {QStringLiteral("I_signed"), QStringLiteral("是否在岗")},
        {QStringLiteral("BasicSalary"), QStringLiteral("基本工资")},
        {QStringLiteral("OntherM"), QStringLiteral("其他补贴")},
        {QStringLiteral("ywtc"), QStringLiteral("业务提成(%)")},
        {QStringLiteral("OnWorkDate"), QStringLiteral("入职日期")},
        {QStringLiteral("OffWorkDate"), QStringLiteral("离职日期")},
    };
    return fields;
}

int batchChange(const Database &db, const QStringList &codes, const QString &column, const QVariant &value)
{
    // The column must equal a batchFields entry. Only the list's own string goes into the SQL text
    // below.
    QString checked;
    for (const BatchField &f : batchFields())
        if (f.column == column) checked = f.column;
    if (checked.isEmpty()) throw RuleError(QStringLiteral("该字段不能批量修改!"));
    // A department must be positive and I_signed must be set. The other fields may be null, which
    // clears them.
    if (checked == QLatin1String("DepartID") && value.toInt() <= 0) throw RuleError(QStringLiteral("请选择部门!"));
    if (checked == QLatin1String("I_signed") && value.isNull()) throw RuleError(QStringLiteral("请选择是否在岗!"));
    // The length check runs before any write or transaction.
    SchemaCatalog::checkLengths(QStringLiteral("DepartPeson"), QVariantMap{{checked, value}});
    const QStringList list = cleanCodes(codes);
    if (list.isEmpty()) return 0;
    // The value binds first, for the SET placeholder, and the codes follow for the IN list.
    QVariantList binds{value};
    for (const QString &c : list) binds << c;
    TransactionGuard tx(db);
    // The chosen department or dictionary value is locked against deletion until the commit.
    if (checked == QLatin1String("DepartID")) lockDepartment(db, value.toInt(), kDepartmentGone);
    if (checked == QLatin1String("C_duty") && !value.isNull()) lockDictionaryValue(db, 3, value.toInt(), kDutyGone);
    if (checked == QLatin1String("C_dutyS") && !value.isNull()) lockDictionaryValue(db, 2, value.toInt(), kPostGone);
    // The count comes from the update itself. Codes with no matching row are not counted, so the
    // result can be smaller than the list.
    const int n = Sql::execCount(db, QStringLiteral("UPDATE DepartPeson SET ") + checked
                                         + QStringLiteral(" = ? WHERE C_code IN ") + inList(list.size()),
                                 binds);
    tx.commit();
    return n;
}

int changeDepartment(const Database &db, const QStringList &codes, int departId)
{
    // Goes through batchChange, so the same department check, lock and single transaction apply.
    return batchChange(db, codes, QStringLiteral("DepartID"), departId);
}

QString roleNames(int userClass)
{
    // Bit 0 to bit 4 follow the Role enum order. Example: userClass 3 gives the first two names
    // joined by a space; higher bits are ignored.
    static const char *const names[] = {"驾驶员", "业务员", "财务人员", "信息人员", "其他人员"};
    QStringList out;
    for (int bit = 0; bit < 5; ++bit)
        if (userClass & (1 << bit)) out << QString::fromUtf8(names[bit]);
    return out.join(QLatin1Char(' '));
}

} // namespace StaffService
