/*
 * Keeps a customer's points (DanJifen) and stored balance (DanMoneys) in CustomInfo, and every
 * change made here also inserts a CustomInfo_Xf journal row. A top-up or exchange runs validate(),
 * which checks the inputs and rereads the balances, then write(), which applies a relative UPDATE
 * ... RETURNING, inserts the journal row and numbers it inside one TransactionGuard; save() chains
 * the two. queueSms() reads the written journal row back to fill its template, so it only works
 * after write() has committed that row. clearPoints() lowers points customer by customer, and
 * journalSelect() with typeNames() feed the journal list.
 */
#include "customers/TopUpService.h"
#include "core/CoreServices.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace TopUpService {

namespace {

// A relative update's check compares within half a ten-thousandth, so a
// balance SQLite keeps as a binary fraction is never refused for a crumb.
const QString kTolerance = QStringLiteral("0.00005");
// Raised by validate() and by both branches of write() when the CustomInfo row has disappeared
// since the screen loaded it.
const QString kGone = QStringLiteral("该客户已不存在，请重新查询!");

// Keeps the Money type in the bound value, so it meets the dialect's money expression built into
// each statement as num.
QVariant moneyVar(const Money &m) { return QVariant::fromValue(m); }

// A number as the columns' plain text: 200, 12.5, -60.3.
QString plain(const QVariant &v)
{
    // A NULL column gives an empty string, so an SMS placeholder for a value that was never
    // written is replaced by nothing.
    if (v.isNull() || !v.isValid()) return {};
    // Trailing zeros are cut only after a decimal point: "12.50" gives "12.5" and "200.00" gives
    // "200", while "200" keeps its zeros.
    if (v.metaType() == QMetaType::fromType<Money>()) {
        QString t = v.value<Money>().toPlainString();
        if (t.contains(QLatin1Char('.'))) {
            while (t.endsWith(QLatin1Char('0'))) t.chop(1);
            if (t.endsWith(QLatin1Char('.'))) t.chop(1);
        }
        return t;
    }
    // Anything that is not Money, such as the DhNumber quantity, uses QVariant's own text.
    return v.toString();
}

} // namespace

std::optional<Customer> loadCustomer(const Database &db, qint64 customId)
{
    const auto rows = Sql::rows(db, QStringLiteral(
        "SELECT CustomID, CustomCode, CustomName, CustomTel, CustomAdder, CustomSex, Notes, CustomType, DepartID, BirthDate, "
        "DanJifen, DanMoneys FROM CustomInfo WHERE CustomID = ?"), {customId});
    // No row for the id means no customer, not an error.
    if (rows.isEmpty()) return std::nullopt;
    const QSqlRecord &r = rows.first();
    Customer c;
    c.id = customId;
    // Text columns are trimmed, except Notes, which keeps its spacing.
    c.code = r.value(QStringLiteral("CustomCode")).toString().trimmed();
    c.name = r.value(QStringLiteral("CustomName")).toString().trimmed();
    c.tel = r.value(QStringLiteral("CustomTel")).toString().trimmed();
    c.address = r.value(QStringLiteral("CustomAdder")).toString().trimmed();
    c.sex = r.value(QStringLiteral("CustomSex")).toString().trimmed();
    c.notes = r.value(QStringLiteral("Notes")).toString();
    // NULL CustomType or DepartID becomes -1, matching the struct's default, so "not set" differs
    // from a real id.
    c.type = r.value(QStringLiteral("CustomType")).isNull() ? -1 : r.value(QStringLiteral("CustomType")).toLongLong();
    c.departId = r.value(QStringLiteral("DepartID")).isNull() ? -1 : r.value(QStringLiteral("DepartID")).toLongLong();
    c.birthDate = Sql::toDate(r.value(QStringLiteral("BirthDate")));
    c.points = Money::fromVariant(r.value(QStringLiteral("DanJifen")));
    c.balance = Money::fromVariant(r.value(QStringLiteral("DanMoneys")));
    return c;
}

