/*
 * Tests the report engine: template JSON round trips, refusal of bad files, value formatting,
 * laying rows out over pages, the page-height rule, template paths, and the ReportSet register
 * that holds each template's height. Most cases build a list template through PrintTest, fill it
 * with goods() data, and check the layout from layOut() or the PDF text from renderToPdf().
 * Register cases start from a fresh TestDb and read heights back through GetReportHeight in
 * thousandths of a millimetre; for example 93200 is 93.2 mm. initTestCase must set the home
 * directory first, because ReportRegister places its folder under it.
 */
#include "PrintTestHelpers.h"
#include "TestDb.h"

#include "core/CommonServices.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "printing/PrintService.h"
#include "printing/PrintSources.h"
#include "printing/ReportRegister.h"
#include "printing/ReportRenderer.h"
#include "printing/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Report;

namespace {

// Every call with the default name points at the same file, so a later pdfText or pdfPages call
// reads what renderToPdf just wrote.
QString tempPdf(const QTemporaryDir &dir, const QString &name = QStringLiteral("out.pdf")) { return dir.filePath(name); }

void setCompany(const Database &db, const QString &name, const QString &tel)
{
    // Clearing the table first leaves exactly one company row, so headerValues cannot pick up an
    // older one.
    Sql::exec(db, QStringLiteral("DELETE FROM sysinfo"));
    Sql::exec(db, QStringLiteral("INSERT INTO sysinfo (userID, COMname, tel) VALUES (9999, ?, ?)"), {name, tel});
}

// Builds n detail rows with a zero-padded three-digit number and an amount of i plus 0.50. For
// example, i = 7 gives 007 in the name and Moneys 7.50, so goods(3) totals 7.50.
Data goods(int n)
{
    Data d;
    // These three header keys match the header fields that templateRoundTrip expects fieldNames()
    // to list from the list template.
    d.header = {{QStringLiteral("COMname"), QStringLiteral("绿行电动车行")},
                {QStringLiteral("COMtel"), QStringLiteral("0571-88886666")},
                {QStringLiteral("ZDName"), QStringLiteral("王小明")}};
    for (int i = 1; i <= n; ++i)
        d.rows << QVariantMap{{QStringLiteral("GoodsName"), QStringLiteral("商品%1号").arg(i, 3, 10, QLatin1Char('0'))},
                              {QStringLiteral("Moneys"), QStringLiteral("%1.50").arg(i)}};
    return d;
}

} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestDb::homeDir(); }

    void templateRoundTrip()
    {
        Template t = PrintTest::listTemplate();
        t.margins = QMarginsF(12.5, 8, 9, 7.25);
        Item box;
        box.type = ItemType::Box;
        box.rect = QRectF(1, 2, 30, 15.5);
        box.lineWidth = 0.6;
        Item pic;
        pic.type = ItemType::Picture;
        pic.rect = QRectF(150, 0, 30, 10);
        pic.picture = QByteArray("\x89PNG fake", 9);
        Item styled;
        styled.type = ItemType::Text;
        styled.text = QStringLiteral("居中粗体");
        styled.font = Font{QStringLiteral("WenQuanYi Micro Hei"), 14, true, true, true};
        styled.align = Qt::AlignRight | Qt::AlignBottom;
        styled.wrap = styled.frame = styled.blankZero = true;
        styled.rect = QRectF(0, 10, 50, 6);
        // None of these three items is a field item, so the expected fieldNames() list below is
        // the list template's own fields.
        t.band(BandKind::Header).items << box << pic << styled;

        // The file name passed to fromJson does not take part in the equality check. The test
        // depends on operator== comparing every property set above, including margins, font flags,
        // alignment and picture bytes.
        const Template back = fromJson(toJson(t), QStringLiteral("x.rmf"));
        QVERIFY(back == t);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("往返.rmf"));
        save(t, path);
        // Saving to a non-ASCII file name checks that save and load handle such paths as well as
        // the in-memory JSON.
        QVERIFY(load(path) == t);
        // Header fields come first and then detail fields, in template order.
        QCOMPARE(load(path).fieldNames(),
                 QStringList({QStringLiteral("COMname"), QStringLiteral("COMtel"), QStringLiteral("ZDName"), QStringLiteral("GoodsName"),
                              QStringLiteral("Moneys")}));
    }

    void badFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // Each edited row starts from this serialized form. If toJson changes its spacing, for
        // example dropping the space after a colon, replace() finds nothing, the file stays valid,
        // and that row fails because load accepts it.
        const QByteArray good = toJson(PrintTest::listTemplate());
        auto edit = [&](const QByteArray &from, const QByteArray &to) {
            QByteArray b = good;
            return b.replace(from, to);
        };
        // The first three rows expect the same message fragment: the file is refused as not a
        // template at all, before any field checks run.
        QTest::newRow("not json") << QByteArray("ReportMachine binary \x01\x02") << "不是报表模板文件";
        QTest::newRow("empty") << QByteArray() << "不是报表模板文件";
        QTest::newRow("other json") << QByteArray("{\"a\":1}") << "不是报表模板文件";
        QTest::newRow("newer version") << edit("\"version\": 1", "\"version\": 7") << "比本程序新";
        QTest::newRow("unknown item") << edit("\"type\": \"field\"", "\"type\": \"chart\"") << "项目类型不认识";
        QTest::newRow("page too wide") << edit("\"width\": 210", "\"width\": 99999") << "超出范围";
        QTest::newRow("negative size") << edit("\"w\": 100", "\"w\": -5") << "超出范围";
        QTest::newRow("text for number") << edit("\"height\": 297", "\"height\": \"297\"") << "不是数字";
        QTest::newRow("field without name") << edit("\"field\": \"GoodsName\"", "\"field\": \"\"") << "字段项目没有字段名";
        QTest::newRow("unknown format") << edit("\"format\": \"money\"", "\"format\": \"rot13\"") << "format 不认识";
        // The file is ten bytes over the limit and made only of spaces, so the size check must
        // refuse it before any JSON parsing happens.
        QTest::newRow("too large") << QByteArray(int(MaxFileBytes) + 10, ' ') << "过大";
    }
    void badFilesAreRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("坏.rmf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // load must throw RuleError. Returning normally reaches QFAIL, and the message must
        // contain the row's expected fragment, which is printed on failure.
        try {
            load(path);
            QFAIL("a bad file was accepted");
        } catch (const RuleError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    void valuesAreFormatted_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("blankZero");
        QTest::addColumn<QString>("expected");
        QTest::newRow("money") << QVariant(QStringLiteral("1234.5000")) << "money" << false << "1234.50";
        QTest::newRow("money zero blank") << QVariant(QStringLiteral("0.0000")) << "money" << true << "";
        QTest::newRow("money null") << QVariant() << "money" << false << "0.00";
        // The moneyUpper rows cover inner zeros, the ten-thousand unit, a missing jiao, zero and a
        // negative sign. The expected strings are the contract formatValue must keep.
        QTest::newRow("upper") << QVariant(QStringLiteral("123.45")) << "moneyUpper" << false << "壹佰贰拾叁元肆角伍分";
        QTest::newRow("upper inner zeros") << QVariant(QStringLiteral("10005")) << "moneyUpper" << false << "壹万零伍元整";
        QTest::newRow("upper ten thousands") << QVariant(QStringLiteral("100000")) << "moneyUpper" << false << "壹拾万元整";
        QTest::newRow("upper fen only") << QVariant(QStringLiteral("20.05")) << "moneyUpper" << false << "贰拾元零伍分";
        QTest::newRow("upper zero") << QVariant(QStringLiteral("0")) << "moneyUpper" << false << "零元整";
        QTest::newRow("upper negative") << QVariant(QStringLiteral("-8")) << "moneyUpper" << false << "负捌元整";
        QTest::newRow("date") << QVariant(QStringLiteral("2024-03-05 14:20:00")) << "date" << false << "2024-03-05";
        QTest::newRow("datetime") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 20))) << "datetime" << false << "2024-03-05 14:20";
        // The formatter prints dates before the cutoff named in the row as an empty string, not as
        // the date.
        QTest::newRow("date before 1901-01-02") << QVariant(QStringLiteral("1900-01-01")) << "date" << false << "";
        // The number format drops trailing zeros (12.5000 gives 12.5), while money keeps two
        // decimals (1234.5000 gives 1234.50).
        QTest::newRow("number") << QVariant(QStringLiteral("12.5000")) << "number" << false << "12.5";
        QTest::newRow("int") << QVariant(QStringLiteral("3")) << "int" << false << "3";
        QTest::newRow("plain text") << QVariant(QStringLiteral("粤A12345")) << "" << false << "粤A12345";
    }
    void valuesAreFormatted()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(bool, blankZero);
        QFETCH(QString, expected);
        // Only format and blankZero are set, so formatValue must rely on nothing else from the
        // item.
        Item it;
        it.format = format;
        it.blankZero = blankZero;
        QCOMPARE(formatValue(value, it), expected);
    }

    void pdfHoldsHeaderValuesAndEveryRow()
    {
        QTemporaryDir dir;
        const Data d = goods(3);
        // A heightUnits of 0 means no page-height rule, and three rows fit one page, so exactly
        // one page is expected.
        QCOMPARE(renderToPdf(PrintTest::listTemplate(), d, tempPdf(dir), 0), 1);
        const QString text = PrintTest::pdfText(tempPdf(dir));
        // 7.50 is the total of 1.50 + 2.50 + 3.50. The last string checks that the page-number
        // text resolves to page 1 of 1.
        for (const QString &s : {QStringLiteral("测试清单 绿行电动车行"), QStringLiteral("0571-88886666"), QStringLiteral("王小明"),
                                 QStringLiteral("商品001号"), QStringLiteral("商品003号"), QStringLiteral("3.50"),
                                 QStringLiteral("7.50"), QStringLiteral("第1页 共1页")})
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    }

    void rowsThatDoNotFitContinueOnMorePages()
    {
        QTemporaryDir dir;
        // 120 rows are enough to force at least three A4 pages with the list template.
        const Data d = goods(120);
        const Template t = PrintTest::listTemplate();
        const int pages = renderToPdf(t, d, tempPdf(dir), 0);
        QVERIFY(pages >= 3);
        QCOMPARE(PrintTest::pdfPages(tempPdf(dir)), pages);
        const QString text = PrintTest::pdfText(tempPdf(dir));
        for (int i = 1; i <= 120; ++i) {
            const QString name = QStringLiteral("商品%1号").arg(i, 3, 10, QLatin1Char('0'));
            // Each name must appear exactly once, so a page break neither drops a row nor repeats
            // one.
            QVERIFY2(text.count(name) == 1, qPrintable(name));
        }
        // Page header, column titles and footer on every page; the header
        // values and the total once.
        QCOMPARE(text.count(QStringLiteral("测试清单")), pages);
        // The column-title band repeats on each page, while the header-value band (checked by the
        // next line) prints only once.
        QCOMPARE(text.count(QStringLiteral("商品名称")), pages);
        QCOMPARE(text.count(QStringLiteral("王小明")), 1);
        QVERIFY(text.contains(QStringLiteral("第%1页 共%1页").arg(pages)));
        // Sum of i + 0.5 for i = 1..120 is 7260 + 60 = 7320.
        QVERIFY(text.contains(QStringLiteral("7320.00")));   // 1.5 + 2.5 + ... + 120.5
        // Every page body ends above the footer.
        const Layout layout = layOut(t, d, 0);
        // The limit is the A4 height minus the bottom margin minus the page footer band. Every
        // other band must end at or above it, with 1e-6 allowed for rounding.
        const double limit = 297 - t.margins.bottom() - t.band(BandKind::PageFooter).height;
        for (const auto &page : layout)
            for (const Placed &p : page)
                if (p.band != BandKind::PageFooter) QVERIFY(p.top + t.band(p.band).height <= limit + 1e-6);
    }

    void pageHeightRule_data()
    {
        QTest::addColumn<double>("pageHeight");
        QTest::addColumn<int>("heightUnits");
        QTest::addColumn<double>("bodyEnd");   // mm from the page top where bands must end
        // bodyEnd is heightUnits divided by 1000, in millimetres, minus 10 mm. So 93200 gives 93.2
        // - 10 = 83.2. A value of 0 leaves the full page, as does a page already shorter than the
        // stored height.
        QTest::newRow("A4, no height stored: 9.32 cm") << 297.0 << 93200 << 93.2 - 10;
        QTest::newRow("A4, 14 cm") << 297.0 << 140000 << 140.0 - 10;
        QTest::newRow("A4, full height") << 297.0 << 297000 << 297.0 - 10;
        QTest::newRow("A4, no rule") << 297.0 << 0 << 297.0 - 10;
        QTest::newRow("shorter than A4 keeps its own height") << 200.0 << 50000 << 200.0 - 10;
    }
    void pageHeightRule()
    {
        QFETCH(double, pageHeight);
        QFETCH(int, heightUnits);
        QFETCH(double, bodyEnd);
        const Template t = PrintTest::listTemplate(pageHeight);
        // effectiveBottomMargin turns the stored height into a bottom margin, so page height minus
        // it gives where the body ends.
        QCOMPARE(t.pageSize.height() - effectiveBottomMargin(t, heightUnits), bodyEnd);
        const Data d = goods(60);
        const Layout layout = layOut(t, d, heightUnits);
        int rows = 0;
        for (const auto &page : layout) {
            bool footer = false;
            for (const Placed &p : page) {
                // Every band, including the page footer, must end above bodyEnd.
                QVERIFY(p.top + t.band(p.band).height <= bodyEnd + 1e-6);
                if (p.band == BandKind::Detail) ++rows;
                footer = footer || p.band == BandKind::PageFooter;
            }
            // Each page must carry its own page footer, even when the shortened body holds only a
            // few rows.
            QVERIFY(footer);
        }
        // The rows may be spread over more pages, but all 60 must be laid out exactly once in
        // total.
        QCOMPARE(rows, 60);
        // The paper keeps its size: every row is still printed.
        QTemporaryDir dir;
        // The PDF must have as many pages as layOut reported for the same height rule.
        renderToPdf(t, d, tempPdf(dir), heightUnits);
        QCOMPARE(PrintTest::pdfPages(tempPdf(dir)), int(layout.size()));
        QVERIFY(PrintTest::pdfText(tempPdf(dir)).contains(QStringLiteral("商品060号")));
    }

    void templateNamesStayInTheReportFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        // The surrounding spaces are expected to be trimmed, and the extension is matched without
        // regard to case (next row).
        QTest::newRow("plain") << " 收款单.rmf " << true;
        QTest::newRow("upper extension") << "A.RMF" << true;
        // Parent folders, subfolders, drive paths, other extensions and empty names must all throw
        // RuleError.
        QTest::newRow("parent folder") << "../../etc/x.rmf" << false;
        QTest::newRow("sub folder") << "sub/x.rmf" << false;
        QTest::newRow("windows path") << "C:\\x.rmf" << false;
        QTest::newRow("other extension") << "x.txt" << false;
        QTest::newRow("empty") << "" << false;
    }
    void templateNamesStayInTheReportFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        try {
            const QString path = ReportRegister::templatePath(name);
            // Reaching here means templatePath accepted the name, so the row must expect
            // acceptance. The file's folder must then be the report folder itself.
            QVERIFY(ok);
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(ReportRegister::reportDir()).absoluteFilePath());
        } catch (const RuleError &) {
            QVERIFY(!ok);
        }
    }

    void defaultsAreInstalledWithoutReplacingAShopsFile()
    {
        Database db = TestDb::fresh();
        // Removing the folder means the only file present before installation is the shop's own
        // template saved next.
        QDir(ReportRegister::reportDir()).removeRecursively();
        const QString own = ReportRegister::templatePath(QStringLiteral("收款单.rmf"));
        Template mine = PrintTest::listTemplate();
        mine.title = QStringLiteral("本店收款单");
        save(mine, own);

        // The shop's own file is already present, so installDefaults copies every shipped source
        // except that one and leaves it unchanged.
        const int copied = ReportRegister::installDefaults(db);
        QCOMPARE(copied, Printing::sources().size() - 1);
        QCOMPARE(load(own).title, QStringLiteral("本店收款单"));
        // Every shipped template loads and has a register row with its height.
        for (const Printing::Source &s : Printing::sources()) {
            const Template t = load(ReportRegister::templatePath(s.templateName));
            const QVariant gao = Sql::scalar(db, QStringLiteral("SELECT ReportGao FROM ReportSet WHERE ReportName = ?"), {s.templateName});
            QVERIFY2(!gao.isNull(), qPrintable(s.templateName));
            // The shop's file is the list template, not the shipped layout, so its page size and
            // fields are not checked against the source.
            if (s.templateName != QStringLiteral("收款单.rmf")) {
                QVERIFY2(t.pageSize.height() == (s.halfPage ? 140.0 : 297.0), qPrintable(s.templateName));
                // The register height must equal the shipped page height converted by mmToUnits;
                // for example, a 140 mm half page gives 140000.
                QCOMPARE(GetReportHeight(s.templateName, db), mmToUnits(t.pageSize.height()));
            }
            // The fields a shipped layout uses are the fields its document hands it.
            QStringList known;
            for (const auto &f : s.header) known << f.name;
            for (const auto &f : s.rows) known << f.name;
            // Each field the shipped layout uses must be one its source supplies in the header or
            // the rows, or it would print blank.
            if (s.templateName != QStringLiteral("收款单.rmf"))
                for (const QString &f : t.fieldNames()) QVERIFY2(known.contains(f), qPrintable(s.templateName + QLatin1Char(' ') + f));
        }
        // A second run changes nothing.
        Sql::exec(db, QStringLiteral("UPDATE ReportSet SET ReportGao = 20 WHERE ReportName = ?"), {QStringLiteral("付款单.rmf")});
        // The second run copies nothing and keeps the hand-set height of 20 cm, which reads back
        // as 200000.
        QCOMPARE(ReportRegister::installDefaults(db), 0);
        QCOMPARE(GetReportHeight(QStringLiteral("付款单.rmf"), db), 200000);
        db.close();
    }

    void filesAddedToTheFolderGetAnEmptyRow()
    {
        Database db = TestDb::fresh();
        save(PrintTest::listTemplate(), ReportRegister::templatePath(QStringLiteral("新报表.rmf")));
        // A file without the template extension must not get a register row.
        QFile other(QDir(ReportRegister::reportDir()).filePath(QStringLiteral("说明.txt")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        // At least one row is expected because the fresh database may already list other files in
        // the folder.
        QVERIFY(ReportRegister::addMissingFiles(db) >= 1);
        const auto row = Sql::rows(db, QStringLiteral("SELECT ReportGao, PxFlag FROM ReportSet WHERE ReportName = ?"), {QStringLiteral("新报表.rmf")});
        QCOMPARE(row.size(), 1);
        // The new row has no stored height (null ReportGao) but gets a PxFlag value. A null height
        // reads back as the 93200 default.
        QVERIFY(row.first().value(0).isNull());
        QVERIFY(!row.first().value(1).isNull());
        QCOMPARE(GetReportHeight(QStringLiteral("新报表.rmf"), db), 93200);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ReportSet WHERE ReportName = ?"), {QStringLiteral("说明.txt")}).toInt(), 0);
        // Running again adds nothing, because each file already has its row.
        QCOMPARE(ReportRegister::addMissingFiles(db), 0);

        // recordDesign stores 140 mm as the height, which reads back as 140000, and stamps
        // EditDate.
        ReportRegister::recordDesign(db, QStringLiteral("新报表.rmf"), 140);
        const auto after = Sql::rows(db, QStringLiteral("SELECT ReportGao, EditDate FROM ReportSet WHERE ReportName = ?"), {QStringLiteral("新报表.rmf")});
        QCOMPARE(GetReportHeight(QStringLiteral("新报表.rmf"), db), 140000);
        QVERIFY(Sql::toDateTime(after.first().value(1)).isValid());

        // Saving a null height clears it back to the 93200 default. A negative height is refused
        // with RuleError instead of being stored.
        ReportRegister::saveHeights(db, {{QStringLiteral("新报表.rmf"), QVariant()}});
        QCOMPARE(GetReportHeight(QStringLiteral("新报表.rmf"), db), 93200);
        QVERIFY_THROWS_EXCEPTION(RuleError, ReportRegister::saveHeights(db, {{QStringLiteral("新报表.rmf"), QStringLiteral("-3")}}));
        db.close();
    }

    void headerValuesCarryCompanyAndOperator()
    {
        Database db = TestDb::fresh();
        setCompany(db, QStringLiteral("绿行电动车行"), QStringLiteral("0571-88886666"));
        // The third argument supplies extra header values, which are merged with the company and
        // operator values.
        const QVariantMap h = Printing::headerValues(db, QStringLiteral("王小明"), {{QStringLiteral("SKtite"), QStringLiteral("房租")}});
        QCOMPARE(h.value(QStringLiteral("COMname")).toString(), QStringLiteral("绿行电动车行"));
        // The company telephone is exposed under both the tel and COMtel keys, so templates may
        // use either.
        QCOMPARE(h.value(QStringLiteral("tel")).toString(), QStringLiteral("0571-88886666"));
        QCOMPARE(h.value(QStringLiteral("COMtel")).toString(), QStringLiteral("0571-88886666"));
        QCOMPARE(h.value(QStringLiteral("ZDName")).toString(), QStringLiteral("王小明"));
        QCOMPARE(h.value(QStringLiteral("SKtite")).toString(), QStringLiteral("房租"));
        // A screen's own maker wins.
        QCOMPARE(Printing::headerValues(db, QStringLiteral("王小明"), {{QStringLiteral("ZDName"), QStringLiteral("李四")}})
                     .value(QStringLiteral("ZDName"))
                     .toString(),
                 QStringLiteral("李四"));
        db.close();
    }
};

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
