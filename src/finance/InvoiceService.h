#pragma once
#include "db/Database.h"
#include "db/TableDef.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// The invoice register (FinInvoiceInOut): invoices received and issued,
// printed, reconciled and voided. Invoice numbers are unique by index;
// changing and voiding hold only while the invoice is not voided, so what
// another workstation did meanwhile is never overwritten. No widgets.
namespace InvoiceService {

enum Rights {
    RightAdd = 501601, RightChange = 501602, RightDelete = 501603, RightPrint = 501604, RightBatchDelete = 501605,
    RightBatchPrint = 501606, RightBatchReconcile = 501607, RightBatchUnreconcile = 501608, RightVoid = 501609,
    RightUnvoid = 501610
};
enum PrintKind { PrintOne = 17, PrintBatch = 29 };

const TableDef &table();
QStringList typeNames();        // "普通发票", "增值发票", "其他发票"
QStringList directionNames();   // "收到", "开出"

// The edit window's checks in order (InputError naming the column):
// number, number used by another invoice, handler, department. The amount
// text is the window's to check ("发票金额不能为空!").
void validate(const Database &db, const Record &invoice);

// Saves one invoice (new: no `loaded`). A changed invoice is written only
// while it is not voided ("该发票已经作废,不能修改.."); a number another
// workstation took meanwhile is refused with "发票单号重复!". The handler is
// the operator when none is chosen. Returns the key.
QVariant save(const Database &db, const std::optional<Record> &loaded, Record current, const QString &userId);

// "修改" of the list: refused when the invoice was voided meanwhile.
void checkEditable(const Database &db, qint64 key);

void voidInvoice(const Database &db, qint64 key, const QString &userId);     // "作废成功!"
void unvoidInvoice(const Database &db, qint64 key, const QString &userId);   // "反作废成功!"
void remove(const Database &db, qint64 key, const QString &userId);

enum class Batch { Print, Reconcile, Unreconcile, Void, Unvoid, Delete };
QString batchName(Batch b);   // "批量打印", "批量过账", "批量反过账", "批量作废", "批量反作废", "批量删除"

struct BatchResult {
    int done = 0;
    int skipped = 0;             // rows the command does not apply to (a void of a voided invoice)
    QStringList failed;          // "<number>: <reason>"
};
// Runs a batch command over the selected keys in list order, each row in
// its own transaction; rows that fail are reported, not hidden. The batch's
// name is logged after each row and once more at the end. `print` marks one
// invoice printed and prints it (batch print); it returns false when the
// print did not happen.
BatchResult runBatch(const Database &db, Batch b, const QVariantList &keys, const QString &userId,
                     const std::function<bool(qint64 key)> &print = {});

// Where the list select and the filters meet: every column with the names.
QString listSelect();

void registerImporter();

} // namespace InvoiceService
