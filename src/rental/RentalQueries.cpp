/*
 * Builds the SQL behind the rental order lists (the query, follow-up and overdue screens) and runs
 * their batch actions. selectSql produces the column list with staff names and state and document
 * texts. The filter choice lists (dates, persons, states, other fields) give caption and SQL pairs
 * whose positions a Filter stores as indexes. addConditions turns a Filter into conditions on a
 * FilterBuilder, and filterSql joins both with binds in placeholder order. runBatch applies one
 * action to each order in its own transaction and collects the refusals into a BatchReport.
 */
#include "rental/RentalQueries.h"
#include "core/CoreServices.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "rental/RentalService.h"
#include "rental/RentalTable.h"

namespace RentalQueries {

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

const QString kMenu = QStringLiteral("租赁查询");

QString staffName(const QString &stem)
{
    // Example: the stem JSMan yields the column JSManName, the staff name looked up by code in
    // DepartPeson, or NULL when no row matches.
    return QStringLiteral("(SELECT x.C_name FROM DepartPeson x WHERE x.C_code = a.%1) AS %1Name").arg(stem);
}

// "已取车→有续租→…": each element only once the vehicle was picked up. The
// overdue element takes the time as its one bound value.
QString chainSql()
{
    // The end in force comes from Rental::effectiveEndSql, which the overdue conditions below also
    // use, so the list text and its filters judge overdue the same way.
    const QString end = Rental::effectiveEndSql(QStringLiteral("a"));
    auto part = [](const QString &cond, const char *text) {
        return QStringLiteral("(CASE WHEN ") + cond + QStringLiteral(" THEN '") + s(text) + QStringLiteral("' ELSE '' END)");
    };
    const QStringList parts{
        part(QStringLiteral("a.QucheDate IS NOT NULL"), "已取车"),
        part(QStringLiteral("a.XuzuDate IS NOT NULL"), "→有续租"),
        part(QStringLiteral("a.BaotingDate IS NOT NULL"), "→有报停"),
        part(QStringLiteral("a.JiuyuanDate IS NOT NULL"), "→有救援"),
        part(QStringLiteral("a.HuanCarDate IS NULL AND ") + end + QStringLiteral(" < ?"), "→超期未还"),
        part(QStringLiteral("a.HuanCarDate IS NOT NULL"), "→已还车"),
        part(QStringLiteral("a.JiesuanDate IS NOT NULL"), "→已结算"),
        part(QStringLiteral("a.JiesuanDate IS NOT NULL AND COALESCE(a.YajinMoneys, 0) <> COALESCE(a.YTYajinMoney, 0)"), "→押金未退完"),
        part(QStringLiteral("a.JiesuanDate IS NOT NULL AND COALESCE(a.YajinMoneys, 0) = COALESCE(a.YTYajinMoney, 0)"), "→押金已退完"),
        part(QStringLiteral("a.EndHuifangDate IS NOT NULL"), "→已回访"),
    };
    // Before pickup the text is empty; after it, the parts are joined with ||. Example: an order
    // picked up, returned and settled, with a 500 deposit refunded 500, gives 已取车→已还车→已结算→押金已退完.
    return QStringLiteral("(CASE WHEN a.QucheDate IS NULL THEN '' ELSE ") + parts.join(QStringLiteral(" || "))
         + QStringLiteral(" END) AS ZulinFlagName");
}

QString documentSql()
{
    // Voided overrides every other text. Otherwise the printed, audited and sealed texts are
    // concatenated. Mask 68 tests bits 64 and 4 together, so a value of 64 alone shows 已封单.
    return QStringLiteral("(CASE WHEN (a.DanjuFlags & 4) = 4 THEN '") + s("已作废") + QStringLiteral("' ELSE "
           "(CASE WHEN a.PrintDate IS NOT NULL THEN '") + s("已打印") + QStringLiteral("' ELSE '' END) || "
           "(CASE WHEN a.CheckDate IS NOT NULL THEN '") + s("已审核") + QStringLiteral("' ELSE '' END) || "
           "(CASE WHEN (a.DanjuFlags & 68) = 64 THEN '") + s("已封单") + QStringLiteral("' ELSE '' END) END) AS DanjuFlagName");
}

// Counts every '?' in the text, so one copy of the current time can be bound per placeholder.
int placeholders(const QString &sql) { return int(sql.count(QLatin1Char('?'))); }

QVariantList repeated(const QVariant &v, int n)
{
    QVariantList out;
    for (int i = 0; i < n; ++i) out << v;
    return out;
}

} // namespace

