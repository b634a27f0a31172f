/*
 * Sends a prepared report to a PDF file, straight to the default printer, through the print dialog
 * or into a preview, and wraps this for template prints and document prints. OutputPrint is the
 * one output path, and setPrintOutput can replace it with a function given the prepared print and
 * mode; PrintWithTemplate and PrintDocument both go through it. Render failures surface as
 * RuleError. The wrappers turn RuleError and DbError into messages or error reports and return
 * false, so callers only learn whether something was printed.
 */
#include "printing/PrintDialogs.h"

#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "printing/PrintService.h"
#include "printing/PrintSources.h"
#include "ui/Messages.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// Function-local static: while it tests false, OutputPrint does the real output.
PrintOutput &outputOverride()
{
    static PrintOutput f;
    return f;
}

const QString failedText = QStringLiteral("打印出现错误，请检查原因！");

// A printer left in the Error state after rendering becomes a RuleError with the common failure
// text.
void renderOn(QPrinter &printer, const Printing::PreparedPrint &p)
{
    printer.setFullPage(true);
    Report::render(p.layout, p.data, &printer, p.heightUnits);
    if (printer.printerState() == QPrinter::Error) throw RuleError(failedText);
}

// With no DM_data both give an empty string.
QString userId() { return DM_data ? DM_data->UserId : QString(); }
QString userName() { return DM_data ? DM_data->UserName : QString(); }

} // namespace

void setPrintOutput(PrintOutput output) { outputOverride() = std::move(output); }

bool OutputPrint(const Printing::PreparedPrint &p, PrintJob::Mode mode, const QString &pdfPath, QWidget *parent)
{
    if (outputOverride()) return outputOverride()(p, mode);
    switch (mode) {
    case PrintJob::Pdf: {
        QString path = pdfPath;
        // A given pdfPath is used as is. A chosen path gets ".pdf" appended if missing, e.g.
        // "report" becomes "report.pdf"; cancelling returns false.
        if (path.isEmpty()) {
            path = QFileDialog::getSaveFileName(parent, QStringLiteral("保存为PDF"), QFileInfo(p.templateName).completeBaseName() + QStringLiteral(".pdf"),
                                                QStringLiteral("PDF 文件 (*.pdf)"));
            if (path.isEmpty()) return false;
            if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
        }
        Report::renderToPdf(p.layout, p.data, path, p.heightUnits);
        return true;
    }
    case PrintJob::Direct: {
        QPrinter printer(QPrinter::HighResolution);
        renderOn(printer, p);
        return true;
    }
    case PrintJob::PrintDialog: {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("打印"));
        if (dialog.exec() != QDialog::Accepted) return false;
        renderOn(printer, p);
        return true;
    }
    case PrintJob::Preview: {
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        QPrintPreviewDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("打印预览 - ") + p.templateName);
        dialog.resize(900, 700);
        QString error;
        // Render errors are caught inside the slot and kept in error, then thrown after exec
        // returns, rather than passing through the dialog's event loop.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
            try {
                target->setFullPage(true);
                Report::render(p.layout, p.data, target, p.heightUnits);
                if (target->printerState() == QPrinter::Error) error = failedText;
            } catch (const RuleError &e) {
                error = e.message();
            }
        });
        // The dialog is accepted only when its print button printed.
        const bool printed = dialog.exec() == QDialog::Accepted;
        // A render error is thrown even when the dialog was accepted.
        if (!error.isEmpty()) throw RuleError(error);
        return printed;
    }
    }
    return false;
}

bool PrintWithTemplate(const PrintJob &job, QWidget *parent)
{
    // Preparation and output errors both end in a message box and a false result.
    try {
        const Database db = appDatabase();
        const Printing::PreparedPrint p =
            Printing::prepareTemplate(db, job.templateName, Printing::headerValues(db, userName(), job.header), job.rows);
        return OutputPrint(p, job.mode, job.pdfPath, parent);
    } catch (const RuleError &e) {
        ShowMessage(QStringLiteral("系统提示"), e.message(), QMessageBox::Information, parent);
    } catch (const DbError &) {
        // The header values could not be read: nothing is printed.
        ShowMessage(QStringLiteral("系统提示"), failedText, QMessageBox::Information, parent);
    }
    return false;
}

bool PrintDocument(const QString &key, int kind, QWidget *parent, PrintJob::Mode mode, const QString &pdfPath)
{
    // The right is checked before any database access.
    if (!HasRight(Printing::printRight(kind))) {
        ShowInfo(QStringLiteral("你没有打印单据的权限不能打印!"), parent);
        return false;
    }
    try {
        // Output goes through OutputPrint, so an override set by setPrintOutput also applies to
        // document prints.
        const auto r = Printing::printDocument(appDatabase(), key, kind, userId(), userName(),
                                               [&](const Printing::PreparedPrint &p) { return OutputPrint(p, mode, pdfPath, parent); });
        switch (r.outcome) {
        case Printing::Outcome::Printed: return true;
        case Printing::Outcome::Cancelled: return false;
        case Printing::Outcome::NoRight:
        // NoRight and NotFound show the message Printing returned.
        case Printing::Outcome::NotFound: ShowInfo(r.message, parent); return false;
        case Printing::Outcome::Failed:
            ShowMessage(QStringLiteral("系统提示"), r.message.isEmpty() ? failedText : r.message, QMessageBox::Information, parent);
            return false;
        }
    } catch (const DbError &e) {
        // Database errors are reported with the document kind, and the result is false.
        ReportError(e, QStringLiteral("PrintDialogs"), QStringLiteral("PrintDocument"), QStringLiteral("kind %1").arg(kind));
    }
    return false;
}
