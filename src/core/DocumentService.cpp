/*
 * Carries out saving, printing, auditing, unauditing, reversing and deleting for any DocumentKind.
 * Each public action opens a TransactionGuard, checks the operator's right inside it, and then
 * runs one write whose WHERE clause holds the type condition and a flags test. A write that
 * changes no row is followed by currentFlags, which tells a document that is gone apart from one
 * that breaks a rule or was changed by another workstation. runAction is the common path for every
 * bit-changing action: it builds the flags SET clause, adds the optional auditor stamp and extra
 * SET clauses, runs the caller's AlsoDo before the commit and writes the log line after it.
 */
#include "core/DocumentService.h"
#include "core/CoreServices.h"
#include "db/DbError.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

namespace Documents {

namespace {

// An SQL fragment together with the values for its placeholders, kept in the same order.
struct Condition {
    QString sql;
    QVariantList binds;
};

// " AND <type column> = ?" for kinds that share their table.
Condition typeCondition(const DocumentKind &kind)
{
    if (kind.typeColumn.isEmpty()) return {};
    return {kind.table->require(kind.typeColumn).name + QStringLiteral(" = ?"), {kind.typeValue}};
}

QString flagsExpr(const DocumentKind &kind)
{
    return QStringLiteral("COALESCE(") + kind.table->require(kind.flagsColumn).name + QStringLiteral(", 0)");
}

// Joins two fragments with AND and skips either one when it is empty, so joinWhere("", "x = ?") is
// just "x = ?".
QString joinWhere(const QString &a, const QString &b)
{
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return a + QStringLiteral(" AND ") + b;
}

// Every refusal for a missing right goes through here, which gives every action the same message
// for the same verb.
void requireRight(const Database &db, const QString &userId, int right, const QString &verb)
{
    if (!operatorHasRight(db, userId, right)) throw RuleError(noRightMessage(verb));
}

// The document's flags now; throws goneMessage() when it is not there.
qint64 currentFlags(const Database &db, const DocumentKind &kind, const QVariant &key)
{
    const Condition type = typeCondition(kind);
    const auto rows = Sql::rows(db, QStringLiteral("SELECT ") + flagsExpr(kind) + QStringLiteral(" FROM ") + kind.table->table()
                                        + QStringLiteral(" WHERE ") + joinWhere(kind.table->key() + QStringLiteral(" = ?"), type.sql),
                                QVariantList{key} + type.binds);
    if (rows.isEmpty()) throw RuleError(goneMessage());
    // COALESCE in the select makes a NULL flags column come back as 0.
    return rows.first().value(0).toLongLong();
}

// The refusal of the first rule the flags break, if any.
void refuseByRules(const StateAction &action, qint64 flags)
{
    // Rules are checked in their declared order and the first broken one throws. For example, with
    // bit 2 required clear and flags 3, (3 & 2) == 2 is true, which differs from mustBeSet false,
    // so the audited message is thrown.
    for (const BitRule &r : action.rules)
        if (((flags & r.bit) == r.bit) != r.mustBeSet) throw RuleError(r.message);
}

void writeLog(const Database &db, const DocumentKind &kind, const QString &userId, const QString &verb, const QString &number)
{
    // Kinds with no log module write no log line.
    if (kind.logModule.isEmpty()) return;
    write_sys_log(db, userId, kind.logModule, verb + kind.logNoun + number);
}

// The state change shared by every action: one UPDATE that holds only while
// the rules hold; no row changed means the document is gone or another
// workstation changed it first, and the operator is told which.
Record runAction(const Database &db, const DocumentKind &kind, const StateAction &action, const QVariant &key,
                 const QString &userId, QStringList sets, QVariantList setBinds, const AlsoDo &also)
{
    // mask collects every bit the rules test and mustSet those that must be 1. For an audit
    // needing the printed bit (1) and the audited bit (2) clear, this gives mask 3 and mustSet 1,
    // so the WHERE clause asks for (flags & 3) = 1.
    qint64 mustSet = 0, mask = 0;
    for (const BitRule &r : action.rules) {
        mask |= r.bit;
        if (r.mustBeSet) mustSet |= r.bit;
    }
    const QString flags = flagsExpr(kind);
    const QString flagsColumn = kind.table->require(kind.flagsColumn).name;
    // The new flags are (old | setBits) & ~clearBits. The two prepends below put setBits before
    // ~clearBits, which matches the order of the placeholders here.
    sets.prepend(flagsColumn + QStringLiteral(" = (") + flags + QStringLiteral(" | ?) & ?"));
    setBinds.prepend(~action.clearBits);
    setBinds.prepend(action.setBits);

    TransactionGuard tx(db);
    // The right is checked inside the transaction, so a right withdrawn since login refuses the
    // action.
    requireRight(db, userId, action.right, action.verb);
    // One server time serves every stamp written by this action.
    const QDateTime now = db.serverNow();
    if (action.stamp == StateAction::Stamp::Check) {
        sets << kind.table->require(kind.checkManColumn).name + QStringLiteral(" = ?")
             << kind.table->require(kind.checkDateColumn).name + QStringLiteral(" = ?");
        setBinds << userId << now;
    } else if (action.stamp == StateAction::Stamp::ClearCheck) {
        sets << kind.table->require(kind.checkManColumn).name + QStringLiteral(" = NULL")
             << kind.table->require(kind.checkDateColumn).name + QStringLiteral(" = NULL");
    }
    const Condition type = typeCondition(kind);
    const QString where = joinWhere(kind.table->key() + QStringLiteral(" = ?"), type.sql)
                          + QStringLiteral(" AND (") + flags + QStringLiteral(" & ?) = ?");
    const int changed = Sql::execCount(db, QStringLiteral("UPDATE ") + kind.table->table() + QStringLiteral(" SET ")
                                               + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where,
                                       setBinds + QVariantList{key} + type.binds + QVariantList{mask, mustSet});
    // When no row changed, currentFlags throws goneMessage for a missing row, then a broken rule
    // gives its own message, and only when every rule holds does the operator see changedMessage.
    if (changed == 0) {
        const qint64 found = currentFlags(db, kind, key);
        refuseByRules(action, found);
        throw RuleError(changedMessage());
    }
    // The document is read back inside the transaction, so `also` sees the state after the change.
    const std::optional<Record> doc = load(db, kind, key);
    if (!doc) throw RuleError(goneMessage());
    if (also) also(db, *doc);
    tx.commit();
    // The log line is written only after the commit, so an action that was rolled back leaves
    // none.
    writeLog(db, kind, userId, action.verb, doc->text(kind.numberColumn).trimmed());
    return *doc;
}

} // namespace

DocumentKind danjuKind(const TableDef &table, const QString &numberColumn, int serialKind, const QString &dateColumn,
                       int firstRight, const QString &logModule, const QString &logNoun)
{
    DocumentKind k;
    k.table = &table;
    k.numberColumn = numberColumn;
    k.serialKind = serialKind;
    k.flagsColumn = QStringLiteral("DanjuFlag");
    k.makerColumn = QStringLiteral("InputMan");
    k.dateColumn = dateColumn;
    // For example, firstRight 500 gives add 500, change 501, remove 502, print 503 and audit 504.
    // Unaudit and reverse stay 0, which operatorHasRight lets everyone pass.
    k.rights = {firstRight, firstRight + 1, firstRight + 2, firstRight + 3, firstRight + 4, 0, 0};
    k.logModule = logModule;
    k.logNoun = logNoun;
    return k;
}

QString goneMessage() { return QStringLiteral("该单据已不存在，请刷新后再试!"); }
QString changedMessage() { return QStringLiteral("该单据已被其他操作员修改，请刷新后再试!"); }

QString noRightMessage(const QString &verb)
{
    // Printing has its own wording; every other verb gets the general form.
    if (verb == QStringLiteral("打印")) return QStringLiteral("你没有打印单据的权限不能打印!");
    return QStringLiteral("你没有") + verb + QStringLiteral("单据的权限!");
}

StateAction DocumentKind::auditAction() const
{
    StateAction a;
    a.verb = QStringLiteral("审核");
    a.right = rights.audit;
    // The already-audited rule comes first, so it is the refusal reported when several rules
    // break.
    a.rules << BitRule{auditedBit, false, QStringLiteral("该单已审核，不需再审核!")};
    if (auditNeedsPrinted) a.rules << BitRule{printedBit, true, QStringLiteral("该单未打印!")};
    if (reversedBit) a.rules << BitRule{reversedBit, false, QStringLiteral("该单已经是红冲单据!")};
    a.setBits = auditedBit;
    a.stamp = StateAction::Stamp::Check;
    return a;
}

StateAction DocumentKind::unauditAction() const
{
    StateAction a;
    a.verb = QStringLiteral("反审核");
    a.right = rights.unaudit;
    a.rules << BitRule{auditedBit, true, QStringLiteral("该单未审核，不需反审核!")};
    if (reversedBit) a.rules << BitRule{reversedBit, false, QStringLiteral("该单已经是红冲单据!")};
    a.clearBits = auditedBit;
    a.stamp = StateAction::Stamp::ClearCheck;
    return a;
}

StateAction DocumentKind::reverseAction() const
{
    StateAction a;
    a.verb = QStringLiteral("红冲");
    a.right = rights.reverse;
    // Reversal needs an audited document; for an unaudited one, the refusal points the operator to
    // deleting it. It leaves the auditor columns as they are.
    a.rules << BitRule{auditedBit, true, QStringLiteral("该单未审核，可以直接删除!")}
            << BitRule{reversedBit, false, QStringLiteral("该单已经是红冲单据!")};
    a.setBits = reversedBit;
    return a;
}

QVector<StateLabel> DocumentKind::labels() const
{
    // A kind's own labels replace the default printed/audited pair completely.
    if (!stateLabels.isEmpty()) return stateLabels;
    return {{printedBit, QStringLiteral("已打印"), QStringLiteral("未打印")},
            {auditedBit, QStringLiteral("已审核"), QStringLiteral("未审核")}};
}

bool operatorHasRight(const Database &db, const QString &userId, int right)
{
    if (right == 0) return true;
    // Any spelling of ADMIN after trimming passes without a lookup.
    if (userId.trimmed().toUpper() == QLatin1String("ADMIN")) return true;
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM UserPower WHERE UserId = ? AND PowerId = ?"),
                       {userId.trimmed(), right})
               .toInt()
           > 0;
}

