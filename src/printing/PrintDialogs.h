#pragma once
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <functional>

class QWidget;
namespace Printing {
struct PreparedPrint;
}

// Printing of documents from the screens. A document is printed from its
// report template (the "Report" folder beside the settings file) with one row
// of header values and any number of detail rows.

// A screen that prints with its own template: the template's file name (for
// example "投诉处理单.rmf"), the header values (the company name and
// telephone and the operator are added when missing), the detail rows, and
// how to print. Returns true only when the print or PDF actually succeeded,
// so that the caller marks its document printed only then.
struct PrintJob {
    enum Mode { Preview, PrintDialog, Direct, Pdf };
    QString templateName;
    QVariantMap header;
    QVector<QVariantMap> rows;
    Mode mode = Preview;
    QString pdfPath;   // Pdf: the file to write; empty: the operator chooses one
};
bool PrintWithTemplate(const PrintJob &job, QWidget *parent = nullptr);

// Prints one document of a print kind (0 vehicle cleanup, 3..9 vehicle
// records, 10/11 top-up and points, 12 work plan, 13 attendance, 14/15
// receipt and payment, 16 account transfer, 17 invoice, 23/24 sales
// collection and purchase payment, 29 invoice in a batch). Checks the kind's
// print right, reads the document's data, prints, and marks the document
// printed only when the print actually succeeded. Returns true when
// printed; failures are shown to the operator.
bool PrintDocument(const QString &key, int kind, QWidget *parent = nullptr, PrintJob::Mode mode = PrintJob::Preview,
                   const QString &pdfPath = {});

// Puts a prepared print on paper, on screen or in a PDF: true when it was
// printed, false when the operator cancelled; throws RuleError on failure.
bool OutputPrint(const Printing::PreparedPrint &print, PrintJob::Mode mode, const QString &pdfPath, QWidget *parent);

// Tests replace the output (no printer, no modal preview); an empty
// function restores it.
using PrintOutput = std::function<bool(const Printing::PreparedPrint &, PrintJob::Mode)>;
void setPrintOutput(PrintOutput output);