std::optional<qint64> findCustomer(const Database &db, const QString &codeOrTel)
{
    const QString t = codeOrTel.trimmed();
    // Blank input returns nullopt without running a query.
    if (t.isEmpty()) return std::nullopt;
    // A customer is skipped when bit 1 of CustomFlag is set, and a NULL flag counts as 0. A code
    // match sorts ahead of a telephone match, then the lowest CustomID wins. So if one customer's
    // code equals another's telephone, the code's owner is returned.
    const QVariant id = Sql::scalar(db, QStringLiteral(
        "SELECT CustomID FROM CustomInfo WHERE (CustomCode = ? OR CustomTel = ?) AND (COALESCE(CustomFlag, 0) & 1) = 0 "
        "ORDER BY CASE WHEN CustomCode = ? THEN 0 ELSE 1 END, CustomID LIMIT 1"), {t, t, t});
    if (id.isNull()) return std::nullopt;
    return id.toLongLong();
}

Money giftPoints(const Database &db, const QString &giftName)
{
    // Only TypeFlag = 1 rows are gifts; journalSelect() reads customer types from TypeFlag = 0
    // rows of the same table. When names repeat, the lowest CustomType is used.
    return Money::fromVariant(Sql::scalar(db, QStringLiteral(
        "SELECT TypeJifen FROM CustomInfo_Type WHERE TypeFlag = 1 AND TypeName = ? ORDER BY CustomType LIMIT 1"),
        {giftName.trimmed()}));
}

void validate(const Database &db, const TopUp &t, Balances *read)
{
    // Input checks come first and run in the screen's field order, so the first empty field is the
    // one reported and no query runs for it.
    if (t.searchText.trimmed().isEmpty()) throw InputError(QStringLiteral("客户编号|会员编号不能为空!"), QStringLiteral("edtSearch"));
    if (t.customId <= 0) throw InputError(QStringLiteral("请先查询并选择客户!"), QStringLiteral("edtSearch"));
    if (t.departId <= 0) throw InputError(QStringLiteral("处理部门不能为空!"), QStringLiteral("cbDepart"));
    if (t.handlerText.trimmed().isEmpty()) throw InputError(QStringLiteral("经办人员不能为空!"), QStringLiteral("cbHandler"));
    const auto rows = Sql::rows(db, QStringLiteral("SELECT DanJifen, DanMoneys FROM CustomInfo WHERE CustomID = ?"), {t.customId});
    // The balances are reread here rather than taken from the screen, so the exchange check below
    // uses what is stored now.
    if (rows.isEmpty()) throw InputError(kGone, QStringLiteral("edtSearch"));
    const Money nowPoints = Money::fromVariant(rows.first().value(0));
    // `read` is filled before the mode-specific checks, so the caller can show current balances
    // even when one of those checks fails.
    if (read) *read = {true, nowPoints, Money::fromVariant(rows.first().value(1))};
    if (t.mode == ExchangeMode) {
        if (t.gift.trimmed().isEmpty()) throw InputError(QStringLiteral("请选择要兑换的商品!"), QStringLiteral("cbGift"));
        // Only the quantity's presence is tested; an entry that is not a number arrives as an
        // empty optional.
        if (!t.quantity) throw InputError(QStringLiteral("请输入要兑换的数量!"), QStringLiteral("edtQuantity"));
        // This check is advisory: write() repeats it inside the deducting UPDATE, which is what
        // holds when another workstation spends points between the two calls.
        if (t.pointsNeeded > nowPoints) throw InputError(QStringLiteral("当前积分余额不足，不能兑换!"), QStringLiteral("edtPoints"));
    } else if (!t.points && !t.amount) {
        // A top-up needs points or an amount present; presence is all that is tested, so an
        // entered 0 counts as given.
        throw InputError(QStringLiteral("充值积分或金额必须充值一个!"), QStringLiteral("edtPoints"));
    }
}

bool needsReceipt(const TopUp &t, int param9)
{
    // True only in top-up mode with parameter 9 set to 1 and an amount present that is not sameAs
    // a default Money.
    return t.mode == TopUpMode && param9 == 1 && t.amount && !t.amount->sameAs(Money()) ;
}

