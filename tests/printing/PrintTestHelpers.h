/*
 * Gives the printing tests a way to read back a rendered PDF, plus a ready-made template to
 * render. The PDF readers start an external tool, wait for it and turn its standard output into a
 * result. The template builder fills each band a list report uses, so that its placeholders,
 * fields, sum and page numbers can be looked for in the output.
 */
#pragma once
#include "printing/ReportTemplate.h"

#include <QProcess>
#include <QString>
#include <QStringList>

// Text and page count of a PDF, through poppler's command-line tools.
namespace PrintTest {

inline QString pdfText(const QString &path)
{
    QProcess p;
    // The "-" target sends the text to standard output; -layout keeps the physical layout of the
    // page.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A run that has not finished within 60 seconds yields an empty string, which makes any
    // contains check fail.
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    // Returns -1 on a timeout or when no "Pages:" line is found; mid(6) skips the six characters
    // of "Pages:".
    if (!p.waitForFinished(60000)) return -1;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

// A small list template: a title in the page header, a header value, one
// detail line per row, a sum, and page numbers in the footer.
inline Report::Template listTemplate(double pageHeightMm = 297)
{
    using namespace Report;
    Template t;
    t.title = QStringLiteral("测试清单");
    // The width is fixed at 210; a smaller height lets a caller push the rows onto more pages.
    t.pageSize = QSizeF(210, pageHeightMm);
    Item title;
    title.type = ItemType::Text;
    title.rect = QRectF(0, 0, 190, 8);
    title.text = QStringLiteral("测试清单 [COMname]");
    t.band(BandKind::PageHeader).height = 10;
    t.band(BandKind::PageHeader).items << title;
    Item tel;
    tel.type = ItemType::Field;
    tel.field = QStringLiteral("COMtel");
    tel.rect = QRectF(0, 0, 100, 6);
    // maker starts as a copy of tel; only its field and position change.
    Item maker = tel;
    maker.field = QStringLiteral("ZDName");
    maker.rect = QRectF(100, 0, 90, 6);
    t.band(BandKind::Header).height = 8;
    t.band(BandKind::Header).items << tel << maker;
    Item colTitle;
    colTitle.type = ItemType::Text;
    colTitle.text = QStringLiteral("商品名称");
    colTitle.rect = QRectF(0, 0, 100, 6);
    t.band(BandKind::ColumnHeader).height = 6;
    t.band(BandKind::ColumnHeader).items << colTitle;
    Item name;
    name.type = ItemType::Field;
    name.field = QStringLiteral("GoodsName");
    name.rect = QRectF(0, 0, 100, 6);
    Item money = name;
    money.field = QStringLiteral("Moneys");
    money.format = QStringLiteral("money");
    money.rect = QRectF(100, 0, 60, 6);
    t.band(BandKind::Detail).height = 6;
    t.band(BandKind::Detail).items << name << money;
    // The sum is a copy of the money item, so it keeps the Moneys field, the money format and the
    // column position, and only adds the sum aggregate.
    Item sum = money;
    sum.aggregate = QStringLiteral("sum");
    t.band(BandKind::Summary).height = 8;
    t.band(BandKind::Summary).items << sum;
    Item pages;
    pages.type = ItemType::Text;
    pages.text = QStringLiteral("第[PAGE]页 共[PAGES]页");
    pages.rect = QRectF(0, 0, 190, 6);
    t.band(BandKind::PageFooter).height = 7;
    t.band(BandKind::PageFooter).items << pages;
    return t;
}

} // namespace PrintTest
