#include "staff/StaffService.h"
#include "core/LoginService.h"
#include "core/Passwords.h"
#include "db/DbError.h"
#include "db/RowLock.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QPair>
#include <QSet>

namespace StaffService {

namespace {

using ColumnValues = QVector<QPair<const char *, QVariant>>;

QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QString)); }
QVariant intOrNull(const std::optional<int> &v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Int)); }
QVariant moneyOrNull(const std::optional<Money> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant(QMetaType(QMetaType::QString));
}

std::optional<int> optInt(const QVariant &v) { return v.isNull() ? std::nullopt : std::optional<int>(v.toInt()); }
std::optional<Money> optMoney(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<Money>(Money::fromVariant(v));
}
QDate optDate(const QVariant &v)
{
    const QDate d = Sql::toDate(v);
    // Dates before 1901-01-02 are the old system's "no date".
    return d.isValid() && d >= QDate(1901, 1, 2) ? d : QDate();
}

// Every column the staff window writes, in one order for INSERT and UPDATE.
ColumnValues columnValues(const StaffRecord &r)
{
    const bool driver = r.hasRole(Driver);
    const auto text = [](const QString &s) { return QVariant(s.trimmed()); };
    const auto driverText = [&](const QString &s) { return driver ? text(s) : QVariant(QString()); };
    const auto driverDate = [&](const QDate &d) { return driver ? dateOrNull(d) : dateOrNull(QDate()); };
    const auto driverMoney = [&](const std::optional<Money> &m) {
        return driver ? moneyOrNull(m ? m : std::optional<Money>(Money())) : moneyOrNull(std::nullopt);
    };
    return {
        {"C_name", text(r.C_name)},
        {"DepartID", r.DepartID > 0 ? QVariant(r.DepartID) : QVariant(QMetaType(QMetaType::Int))},
        {"C_sex", text(r.C_sex)},
        {"nl", intOrNull(r.nl)},
        {"DT_birthday", dateOrNull(r.DT_birthday)},
        {"jiguan", text(r.jiguan)},
        {"C_sfnumber", text(r.C_sfnumber)},
        {"C_addtel", text(r.C_addtel)},
        {"qtdianhua", text(r.qtdianhua)},
        {"C_commail", text(r.C_commail)},
        {"C_comyb", text(r.C_comyb)},
        {"QQ", text(r.QQ)},
        {"weixin", text(r.weixin)},
        {"Xueli", text(r.Xueli)},
        {"beyexuexiao", text(r.beyexuexiao)},
        {"C_adder", text(r.C_adder)},
        {"C_duty", intOrNull(r.C_duty)},
        {"C_dutyS", intOrNull(r.C_dutyS)},
        {"OnWorkDate", dateOrNull(r.OnWorkDate)},
        {"OffWorkDate", dateOrNull(r.OffWorkDate)},
        {"BasicSalary", moneyOrNull(r.BasicSalary)},
        {"OntherM", moneyOrNull(r.OntherM)},
        {"ywtc", moneyOrNull(r.ywtc)},
        {"C_sremark", text(r.C_sremark)},
        {"I_signed", r.I_signed ? 1 : 0},
        {"UserClass", r.UserClass},
        {"FlagInt", r.FlagInt},
        {"TichengFlag", r.TichengFlag},
        {"JszCode", driverText(r.JszCode)},
        {"ShijiJialin", driverText(r.ShijiJialin)},
        {"linzhengrq", driverDate(r.linzhengrq)},
        {"daoqirq", driverDate(r.daoqirq)},
        {"zhunjiachexing", driverText(r.zhunjiachexing)},
        {"fazhengjiguan", driverText(r.fazhengjiguan)},
        {"jianshiqingk", driverText(r.jianshiqingk)},
        {"Jiashiticheng", driverMoney(r.Jiashiticheng)},
        {"DayMoney", driverMoney(r.DayMoney)},
    };
}

bool staffExists(const Database &db, const QString &code)
{
    return !Sql::scalar(db, QStringLiteral("SELECT C_code FROM DepartPeson WHERE C_code = ?"), {code}).isNull();
}

bool operatorExists(const Database &db, const QString &code)
{
    return !Sql::scalar(db, QStringLiteral("SELECT C_userid FROM Z_sys_user WHERE C_userid = ?"), {code}).isNull();
}

