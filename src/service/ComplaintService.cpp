/*
 * Stores complaints in Tscl and builds their list statement and the header of the printed form.
 * save checks the input, fills defaults from the user and the database server's time, and writes
 * inside one transaction. Its update and the delete carry the condition ChuliDate IS NULL, so the
 * database row count, not an earlier read, decides whether a complaint is already handled. A blank
 * complaint number is drawn after the row is written. markPrinted counts prints, and formHeader
 * runs listSelect for a single key and reshapes some fields for the form.
 */
#include "service/ComplaintService.h"
#include "db/RecordChecks.h"
#include "core/CoreServices.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QSqlRecord>

namespace ComplaintService {

namespace {

ColumnDef col(const char *name, ColumnType type, const char *caption)
{
    return {QString::fromLatin1(name), type, 0, QString::fromUtf8(caption)};
}

// Tests for a blank field through isBlank; used both for required fields and to decide whether a
// complaint is handled.
bool blank(const Record &r, const QString &c) { return isBlank(r, c); }

// Throws an InputError that carries the column name, so the caller can point at the field at
// fault.
void need(const Record &r, const char *column, const char *message)
{
    if (blank(r, QString::fromLatin1(column))) throw InputError(QString::fromUtf8(message), QString::fromLatin1(column));
}

// Builds a correlated subquery that gives the staff name for a code column of alias a. LIMIT 1
// keeps it to one value when a code repeats, and an unknown code gives null.
QString staffName(const QString &alias, const char *column)
{
    return QStringLiteral("(SELECT p.C_name FROM DepartPeson p WHERE p.C_code = a.%1 LIMIT 1) AS %2")
        .arg(QString::fromLatin1(column), alias);
}

} // namespace

QStringList measureNames() { return {QStringLiteral("处罚"), QStringLiteral("奖励"), QStringLiteral("其他")}; }
QStringList measureDialogNames() { return {QStringLiteral("罚款"), QStringLiteral("奖励"), QStringLiteral("其他")}; }

QString measureName(const QVariant &fangan)
{
    if (fangan.isNull()) return {};
    return measureNames().value(fangan.toInt());
}

const TableDef &table()
{
    static const TableDef def{QStringLiteral("Tscl"), QStringLiteral("TsRecnum"), {
        col("TsRecnum", ColumnType::Integer, "记录号"),
        col("Tscode", ColumnType::Text, "投诉单号"),
        col("FixCode", ColumnType::Text, "业务单号"),
        col("TsDate", ColumnType::DateTime, "投诉日期"),
        col("TsMan", ColumnType::Text, "投诉人"),
        col("TsTel", ColumnType::Text, "投诉电话"),
        col("TsNote", ColumnType::Text, "投诉内容"),
        col("BToushuMan", ColumnType::Text, "被投诉人"),
        col("ZDMan", ColumnType::Text, "制 单 人"),
        col("DepartID", ColumnType::Integer, "部门"),
        col("ChuliMan", ColumnType::Text, "处 理 人"),
        col("ChuliDate", ColumnType::DateTime, "处理日期"),
        col("ChuliFangan", ColumnType::Integer, "处理方式"),
        col("ChuliMoney", ColumnType::Money, "处罚金额"),
        col("ChuliNote", ColumnType::Text, "处理说明"),
        col("PrintMan", ColumnType::Text, "打印人"),
        col("PrintNum", ColumnType::Integer, "打印次数"),
        col("PrintDate", ColumnType::DateTime, "打印日期"),
    }};
    return def;
}

std::optional<Record> load(const Database &db, const QVariant &key) { return RecordStore(db, table()).load(key); }

QVariant save(const Database &db, const std::optional<Record> &loaded, Record c, const QString &userId)
{
    c = c.trimmedTexts();
    need(c, "TsMan", "请输入投诉人！");
    need(c, "TsTel", "请输入投诉电话！");
    need(c, "BToushuMan", "被投诉人不能为空!");
    need(c, "TsNote", "投诉内容不能为空!");
    // A complaint counts as handled as soon as a handler is entered, and only then is a measure
    // required.
    const bool handled = !blank(c, QStringLiteral("ChuliMan"));
    if (handled) need(c, "ChuliFangan", "处理方式不能为空!");

    TransactionGuard tx(db);
    // One server timestamp feeds both defaults, so TsDate and ChuliDate match when both are filled
    // in the same save.
    const QDateTime now = db.serverNow();
    if (blank(c, QStringLiteral("ZDMan"))) c.setValue(QStringLiteral("ZDMan"), userId);
    if (c.isNull(QStringLiteral("TsDate"))) c.setValue(QStringLiteral("TsDate"), now);
    if (handled && c.isNull(QStringLiteral("ChuliDate"))) c.setValue(QStringLiteral("ChuliDate"), now);
    // For an existing complaint the stored handling values are copied back, so changedFrom sees no
    // difference in these columns. A new complaint stores them as null.
    if (!handled) {
        // Handling is written only together with a handler.
        for (const char *h : {"ChuliDate", "ChuliFangan", "ChuliMoney", "ChuliNote"})
            c.setValue(QString::fromLatin1(h), loaded ? loaded->value(QString::fromLatin1(h)) : QVariant());
    }
    RecordStore store(db, table());
    QVariant key;
    if (loaded) {
        key = loaded->key();
        // Only changed columns are written, guarded by ChuliDate IS NULL. Zero updated rows means
        // the stored row is already handled or no longer there, and the save is refused. With no
        // changes nothing is written and no error is raised.
        const QStringList changed = c.changedFrom(*loaded);
        if (!changed.isEmpty() && store.update(c, changed, QStringLiteral("ChuliDate IS NULL")) == 0)
            throw RuleError(QStringLiteral("该投诉已处理，不能修改!"));
    } else {
        // A new complaint starts with a print count of 0.
        c.setValue(QStringLiteral("PrintNum"), 0);
        key = store.insert(c);
    }
    // The number is assigned once the key exists, so when NewDanCode returns empty the key's text
    // is used instead, e.g. key 57 gives Tscode "57".
    if (blank(c, QStringLiteral("Tscode"))) {
        QString number = NewDanCode(db, 14);
        if (number.isEmpty()) number = key.toString();
        Sql::exec(db, QStringLiteral("UPDATE Tscl SET Tscode = ? WHERE TsRecnum = ?"), {number, key});
    }
    tx.commit();
    return key;
}

void markPrinted(const Database &db, const QVariant &key, const QString &userId)
{
    // COALESCE makes a null count start from 0, so the first print stores 1. This runs outside any
    // transaction and changes nothing when the key is missing.
    Sql::exec(db, QStringLiteral("UPDATE Tscl SET PrintMan = ?, PrintNum = COALESCE(PrintNum, 0) + 1, PrintDate = ? WHERE TsRecnum = ?"),
              {userId, db.serverNow(), key});
}

void remove(const Database &db, const QVariant &key)
{
    // The handled test is part of the DELETE itself. Zero deleted rows covers both a handled
    // complaint and a missing one, hence the combined message.
    if (Sql::execCount(db, QStringLiteral("DELETE FROM Tscl WHERE TsRecnum = ? AND ChuliDate IS NULL"), {key}) == 0)
        throw RuleError(QStringLiteral("该投诉已处理或已不存在，不能删除!"));
}

QString listSelect()
{
    // ChuliFangshi spells out ChuliFangan in the same order as measureNames. The LEFT JOIN keeps
    // complaints whose department has no Department row.
    return QStringLiteral("SELECT a.*, CASE WHEN a.ChuliDate IS NULL THEN '未处理' ELSE '已处理' END AS ChuliFlag, "
                          "CASE WHEN a.ChuliFangan = 0 THEN '处罚' WHEN a.ChuliFangan = 1 THEN '奖励' "
                          "WHEN a.ChuliFangan = 2 THEN '其他' ELSE '' END AS ChuliFangshi, ")
        + staffName(QStringLiteral("ZDManName"), "ZDMan") + QStringLiteral(", ")
        + staffName(QStringLiteral("BToushuManName"), "BToushuMan") + QStringLiteral(", ")
        + staffName(QStringLiteral("PrintManName"), "PrintMan") + QStringLiteral(", ")
        + staffName(QStringLiteral("ChuliManName"), "ChuliMan")
        + QStringLiteral(", d.DepartName FROM Tscl a LEFT JOIN Department d ON d.DepartID = a.DepartID");
}

QVariantMap formHeader(const Database &db, const QVariant &key, const QString &operatorName)
{
    // Reads one row through the list statement, so the form sees the same derived names and flags
    // as the list.
    const auto rows = Sql::rows(db, listSelect() + QStringLiteral(" WHERE a.TsRecnum = ?"), {key});
    if (rows.isEmpty()) throw RuleError(QStringLiteral("该单据已不存在，请刷新后再试!"));
    const QSqlRecord &r = rows.first();
    QVariantMap h;
    // Copies every column first, then overwrites the entries the form shows differently.
    for (int i = 0; i < r.count(); ++i) h.insert(r.fieldName(i), r.value(i));
    h.insert(QStringLiteral("ChuliFangshi"), r.value(QStringLiteral("ChuliFangshi")));
    // On the form the handled flag follows the handler text, while the list's ChuliFlag follows
    // ChuliDate.
    h.insert(QStringLiteral("ChuliFlag"), r.value(QStringLiteral("ChuliMan")).toString().isEmpty() ? QStringLiteral("未处理")
                                                                                                 : QStringLiteral("已处理"));
    // The form shows the accused person's name instead of the code, the complaint date as
    // yyyy-MM-dd, and the operator printing it as PrintMan.
    h.insert(QStringLiteral("BToushuMan"), r.value(QStringLiteral("BToushuManName")));
    h.insert(QStringLiteral("TsDate"), Sql::toDateTime(r.value(QStringLiteral("TsDate"))).toString(QStringLiteral("yyyy-MM-dd")));
    h.insert(QStringLiteral("PrintMan"), operatorName);
    h.insert(QStringLiteral("ZDName"), r.value(QStringLiteral("ZDManName")));
    return h;
}

} // namespace ComplaintService
