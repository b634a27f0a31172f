#pragma once
#include "printing/ReportTemplate.h"

#include <QVariantMap>
#include <QVector>

class QPagedPaintDevice;
class QPainter;

// Draws a template with its data: one row of header values and any number
// of detail rows. Pages break when the rows do not fit; the page header and
// footer repeat on every page.
namespace Report {

struct Data {
    QVariantMap header;
    QVector<QVariantMap> rows;
};

// A value by name, ignoring letter case (PostgreSQL folds column names).
QVariant lookup(const QVariantMap &values, const QString &name, bool *found = nullptr);
// The text an item shows for a value, by the item's format.
QString formatValue(const QVariant &value, const Item &item);
// "壹佰贰拾叁元肆角伍分" for 123.45; "零元整" for 0; negative amounts start with "负".
QString moneyInWords(const QVariant &value);

// The page-height rule of the register: a template at least A4 high
// (its page above 296.999 mm) with a stored height h (report units,
// GetReportHeight) prints only its first h: the lower margin grows by
// (page height - h). Returns the lower margin in millimetres.
double effectiveBottomMargin(const Template &t, int heightUnits);

// Where each band lands: pages of (band, row, top in mm from the page top).
struct Placed {
    BandKind band;
    int row = -1;           // detail rows: the row's index
    double top = 0;
};
using Layout = QVector<QVector<Placed>>;
Layout layOut(const Template &t, const Data &data, int heightUnits);

// Paints one laid-out page on a painter whose device has the given
// resolution (dots per inch), origin at the paper's top left.
void paintPage(QPainter &painter, double dpi, const Template &t, const Data &data, const Layout &layout, int page);

// Prints every page on the device (QPdfWriter, QPrinter), setting its page
// size to the template's paper with no margins. Returns the pages printed.
// Throws RuleError when the device cannot be painted on.
int render(const Template &t, const Data &data, QPagedPaintDevice *device, int heightUnits);

// Writes a PDF file. Throws RuleError.
int renderToPdf(const Template &t, const Data &data, const QString &path, int heightUnits);

} // namespace Report