QString selectSql(Screen screen, const Dialect *dialect)
{
    const bool query = screen == Screen::Query;
    const bool followUp = screen == Screen::FollowUp;
    QStringList stems{QStringLiteral("InputMan"), QStringLiteral("JSMan"), QStringLiteral("DaijiaMan"),
                      QStringLiteral("DaijiaMan2"), QStringLiteral("YewuMan"), QStringLiteral("YewuMan2")};
    // Query and follow-up show every staff name; any other screen adds only the renewal person to
    // the common six.
    if (query || followUp)
        stems << QStringLiteral("YancheMan") << QStringLiteral("XuzuMan") << QStringLiteral("BaotingMan")
              << QStringLiteral("JiuyuanMan") << QStringLiteral("HuanCarMan") << QStringLiteral("JiesuanMan")
              << QStringLiteral("TuiyaMan") << QStringLiteral("PrintMan") << QStringLiteral("CheckMan")
              << QStringLiteral("EndHuifangMan");
    else
        stems << QStringLiteral("XuzuMan");
    QStringList cols{QStringLiteral("a.*")};
    for (const QString &stem : stems) cols << staffName(stem);
    cols << QStringLiteral("(SELECT x.DepartName FROM Department x WHERE x.DepartID = a.DepartID) AS DepartName");
    cols << chainSql() << documentSql();
    const QString end = Rental::effectiveEndSql(QStringLiteral("a"));
    // Mileage and fuel differences are computed only when both readings are non-zero, and are NULL
    // otherwise: a return mileage of 12500 after 12000 at departure gives SumLichen 500.
    if (query || followUp)
        cols << QStringLiteral("(CASE WHEN COALESCE(a.HuanCarLichen, 0) <> 0 AND COALESCE(a.FacheLichen, 0) <> 0 "
                               "THEN a.HuanCarLichen - a.FacheLichen END) AS SumLichen")
             << QStringLiteral("(CASE WHEN COALESCE(a.DqYouliang, 0) <> 0 AND COALESCE(a.HuanCarYoubiao, 0) <> 0 "
                               "THEN a.DqYouliang - a.HuanCarYoubiao END) AS SumYouliang");
    // Without a dialect no Sumday column is produced, and selectBinds builds its text that way.
    if (followUp) {
        // Calendar days from the start to the return, or to the end in force
        // while the vehicle is out.
        if (dialect)
            cols << QStringLiteral("CAST(") + dialect->daysBetween(dialect->dateText(QStringLiteral("a.CarBeginDate")),
                                                                  dialect->dateText(QStringLiteral("COALESCE(a.HuanCarDate, ") + end + QStringLiteral(")")))
                        + QStringLiteral(" AS INTEGER) AS Sumday");
        cols << QStringLiteral("0 AS ASelf");
    }
    if (query) {
        // DanjuFlagInt is 1 for an order that is not voided, not returned and past its end at the
        // bound time; it takes one '?'.
        cols << QStringLiteral("(CASE WHEN (a.DanjuFlags & 4) = 0 AND a.HuanCarDate IS NULL AND ") + end
                    + QStringLiteral(" < ? THEN 1 ELSE 0 END) AS DanjuFlagInt");
        // The YueYue columns read the row of FixType 1 whose CarCode equals this order's
        // YdCarCode.
        for (const auto &[from, as] : {std::pair{"CarDayPrice", "YueYuePrice"}, std::pair{"ZujinMoneys", "YueYueMoney"},
                                       std::pair{"YjYajinMoneys", "YueYueYajinMoneys"}})
            cols << QStringLiteral("(SELECT y.%1 FROM CarRepInfo y WHERE y.FixType = 1 AND y.CarCode = a.YdCarCode) AS %2")
                        .arg(QString::fromLatin1(from), QString::fromLatin1(as));
        cols << QStringLiteral("0 AS ASelf");
    }
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM CarRepInfo a");
}

