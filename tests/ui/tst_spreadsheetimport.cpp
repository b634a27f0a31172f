/*
 * Tests the spreadsheet import from mapping to stored rows against a fresh database. The pieces
 * under test are the ExcelInsertList mapping that loadMapping reads, cell conversion by convert,
 * the pre-run checks of checkRun, the row-by-row run with its Result counts and per-row errors,
 * and the TFrmExcelInsertList screen that edits, saves and runs a mapping. init gives each test
 * its own database with the data module installed for ADMIN, and initTestCase registers the staff
 * importer once. Workbooks are written to a temporary directory by the xlsx helper and read back
 * through SpreadsheetReader. Outcomes are checked through Result, the DepartPeson rows left
 * behind, and the messages MessageRecorder captures from the screen.
 */
#include "MessageRecorder.h"
#include "TestDb.h"
#include "XlsxFixture.h"

#include "core/DataModule.h"
#include "db/DbError.h"
#include "db/Money.h"
#include "db/Sql.h"
#include "staff/StaffImport.h"
#include "staff/StaffService.h"
#include "ui/FrmExcelInsertList.h"
#include "core/SpreadsheetImport.h"
#include "core/SpreadsheetReader.h"

#include <QComboBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace SpreadsheetImport;

namespace {

// Turns a UTF-8 literal into a QString variant for use as a cell value or a converter input.
QVariant s(const char *text) { return QString::fromUtf8(text); }

// Inserts a department with DepartFlag 0 and returns its new DepartID, which the import tests
// compare against the DepartID of imported staff.
int addDepartment(const Database &db, const QString &code, const QString &name)
{
    return int(Sql::insertId(db, QStringLiteral("INSERT INTO Department (DepartCode, DepartName, DepartFlag) VALUES (?, ?, 0)"),
                             {code, name}, QStringLiteral("DepartID")));
}

// Returns the ValueOrder of the dictionary entry whose item id and text match;
// staffImportKeepsGoodRows expects the imported title to be stored as this number.
int dictionaryValue(const Database &db, int itemId, const QString &text)
{
    return Sql::scalar(db, QStringLiteral("SELECT ValueOrder FROM SBItemValue WHERE ItemID = ? AND SBValues = ?"),
                       {itemId, text}).toInt();
}

// The seeded staff mapping, ticked for every item on columns A.. in order.
QList<ImportItem> staffMapping(const Database &db)
{
    // Each item is ticked and given the column at its position: item 0 gets A and item 2 gets C. A
    // sheet whose columns follow the mapping order therefore feeds every field, and the eleven
    // seeded items reach column K.
    QList<ImportItem> items = loadMapping(db, QStringLiteral("DepartPeson"));
    for (int i = 0; i < items.size(); ++i) {
        items[i].msgflag = true;
        items[i].LExcel = QString(QChar(u'A' + i));
    }
    return items;
}

} // namespace

// Each private slot is one test; m_dir keeps the written workbooks for the whole run, while m_db
// is replaced before every test by init.
class TestSpreadsheetImport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Database m_db;

    // Writes a two-sheet workbook with the given rows on the named sheet at index 0 and a one-cell
    // Sheet2 behind it, which gives the screen tests a second sheet to switch to. A failed write
    // only warns, so the returned path then fails later, at open.
    QString xlsx(const QString &name, const QVector<QVariantList> &rows, const QString &sheet = QStringLiteral("人员"))
    {
        const QString file = m_dir.filePath(name);
        if (!writeXlsx(file, {{sheet, rows}, {QStringLiteral("Sheet2"), {{s("x")}}}})) qWarning() << "cannot write" << file;
        return file;
    }

