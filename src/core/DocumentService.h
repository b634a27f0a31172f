#pragma once
#include "db/Database.h"
#include "db/TableDef.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

// Documents: records that get a number on their first save, a maker and a
// date, are printed (count, first printer and time, a printed bit), then
// audited and sometimes reversed, voided or sealed. A document kind is
// declared once (table, key, number column and serial kind, flags column
// and its bits, the rights of each action); the functions here do the
// saving and every state change of any kind, each in one transaction, with
// the right read again from the database and the state checked by the
// UPDATE itself, so two workstations acting on one document at the same
// moment never both succeed. No widgets: refusals are RuleErrors whose
// message is meant for the operator.
namespace Documents {

// A condition on one bit of the flags column: the action runs only when the
// bit is set (mustBeSet) or clear; otherwise `message` is the refusal.
struct BitRule {
    qint64 bit = 0;
    bool mustBeSet = false;
    QString message;
};

// A state change: bits to set and clear when every rule holds, with the
// right it needs and, optionally, the auditor columns to fill or empty.
struct StateAction {
    enum class Stamp { None, Check, ClearCheck };
    QString verb;                 // "审核": in the log line and the refusal of the right
    int right = 0;                // 0: no right needed
    QVector<BitRule> rules;       // checked in order
    qint64 setBits = 0;
    qint64 clearBits = 0;
    Stamp stamp = Stamp::None;
};

// A state text of the lists: whenSet or whenClear by one bit.
struct StateLabel {
    qint64 bit = 0;
    QString whenSet, whenClear;
};

struct Rights {
    int add = 0, change = 0, remove = 0, print = 0, audit = 0, unaudit = 0, reverse = 0;
};

struct DocumentKind {
    const TableDef *table = nullptr;
    QString numberColumn;             // Danhao, Skcode, JihuaCode, InOutNo
    int serialKind = 0;               // NewDanCode kind; 0: the kind draws no number
    // Rows of this kind within a shared table (DanjuType = 3, InOutType = 2):
    // written on insert and required by every action.
    QString typeColumn;
    QVariant typeValue;
    QString flagsColumn;              // DanjuFlag, DanjuFlags, InOutFlags
    qint64 printedBit = 1;
    qint64 auditedBit = 2;
    qint64 reversedBit = 0;           // red reversal ("红冲"); 0: the kind has none
    // Bits after which the document can no longer be changed or deleted
    // (audited; stock documents already when printed).
    qint64 lockBits = 2;
    QString lockedMessage = QStringLiteral("该单已审核，不能修改!");
    QString lockedDeleteMessage = QStringLiteral("该单已审核，不能删除!");
    QString makerColumn;              // operator of the last save (InputMan, ZDMan)
    QString dateColumn;               // document date: the server's time when a new document has none
    QString printCountColumn = QStringLiteral("PrintNum");
    QString printManColumn = QStringLiteral("PrintMan");
    QString printDateColumn = QStringLiteral("PrintDate");
    QString checkManColumn = QStringLiteral("CheckMan");
    QString checkDateColumn = QStringLiteral("CheckDate");
    bool auditNeedsPrinted = true;
    bool printOnce = false;           // a printed document is not printed again ("只能特权打印")
    Rights rights;
    QString logModule;                // "维修保养"
    QString logNoun;                  // "维修保养单号：" after the verb
    QVector<StateLabel> stateLabels;  // empty: printed and audited

    StateAction auditAction() const;
    StateAction unauditAction() const;
    StateAction reverseAction() const;
    QVector<StateLabel> labels() const;
};

// A kind kept in the shape most document tables share: flags in DanjuFlag,
// the last saver in InputMan, and the five rights add, change, delete,
// print and audit numbered one after the other from firstRight.
DocumentKind danjuKind(const TableDef &table, const QString &numberColumn, int serialKind, const QString &dateColumn,
                       int firstRight, const QString &logModule, const QString &logNoun);

// Messages every kind shares.
QString goneMessage();            // "该单据已不存在，请刷新后再试!"
QString changedMessage();         // "该单据已被其他操作员修改，请刷新后再试!"
QString noRightMessage(const QString &verb);

// The operator's right as the database holds it now (UserPower), not as the
// session cached it at login: the administrator and right 0 always pass.
bool operatorHasRight(const Database &db, const QString &userId, int right);

// "未打印未审核", "已打印已审核", ... from the kind's state labels.
QString stateText(const DocumentKind &kind, qint64 flags);
// The same text as an SQL expression over the flags column of `alias`.
QString stateSql(const DocumentKind &kind, const QString &alias = QStringLiteral("a"));

// The document with that key, when it is of this kind.
std::optional<Record> load(const Database &db, const DocumentKind &kind, const QVariant &key);

struct SaveResult {
    QVariant key;
    QString number;
    bool numberDrawn = false;   // this save drew the number
};
// Extra writes of the window (lines, pictures, money), run in the save's
// transaction with the document's key.
using ExtraWrites = std::function<void(const Database &, const QVariant &key)>;

// Saves a document in one transaction. New (no `loaded`): checks the add
// right, inserts the record (kind's type value, maker = userId, date = the
// server's time when empty). Existing: checks the change right and writes
// only the columns that differ from `loaded`, provided the document is not
// locked meanwhile. A document without a number then draws one from its
// serial kind (the key as text when the kind yields none). Then `extra`.
// Any failure rolls everything back, the drawn number included.
SaveResult save(const Database &db, const DocumentKind &kind, const std::optional<Record> &loaded, Record current,
                const QString &userId, const ExtraWrites &extra = {});

// Work of an action on other tables (the vehicle's next maintenance date,
// a payment), run in the action's transaction with the document as it is
// after the change. Throwing rolls the action back.
using AlsoDo = std::function<void(const Database &, const Record &document)>;

// Runs a state change: right, then one conditional UPDATE; when it changes
// no row, the document is read again to tell why (the first failing rule's
// message, goneMessage() or changedMessage()). Writes the log line after
// the commit. Returns the document after the change.
Record change(const Database &db, const DocumentKind &kind, const StateAction &action, const QVariant &key,
              const QString &userId, const AlsoDo &also = {});
Record audit(const Database &db, const DocumentKind &kind, const QVariant &key, const QString &userId, const AlsoDo &also = {});
Record unaudit(const Database &db, const DocumentKind &kind, const QVariant &key, const QString &userId, const AlsoDo &also = {});
Record reverse(const Database &db, const DocumentKind &kind, const QVariant &key, const QString &userId, const AlsoDo &also = {});
// The refusals markPrinted would give now (the print right, a document gone
// or of another kind, a printOnce document already printed), without writing
// anything; returns the document as it is. Run before the print dialog, so a
// refused print is never shown, and markPrinted only after the print went out.
Record checkPrintable(const Database &db, const DocumentKind &kind, const QVariant &key, const QString &userId);
// Marks the document printed: count + 1, the printed bit, the first printer
// and the first print time kept. Checks the print right (refusal "你没有打印
// 单据的权限不能打印!").
Record markPrinted(const Database &db, const DocumentKind &kind, const QVariant &key, const QString &userId);
// Deletes a document that is not locked; checks the delete right.
void remove(const Database &db, const DocumentKind &kind, const QVariant &key, const QString &userId);

} // namespace Documents