// Binds one copy of now per '?' in the select text built without a dialect. In filterSql these
// come before the WHERE binds.
QVariantList selectBinds(Screen screen, const QDateTime &now) { return repeated(now, placeholders(selectSql(screen))); }

QString fixedWhere(Screen screen)
{
    // A null FixType counts as 0. The query screen lists only type 0, the others types 0 and 2.
    return screen == Screen::Query ? QStringLiteral("COALESCE(a.FixType, 0) = 0") : QStringLiteral("COALESCE(a.FixType, 0) IN (0, 2)");
}

QVector<FilterChoice> dateTypes(Screen screen)
{
    // The overdue screen offers three date columns. A filter keeps the chosen position (dateType),
    // so the order of the entries matters.
    if (screen == Screen::Overdue)
        return {{s("制单日期"), QStringLiteral("a.CarDate")}, {s("打印日期"), QStringLiteral("a.PrintDate")},
                {s("审核日期"), QStringLiteral("a.CheckDate")}};
    QVector<FilterChoice> all{{s("租赁日期"), QStringLiteral("a.CarDate")},           {s("打印日期"), QStringLiteral("a.PrintDate")},
            {s("审核日期"), QStringLiteral("a.CheckDate")},         {s("回访日期"), QStringLiteral("a.EndHuifangDate")},
            {s("还车日期"), QStringLiteral("a.HuanCarDate")},       {s("结算日期"), QStringLiteral("a.JiesuanDate")},
            {s("预退押金日期"), QStringLiteral("a.YYTuiyajinDate")}, {s("退押日期"), QStringLiteral("a.TuiyaDate")},
            {s("租赁开始日期"), QStringLiteral("a.CarBeginDate")},  {s("租赁结束日期"), QStringLiteral("a.CarEndDate")}};
    // The follow-up list: "租赁日期" ... "退押日期".
    if (screen == Screen::FollowUp) all.resize(8);
    return all;
}

QVector<FilterChoice> personTypes(Screen screen)
{
    QVector<FilterChoice> out{{s("制单员 "), QStringLiteral("a.InputMan = ?")},
                              {s("经手人"), QStringLiteral("a.JSMan = ?")},
                              {s("业务员"), QStringLiteral("a.YewuMan = ? OR a.YewuMan2 = ?")}};
    // The overdue list ends after the three basic persons plus printer and auditor. The 业务员 entry
    // holds two '?' for the same name.
    if (screen == Screen::Overdue)
        return out << FilterChoice{s("打印员"), QStringLiteral("a.PrintMan = ?")}
                   << FilterChoice{s("审核员"), QStringLiteral("a.CheckMan = ?")};
    out << FilterChoice{s("还车员"), QStringLiteral("a.HuanCarMan = ?")}
        << FilterChoice{s("结算员"), QStringLiteral("a.JiesuanMan = ?")}
        << FilterChoice{s("退押员"), QStringLiteral("a.TuiyaMan = ?")}
        << FilterChoice{s("打印员"), QStringLiteral("a.PrintMan = ?")}
        << FilterChoice{s("审核员"), QStringLiteral("a.CheckMan = ?")}
        << FilterChoice{s("回访员"), QStringLiteral("a.EndHuifangMan = ?")};
    // The follow-up list stops at "回访员".
    if (screen == Screen::FollowUp) return out;
    // Orders for which that person took a receipt.
    return out << FilterChoice{s("收银员"), QStringLiteral("a.CarCode IN (SELECT x.CarCode FROM FinSyInfo x "
                                                           "WHERE x.SyType = 0 AND x.SyMan = ?)")};
}