Written write(const Database &db, const TopUp &t)
{
    // commit() is reached only after the balance update, the journal insert and its numbering have
    // all succeeded.
    TransactionGuard tx(db);
    Written w;
    // One money expression around a placeholder, reused for every Money bind so each engine's
    // dialect treats them alike.
    const QString num = db.dialect().money(QStringLiteral("?"));
    if (t.mode == ExchangeMode) {
        // The check and the deduction are one statement: two workstations
        // spending the same points cannot both succeed.
        w.pointsChange = -t.pointsNeeded;
        // The row is changed only if the points left would be at least minus the tolerance. With
        // 100 points, needing 100.00003 leaves -0.00003 and passes; needing 100.1 leaves -0.1 and
        // returns no row.
        QSqlQuery q = Sql::exec(db, QStringLiteral("UPDATE CustomInfo SET DanJifen = COALESCE(DanJifen, 0) - ") + num
                                        + QStringLiteral(" WHERE CustomID = ? AND COALESCE(DanJifen, 0) - ") + num
                                        + QStringLiteral(" >= -") + kTolerance + QStringLiteral(" RETURNING DanJifen"),
                                {moneyVar(t.pointsNeeded), t.customId, moneyVar(t.pointsNeeded)});
        // No row back means either the customer is gone or the points are short; a second lookup
        // decides which message is raised.
        if (!q.next()) {
            if (Sql::scalar(db, QStringLiteral("SELECT CustomID FROM CustomInfo WHERE CustomID = ?"), {t.customId}).isNull())
                throw InputError(kGone, QStringLiteral("edtSearch"));
            throw InputError(QStringLiteral("当前积分余额不足，不能兑换!"), QStringLiteral("edtPoints"));
        }
        // The old points are the returned new value plus the deduction, so they are the ones this
        // update changed even if a concurrent write happened after validate().
        w.oldPoints = Money::fromVariant(q.value(0)) + t.pointsNeeded;
        // Steps the query through to its end before the next statement runs on the same
        // connection.
        while (q.next()) {}
    } else {
        // Absent points count as a change of zero. moneyChange stays empty without an amount, and
        // OldCzMoneys and CzMoneys are then written as NULL.
        w.pointsChange = t.points.value_or(Money());
        if (t.amount) w.moneyChange = *t.amount;
        // A withdrawal may take the balance below zero; the change is
        // relative so a concurrent change is kept.
        QSqlQuery q = Sql::exec(db, QStringLiteral("UPDATE CustomInfo SET DanJifen = COALESCE(DanJifen, 0) + ") + num
                                        + QStringLiteral(", DanMoneys = COALESCE(DanMoneys, 0) + ") + num
                                        + QStringLiteral(" WHERE CustomID = ? RETURNING DanJifen, DanMoneys"),
                                {moneyVar(w.pointsChange), moneyVar(w.moneyChange.value_or(Money())), t.customId});
        if (!q.next()) throw InputError(kGone, QStringLiteral("edtSearch"));
        // Old value recovered from the returned one: 150 returned after adding 50 gives 100.
        w.oldPoints = Money::fromVariant(q.value(0)) - w.pointsChange;
        if (t.amount) w.oldMoney = Money::fromVariant(q.value(1)) - *t.amount;
        while (q.next()) {}
    }
    // A department id of zero or below is stored as NULL.
    const QVariant depart = t.departId > 0 ? QVariant(t.departId) : QVariant();
    // A blank handler code records the operator (userId) as JsrMan.
    const QString handler = t.handlerCode.trimmed().isEmpty() ? t.userId : t.handlerCode.trimmed();
    // The journal date is the chosen date at midnight; with no valid date the server's current
    // date is used, not the workstation's.
    const QDateTime when(t.date.isValid() ? t.date : db.serverNow().date(), QTime(0, 0));
    // Jifen is NULL for a top-up without points. An exchange always stores its negative
    // pointsChange, which smsText() later negates back.
    w.recnum = Sql::insertId(
        db, QStringLiteral("INSERT INTO CustomInfo_Xf (XFtype, XFDate, CustomID, DepartID, OldJifen, Jifen, OldCzMoneys, CzMoneys, "
                           "DhGoodsName, DhNumber, JsrMan, InputMan, Notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {t.mode, when, t.customId, depart, moneyVar(w.oldPoints),
         (t.mode == ExchangeMode || t.points) ? moneyVar(w.pointsChange) : QVariant(),
         w.oldMoney ? moneyVar(*w.oldMoney) : QVariant(), w.moneyChange ? moneyVar(*w.moneyChange) : QVariant(),
         t.mode == ExchangeMode ? t.gift.trimmed() : QString(),
         t.mode == ExchangeMode && t.quantity ? QVariant(*t.quantity) : QVariant(), handler, t.userId, t.notes.trimmed()},
        QStringLiteral("XFRecnum"));
    // Serial kind is mode + 14: 15 for a top-up and 16 for an exchange. A blank serial falls back
    // to the row key as text.
    w.code = NewDanCode(db, t.mode + 14);
    if (w.code.trimmed().isEmpty()) w.code = QString::number(w.recnum);
    // The code is set after the insert because the fallback needs the recnum the insert produced.
    Sql::exec(db, QStringLiteral("UPDATE CustomInfo_Xf SET XFCode = ? WHERE XFRecnum = ?"), {w.code, w.recnum});
    tx.commit();
    return w;
}

