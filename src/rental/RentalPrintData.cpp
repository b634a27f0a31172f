/*
 * Fills and prints the report templates of one rental order without any widget. templateName picks
 * the template for a kind, mayPrint checks the operator's rights, and documentValues gathers the
 * order's columns plus derived values and headers. printOrder runs these in that order and marks
 * the order printed through RentalService only after the caller's printer callback reports
 * success.
 */
#include "rental/RentalPrintData.h"

#include "core/DocumentService.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "rental/RentalService.h"
#include "rental/RentalTable.h"

namespace RentalPrint {

namespace {
QString col(const char *name) { return QString::fromLatin1(name); }
}

QString templateName(int kind)
{
    switch (kind) {
    case RentalService::ContractPrint: return QStringLiteral("租赁合同.rmf");
    case RentalService::SettlementPrint: return QStringLiteral("租赁结算单.rmf");
    case RentalService::DepositRefundPrint: return QStringLiteral("退押金单.rmf");
    default: return {};
    }
}

bool mayPrint(const Database &db, int kind, const QString &userId)
{
    // CanPrintRental allows every kind; without it, only the settlement and refund prints fall
    // back to the right of the screen that produces them.
    auto has = [&](int right) { return Documents::operatorHasRight(db, userId, right); };
    if (has(Rental::CanPrintRental)) return true;
    if (kind == RentalService::SettlementPrint) return has(Rental::RightReturn);
    if (kind == RentalService::DepositRefundPrint) return has(Rental::RightDepositRefund);
    return false;
}

QVariantMap documentValues(const Database &db, qint64 id, int kind, bool rentAsAmount, const QString &operatorName)
{
    const RentalService::PrintData data = RentalService::P_ZizAdudoPrint(db, id, kind, rentAsAmount);
    const Record &order = data.order;
    QVariantMap own;
    // Every column goes in under its own name before the derived values, so a derived key with the
    // same name replaces the column's value.
    for (const QString &c : order.columns()) own.insert(c, order.value(c));
    const Money deposit = order.isNull(col("YajinMoneys")) ? Money() : order.money(col("YajinMoneys"));
    const Money refunded = order.isNull(col("YTYajinMoney")) ? Money() : order.money(col("YTYajinMoney"));
    // A null amount is read as zero: a deposit of 1000 with 600 refunded shows 400.
    own.insert(col("SyYajinMoney"), QVariant::fromValue(deposit - refunded));
    own.insert(col("YajinInfo"), RentalService::fn_ShouKuanTypeInfo(db, order.text(col("CarCode")).trimmed()));
    const auto depart = Sql::rows(db, QStringLiteral("SELECT DepartName FROM Department WHERE DepartID = ?"), {order.value(col("DepartID"))});
    own.insert(col("DepartName"), depart.isEmpty() ? QString() : depart.first().value(0).toString().trimmed());
    own.insert(col("StatusText"), Rental::statusText(order, db.serverNow()));
    // The people by name, as a customer reads them.
    for (const char *man : {"HuanCarMan", "JiesuanMan", "TuiyaMan"}) {
        const auto name = Sql::rows(db, QStringLiteral("SELECT C_name FROM DepartPeson WHERE C_code = ?"), {order.text(col(man)).trimmed()});
        // A code with no matching staff row is shown as the code itself.
        own.insert(col(man) + QStringLiteral("Name"), name.isEmpty() ? order.text(col(man)).trimmed() : name.first().value(0).toString().trimmed());
    }
    own.insert(col("COMname"), data.companyName);
    own.insert(col("COMtel"), data.companyTel);
    own.insert(col("COMadder"), data.companyAddress);
    own.insert(col("ReportPrice"), data.priceCaption);
    return Printing::headerValues(db, operatorName, own);
}

Printing::Result printOrder(const Database &db, qint64 id, int kind, bool rentAsAmount, const QString &userId,
                            const QString &userName, const Printing::Printer &print)
{
    Printing::Result r;
    const QString name = templateName(kind);
    if (name.isEmpty()) {
        r.message = QStringLiteral("打印出现错误，请检查原因！");
        return r;
    }
    // The right is checked before the order's data is read, so a refused operator gets no values
    // assembled.
    if (!mayPrint(db, kind, userId)) {
        r.outcome = Printing::Outcome::NoRight;
        r.message = QStringLiteral("你没有打印单据的权限不能打印!");
        return r;
    }
    try {
        const QVariantMap values = documentValues(db, id, kind, rentAsAmount, userName);
        const Printing::PreparedPrint p = Printing::prepareTemplate(db, name, values, {values});
        // A false from the printer callback counts as a cancellation: the order is not marked and
        // no message is set.
        if (!print(p)) {
            r.outcome = Printing::Outcome::Cancelled;
            return r;
        }
    } catch (const RuleError &e) {
        r.message = e.message();
        return r;
    }
    r.outcome = Printing::Outcome::Printed;
    // Marking runs only after printing succeeded and outside the try block; r.marked records that
    // one mark was made.
    RentalService::markPrinted(db, id, kind, userId);
    r.marked = 1;
    return r;
}

} // namespace RentalPrint