QVector<FilterChoice> states(Screen screen)
{
    const QString end = Rental::effectiveEndSql(QStringLiteral("a"));
    // The overdue list has no blank first entry: index 0 is 超期未还 and 1 is 即将到期, and both compare
    // against the bound time.
    if (screen == Screen::Overdue)
        return {{s("超期未还"), end + QStringLiteral(" < ?")}, {s("即将到期"), end + QStringLiteral(" > ?")}};
    if (screen == Screen::FollowUp)
        // "未回访" gets the settled condition from the filter (addConditions).
        return {{QString(), QString()},
                {s("未取车"), QStringLiteral("a.QucheDate IS NULL")},
                {s("已取车"), QStringLiteral("a.QucheDate IS NOT NULL")},
                {s("超期未还"), QStringLiteral("a.HuanCarDate IS NULL AND ") + end + QStringLiteral(" < ?")},
                {s("未还车"), QStringLiteral("a.HuanCarDate IS NULL")},
                {s("已还车"), QStringLiteral("a.HuanCarDate IS NOT NULL")},
                {s("未结算"), QStringLiteral("a.JiesuanDate IS NULL")},
                {s("已结算"), QStringLiteral("a.JiesuanDate IS NOT NULL")},
                {s("押金未退完"), QStringLiteral("COALESCE(a.YajinMoneys, 0) <> COALESCE(a.YTYajinMoney, 0)")},
                {s("押金已退完"), QStringLiteral("COALESCE(a.YajinMoneys, 0) = COALESCE(a.YTYajinMoney, 0)")},
                {s("未打印"), QStringLiteral("a.PrintDate IS NULL")},
                {s("已打印"), QStringLiteral("a.PrintDate IS NOT NULL")},
                {s("未审核"), QStringLiteral("a.CheckDate IS NULL")},
                {s("已审核"), QStringLiteral("a.CheckDate IS NOT NULL")},
                {s("未封单"), QStringLiteral("(a.DanjuFlags & 64) = 0")},
                {s("已封单"), QStringLiteral("(a.DanjuFlags & 64) = 64")},
                {s("未回访"), QStringLiteral("a.EndHuifangDate IS NULL")},
                {s("已回访"), QStringLiteral("a.EndHuifangDate IS NOT NULL")},
                {s("已作废"), QStringLiteral("(a.DanjuFlags & 4) = 4")}};
    // The query list starts with a blank entry meaning no state condition. Here 押金未退完 also
    // requires a settlement, unlike in the follow-up list.
    return {{QString(), QString()},
            {s("超期未还"), QStringLiteral("a.HuanCarDate IS NULL AND ") + end + QStringLiteral(" < ?")},
            {s("未还车"), QStringLiteral("a.HuanCarDate IS NULL")},
            {s("已还车"), QStringLiteral("a.HuanCarDate IS NOT NULL")},
            {s("未结算"), QStringLiteral("a.JiesuanDate IS NULL")},
            {s("已结算"), QStringLiteral("a.JiesuanDate IS NOT NULL")},
            {s("押金未退完"), QStringLiteral("a.JiesuanDate IS NOT NULL AND COALESCE(a.YajinMoneys, 0) <> COALESCE(a.YTYajinMoney, 0)")},
            {s("押金已退完"), QStringLiteral("COALESCE(a.YajinMoneys, 0) = COALESCE(a.YTYajinMoney, 0)")},
            {s("未打印"), QStringLiteral("a.PrintDate IS NULL")},
            {s("已打印"), QStringLiteral("a.PrintDate IS NOT NULL")},
            {s("未审核"), QStringLiteral("a.CheckDate IS NULL")},
            {s("已审核"), QStringLiteral("a.CheckDate IS NOT NULL")},
            {s("未封单"), QStringLiteral("(a.DanjuFlags & 64) = 0")},
            {s("已封单"), QStringLiteral("(a.DanjuFlags & 64) = 64")},
            {s("未回访"), QStringLiteral("a.EndHuifangDate IS NULL")},
            {s("已回访"), QStringLiteral("a.EndHuifangDate IS NOT NULL")},
            {s("已作废"), QStringLiteral("(a.DanjuFlags & 4) = 4")}};
}

