#pragma once
#include "core/DocumentService.h"
#include "db/Database.h"
#include "db/Money.h"
#include "db/TableDef.h"
#include "stock/StockDocuments.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

// Line documents: the stock documents that a shop types as a header and a
// grid of goods lines (purchase receipts and returns, sales and sales
// returns, transfers). The screens and the service are written once; each
// kind only declares itself in a LineDocumentKind.
//
// How a kind declares itself (see lineDocumentKind() in LineDocument.cpp):
//   - inOutType / outgoing / sign: the ledger kind, the direction bit its
//     (first) row carries, and the sign a typed quantity is stored with
//     (returns store typed × −1);
//   - twoRows: one number, an out row and an in row (transfers). The lines
//     of the two rows are paired explicitly, line i of the out row with line
//     i of the in row (both are written in the same order), so a goods item
//     on two lines never mixes up its pairs;
//   - prices: which price pair the line entry edits (list price + discount +
//     price, price only, out price + in price);
//   - rights, captions, the grid layout key, the line-import kind, the log
//     texts, the partner filter (ClientInfo.LeixingFlag), the staff role of
//     the responsible person, the audit parameter (31 or 36) and the money
//     step (collection, payment or none);
//   - source: for returns, the kind and flags a source document must have
//     (the look-up and the picker use the same rule).
namespace Trade {

enum class PricePair { ListDiscountPrice, PriceOnly, OutAndIn };

struct LineDocumentKind {
    int inOutType = 0;
    bool outgoing = false;
    int sign = 1;
    bool twoRows = false;
    PricePair prices = PricePair::PriceOnly;
    bool fixedIntact = true;          // the line's condition is always "完好"
    bool showsOpenQuantity = false;   // the line entry shows "开单数"

    // rights of 修改, 删除, 打印, 审核
    int rightChange = 0, rightRemove = 0, rightPrint = 0, rightAudit = 0;

    QString className;       // TFrmSellOut
    QString caption;         // 销售单 (also the log module)
    QString lineClass;       // TFrmSellOutDetail
    QString lineCaption;     // 销售商品明细
    QString gridKey;         // DBGrid1_SellOutKd
    QString dateCaption;     // 销售日期 / 单据日期
    QString manCaption;      // 销售人员 / 责 任 人
    int manRole = 1;         // LoadStaffCombo role kind
    QString manMissing;      // 请选择销售人员！
    int partnerLeixing = -1; // ClientInfo.LeixingFlag of the partner drop-down; -1 none
    QString partnerCaption;  // 销售门店 / 供 应 商
    QString partnerMissing;  // 请选择销售门店!
    bool hasCustomer = false;        // customer code, invoice, received amount, second salesperson
    QString receivedCaption;         // 实收金额 / 实退金额
    QString quantityCaption = QStringLiteral("数量");
    int importKind = 0;

    // Log texts: "销售单号：", "审核销售单号：", "打印销售单号：", "删除销售单号："
    QString logNoun, auditNoun, printNoun, deleteNoun;
    QString enterVerb = QStringLiteral("进入");   // the log of showing the screen: verb + caption
    QString auditLogModule;          // sales returns log their audit under "销售单"

    // System parameter that decides when the kind is audited: at 0 the
    // audit goes with the print (purchases, transfers) or with the save
    // (sales); otherwise by its own step (purchases: "审核"; sales: the print).
    int auditParam = 31;
    bool salesAudit = false;         // 31: 0 audits at save, 1 audits at print
    int journalKind = 0;             // 12 collection, 11 supplier payment, 0 none

    // Returns: what a source document must be.
    int sourceType = -1;
    qint64 sourceFlags = 0;          // bits that must be set (2 printed, 6 printed and audited)
    bool sourceInScope = false;      // the source must be within the operator's department scope
    QString sourceCaption;           // 按销售单号退货→
    int pickKind = 0;                // PickStockDocument kind choice
    int pickPrintState = 2;          // PickStockDocument print-state choice

    bool checkedOnSave() const { return StockDocuments::checkedOnSave(inOutType, outgoing); }
};

// The declaration of a kind; throws std::invalid_argument for an unknown one.
const LineDocumentKind &lineDocumentKind(int inOutType);

// When the document is audited, given the kind's parameter value.
bool auditsAtSave(const LineDocumentKind &kind, int paramValue);
bool auditsAtPrint(const LineDocumentKind &kind, int paramValue);

// One line as the grid shows it: the stored line with the goods columns.
struct GridLine {
    StockDocuments::Line line;
    QString selfCode, chucangCode, goodsName, model, style, unit;
    // transfers: the paired in line's condition and price
    QString inGoodsState = QStringLiteral("完好");
    Money inSalePrice;
    Money moneys() const { return (line.amount * line.salePrice).rounded(4); }
    Money inMoneys() const { return (line.amount * inSalePrice).rounded(4); }
};

struct Totals {
    int count = 0;
    Money quantity, amount, inAmount;
};
Totals totalsOf(const QVector<GridLine> &lines);

// "批量折扣": every line gets the discount and price = list price × factor,
// rounded to 4 decimals. A line without a list price (imported) keeps its
// price as the list price, so the discount applies to what it showed. A
// factor below 0 is refused (InputError "折扣输入错误！").
void applyDiscount(QVector<GridLine> &lines, const Money &factor);

} // namespace Trade
