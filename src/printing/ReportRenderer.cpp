/*
 * Turns a report Template plus Data (header values and detail rows) into painted pages. layOut
 * first decides, page by page, which band is printed at which vertical position and for which row,
 * producing a Layout. paintPage then draws one page of that Layout item by item, working in
 * millimetres scaled to device dots. Field and text values are found by lookup and valueFor and
 * turned into strings by formatValue, which also holds the upper-case money wording of
 * moneyInWords. render drives a paged device through all pages, and renderToPdf is render on a 300
 * dpi PDF writer.
 */
#include "printing/ReportRenderer.h"

#include "core/Session.h"
#include "db/DbError.h"
#include "db/Money.h"
#include "db/Sql.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace Report {

namespace {

constexpr double MmPerInch = 25.4;
// A template is "A4 high" above 296 999 report units.
constexpr double A4HighMm = 296.999;

// The search order is the detail row (when row is a valid index), then the header. For bands
// placed with row -1, the first detail row is the final fallback whatever the row count.
QVariant valueFor(const Data &data, const QString &name, int row, bool *found)
{
    bool f = false;
    QVariant v;
    if (row >= 0 && row < data.rows.size()) v = lookup(data.rows[row], name, &f);
    if (!f) v = lookup(data.header, name, &f);
    // A one-row document (a receipt) shows its row's values anywhere.
    if (!f && row < 0 && !data.rows.isEmpty()) v = lookup(data.rows.first(), name, &f);
    if (found) *found = f;
    return v;
}

QVariant aggregateFor(const Data &data, const Item &it)
{
    // Only "count" is special. Any other non-empty aggregate is a Money sum of the item's field
    // over every row, with missing values added through Money::fromVariant.
    if (it.aggregate == QLatin1String("count")) return qlonglong(data.rows.size());
    Money sum;
    for (const QVariantMap &r : data.rows) sum += Money::fromVariant(lookup(r, it.field));
    return QVariant::fromValue(sum);
}

QString substitute(const QString &text, const Data &data, int row, int page, int pages, const Item &it)
{
    static const QRegularExpression token(QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)\\]"));
    // Text without '[' is returned as is, skipping the regex.
    if (!text.contains(QLatin1Char('['))) return text;
    QString out;
    int last = 0;
    for (auto m = token.globalMatch(text); m.hasNext();) {
        const auto match = m.next();
        out += text.mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const QString name = match.captured(1);
        // PAGE is 1-based, since page is the 0-based index, and PAGES is the total from the
        // layout.
        if (name == QLatin1String("PAGE")) out += QString::number(page + 1);
        else if (name == QLatin1String("PAGES")) out += QString::number(pages);
        else {
            bool found = false;
            const QVariant v = valueFor(data, name, row, &found);
            // The item's format is cleared so a token's value gets the type-based default
            // formatting, while blankZero still applies. An unknown name is left in the text with
            // its brackets.
            Item plain = it;
            plain.format.clear();
            out += found ? formatValue(v, plain) : match.captured(0);
        }
    }
    out += text.mid(last);
    return out;
}

QFont fontOf(const Template &t, const Item &it)
{
    // An empty item family falls back to the template's family. Size falls back from item to
    // template to 10 pt. Bold, italic and underline are on when either the item or the template
    // sets them.
    QFont f(it.font.family.isEmpty() ? t.font.family : it.font.family);
    f.setPointSizeF(it.font.size > 0 ? it.font.size : (t.font.size > 0 ? t.font.size : 10));
    f.setBold(it.font.bold || t.font.bold);
    f.setItalic(it.font.italic || t.font.italic);
    f.setUnderline(it.font.underline || t.font.underline);
    return f;
}

} // namespace