QVector<FilterChoice> otherFields(Screen screen)
{
    QVector<FilterChoice> all{{s("证件号码"), QStringLiteral("a.ZhengjianCode")}, {s("电子邮箱"), QStringLiteral("a.Email")},
                              {s("微信帐号"), QStringLiteral("a.WeixinCode")},    {s("QQ帐号"), QStringLiteral("a.QQCode")},
                              {s("资金账户"), QStringLiteral("a.BankInfo")},      {s("支付宝"), QStringLiteral("a.Zhifubao")},
                              {s("担保人"), QStringLiteral("a.DanbaoRen")},       {s("担保电话"), QStringLiteral("a.DanbaoTel")},
                              {s("担保地址"), QStringLiteral("a.DanbaoAdder")},   {s("担保证件"), QStringLiteral("a.DanbaoZJ")},
                              {s("担保证件号"), QStringLiteral("a.DanbaoZJCode")}, {s("担保公司"), QStringLiteral("a.DanbaoGs")},
                              {s("还车说明"), QStringLiteral("a.HuanCarNote")},   {s("结算说明"), QStringLiteral("a.JiesuanNote")},
                              {s("退押说明"), QStringLiteral("a.TuiyaNote")},     {s("车损情况"), QStringLiteral("a.CheshunInfo")}};
    // Overdue keeps the first twelve fields, up to 担保公司, so it cannot search the note and damage
    // columns.
    if (screen == Screen::Overdue) all.resize(12);
    return all;
}

QStringList billingModes() { return {s("按天"), s("按时"), s("按分"), s("按次")}; }

namespace {
int stateIndex(Screen screen, const QString &caption)
{
    const QVector<FilterChoice> list = states(screen);
    // Matched by caption; -1 when absent.
    for (int i = 0; i < list.size(); ++i)
        if (list[i].caption == caption) return i;
    return -1;
}
} // namespace

// This is index 16 in the follow-up list as built above; addConditions compares against it to
// attach the settled condition.
int followUpDefaultState() { return stateIndex(Screen::FollowUp, s("未回访")); }

int pickModeState(int mode)
{
    // Mode 3 preselects 未结算 (index 4 of the query list) and mode 4 押金未退完 (index 6); any other mode
    // gives -1.
    const QString wanted = mode == 3 ? s("未结算") : mode == 4 ? s("押金未退完") : QString();
    return wanted.isEmpty() ? -1 : stateIndex(Screen::Query, wanted);
}

