/*
 * Runs the rental-order spreadsheet import end to end. Each test writes rows to an xlsx file,
 * reads it back with SpreadsheetReader and feeds it to SpreadsheetImport::run with the CarRepInfo
 * mapping, then checks the Result counts and error texts and reads the stored orders back. Fixture
 * registers the rental importer and seeds one store, three staff and the existing order ZL-OLD
 * before any run. order lays out one sheet row in the mapping's column order, and adding builds
 * the options for adding rows.
 */
#include "TestDb.h"
#include "../ui/XlsxFixture.h"

#include "core/SpreadsheetImport.h"
#include "core/SpreadsheetReader.h"
#include "db/Sql.h"
#include "rental/RentalImport.h"
#include "ui/FrmExcelInsertList.h"

#include <QGroupBox>
#include <QRadioButton>

#include <QTemporaryDir>
#include <QtTest>

using namespace SpreadsheetImport;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }
QVariant v(const char *t) { return QString::fromUtf8(t); }

// Two staff share the name 同名, so a lookup by that name is ambiguous. ZL-OLD already has 20 of its
// 60 paid, which updateByNumber relies on for the owed amount.
struct Fixture {
    Database db = TestDb::fresh();
    QTemporaryDir dir;

    Fixture()
    {
        RentalImport::registerImporter();
        Sql::exec(db, QStringLiteral("INSERT INTO Department (DepartID, DepartCode, DepartName, DepartFlag, Paths) VALUES (1, 'MD01', '城北门店', 0, ',1,')"));
        Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID) VALUES ('P01', '钱多多', 1)"));
        Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID) VALUES ('P02', '同名', 1)"));
        Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID) VALUES ('P03', '同名', 1)"));
        Sql::exec(db, QStringLiteral("INSERT INTO CarRepInfo (CarCode, DepartID, UserName, CarCPH, QixianType, CarBeginDate, CarEndDate, "
                                     "ZujinMoneys, SumMoneys, SumShoukMoney) VALUES ('ZL-OLD', 1, '老客户', '浙A009', '按天', ?, ?, 60, 60, 20)"),
                  {QDateTime(QDate(2024, 4, 1), QTime(9, 0)), QDateTime(QDate(2024, 4, 2), QTime(9, 0))});
    }
    ~Fixture() { db.close(); }

    // A sheet in the columns of the seeded items (A 单号 ... S 业务员), a title row first.
    Result run(const QVector<QVariantList> &rows, const Options &options, QList<ImportItem> items = {})
    {
        // With no items given, the seeded mapping is used; a caller passes its own list to change
        // which items take part.
        if (items.isEmpty()) items = loadMapping(db, QStringLiteral("CarRepInfo"));
        // The counter gives each run its own file in the temporary directory.
        const QString file = dir.filePath(QStringLiteral("orders%1.xlsx").arg(++files));
        // The title row is sheet row 1, so data rows run from 2 to all.size(); these are the row
        // numbers the error texts quote. A failed write or open returns an empty Result.
        QVector<QVariantList> all{{v("单号"), v("租赁日期"), v("门店")}};
        all += rows;
        if (!writeXlsx(file, {{QStringLiteral("Sheet1"), all}})) return {};
        SpreadsheetReader reader;
        if (!reader.open(file)) return {};
        return SpreadsheetImport::run(db, reader, 0, QStringLiteral("CarRepInfo"), items, 2, int(all.size()), options);
    }

    QVariant value(const QString &number, const char *column) const
    {
        // The column name is pasted into the SQL text while the number is bound, so only fixed
        // column names are passed here.
        return Sql::scalar(db, QStringLiteral("SELECT %1 FROM CarRepInfo WHERE CarCode = ?").arg(QString::fromLatin1(column)), {number});
    }
    int count(const QString &where = QStringLiteral("1 = 1")) const
    {
        return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarRepInfo WHERE ") + where).toInt();
    }
    int files = 0;
};

// One order row: number, order date, store, customer number, name, mobile,
// spare phone, identity type, identity number, address, plate, vehicle,
// mode, begin, end, unit price, rent, deposit, salesperson.
QVariantList order(const QVariant &number, const QVariant &begin, const QVariant &end, const QVariant &deposit = v("500"),
                   const QVariant &salesman = v("钱多多"), const QVariant &store = v("城北门店"), const QVariant &mode = v("按天"))
{
    // The mobile number is a floating-point cell and the rent carries a thousands separator; the
    // import still stores 13900001111 and 1200.5.
    return {number, QVariant(), store, v("KH01"), v("张三"), 13900001111.0, QVariant(), QVariant(), QVariant(), QVariant(),
            v("浙A001"), v("通勤车"), mode, begin, end, v("50"), v("1,200.50"), deposit, salesman};
}

