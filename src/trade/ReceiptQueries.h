#pragma once
#include "core/FilterBuilder.h"
#include "db/Database.h"
#include "db/Money.h"
#include "rental/RentalQueries.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

// The receipts query ("收付查询": the journal rows of rental orders,
// purchases and sales) and the agreed collections ("约定收付款": purchase
// and sales documents with what is still owed and the agreed date of the
// next collection or payment). Their selects, the fixed lists of their
// filters, the conditions with every typed value bound, the totals and the
// batch actions. No widgets.
namespace ReceiptQueries {

// The refused rows of a batch are reported like those of the rental query.
using RentalQueries::BatchReport;
using RentalQueries::Refusal;

// ================================================================ receipts query

// "SELECT a.*, <names>, TypeName, SFname, 0 AS ASelf FROM FinSyInfo a",
// without WHERE. The tick column ASelf starts 0 on every run.
QString receiptSelect();
// Rent receipts, purchase payments and sales receipts only.
QString receiptFixedWhere();

// "账务日期", "制单日期", "打印日期", "对账日期" with their columns.
QVector<FilterChoice> receiptDateTypes();
// "收银员", "制单员 ", "打印员", "对账员" with a "?" for the staff code.
QVector<FilterChoice> receiptRoles();
// "未打印", "已打印", "未对账", "已对账".
QVector<FilterChoice> receiptStates();
// An empty entry, then "租赁收款", "采购付款", "销售收款".
QVector<FilterChoice> receiptTypes();
// An empty entry, then the journal's summaries.
QStringList receiptSummaries();

struct ReceiptFilter {
    bool receipts = true;             // "收款"
    bool payments = true;             // "付款"
    bool useDates = true;             // "制单日期"
    int dateType = 0;                 // into receiptDateTypes()
    QDate from, to;
    int role = 0;                     // into receiptRoles(); -1 counts as "收银员"
    QString person;                   // staff code; empty: nobody chosen
    int state = -1;                   // into receiptStates(); -1 none
    qint64 departId = -1;
    QString carCode, danJuCode, otherName, userName, customCode, vouchers, notes;
    QString summary;                  // equal to ComeNote; blank: any
    qint64 cashId = 0;                // > 0: that cash account
    qint64 bankId = 0;                // > 0: that account in any bank slot
    int type = 0;                     // into receiptTypes(); 0 any
};

// The conditions of "查询" in the screen's order: scope, own documents,
// directions, dates, person, state, department, texts, summary, accounts,
// document type.
void addReceiptConditions(FilterBuilder &f, const ReceiptFilter &filter);
// The whole statement with " ORDER BY a.SyDate DESC, a.SyRecnum DESC".
QString receiptSql(const Database &db, const ReceiptFilter &filter, QVariantList *binds);

// The totals by means of payment over every row the filter lists.
struct ReceiptTotals {
    qint64 count = 0;
    Money amount, cash, bank, offset, vouchers, other;
    // "合计:n  金额:…  现金:…  银行:…  余额冲抵:…  代金券:…  其他:…"
    QString text() const;
};
ReceiptTotals receiptTotals(const Database &db, const ReceiptFilter &filter);

// ---- batch actions

enum class ReceiptBatch { Print, Reconcile, Unreconcile };
QString batchCaption(ReceiptBatch action);   // "批量打印", "批量对账", "批量反对账"
QString batchTitle(ReceiptBatch action);     // log titles: "批量打印", "批量过账", "批量反过账"
int batchRight(ReceiptBatch action);         // 800722, 800723, 800724
// The log's module of the receipts query.
QString receiptMenu();

// The print kind of a row in the batch print: the receipt bill (14) for a
// rent receipt; 0 for purchase and sales rows, which the batch passes over.
int batchPrintKind(int syType);
// The SyType of each key (-99 when the row is gone), in order.
QVector<int> kindsOf(const Database &db, const QVariantList &keys);

// Sets (Reconcile) or clears (Unreconcile) the reconciliation mark of each
// row in its own transaction, with the right read again and one log line
// per row; a row that is gone or no longer one of these kinds is refused
// and the others go on. Ends with the title logged once more.
BatchReport runReconcile(const Database &db, ReceiptBatch action, const QVariantList &keys, const QString &userId);
// After one row of a batch print was printed: its log line.
void logBatchRow(const Database &db, ReceiptBatch action, const QString &userId);

// ================================================================ agreed collections

// "SELECT a.<columns>, WSMoneys, StoreName, InOutTypeName, ZDManName,
// SellManName, ClientName, DepartName FROM StoreGoodsInOut a".
QString agreedSelect();
// Purchase receipts and returns, sales and sales returns that are not
// marked with bit 16.
QString agreedFixedWhere();

// "制单日期", "打印日期", "审核日期", "收付款日期".
QVector<FilterChoice> agreedDateTypes();
// "销售员责任人", "审核人", "制单员", "打印员".
QVector<FilterChoice> agreedRoles();
// An empty entry, "入库", "出库".
QVector<FilterChoice> agreedDirections();
// An empty entry, "未打印", "已打印", "未审核", "已打印未审核", "已审核".
QVector<FilterChoice> agreedPrintStates();
// An empty entry, "未收付款", "已收付部分", "已全款", "预约收付款" (its "?"
// takes the first day past the look-ahead).
QVector<FilterChoice> agreedPayStates();
enum { PayStateAgreed = 4 };
// An empty entry, "采购入库单", "采购退货单", "销售出库单", "销售退货单".
QVector<FilterChoice> agreedDocTypes();

struct AgreedFilter {
    bool useDates1 = false;
    int dateType1 = 0;                // "制单日期"
    QDate from1, to1;
    bool useDates2 = false;
    int dateType2 = 2;                // "审核日期"
    QDate from2, to2;
    qint64 storeId = -1, clientId = -1, departId = -1;
    QString userName, userTele, userAddress, number, customCode, note;
    int direction = 0;                // into agreedDirections()
    int printState = 0;               // into agreedPrintStates()
    int payState = PayStateAgreed;    // into agreedPayStates()
    int docType = 0;                  // into agreedDocTypes()
    int role = 0;                     // into agreedRoles()
    QString person;                   // staff code
};

// The first day no longer within the look-ahead: documents agreed before it
// (every date already past included) are due. `lookAheadDays` is system
// parameter 29; `today` the server's date.
QDate lookAheadEnd(const QDate &today, int lookAheadDays);

void addAgreedConditions(FilterBuilder &f, const AgreedFilter &filter, const QDate &today, int lookAheadDays);
// The whole statement with " ORDER BY a.InOutDate DESC".
QString agreedSql(const Database &db, const AgreedFilter &filter, const QDate &today, int lookAheadDays, QVariantList *binds);

// The edit right of a document kind (0 → 800302, 1 → 800402, 2 → 800102,
// 3 → 800202); 0 for any other kind.
int editRight(int inOutType);
// "余款处理" is offered for a row of kind 0 to 3 with something still owed
// when the operator holds that kind's edit right.
bool canSettleRest(int inOutType, const Money &owed, bool hasEditRight);
// Journal kind of the collection or payment of a document kind: 11
// (supplier payment) for purchases, 12 (sales collection) for sales.
int settleJournalKind(int inOutType);

} // namespace ReceiptQueries