Written save(const Database &db, const TopUp &t)
{
    // validate() rereads outside write()'s transaction; write()'s relative updates and its
    // overdraw condition cover anything changed in between.
    validate(db, t);
    return write(db, t);
}

LogLine logLine(const TopUp &t, const QString &customerCode, const QString &pointsText, const QString &amountText)
{
    // An exchange remark always names the gift and points spent; a top-up remark adds the points
    // and amount parts only for the values given.
    if (t.mode == ExchangeMode)
        return {QStringLiteral("积分兑换"), QStringLiteral("积分兑换 客户编号：") + customerCode + QStringLiteral(" 兑换商品：")
                                                + t.gift.trimmed() + QStringLiteral(" 消耗积分：") + pointsText};
    QString remark = QStringLiteral("充值提现 客户编号：") + customerCode;
    if (t.points) remark += QStringLiteral(" 充值积分：") + pointsText;
    if (t.amount) remark += QStringLiteral(" 充值金额：") + amountText;
    return {QStringLiteral("充值提现"), remark};
}

// ---------------------------------------------------------------- SMS

bool smsWanted(int mode, int param14)
{
    // Parameter 14 of 1 sends for both modes, 2 only for top-ups and 3 only for exchanges; any
    // other value sends nothing.
    if (mode == TopUpMode) return param14 == 1 || param14 == 2;
    return param14 == 1 || param14 == 3;
}

QString smsText(const QString &templ, const SmsValues &v)
{
    // Exchange rows store a negative Jifen, so negating it shows the points spent: -30 becomes
    // "30".
    const QVariant spent = v.points.isNull() ? QVariant() : QVariant::fromValue(-Money::fromVariant(v.points));
    // The new totals are old plus change, for example 100 old points and 50 added give "150".
    auto sum = [](const QVariant &a, const QVariant &b) {
        return QVariant::fromValue(Money::fromVariant(a) + Money::fromVariant(b));
    };
    const std::pair<const char *, QString> pairs[] = {
        {"&客户编号&", v.customerCode.trimmed()},
        {"&客户名称&", v.customerName.trimmed()},
        {"&原积分&", plain(v.oldPoints.isNull() ? QVariant() : QVariant::fromValue(Money::fromVariant(v.oldPoints)))},
        {"&充值积分&", plain(v.points.isNull() ? QVariant() : QVariant::fromValue(Money::fromVariant(v.points)))},
        {"&客户积分&", plain(sum(v.oldPoints, v.points))},
        {"&原余额&", plain(v.oldMoney.isNull() ? QVariant() : QVariant::fromValue(Money::fromVariant(v.oldMoney)))},
        {"&充值金额&", plain(v.money.isNull() ? QVariant() : QVariant::fromValue(Money::fromVariant(v.money)))},
        {"&客户余额&", plain(sum(v.oldMoney, v.money))},
        {"&兑换积分&", plain(spent)},
        {"&兑换数量&", plain(v.number)},
        {"&兑换商品&", v.goods},
        {"&公司名称&", v.company.trimmed()},
        {"&公司电话&", v.companyTel.trimmed()},
    };
    QString out = templ;
    // Each placeholder is replaced wherever it appears. Text in the template that matches none of
    // the keys stays as typed.
    for (const auto &[key, value] : pairs) out.replace(QString::fromUtf8(key), value);
    return out;
}