void addConditions(FilterBuilder &f, Screen screen, const Filter &filter, const QDateTime &now)
{
    const bool query = screen == Screen::Query;
    const bool followUp = screen == Screen::FollowUp;
    f.departScope(QStringLiteral("a"));
    f.ownDocsOnly(QStringLiteral("a.InputMan"));
    // Overdue always drops voided and returned orders, and follow-up always drops voided ones. The
    // query screen drops voided orders unless includeVoid is set.
    if (screen == Screen::Overdue) f.add(QStringLiteral("(a.DanjuFlags & 4) = 0 AND a.HuanCarDate IS NULL"));
    else if (followUp || !filter.includeVoid) f.add(QStringLiteral("(a.DanjuFlags & 4) = 0"));
    if (filter.useDates) {
        const QVector<FilterChoice> types = dateTypes(screen);
        // The date range applies only with a valid index and both bounds valid; otherwise the date
        // filter is skipped without notice.
        if (filter.dateType >= 0 && filter.dateType < types.size() && filter.from.isValid() && filter.to.isValid())
            f.dateRange(types[filter.dateType].sql, filter.from, filter.to);
    }
    if (!filter.person.trimmed().isEmpty()) f.person(personTypes(screen), filter.personType, filter.person.trimmed());
    const QVector<FilterChoice> st = states(screen);
    // An out-of-range index or the blank entry adds nothing. Each '?' of the state is bound to
    // now. With settledOnly on the follow-up screen, 未回访 also requires a settlement date.
    if (filter.state >= 0 && filter.state < st.size() && !st[filter.state].sql.isEmpty())
        f.add(st[filter.state].sql + (followUp && filter.settledOnly && filter.state == followUpDefaultState()
                                          ? QStringLiteral(" AND a.JiesuanDate IS NOT NULL") : QString()),
              repeated(now, placeholders(st[filter.state].sql)));
    // A negative departId means no store filter.
    if (filter.departId >= 0) f.equalsId(QStringLiteral("a.DepartID"), filter.departId);
    f.contains(QStringLiteral("a.CarCode"), filter.number);
    f.equalsText(QStringLiteral("a.QixianType"), filter.mode);
    f.contains(QStringLiteral("a.UserType"), filter.customerType);
    f.contains(QStringLiteral("a.UserName"), filter.name);
    f.contains(QStringList{QStringLiteral("a.UserTele"), QStringLiteral("a.MobilePhone")}, filter.phone);
    f.contains(QStringLiteral("a.UserAddress"), filter.address);
    f.equalsText(QStringLiteral("a.ZhengjianType"), filter.idType);
    f.contains(QStringLiteral("a.CustomCode"), filter.customCode);
    f.contains(QStringLiteral("a.InfoCome"), filter.infoSource);
    f.contains(QStringLiteral("a.CarCPH"), filter.plate);
    f.contains(QStringLiteral("a.CarName"), filter.vehicleName);
    f.contains(QStringLiteral("a.CarPmtype"), filter.vehicleType);
    // Charging type and follow-up result apply only on the query and follow-up screens.
    if (query || followUp) f.equalsText(QStringLiteral("a.RanyouType"), filter.chargingType);
    f.contains(QStringLiteral("a.Notes"), filter.notes);
    f.contains(QStringLiteral("a.TeshuNote"), filter.special);
    // The follow-up text is bound twice, once for HuifangEnd and once for YewuHuifangResult.
    if ((query || followUp) && !filter.followUp.trimmed().isEmpty())
        f.add(QStringLiteral("a.HuifangEnd = ? OR a.YewuHuifangResult = ?"), {filter.followUp.trimmed(), filter.followUp.trimmed()});
    f.columnContains(otherFields(screen), filter.otherField, filter.otherText);
}

QString filterSql(const Database &db, Screen screen, const Filter &filter, const QDateTime &now, QVariantList *binds)
{
    FilterBuilder f(db.dialect());
    addConditions(f, screen, filter, now);
    // Select binds come first because the select list precedes the WHERE text; the builder's binds
    // follow in the order the conditions were added.
    if (binds) *binds = selectBinds(screen, now) + f.binds();
    return selectSql(screen, &db.dialect()) + QStringLiteral(" WHERE ") + fixedWhere(screen) + f.where();
}

// ---------------------------------------------------------------- batch actions

namespace {

struct BatchDef {
    Batch action;
    const char *title;
    int right;
};

// Each batch action with its title and the operator right it needs. The order here is the order
// allBatches returns.
const BatchDef kBatches[] = {
    {Batch::Sms, "群发短信", 201202},      {Batch::Print, "批量打印", 201203},   {Batch::Audit, "批量审核", 201204},
    {Batch::Unaudit, "批量反审核", 201205}, {Batch::Seal, "批量封单", 201206},    {Batch::Unseal, "批量反封单", 201207},
    {Batch::Void, "批量作废", 201208},      {Batch::Restore, "批量反作废", 201209}, {Batch::Delete, "批量删除", 201210},
    {Batch::DeletePictures, "批量删除图片", 201211},
};

const BatchDef &def(Batch action)
{
    for (const BatchDef &d : kBatches)
        if (d.action == action) return d;
    // An action missing from the table falls back to the first entry's title and right.
    return kBatches[0];
}

} // namespace

QString batchTitle(Batch action) { return QString::fromUtf8(def(action).title); }
int batchRight(Batch action) { return def(action).right; }