// Refuses texts longer than their columns allow (ColumnTooLong), before
// anything is written.
void checkLengths(const StaffRecord &r)
{
    QVariantMap values{{QStringLiteral("C_code"), r.C_code}};
    for (const auto &[column, value] : columnValues(r)) values.insert(QLatin1String(column), value);
    SchemaCatalog::checkLengths(QStringLiteral("DepartPeson"), values);
}

void writeRow(const Database &db, const StaffRecord &r, bool insert)
{
    const ColumnValues cv = columnValues(r);
    QStringList names;
    QVariantList binds;
    for (const auto &[column, value] : cv) {
        // The department changes only through "更换部门" / batch change.
        if (!insert && qstrcmp(column, "DepartID") == 0) continue;
        names << QLatin1String(column);
        binds << value;
    }
    if (insert) {
        names.prepend(QStringLiteral("C_code"));
        binds.prepend(r.C_code);
        const QString marks = QStringList(QList<QString>(names.size(), QStringLiteral("?"))).join(QStringLiteral(", "));
        Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                          + marks + QLatin1Char(')'),
                  binds);
    } else {
        binds << r.C_code;
        Sql::exec(db, QStringLiteral("UPDATE DepartPeson SET ") + names.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ? ")
                          + QStringLiteral("WHERE C_code = ?"),
                  binds);
    }
}

void writeScope(const Database &db, const QString &code, const QList<int> &scope)
{
    Sql::exec(db, QStringLiteral("DELETE FROM DataGuanxia WHERE C_code = ? AND Typeflag = 0"), {code});
    QSet<int> done;
    for (int id : scope) {
        if (id <= 0 || done.contains(id)) continue;
        done.insert(id);
        Sql::exec(db, QStringLiteral("INSERT INTO DataGuanxia (C_code, DepartID, Typeflag) VALUES (?, ?, 0)"), {code, id});
    }
}

// The rows a staff record refers to, locked against deletion until the
// transaction ends (RowLock.h); a row deleted meanwhile refuses the save.
void lockDepartment(const Database &db, int departId, const QString &refusal)
{
    if (!RowLock::forUse(db, QStringLiteral("Department"), QStringLiteral("DepartID = ?"), {departId}))
        throw RuleError(refusal);
}

void lockDictionaryValue(const Database &db, int itemId, const std::optional<int> &valueOrder, const QString &refusal)
{
    if (valueOrder
        && !RowLock::forUse(db, QStringLiteral("SBItemValue"), QStringLiteral("ItemID = ? AND ValueOrder = ?"), {itemId, *valueOrder}))
        throw RuleError(refusal);
}

const QString kDepartmentGone = QStringLiteral("该部门已被删除，请刷新后再试!");
const QString kScopeGone = QStringLiteral("管辖部门中有已被删除的部门，请重新选择!");
const QString kDutyGone = QStringLiteral("该职称已被删除，请重新选择!");
const QString kPostGone = QStringLiteral("该工作岗位已被删除，请重新选择!");

QString inList(int n)
{
    return QLatin1Char('(') + QStringList(QList<QString>(n, QStringLiteral("?"))).join(QLatin1Char(',')) + QLatin1Char(')');
}

QStringList cleanCodes(const QStringList &codes)
{
    QStringList out;
    for (const QString &c : codes) {
        const QString t = c.trimmed();
        if (!t.isEmpty() && !out.contains(t)) out << t;
    }
    return out;
}

} // namespace

std::optional<InputProblem> checkInput(const StaffRecord &r)
{
    if (r.C_code.trimmed().isEmpty()) return InputProblem{QStringLiteral("人员编号不能为空!"), QStringLiteral("C_code")};
    if (r.C_name.trimmed().isEmpty()) return InputProblem{QStringLiteral("人员姓名不能为空!"), QStringLiteral("C_name")};
    return std::nullopt;
}

std::optional<InputProblem> checkNewCode(const QString &code)
{
    if (!LoginService::isAdministrator(code)) return std::nullopt;
    return InputProblem{QStringLiteral("人员编号不能为“%1”：ADMIN是系统管理员专用的编号!").arg(code.trimmed()),
                        QStringLiteral("C_code")};
}

void createOperatorAccount(const Database &db, const QString &code, const QString &name, const QString &passwordHash)
{
    if (auto problem = checkNewCode(code)) throw RuleError(problem->message);
    const QString hash = passwordHash.isEmpty() ? Passwords::hash(Passwords::defaultPassword()) : passwordHash;
    Sql::exec(db, QStringLiteral("INSERT INTO Z_sys_user (C_userid, C_username, pwd, C_deptid) VALUES (?, ?, ?, 1)"),
              {code.trimmed(), name.trimmed(), hash});
}

