#pragma once
#include <QByteArray>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

// A report template: the layout of one printed document, stored as a JSON
// file (extension ".rmf") in the Report folder. Every length is in
// millimetres. The page has five bands, printed in this order:
//   page header  - at the top of every page
//   header       - once, after the first page header (the document's own values)
//   column header - above the first detail row and again at the top of every
//                  page the rows continue on (the titles of a table of rows)
//   detail       - once per detail row
//   summary      - once, after the last row
//   page footer  - at the bottom of every page
// The file format is described in docs/report-templates.md.
namespace Report {

inline constexpr int FormatVersion = 1;
inline constexpr const char *FormatName = "vandrel-report";

// Limits no real template reaches: a file beyond them is refused.
inline constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;
inline constexpr int MaxItems = 2000;
inline constexpr int MaxTextLength = 4000;
inline constexpr int MaxPictureBytes = 2 * 1024 * 1024;

enum class ItemType { Text, Field, Line, Box, Picture };
enum class BandKind { PageHeader, Header, ColumnHeader, Detail, Summary, PageFooter };
inline constexpr int BandCount = 6;

QString itemTypeName(ItemType t);
QString bandName(BandKind b);          // "pageHeader", "header", ...
QString bandCaption(BandKind b);       // "页眉", "表头", ...

struct Font {
    QString family;                    // empty: the template's font
    double size = 0;                   // points; 0: the template's size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const Font &) const = default;
};

struct Item {
    ItemType type = ItemType::Text;
    QRectF rect;                       // within the band, from its top left at the left margin
    QString text;                      // static text; "[name]" is replaced by a value, "[PAGE]", "[PAGES]" by page numbers
    QString field;                     // Field: the value's name (detail row first, then header values)
    QString format;                    // "", "money", "moneyUpper", "date", "datetime", "int", "number"
    QString aggregate;                 // Field outside the detail band: "", "sum", "count" over the rows
    Font font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;                 // text wraps within the item; otherwise one line, clipped
    bool blankZero = false;            // a zero amount prints blank
    double lineWidth = 0.3;            // Line, Box and the frame of text
    bool frame = false;                // Text and Field: a box around the item
    QByteArray picture;                // Picture: PNG or JPEG bytes
    bool operator==(const Item &) const = default;
};

struct Band {
    BandKind kind = BandKind::Detail;
    double height = 0;                 // 0: the band does not print
    QVector<Item> items;
    bool operator==(const Band &) const = default;
};

struct Template {
    int version = FormatVersion;
    QString title;
    QSizeF pageSize{210, 297};
    QMarginsF margins{10, 10, 10, 10};
    Font font{QStringLiteral("WenQuanYi Micro Hei"), 10};
    QVector<Band> bands;               // always BandCount, in BandKind order

    Template();
    Band &band(BandKind b) { return bands[int(b)]; }
    const Band &band(BandKind b) const { return bands[int(b)]; }
    double contentWidth() const { return pageSize.width() - margins.left() - margins.right(); }
    // Names used by the fields and by "[name]" in texts, in order of appearance.
    QStringList fieldNames() const;
    bool operator==(const Template &) const = default;
};

// Reads a template; throws RuleError with a message for the operator when
// the text is not a template of this format or breaks a limit.
Template fromJson(const QByteArray &json, const QString &name = {});
QByteArray toJson(const Template &t);

// Reads the file (refused beyond MaxFileBytes). Throws RuleError.
Template load(const QString &path);
// Writes the file as a whole (the old file stays until the new one is
// complete). Throws RuleError when it cannot be written.
void save(const Template &t, const QString &path);

// Page heights in report units (1/10000 cm = micrometres), as the
// template register keeps them.
inline int mmToUnits(double mm) { return int(mm * 1000.0 + 0.5); }
inline double unitsToMm(int units) { return units / 1000.0; }

} // namespace Report
