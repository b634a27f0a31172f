#pragma once
#include "trade/LineDocument.h"

#include <QDateTime>
#include <QVariant>
#include <optional>

// The service of the line-document screens, on top of StockDocuments.
// Every function runs in one transaction and re-checks the document's
// state in the database (another workstation may have printed, audited or
// deleted it meanwhile): refusals are RuleErrors with the operator's text.
namespace LineDocumentService {

using Trade::GridLine;
using Trade::LineDocumentKind;

// A transfer's second row as loaded, and its header to save.
struct SecondRow {
    std::optional<Record> loaded;
    Record header;
};

struct SaveResult {
    QVariant key;          // the (out) row
    QVariant secondKey;    // transfers: the in row
    QString number;
};

// Saves the header and its lines: the state re-checked by a conditional
// update, the number on the first save, the lines replaced (a failing line
// fails the whole save), the stock check summed per goods and condition
// inside the transaction, the partner business rows of the number dropped,
// and the audit with its stock check and posting when `auditNow`. A
// two-row kind saves its in row (`second`) with the same number and the
// in lines paired one to one with the out lines.
SaveResult save(const Database &db, const LineDocumentKind &kind, const std::optional<Record> &loaded, const Record &header,
                const QVector<GridLine> &lines, const QString &userId, bool auditNow = false,
                const std::optional<SecondRow> &second = std::nullopt);

// Runs the audit-time stock check without changing anything: what the
// print of a document that audits with it must pass before it prints.
void checkAuditable(const Database &db, const LineDocumentKind &kind, const QVariant &key);

// Work done in the transaction of a print or audit after the document
// changed (a collection, a payment). Throwing rolls everything back.
using AlsoDo = std::function<void(const Database &, const Record &document)>;

// Marks the document (both rows of a transfer) printed once it was printed;
// with `auditToo` also audits it with the stock check and posting, then
// runs `also`; all in one transaction.
Record markPrinted(const Database &db, const LineDocumentKind &kind, const QVariant &key, const QString &userId, bool auditToo,
                   const AlsoDo &also = {});
// Audits a printed document (both rows of a transfer), then `also`.
Record audit(const Database &db, const LineDocumentKind &kind, const QVariant &key, const QString &userId, const AlsoDo &also = {});
// Deletes a document that is not printed: its row(s), lines and the
// partner business rows of its number.
void remove(const Database &db, const LineDocumentKind &kind, const QVariant &key, const QString &userId);

// ---- money

// What is still owed on a sales or purchase document (DJMoneys − SYmoneys).
struct Owed {
    QString number;
    QString customCode;
    qint64 clientId = 0;
    QString clientName;
    qint64 departId = 0;
    Money amount;
};
std::optional<Owed> owed(const Database &db, const QVariant &key, const QVector<int> &types);

// Adds a collection or payment to the document: a relative update that
// refuses to take more than is still owed (same sign), so two workstations
// cannot collect the same money twice; SYDate set when it clears the
// balance, NextSkDate = the next date given (else cleared). Throws
// RuleError when the document is gone or the amount exceeds what is owed.
void addCollected(const Database &db, const QVariant &key, const Money &amount, const QDateTime &nextDate = {});
QString overCollectedMessage();   // "收款金额超过单据未收余款，请刷新后再试！"

// ---- lines

// The lines of a document with the goods columns, in stored order; a
// transfer's out lines paired with the in row's lines.
QVector<GridLine> readLines(const Database &db, const QVariant &key, const QVariant &secondKey = {});
// The in row of a transfer (same number, kind 4, direction bit clear).
QVariant secondRowOf(const Database &db, const Record &outRow);

// The source document of a return by number, as the kind requires it
// (kind, flags, and the operator's department scope when asked); none when
// it does not qualify ("该单号不存在！").
std::optional<qint64> findSource(const Database &db, const LineDocumentKind &kind, const QString &number,
                                 const QString &scopeFilter = {}, const QString &ownDocsUser = {});
QString noSourceMessage();        // "该单号不存在！"
// The source's lines with every quantity negated.
QVector<GridLine> negatedLines(const Database &db, const QVariant &sourceKey);

} // namespace LineDocumentService