bool queueSms(const Database &db, qint64 recnum, int mode, const QString &customerCode, const QString &customerName,
              const QString &tel, const QString &userId)
{
    // No telephone: nothing is queued and no query runs.
    if (tel.trimmed().isEmpty()) return false;
    // Takes the first row of the Infocode = 1 settings joined with the company record.
    const auto t = Sql::rows(db, QStringLiteral("SELECT a.ZulinJifenDx, a.ZulinTixianDx, b.COMname, b.tel "
                                                "FROM SysSetInfo a, sysinfo b WHERE a.Infocode = 1 LIMIT 1"));
    if (t.isEmpty()) return false;
    // Column 0 holds the exchange template and column 1 the top-up template; an empty template
    // means no message.
    const QString templ = t.first().value(mode == ExchangeMode ? 0 : 1).toString();
    if (templ.trimmed().isEmpty()) return false;
    // The values come from the stored journal row rather than the TopUp, so the message shows
    // exactly what was written.
    const auto rows = Sql::rows(db, QStringLiteral("SELECT XFCode, OldJifen, Jifen, OldCzMoneys, CzMoneys, DhNumber, DhGoodsName "
                                                   "FROM CustomInfo_Xf WHERE XFRecnum = ?"), {recnum});
    if (rows.isEmpty()) return false;
    const QSqlRecord &r = rows.first();
    SmsValues v;
    v.customerCode = customerCode;
    v.customerName = customerName;
    v.oldPoints = r.value(QStringLiteral("OldJifen"));
    v.points = r.value(QStringLiteral("Jifen"));
    v.oldMoney = r.value(QStringLiteral("OldCzMoneys"));
    v.money = r.value(QStringLiteral("CzMoneys"));
    v.number = r.value(QStringLiteral("DhNumber"));
    v.goods = r.value(QStringLiteral("DhGoodsName")).toString().trimmed();
    v.company = t.first().value(2).toString();
    v.companyTel = t.first().value(3).toString();
    // dxlx is 7 for an exchange and 8 for a top-up. YewuCode ties the message to the journal
    // number, and the queue time comes from the server.
    Sql::exec(db, QStringLiteral("INSERT INTO dx (czy, tjrq, haoma, nr, dxlx, YewuCode) VALUES (?, ?, ?, ?, ?, ?)"),
              {userId, db.serverNow(), tel.trimmed(), smsText(templ, v), mode == ExchangeMode ? 7 : 8,
               r.value(QStringLiteral("XFCode")).toString()});
    return true;
}

// ---------------------------------------------------------------- clearing

QString ratioFor(int method, const QString &typed)
{
    if (method == ClearAll) return QStringLiteral("1");
    if (method == ClearHalf) return QStringLiteral("0.5");
    // For a custom method the typed text is returned trimmed and unparsed; clearPoints() checks
    // it.
    return typed.trimmed();
}

QString defaultNote(int method, const Money &ratio)
{
    if (method == ClearAll) return QStringLiteral("积分清零");
    if (method == ClearHalf) return QStringLiteral("积分对半清理");
    // A custom ratio of 0.25 gives "积分清理25%".
    return QStringLiteral("积分清理") + plain(QVariant::fromValue(ratio * Money::fromInt(100))) + QLatin1Char('%');
}

