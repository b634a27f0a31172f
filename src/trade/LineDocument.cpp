/*
 * Declares the five line-document kinds in one table indexed by inOutType and answers the shared
 * questions about them. Those questions are which kind a type is, when it is audited, what a grid
 * sums to, and how a batch discount changes each line's price. The table is built once by
 * makeKinds on the first lookup and only read afterwards.
 */
#include "trade/LineDocument.h"

#include "db/InputError.h"
#include "stock/StockTables.h"

#include <stdexcept>

namespace Trade {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

QVector<LineDocumentKind> makeKinds()
{
    // Each kind is written into the slot whose index is its own Stock value, so lineDocumentKind
    // can index the table directly.
    QVector<LineDocumentKind> out(5);

    LineDocumentKind &in = out[Stock::PurchaseReceipt];
    in.inOutType = Stock::PurchaseReceipt;
    in.className = s("TFrmCaigouIn");
    in.caption = s("采购入库单");
    in.lineClass = s("TFrmCaigouInDetail");
    in.lineCaption = s("采购入库明细");
    in.gridKey = s("DBGrid1_CaigouInKd");
    in.dateCaption = s("单据日期");
    in.manCaption = s("责 任 人");
    in.manRole = 3;
    in.manMissing = s("请选择责任人！");
    in.partnerLeixing = 0;
    in.partnerCaption = s("供 应 商");
    in.partnerMissing = s("请选择供应商!");
    in.importKind = 6;
    in.rightChange = 800302, in.rightRemove = 800303, in.rightPrint = 800304, in.rightAudit = 800305;
    in.logNoun = s("采购入库单号：");
    in.auditNoun = s("审核采购入库单号：");
    in.printNoun = s("打印采购入库单号：");
    in.deleteNoun = s("删除采购入库单号：");
    in.auditParam = 36;
    in.journalKind = 11;

    LineDocumentKind &back = out[Stock::PurchaseReturn];
    // Copied from the receipt, so only the fields set below differ. It keeps the receipt's date
    // and man captions, manRole 3, supplier partner, auditParam 36 and journalKind 11.
    back = in;
    back.inOutType = Stock::PurchaseReturn;
    back.sign = -1;
    back.className = s("TFrmCaigouOut");
    back.caption = s("采购退货单");
    back.lineClass = s("TFrmCaigouOutDetail");
    back.lineCaption = s("采购退货明细");
    back.gridKey = s("DBGrid1_CaigouOutKd");
    back.quantityCaption = s("退货数量");
    back.importKind = 7;
    back.rightChange = 800402, back.rightRemove = 800403, back.rightPrint = 800404, back.rightAudit = 800405;
    back.logNoun = s("采购退货单号：");
    back.auditNoun = s("审核采购退货单号：");
    back.printNoun = s("打印采购退货单号：");
    back.deleteNoun = s("删除采购退货单号：");
    back.sourceType = Stock::PurchaseReceipt;
    back.sourceFlags = Stock::FlagPrinted | Stock::FlagAudited;
    back.sourceCaption = s("按采购单号退货→");
    back.pickKind = 1;
    // Print-state choice 5 is used with sourceFlags printed and audited, so only audited receipts
    // are offered for return.
    back.pickPrintState = 5;   // 已审核: a receipt is audited only once printed

    LineDocumentKind &sale = out[Stock::Sale];
    sale.inOutType = Stock::Sale;
    sale.outgoing = true;
    sale.prices = PricePair::ListDiscountPrice;
    sale.fixedIntact = false;
    sale.showsOpenQuantity = true;
    sale.className = s("TFrmSellOut");
    sale.caption = s("销售单");
    sale.lineClass = s("TFrmSellOutDetail");
    sale.lineCaption = s("销售商品明细");
    sale.gridKey = s("DBGrid1_SellOutKd");
    sale.dateCaption = s("销售日期");
    sale.manCaption = s("销售人员");
    sale.manRole = 1;
    sale.manMissing = s("请选择销售人员！");
    sale.partnerLeixing = 1;
    sale.partnerCaption = s("销售门店");
    sale.partnerMissing = s("请选择销售门店!");
    sale.hasCustomer = true;
    sale.receivedCaption = s("实收金额");
    sale.importKind = 9;
    sale.rightChange = 800102, sale.rightRemove = 800103, sale.rightPrint = 800104;
    sale.logNoun = s("销售单号：");
    sale.auditNoun = s("审核销售单号：");
    sale.printNoun = s("打印销售单号：");
    sale.deleteNoun = s("删除销售单号：");
    sale.auditParam = 31;
    sale.salesAudit = true;
    sale.journalKind = 12;

    LineDocumentKind &ret = out[Stock::SaleReturn];
    // Copied from the sale, so it keeps the customer fields, the price pair, salesAudit,
    // auditParam 31, journalKind 12 and the sale's auditNoun. Its audit is logged under "销售单"
    // through auditLogModule.
    ret = sale;
    ret.inOutType = Stock::SaleReturn;
    ret.sign = -1;
    ret.fixedIntact = true;
    ret.showsOpenQuantity = false;
    ret.className = s("TFrmSellTuiDan");
    ret.caption = s("销售退货单");
    ret.lineClass = s("TFrmSellTuiDetail");
    ret.lineCaption = s("销售退货明细");
    ret.gridKey = s("DBGrid1_SellTuiDanKd");
    ret.receivedCaption = s("实退金额");
    ret.importKind = 10;
    ret.rightChange = 800202, ret.rightRemove = 800203, ret.rightPrint = 800204;
    ret.logNoun = s("销售退货单号：");
    ret.printNoun = s("打印销售退货单号：");
    ret.deleteNoun = s("删除销售退货单号：");
    ret.auditLogModule = s("销售单");
    ret.sourceType = Stock::Sale;
    ret.sourceFlags = Stock::FlagPrinted;
    ret.sourceInScope = true;
    ret.sourceCaption = s("按销售单号退货→");
    ret.pickKind = 3;
    ret.pickPrintState = 2;

    // Built from defaults, not copied. It keeps sign 1, no partner drop-down (partnerLeixing -1),
    // journalKind 0 and no source type.
    LineDocumentKind &tr = out[Stock::Transfer];
    tr.inOutType = Stock::Transfer;
    tr.outgoing = true;
    tr.twoRows = true;
    tr.prices = PricePair::OutAndIn;
    tr.showsOpenQuantity = true;
    tr.className = s("TFrmDiaoboStoreInfo");
    tr.caption = s("调拨单");
    tr.lineClass = s("TFrmStoreDiaoboDetail");
    tr.lineCaption = s("调拨单明细");
    tr.gridKey = s("DBGrid1_DiaoboStoreInfoKd");
    tr.dateCaption = s("单据日期");
    tr.manCaption = s("责 任 人");
    tr.manRole = 3;
    tr.manMissing = s("请选择责任人！");
    tr.importKind = 2;
    tr.rightChange = 800502, tr.rightRemove = 800503, tr.rightPrint = 800504, tr.rightAudit = 800505;
    tr.logNoun = s("调拨单号：");
    tr.auditNoun = s("审核调拨单号：");
    tr.printNoun = s("打印调拨单号：");
    tr.deleteNoun = s("删除调拨单号：");
    tr.enterVerb = s("进出");
    tr.auditParam = 36;
    return out;
}

} // namespace