QList<int> loadScope(const Database &db, const QString &code)
{
    QList<int> ids;
    const auto rows = Sql::rows(db,
        QStringLiteral("SELECT DepartID FROM DataGuanxia WHERE Typeflag = 0 AND C_code = ? ORDER BY DepartID"), {code.trimmed()});
    for (const QSqlRecord &r : rows) ids << r.value(0).toInt();
    return ids;
}

std::optional<StaffRecord> load(const Database &db, const QString &code)
{
    const auto rows = Sql::rows(db,
        QStringLiteral("SELECT C_code, C_name, DepartID, C_sex, nl, DT_birthday, jiguan, C_sfnumber, C_addtel, qtdianhua, "
                       "C_commail, C_comyb, QQ, weixin, Xueli, beyexuexiao, C_adder, C_duty, C_dutyS, OnWorkDate, "
                       "OffWorkDate, BasicSalary, OntherM, ywtc, C_sremark, I_signed, UserClass, FlagInt, TichengFlag, "
                       "JszCode, ShijiJialin, linzhengrq, daoqirq, zhunjiachexing, fazhengjiguan, jianshiqingk, "
                       "Jiashiticheng, DayMoney FROM DepartPeson WHERE C_code = ?"),
        {code.trimmed()});
    if (rows.isEmpty()) return std::nullopt;
    const QSqlRecord &q = rows.first();
    int i = 0;
    const auto next = [&]() { return q.value(i++); };
    const auto text = [&]() { return next().toString().trimmed(); };
    StaffRecord r;
    r.C_code = text();
    r.C_name = text();
    r.DepartID = next().isNull() ? -1 : q.value(i - 1).toInt();
    r.C_sex = text();
    r.nl = optInt(next());
    r.DT_birthday = optDate(next());
    r.jiguan = text();
    r.C_sfnumber = text();
    r.C_addtel = text();
    r.qtdianhua = text();
    r.C_commail = text();
    r.C_comyb = text();
    r.QQ = text();
    r.weixin = text();
    r.Xueli = text();
    r.beyexuexiao = text();
    r.C_adder = text();
    r.C_duty = optInt(next());
    r.C_dutyS = optInt(next());
    r.OnWorkDate = optDate(next());
    r.OffWorkDate = optDate(next());
    r.BasicSalary = optMoney(next());
    r.OntherM = optMoney(next());
    r.ywtc = optMoney(next());
    r.C_sremark = text();
    r.I_signed = next().toInt() == 1;
    r.UserClass = next().toInt();
    r.FlagInt = next().toInt();
    r.TichengFlag = next().toInt();
    r.JszCode = text();
    r.ShijiJialin = text();
    r.linzhengrq = optDate(next());
    r.daoqirq = optDate(next());
    r.zhunjiachexing = text();
    r.fazhengjiguan = text();
    r.jianshiqingk = text();
    r.Jiashiticheng = optMoney(next());
    r.DayMoney = optMoney(next());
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
    if (mode == Mode::View) throw RuleError(QStringLiteral("查看状态不能保存!"));
    if (auto problem = checkInput(input)) throw RuleError(problem->message);
    StaffRecord r = input;
    r.C_code = input.C_code.trimmed();
    r.C_name = input.C_name.trimmed();
    checkLengths(r);

    // A new person, or a new account for someone, never takes the administrator's id.
    const bool needsAccount = r.isOperator() && !operatorExists(db, r.C_code);
    if (mode == Mode::New || needsAccount)
        if (auto problem = checkNewCode(r.C_code)) throw RuleError(problem->message);

    // The hash takes a moment: work it out before the transaction holds its locks.
    QString newAccountHash;
    if (needsAccount) newAccountHash = Passwords::hash(Passwords::defaultPassword());

    SaveResult result;
    TransactionGuard tx(db);
    if (mode == Mode::New) {
        if (staffExists(db, r.C_code)) throw RuleError(QStringLiteral("人员编号不能相同!"));
        if (r.hasRole(Driver)) {
            if (!r.Jiashiticheng) r.Jiashiticheng = Money();
            if (!r.DayMoney) r.DayMoney = Money();
        }
    } else {
        const QString original = originalCode.trimmed().isEmpty() ? r.C_code : originalCode.trimmed();
        if (original != r.C_code)
            throw RuleError(staffExists(db, r.C_code) ? QStringLiteral("人员编号不能相同!")
                                                      : QStringLiteral("已有人员的编号不能修改!"));
        const QVariant flags = Sql::scalar(db, QStringLiteral("SELECT FlagInt FROM DepartPeson WHERE C_code = ?"), {r.C_code});
        if (flags.isNull()) throw RuleError(QStringLiteral("该人员已被删除，无法保存!"));
        // Only the operator bit belongs to this window; other bits stay.
        r.FlagInt = (flags.toInt() & ~OperatorBit) | (r.FlagInt & OperatorBit);
    }

    if (mode == Mode::New && r.DepartID > 0) lockDepartment(db, r.DepartID, kDepartmentGone);
    for (int id : r.scope)
        if (id > 0) lockDepartment(db, id, kScopeGone);
    lockDictionaryValue(db, 3, r.C_duty, kDutyGone);
    lockDictionaryValue(db, 2, r.C_dutyS, kPostGone);

    const bool hadAccount = operatorExists(db, r.C_code);
    if (!r.isOperator() && hadAccount) {
        const QString refusal = operatorDeleteRefusal(r.C_code, currentUserId);
        if (!refusal.isEmpty()) throw RuleError(refusal);
    }

    writeRow(db, r, mode == Mode::New);
    writeScope(db, r.C_code, r.scope);

    if (r.isOperator()) {
        if (hadAccount) {
            Sql::exec(db, QStringLiteral("UPDATE Z_sys_user SET C_deptid = 1, C_username = ? WHERE C_userid = ?"),
                      {r.C_name, r.C_code});
        } else {
            createOperatorAccount(db, r.C_code, r.C_name, newAccountHash);
            result.operatorAdded = true;
        }
    } else if (hadAccount) {
        // The rights rows stay: ticking the box again restores the operator.
        Sql::exec(db, QStringLiteral("DELETE FROM Z_sys_user WHERE C_userid = ?"), {r.C_code});
    }
    tx.commit();
    return result;
}