QVariant lookup(const QVariantMap &values, const QString &name, bool *found)
{
    // An exact key wins. Otherwise the first key, in map order, that matches ignoring case is
    // used. When nothing matches the result is an invalid QVariant and *found is false.
    auto it = values.constFind(name);
    if (it == values.constEnd())
        for (auto i = values.constBegin(); i != values.constEnd(); ++i)
            if (i.key().compare(name, Qt::CaseInsensitive) == 0) {
                it = i;
                break;
            }
    if (found) *found = it != values.constEnd();
    return it == values.constEnd() ? QVariant() : it.value();
}

QString moneyInWords(const QVariant &value)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    static const QString sections[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万")};
    // The Money units divided by 100 are treated as a count of cents. Then yuan = cents / 100, and
    // jiao and fen are its last two digits.
    qint64 cents = Money::fromVariant(value).rounded(2).units() / 100;
    const bool negative = cents < 0;
    if (negative) cents = -cents;
    const qint64 yuan = cents / 100;
    const int jiao = int(cents / 10 % 10), fen = int(cents % 10);
    if (cents == 0) return QStringLiteral("零元整");
    QString out;
    if (yuan > 0) {
        const QString text = QString::number(yuan);
        const int n = int(text.size());
        bool zero = false, sectionHas = false;
        // Digits are walked from the left, and pos is their place value counted from the right. A
        // zero only marks a pending zero digit, which is written once before the next non-zero
        // digit. For 1005 this gives thousand, one zero digit, five.
        for (int i = 0; i < n; ++i) {
            const int pos = n - 1 - i;
            const int d = text[i].digitValue();
            if (d == 0) {
                zero = !out.isEmpty();
            } else {
                if (zero) out += digits[0];
                zero = false;
                out += digits[d] + units[pos % 4];
                sectionHas = true;
            }
            // At each four-digit boundary a section mark follows if that section wrote a digit, so
            // 20000 gives two plus the first mark. The index stops at 3 for positions 12 and
            // beyond.
            if (pos % 4 == 0) {
                if (sectionHas && pos / 4 > 0) out += sections[std::min(pos / 4, 3)];
                sectionHas = false;
            }
        }
        out += QStringLiteral("元");
    }
    // Whole amounts end with the "whole" mark. When jiao is zero but fen is not, a zero digit
    // bridges them after a yuan part, so 12.05 reads twelve yuan, zero, five fen.
    if (jiao == 0 && fen == 0) {
        out += QStringLiteral("整");
    } else {
        if (jiao > 0) out += digits[jiao] + QStringLiteral("角");
        else if (yuan > 0) out += digits[0];
        if (fen > 0) out += digits[fen] + QStringLiteral("分");
    }
    return negative ? QStringLiteral("负") + out : out;
}

QString formatValue(const QVariant &value, const Item &item)
{
    const QString &f = item.format;
    if (f == QLatin1String("money")) {
        // Null with blankZero prints nothing. Otherwise a null value goes through
        // Money::fromVariant like any other value.
        if (value.isNull() && item.blankZero) return {};
        return Money::fromVariant(value).toString(MoneyDecimals, item.blankZero);
    }
    if (f == QLatin1String("moneyUpper")) return value.isNull() && item.blankZero ? QString() : moneyInWords(value);
    if (f == QLatin1String("int")) {
        if (value.isNull()) return {};
        // The value is rounded to a whole number before the units are divided by the scale, so 2.6
        // prints "3".
        const qlonglong n = Money::fromVariant(value).rounded(0).units() / Money::Scale;
        return item.blankZero && n == 0 ? QString() : QString::number(n);
    }
    if (f == QLatin1String("number")) {
        if (value.isNull()) return {};
        const Money n = Money::fromVariant(value);
        if (item.blankZero && n.isZero()) return {};
        QString text = n.toPlainString();
        // Trailing zeros are trimmed only after a decimal point: "12.500" becomes "12.5" and
        // "3.000" becomes "3", while "300" is kept.
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0'))) text.chop(1);
            if (text.endsWith(QLatin1Char('.'))) text.chop(1);
        }
        return text;
    }
    if (f == QLatin1String("date") || f == QLatin1String("datetime")) {
        const QDateTime dt = Sql::toDateTime(value);
        // Dates before 1901-01-02 stand for "none".
        if (!dt.isValid() || dt.date() < QDate(1901, 1, 2)) return {};
        return dt.toString(f == QLatin1String("date") ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd hh:mm"));
    }
    // Without a known format, Money values keep the money style. Dates get fixed patterns, and
    // anything else prints with QVariant::toString.
    if (value.metaType() == QMetaType::fromType<Money>()) return value.value<Money>().toString(MoneyDecimals, item.blankZero);
    switch (value.typeId()) {
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default: return value.toString();
    }
}

