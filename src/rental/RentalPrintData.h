#pragma once
#include "db/Database.h"
#include "printing/PrintService.h"

#include <QString>
#include <QVariantMap>

// The prints of a rental order without widgets: contract (kind 0),
// settlement (1) and deposit refund (6), each from its report template,
// filled with the order's values, the company header and the price caption.
// The order is marked printed only after the print succeeded.
namespace RentalPrint {

// "租赁合同.rmf", "租赁结算单.rmf", "退押金单.rmf"; empty for another kind.
QString templateName(int kind);

// The right a print of that kind needs: the contract CanPrintRental; the
// settlement CanPrintRental or RightReturn; the deposit refund
// CanPrintRental or RightDepositRefund (the screens that print them).
bool mayPrint(const Database &db, int kind, const QString &userId);

// The values a print shows: every column of the order, "收押方式"
// (YajinInfo), the remaining deposit, the store's name (DepartName), the
// order's state, the company header (COMname, COMtel, COMadder), the price
// caption (ReportPrice) and the operator's name (ZDName). A settlement print
// of an unsettled order and a refund print of an order without refund are
// refused (RuleError with the operator's text).
QVariantMap documentValues(const Database &db, qint64 id, int kind, bool rentAsAmount, const QString &operatorName);

// Checks the right, reads the values, prints through `print` and, only when
// it printed, marks the order printed (count, first printer and time, bit 1,
// the change-log line "打印" and the log "打印单号:" + number).
Printing::Result printOrder(const Database &db, qint64 id, int kind, bool rentAsAmount, const QString &userId,
                            const QString &userName, const Printing::Printer &print);

} // namespace RentalPrint
