/*
 * Maintains the dx table of queued SMS messages. It names the message kinds, loads recipients and
 * templates for a kind, fills "&name&" placeholders, writes, edits, marks and deletes queue rows,
 * and builds the SQL for the record list and the statistics. The loaders turn records into
 * Recipient values whose value map is keyed by placeholder names. submit and queuePromotion fill
 * each text and call enqueue inside one TransactionGuard that commits only after the loop. Row
 * changes go through perRow, so each id is counted as done or listed as failed. A row counts as
 * unsent while fsrq is NULL and FsFlag is 0.
 */
#include "sms/SmsQueue.h"

#include "db/InputError.h"
#include "db/Money.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace SmsQueue {

namespace {

// Indexed by kind number. Index 0 is the manual kind and also serves as the fallback name.
const char *const kKindNames[] = {"手动添加", "预约短信", "预约取消短信", "租赁用户短信", "租赁代驾短信", "租赁结算短信",
                                  "客户群发短信", "积分兑换短信", "充值提现短信", "员工短信", "短信促销"};

QString str(const QSqlRecord &r, const char *field) { return r.value(QString::fromLatin1(field)).toString().trimmed(); }

// An invalid date, or one not after 1901-01-01, is treated as unset and shown as empty text.
QString day(const QSqlRecord &r, const char *field)
{
    const QDate d = Sql::toDate(r.value(QString::fromLatin1(field)));
    return d.isValid() && d > QDate(1901, 1, 1) ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString minute(const QSqlRecord &r, const char *field)
{
    const QDateTime t = Sql::toDateTime(r.value(QString::fromLatin1(field)));
    return t.isValid() && t.date() > QDate(1901, 1, 1) ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QString();
}

QString money(const QSqlRecord &r, const char *field)
{
    const QVariant v = r.value(QString::fromLatin1(field));
    return v.isNull() ? QString() : Money::fromVariant(v).toString(2);
}

// Trailing zeros after a point are dropped: "120.500" becomes "120.5" and "30.00" becomes "30".
// Text without a point keeps its zeros, so "100" stays.
QString number(const QSqlRecord &r, const char *field)
{
    const QVariant v = r.value(QString::fromLatin1(field));
    if (v.isNull()) return {};
    QString t = Money::fromVariant(v).toPlainString();
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return t;
}

// "?, ?, ?" for n values.
QString marks(int n)
{
    QStringList m;
    for (int i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

// The value keys are the placeholder names a template may use. The record must carry the joined
// DepartName, YewuName and YewuTel. The rental period is empty only when both ends are empty;
// otherwise it is begin + "至" + end, even when one side is missing.
void fillRental(const QSqlRecord &r, Recipient &p)
{
    auto &v = p.values;
    p.name = str(r, "UserName");
    p.mobile = str(r, "MobilePhone");
    v.insert(QStringLiteral("单号"), str(r, "CarCode"));
    v.insert(QStringLiteral("租赁日期"), minute(r, "CarDate"));
    v.insert(QStringLiteral("门店"), str(r, "DepartName"));
    v.insert(QStringLiteral("客户名称"), p.name);
    v.insert(QStringLiteral("手机号码"), p.mobile);
    v.insert(QStringLiteral("客户地址"), str(r, "UserAddress"));
    v.insert(QStringLiteral("信息来源"), str(r, "InfoCome"));
    v.insert(QStringLiteral("车牌号"), str(r, "CarCPH"));
    v.insert(QStringLiteral("车辆名称"), str(r, "CarName"));
    const QString begin = minute(r, "CarBeginDate"), end = minute(r, "CarEndDate");
    v.insert(QStringLiteral("租赁期限"), begin.isEmpty() && end.isEmpty() ? QString() : begin + QStringLiteral("至") + end);
    v.insert(QStringLiteral("租赁单价"), money(r, "CarDayPrice"));
    v.insert(QStringLiteral("应收押金"), money(r, "YajinMoneys"));
    v.insert(QStringLiteral("应收租金"), money(r, "ZujinMoneys"));
    v.insert(QStringLiteral("业务员名称"), str(r, "YewuName"));
    v.insert(QStringLiteral("业务员电话"), str(r, "YewuTel"));
    v.insert(QStringLiteral("特殊要求"), str(r, "TeshuNote"));
    v.insert(QStringLiteral("备注"), str(r, "Notes"));
    v.insert(QStringLiteral("还车日期"), minute(r, "HuanCarDate"));
    v.insert(QStringLiteral("还车说明"), str(r, "HuanCarNote"));
    v.insert(QStringLiteral("总应收"), money(r, "SumMoneys"));
    v.insert(QStringLiteral("总已收金额"), money(r, "SumShoukMoney"));
    v.insert(QStringLiteral("总欠款"), money(r, "SumQKMoney"));
    v.insert(QStringLiteral("已退押金"), money(r, "YTYajinMoney"));
    v.insert(QStringLiteral("剩余押金"), money(r, "SyYajinMoney"));
    v.insert(QStringLiteral("预退押日期"), day(r, "YYTuiyajinDate"));
    v.insert(QStringLiteral("结算日期"), minute(r, "JiesuanDate"));
    v.insert(QStringLiteral("结算说明"), str(r, "JiesuanNote"));
    v.insert(QStringLiteral("最后收款金额"), money(r, "LastShouMoney"));
    v.insert(QStringLiteral("最后退押金额"), money(r, "LastYajinMoney"));
}

void fillCustomer(const QSqlRecord &r, Recipient &p)
{
    auto &v = p.values;
    p.name = str(r, "CustomName");
    p.mobile = str(r, "CustomTel");
    v.insert(QStringLiteral("客户编号"), str(r, "CustomCode"));
    v.insert(QStringLiteral("客户名称"), p.name);
    v.insert(QStringLiteral("客户生日"), day(r, "BirthDate"));
    v.insert(QStringLiteral("客户积分"), number(r, "DanJifen"));
    v.insert(QStringLiteral("客户余额"), money(r, "DanMoneys"));
}

void fillStaff(const QSqlRecord &r, Recipient &p)
{
    p.name = str(r, "C_name");
    p.mobile = str(r, "C_addtel");
    p.values.insert(QStringLiteral("员工姓名"), p.name);
    p.values.insert(QStringLiteral("员工生日"), day(r, "DT_birthday"));
}

} // namespace

QString kindName(int kind)
{
    // Any kind outside the table's range is shown as the manual kind.
    if (kind < 0 || kind > Promotion) return QString::fromUtf8(kKindNames[0]);
    return QString::fromUtf8(kKindNames[kind]);
}

QString kindNameSql(const QString &column)
{
    // Builds an SQL CASE in which a NULL column counts as 0. Kinds 1, 2 and 4, like 0 and any
    // unknown number, fall to the ELSE and show the manual name.
    QString s = QStringLiteral("(CASE COALESCE(") + column + QStringLiteral(", 0)");
    for (int k : {3, 5, 6, 7, 8, 9, 10})
        s += QStringLiteral(" WHEN %1 THEN '%2'").arg(k).arg(kindName(k));
    return s + QStringLiteral(" ELSE '手动添加' END)");
}

QVector<KindChoice> kindChoices()
{
    QVector<KindChoice> out;
    // These are the same kinds that kindNameSql names, with 0 added first.
    for (int k : {0, 3, 5, 6, 7, 8, 9, 10}) out.append({kindName(k), k});
    return out;
}

QString templateColumn(int kind)
{
    // Indexed by kind. Kind 0 and anything past Staff have no template column, and loadTemplate
    // then returns empty text.
    static const char *const cols[] = {nullptr,       "YuyueDx",      "YuyueQxoDx",    "ZulinUserDx",
                                       "ZulinSjDx",   "ZulinJieSDx",  "ZulinKehuDx",   "ZulinJifenDx",
                                       "ZulinTixianDx", "ZulinPensonDx"};
    if (kind < 1 || kind > Staff) return {};
    return QString::fromLatin1(cols[kind]);
}

bool initiallyTicked(int kind) { return kind != CustomerBulk && kind != Staff; }

// Recipients of these kinds are keyed by staff code text; all others are keyed by numeric ids.
bool staffKind(int kind) { return kind == Staff || kind == RentalDriver; }

QVector<Recipient> loadRecipients(const Database &db, int kind, const QVariantList &keys)
{
    QVector<Recipient> out;
    // With no keys, no query runs at all.
    if (keys.isEmpty()) return out;
    QString sql;
    QString keyField;
    void (*fill)(const QSqlRecord &, Recipient &) = nullptr;
    if (staffKind(kind)) {
        sql = QStringLiteral("SELECT C_code, C_name, C_addtel, DT_birthday FROM DepartPeson WHERE C_code IN (");
        keyField = QStringLiteral("C_code");
        fill = &fillStaff;
    } else if (kind == CustomerBulk || kind == PointsExchange || kind == TopUp) {
        sql = QStringLiteral("SELECT CustomID, CustomCode, CustomName, CustomTel, BirthDate, DanJifen, DanMoneys "
                             "FROM CustomInfo WHERE CustomID IN (");
        keyField = QStringLiteral("CustomID");
        fill = &fillCustomer;
    } else {
        sql = QStringLiteral("SELECT a.*, d.DepartName, p.C_name AS YewuName, p.C_addtel AS YewuTel FROM CarRepInfo a "
                             "LEFT JOIN Department d ON d.DepartID = a.DepartID "
                             "LEFT JOIN DepartPeson p ON p.C_code = a.YewuMan WHERE a.FixNum IN (");
        keyField = QStringLiteral("FixNum");
        fill = &fillRental;
    }
    QHash<QString, Recipient> byKey;
    QVariantList binds;
    // Staff codes are bound as text and all other keys as 64-bit integers. byKey is keyed by the
    // text form, so 42 and "42" meet.
    for (const QVariant &k : keys) binds << (staffKind(kind) ? QVariant(k.toString()) : QVariant(k.toLongLong()));
    // Keys go in slices so a long customer list never hits a bind limit.
    constexpr int Slice = 500;
    // With 1200 keys, this runs three queries of 500, 500 and 200 keys.
    for (int at = 0; at < binds.size(); at += Slice) {
        const QVariantList part = binds.mid(at, Slice);
        for (const QSqlRecord &r : Sql::rows(db, sql + marks(part.size()) + QStringLiteral(")"), part)) {
            Recipient p;
            p.key = r.value(keyField);
            fill(r, p);
            byKey.insert(p.key.toString(), p);
        }
    }
    // Company name and phone come from the sysinfo row with the lowest userID; when there is none,
    // both are empty.
    const auto company = Sql::rows(db, QStringLiteral("SELECT COMname, tel FROM sysinfo ORDER BY userID LIMIT 1"));
    const QString companyName = company.isEmpty() ? QString() : str(company.first(), "COMname");
    const QString companyTel = company.isEmpty() ? QString() : str(company.first(), "tel");
    const bool tick = initiallyTicked(kind);
    // The output follows the order of the given keys. Keys with no record are dropped, and a key
    // given twice appears twice.
    for (const QVariant &k : binds) {
        auto it = byKey.find(k.toString());
        if (it == byKey.end()) continue;
        Recipient p = *it;
        p.values.insert(QStringLiteral("公司名称"), companyName);
        p.values.insert(QStringLiteral("公司电话"), companyTel);
        p.ticked = tick;
        out.append(p);
    }
    return out;
}

QString loadTemplate(const Database &db, int kind)
{
    const QString col = templateColumn(kind);
    if (col.isEmpty()) return {};
    // The column name comes only from the fixed table in templateColumn; only the settings row
    // with Infocode = 1 is read.
    return Sql::scalar(db, QStringLiteral("SELECT ") + col + QStringLiteral(" FROM SysSetInfo WHERE Infocode = 1")).toString();
}

QString fillPlaceholders(const QString &text, const QHash<QString, QString> &values)
{
    // One left-to-right pass, so a value holding "&x&" is never replaced again.
    QString out;
    int i = 0;
    // Trace: "a&q&n&b" with only n = "Z" known. The unknown "q" copies "a&q" and restarts at the
    // second '&'. That '&' then opens "n", which becomes "Z". The result is "a&qZb".
    while (i < text.size()) {
        const int open = text.indexOf(QLatin1Char('&'), i);
        const int close = open < 0 ? -1 : text.indexOf(QLatin1Char('&'), open + 1);
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        const QString name = text.mid(open + 1, close - open - 1);
        auto it = values.constFind(name);
        if (it == values.constEnd()) {
            out += text.mid(i, close - i);   // keep the first '&'; the second may open a placeholder
            i = close;
            continue;
        }
        out += text.mid(i, open - i) + *it;
        i = close + 1;
    }
    return out;
}

qint64 enqueue(const Database &db, const QString &userId, const QString &mobile, const QString &text, int kind,
               const QString &docNo)
{
    // Inserts an unsent row stamped with the server time, the trimmed mobile and NULL for an empty
    // document number. The text is stored as given. bh is then set to the new id's text, and the
    // id is returned.
    TransactionGuard guard(db);
    const qint64 id = Sql::insertId(
        db, QStringLiteral("INSERT INTO dx (czy, tjrq, haoma, nr, dxlx, YewuCode, FsFlag) VALUES (?, ?, ?, ?, ?, ?, 0)"),
        {userId, db.serverNow(), mobile.trimmed(), text, kind, docNo.trimmed().isEmpty() ? QVariant() : docNo.trimmed()},
        QStringLiteral("DxRecnum"));
    Sql::exec(db, QStringLiteral("UPDATE dx SET bh = ? WHERE DxRecnum = ?"), {QString::number(id), id});
    guard.commit();
    return id;
}

SubmitResult submit(const Database &db, int kind, const QVector<Recipient> &recipients, const QString &text,
                    const QString &docNo, const QString &userId)
{
    SubmitResult res;
    TransactionGuard guard(db);
    for (const Recipient &p : recipients) {
        if (!p.ticked) continue;
        // A ticked recipient with no number is reported by name, or by key when the name is empty,
        // and nothing is queued for it.
        if (p.mobile.trimmed().isEmpty()) {
            res.withoutNumber << (p.name.isEmpty() ? p.key.toString() : p.name);
            continue;
        }
        enqueue(db, userId, p.mobile, fillPlaceholders(text, p.values), kind, docNo);
        ++res.queued;
    }
    guard.commit();
    return res;
}

void checkMessage(const QString &mobile, const QString &text)
{
    // Each InputError carries the name of the field to focus.
    if (mobile.trimmed().isEmpty()) throw InputError(QStringLiteral("手机号码不能为空！"), QStringLiteral("haoma"));
    if (text.trimmed().isEmpty()) throw InputError(QStringLiteral("发送内容不能为空！"), QStringLiteral("nr"));
}

qint64 addMessage(const Database &db, const QString &userId, const QString &mobile, const QString &text)
{
    checkMessage(mobile, text);
    return enqueue(db, userId, mobile, text.trimmed(), Manual, QString());
}

void changeMessage(const Database &db, qint64 id, const QString &mobile, const QString &text)
{
    checkMessage(mobile, text);
    // Only an unsent row can change. When no row is updated, a second query tells a deleted
    // message apart from one already sent.
    const int n = Sql::execCount(db, QStringLiteral("UPDATE dx SET haoma = ?, nr = ? WHERE DxRecnum = ? AND fsrq IS NULL AND FsFlag = 0"),
                                 {mobile.trimmed(), text.trimmed(), id});
    if (n == 0) {
        if (Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM dx WHERE DxRecnum = ?"), {id}).toInt() == 0)
            throw RuleError(QStringLiteral("该短信已被删除！"));
        throw InputError(QStringLiteral("已发送不能修改!"), QStringLiteral("haoma"));
    }
}

namespace {
// lead binds come before the id. Only an update of exactly one row counts as done; a missing id,
// or a row the WHERE excludes, lands in failed.
BatchResult perRow(const Database &db, const QList<qint64> &ids, const QString &sql, const QVariantList &lead)
{
    BatchResult res;
    TransactionGuard guard(db);
    for (qint64 id : ids) {
        QVariantList binds = lead;
        binds << id;
        if (Sql::execCount(db, sql, binds) == 1) ++res.done;
        else res.failed << id;
    }
    guard.commit();
    return res;
}
} // namespace

BatchResult markSent(const Database &db, const QList<qint64> &ids, bool sent)
{
    // Marking a row sent stamps the server time and releases any worker claim. Marking it unsent
    // also clears the retry count, the next try and the last error, so the message is sent again
    // from the start.
    if (sent)
        return perRow(db, ids,
                      QStringLiteral("UPDATE dx SET fsrq = ?, FsFlag = 1, ClaimBy = NULL, ClaimAt = NULL WHERE DxRecnum = ?"),
                      {db.serverNow()});
    return perRow(db, ids,
                  QStringLiteral("UPDATE dx SET fsrq = NULL, FsFlag = 0, SendTries = 0, NextTry = NULL, SendError = NULL, "
                                 "ClaimBy = NULL, ClaimAt = NULL WHERE DxRecnum = ?"),
                  {});
}

// An id with no matching unclaimed row is reported in failed.
BatchResult deleteMessages(const Database &db, const QList<qint64> &ids)
{
    // A row a worker holds at this moment is left alone: it may be on its way.
    return perRow(db, ids, QStringLiteral("DELETE FROM dx WHERE DxRecnum = ? AND ClaimBy IS NULL"), {});
}

QString recordsSql(const Database &db, const RecordFilter &f, QVariantList *binds)
{
    // Each condition appends its binds in the same order as its placeholders, so binds must be
    // non-null. state 1 means unsent, 2 means sent, and anything else means all. A negative kind
    // means any kind.
    QString sql = QStringLiteral("SELECT a.*, ") + kindNameSql(QStringLiteral("a.dxlx")) +
                  QStringLiteral(" AS dxlxName, (SELECT x.C_name FROM DepartPeson x WHERE x.C_code = a.czy) AS czyName "
                                 "FROM dx a WHERE 1 = 1");
    if (!f.czy.isEmpty()) {
        sql += QStringLiteral(" AND a.czy = ?");
        *binds << f.czy;
    }
    if (!f.mobile.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND a.haoma LIKE ?") + Sql::likeEscape();
        *binds << Sql::likeContains(f.mobile.trimmed());
    }
    if (f.state == 1) sql += QStringLiteral(" AND a.fsrq IS NULL");
    if (f.state == 2) sql += QStringLiteral(" AND a.fsrq IS NOT NULL");
    if (!f.text.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND a.nr ") + db.dialect().likeOp() + QStringLiteral(" ?") + Sql::likeEscape();
        *binds << Sql::likeContains(f.text.trimmed());
    }
    if (f.queued) {
        // Date ranges include both end days: they run from midnight of the first day up to, but
        // not including, midnight after the last day.
        sql += QStringLiteral(" AND a.tjrq >= ? AND a.tjrq < ?");
        *binds << Sql::bindable(QDateTime(f.queued->first, QTime(0, 0))) << Sql::bindable(QDateTime(f.queued->second.addDays(1), QTime(0, 0)));
    }
    if (f.sent) {
        sql += QStringLiteral(" AND a.fsrq >= ? AND a.fsrq < ?");
        *binds << Sql::bindable(QDateTime(f.sent->first, QTime(0, 0))) << Sql::bindable(QDateTime(f.sent->second.addDays(1), QTime(0, 0)));
    }
    if (f.kind >= 0) {
        sql += QStringLiteral(" AND a.dxlx = ?");
        *binds << f.kind;
    }
    return sql;
}

QStringList rangeNumbers(const QString &prefix, const QString &from, const QString &to)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString p = prefix.trimmed(), a = from.trimmed(), b = to.trimmed();
    // Example: prefix "1380013", from "5" and to "12" give "138001305" through "138001312", eight
    // numbers. Each number is padded to the length of to.
    if (!digits.match(p).hasMatch() || p.size() < 7 || p.size() > 11)
        throw InputError(QStringLiteral("号码前缀请输入7到11位数字！"), QStringLiteral("edtPrefix"));
    if (!digits.match(a).hasMatch() || a.size() > 4)
        throw InputError(QStringLiteral("号码段请输入1到4位数字！"), QStringLiteral("edtFrom"));
    if (!digits.match(b).hasMatch() || b.size() > 4)
        throw InputError(QStringLiteral("号码段请输入1到4位数字！"), QStringLiteral("edtTo"));
    const int lo = a.toInt(), hi = b.toInt();
    if (hi < lo) throw InputError(QStringLiteral("号码段的结束号不能小于开始号！"), QStringLiteral("edtTo"));
    QStringList out;
    for (int i = lo; i <= hi; ++i) out << p + QStringLiteral("%1").arg(i, int(b.size()), 10, QLatin1Char('0'));
    return out;
}

QString withTail(const QString &text, const QString &mobile)
{
    const QString m = mobile.trimmed();
    // Replaces every "（尾号）" with the last four characters of the number, or with all of them when
    // the number is shorter.
    return QString(text).replace(QStringLiteral("（尾号）"), m.right(4));
}

int queuePromotion(const Database &db, const QString &userId, const QStringList &numbers, const QStringList &texts,
                   const std::function<int(int)> &pick)
{
    QStringList usable;
    for (const QString &t : texts)
        if (!t.trimmed().isEmpty()) usable << t.trimmed();
    if (usable.isEmpty()) throw InputError(QStringLiteral("发送内容不能为空！"), QStringLiteral("edtText"));
    int n = 0;
    TransactionGuard guard(db);
    for (const QString &raw : numbers) {
        const QString m = raw.trimmed();
        if (m.isEmpty()) continue;
        // With a single text, pick is never called. Otherwise, its result is clamped into the
        // range of usable texts.
        const int i = usable.size() == 1 ? 0 : qBound(0, pick(int(usable.size())), int(usable.size()) - 1);
        enqueue(db, userId, m, withTail(usable.at(i), m), Promotion, QString());
        ++n;
    }
    // Blank numbers are skipped. When none remain, this throws before the commit.
    if (n == 0) throw InputError(QStringLiteral("请输入发送号码！"), QStringLiteral("edtNumbers"));
    guard.commit();
    return n;
}

QString statisticsSql(const Database &db, const StatFilter &f, QVariantList *binds)
{
    QString cond;
    QVariantList condBinds;
    // Keeps the conditions apart from binds, because the filtered inner query appears twice below.
    if (f.dates) {
        cond += QStringLiteral(" AND a.tjrq >= ? AND a.tjrq < ?");
        condBinds << Sql::bindable(QDateTime(f.dates->first, QTime(0, 0)))
                  << Sql::bindable(QDateTime(f.dates->second.addDays(1), QTime(0, 0)));
    }
    if (!f.czy.isEmpty()) {
        cond += QStringLiteral(" AND a.czy = ?");
        condBinds << f.czy;
    }
    if (f.kind >= 0) {
        cond += QStringLiteral(" AND a.dxlx = ?");
        condBinds << f.kind;
    }
    const QString d = db.dialect().dateText(QStringLiteral("a.tjrq"));
    QString group;
    switch (f.grouping) {
    case ByPerson:
        group = QStringLiteral("COALESCE((SELECT x.C_name FROM DepartPeson x WHERE x.C_code = a.czy), a.czy)");
        break;
    case ByKind:
        group = kindNameSql(QStringLiteral("a.dxlx"));
        break;
    default:
        // Month grouping reads the year from characters 1–4 and the month from 6–7 of the
        // dialect's date text. The integer cast drops a leading zero, so month "03" becomes "3月".
        group = QStringLiteral("SUBSTR(%1, 1, 4) || '年' || CAST(CAST(SUBSTR(%1, 6, 2) AS INTEGER) AS VARCHAR(2)) || '月'").arg(d);
    }
    const QString inner = QStringLiteral("SELECT ") + group + QStringLiteral(" AS g, ") + d +
                          QStringLiteral(" AS d FROM dx a WHERE 1 = 1") + cond;
    QString counts = QStringLiteral("COUNT(*) AS SumDay");
    // Counts per day of the month from characters 9–10 of d, giving day1 through day31 beside the
    // row total SumDay.
    for (int k = 1; k <= 31; ++k)
        counts += QStringLiteral(", COALESCE(SUM(CASE WHEN CAST(SUBSTR(s.d, 9, 2) AS INTEGER) = %1 THEN 1 ELSE 0 END), 0) AS day%1").arg(k);
    // The union adds a "合计" totals row with PXID 1, so it sorts after the groups, which are
    // ordered by count descending.
    const QString sql = QStringLiteral("SELECT * FROM (SELECT 0 AS PXID, s.g AS hj, ") + counts + QStringLiteral(" FROM (") +
                        inner + QStringLiteral(") s GROUP BY s.g UNION ALL SELECT 1 AS PXID, '合计' AS hj, ") + counts +
                        QStringLiteral(" FROM (") + inner + QStringLiteral(") s) t ORDER BY PXID, SumDay DESC");
    *binds << condBinds << condBinds;
    return sql;
}

} // namespace SmsQueue