int clearPoints(const Database &db, const Clearing &c)
{
    const QString text = ratioFor(c.method, c.ratioText);
    // An empty, unparsable or negative ratio is refused with the same message. A ratio above 1 is
    // refused, while 0 passes.
    if (text.isEmpty()) throw InputError(QStringLiteral("请输入自定义比例.."), QStringLiteral("edtRatio"));
    bool ok = false;
    const Money ratio = Money::parse(text, &ok);
    if (!ok || ratio.isNegative()) throw InputError(QStringLiteral("请输入自定义比例.."), QStringLiteral("edtRatio"));
    if (ratio > Money::fromInt(1)) throw InputError(QStringLiteral("输入自定义比例不能大于1.."), QStringLiteral("edtRatio"));
    const QString notes = c.notes.trimmed().isEmpty() ? defaultNote(c.method, ratio) : c.notes.trimmed();

    // Selects every customer whose points are non-zero, with NULL read as 0; negative balances are
    // included and cut toward zero.
    QString sql = QStringLiteral("SELECT CustomID FROM CustomInfo WHERE COALESCE(DanJifen, 0) <> 0");
    QVariantList binds;
    const QString scope = DepartScopeFilter.trimmed();
    // A session department scope is appended as SQL text only if isValidDepartScope() accepts it;
    // otherwise "1 = 0" matches nothing, which leads to the no-data RuleError below.
    if (!scope.isEmpty()) sql += QStringLiteral(" AND ") + (isValidDepartScope(scope) ? scope : QStringLiteral("1 = 0"));
    // Zero or negative customer type and department mean no narrowing.
    if (c.customType > 0) {
        sql += QStringLiteral(" AND CustomType = ?");
        binds << c.customType;
    }
    if (c.departId > 0) {
        sql += QStringLiteral(" AND DepartID = ?");
        binds << c.departId;
    }
    sql += QStringLiteral(" ORDER BY CustomID");
    QVariantList ids;
    // The ids are collected first, then each is handled in its own transaction, so an error part
    // way leaves the customers already processed committed.
    for (const QSqlRecord &r : Sql::rows(db, sql, binds)) ids << r.value(0);
    if (ids.isEmpty()) throw RuleError(QStringLiteral("没有可清理的数据.."));

    int done = 0;
    const QString num = db.dialect().money(QStringLiteral("?"));
    for (const QVariant &id : ids) {
        // One customer at a time: the points are read under the row's lock
        // and lowered relatively, so nothing another workstation wrote is lost.
        TransactionGuard tx(db);
        const QVariant v = Sql::scalar(db, QStringLiteral("SELECT COALESCE(DanJifen, 0) FROM CustomInfo WHERE CustomID = ?")
                                               + db.dialect().lockForDeleteSql(), {id});
        // A customer deleted since the listing, or whose points are now zero, is skipped and not
        // counted.
        if (v.isNull()) continue;
        const Money points = Money::fromVariant(v);
        if (points.isZero()) continue;
        // Cut is points times ratio: 80 points at 0.5 cuts 40. The journal row then stores
        // OldJifen 80 and Jifen -40 as XFtype 3, with no department.
        const Money cut = points * ratio;
        Sql::exec(db, QStringLiteral("UPDATE CustomInfo SET DanJifen = COALESCE(DanJifen, 0) - ") + num
                          + QStringLiteral(" WHERE CustomID = ?"), {moneyVar(cut), id});
        Sql::exec(db, QStringLiteral("INSERT INTO CustomInfo_Xf (XFtype, XFDate, CustomID, OldJifen, Jifen, InputMan, JsrMan, Notes) "
                                     "VALUES (3, ?, ?, ?, ?, ?, ?, ?)"),
                  {db.serverNow(), id, moneyVar(points), moneyVar(-cut), c.userId, c.userId, notes});
        tx.commit();
        ++done;
    }
    // Counts only customers actually cut, which can be fewer than the ids listed.
    return done;
}

// ---------------------------------------------------------------- journal list

QString journalSelect()
{
    // Staff codes show the DepartPeson name, or the raw code when there is no match. Customer type
    // names come only from TypeFlag = 0 rows. XFtypeName uses the same four labels as typeNames()
    // and is empty for other types.
    return QStringLiteral(
        "SELECT b.XFRecnum, b.XFtype, b.XFCode, b.XFDate, b.OldJifen, b.Jifen, b.OldCzMoneys, b.CzMoneys, b.DhGoodsName, "
        "b.DhNumber, b.JsrMan, b.InputMan, b.Inputdate, b.Notes, b.PrintNum, b.PrintMan, b.PrintDate, b.Flags, "
        "a.CustomID, a.CustomCode, a.CustomName, a.CustomSex, a.CustomTel, a.CustomType, a.DepartID, "
        "(SELECT x.TypeName FROM CustomInfo_Type x WHERE x.CustomType = a.CustomType AND x.TypeFlag = 0) AS TypeName, "
        "(SELECT x.DepartName FROM Department x WHERE x.DepartID = a.DepartID) AS DepartName, "
        "(SELECT x.DepartName FROM Department x WHERE x.DepartID = b.DepartID) AS ClDepartName, "
        "COALESCE((SELECT x.C_name FROM DepartPeson x WHERE x.C_code = b.JsrMan), b.JsrMan) AS JsrName, "
        "COALESCE((SELECT x.C_name FROM DepartPeson x WHERE x.C_code = b.InputMan), b.InputMan) AS InputName, "
        "COALESCE((SELECT x.C_name FROM DepartPeson x WHERE x.C_code = b.PrintMan), b.PrintMan) AS PrintName, "
        "(CASE b.XFtype WHEN 0 THEN '租车消费' WHEN 1 THEN '充值提现' WHEN 2 THEN '积分兑换' WHEN 3 THEN '积分清理' ELSE '' END) "
        "AS XFtypeName FROM CustomInfo a JOIN CustomInfo_Xf b ON a.CustomID = b.CustomID");
}

QStringList typeNames()
{
    // Listed in XfType order, so the index of a name equals its XFtype value.
    return {QStringLiteral("租车消费"), QStringLiteral("充值提现"), QStringLiteral("积分兑换"), QStringLiteral("积分清理")};
}

} // namespace TopUpService