private slots:
    // Registers the staff importer once, ahead of every test.
    void initTestCase() { StaffImport::registerImporter(); }
    void init()
    {
        // A fresh database per test keeps mappings, staff and log rows written by one test out of
        // the next.
        m_db = TestDb::fresh();
        TestDb::installDataModule(m_db, QStringLiteral("ADMIN"));
    }

    void mappingOfStaff()
    {
        // The seeded staff mapping has these eleven fields in this order. The positions matter
        // because staffMapping assigns columns by index, and other tests address items by number,
        // such as 8 for C_duty.
        const QList<ImportItem> items = loadMapping(m_db, QStringLiteral("DepartPeson"));
        QStringList fields;
        for (const auto &it : items) fields << it.LField;
        QCOMPARE(fields, QStringList({"C_code", "C_name", "DepartID", "C_sex", "C_addtel", "C_sfnumber", "DT_birthday",
                                      "C_dutyS", "C_duty", "OnWorkDate", "C_sremark"}));
        QCOMPARE(items.at(0).LTypeName, QStringLiteral("字符类型"));
        QCOMPARE(items.at(6).LTypeName, QStringLiteral("日期类型"));
        // The first staff item is not flagged as a document-number key, which matches the staff
        // screen hiding its duplicate group.
        QCOMPARE(items.at(0).ZDCodeFlag, 0);
        // An unknown table gives an empty list rather than an error.
        QVERIFY(loadMapping(m_db, QStringLiteral("NoSuchTable")).isEmpty());
    }

    void typeNames_data()
    {
        // Each row pairs a type number with the name typeName gives for it; the same number stored
        // as LType must load with the same LTypeName.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << QStringLiteral("字符类型");
        QTest::newRow("2") << 2 << QStringLiteral("金额类型");
        QTest::newRow("5") << 5 << QStringLiteral("服务人员类型");
        QTest::newRow("9") << 9 << QStringLiteral("单号");
    }
    void typeNames()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QCOMPARE(typeName(type), name);
        // The grid's text comes from the database and agrees.
        Sql::exec(m_db, QStringLiteral("INSERT INTO ExcelInsertList (TableName, PX, LCaption, LType) VALUES ('T', 1, 'x', ?)"), {type});
        // Table 'T' has no other mapping rows in a fresh database, so value(0) is the row just
        // inserted; if nothing loaded, value() gives a default item whose empty name fails the
        // comparison.
        QCOMPARE(loadMapping(m_db, QStringLiteral("T")).value(0).LTypeName, name);
    }

    void convert_data()
    {
        // Cells are given both as text and as typed values such as double and QDate, as a sheet
        // can hold either.
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QVariant>("expected");   // invalid: refused
        // A double holding a whole number becomes its digits with no exponent or fraction, so an
        // eleven-digit phone number keeps every digit.
        QTest::newRow("text of a whole number") << int(Text) << QVariant(13800138000.0) << QVariant(QStringLiteral("13800138000"));
        QTest::newRow("text of a date") << int(Text) << QVariant(QDate(2024, 1, 2)) << QVariant(QStringLiteral("2024-01-02"));
        // Grouping commas are dropped, so "1,234.5" reads as 1234.5.
        QTest::newRow("number text") << int(Number) << s("1,234.5") << QVariant(1234.5);
        QTest::newRow("number refused") << int(Number) << s("十二") << QVariant();
        // The two money rows fix the unit: 12.345 gives 123450 units and 0.1 gives 1000, so one
        // unit is a ten-thousandth. Blanks around the text are trimmed first.
        QTest::newRow("money text") << int(MoneyType) << s(" 12.345 ") << QVariant::fromValue(Money::fromUnits(123450));
        QTest::newRow("money cell") << int(MoneyType) << QVariant(0.1) << QVariant::fromValue(Money::fromUnits(1000));
        // Text after the digits makes the whole value refused rather than cut off.
        QTest::newRow("money refused") << int(MoneyType) << s("12元") << QVariant();
        QTest::newRow("date dashes") << int(DateType) << s("2024-03-01") << QVariant(QDate(2024, 3, 1));
        // Dates accept dashes, slashes, dots and the year-month-day characters, with or without
        // leading zeros; a time after the date makes the result a QDateTime.
        QTest::newRow("date slashes") << int(DateType) << s("2024/3/1") << QVariant(QDate(2024, 3, 1));
        QTest::newRow("date and time") << int(DateType) << s("2024-03-01 08:05")
                                       << QVariant(QDateTime(QDate(2024, 3, 1), QTime(8, 5)));
        QTest::newRow("date with dots") << int(DateType) << s("2024.3.1") << QVariant(QDate(2024, 3, 1));
        QTest::newRow("date in Chinese with time") << int(DateType) << s("2024年3月1日 8:05")
                                                   << QVariant(QDateTime(QDate(2024, 3, 1), QTime(8, 5)));
        QTest::newRow("date cell") << int(DateType) << QVariant(QDate(2024, 3, 1)) << QVariant(QDate(2024, 3, 1));
        // A bare number for a date is read as a spreadsheet serial day: 45000 falls on 2023-03-15,
        // as serialDates in the reader tests also expects.
        QTest::newRow("serial number") << int(DateType) << QVariant(45000.0) << QVariant(QDate(2023, 3, 15));
        // Month 13 and day 45 are refused, not rolled over into a later date.
        QTest::newRow("date refused") << int(DateType) << s("2024-13-45") << QVariant();
        // A document number is kept as text with the surrounding blanks trimmed.
        QTest::newRow("document number") << int(DocNumber) << s(" ZL001 ") << QVariant(QStringLiteral("ZL001"));
    }
    void convert()
    {
        QFETCH(int, type);
        QFETCH(QVariant, cell);
        QFETCH(QVariant, expected);
        QString error;
        // On refusal convert returns an invalid variant and writes the reason into error; on
        // success error stays empty.
        const QVariant v = SpreadsheetImport::convert(m_db, DataType(type), cell, &error);
        if (!expected.isValid()) {
            QVERIFY(!v.isValid());
            QVERIFY(!error.isEmpty());
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Money results are unwrapped and compared as Money; every other result is compared as a
        // QVariant.
        if (expected.userType() == qMetaTypeId<Money>()) QCOMPARE(v.value<Money>(), expected.value<Money>());
        else QCOMPARE(v, expected);
    }

    void convertStaffByCodeOrName()
    {
        // Three staff share department D1, and P2 and P3 are both named 李四, so a lookup by that
        // name finds two people.
        const int d = addDepartment(m_db, QStringLiteral("D1"), QStringLiteral("总店"));
        for (const auto &[code, name] : {std::pair{"P1", "王五"}, {"P2", "李四"}, {"P3", "李四"}}) {
            StaffService::StaffRecord r;
            r.C_code = QLatin1String(code);
            r.C_name = QString::fromUtf8(name);
            r.DepartID = d;
            StaffService::save(m_db, r, StaffService::Mode::New, {}, QStringLiteral("ADMIN"));
        }
        QString error;
        // A staff cell may hold a code or a name, and both resolve to the staff code: P2 by its
        // code, and P1 through the unique name 王五, for the service-staff type too.
        QCOMPARE(SpreadsheetImport::convert(m_db, Staff, s("P2"), &error), QVariant(QStringLiteral("P2")));
        QCOMPARE(SpreadsheetImport::convert(m_db, ServiceStaff, s("王五"), &error), QVariant(QStringLiteral("P1")));
        QVERIFY(error.isEmpty());
        QVERIFY(!SpreadsheetImport::convert(m_db, Staff, s("李四"), &error).isValid());   // two people of that name
        // The ambiguous-name error names 人员编号, the staff code caption.
        QVERIFY(error.contains(QStringLiteral("人员编号")));
        // A name that matches nobody is refused as well.
        QVERIFY(!SpreadsheetImport::convert(m_db, Staff, s("赵六"), &error).isValid());
    }

    void checkRunRefuses_data()
    {
        // Each row gives one item captioned 人员编号 and a row range to checkRun; the expected text is
        // the refusal, or empty when the run may go ahead.
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing ticked") << "A" << false << 2 << 5 << QStringLiteral("请勾选要导入的内容并选择对应列！");
        QTest::newRow("no column") << "" << true << 2 << 5 << QStringLiteral("请勾选要导入的内容并选择对应列！");
        // A column text containing a digit is refused, and the message quotes both the caption and
        // the text.
        QTest::newRow("bad column") << "A1" << true << 2 << 5 << QStringLiteral("“人员编号”的对应列“A1”不是有效的列！");
        // An end row of 0 counts as not entered.
        QTest::newRow("no end row") << "A" << true << 2 << 0 << QStringLiteral("请输入导入起始行和导入终止行！");
        // Start 6 after end 5 is refused; the last row shows that a start equal to the end and a
        // lower-case column "a" both pass.
        QTest::newRow("start after end") << "A" << true << 6 << 5 << QStringLiteral("导入起始行不能大于导入终止行！");
        QTest::newRow("fine") << "a" << true << 5 << 5 << QString();
    }
    void checkRunRefuses()
    {
        QFETCH(QString, column);
        QFETCH(bool, ticked);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, message);
        ImportItem it;
        it.LCaption = QStringLiteral("人员编号");
        it.LExcel = column;
        it.msgflag = ticked;
        QCOMPARE(checkRun({it}, first, last), message);
    }

    // "保存设置" keeps the ticks and columns; changes not saved are gone
    // when the screen is opened again.
    void mappingSaveRoundTrip()
    {
        // Records the messages the forms show during this test, so the save confirmation can be
        // checked.
        MessageRecorder messages;
        const QList<ImportItem> seeded = loadMapping(m_db, QStringLiteral("DepartPeson"));
        {
            // The first form unticks every item and sets item 0's column to lower-case z, which
            // comes back upper-cased; reject must then discard both changes.
            TFrmExcelInsertList form(QStringLiteral("DepartPeson"), QStringLiteral("人员资料导入"), 0);
            form.btnNoneClick();
            form.setColumn(0, QStringLiteral("z"));
            QVERIFY(!form.items().at(0).msgflag);
            QCOMPARE(form.items().at(0).LExcel, QStringLiteral("Z"));
            form.reject();
        }
        {
            // A second form reloads from the database and must match the seeded ticks and columns
            // item by item.
            TFrmExcelInsertList form(QStringLiteral("DepartPeson"), QStringLiteral("人员资料导入"), 0);
            QCOMPARE(form.items().size(), seeded.size());
            for (int i = 0; i < seeded.size(); ++i) {
                QCOMPARE(form.items().at(i).msgflag, seeded.at(i).msgflag);
                QCOMPARE(form.items().at(i).LExcel, seeded.at(i).LExcel);
            }
            // Tick all, untick item 1 and give item 2 the column "ab"; saving writes ticks and
            // columns back to ExcelInsertList.
            form.btnAllClick();
            form.toggleTick(1);
            form.setColumn(2, QStringLiteral("ab"));
            form.btnSaveSetClick();
            QVERIFY(messages.saw(QStringLiteral("保存成功")));
        }
        const QList<ImportItem> saved = loadMapping(m_db, QStringLiteral("DepartPeson"));
        // After the save every item but item 1 is ticked, item 2 reads AB, and item 0 keeps its
        // seeded column because it was not touched.
        for (int i = 0; i < saved.size(); ++i) QCOMPARE(saved.at(i).msgflag, i != 1);
        QCOMPARE(saved.at(2).LExcel, QStringLiteral("AB"));
        QCOMPARE(saved.at(0).LExcel, seeded.at(0).LExcel);

        TFrmExcelInsertList form(QStringLiteral("DepartPeson"), QStringLiteral("人员资料导入"), 0);
        // btnInitColsClick clears every column on screen, and the save that follows empties them
        // in the database too.
        form.btnInitColsClick();
        for (const auto &it : form.items()) QVERIFY(it.LExcel.isEmpty());
        form.btnSaveSetClick();
        for (const auto &it : loadMapping(m_db, QStringLiteral("DepartPeson"))) QVERIFY(it.LExcel.isEmpty());
    }

    void rowFieldsTakeDigitsOnly()
    {
        TFrmExcelInsertList form(QStringLiteral("DepartPeson"), QStringLiteral("人员资料导入"), 0);
        // The start row defaults to 2.
        QCOMPARE(form.edtStart->text(), QStringLiteral("2"));
        for (QLineEdit *e : {form.edtStart, form.edtEnd}) {
            e->clear();
            // Letters, signs and blanks typed into either row field are dropped, so "1a-2+b3 ."
            // leaves 123.
            QTest::keyClicks(e, QStringLiteral("1a-2+b3 ."));
            QCOMPARE(e->text(), QStringLiteral("123"));
        }
    }

    void groupsShownByTable()
    {
        // With 1 as the last constructor argument the update choice starts checked; the staff
        // table gets the mode group but not the duplicate group.
        TFrmExcelInsertList staff(QStringLiteral("DepartPeson"), QStringLiteral("人员资料导入"), 1);
        QVERIFY(staff.grpDuplicate->isHidden());
        QVERIFY(!staff.grpMode->isHidden());
        QVERIFY(staff.rbUpdate->isChecked());
        // A table whose first item is keyed by a document number offers the duplicate choice.
        Sql::exec(m_db, QStringLiteral("DELETE FROM ExcelInsertList WHERE TableName = 'CustomInfo_Hmd'"));
        Sql::exec(m_db, QStringLiteral("INSERT INTO ExcelInsertList (TableName, PX, LCaption, ZDCodeFlag) "
                                       "VALUES ('CustomInfo_Hmd', 1, '单号', 1)"));
        TFrmExcelInsertList black(QStringLiteral("CustomInfo_Hmd"), QStringLiteral("黑名单导入"), 0);
        QVERIFY(!black.grpDuplicate->isHidden());
        // For such a table skipping duplicates is the default, and the mode group is hidden.
        QVERIFY(black.rbDupSkip->isChecked());
        QVERIFY(black.grpMode->isHidden());
    }

    // Enter in the path field opens the workbook once; the file dialog
    // allows opening it again. The sheet's used range sets the end row and
    // the column letters on offer.
    void openingTheWorkbook()
    {
        // A 28-column first row plus four one-cell rows give a used range of 5 rows by 28 columns,
        // so the end row becomes 5 and the column choices run from A to AB.
        QVariantList wide;
        for (int c = 0; c < 28; ++c) wide << QVariant(c + 1);
        const QString file = xlsx(QStringLiteral("wide.xlsx"), {wide, {1}, {2}, {3}, {4}});
        TFrmExcelInsertList form(QStringLiteral("DepartPeson"), QStringLiteral("人员资料导入"), 0);
        // The form is shown and the field focused so that the Return key press reaches edtPath.
        form.show();
        form.edtPath->setFocus();
        form.edtPath->setText(file);
        QTest::keyClick(form.edtPath, Qt::Key_Return);
        QVERIFY(form.workbookOpen());
        QCOMPARE(form.cbSheet->count(), 2);
        QCOMPARE(form.cbSheet->itemText(0), QStringLiteral("人员"));
        QCOMPARE(form.edtEnd->text(), QStringLiteral("5"));
        QCOMPARE(form.columnChoices().size(), 28);
        QCOMPARE(form.columnChoices().first(), QStringLiteral("A"));
        QCOMPARE(form.columnChoices().last(), QStringLiteral("AB"));

        // Picking Sheet2, which holds a single cell, resets the end row to that sheet's one row.
        form.cbSheet->setCurrentIndex(1);
        QCOMPARE(form.edtEnd->text(), QStringLiteral("1"));
        form.edtPath->setFocus();
        // A second Return with the same path leaves the workbook alone; reopening would have reset
        // the sheet choice to index 0, as the check after btnPathClick shows.
        QTest::keyClick(form.edtPath, Qt::Key_Return);
        QCOMPARE(form.cbSheet->currentIndex(), 1);   // not opened a second time

        // chooseFile is the hook btnPathClick asks for a path. After it answers, the workbook
        // stays closed until Return opens it again at sheet 0.
        form.chooseFile = [&](QWidget *) { return file; };
        form.btnPathClick();
        QVERIFY(!form.workbookOpen());
        QTest::keyClick(form.edtPath, Qt::Key_Return);
        QVERIFY(form.workbookOpen());
        QCOMPARE(form.cbSheet->currentIndex(), 0);

        // An empty answer clears the path, and Return then opens nothing.
        form.chooseFile = [](QWidget *) { return QString(); };
        form.btnPathClick();
        QVERIFY(form.edtPath->text().isEmpty());
        QTest::keyClick(form.edtPath, Qt::Key_Return);
        QVERIFY(!form.workbookOpen());
        form.reject();
    }

    void oldXlsIsExplained()
    {
        MessageRecorder messages;
        // Writes a short .xls file from fixed bytes; openWorkbook must refuse it and show the
        // message asking the user to save it as .xlsx or .csv.
        QFile f(m_dir.filePath(QStringLiteral("old.xls")));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromHex("d0cf11e0a1b11ae1"));
        f.close();
        TFrmExcelInsertList form(QStringLiteral("DepartPeson"), QStringLiteral("人员资料导入"), 0);
        form.edtPath->setText(f.fileName());
        form.openWorkbook();
        QVERIFY(!form.workbookOpen());
        QVERIFY(messages.saw(QStringLiteral("不支持旧版 .xls 文件，请另存为 .xlsx 或 .csv 后导入。")));
    }

    // Good rows are kept; a duplicate code, a bad date and an unknown
    // department are reported by row and leave nothing behind.
    void staffImportKeepsGoodRows()
    {
        // Sheet rows from 1: a header; S901 with every field; S902 keyed by the department code
        // D02; a repeat of S901; a bad birth date; an empty row; an unknown department; and a sex
        // cell the import refuses. Row 9 does not exist.
        const int shop = addDepartment(m_db, QStringLiteral("D01"), QStringLiteral("总店"));
        const int branch = addDepartment(m_db, QStringLiteral("D02"), QStringLiteral("东门店"));
        const QString file = xlsx(QStringLiteral("staff.xlsx"), {
            {s("人员编号"), s("姓名"), s("部门"), s("性别"), s("电话"), s("证件"), s("出生日期"), s("职位"), s("职称"), s("入职日期"), s("备注")},
            {s("S901"), s("张三"), s("总店"), s("女"), 13800138000.0, s("110101199005060011"), s("1990-05-06"), s("店长"), QVariant(),
             QDate(2024, 3, 1), s("导入")},
            {s("S902"), s("李四"), s("D02"), QVariant(), s("0755-1234"), QVariant(), QDate(1985, 1, 31)},
            {s("S901"), s("重复"), s("总店")},
            {s("S903"), s("王五"), s("总店"), QVariant(), QVariant(), QVariant(), s("1990-13-45")},
            {},
            {s("S904"), s("赵六"), s("火星店")},
            {s("S905"), s("钱七"), s("总店"), s("男女")},
        });
        SpreadsheetReader reader;
        QVERIFY(reader.open(file));
        Options options;
        options.userId = QStringLiteral("ADMIN");
        QList<int> seen;
        // Rows 2 to 9 make eight rows, so the progress callback checks the total by answering true
        // only while it is 8. A false answer would cancel the run, as cancelKeepsWhatWasImported
        // shows.
        const Result result = run(m_db, reader, 0, QStringLiteral("DepartPeson"), staffMapping(m_db), 2, 9, options,
                                  [&](int done, int total) {
                                      seen << done;
                                      return total == 8;
                                  });
        // Rows 2 and 3 import; rows 4, 5, 7 and 8 fail.
        QCOMPARE(result.imported, 2);
        QCOMPARE(result.failed, 4);
        QCOMPARE(result.skipped, 2);   // the blank row and the empty row 9
        QVERIFY(!result.cancelled);
        QCOMPARE(result.errors.size(), 4);
        // Errors come in row order, each prefixed with "第 N 行：" and then the reason.
        QVERIFY(result.errors.at(0).startsWith(QStringLiteral("第 4 行：")));
        QVERIFY(result.errors.at(0).contains(QStringLiteral("人员编号不能相同")));
        QCOMPARE(result.errors.at(1), QStringLiteral("第 5 行：出生日期：“1990-13-45”不是有效的日期"));
        QCOMPARE(result.errors.at(2), QStringLiteral("第 7 行：部门“火星店”不存在"));
        QVERIFY(result.errors.at(3).startsWith(QStringLiteral("第 8 行：性别")));
        // The summary carries the three counts and every error line.
        QVERIFY(result.summary().contains(QStringLiteral("成功导入 2 行，跳过 2 行，失败 4 行。")));
        QVERIFY(result.summary().contains(result.errors.at(2)));
        QVERIFY(!seen.isEmpty());

        const auto a = StaffService::load(m_db, QStringLiteral("S901"));
        QVERIFY(a);
        // Every mapped field of row 2 is stored: the numeric phone as its digits, the text birth
        // date as a QDate, and the title as its dictionary ValueOrder under item 2.
        QCOMPARE(a->C_name, QStringLiteral("张三"));
        QCOMPARE(a->DepartID, shop);
        QCOMPARE(a->C_sex, QStringLiteral("女"));
        QCOMPARE(a->C_addtel, QStringLiteral("13800138000"));
        QCOMPARE(a->C_sfnumber, QStringLiteral("110101199005060011"));
        QCOMPARE(a->DT_birthday, QDate(1990, 5, 6));
        QCOMPARE(a->C_dutyS, std::optional<int>(dictionaryValue(m_db, 2, QStringLiteral("店长"))));
        QCOMPARE(a->OnWorkDate, QDate(2024, 3, 1));
        QCOMPARE(a->C_sremark, QStringLiteral("导入"));
        // I_signed is set on imported staff though no item of the mapping names it.
        QVERIFY(a->I_signed);
        const auto b = StaffService::load(m_db, QStringLiteral("S902"));
        QVERIFY(b);
        QCOMPARE(b->DepartID, branch);
        // Row 3's blank sex is stored as 男.
        QCOMPARE(b->C_sex, QStringLiteral("男"));
        QCOMPARE(b->DT_birthday, QDate(1985, 1, 31));
        QCOMPARE(b->OnWorkDate, m_db.serverNow().date());   // no hire date: the day of the import
        // Failed rows leave no staff record behind.
        QCOMPARE(Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM DepartPeson WHERE C_code IN ('S903','S904','S905')")).toInt(), 0);
    }

    // SQLite keeps any length: values longer than their column are refused
    // row by row, naming the item; characters count as PostgreSQL counts them.
    void staffImportRefusesOverlongValues()
    {
        // Only 姓名, limited to 50, and 人员编号, limited to 30, are exceeded here; row 1 is a header
        // and rows 2 to 6 are read.
        addDepartment(m_db, QStringLiteral("D01"), QStringLiteral("总店"));
        const QString rare = QString::fromUcs4(U"\U00020000");   // one character, two UTF-16 units
        const QString file = xlsx(QStringLiteral("long.xlsx"), {
            {s("人员编号"), s("姓名"), s("部门")},
            {s("S921"), QString(51, QChar(u'张')), s("总店")},
            {QString(31, QChar(u'S')), s("李四"), s("总店")},
            {s("S923"), rare.repeated(50), s("总店")},
            {s("S924"), QString(32767, QChar(u'x')), s("总店")},   // the most a cell holds
            {s("S925"), QString(50, QChar(u'王')), s("总店")},
        });
        SpreadsheetReader reader;
        QVERIFY(reader.open(file));
        Options options;
        options.userId = QStringLiteral("ADMIN");
        // Row 2 has 51 name characters and fails; row 3 has a 31-character code and fails; row 4's
        // fifty two-unit characters count as 50 and pass; row 5 has 32767 and fails; row 6 has
        // exactly 50 and passes.
        const Result result = run(m_db, reader, 0, QStringLiteral("DepartPeson"), staffMapping(m_db), 2, 6, options);
        QCOMPARE(result.imported, 2);
        QCOMPARE(result.failed, 3);
        QCOMPARE(result.errors, (QStringList{QStringLiteral("第 2 行：姓名长度不能超过50个字符!"),
                                             QStringLiteral("第 3 行：人员编号长度不能超过30个字符!"),
                                             QStringLiteral("第 5 行：姓名长度不能超过50个字符!")}));
        // The rare-character name is stored whole, all 100 UTF-16 units.
        QCOMPARE(StaffService::load(m_db, QStringLiteral("S923"))->C_name, rare.repeated(50));
        QCOMPARE(StaffService::load(m_db, QStringLiteral("S925"))->C_name, QString(50, QChar(u'王')));
        // Neither refused row of staff is stored.
        QCOMPARE(Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM DepartPeson WHERE C_code IN ('S921', 'S924')")).toInt(), 0);
    }

    void staffImportUpdatesByCode()
    {
        // S1 exists beforehand with a phone, a remark and a hire date, so the update can be
        // checked for what it keeps and what it replaces.
        const int shop = addDepartment(m_db, QStringLiteral("D01"), QStringLiteral("总店"));
        const int branch = addDepartment(m_db, QStringLiteral("D02"), QStringLiteral("东门店"));
        StaffService::StaffRecord r;
        r.C_code = QStringLiteral("S1");
        r.C_name = QStringLiteral("张三");
        r.DepartID = shop;
        r.C_addtel = QStringLiteral("111");
        r.C_sremark = QStringLiteral("留着");
        r.OnWorkDate = QDate(2020, 1, 1);
        StaffService::save(m_db, r, StaffService::Mode::New, {}, QStringLiteral("ADMIN"));

        // There is no header row. Row 1 gives S1 a new department, phone 222 and the title 工程师 in
        // column I; row 2 names a code not on file.
        const QString file = xlsx(QStringLiteral("update.xlsx"), {
            {s("S1"), QVariant(), s("东门店"), QVariant(), s("222"), QVariant(), QVariant(), QVariant(), s("工程师")},
            {s("S404"), s("无此人")},
        });
        SpreadsheetReader reader;
        QVERIFY(reader.open(file));
        Options options;
        // In update mode rows are matched to existing staff by code; an unknown code is an error,
        // not a new record.
        options.mode = Mode::Update;
        options.userId = QStringLiteral("ADMIN");
        QList<ImportItem> items = staffMapping(m_db);
        const Result missingTitle = run(m_db, reader, 0, QStringLiteral("DepartPeson"), items, 1, 2, options);
        QCOMPARE(missingTitle.imported, 0);   // "工程师" is not a title of the dictionary
        QVERIFY(missingTitle.errors.at(0).contains(QStringLiteral("职称“工程师”不在数据字典中")));
        QVERIFY(missingTitle.errors.at(1).contains(QStringLiteral("人员编号“S404”不存在")));

        items[8].msgflag = false;   // leave the title out
        const Result result = run(m_db, reader, 0, QStringLiteral("DepartPeson"), items, 1, 2, options);
        QCOMPARE(result.imported, 1);
        QCOMPARE(result.failed, 1);
        const auto after = StaffService::load(m_db, QStringLiteral("S1"));
        QCOMPARE(after->C_name, QStringLiteral("张三"));      // blank cells leave fields alone
        QCOMPARE(after->C_addtel, QStringLiteral("222"));
        QCOMPARE(after->C_sremark, QStringLiteral("留着"));
        QCOMPARE(after->OnWorkDate, QDate(2020, 1, 1));
        QCOMPARE(after->DepartID, branch);
    }

    // The administrator's id in any letter case is reported by row and
    // skipped; the other rows are imported.
    void staffImportRefusesTheAdministratorsCode()
    {
        addDepartment(m_db, QStringLiteral("D01"), QStringLiteral("总店"));
        // The three refused codes differ from ADMIN only in letter case and surrounding blanks.
        const QString file = xlsx(QStringLiteral("admin.xlsx"), {
            {s("admin"), s("冒充一"), s("总店")},
            {s("Admin"), s("冒充二"), s("总店")},
            {s(" admin "), s("冒充三"), s("总店")},
            {s("S1"), s("张三"), s("总店")},
        });
        SpreadsheetReader reader;
        QVERIFY(reader.open(file));
        Options options;
        options.userId = QStringLiteral("ADMIN");
        const Result result = run(m_db, reader, 0, QStringLiteral("DepartPeson"), staffMapping(m_db), 1, 4, options);
        QCOMPARE(result.imported, 1);
        QCOMPARE(result.failed, 3);
        QCOMPARE(result.errors.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(result.errors.at(i).startsWith(QStringLiteral("第 %1 行：").arg(i + 1)), qPrintable(result.errors.at(i)));
            QVERIFY2(result.errors.at(i).contains(QStringLiteral("ADMIN是系统管理员专用的编号")), qPrintable(result.errors.at(i)));
        }
        // Only S1 reaches DepartPeson, and the user table still has a single ADMIN in any case.
        QCOMPARE(Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM DepartPeson")).toInt(), 1);
        QCOMPARE(Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user WHERE UPPER(C_userid) = 'ADMIN'")).toInt(), 1);
    }

    void cancelKeepsWhatWasImported()
    {
        addDepartment(m_db, QStringLiteral("D01"), QStringLiteral("总店"));
        // Six valid rows, C1 to C6, with no header.
        QVector<QVariantList> rows;
        for (int i = 1; i <= 6; ++i) rows << QVariantList{QStringLiteral("C%1").arg(i), QStringLiteral("人%1").arg(i), s("总店")};
        SpreadsheetReader reader;
        QVERIFY(reader.open(xlsx(QStringLiteral("cancel.xlsx"), rows)));
        Options options;
        options.userId = QStringLiteral("ADMIN");
        const Result result = run(m_db, reader, 0, QStringLiteral("DepartPeson"), staffMapping(m_db), 1, 6, options,
                                  [](int done, int) { return done < 3; });
        QVERIFY(result.cancelled);
        QCOMPARE(result.imported, 3);
        QCOMPARE(Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM DepartPeson WHERE C_code LIKE 'C%'")).toInt(), 3);
        // A cancelled run's summary opens with 导入已取消.
        QVERIFY(result.summary().startsWith(QStringLiteral("导入已取消。")));
    }

    // The screen runs the import with the ticks on screen, saved or not.
    void screenRunsTheImport()
    {
        MessageRecorder messages;
        addDepartment(m_db, QStringLiteral("D01"), QStringLiteral("总店"));
        // A header row and one good row: the default start row 2 passes over the header, and
        // opening the workbook sets the end row to 2.
        const QString file = xlsx(QStringLiteral("screen.xlsx"), {{s("编号"), s("姓名"), s("部门")}, {s("T1"), s("孙八"), s("总店")}});
        TFrmExcelInsertList form(QStringLiteral("DepartPeson"), QStringLiteral("人员资料导入"), 0);
        // Importing before any workbook is open shows the message asking to choose a file first.
        form.btnImportClick();
        QVERIFY(messages.saw(QStringLiteral("请先选择要导入的文件！")));
        form.edtPath->setText(file);
        form.openWorkbook();
        form.btnNoneClick();
        // Items 0 to 2 are the code, name and department fields of the seeded mapping.
        for (int i = 0; i < 3; ++i) form.toggleTick(i);
        form.btnImportClick();
        QCOMPARE(form.lastResult().imported, 1);
        QVERIFY(messages.texts().last().startsWith(QStringLiteral("导入完成。成功导入 1 行")));
        QVERIFY(StaffService::load(m_db, QStringLiteral("T1")));
        // The progress bar ends at its maximum after the run.
        QCOMPARE(form.progress->value(), form.progress->maximum());
        form.reject();
    }

    // A sheet that goes past the reader's limits on its last row imports
    // nothing, not even the good rows before it; the screen says why when
    // the sheet is chosen and again at "执行导入".
    void fileBeyondTheLimitsImportsNothing()
    {
        MessageRecorder messages;
        addDepartment(m_db, QStringLiteral("D01"), QStringLiteral("总店"));
        // Builds one inline-string cell with an explicit reference for the raw sheet XML.
        const auto cell = [](const char *ref, const char *text) {
            return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
        };
        const QString file = m_dir.filePath(QStringLiteral("hostile.xlsx"));
        // Rows 1 and 2 are valid staff; row 3 puts a cell at XFE, one column past XFD, the last of
        // 16384.
        QVERIFY(writeRawXlsx(file, "<worksheet><sheetData>"
                                   "<row r=\"1\">" + cell("A1", "H1") + cell("B1", "好人") + cell("C1", "总店") + "</row>"
                                   "<row r=\"2\">" + cell("A2", "H2") + cell("B2", "好人") + cell("C2", "总店") + "</row>"
                                   "<row r=\"3\">" + cell("A3", "H3") + cell("XFE3", "x") + "</row>"
                                   "</sheetData></worksheet>"));
        const QString refusal = QStringLiteral("第 3 行列数过多，无法导入（超过 16384 列）。");
        const QString countSql = QStringLiteral("SELECT COUNT(*) FROM DepartPeson WHERE C_code LIKE 'H%'");

        SpreadsheetReader reader;
        QVERIFY(reader.open(file));
        Options options;
        options.userId = QStringLiteral("ADMIN");
        // run throws RuleError with the reader's message instead of returning a Result, and rows 1
        // and 2 are not written either.
        try {
            run(m_db, reader, 0, QStringLiteral("DepartPeson"), staffMapping(m_db), 1, 3, options);
            QFAIL("the run was not refused");
        } catch (const RuleError &e) {
            QCOMPARE(e.message(), refusal);
        }
        QCOMPARE(Sql::scalar(m_db, countSql).toInt(), 0);

        TFrmExcelInsertList form(QStringLiteral("DepartPeson"), QStringLiteral("人员资料导入"), 0);
        form.edtPath->setText(file);
        // Opening the workbook already reads the sheet and shows the refusal.
        form.openWorkbook();
        QCOMPARE(messages.texts().last(), refusal);
        form.btnNoneClick();
        for (int i = 0; i < 3; ++i) form.toggleTick(i);
        form.edtStart->setText(QStringLiteral("1"));
        form.edtEnd->setText(QStringLiteral("3"));
        // btnImportClick adds exactly one message, the same refusal, and no import summary.
        const qsizetype shown = messages.shown.size();
        form.btnImportClick();
        QCOMPARE(messages.shown.size(), shown + 1);
        QCOMPARE(messages.texts().last(), refusal);
        QCOMPARE(Sql::scalar(m_db, countSql).toInt(), 0);
        form.reject();
    }

    void updateModeNeedsTheBasicDataRight()
    {
        MessageRecorder messages;
        addDepartment(m_db, QStringLiteral("D01"), QStringLiteral("总店"));
        const QString file = xlsx(QStringLiteral("update.xlsx"), {{s("编号"), s("姓名"), s("部门")}, {s("T1"), s("孙八"), s("总店")}});
        // The user becomes Z01 without the right to edit base data; the form opens in update mode,
        // and the import is refused with a message about that right before any row is stored.
        DM_data->UserId = QStringLiteral("Z01");
        DM_data->CanEditBase = false;
        TFrmExcelInsertList form(QStringLiteral("DepartPeson"), QStringLiteral("人员资料导入"), 1);
        form.edtPath->setText(file);
        form.openWorkbook();
        form.btnNoneClick();
        for (int i = 0; i < 3; ++i) form.toggleTick(i);
        form.btnImportClick();
        QCOMPARE(messages.texts().last(), QStringLiteral("没有修改基础资料权限！"));
        QCOMPARE(form.lastResult().imported, 0);
        form.reject();
    }

    void logsOpeningAndClosing()
    {
        {
            // Opening and closing the form each write a z_sys_log row under the menu that the
            // window title names: 进入 or 退出 followed by that name.
            TFrmExcelInsertList form(QStringLiteral("DepartPeson"), QStringLiteral("人员资料导入"), 0);
            QCOMPARE(form.windowTitle(), QStringLiteral("人员资料导入"));
            form.show();
            form.reject();
        }
        QStringList lines;
        for (const QSqlRecord &r : Sql::rows(m_db, QStringLiteral("SELECT c_remarks FROM z_sys_log WHERE c_menu = ? ORDER BY 1"),
                                             {QStringLiteral("人员资料导入")}))
            lines << r.value(0).toString();
        // Sorting in QString order makes the comparison independent of how the database orders the
        // two texts.
        lines.sort();
        QCOMPARE(lines, QStringList({QStringLiteral("进入人员资料导入"), QStringLiteral("退出人员资料导入")}));
    }
};

// QTEST_MAIN creates the application object that the widget tests need.
QTEST_MAIN(TestSpreadsheetImport)
#include "tst_spreadsheetimport.moc"