void remove(const Database &db, const QStringList &codes, const QString &currentUserId)
{
    const QStringList list = cleanCodes(codes);
    if (list.isEmpty()) return;
    for (const QString &code : list) {
        const QString refusal = operatorDeleteRefusal(code, currentUserId);
        if (!refusal.isEmpty()) throw RuleError(refusal);
    }
    QVariantList binds;
    for (const QString &c : list) binds << c;
    TransactionGuard tx(db);
    const QString in = inList(list.size());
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
    QString checked;
    for (const BatchField &f : batchFields())
        if (f.column == column) checked = f.column;
    if (checked.isEmpty()) throw RuleError(QStringLiteral("该字段不能批量修改!"));
    if (checked == QLatin1String("DepartID") && value.toInt() <= 0) throw RuleError(QStringLiteral("请选择部门!"));
    if (checked == QLatin1String("I_signed") && value.isNull()) throw RuleError(QStringLiteral("请选择是否在岗!"));
    SchemaCatalog::checkLengths(QStringLiteral("DepartPeson"), QVariantMap{{checked, value}});
    const QStringList list = cleanCodes(codes);
    if (list.isEmpty()) return 0;
    QVariantList binds{value};
    for (const QString &c : list) binds << c;
    TransactionGuard tx(db);
    if (checked == QLatin1String("DepartID")) lockDepartment(db, value.toInt(), kDepartmentGone);
    if (checked == QLatin1String("C_duty") && !value.isNull()) lockDictionaryValue(db, 3, value.toInt(), kDutyGone);
    if (checked == QLatin1String("C_dutyS") && !value.isNull()) lockDictionaryValue(db, 2, value.toInt(), kPostGone);
    const int n = Sql::execCount(db, QStringLiteral("UPDATE DepartPeson SET ") + checked
                                         + QStringLiteral(" = ? WHERE C_code IN ") + inList(list.size()),
                                 binds);
    tx.commit();
    return n;
}

int changeDepartment(const Database &db, const QStringList &codes, int departId)
{
    return batchChange(db, codes, QStringLiteral("DepartID"), departId);
}

QString roleNames(int userClass)
{
    static const char *const names[] = {"驾驶员", "业务员", "财务人员", "信息人员", "其他人员"};
    QStringList out;
    for (int bit = 0; bit < 5; ++bit)
        if (userClass & (1 << bit)) out << QString::fromUtf8(names[bit]);
    return out.join(QLatin1Char(' '));
}

} // namespace StaffService
