#pragma once
#include "db/Database.h"
#include "db/Money.h"
#include "db/TableDef.h"
#include "staff/DepartmentService.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Staff records (DepartPeson) and the operator accounts, rights and data
// scopes that go with them.
namespace StaffService {

using DepartmentService::InputProblem;

// Roles of UserClass, by bit.
enum Role { Driver = 1, Salesperson = 2, Finance = 4, Information = 8, Other = 16 };
// Bit of FlagInt that makes the person a system operator.
constexpr int OperatorBit = 1;

// Editing modes of the staff record window.
enum class Mode { New = 0, Edit = 1, View = 2 };

// One staff row, members named after its columns. Absent numbers and dates
// are empty optionals / invalid dates and are stored as NULL.
struct StaffRecord {
    QString C_code;
    QString C_name;
    int DepartID = -1;
    QString C_sex = QStringLiteral("男");
    std::optional<int> nl;
    QDate DT_birthday;
    QString jiguan, C_sfnumber, C_addtel, qtdianhua, C_commail, C_comyb, QQ, weixin, Xueli, beyexuexiao, C_adder;
    std::optional<int> C_duty;    // dictionary category 3
    std::optional<int> C_dutyS;   // dictionary category 2
    QDate OnWorkDate;
    QDate OffWorkDate;
    std::optional<Money> BasicSalary, OntherM, ywtc;
    QString C_sremark;
    bool I_signed = true;
    int UserClass = 0;
    int FlagInt = 0;
    int TichengFlag = 0;
    // driver columns
    QString JszCode, ShijiJialin;
    QDate linzhengrq, daoqirq;
    QString zhunjiachexing, fazhengjiguan, jianshiqingk;
    std::optional<Money> Jiashiticheng, DayMoney;
    // departments this person, as an operator, may see (DataGuanxia, Typeflag 0)
    QList<int> scope;

    bool isOperator() const { return (FlagInt & OperatorBit) != 0; }
    void setOperator(bool on) { FlagInt = on ? (FlagInt | OperatorBit) : (FlagInt & ~OperatorBit); }
    bool hasRole(Role r) const { return (UserClass & r) != 0; }
};

// DepartPeson, declared once: every column the staff window shows or keeps,
// with the captions it shows them under (lengths come from the schema).
const TableDef &table();
// The row as a record of the declared table and back, by column name.
Record toRecord(const StaffRecord &r);
StaffRecord fromRecord(const Record &r);
// What a person who is not a driver keeps of the driver columns: nothing.
// A driver's commission and day money are 0 rather than empty.
void applyDriverRule(StaffRecord &r);

struct SaveResult {
    bool operatorAdded = false;   // a new operator account was created
};

// Blank code or name, checked before any database work (field C_code or C_name).
std::optional<InputProblem> checkInput(const StaffRecord &r);

// The refusal of the administrator's id ("ADMIN" in any letter case, whose
// account comes with the database) for a new person or operator (field
// C_code); empty for any other code.
std::optional<InputProblem> checkNewCode(const QString &code);

// Creates an operator account with the default password (or the given hash
// of it, worked out before a transaction). Every account but the
// administrator's is created here: a reserved code is refused (RuleError)
// and nothing is written. Throws RuleError / DbError.
void createOperatorAccount(const Database &db, const QString &code, const QString &name,
                           const QString &passwordHash = QString());

// The person with this code, with their data scope; empty when none.
std::optional<StaffRecord> load(const Database &db, const QString &code);
QList<int> loadScope(const Database &db, const QString &code);

// Saves the staff row, the data scope and the operator account in one
// transaction; any failure leaves the database as it was. In edit mode
// originalCode names the row being edited: its code cannot be changed, and
// its department stays (people move with changeDepartment).
// currentUserId is the operator saving: their own account and "ADMIN"
// cannot lose their operator account. Throws RuleError / DbError; a text
// longer than its column allows throws ColumnTooLong and writes nothing.
SaveResult save(const Database &db, const StaffRecord &record, Mode mode, const QString &originalCode,
                const QString &currentUserId);

// Why this operator account may not be deleted by this operator, or empty.
QString operatorDeleteRefusal(const QString &userId, const QString &currentUserId);

// Deletes people with their operator accounts, rights and data scope, in one
// transaction. Refuses (RuleError) the current operator and "ADMIN".
void remove(const Database &db, const QStringList &codes, const QString &currentUserId);

// The fields "批量修改" may change for several people at once.
struct BatchField {
    QString column;    // DepartPeson column
    QString caption;   // as the screen offers it
};
const QList<BatchField> &batchFields();
// Sets one field of the batch list to the same value for every code, in one
// transaction. The column must be one of batchFields(); value may be null.
// Returns the number of rows changed.
int batchChange(const Database &db, const QStringList &codes, const QString &column, const QVariant &value);
// Moves people to another department, all or none.
int changeDepartment(const Database &db, const QStringList &codes, int departId);

// "驾驶员 业务员" for a UserClass bit set.
QString roleNames(int userClass);

} // namespace StaffService