const LineDocumentKind &lineDocumentKind(int inOutType)
{
    // A function-local static, so the table is built once, on the first call, and shared
    // afterwards.
    static const QVector<LineDocumentKind> kinds = makeKinds();
    // Types outside 0..4 throw std::invalid_argument instead of indexing past the table.
    if (inOutType < 0 || inOutType >= kinds.size()) throw std::invalid_argument("not a line document kind");
    return kinds[inOutType];
}

// Only sales kinds audit at save, and only when their parameter is 0; every other combination
// audits later.
bool auditsAtSave(const LineDocumentKind &kind, int paramValue)
{
    return kind.salesAudit && paramValue == 0;
}

bool auditsAtPrint(const LineDocumentKind &kind, int paramValue)
{
    // Sales kinds: 1 audits at print and 0 at save. Others: 0 audits at print and anything else
    // waits for "审核". Example: a purchase receipt with parameter 1 gives false here and in
    // auditsAtSave.
    return kind.salesAudit ? paramValue == 1 : paramValue == 0;
}

Totals totalsOf(const QVector<GridLine> &lines)
{
    Totals t;
    for (const GridLine &l : lines) {
        ++t.count;
        t.quantity += l.line.amount;
        // Each line is rounded to 4 decimals before it is added, so the total is the sum of the
        // rounded line amounts.
        t.amount += l.moneys();
        // Uses the in price kept on the grid line. Only transfers have a second price pair.
        t.inAmount += l.inMoneys();
    }
    return t;
}

void applyDiscount(QVector<GridLine> &lines, const Money &factor)
{
    // The factor is checked before any line changes, so a refused discount leaves every line as it
    // was. A factor of 0 is accepted and gives price 0.
    if (factor.isNegative()) throw InputError(QStringLiteral("折扣输入错误！"), QStringLiteral("Discount"));
    for (GridLine &g : lines) {
        // The stored list price is used when present. Otherwise the current price becomes the list
        // price.
        const Money list = g.line.oldSalePrice.isValid() && !g.line.oldSalePrice.isNull() ? Money::fromVariant(g.line.oldSalePrice)
                                                                                            : g.line.salePrice;
        // Storing the list price back keeps repeated discounts from compounding. With list 100,
        // factor 0.9 gives 90; a later 0.8 gives 80, not 72.
        g.line.oldSalePrice = QVariant::fromValue(list);
        g.line.discount = QVariant::fromValue(factor);
        g.line.salePrice = (list * factor).rounded(4);
    }
}

} // namespace Trade