double effectiveBottomMargin(const Template &t, int heightUnits)
{
    const double h = unitsToMm(heightUnits);
    // Only on pages taller than the threshold, when a positive height shorter than the page is
    // given, is the unused length added to the bottom margin. For example, a 297 mm page with a
    // 140 mm height and a 10 mm margin gets a 167 mm margin, so the body ends at 130 mm.
    if (t.pageSize.height() > A4HighMm && heightUnits > 0 && h < t.pageSize.height())
        return t.margins.bottom() + (t.pageSize.height() - h);
    return t.margins.bottom();
}

Layout layOut(const Template &t, const Data &data, int heightUnits)
{
    const double top = t.margins.top();
    const double bottom = t.pageSize.height() - effectiveBottomMargin(t, heightUnits);
    const Band &pageHeader = t.band(BandKind::PageHeader);
    const Band &pageFooter = t.band(BandKind::PageFooter);
    // The body stops above the page footer. The small 1e-6 tolerance below lets a band that ends
    // exactly on the limit stay on the page.
    const double limit = bottom - pageFooter.height;   // where the body of a page ends

    Layout pages;
    double y = 0;
    bool pageHasBody = false;
    // The page header does not set pageHasBody, so the first body band on a page is always placed
    // even when it overflows.
    auto newPage = [&] {
        pages.append(QVector<Placed>());
        y = top;
        pageHasBody = false;
        if (pageHeader.height > 0) {
            pages.last().append(Placed{BandKind::PageHeader, -1, y});
            y += pageHeader.height;
        }
    };
    // A band that does not fit goes to the next page, unless the page has
    // nothing else yet (a band taller than a page prints clipped, once).
    const double columnHeader = t.band(BandKind::ColumnHeader).height;
    auto place = [&](BandKind kind, int row) {
        const double h = t.band(kind).height;
        if (h <= 0) return;
        if (y + h > limit + 1e-6 && pageHasBody) {
            newPage();
            // Rows continue under their column titles.
            if (kind == BandKind::Detail && columnHeader > 0) {
                pages.last().append(Placed{BandKind::ColumnHeader, -1, y});
                y += columnHeader;
            }
        }
        pages.last().append(Placed{kind, row, y});
        y += h;
        pageHasBody = true;
    };
    // The order on paper is report header, column titles, one detail band per row, then summary.
    // Bands of height zero or less are skipped by place.
    newPage();
    place(BandKind::Header, -1);
    // The titles stay with the first row: both move to the next page together.
    if (columnHeader > 0 && !data.rows.isEmpty() && y + columnHeader + t.band(BandKind::Detail).height > limit + 1e-6 && pageHasBody)
        newPage();
    place(BandKind::ColumnHeader, -1);
    for (int r = 0; r < data.rows.size(); ++r) place(BandKind::Detail, r);
    place(BandKind::Summary, -1);
    // The footer is appended last to every page at the fixed limit position, not after the body.
    if (pageFooter.height > 0)
        for (auto &p : pages) p.append(Placed{BandKind::PageFooter, -1, limit});
    return pages;
}

