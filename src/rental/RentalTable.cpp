/*
 * Declares the rental order table CarRepInfo once and derives from an order row the texts the
 * screens show. carRepInfo and orderKind each build a static object on first call and hand out
 * references to it afterwards. orderKind points the document service at that table's number, flag,
 * maker and date columns and at the flag bits. The end of the period and the order status exist
 * twice: as C++ over a Record and as SQL text over a table alias, so a list query can compute what
 * a single loaded row computes in memory. The SQL status carries two placeholders that
 * statusSqlBinds fills in order.
 */
#include "rental/RentalTable.h"

namespace Rental {

namespace {

// Each helper builds one column of its type from a Latin-1 database name and a UTF-8 caption;
// every helper passes 0 as the third field.
ColumnDef text(const char *name, const char *caption) { return {QString::fromLatin1(name), ColumnType::Text, 0, QString::fromUtf8(caption)}; }
ColumnDef integer(const char *name, const char *caption) { return {QString::fromLatin1(name), ColumnType::Integer, 0, QString::fromUtf8(caption)}; }
ColumnDef money(const char *name, const char *caption) { return {QString::fromLatin1(name), ColumnType::Money, 0, QString::fromUtf8(caption)}; }
ColumnDef decimal(const char *name, const char *caption) { return {QString::fromLatin1(name), ColumnType::Decimal, 0, QString::fromUtf8(caption)}; }
ColumnDef when(const char *name, const char *caption) { return {QString::fromLatin1(name), ColumnType::DateTime, 0, QString::fromUtf8(caption)}; }
ColumnDef day(const char *name, const char *caption) { return {QString::fromLatin1(name), ColumnType::Date, 0, QString::fromUtf8(caption)}; }
ColumnDef flags(const char *name, const char *caption) { return {QString::fromLatin1(name), ColumnType::Flags, 0, QString::fromUtf8(caption)}; }

// A NULL money column yields a default-constructed Money, so money() is called only on columns
// that hold a value.
Money moneyOf(const Record &r, const char *column)
{
    const QString c = QString::fromLatin1(column);
    return r.isNull(c) ? Money() : r.money(c);
}

} // namespace

const TableDef &carRepInfo()
{
    // Built once on first call as a function-local static and shared by every caller: table
    // CarRepInfo keyed by FixNum. CarBeginDate and CarEndDate carry the same caption 租车期限.
    static const TableDef def{QStringLiteral("CarRepInfo"), QStringLiteral("FixNum"), {
        integer("FixNum", "租赁单ID"),
        text("CarCode", "租赁单号"),
        integer("FixType", "单据类型"),
        when("CarDate", "租赁日期"),
        integer("DepartID", "服务门店"),
        text("InputMan", "制单员"),
        text("InfoCome", "信息来源"),
        flags("DanjuFlags", "单据状态"),
        integer("msgflag", "选择"),
        text("UserType", "客户类型"),
        text("CustomCode", "客户编号"),
        text("UserName", "客户名称"),
        text("MobilePhone", "手机号码"),
        text("UserTele", "备用电话"),
        text("UserAddress", "联系地址"),
        text("ZhengjianType", "证件类型"),
        text("ZhengjianCode", "证件号码"),
        text("Email", "电子邮件"),
        text("QQCode", "QQ号码"),
        text("WeixinCode", "微信号"),
        text("BankInfo", "资金账户"),
        text("Zhifubao", "支付宝"),
        text("DanbaoRen", "担保人"),
        text("DanbaoTel", "担保人电话"),
        text("DanbaoAdder", "担保人地址"),
        text("DanbaoZJ", "担保人证件类型"),
        text("DanbaoZJCode", "担保人证件号码"),
        text("DanbaoGs", "担保公司"),
        text("CarCPH", "车牌号"),
        text("CarPmtype", "车辆类型"),
        text("CarName", "车辆名称"),
        text("RanyouType", "充电类型"),
        text("QixianType", "计费模式"),
        when("CarBeginDate", "租车期限"),
        when("CarEndDate", "租车期限"),
        money("CarDayPrice", "租赁单价"),
        integer("UsHourBegin", "可用小时"),
        money("UsHourCaoPrice", "超时单价"),
        integer("UsMinBegin", "可用分钟"),
        money("UsMinCaoPrice", "超分单价"),
        integer("UsCarNumber", "用车次数"),
        money("YajinMoneys", "应收押金"),
        money("ZujinMoneys", "应收租金"),
        money("KDSumMoney", "合计应收"),
        text("YewuMan", "业务人员"),
        text("YewuMan2", "业务人员2"),
        text("JSMan", "经手人"),
        text("TeshuNote", "特殊要求"),
        text("Notes", "备注"),
        text("PcName", "操作电脑"),
        when("QucheDate", "取车日期"),
        when("XuzuDate", "续租日期"),
        when("XuzuEndDate", "续租结束日期"),
        text("XuzuMan", "续租人"),
        when("BaotingDate", "报停日期"),
        text("BaotingMan", "报停人"),
        when("JiuyuanDate", "救援日期"),
        text("JiuyuanMan", "救援人"),
        text("YancheMan", "验车人"),
        text("DaijiaMan", "驾驶员"),
        text("DaijiaMan2", "驾驶员2"),
        text("YdCarCode", "预约单号"),
        money("YjYajinMoneys", "预约押金"),
        when("NextSKDate", "下次收款日期"),
        decimal("FacheLichen", "发车里程"),
        decimal("HuanCarLichen", "还车里程"),
        decimal("DqYouliang", "发车电量"),
        decimal("HuanCarYoubiao", "还车电量"),
        when("HuanCarDate", "还车日期"),
        text("HuanCarMan", "办理人"),
        text("HuanCarNote", "还车说明"),
        text("CheshunInfo", "车损情况"),
        integer("UsCarDay", "用车天数"),
        integer("UsCarHour", "用车小时"),
        integer("UsCarMinute", "用车分钟"),
        money("ChaoqiMoney", "超期金额"),
        money("ZujinSJMoneys", "实际租金"),
        money("CheshunMoney", "车损金额"),
        money("QingjieMoney", "清洁费"),
        money("YoufeeMoney", "电费"),
        money("ZhushuMoney", "还车费"),
        money("OnterMoney", "其他费"),
        money("ZhekouMoney", "折扣金额"),
        money("SumMoneys", "总应收"),
        money("SumShoukMoney", "总已收"),
        money("SumQKMoney", "总欠款"),
        money("LastShouMoney", "上次收款"),
        money("CBSumMoney", "成本合计"),
        when("JiesuanDate", "结算日期"),
        text("JiesuanMan", "结算人员"),
        text("JiesuanNote", "结算说明"),
        money("YTYajinMoney", "已退押金"),
        money("SyYajinMoney", "剩余押金"),
        money("LastYajinMoney", "上次退押金"),
        day("YYTuiyajinDate", "预退押日期"),
        when("TuiyaDate", "退押日期"),
        text("TuiyaMan", "退押人员"),
        text("TuiyaNote", "退押说明"),
        integer("PrintNum", "打印次数"),
        text("PrintMan", "打印人"),
        when("PrintDate", "打印日期"),
        text("CheckMan", "审核人"),
        when("CheckDate", "审核日期"),
        when("EndHuifangDate", "回访日期"),
        text("EndHuifangMan", "回访人"),
        text("HuifangEnd", "驾驶员满意度"),
        text("YewuHuifangResult", "业务员满意度"),
        integer("RowVer", "版本"),
    }};
    return def;
}

const Documents::DocumentKind &orderKind()
{
    // Initialised once by an immediately invoked lambda. Order numbers come from serial kind
    // SerialKind into CarCode, and the state lives in DanjuFlags. SealedBit is the only lock bit
    // handed to the document service, and audit does not require the printed bit.
    static const Documents::DocumentKind kind = [] {
        Documents::DocumentKind k;
        k.table = &carRepInfo();
        k.numberColumn = QStringLiteral("CarCode");
        k.serialKind = SerialKind;
        k.flagsColumn = QStringLiteral("DanjuFlags");
        k.printedBit = PrintedBit;
        k.auditedBit = AuditedBit;
        k.lockBits = SealedBit;
        k.makerColumn = QStringLiteral("InputMan");
        k.dateColumn = QStringLiteral("CarDate");
        k.auditNeedsPrinted = false;
        // The rental service checks the rights itself (with the order
        // screen's refusal texts) inside the same transaction.
        k.logModule = QStringLiteral("租赁单");
        k.logNoun = QStringLiteral("租赁单号：");
        return k;
    }();
    return kind;
}

QDateTime effectiveEnd(const Record &order)
{
    // The renewed end counts only when both XuzuDate and XuzuEndDate are set; otherwise CarEndDate
    // is used, even when just one renewal column is filled.
    if (!order.isNull(QStringLiteral("XuzuDate")) && !order.isNull(QStringLiteral("XuzuEndDate")))
        return order.dateTime(QStringLiteral("XuzuEndDate"));
    return order.dateTime(QStringLiteral("CarEndDate"));
}

QString effectiveEndSql(const QString &alias)
{
    // An empty alias gives bare column names, while alias "a" gives a.XuzuDate, a.XuzuEndDate and
    // a.CarEndDate. The CASE tests XuzuDate alone.
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return QStringLiteral("(CASE WHEN %1XuzuDate IS NOT NULL THEN %1XuzuEndDate ELSE %1CarEndDate END)").arg(a);
}

QString statusText(const Record &order, const QDateTime &now)
{
    const QDateTime begin = order.dateTime(QStringLiteral("CarBeginDate"));
    // Picked up means QucheDate is set or the begin has arrived (begin <= now). An order with
    // neither a QucheDate nor a valid begin stays 已开单. The checks run in order, so a row that is
    // both returned and settled reads 已结算.
    const bool pickedUp = !order.isNull(QStringLiteral("QucheDate")) || (begin.isValid() && begin <= now);
    if (!pickedUp) return QStringLiteral("已开单");
    if (!order.isNull(QStringLiteral("JiesuanDate"))) return QStringLiteral("已结算");
    if (!order.isNull(QStringLiteral("HuanCarDate"))) return QStringLiteral("已还车未结算");
    const QDateTime end = effectiveEnd(order);
    // Overdue only when the end in force is valid and strictly before now; an end equal to now
    // still reads 已取车租赁中.
    if (end.isValid() && end < now) return QStringLiteral("超期未还");
    return QStringLiteral("已取车租赁中");
}

QString statusSql(const QString &alias)
{
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    // The first placeholder sits in this picked-up test and the second in the overdue test below;
    // statusSqlBinds supplies now for both, in that positional order.
    const QString picked = QStringLiteral("(%1QucheDate IS NOT NULL OR %1CarBeginDate <= ?)").arg(a);
    return QStringLiteral("(CASE WHEN NOT ") + picked + QStringLiteral(" THEN '已开单'")
         + QStringLiteral(" WHEN %1JiesuanDate IS NOT NULL THEN '已结算'"
                          " WHEN %1HuanCarDate IS NOT NULL THEN '已还车未结算'").arg(a)
         + QStringLiteral(" WHEN ") + effectiveEndSql(alias) + QStringLiteral(" < ? THEN '超期未还'")
         + QStringLiteral(" ELSE '已取车租赁中' END)");
}

// One value per placeholder of statusSql, in the same order.
QVariantList statusSqlBinds(const QDateTime &now) { return {now, now}; }

QString documentText(const Record &order)
{
    const qint64 f = order.integer(QStringLiteral("DanjuFlags"));
    // Void overrides everything: a void order shows only 已作废, whatever its print, audit or seal
    // state.
    if (f & VoidBit) return QStringLiteral("已作废");
    QString out;
    // Printed and audited are read from PrintDate and CheckDate, not from the flag bits. The parts
    // join without a separator, so a printed and sealed order gives 已打印已封单.
    if (!order.isNull(QStringLiteral("PrintDate"))) out += QStringLiteral("已打印");
    if (!order.isNull(QStringLiteral("CheckDate"))) out += QStringLiteral("已审核");
    if ((f & (SealedBit | VoidBit)) == SealedBit) out += QStringLiteral("已封单");
    return out;
}

QString collectionOverview(const Record &order)
{
    const auto yuan = [](Money m) { return m.toString(2); };
    QString out;
    // Without DepositTakenBit no deposit amount is shown at all.
    if (!order.flag(QStringLiteral("DanjuFlags"), DepositTakenBit)) {
        out = QStringLiteral("押金未收");
    } else {
        out = QStringLiteral("押金已收");
        const Money refunded = moneyOf(order, "YTYajinMoney");
        const Money remaining = moneyOf(order, "SyYajinMoney");
        // After a refund, the remainder is named only while it is above zero, so refunded 500.00
        // with nothing remaining gives 押金已收<已退完500.00元>. Without any refund the text shows
        // SyYajinMoney, e.g. 押金已收500.00元.
        if (!refunded.isZero()) {
            if (remaining > Money())
                out += QStringLiteral("<已退") + yuan(refunded) + QStringLiteral("元 剩余") + yuan(remaining) + QStringLiteral("元>");
            else
                out += QStringLiteral("<已退完") + yuan(refunded) + QStringLiteral("元>");
        } else {
            out += yuan(remaining) + QStringLiteral("元");
        }
    }
    // The receivable part is appended in every case, from the stored SumMoneys, SumShoukMoney and
    // SumQKMoney rather than from amounts recomputed here.
    out += QStringLiteral("、其他应收") + yuan(moneyOf(order, "SumMoneys")) + QStringLiteral("元<已收")
         + yuan(moneyOf(order, "SumShoukMoney")) + QStringLiteral("元、欠款") + yuan(moneyOf(order, "SumQKMoney"))
         + QStringLiteral("元>");
    return out;
}

} // namespace Rental