QVector<Batch> allBatches()
{
    QVector<Batch> out;
    for (const BatchDef &d : kBatches) out << d.action;
    return out;
}

QString BatchReport::message() const
{
    // Example: 35 refused out of 40 gives the header with 5 done and 35 refused, 30 lines of
    // number (or id) and reason, then one line for the other 5.
    if (refused.isEmpty()) return s("批量处理成功！");
    QString text = s("已处理 %1 张单据，%2 张未处理：").arg(done).arg(refused.size());
    constexpr int shown = 30;
    for (int i = 0; i < refused.size() && i < shown; ++i) {
        const Refusal &r = refused[i];
        text += QLatin1Char('\n') + (r.number.isEmpty() ? QString::number(r.id) : r.number) + s("：") + r.reason;
    }
    if (refused.size() > shown) text += s("\n……另有 %1 张未处理。").arg(refused.size() - shown);
    return text;
}

bool mayRun(const Database &db, Batch action, const QString &userId)
{
    // Only the action's right is checked here; runBatch also passes that right on to each service
    // call.
    return Documents::operatorHasRight(db, userId, batchRight(action));
}

QString orderNumber(const Database &db, qint64 id)
{
    return Sql::scalar(db, QStringLiteral("SELECT CarCode FROM CarRepInfo WHERE FixNum = ?"), {id}).toString().trimmed();
}

BatchReport runBatch(const Database &db, Batch action, const QVector<qint64> &ids, const QString &userId)
{
    using RentalService::StateChange;
    const QString title = batchTitle(action);
    const int right = batchRight(action);
    BatchReport report;
    // An empty id list only writes the batch log line and returns a report with nothing done.
    for (qint64 id : ids) {
        QString number;
        try {
            // The number is read first so that a refusal can name the order; it stays empty if
            // that read throws.
            number = orderNumber(db, id);
            // Each order gets its own transaction. A DbError leaves that order uncommitted,
            // records a refusal and the loop goes on with the next order.
            TransactionGuard tx(db);
            switch (action) {
            case Batch::Audit: RentalService::changeState(db, id, StateChange::Audit, userId, right); break;
            case Batch::Unaudit: RentalService::changeState(db, id, StateChange::Unaudit, userId, right); break;
            case Batch::Seal: RentalService::changeState(db, id, StateChange::Seal, userId, right); break;
            case Batch::Unseal: RentalService::changeState(db, id, StateChange::Unseal, userId, right); break;
            case Batch::Void: RentalService::changeState(db, id, StateChange::Void, userId, right); break;
            case Batch::Restore: RentalService::changeState(db, id, StateChange::Restore, userId, right); break;
            case Batch::Delete: RentalService::P_RepZulinInfoDel(db, id, userId, right); break;
            case Batch::DeletePictures: RentalService::deleteOrderPictures(db, id, userId, right); break;
            case Batch::Sms:
            // SMS and print are not carried out by this loop.
            case Batch::Print: throw RuleError(s("不支持的批量操作！"));
            }
            // Every action except Delete adds a change note with the batch title inside the same
            // transaction.
            if (action != Batch::Delete) RentalService::addChangeNote(db, id, userId, title);
            tx.commit();
            ++report.done;
            // A deleted order is logged with its number only after its commit.
            if (action == Batch::Delete) write_sys_log(db, userId, kMenu, s("批量删除单号：") + number);
        } catch (const DbError &e) {
            report.refused << Refusal{id, number, e.message()};
        }
    }
    // The batch title is logged once per run, whatever the number of refusals.
    write_sys_log(db, userId, kMenu, title);
    return report;
}

void notePrinted(const Database &db, qint64 id, const QString &userId)
{
    // Notes a batch print on one order in a transaction of its own.
    inTransaction(db, [&] { RentalService::addChangeNote(db, id, userId, batchTitle(Batch::Print)); });
}

void logBatch(const Database &db, Batch action, const QString &userId)
{
    write_sys_log(db, userId, kMenu, batchTitle(action));
}

} // namespace RentalQueries