void paintPage(QPainter &painter, double dpi, const Template &t, const Data &data, const Layout &layout, int page)
{
    // For example, at 300 dpi k is about 11.81 dots per millimetre.
    const double k = dpi / MmPerInch;   // device dots per millimetre
    auto px = [k](const QRectF &r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
    const int pages = int(layout.size());
    const double left = t.margins.left();

    for (const Placed &pl : layout[page]) {
        const Band &band = t.band(pl.band);
        painter.save();
        const QRectF bandRect(left, pl.top, t.contentWidth(), band.height);
        // The clip covers the band's height but the full paper width, so items may reach into the
        // side margins but never into neighbouring bands.
        painter.setClipRect(px(bandRect.adjusted(-left, 0, t.margins.right(), 0)));
        for (const Item &it : band.items) {
            const QRectF r = px(it.rect.translated(left, pl.top));
            QPen pen(Qt::black);
            // Lines narrower than 0.05 mm are drawn 0.05 mm wide, so a zero width still shows.
            pen.setWidthF(std::max(it.lineWidth, 0.05) * k);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            switch (it.type) {
            case ItemType::Line:
                // A line runs corner to corner of its rectangle, so a zero-height rectangle gives
                // a horizontal line.
                painter.drawLine(r.topLeft(), r.bottomRight());
                break;
            case ItemType::Box:
                painter.drawRect(r);
                break;
            case ItemType::Picture: {
                QImage img;
                if (!it.picture.isEmpty() && img.loadFromData(it.picture)) {
                    // The picture is scaled to fit inside the item while keeping its aspect ratio,
                    // anchored at the top left. Empty or undecodable data draws nothing.
                    const QSizeF fitted = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
                    painter.drawImage(QRectF(r.topLeft(), fitted), img);
                }
                break;
            }
            case ItemType::Text:
            case ItemType::Field: {
                QString text;
                if (it.type == ItemType::Text) {
                    text = substitute(it.text, data, pl.row, page, pages, it);
                } else if (!it.aggregate.isEmpty() && pl.band != BandKind::Detail) {
                    text = formatValue(aggregateFor(data, it), it);
                } else {
                    text = formatValue(valueFor(data, it.field, pl.row, nullptr), it);
                }
                if (it.frame) painter.drawRect(r);
                painter.setFont(fontOf(t, it));
                const int flags = int(it.align) | (it.wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
                const double pad = 0.5 * k;
                // Text is inset 0.5 mm on the left and right inside the item rectangle, or inside
                // the frame when one is drawn.
                painter.drawText(r.adjusted(pad, 0, -pad, 0), flags, text);
                break;
            }
            }
        }
        painter.restore();
    }
}

int render(const Template &t, const Data &data, QPagedPaintDevice *device, int heightUnits)
{
    const Layout layout = layOut(t, data, heightUnits);
    // The paper size is the template's own, and device margins are zero, so template millimetres
    // are measured from the paper edge.
    device->setPageLayout(QPageLayout(QPageSize(t.pageSize, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(device)) throw RuleError(QStringLiteral("打印出现错误，请检查原因！"));
    // The vertical logical DPI is used for both axes in paintPage.
    const double dpi = device->logicalDpiY();
    for (int p = 0; p < layout.size(); ++p) {
        // Each page after the first needs newPage(). On failure the painter is ended before the
        // error is thrown.
        if (p > 0 && !device->newPage()) {
            painter.end();
            throw RuleError(QStringLiteral("打印出现错误，请检查原因！"));
        }
        paintPage(painter, dpi, t, data, layout, p);
    }
    if (!painter.end()) throw RuleError(QStringLiteral("打印出现错误，请检查原因！"));
    return int(layout.size());
}

int renderToPdf(const Template &t, const Data &data, const QString &path, int heightUnits)
{
    QPdfWriter pdf(path);
    // At 300 dpi one millimetre is about 11.8 PDF device units in paintPage.
    pdf.setResolution(300);
    pdf.setCreator(QStringLiteral("Vandrel"));
    pdf.setTitle(t.title);
    return render(t, data, &pdf, heightUnits);
}

} // namespace Report
