#pragma once
#include "db/Database.h"
#include "printing/ReportRenderer.h"

#include <QString>
#include <QVariantMap>
#include <functional>

// Printing of documents without widgets: the header values, the data of a
// print kind, the template and its page height, the print itself through a
// function the caller gives (preview, printer or PDF), and the printed mark
// written only after that print succeeded.
namespace Printing {

// The company's name and telephone (sysinfo): COMname, tel and COMtel.
QVariantMap companyValues(const Database &db);
// The header values of a print: the company's, then `own` (the screen's
// fields, which win), then ZDName = the operator's name unless given.
QVariantMap headerValues(const Database &db, const QString &operatorName, const QVariantMap &own = {});

// Everything needed to print one template.
struct PreparedPrint {
    QString templateName;
    Report::Template layout;
    Report::Data data;
    int heightUnits = 0;          // GetReportHeight of the template
};
// Reads the template from the Report folder (the shipped defaults are put
// there first when missing) and its stored height. Throws RuleError.
PreparedPrint prepareTemplate(const Database &db, const QString &templateName, const QVariantMap &header,
                              const QVector<QVariantMap> &rows);

// Prints a prepared template: true when printed, false when the operator
// cancelled; throws RuleError when printing failed.
using Printer = std::function<bool(const PreparedPrint &)>;

// Marks a document of a print kind printed: count + 1, the first printer
// and time kept, the printed bit where the kind has one; one statement.
// Returns the rows changed (0 for kinds that keep no mark). Throws DbError.
int markPrinted(const Database &db, int kind, const QString &key, const QString &userId);

enum class Outcome { Printed, Cancelled, NoRight, NotFound, Failed };
struct Result {
    Outcome outcome = Outcome::Failed;
    QString message;              // for the operator (refusals and failures)
    int marked = 0;               // rows marked printed
};

// PrintDocument without widgets: the kind's print right (as the database
// holds it now), the rows (P_CarPrintList) and header values, the kind's
// template, then `print`; only when it printed is the document marked.
Result printDocument(const Database &db, const QString &key, int kind, const QString &userId, const QString &userName,
                     const Printer &print);

// Values to preview a template with when no document is at hand: the
// company's values, the operator, every other field as its caption (or its
// name) and a few detail rows.
Report::Data sampleData(const Database &db, const QString &templateName, const Report::Template &layout,
                        const QString &operatorName);

// A print to a PDF file (for the Printer argument).
Printer pdfPrinter(const QString &path);

} // namespace Printing
