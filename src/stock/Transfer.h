#pragma once
#include "db/Database.h"
#include "db/TableDef.h"
#include "trade/LineDocumentService.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

// Transfers between warehouses: one number, an out row on the source
// warehouse and an in row on the destination, their lines paired one to
// one (the line-document base in its two-row mode). Saved, printed,
// audited and deleted together; print and audit find the in row by number
// and kind, so no other document with that number is touched.
namespace Transfer {

struct Header {
    QDateTime date;          // "单据日期"; invalid: the server's time
    qint64 outStoreId = 0;   // "出库库房"
    qint64 inStoreId = 0;    // "入库库房"
    QString sellMan;         // "责 任 人"
    qint64 departId = 0;     // "部    门"; 0 none
    QString note;            // "备注"
};

struct Loaded {
    Record out;                  // the out row as loaded
    std::optional<Record> in;    // its in row
    QVector<Trade::GridLine> lines;
    Header header() const;
};

const Trade::LineDocumentKind &kind();

// Checks the header and lines before saving, in the screen's order:
// "请选择出库库房！", "请选择入库库房！", "出库和入库库房不能相同！",
// "请选择责任人！", "商品列表不能为空！" (InputError naming the field).
void validate(const Header &header, const QVector<Trade::GridLine> &lines);

// Validates and saves both rows with their paired lines in one transaction.
LineDocumentService::SaveResult save(const Database &db, const std::optional<Loaded> &loaded, const Header &header,
                                     const QVector<Trade::GridLine> &lines, const QString &userId);

// The transfer whose out row has this key, with its in row and lines.
std::optional<Loaded> load(const Database &db, const QVariant &outKey);
// The out row of the transfer with that number that is not audited yet
// (what "修改" of the stock query opens).
std::optional<qint64> findOpen(const Database &db, const QString &number);
// The out row of the transfer a row (out or in) belongs to.
std::optional<qint64> outRowOf(const Database &db, const QVariant &anyRowKey);

// "打印": both rows printed; when system parameter 36 is 0 audited with
// posting in the same transaction, after the audit-time stock check.
Record print(const Database &db, const QVariant &outKey, const QString &userId);
// "审核": both rows audited with posting (needs printed).
Record audit(const Database &db, const QVariant &outKey, const QString &userId);
// "删除": both rows with their lines, refused once printed.
void remove(const Database &db, const QVariant &outKey, const QString &userId);

// Whether the transfer audits with its print (system parameter 36 at 0).
bool auditsAtPrint(const Database &db);

} // namespace Transfer