QString stateText(const DocumentKind &kind, qint64 flags)
{
    QString out;
    // Labels are concatenated in order, so flags 1 with the default labels gives "已打印未审核".
    for (const StateLabel &l : kind.labels()) out += (flags & l.bit) == l.bit ? l.whenSet : l.whenClear;
    return out;
}

QString stateSql(const DocumentKind &kind, const QString &alias)
{
    const QString column = (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + kind.table->require(kind.flagsColumn).name;
    // Quotes inside a label are doubled so it can be embedded as an SQL string literal.
    const auto literal = [](QString s) { return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
    QStringList parts;
    for (const StateLabel &l : kind.labels()) {
        const QString bit = QString::number(l.bit);
        parts << QStringLiteral("(CASE WHEN (COALESCE(") + column + QStringLiteral(", 0) & ") + bit + QStringLiteral(") = ") + bit
                     + QStringLiteral(" THEN ") + literal(l.whenSet) + QStringLiteral(" ELSE ") + literal(l.whenClear)
                     + QStringLiteral(" END)");
    }
    // With no labels the expression is the empty string literal; otherwise the parts are joined
    // with ||.
    return parts.isEmpty() ? QStringLiteral("''") : parts.join(QStringLiteral(" || "));
}

std::optional<Record> load(const Database &db, const DocumentKind &kind, const QVariant &key)
{
    const Condition type = typeCondition(kind);
    // Passing the type condition keeps a row of another kind in a shared table from being loaded
    // as this kind.
    return RecordStore(db, *kind.table).load(key, type.sql, type.binds);
}

SaveResult save(const Database &db, const DocumentKind &kind, const std::optional<Record> &loaded, Record current,
                const QString &userId, const ExtraWrites &extra)
{
    const bool isNew = !loaded.has_value();
    const RecordStore store(db, *kind.table);
    // The maker is overwritten with the current operator on every save, not only on insert.
    if (!kind.makerColumn.isEmpty()) current.setValue(kind.makerColumn, userId);
    if (!kind.typeColumn.isEmpty()) current.setValue(kind.typeColumn, kind.typeValue);

    TransactionGuard tx(db);
    requireRight(db, userId, isNew ? kind.rights.add : kind.rights.change, isNew ? QStringLiteral("新增") : QStringLiteral("修改"));
    SaveResult result;
    if (isNew) {
        // A date is filled in only for a new document whose date is still empty.
        if (!kind.dateColumn.isEmpty() && current.isNull(kind.dateColumn)) current.setValue(kind.dateColumn, db.serverNow());
        result.key = store.insert(current);
    } else {
        result.key = loaded->key();
        current.setValue(kind.table->key(), result.key);
        const Condition type = typeCondition(kind);
        const QString unlocked = QStringLiteral("(") + flagsExpr(kind) + QStringLiteral(" & ?) = 0");
        // Only the changed columns are written, and only while none of the lock bits are set. Zero
        // rows means the document is either gone, in which case currentFlags throws, or locked.
        if (store.update(current, current.changedFrom(*loaded), joinWhere(type.sql, unlocked), type.binds + QVariantList{kind.lockBits})
            == 0) {
            currentFlags(db, kind, result.key);   // throws when the document is gone
            throw RuleError(kind.lockedMessage);
        }
    }

    if (!kind.numberColumn.isEmpty()) {
        // The number comes from the edited record when it holds the column or the document is new;
        // otherwise the loaded number is kept.
        result.number = (current.contains(kind.numberColumn) || isNew ? current : *loaded).text(kind.numberColumn).trimmed();
        if (result.number.isEmpty() && kind.serialKind > 0) {
            // Drawing the number inside the transaction means a later failure rolls the drawn
            // number back too. When NewDanCode returns nothing, the key's text is used instead.
            result.number = NewDanCode(db, kind.serialKind);
            if (result.number.isEmpty()) result.number = result.key.toString();
            Record numbered(kind.table);
            numbered.setValue(kind.table->key(), result.key);
            numbered.setValue(kind.numberColumn, result.number);
            store.update(numbered, {kind.numberColumn});
            result.numberDrawn = true;
        }
    }
    // Extra writes run last, after the number has been written, and before the commit.
    if (extra) extra(db, result.key);
    tx.commit();
    return result;
}

Record change(const Database &db, const DocumentKind &kind, const StateAction &action, const QVariant &key,
              const QString &userId, const AlsoDo &also)
{
    return runAction(db, kind, action, key, userId, {}, {}, also);
}

Record audit(const Database &db, const DocumentKind &kind, const QVariant &key, const QString &userId, const AlsoDo &also)
{
    return change(db, kind, kind.auditAction(), key, userId, also);
}

Record unaudit(const Database &db, const DocumentKind &kind, const QVariant &key, const QString &userId, const AlsoDo &also)
{
    return change(db, kind, kind.unauditAction(), key, userId, also);
}

Record reverse(const Database &db, const DocumentKind &kind, const QVariant &key, const QString &userId, const AlsoDo &also)
{
    // Kinds without a reversed bit are refused before any right is checked or anything is read.
    if (!kind.reversedBit) throw RuleError(QStringLiteral("该单据不能红冲!"));
    return change(db, kind, kind.reverseAction(), key, userId, also);
}

namespace {

StateAction printAction(const DocumentKind &kind)
{
    StateAction a;
    a.verb = QStringLiteral("打印");
    a.right = kind.rights.print;
    // Without printOnce the action has no rules, so a document can be printed in any state and
    // only the printed bit is set.
    if (kind.printOnce) a.rules << BitRule{kind.printedBit, false, QStringLiteral("该单已经打印,只能特权打印!")};
    a.setBits = kind.printedBit;
    return a;
}

} // namespace

Record checkPrintable(const Database &db, const DocumentKind &kind, const QVariant &key, const QString &userId)
{
    const StateAction a = printAction(kind);
    requireRight(db, userId, a.right, a.verb);
    const std::optional<Record> doc = load(db, kind, key);
    if (!doc) throw RuleError(goneMessage());
    // The check reads the flags outside any transaction. markPrinted tests the same rules again in
    // its UPDATE.
    refuseByRules(a, doc->integer(kind.flagsColumn));
    return *doc;
}

Record markPrinted(const Database &db, const DocumentKind &kind, const QVariant &key, const QString &userId)
{
    const StateAction a = printAction(kind);
    const QString count = kind.table->require(kind.printCountColumn).name;
    const QString man = kind.table->require(kind.printManColumn).name;
    const QString date = kind.table->require(kind.printDateColumn).name;
    // The count always goes up by one. COALESCE keeps the first printer and first time once they
    // are set. serverNow is read before runAction opens its transaction.
    return runAction(db, kind, a, key, userId,
                     {count + QStringLiteral(" = COALESCE(") + count + QStringLiteral(", 0) + 1"),
                      man + QStringLiteral(" = COALESCE(") + man + QStringLiteral(", ?)"),
                      date + QStringLiteral(" = COALESCE(") + date + QStringLiteral(", ?)")},
                     {userId, db.serverNow()}, {});
}

void remove(const Database &db, const DocumentKind &kind, const QVariant &key, const QString &userId)
{
    TransactionGuard tx(db);
    requireRight(db, userId, kind.rights.remove, QStringLiteral("删除"));
    // Loading first gives goneMessage for a missing document and keeps its number for the log
    // line.
    const std::optional<Record> doc = load(db, kind, key);
    if (!doc) throw RuleError(goneMessage());
    const Condition type = typeCondition(kind);
    const QString unlocked = QStringLiteral("(") + flagsExpr(kind) + QStringLiteral(" & ?) = 0");
    if (!RecordStore(db, *kind.table).remove(key, joinWhere(type.sql, unlocked), type.binds + QVariantList{kind.lockBits})) {
        // A failed delete is checked for a missing document first; otherwise the document is
        // locked.
        currentFlags(db, kind, key);
        throw RuleError(kind.lockedDeleteMessage);
    }
    tx.commit();
    writeLog(db, kind, userId, QStringLiteral("删除"), doc->text(kind.numberColumn).trimmed());
}

} // namespace Documents