// ADMIN ends up as the order's InputMan. Existing numbers are skipped unless another Duplicate
// choice is passed.
Options adding(Duplicate duplicate = Duplicate::Skip)
{
    Options o;
    o.userId = QStringLiteral("ADMIN");
    o.duplicate = duplicate;
    return o;
}

} // namespace

class TestRentalImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestDb::homeDir(); }

    void seededItems()
    {
        Fixture f;
        const QList<ImportItem> items = loadMapping(f.db, QStringLiteral("CarRepInfo"));
        // The mapping covers at least the 19 columns order lays out. Every mapped field must be
        // one the importer accepts, the same rule columnOutsideTheImportIsRefused exercises from
        // the other side.
        QVERIFY(items.size() >= 19);
        QCOMPARE(items.first().ZDCodeFlag, 1);
        for (const ImportItem &i : items) QVERIFY2(RentalImport::importableColumns().contains(i.LField), qPrintable(i.LField));
    }

    // The import screen offers the duplicate-number options for orders.
    void screenOffersDuplicateOptions()
    {
        Fixture f;
        // The window must list as many items as the mapping holds; skip and add are preselected.
        TestDb::installDataModule(f.db);
        TFrmExcelInsertList w(QStringLiteral("CarRepInfo"), u("租赁数据导入"), 0);
        QCOMPARE(w.items().size(), loadMapping(f.db, QStringLiteral("CarRepInfo")).size());
        QVERIFY(!w.grpDuplicate->isHidden());
        QVERIFY(w.rbDupSkip->isChecked());
        QVERIFY(!w.grpMode->isHidden());
        QVERIFY(w.rbAdd->isChecked());
    }

    // Text forms of a shop's sheet are converted; every bad row is reported
    // with its reason and skipped, the good ones are kept.
    void convertsAndRefusesRows()
    {
        Fixture f;
        // Sheet rows 2 and 4 import, row 3 matches ZL-OLD and is skipped, and rows 5 to 10 fail
        // with one error each, in row order. The table ends with ZL-OLD plus two orders.
        const Result r = f.run({
            order(QVariant(), v("2024/5/1 10:30"), v("2024年5月3日 10:30")),                       // 2 new number
            order(v("ZL-OLD"), v("2024-05-01"), v("2024-05-02")),                                   // 3 exists: skipped
            order(v("ZLX4"), QDate(2024, 5, 1), v("2024.5.2"), 1200.5, v("P01")),                   // 4 serial date, staff by code
            order(v("ZLX5"), v("2024-05-01"), v("2024-05-02"), v("500"), v("同名")),                 // 5 two staff of that name
            order(v("ZLX6"), v("2024-05-03"), v("2024-05-02")),                                     // 6 ends before it begins
            order(v("ZLX7"), v("2024-05-01"), v("2024-05-02"), v("abc")),                           // 7 not an amount
            order(v("ZLX8"), v("2024-05-01"), v("2024-05-02"), v("500"), v("钱多多"), v("火星门店")), // 8 unknown store
            order(v("ZLX9"), v("2024-05-01"), v("2024-05-02"), v("500"), v("钱多多"), v("城北门店"), v("包月")), // 9 unknown mode
            order(v("ZLX10"), v("31/12/2024"), v("2024-05-02")),                                    // 10 not a date
        }, adding());
        QCOMPARE(r.imported, 2);
        QCOMPARE(r.skipped, 1);
        QCOMPARE(r.failed, 6);
        QCOMPARE(r.errors.size(), 6);
        QCOMPARE(r.errors[0], u("第 5 行：业务员：有多个人员名为“同名”，请填写人员编号"));
        QCOMPARE(r.errors[1], u("第 6 行：结束时间不能早于开始时间!"));
        QCOMPARE(r.errors[2], u("第 7 行：押金：“abc”不是有效的金额"));
        QVERIFY(r.errors[3].startsWith(u("第 8 行：")));
        QVERIFY(r.errors[4].startsWith(u("第 9 行：租赁方式“包月”")));
        QVERIFY(r.errors[5].startsWith(u("第 10 行：开始时间")));
        QCOMPARE(f.count(), 3);

        // Row 2 got its number from the order serial.
        const QString number = Sql::scalar(f.db, QStringLiteral("SELECT CarCode FROM CarRepInfo WHERE CarCode <> 'ZL-OLD' AND CarCode <> 'ZLX4'")).toString();
        QVERIFY2(number.startsWith(QStringLiteral("ZL")), qPrintable(number));
        QCOMPARE(f.value(number, "CarBeginDate").toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(10, 30)));
        QCOMPARE(f.value(number, "CarEndDate").toDateTime(), QDateTime(QDate(2024, 5, 3), QTime(10, 30)));
        QCOMPARE(f.value(number, "CarDayPrice").toDouble(), 50.0);
        QCOMPARE(f.value(number, "ZujinMoneys").toDouble(), 1200.5);
        // With nothing paid, the owed amount equals the 1200.5 rent, and the remaining deposit
        // equals the 500 taken.
        QCOMPARE(f.value(number, "SumQKMoney").toDouble(), 1200.5);
        QCOMPARE(f.value(number, "SyYajinMoney").toDouble(), 500.0);
        // A salesperson given by name is stored as the staff code.
        QCOMPARE(f.value(number, "YewuMan").toString(), QStringLiteral("P01"));
        QCOMPARE(f.value(number, "MobilePhone").toString(), QStringLiteral("13900001111"));
        QCOMPARE(f.value(number, "InputMan").toString(), QStringLiteral("ADMIN"));
        QCOMPARE(f.value(number, "DepartID").toInt(), 1);
        // A date cell without a time starts at midnight, and a numeric deposit cell keeps its
        // value 1200.5.
        QCOMPARE(f.value(QStringLiteral("ZLX4"), "CarBeginDate").toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        QCOMPARE(f.value(QStringLiteral("ZLX4"), "YajinMoneys").toDouble(), 1200.5);
        QCOMPARE(f.value(QStringLiteral("ZLX4"), "YewuMan").toString(), QStringLiteral("P01"));
    }

    void existingNumberUnderNewNumbers()
    {
        Fixture f;
        // With NewNumber the row goes in under a fresh number, and ZL-OLD keeps its old customer.
        const Result r = f.run({order(v("ZL-OLD"), v("2024-05-01"), v("2024-05-02"))}, adding(Duplicate::NewNumber));
        QCOMPARE(r.imported, 1);
        QCOMPARE(f.count(), 2);
        QCOMPARE(f.count(QStringLiteral("CarCode = 'ZL-OLD' AND UserName = '老客户'")), 1);
    }

    // "修改" finds the order by its number and changes only the items given.
    void updateByNumber()
    {
        Fixture f;
        QList<ImportItem> items = loadMapping(f.db, QStringLiteral("CarRepInfo"));
        // Only items with msgflag set are read from the sheet: here the number, name and rent.
        for (ImportItem &i : items) i.msgflag = QStringList{QStringLiteral("CarCode"), QStringLiteral("UserName"), QStringLiteral("ZujinMoneys")}.contains(i.LField);
        Options o = adding();
        o.mode = Mode::Update;
        // Begin and end stay empty, while the other columns keep order()'s values. Index 4 is the
        // name and 16 the rent.
        QVariantList changed = order(v("ZL-OLD"), QVariant(), QVariant());
        changed[4] = v("新名字");
        changed[16] = v("80");
        QVariantList unknown = changed;
        unknown[0] = v("NOPE");
        // The second row is sheet row 3; its number does not exist, so it fails and adds no order.
        const Result r = f.run({changed, unknown}, o, items);
        QCOMPARE(r.imported, 1);
        QCOMPARE(r.failed, 1);
        QCOMPARE(r.errors[0], u("第 3 行：单号“NOPE”不存在"));
        QCOMPARE(f.value(QStringLiteral("ZL-OLD"), "UserName").toString(), u("新名字"));
        QCOMPARE(f.value(QStringLiteral("ZL-OLD"), "ZujinMoneys").toDouble(), 80.0);
        // The sheet's plate 浙A001 is ignored because that item was not selected.
        QCOMPARE(f.value(QStringLiteral("ZL-OLD"), "CarCPH").toString(), u("浙A009"));
        // A rent of 80 with 20 already paid leaves 40 owed.
        QCOMPARE(f.value(QStringLiteral("ZL-OLD"), "SumQKMoney").toDouble(), 40.0);
        QCOMPARE(f.count(), 1);
    }

    // A mapping row naming a column the import does not offer refuses its
    // rows instead of writing it.
    void columnOutsideTheImportIsRefused()
    {
        Fixture f;
        // Adds a mapping row for DanjuFlags in column T, one past the salesperson in S.
        Sql::exec(f.db, QStringLiteral("INSERT INTO ExcelInsertList (TableName, PX, LCaption, LField, LExcel, msgflag, LType) "
                                       "VALUES ('CarRepInfo', 99, '状态', 'DanjuFlags', 'T', 1, 1)"));
        QVariantList row = order(v("ZLX1"), v("2024-05-01"), v("2024-05-02"));
        // Fills column T with 68.
        row << 68;
        const Result r = f.run({row}, adding());
        // The whole row is refused, not just the column, so only ZL-OLD remains.
        QCOMPARE(r.imported, 0);
        QCOMPARE(r.failed, 1);
        QCOMPARE(r.errors[0], u("第 2 行：不能导入“DanjuFlags”"));
        QCOMPARE(f.count(), 1);
    }
};

QTEST_MAIN(TestRentalImport)
#include "tst_rentalimport.moc"
