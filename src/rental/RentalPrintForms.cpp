/*
 * Prints a rental order's document from the UI. It takes the logged-in operator from DM_data and
 * the rent-as-amount setting from system parameter 28, then lets RentalPrint::printOrder do the
 * work with OutputPrint as the printer. The outcome becomes the return value, and a message where
 * there is one.
 */
#include "rental/RentalPrintForms.h"

#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/ErrorLog.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "rental/RentalOrderLinks.h"
#include "rental/RentalPrintData.h"
#include "ui/Messages.h"

bool PrintRentalDocument(qint64 orderId, int kind, QWidget *parent, PrintJob::Mode mode, const QString &pdfPath)
{
    const QString user = DM_data ? DM_data->UserId : QString();
    const QString name = DM_data ? DM_data->UserName : QString();
    try {
        const Printing::Result r = RentalPrint::printOrder(
            appDatabase(), orderId, kind, GetSysParam(28) == 1, user, name,
            [&](const Printing::PreparedPrint &p) { return OutputPrint(p, mode, pdfPath, parent); });
        switch (r.outcome) {
        case Printing::Outcome::Printed: return true;
        case Printing::Outcome::Cancelled: return false;
        // Refusals and errors show their text; a cancelled print returns false without a message.
        default: ShowInfo(r.message, parent); return false;
        }
    } catch (const RuleError &e) {
        ShowInfo(e.message(), parent);
    } catch (const std::exception &e) {
        // Any other exception is logged with the order id instead of being shown.
        ReportError(e, QStringLiteral("RentalPrintForms"), QStringLiteral("PrintRentalDocument"), QString::number(orderId));
    }
    return false;
}

bool PrintRentalDocument(qint64 orderId, int kind, QWidget *parent)
{
    // Without a mode, the document opens as a preview.
    return PrintRentalDocument(orderId, kind, parent, PrintJob::Preview);
}
