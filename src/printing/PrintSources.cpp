/*
 * Describes, for each print kind and template, which data a print receives. queryFor maps a kind
 * to a fixed select: column expressions over the document row aliased a, a FROM with one "?" for
 * the key, and an ORDER BY. P_CarPrintList assembles and runs that select and returns one map per
 * row, keyed by the column aliases. The same column lists feed sources(), which pairs each
 * template file with its header and row fields for previews. kindInfo gives each kind its template
 * and print right. Every table is a static built on first use.
 */
#include "printing/PrintSources.h"

#include "db/DbError.h"
#include "db/Sql.h"

#include <QSqlRecord>

namespace Printing {

namespace {

// A field of a print select: its name (the alias), caption, format and
// the SQL expression over the document's row `a`.
struct Col {
    // Used both as the SQL alias and as the key in each row map, converted with QLatin1String, so
    // it has to be plain ASCII.
    const char *name;
    // UTF-8 text, converted with QString::fromUtf8 when FieldDefs are built.
    const char *caption;
    // Either empty or one of the format names the preview sample code reads: money, number, date,
    // datetime or int.
    const char *format;
    // Spliced into the SQL text as written; the document key is the only bound value.
    QString expr;
};

// Correlated subquery that gives the DepartPeson name for the code held in the given column of row
// a, or NULL when no person matches.
QString staffName(const char *column)
{
    return QStringLiteral("(SELECT p.C_name FROM DepartPeson p WHERE p.C_code = a.%1)").arg(QLatin1String(column));
}
// Defaults to DepartID, the department column most documents use.
QString departName(const char *column = "DepartID")
{
    return QStringLiteral("(SELECT d.DepartName FROM Department d WHERE d.DepartID = a.%1)").arg(QLatin1String(column));
}
QString dictText(int item, const char *column)
{
    return QStringLiteral("(SELECT v.SBValues FROM SBItemValue v WHERE v.ItemID = %1 AND v.ValueOrder = a.%2)")
        .arg(item)
        .arg(QLatin1String(column));
}
// Gives the KemuName of the CanshuInit account whose id the given column of row a holds.
QString account(const char *column)
{
    return QStringLiteral("(SELECT k.KemuName FROM CanshuInit k WHERE k.KemuID = a.%1)").arg(QLatin1String(column));
}
// Gives the ClientInfo name of the unit id held in the column, which defaults to ClientID.
QString client(const char *column = "ClientID")
{
    return QStringLiteral("(SELECT c.ClientName FROM ClientInfo c WHERE c.ClientID = a.%1)").arg(QLatin1String(column));
}
// A plain column of row a: col("Notes") gives "a.Notes".
QString col(const char *column) { return QStringLiteral("a.") + QLatin1String(column); }

struct Query {
    // P_CarPrintList reads values by position, so this order has to match the select it builds
    // from the list.
    QVector<Col> cols;
    QString from;        // "FROM table a WHERE ... = ?"
    // Appended after ORDER BY, giving a fixed row order when the key matches several rows.
    QString orderBy;
    // When true, the key must parse as an integer and is bound as one.
    bool integerKey = false;
};

// Columns of a vehicle's cleanup record in CarListInfo, selected by plate. Like every column list
// here, it is built once on the first call and returned by reference.
const QVector<Col> &vehicleCleanupCols()
{
    static const QVector<Col> c = {
        {"CarCPH", "车牌号", "", col("CarCPH")},
        {"CarName", "车辆名称", "", col("CarName")},
        {"CarTypeName", "车辆类型", "", dictText(4, "CarType")},
        {"CarYanse", "颜色", "", col("CarYanse")},
        {"DepartName", "所属门店", "", departName()},
        {"ChejiaCode", "车架号", "", col("ChejiaCode")},
        {"FadongCode", "电机号", "", col("FadongCode")},
        {"BuyPrice", "购买价格", "money", col("BuyPrice")},
        {"BuyDate", "购买日期", "date", col("BuyDate")},
        {"ChuliTypeName", "处理方式", "", dictText(19, "ChuliFlag")},
        {"ChuliDepartName", "处理部门", "", departName("ChuliDepartID")},
        {"ChuliManName", "经办人", "", staffName("ChuliMan")},
        {"ChuliName", "处理对象", "", col("ChuliName")},
        {"ChuliMoneys", "处理金额", "money", col("ChuliMoneys")},
        {"ChuliDate", "处理日期", "date", col("ChuliDate")},
        {"ChuliNote", "处理说明", "", col("ChuliNote")},
    };
    return c;
}

// Columns of a vehicle document in CarFuzhuInfo. DanjuTypeName names only types 3 and 4 and is
// empty for any other type. CarName uses MAX so the subquery yields one value even when several
// CarListInfo rows share the plate. RanyouTypeName reads dictionary item 6 when DanjuType is 4 and
// item 14 otherwise.
const QVector<Col> &vehicleDocumentCols()
{
    static const QVector<Col> c = {
        {"Danhao", "单据编号", "", col("Danhao")},
        {"DanjuTypeName", "单据类型", "",
         QStringLiteral("CASE a.DanjuType WHEN 3 THEN '维修保养' WHEN 4 THEN '充电记录' ELSE '' END")},
        {"DanDate", "制单日期", "datetime", col("DanDate")},
        {"CarCPH", "车牌号", "", col("CarCPH")},
        {"CarName", "车辆名称", "", QStringLiteral("(SELECT MAX(c.CarName) FROM CarListInfo c WHERE c.CarCPH = a.CarCPH)")},
        {"DanLianxiName", "维保公司/充电站", "", col("DanLianxiName")},
        {"DanLianxiAdder", "联系地址", "", col("DanLianxiAdder")},
        {"DanLianxiTel", "联系电话", "", col("DanLianxiTel")},
        {"RanyouTypeName", "维保/充电类型", "",
         QStringLiteral("(SELECT v.SBValues FROM SBItemValue v WHERE v.ItemID = CASE WHEN a.DanjuType = 4 THEN 6 ELSE 14 END "
                        "AND v.ValueOrder = a.RanyouType)")},
        {"InfoCode", "维保/业务单号", "", col("InfoCode")},
        {"DanjuName", "维保内容", "", col("DanjuName")},
        {"DanjuName2", "处理措施", "", col("DanjuName2")},
        {"BeginDate", "业务日期", "date", col("BeginDate")},
        {"EndDate", "完工日期", "date", col("EndDate")},
        {"NextDate", "下次保养", "date", col("NextDate")},
        {"DanPrice", "上门费/单价", "money", col("DanPrice")},
        {"DanPrice2", "人工费", "money", col("DanPrice2")},
        {"DanPrice3", "材料费", "money", col("DanPrice3")},
        {"DanPrice4", "其他费", "money", col("DanPrice4")},
        {"DanNumber", "充电量", "number", col("DanNumber")},
        {"DanMoney", "总费用/金额", "money", col("DanMoney")},
        {"DepartName", "部门", "", departName()},
        {"JsManName", "经办人", "", staffName("JsMan")},
        {"Notes", "备注", "", col("Notes")},
    };
    return c;
}

// Columns of a customer's top-up or points entry. The New values add the change to the old value
// and read NULL as 0. OldJifen 100 with Jifen -30 gives NewJifen 70, and a NULL OldCzMoneys with
// CzMoneys 50 gives 50. The customer code, name and telephone each come from their own subquery on
// CustomID.
const QVector<Col> &customerAccountCols()
{
    static const QVector<Col> c = {
        {"XFCode", "单号", "", col("XFCode")},
        {"XFDate", "日期", "datetime", col("XFDate")},
        {"XFtypeName", "消费类型", "",
         QStringLiteral("CASE a.XFtype WHEN 0 THEN '租车消费' WHEN 1 THEN '充值提现' WHEN 2 THEN '积分兑换' WHEN 3 THEN '积分清理' "
                        "ELSE '' END")},
        {"CustomCode", "客户编号", "", QStringLiteral("(SELECT c.CustomCode FROM CustomInfo c WHERE c.CustomID = a.CustomID)")},
        {"CustomName", "客户名称", "", QStringLiteral("(SELECT c.CustomName FROM CustomInfo c WHERE c.CustomID = a.CustomID)")},
        {"CustomTel", "电话", "", QStringLiteral("(SELECT c.CustomTel FROM CustomInfo c WHERE c.CustomID = a.CustomID)")},
        {"OldJifen", "原积分", "number", col("OldJifen")},
        {"Jifen", "发生积分", "number", col("Jifen")},
        {"NewJifen", "现积分", "number", QStringLiteral("COALESCE(a.OldJifen, 0) + COALESCE(a.Jifen, 0)")},
        {"OldCzMoneys", "原金额", "money", col("OldCzMoneys")},
        {"CzMoneys", "发生金额", "money", col("CzMoneys")},
        {"NewCzMoneys", "现金额", "money", QStringLiteral("COALESCE(a.OldCzMoneys, 0) + COALESCE(a.CzMoneys, 0)")},
        {"DhGoodsName", "兑换商品", "", col("DhGoodsName")},
        {"DhNumber", "兑换数量", "int", col("DhNumber")},
        {"DepartName", "处理部门", "", departName()},
        {"JsrManName", "经办人", "", staffName("JsrMan")},
        {"Notes", "说明", "", col("Notes")},
    };
    return c;
}

// Columns of a work plan; the type and status texts come from dictionary items 22 and 23.
const QVector<Col> &workPlanCols()
{
    static const QVector<Col> c = {
        {"JihuaCode", "计划单号", "", col("JihuaCode")},
        {"PlanDate", "制单日期", "date", col("PlanDate")},
        {"JihuaTypeName", "计划类型", "", dictText(22, "JihuaType")},
        {"MailTile", "计划内容", "", col("MailTile")},
        {"BeginDate", "开始日期", "date", col("BeginDate")},
        {"EndDate", "到期日期", "date", col("EndDate")},
        {"DepartName", "部门", "", departName()},
        {"ZherenManName", "责任人", "", staffName("ZherenMan")},
        {"ResultFlagName", "处理状态", "", dictText(23, "ResultFlag")},
        {"ResultNote", "处理说明", "", col("ResultNote")},
        {"SjWanchengDate", "完成日期", "date", col("SjWanchengDate")},
        {"InputManName", "制单人", "", staffName("InputMan")},
        {"Notes", "备注", "", col("Notes")},
    };
    return c;
}

// Columns of an attendance record. InoutType 0 or NULL gives the first label, and any other value
// gives the second.
const QVector<Col> &attendanceCols()
{
    static const QVector<Col> c = {
        {"Danhao", "考核单号", "", col("Danhao")},
        {"DanDate", "发生日期", "date", col("DanDate")},
        {"InoutTypeName", "加班请假", "", QStringLiteral("CASE WHEN COALESCE(a.InoutType, 0) = 0 THEN '加班' ELSE '请假' END")},
        {"WorkDayTypeName", "工作日类型", "", dictText(25, "WorkDayType")},
        {"WorkTimeDuanName", "工作日段", "", dictText(24, "WorkTimeDuan")},
        {"DepartName", "部门", "", departName()},
        {"C_codeName", "加班请假人", "", staffName("C_code")},
        {"BeginDate", "开始日期", "datetime", col("BeginDate")},
        {"EndDate", "结束日期", "datetime", col("EndDate")},
        {"HourAmount", "发生小时", "number", col("HourAmount")},
        {"BuZhuMoneys", "补助金额", "money", col("BuZhuMoneys")},
        {"KouMoneys", "扣款金额", "money", col("KouMoneys")},
        {"InputManName", "制单人", "", staffName("InputMan")},
        {"Notes", "备注", "", col("Notes")},
    };
    return c;
}

// Columns of a receipt or payment. SFname depends on SyInout = 0 alone. TypeName maps SyType to a
// label and, for types 2, 100 and 200, also uses SyInout; any other type gives an empty string.
// Each of the three bank pairs resolves its own account id.
const QVector<Col> &journalCols()
{
    static const QVector<Col> c = {
        {"DanJucode", "单号", "", col("DanJucode")},
        {"SyDate", "账务日期", "datetime", col("SyDate")},
        {"SFname", "收付款", "", QStringLiteral("CASE WHEN a.SyInout = 0 THEN '收款' ELSE '付款' END")},
        {"TypeName", "收付款类型", "",
         QStringLiteral("CASE a.SyType WHEN 0 THEN '租金收款' WHEN 1 THEN '充值提现' WHEN 2 THEN CASE WHEN a.SyInout = 0 THEN "
                        "'其他收入' ELSE '其他支出' END WHEN 3 THEN '费用申请' WHEN 4 THEN '费用报销' WHEN 11 THEN '采购付款' "
                        "WHEN 12 THEN '销售收款' WHEN 100 THEN CASE WHEN a.SyInout = 0 THEN '其他收款' ELSE '其他付款' END "
                        "WHEN 200 THEN CASE WHEN a.SyInout = 0 THEN '账务转移转入' ELSE '账务转移转出' END ELSE '' END")},
        {"CarCode", "业务单号", "", col("CarCode")},
        {"CustomCode", "客户编号", "", col("CustomCode")},
        {"UserName", "客户姓名", "", col("UserName")},
        {"ClientName", "往来单位", "", client()},
        {"DepartName", "门店部门", "", departName()},
        {"SyManName", "收银员|付款人", "", staffName("SyMan")},
        {"InputManName", "制单员", "", staffName("InputMan")},
        {"SumMoneys", "发生金额", "money", col("SumMoneys")},
        {"CashIDName", "现金科目", "", account("CashID")},
        {"CashMoney", "现金", "money", col("CashMoney")},
        {"BankIDName", "银行科目", "", account("BankID")},
        {"BankMoney", "银行金额", "money", col("BankMoney")},
        {"BankIDName2", "银行科目2", "", account("BankID2")},
        {"BankMoney2", "银行金额2", "money", col("BankMoney2")},
        {"BankIDName3", "银行科目3", "", account("BankID3")},
        {"BankMoney3", "银行金额3", "money", col("BankMoney3")},
        {"HYMoney", "余额抵扣", "money", col("HYMoney")},
        {"DJQCodeList", "代金券号", "", col("DJQCodeList")},
        {"DJQMoney", "代金券额", "money", col("DJQMoney")},
        {"OnthName", "其他项目", "", col("OnthName")},
        {"OnthMoney", "其他金额", "money", col("OnthMoney")},
        {"ComeNote", "摘要", "", col("ComeNote")},
        {"Notes", "说明", "", col("Notes")},
    };
    return c;
}

// Columns of an invoice. InvoiceType 0 and 1 have their own labels, and every other value shares a
// third. InvoiceInout 0 gives one direction, and any other value gives the other.
const QVector<Col> &invoiceCols()
{
    static const QVector<Col> c = {
        {"InvoiceCode", "发票号", "", col("InvoiceCode")},
        {"InvoiceDate", "发票日期", "date", col("InvoiceDate")},
        {"InvoiceTypeName", "发票类型", "",
         QStringLiteral("CASE a.InvoiceType WHEN 0 THEN '普通发票' WHEN 1 THEN '增值发票' ELSE '其他发票' END")},
        {"InoutName", "收开票", "", QStringLiteral("CASE WHEN a.InvoiceInout = 0 THEN '收到' ELSE '开出' END")},
        {"Summary", "摘要", "", col("Summary")},
        {"ClientName", "往来单位", "", client()},
        {"YewuCode", "业务单号", "", col("YewuCode")},
        {"UserName", "客户姓名", "", col("UserName")},
        {"SumMoneys", "发票金额", "money", col("SumMoneys")},
        {"DepartName", "部门", "", departName()},
        {"InputManName", "操作员", "", staffName("InputMan")},
        {"Notes", "备注", "", col("Notes")},
    };
    return c;
}

// The select of each print kind.
const Query *queryFor(int kind)
{
    // Each Query is a function-local static holding its column list, so the returned pointers stay
    // valid for the whole run. Most kinds order by the table's record number.
    static const Query cleanup{vehicleCleanupCols(), QStringLiteral("FROM CarListInfo a WHERE a.CarCPH = ?"), QStringLiteral("a.Recnum")};
    static const Query vehicle{vehicleDocumentCols(), QStringLiteral("FROM CarFuzhuInfo a WHERE a.Danhao = ?"), QStringLiteral("a.Recnum")};
    static const Query account{customerAccountCols(), QStringLiteral("FROM CustomInfo_Xf a WHERE a.XFCode = ?"),
                               QStringLiteral("a.XFRecnum")};
    static const Query plan{workPlanCols(), QStringLiteral("FROM Workplan a WHERE a.JihuaCode = ?"), QStringLiteral("a.Recnum")};
    static const Query attendance{attendanceCols(), QStringLiteral("FROM WorkKaohe a WHERE a.Danhao = ?"), QStringLiteral("a.Recnum")};
    // Kinds 14, 15, 23 and 24 all read one FinSyInfo row by its integer SyRecnum.
    static const Query journal{journalCols(), QStringLiteral("FROM FinSyInfo a WHERE a.SyRecnum = ?"), QStringLiteral("a.SyRecnum"), true};
    // A transfer prints every row that shares the DanJucode of the given SyRecnum. Rows with the
    // higher SyInout come first, then rows are ordered by SyRecnum. With key 57, every row of the
    // transfer that contains row 57 is returned.
    static const Query transfer{journalCols(),
                                QStringLiteral("FROM FinSyInfo a WHERE a.DanJucode = (SELECT x.DanJucode FROM FinSyInfo x WHERE x.SyRecnum = ?)"),
                                QStringLiteral("a.SyInout DESC, a.SyRecnum"), true};
    static const Query invoice{invoiceCols(), QStringLiteral("FROM FinInvoiceInOut a WHERE a.Recnum = ?"), QStringLiteral("a.Recnum"), true};
    // Kinds not listed get null, and P_CarPrintList then returns no rows.
    switch (kind) {
    case 0: return &cleanup;
    case 3: case 4: case 5: case 6: case 7: case 8: case 9: return &vehicle;
    case 10: case 11: return &account;
    case 12: return &plan;
    case 13: return &attendance;
    case 14: case 15: case 23: case 24: return &journal;
    case 16: return &transfer;
    case 17: case 29: return &invoice;
    default: return nullptr;
    }
}

// Drops the SQL expression and keeps the name, caption and format, so the preview fields carry the
// same names as the select aliases.
QVector<FieldDef> fieldsOf(const QVector<Col> &cols)
{
    QVector<FieldDef> out;
    for (const Col &c : cols) out.append({QLatin1String(c.name), QString::fromUtf8(c.caption), QLatin1String(c.format)});
    return out;
}

// Builds fields from name and caption pairs. A name in money gets the money format, otherwise a
// name in dates gets date, otherwise it gets no format; a name in both lists therefore ends up as
// money.
QVector<FieldDef> defs(std::initializer_list<std::pair<const char *, const char *>> list, const QStringList &money = {},
                       const QStringList &dates = {})
{
    QVector<FieldDef> out;
    for (const auto &[name, caption] : list) {
        const QString n = QLatin1String(name);
        out.append({n, QString::fromUtf8(caption),
                    money.contains(n) ? QStringLiteral("money") : dates.contains(n) ? QStringLiteral("date") : QString()});
    }
    return out;
}

// The values every printed document gets.
QVector<FieldDef> companyHeader(std::initializer_list<std::pair<const char *, const char *>> more = {})
{
    // The company fields come first and ZDName always comes last. expenseHeader relies on ZDName
    // being the final entry when it inserts.
    QVector<FieldDef> out = defs({{"COMname", "公司名称"}, {"COMtel", "公司电话"}, {"tel", "公司电话(tel)"}});
    out += defs(more);
    out += defs({{"ZDName", "制单人"}});
    return out;
}

// Header of the expense and other-income templates, which have no detail rows; only SKMoneys is
// set to money.
QVector<FieldDef> expenseHeader(bool reimbursement)
{
    QVector<FieldDef> h = companyHeader({{"SKtite", "标题"},
                                         {"SKtypeName", "付款方式"},
                                         {"Skcode", "单号"},
                                         {"SKMoneys", "金额"},
                                         {"SkNote", "内容"},
                                         {"Note", "备注"},
                                         {"InOutDate", "日期"},
                                         {"SellMan", "申请人"},
                                         {"ClientName", "往来单位"},
                                         {"DepartName", "部门"}});
    for (FieldDef &f : h) {
        if (f.name == QLatin1String("SKMoneys")) f.format = QStringLiteral("money");
    }
    if (reimbursement) {
        // Trace with 14 entries (3 company fields, 10 own fields, ZDName). SjbxMoneys goes in at
        // index 13, just before ZDName. DikouMoneys then goes in at 15 - 2 = 13, so the tail
        // becomes DepartName, DikouMoneys, SjbxMoneys, ZDName.
        h.insert(h.size() - 1, FieldDef{QStringLiteral("SjbxMoneys"), QStringLiteral("实际报销"), QStringLiteral("money")});
        h.insert(h.size() - 2, FieldDef{QStringLiteral("DikouMoneys"), QStringLiteral("抵扣金额"), QStringLiteral("money")});
    }
    return h;
}

// Header shared by the four stock templates. Only SumMoneys is set to money; SumAmount stays
// without a format.
QVector<FieldDef> stockHeader()
{
    QVector<FieldDef> h = companyHeader({{"StoreName", "仓库"},
                                         {"InOutNo", "单号"},
                                         {"OldInOutNo", "原单号"},
                                         {"TuiInOutNo", "退货单号"},
                                         {"UserName", "客户姓名"},
                                         {"UserTele", "客户电话"},
                                         {"UserAddress", "客户地址"},
                                         {"Note", "备注"},
                                         {"InOutDate", "日期"},
                                         {"SellMan", "责任人"},
                                         {"ShiyongMan", "使用人"},
                                         {"ClientCode", "单位编号"},
                                         {"ClientName", "往来单位"},
                                         {"Connector", "联系人"},
                                         {"TelePhone", "电话"},
                                         {"MobilePhone", "手机"},
                                         {"Address", "地址"},
                                         {"Fax", "传真"},
                                         {"SumAmount", "合计数量"},
                                         {"SumMoneys", "合计金额"},
                                         {"DepartName", "部门"}});
    for (FieldDef &f : h)
        if (f.name == QLatin1String("SumMoneys")) f.format = QStringLiteral("money");
    return h;
}

// Line fields of the stock documents; SalePrice and Moneys are the money fields.
QVector<FieldDef> stockLines()
{
    return defs({{"SelfCode", "商品编号"},
                 {"ChucangCode", "出厂编码"},
                 {"GoodsName", "商品名称"},
                 {"Model", "型号"},
                 {"Style", "规格"},
                 {"Unit", "单位"},
                 {"GoodsState", "状态"},
                 {"Amount", "数量"},
                 {"SalePrice", "单价"},
                 {"Moneys", "金额"},
                 {"Notes", "备注"}},
                {QStringLiteral("SalePrice"), QStringLiteral("Moneys")});
}

// Row fields of the three rental templates. The second list names the money fields and the third
// names the three date fields; every other field keeps no format.
QVector<FieldDef> rentalRows()
{
    return defs({{"CarCode", "单号"},
                 {"CarDate", "租赁日期"},
                 {"DepartName", "门店"},
                 {"UserName", "客户姓名"},
                 {"MobilePhone", "手机"},
                 {"UserTele", "电话"},
                 {"ZhengjianType", "证件类型"},
                 {"ZhengjianCode", "证件号码"},
                 {"UserAddress", "地址"},
                 {"DanbaoRen", "担保人"},
                 {"DanbaoTel", "担保人电话"},
                 {"CarCPH", "车牌号"},
                 {"CarName", "车辆名称"},
                 {"QixianType", "计费方式"},
                 {"CarBeginDate", "开始时间"},
                 {"CarEndDate", "结束时间"},
                 {"CarDayPrice", "租赁单价"},
                 {"UsCarNumber", "租期"},
                 {"ZujinMoneys", "租金"},
                 {"YajinMoneys", "押金"},
                 {"HuanCarDate", "还车时间"},
                 {"ChaoqiMoney", "超期费"},
                 {"CheshunMoney", "车损费"},
                 {"OnterMoney", "其他费用"},
                 {"ZhekouMoney", "折扣"},
                 {"SumMoneys", "应收合计"},
                 {"SumShoukMoney", "已收合计"},
                 {"SumQKMoney", "欠款"},
                 {"YTYajinMoney", "已退押金"},
                 {"TuiyaDate", "退押日期"},
                 {"TeshuNote", "特殊要求"},
                 {"Notes", "备注"},
                 {"ZujinSJMoneys", "实际租金"},
                 {"YoufeeMoney", "电费"},
                 {"QingjieMoney", "清洁费"},
                 {"ZhushuMoney", "还车费"},
                 {"CheshunInfo", "车损情况"},
                 {"JiesuanDate", "结算日期"},
                 {"JiesuanManName", "结算人员"},
                 {"SyYajinMoney", "剩余押金"},
                 {"LastYajinMoney", "本次退押金"},
                 {"TuiyaManName", "退押人员"},
                 {"TuiyaNote", "退押说明"}},
                {QStringLiteral("CarDayPrice"), QStringLiteral("ZujinMoneys"), QStringLiteral("YajinMoneys"), QStringLiteral("ChaoqiMoney"),
                 QStringLiteral("CheshunMoney"), QStringLiteral("OnterMoney"), QStringLiteral("ZhekouMoney"), QStringLiteral("SumMoneys"),
                 QStringLiteral("SumShoukMoney"), QStringLiteral("SumQKMoney"), QStringLiteral("YTYajinMoney"),
                 QStringLiteral("ZujinSJMoneys"), QStringLiteral("YoufeeMoney"), QStringLiteral("QingjieMoney"),
                 QStringLiteral("ZhushuMoney"), QStringLiteral("SyYajinMoney"), QStringLiteral("LastYajinMoney")},
                {QStringLiteral("CarDate"), QStringLiteral("TuiyaDate"), QStringLiteral("JiesuanDate")});
}

// Converts the UTF-8 file name and title and moves both field lists into the Source; half is
// stored as given.
Source src(const char *file, const char *title, QVector<FieldDef> header, QVector<FieldDef> rows, bool half)
{
    return {QString::fromUtf8(file), QString::fromUtf8(title), std::move(header), std::move(rows), half};
}

} // namespace

// Lists every template that previews can describe, built once by the lambda on the first call. The
// rental templates add a company address and a price caption to the company header. The complaint
// and expense templates declare header fields only, so their previews get rows only from layout
// fields that are not declared.
const QVector<Source> &sources()
{
    static const QVector<Source> list = [] {
        const QVector<FieldDef> doc = companyHeader();
        const QVector<FieldDef> rental = companyHeader({{"COMadder", "公司地址"}, {"ReportPrice", "单价标题"}});
        QVector<Source> s;
        s << src("租赁合同.rmf", "租赁合同", rental, rentalRows(), false)
          << src("租赁结算单.rmf", "租赁结算单", rental, rentalRows(), true)
          << src("退押金单.rmf", "退押金单", rental, rentalRows(), true)
          << src("收款单.rmf", "收款单", doc, fieldsOf(journalCols()), true)
          << src("付款单.rmf", "付款单", doc, fieldsOf(journalCols()), true)
          << src("账务转移单.rmf", "账务转移单", doc, fieldsOf(journalCols()), true)
          << src("销售收款单.rmf", "销售收款单", doc, fieldsOf(journalCols()), true)
          << src("采购付款单.rmf", "采购付款单", doc, fieldsOf(journalCols()), true)
          << src("充值提现单.rmf", "充值提现单", doc, fieldsOf(customerAccountCols()), true)
          << src("积分兑换单.rmf", "积分兑换单", doc, fieldsOf(customerAccountCols()), true)
          << src("维修保养单.rmf", "维修保养单", doc, fieldsOf(vehicleDocumentCols()), true)
          << src("充电记录单.rmf", "充电记录单", doc, fieldsOf(vehicleDocumentCols()), true)
          << src("车辆单据.rmf", "车辆单据", doc, fieldsOf(vehicleDocumentCols()), true)
          << src("车辆清理单.rmf", "车辆清理单", doc, fieldsOf(vehicleCleanupCols()), true)
          << src("工作计划单.rmf", "工作计划单", doc, fieldsOf(workPlanCols()), true)
          << src("加班请假单.rmf", "加班请假单", doc, fieldsOf(attendanceCols()), true)
          << src("发票登记单.rmf", "发票登记单", doc, fieldsOf(invoiceCols()), true)
          << src("投诉处理单.rmf", "投诉处理单",
                 companyHeader({{"Tscode", "投诉单号"},
                                {"ChuliFangshi", "处理方式"},
                                {"ChuliFlag", "处理状态"},
                                {"BToushuMan", "被投诉人"},
                                {"DepartName", "部门"},
                                {"TsDate", "投诉日期"},
                                {"ChuliManName", "处理人"},
                                {"PrintMan", "打印人"}}),
                 {}, true)
          << src("费用申请单.rmf", "费用申请单", expenseHeader(false), {}, true)
          << src("费用报销单.rmf", "费用报销单", expenseHeader(true), {}, true)
          << src("其他收入单.rmf", "其他收入单", expenseHeader(false), {}, true)
          << src("其他费用单.rmf", "其他费用单", expenseHeader(false), {}, true)
          << src("销售单.rmf", "销售单", stockHeader(), stockLines(), false)
          << src("销售退货单.rmf", "销售退货单", stockHeader(), stockLines(), false)
          << src("采购入库单.rmf", "采购入库单", stockHeader(), stockLines(), false)
          << src("采购退货单.rmf", "采购退货单", stockHeader(), stockLines(), false);
        return s;
    }();
    return list;
}

// A linear, case-insensitive search with the argument trimmed, where the first match wins. Null
// means the template declares no fields, and sampleData then relies on the layout's names alone.
const Source *sourceFor(const QString &templateName)
{
    for (const Source &s : sources())
        if (s.templateName.compare(templateName.trimmed(), Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

// Maps a kind to its print right and template. Kinds 3, 4, 5 and 8 share one vehicle template, 6
// and 9 share another, and 17 and 29 share the invoice template. Kinds 10, 11, 14 to 17, 23, 24
// and 29 carry right 0. The list is searched linearly, and unknown kinds give null.
const KindInfo *kindInfo(int kind)
{
    static const QVector<KindInfo> kinds = [] {
        auto k = [](int kind, int right, const char *file) { return KindInfo{kind, right, QString::fromUtf8(file)}; };
        return QVector<KindInfo>{
            k(0, 400204, "车辆清理单.rmf"), k(3, 400904, "车辆单据.rmf"),  k(4, 400304, "车辆单据.rmf"),
            k(5, 400404, "车辆单据.rmf"),   k(6, 400504, "维修保养单.rmf"), k(7, 400604, "充电记录单.rmf"),
            k(8, 400804, "车辆单据.rmf"),   k(9, 400704, "维修保养单.rmf"), k(10, 0, "充值提现单.rmf"),
            k(11, 0, "积分兑换单.rmf"),     k(12, 103074, "工作计划单.rmf"), k(13, 103084, "加班请假单.rmf"),
            k(14, 0, "收款单.rmf"),         k(15, 0, "付款单.rmf"),         k(16, 0, "账务转移单.rmf"),
            k(17, 0, "发票登记单.rmf"),     k(23, 0, "销售收款单.rmf"),     k(24, 0, "采购付款单.rmf"),
            k(29, 0, "发票登记单.rmf"),
        };
    }();
    for (const KindInfo &k : kinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// Returns 0 both for kinds stored with right 0 and for unknown kinds, so the two cannot be told
// apart from the value.
int printRight(int kind)
{
    const KindInfo *k = kindInfo(kind);
    return k ? k->right : 0;
}

QVector<QVariantMap> P_CarPrintList(const Database &db, const QString &key, int kind)
{
    const Query *q = queryFor(kind);
    // An unknown kind gives an empty list, the same as a key that matches no row; printDocument
    // reports both as not found.
    if (!q) return {};
    QVariant bound = key.trimmed();
    if (q->integerKey) {
        bool ok = false;
        // " 57 " parses as 57, while "5x" or an empty key throws RuleError before any query runs.
        const qlonglong n = key.trimmed().toLongLong(&ok);
        if (!ok) throw RuleError(QStringLiteral("单据号不正确：") + key);
        bound = n;
    }
    QStringList select;
    // Each column becomes "expr AS name", for example "a.Notes AS Notes".
    for (const Col &c : q->cols) select << c.expr + QStringLiteral(" AS ") + QLatin1String(c.name);
    // The resulting shape is SELECT columns FROM table a WHERE key = ? ORDER BY order, with the
    // key as the only parameter.
    const QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QLatin1Char(' ') + q->from +
                        QStringLiteral(" ORDER BY ") + q->orderBy;
    QVector<QVariantMap> out;
    QSqlQuery query = Sql::exec(db, sql, {bound});
    while (query.next()) {
        QVariantMap row;
        // Values are read by index, in select order, and stored under each column's alias.
        for (int i = 0; i < q->cols.size(); ++i) row.insert(QLatin1String(q->cols[i].name), query.value(i));
        out << row;
    }
    return out;
}

} // namespace Printing
