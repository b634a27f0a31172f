#pragma once
#include "db/Database.h"
#include "db/Money.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

// The stock ledger: balances per warehouse, goods item and condition
// (StoreGoodsShu), the three figures every stock document reads, the two
// stock checks and the posting of an audited document. Quantities are
// four-decimal values and travel as Money (ten-thousandths), so they are
// compared exactly as the documents compare them.
//
// Rules of the ledger (see docs/stock.md):
//  - stock moves only when a document is audited (InOutFlags bit 4), in
//    the audit's own transaction, by relative updates of the balance rows;
//  - every check runs inside the transaction that writes, after the
//    balance rows of the goods concerned are locked, so two workstations
//    selling the last units one after the other see each other's work;
//  - costs are a moving weighted average per warehouse, goods item and
//    condition.
namespace StockLedger {

// One goods item and condition of a document, with the quantity that
// leaves the warehouse (negative: the quantity that comes in).
struct Demand {
    qint64 goodsCode = 0;
    QString goodsState;
    Money quantity;
};

// Quantity on hand ("当前库存"): CurrNumber of the balance row, 0 when none.
Money fn_StoreNumber_DQ(const Database &db, qint64 storeId, qint64 goodsCode, const QString &goodsState);

// Quantity held by documents issued but not yet audited ("开单数"): what
// their lines will take out of the warehouse (outgoing lines with a
// positive quantity, incoming lines with a negative one, i.e. purchase
// returns); documents that will bring stock in are never counted as
// available. Hidden documents count as well. Mode 0 is the documents' save
// check and leaves out the document being saved (`excludeDocument`, its
// InOutRecnum; of a transfer, its out row); mode 1 is the
// line-entry screens and counts every open document.
Money fn_StoreNumber_KD(const Database &db, qint64 storeId, qint64 goodsCode, const QString &goodsState, int mode,
                        qint64 excludeDocument = 0);

// Unit cost of goods leaving the warehouse now: the moving average of the
// balance row; the goods' purchase price when the warehouse never had any
// (no row, or no average yet). The quantity does not change the figure
// under a moving average.
Money fn_StoreNumber_CB(const Database &db, qint64 storeId, qint64 goodsCode, const QString &goodsState, Money quantity = {});

// A balance row's goods code and condition.
using BalanceKey = QPair<qint64, QString>;

// fn_StoreNumber_CB of every goods item and condition named in `items`
// (their quantities are not used), read in one statement per few hundred
// goods items whatever the number of lines.
QHash<BalanceKey, Money> unitCosts(const Database &db, qint64 storeId, const QVector<Demand> &items);

// Demands of a set of lines (goods, condition, signed line quantity) of a
// document of this direction, summed per goods item and condition in the
// order each first appears.
QVector<Demand> demandsOf(const QVector<Demand> &lineQuantities, bool outgoing);

// Locks the balance rows of these goods in the warehouse until the
// transaction ends, creating empty rows where there are none yet, in a
// fixed order so that two documents never wait for each other in a
// circle. Needs a transaction. A few statements for all goods together,
// not a few per goods item.
void lockBalances(const Database &db, qint64 storeId, const QVector<Demand> &demands);

// The save check: unless the goods item allows negative stock (GoodsFlag
// bit 2), on hand − pending (other documents) − demand must not go below
// 0. Throws RuleError "商品编号/名称:<SelfCode>/<GoodsName>是负库不允许保存！"
// for the first failing goods item. Locks the balance rows first.
void checkSave(const Database &db, qint64 storeId, const QVector<Demand> &demands, qint64 document);

// The audit check: unless system parameter 32 is 1, on hand − demand must
// not go below 0, whatever the goods flag. Throws "...是负库不允许审核！".
// Locks the balance rows first.
void checkAudit(const Database &db, qint64 storeId, const QVector<Demand> &demands);

// Applies the lines of an audited document to the balances, in the
// caller's transaction (the audit's). Incoming quantities enter at the
// line's CBPrice when it has one (sales returns: the cost kept at save;
// stock gains); a transfer in-row without one enters at the cost its out
// row (same InOutNo) kept for the goods; other incoming lines enter at the
// line's price (purchases) and outgoing lines with a negative quantity at
// the current average. Outgoing quantities leave at the current average.
void post(const Database &db, qint64 document);

} // namespace StockLedger
