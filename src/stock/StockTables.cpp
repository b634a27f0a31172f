/*
 * Describes the stock tables and document kinds that the rest of the stock code uses. The tables
 * for goods, catalogue, warehouses, document headers and document lines are function-local
 * statics, built on first call. The kKinds array is indexed by the stored InOutType, so kindText,
 * kindTextSql, kindIsOutgoing, serialKindOf and documentKind all read the same row for a type. The
 * state texts come in a C++ form for one record and an SQL form for query columns, and the two
 * must stay in step.
 */
#include "stock/StockTables.h"

namespace Stock {

namespace {

// Field names are read as Latin-1 and captions as UTF-8; each helper fixes the column type and
// leaves the third member 0.
ColumnDef text(const char *name, const char *caption) { return {QString::fromLatin1(name), ColumnType::Text, 0, QString::fromUtf8(caption)}; }
ColumnDef integer(const char *name, const char *caption) { return {QString::fromLatin1(name), ColumnType::Integer, 0, QString::fromUtf8(caption)}; }
ColumnDef money(const char *name, const char *caption) { return {QString::fromLatin1(name), ColumnType::Money, 0, QString::fromUtf8(caption)}; }
ColumnDef decimal(const char *name, const char *caption) { return {QString::fromLatin1(name), ColumnType::Decimal, 0, QString::fromUtf8(caption)}; }
ColumnDef when(const char *name, const char *caption) { return {QString::fromLatin1(name), ColumnType::DateTime, 0, QString::fromUtf8(caption)}; }
ColumnDef flags(const char *name, const char *caption) { return {QString::fromLatin1(name), ColumnType::Flags, 0, QString::fromUtf8(caption)}; }

// One row per document kind: text is the display name, and serial is copied into
// DocumentKind.serialKind.
struct KindInfo {
    const char *text;
    bool outgoing;
    int serial;
    const char *noun;   // log text lead
};

// The position in this array is the InOutType value, so entries must not be reordered or removed.
// A new kind is appended and gets the next type number, which validKind, kindTextSql and
// documentKind pick up through std::size.
const KindInfo kKinds[] = {
    {"采购入库单", false, 2, "采购入库单号："},
    {"采购退货单", false, 3, "采购退货单号："},
    {"销售出库单", true, 4, "销售单号："},
    {"销售退货单", true, 5, "销售退货单号："},
    {"调拨单", true, 8, "调拨单号："},
    {"盘点单", false, 0, "盘点单号："},
};

// Guards every lookup: a negative value, or one at or past the last entry, is an unknown type.
bool validKind(int t) { return t >= 0 && t < int(std::size(kKinds)); }

} // namespace

const TreeTable Catalogue{"GoodsMulu", "MuluID", "ParentID", "Paths", "MuluName", true};

const TableDef &goodsInfoList()
{
    // Built once on first call and returned by reference, so callers may keep the reference for
    // the life of the program.
    static const TableDef def{QStringLiteral("GoodsInfoList"), QStringLiteral("GoodsCode"), {
        integer("GoodsCode", "商品ID"),
        integer("MuluID", "商品类别"),
        when("InsertDate", "录入日期"),
        integer("SPType", "商品类型"),
        text("SelfCode", "商品编号"),
        text("GoodsName", "商品名称"),
        text("Model", "商品型号"),
        text("Style", "商品规格"),
        text("Unit", "单位"),
        text("ChucangCode", "出厂编码"),
        text("ChucangCode2", "出厂编码2"),
        text("Chandi", "产地"),
        text("Changjia", "商品品牌"),
        text("GoodsNameMin", "商品系列"),
        text("ShihePmxh", "适用范围"),
        decimal("Tiji", "体积大小"),
        money("TichengFee", "单件提成"),
        money("BuyPrice", "采购价格"),
        money("SalePrice", "销售价格"),
        money("SalePrice2", "销售价格2"),
        decimal("GoodsJifen", "商品积分"),
        text("Memos", "备注"),
        flags("GoodsFlag", "商品状态"),
        integer("MaxNumber", "最大库存"),
        integer("MinNumber", "最小库存"),
    }};
    return def;
}

const TableDef &goodsMulu()
{
    static const TableDef def{QStringLiteral("GoodsMulu"), QStringLiteral("MuluID"), {
        integer("MuluID", "目录ID"),
        text("MuluName", "目录名称"),
        integer("ParentID", "上级目录"),
        text("Paths", "路径"),
    }};
    return def;
}

const TableDef &yansecimaKf()
{
    static const TableDef def{QStringLiteral("YansecimaKf"), QStringLiteral("StoreID"), {
        integer("StoreID", "库房ID"),
        text("TypeCode", "库房编码"),
        text("TypeName", "库房名称"),
        integer("ZTFlags", "状态"),
        integer("TypeFlags", "类型"),
        integer("Zuflag", "组别"),
        integer("TypeID", "TypeID"),
    }};
    return def;
}

const TableDef &storeGoodsInOut()
{
    // InOutType holds the kKinds index, and InOutFlags holds the bits that documentKind and the
    // state texts test.
    static const TableDef def{QStringLiteral("StoreGoodsInOut"), QStringLiteral("InOutRecnum"), {
        integer("InOutRecnum", "单据ID"),
        integer("InOutType", "单据类型"),
        text("InOutNo", "单 据 号"),
        when("InOutDate", "制单日期"),
        integer("StoreID", "库房"),
        integer("ClientID", "往来单位"),
        integer("DepartID", "部门"),
        text("SellMan", "销售员"),
        text("SellMan2", "销售员2"),
        text("ShiyongMan", "使用人"),
        text("ZDMan", "制单人"),
        text("UserName", "客户姓名"),
        text("UserTele", "客户电话"),
        text("UserAddress", "客户地址"),
        text("CustomCode", "客户编号"),
        integer("CustomID", "客户ID"),
        text("Note", "备注"),
        text("Invoice", "发票号"),
        money("ReceMoneys", "实收金额"),
        money("DJMoneys", "单据金额"),
        money("SKMoneys", "收款金额"),
        money("SYmoneys", "已收付金额"),
        when("SYDate", "结清日期"),
        when("NextSkDate", "下次收付款日期"),
        flags("YewuFlag", "业务标志"),
        text("YewuCode", "业务单号"),
        text("TuiInOutNo", "退货原单号"),
        text("OldInOutNo", "原单号"),
        when("SonghuoDate", "送货日期"),
        text("PrintMan", "打印人"),
        when("PrintDate", "打印日期"),
        integer("PrintNum", "打印次数"),
        text("CheckMan", "审核人"),
        when("CheckDate", "审核日期"),
        flags("InOutFlags", "单据状态"),
        integer("msgflag", "短信标志"),
        text("Introducer", "介绍人"),
    }};
    return def;
}

const TableDef &storeGoodsInOutDetail()
{
    static const TableDef def{QStringLiteral("StoreGoodsInOutDetail"), QStringLiteral("MXRecNum"), {
        integer("MXRecNum", "明细ID"),
        integer("InOutRecnum", "单据ID"),
        integer("GoodsCode", "商品ID"),
        text("GoodsState", "商品状态"),
        decimal("Amount", "数量"),
        money("SalePrice", "单价"),
        money("OldSalePrice", "原价"),
        decimal("Discount", "折扣"),
        money("CBPrice", "成本价"),
        money("TcMoney", "提成"),
        money("TcMoney2", "提成2"),
        text("Notes", "说明"),
    }};
    return def;
}

QString kindText(int inOutType)
{
    // An unknown type gives an empty string, matching the ELSE branch of kindTextSql.
    return validKind(inOutType) ? QString::fromUtf8(kKinds[inOutType].text) : QString();
}

QString kindTextSql(const QString &alias)
{
    // For alias "g" this yields "(CASE g.InOutType WHEN 0 THEN '采购入库单' … ELSE '' END)". Kind texts
    // are inserted without escaping, so none may contain a single quote.
    QString sql = QStringLiteral("(CASE ") + alias + QStringLiteral(".InOutType");
    for (int i = 0; i < int(std::size(kKinds)); ++i)
        sql += QStringLiteral(" WHEN %1 THEN '%2'").arg(i).arg(QString::fromUtf8(kKinds[i].text));
    return sql + QStringLiteral(" ELSE '' END)");
}

bool kindIsOutgoing(int inOutType) { return validKind(inOutType) && kKinds[inOutType].outgoing; }

// An unknown type returns 0, the same value the stocktake kind has, so a 0 result does not show
// the type was valid.
int serialKindOf(int inOutType) { return validKind(inOutType) ? kKinds[inOutType].serial : 0; }

const Documents::DocumentKind &documentKind(int inOutType)
{
    // Built once with one entry per kKinds row and typeValue equal to its index, so
    // kinds[inOutType] is that type's kind.
    static const QVector<Documents::DocumentKind> kinds = [] {
        QVector<Documents::DocumentKind> out;
        for (int t = 0; t < int(std::size(kKinds)); ++t) {
            Documents::DocumentKind k;
            k.table = &storeGoodsInOut();
            k.numberColumn = QStringLiteral("InOutNo");
            k.serialKind = kKinds[t].serial;
            k.typeColumn = QStringLiteral("InOutType");
            k.typeValue = t;
            k.flagsColumn = QStringLiteral("InOutFlags");
            k.printedBit = FlagPrinted;
            k.auditedBit = FlagAudited;
            // Printed documents are frozen; so are documents audited at save
            // without a print, or their stock would be posted twice.
            k.lockBits = FlagPrinted | FlagAudited;
            k.lockedMessage = QStringLiteral("该单已经打印,不能再做修改操作！");
            k.lockedDeleteMessage = QStringLiteral("该单已打印,不能删除!");
            k.makerColumn = QStringLiteral("ZDMan");
            k.dateColumn = QStringLiteral("InOutDate");
            k.auditNeedsPrinted = true;
            k.printOnce = true;
            k.logModule = QString::fromUtf8(kKinds[t].text);
            k.logNoun = QString::fromUtf8(kKinds[t].noun);
            out << k;
        }
        return out;
    }();
    // An unknown type throws std::invalid_argument instead of indexing past the vector.
    if (!validKind(inOutType)) throw std::invalid_argument("unknown stock document kind");
    return kinds[inOutType];
}

QString stateText(const Record &document)
{
    // Dates decide the state, not flag bits, and audit wins: a document with both CheckDate and
    // PrintDate set reads as audited.
    if (!document.isNull(QStringLiteral("CheckDate"))) return QStringLiteral("单据已审核");
    if (!document.isNull(QStringLiteral("PrintDate"))) return QStringLiteral("单据已打印未审核");
    return QStringLiteral("单据未打印未审核");
}

QString movementStateText(qint64 f, qint64 yewuFlag)
{
    // With the out and printed bits set and yewuFlag 1, this gives "出库送拉货已打未审"; only bit 0 of
    // yewuFlag is read.
    QString s = (f & FlagOut) ? QStringLiteral("出库") : QStringLiteral("入库");
    if (yewuFlag & 1) s += QStringLiteral("送拉货");
    s += (f & FlagPrinted) ? QStringLiteral("已打") : QStringLiteral("未打");
    s += (f & FlagAudited) ? QStringLiteral("已审") : QStringLiteral("未审");
    return s;
}

QString movementStateSql(const QString &a)
{
    // This is the SQL form of movementStateText, with literal bits 1, 2 and 4 that must stay equal
    // to FlagOut, FlagPrinted and FlagAudited. A NULL YewuFlag counts as 0. A NULL InOutFlags
    // fails each test and yields "入库未打未审".
    return QStringLiteral("((CASE WHEN (%1.InOutFlags & 1) = 1 THEN '出库' ELSE '入库' END)"
                          " || (CASE WHEN (COALESCE(%1.YewuFlag, 0) & 1) = 1 THEN '送拉货' ELSE '' END)"
                          " || (CASE WHEN (%1.InOutFlags & 2) = 2 THEN '已打' ELSE '未打' END)"
                          " || (CASE WHEN (%1.InOutFlags & 4) = 4 THEN '已审' ELSE '未审' END))")
        .arg(a);
}

} // namespace Stock
