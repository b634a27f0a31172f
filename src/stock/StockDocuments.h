#pragma once
#include "core/DocumentService.h"
#include "db/Database.h"
#include "db/Money.h"
#include "db/TableDef.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

// Stock documents of every kind (purchases, sales, their returns,
// transfers): the save with its lines and its stock check, printing,
// auditing with the posting to the ledger, deletion. Each runs in one
// transaction; the stock checks run inside it (StockLedger).
namespace StockDocuments {

struct Line {
    qint64 goodsCode = 0;
    QString goodsState = QStringLiteral("完好");
    Money amount;                  // signed as the kind says: returns negative
    Money salePrice;
    QVariant oldSalePrice;         // Money or null
    QVariant discount;             // Money or null
    QVariant cbPrice;              // null: the save fills it where the kind keeps a cost
    QString notes;
};

// Whether the save checks the stock of this document (sales, purchase
// returns, transfer out rows).
bool checkedOnSave(int inOutType, bool outgoing);
// Whether lines keep their unit cost (sales, sales returns, transfer out rows).
bool keepsCost(int inOutType, bool outgoing);

// Whether an action writes the ledger's own log line (under the ledger's
// kind text). A window layer that logs the action in its own words (the
// line-document windows) asks for Quiet, so each action is logged once.
enum class LedgerLog { Write, Quiet };

struct SaveOptions {
    bool outgoing = false;   // direction of the row; fixed by the kind except for transfers and stocktakes
    bool auditNow = false;   // the kind audits at save (system parameters)
    LedgerLog log = LedgerLog::Write;
};

// Saves a document with its lines in one transaction: refuses a printed or
// audited one ("该单已经打印,不能再做修改操作！"), writes the header (maker,
// kind, direction, YewuFlag 0, DJMoneys = Σ amount × price), draws the
// number on the first save, replaces the lines (and, for kinds 0–3, the
// partner business rows of the number), fills CBPrice from
// fn_StoreNumber_CB where the kind keeps a cost, runs the save check with
// its own lines left out of the pending quantity, and audits with posting
// when asked.
Documents::SaveResult save(const Database &db, int inOutType, const std::optional<Record> &loaded, Record header,
                           const QVector<Line> &lines, const QString &userId, const SaveOptions &options = {});

// Audits (needs the document printed): the audit check, then the posting of
// its lines to the ledger, in the audit's transaction.
Record audit(const Database &db, int inOutType, const QVariant &key, const QString &userId, LedgerLog log = LedgerLog::Write);
// Marks the document printed ("该单已经打印,只能特权打印!" the second time);
// with auditToo, audits it in the same transaction.
Record print(const Database &db, int inOutType, const QVariant &key, const QString &userId, bool auditToo = false,
             LedgerLog log = LedgerLog::Write);
// The privileged reprint: counts the print (PrintNum + 1) and keeps the first
// printer and time; the document may already be printed or audited.
Record privilegedPrint(const Database &db, const QVariant &key, const QString &userId);
// Deletes a document that is not printed, with its lines.
void remove(const Database &db, int inOutType, const QVariant &key, const QString &userId, LedgerLog log = LedgerLog::Write);

// The lines of a document as stored.
QVector<Line> lines(const Database &db, const QVariant &key);

} // namespace StockDocuments
