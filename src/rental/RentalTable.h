#pragma once
#include "core/DocumentService.h"
#include "db/TableDef.h"

#include <QDateTime>
#include <QString>

// The rental order (CarRepInfo): its columns declared once, the flag bits,
// the rights of its actions and the texts derived from a row.
namespace Rental {

const TableDef &carRepInfo();

// DanjuFlags bits.
enum Flag : qint64 {
    PrintedBit = 1,
    AuditedBit = 2,
    VoidBit = 4,
    DepositTakenBit = 8,
    FollowedUpBit = 32,
    SealedBit = 64,
};

// FixType: 0 rental order, 1 reservation, 2 order with agreed collections.
enum FixType { OrderType = 0, ReservationType = 1, AgreedCollectionType = 2 };

// The operator rights of the order and its screens.
enum Right {
    RightOpenOrder = 200100,          // "租赁开单"
    CanEditSealedRental = 200101,
    CanAuditRental = 200102,
    CanSealRental = 200103,
    CanDeleteRental = 200104,
    CanPrintRental = 200105,
    CanTrackRental = 200106,
    CanViewRentalChangeLog = 200107,
    CanManageRentalImages = 200108,
    CanCollectRent = 200109,
    CanCollectDeposit = 200110,
    CanSendRentalSms = 200111,
    RightReturn = 200800,             // "还车结算"
    RightFollowUp = 200900,           // "回访处理"
    RightDepositRefund = 201800,      // "退还押金"
};

// Serial kind of order numbers (SetXuhaoNo.XuNo): "ZL20260101-000001".
constexpr int SerialKind = 1;

// System parameter: 1 = an order whose vehicle is already out in another
// open order over an overlapping period is refused; 0 = the operator is
// asked and may save anyway.
constexpr int DoubleBookingParam = 37;

// The order as a document kind: state changes, print marking and the
// state texts go through the document service.
const Documents::DocumentKind &orderKind();

// "已结算", "已还车未结算", "超期未还", "已取车租赁中", "已开单" of a row at
// the server time `now`. An order counts as picked up when QucheDate is set
// or its period has begun.
QString statusText(const Record &order, const QDateTime &now);
// The same as an SQL expression over the alias; `now` is bound twice
// (statusSqlBinds).
QString statusSql(const QString &alias = QStringLiteral("a"));
QVariantList statusSqlBinds(const QDateTime &now);

// "已作废", or "已打印" + "已审核" + "已封单" as they apply.
QString documentText(const Record &order);

// The end of the period in force: XuzuEndDate when renewed, else CarEndDate.
QDateTime effectiveEnd(const Record &order);
// The same as SQL over the alias.
QString effectiveEndSql(const QString &alias = QStringLiteral("a"));

// The collection overview "收款总揽" of the order screen:
// 押金已收<已退100.00元 剩余400.00元>、其他应收230.00元<已收200.00元、欠款30.00元>
QString collectionOverview(const Record &order);

} // namespace Rental
