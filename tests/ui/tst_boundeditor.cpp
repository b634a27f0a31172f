/*
 * Qt Test cases that drive bound record windows, maintenance document windows and a document list
 * against a fresh test database, then check both the widgets and the stored rows. Each case starts
 * from freshSession(), builds a window subclass from this file and works it through its public
 * calls: newRecord or setMode plus loadRecord first, then saveRecord, printDocument, auditDocument
 * and the like. MessageRecorder captures the message boxes, so tests compare texts rather than
 * wait for dialogs. TestDb::sibling opens a second connection that plays another workstation
 * changing the same row behind the window's back. The overridden printOut hooks count print
 * attempts and decide whether a print went out.
 */
#include "DocumentFixture.h"
#include "MessageRecorder.h"
#include "TestDb.h"

#include "core/DataModule.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "ui/BoundEditor.h"
#include "ui/DataGrid.h"
#include "ui/DocumentEditor.h"
#include "ui/MaskDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using namespace DocumentFixture;

namespace {

// A plain record window over the vehicle documents: the binding alone.
class TFrmTestRecord : public TBoundEditor {
public:
    explicit TFrmTestRecord(const TableDef &def = vehicleDocs()) : TBoundEditor(def)
    {
        setObjectName(QStringLiteral("TFrmTestRecord"));
        setBaseCaption(QStringLiteral("测试记录"));
        // Field order here sets the order changedColumns() reports. The plate is required and
        // locked in Edit mode, and RanyouType is required with no message of its own.
        addFields({
            Bind::text(QStringLiteral("CarCPH")).need(QStringLiteral("车牌号不能为空!")).readOnly(InEdit),
            Bind::dateTime(QStringLiteral("DanDate")),
            Bind::id(QStringLiteral("RanyouType"), Lookup::dictionary(14)).need(),
            Bind::textCombo(QStringLiteral("DanLianxiName"), Lookup::items({QStringLiteral("快修厂"), QStringLiteral("大修厂")})),
            Bind::money(QStringLiteral("DanPrice")),
            Bind::date(QStringLiteral("EndDate")),
            Bind::date(QStringLiteral("NextDate")),
            Bind::bit(QStringLiteral("DanjuFlag"), 8, QStringLiteral("加急")),
            Bind::memo(QStringLiteral("Notes")).wide(2),
        });
        addSaveCloseButtons();
        setSaveMessages(QStringLiteral("数据保存成功!"));
    }

protected:
    // Passes when NextDate is empty, or equal to or later than EndDate. Otherwise it throws
    // InputError naming NextDate, and the refusal test expects the window to put focus on that
    // input.
    void validate(const Record &r) const override
    {
        if (r.date(QStringLiteral("NextDate")).isValid() && r.date(QStringLiteral("NextDate")) < r.date(QStringLiteral("EndDate")))
            throw InputError(QStringLiteral("下次保养不能早于完工日期!"), QStringLiteral("NextDate"));
    }
    // Works on a copy, so the window's own current record keeps no DanjuType; the base write then
    // sees the stamped value alongside the edited fields.
    QVariant writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current) override
    {
        Record r = current;
        r.setValue(QStringLiteral("DanjuType"), 5);
        return TBoundEditor::writeRecord(db, loaded, r);
    }
};

// A maintenance document window as the next issues will write them.
class TFrmTestMaintenance : public TDocumentEditor {
public:
    explicit TFrmTestMaintenance(const Documents::DocumentKind &kind = maintenance()) : TDocumentEditor(kind)
    {
        setObjectName(QStringLiteral("TFrmTestMaintenance"));
        setBaseCaption(QStringLiteral("维修保养"), QStringLiteral("添加"), QStringLiteral("修改"));
        addFields({
            Bind::text(QStringLiteral("Danhao")).readOnly(),
            Bind::dateTime(QStringLiteral("DanDate")),
            Bind::text(QStringLiteral("CarCPH")).need(QStringLiteral("车牌号不能为空!")),
            Bind::textCombo(QStringLiteral("DanLianxiName"), Lookup::items({QStringLiteral("快修厂")})).need(QStringLiteral("维保公司不能为空!")),
            Bind::memo(QStringLiteral("DanjuName")).need(QStringLiteral("维保内容不能为空!")).wide(2),
            Bind::money(QStringLiteral("DanPrice")),
        });
        addDocumentButtons(Save | SavePrint | Audit | Unaudit | Close);
    }
    // How many times printOut ran, including refused or cancelled runs that still reached it.
    int printed = 0;
    bool goesOut = true;          // false: the operator cancels, or the printer fails
    bool inTransaction = false;   // a transaction was open while printing

protected:
    // Stands in for the real print: counts the call, notes whether any transaction was open at
    // that moment, and reports goesOut as the result.
    bool printOut(const Record &) override
    {
        ++printed;
        inTransaction = inTransaction || database().transactionDepth() > 0;
        return goesOut;
    }
};

// Maintenance printed once only: the second print is refused.
const Documents::DocumentKind &printOnceMaintenance()
{
    // Built once on first call from a copy of maintenance() with printOnce set. Callers get the
    // same long-lived reference each time, so windows and Documents::save share one kind.
    static const Documents::DocumentKind kind = [] {
        Documents::DocumentKind k = maintenance();
        k.printOnce = true;
        return k;
    }();
    return kind;
}

// A maintenance list with the document buttons; prints like the window.
class TestDocList : public TDocumentListScreen {
public:
    TestDocList() : TDocumentListScreen(maintenance())
    {
        setScreenName(QStringLiteral("维修保养"));
        setGridSection(QStringLiteral("DBGrid1_TestDocs"));
        setColumns({{QStringLiteral("Danhao"), QStringLiteral("单据编号")}, {QStringLiteral("InoutName"), QStringLiteral("单据状态")}});
        // stateColumn() is appended to the select list, and that is where the state text the tests
        // read under InoutName comes from. Only rows with DanjuType = 3 are listed.
        setBaseQuery(QStringLiteral("SELECT a.Recnum, a.Danhao, a.DanjuFlag, ") + stateColumn() + QStringLiteral(" FROM CarFuzhuInfo a"),
                     QStringLiteral("a.DanjuType = 3"));
        addDocumentButtons(Print | Audit | Unaudit | Delete);
    }
    int printed = 0;
    bool goesOut = true;

protected:
    bool printOut(const Record &) override
    {
        ++printed;
        return goesOut;
    }
};

// Print flags and print count of one stored document, both zero when unknown.
struct PrintState {
    qint64 flags = 0;
    int count = 0;
};
PrintState printState(const Database &db, const QVariant &key)
{
    // COALESCE turns NULL flags or counts into 0. A key with no row gives an empty result, which
    // returns the zeroed PrintState.
    const auto rows = Sql::rows(db, QStringLiteral("SELECT COALESCE(DanjuFlag, 0), COALESCE(PrintNum, 0) FROM CarFuzhuInfo WHERE Recnum = ?"), {key});
    return rows.isEmpty() ? PrintState{} : PrintState{rows.first().value(0).toLongLong(), rows.first().value(1).toInt()};
}

// Every case begins here. DM_data is global, so the base-edit right and rights list that earlier
// cases change are reset for the next case.
Database freshSession()
{
    Database db = TestDb::fresh();
    TestDb::installDataModule(db);
    DM_data->CanEditBase = true;
    DM_data->RightsList.clear();
    return db;
}

// Inserts straight through RecordStore, bypassing any window. DanjuType 5 matches what
// TFrmTestRecord writes, and flags lets a test seed DanjuFlag bits.
QVariant addRow(const Database &db, const QString &plate, qint64 flags = 0)
{
    Record r = newMaintenance(plate);
    r.setValue(QStringLiteral("DanjuType"), 5);
    r.setValue(QStringLiteral("DanDate"), QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
    r.setValue(QStringLiteral("RanyouType"), 2);
    r.setValue(QStringLiteral("DanjuFlag"), flags);
    return RecordStore(db, vehicleDocs()).insert(r);
}

} // namespace

// Test slots. Each slot whose name ends in _data supplies rows for the slot of the same name
// without the suffix.
class TestBoundEditor : public QObject {
    Q_OBJECT
private slots:
    void everyInputHasItsCaption()
    {
        Database db = freshSession();
        TFrmTestRecord w;
        int inputs = 0;
        for (const QString &column : {QStringLiteral("CarCPH"), QStringLiteral("DanDate"), QStringLiteral("RanyouType"),
                                      QStringLiteral("DanLianxiName"), QStringLiteral("DanPrice"), QStringLiteral("EndDate"),
                                      QStringLiteral("Notes")}) {
            // Each column listed must have an input named after it, a caption label that is its
            // buddy, and the table's caption as its accessible name.
            QWidget *input = w.input(column);
            QVERIFY2(input, qPrintable(column));
            QCOMPARE(input->objectName(), column);
            QCOMPARE(w.captionLabel(column)->buddy(), input);
            QCOMPARE(input->accessibleName(), vehicleDocs().require(column).caption);
            ++inputs;
        }
        QCOMPARE(inputs, 7);
        // The bit checkbox is left out of the loop because its text and accessible name come from
        // the binding, not from the table caption.
        auto *urgent = w.input<QCheckBox>(QStringLiteral("DanjuFlag"));
        QCOMPARE(urgent->text(), QStringLiteral("加急"));
        QCOMPARE(urgent->accessibleName(), QStringLiteral("加急"));
        // The line edit's length limit and the combo's item count are expected to follow the table
        // definition and the dictionary rows for item 14.
        QCOMPARE(w.input<QLineEdit>(QStringLiteral("CarCPH"))->maxLength(), 30);
        QCOMPARE(w.input<QComboBox>(QStringLiteral("RanyouType"))->count(),
                 Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM SBItemValue WHERE ItemID = 14")).toInt());
    }

    void loadTracksChangesAndSavesOnlyThem()
    {
        Database db = freshSession();
        // Seeds DanjuFlag with 3, so the later checkbox edit can show the other bits survive.
        const QVariant key = addRow(db, QStringLiteral("浙A00001"), 3);
        TFrmTestRecord w;
        w.setMode(EditMode::Edit);
        QVERIFY(w.loadRecord(key));
        QCOMPARE(w.input<QLineEdit>(QStringLiteral("CarCPH"))->text(), QStringLiteral("浙A00001"));
        QCOMPARE(w.input<QComboBox>(QStringLiteral("RanyouType"))->currentText(), QStringLiteral("故障维修"));
        QCOMPARE(w.input<QLineEdit>(QStringLiteral("DanPrice"))->text(), QStringLiteral("50.00"));
        // Bit 8 is clear in 3, so the checkbox starts unchecked.
        QVERIFY(!w.input<QCheckBox>(QStringLiteral("DanjuFlag"))->isChecked());
        QVERIFY(w.input<QLineEdit>(QStringLiteral("CarCPH"))->isReadOnly());   // read-only when editing
        QVERIFY(!w.isDirty());

        // Another workstation writes the notes meanwhile.
        Database other = TestDb::sibling(db);
        // Changes only Notes through the second connection, while the window still holds the old
        // value.
        Sql::exec(other, QStringLiteral("UPDATE CarFuzhuInfo SET Notes = ? WHERE Recnum = ?"), {QStringLiteral("别处写的"), key});

        MessageRecorder messages;
        w.input<QLineEdit>(QStringLiteral("DanPrice"))->setText(QStringLiteral("70.5"));
        // Setting bit 8 on the stored 3 gives 3 | 8 = 11 after the save.
        w.input<QCheckBox>(QStringLiteral("DanjuFlag"))->setChecked(true);
        // Only the two edited inputs count as changed, listed in the order they were bound.
        QCOMPARE(w.changedColumns(), (QStringList{QStringLiteral("DanPrice"), QStringLiteral("DanjuFlag")}));
        QVERIFY2(w.saveRecord(), qPrintable(messages.texts().join(QLatin1Char('|'))));
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("数据保存成功!")});
        const Record now = *RecordStore(db, vehicleDocs()).load(key);
        QCOMPARE(now.money(QStringLiteral("DanPrice")), Money::parse(QStringLiteral("70.5")));
        QCOMPARE(now.integer(QStringLiteral("DanjuFlag")), 11);   // bits 1 and 2 stay
        // The other connection's Notes survive, so the save must write only the changed columns,
        // not the whole loaded record.
        QCOMPARE(now.text(QStringLiteral("Notes")), QStringLiteral("别处写的"));
        QVERIFY(!w.isDirty());
        other.close();
    }

    void refusedInputGetsTheFocus_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Rows: an empty required plate, a price that does not parse, and a NextDate of 2024-01-01
        // that falls before the EndDate of 2024-06-01 set below.
        QTest::newRow("required text") << "CarCPH" << "" << "车牌号不能为空!";
        QTest::newRow("amount that is no amount") << "DanPrice" << "1.2.3" << "上门费不是有效的金额!";
        QTest::newRow("the window's own rule") << "NextDate" << "2024-01-01" << "下次保养不能早于完工日期!";
    }
    void refusedInputGetsTheFocus()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Database db = freshSession();
        TFrmTestRecord w;
        w.newRecord();
        // Fills the required plate and fuel type first, so that only the row's column can fail.
        w.input<QLineEdit>(QStringLiteral("CarCPH"))->setText(QStringLiteral("浙A1"));
        w.input<QComboBox>(QStringLiteral("RanyouType"))->setCurrentIndex(0);
        w.input<TMaskDateEdit>(QStringLiteral("EndDate"))->setDate(QDate(2024, 6, 1));
        w.show();
        // The window must be active for focus changes to take effect.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.input<QLineEdit>(column)->setText(text);
        // Moves focus away first, so the later focus check proves the refused save moved it back.
        w.input(QStringLiteral("Notes"))->setFocus();
        MessageRecorder messages;
        QVERIFY(!w.saveRecord());
        QCOMPARE(messages.texts(), QStringList{message});
        QTRY_VERIFY(w.input(column)->hasFocus());
        // A refused save inserts nothing.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarFuzhuInfo")).toInt(), 0);
    }

    void newRecordIsInserted()
    {
        Database db = freshSession();
        TFrmTestRecord w;
        // Defaults passed to newRecord prefill the inputs. Here only DanDate is set.
        Record defaults(&vehicleDocs());
        defaults.setValue(QStringLiteral("DanDate"), QDateTime(QDate(2024, 7, 1), QTime(10, 0)));
        w.newRecord(defaults);
        // The surrounding spaces are expected to be trimmed before storing.
        w.input<QLineEdit>(QStringLiteral("CarCPH"))->setText(QStringLiteral(" 浙B2 "));
        // Combo index 1 is expected to be stored as id 2, so the combo writes its item's id, not
        // its position.
        w.input<QComboBox>(QStringLiteral("RanyouType"))->setCurrentIndex(1);
        MessageRecorder messages;
        QVERIFY2(w.saveRecord(), qPrintable(messages.texts().join(QLatin1Char('|'))));
        // A successful insert switches the window to Edit and sets currentKey to the new row.
        QCOMPARE(w.mode(), EditMode::Edit);
        const Record r = *RecordStore(db, vehicleDocs()).load(w.currentKey());
        QCOMPARE(r.text(QStringLiteral("CarCPH")), QStringLiteral("浙B2"));
        QCOMPARE(r.integer(QStringLiteral("RanyouType")), 2);
        QCOMPARE(r.dateTime(QStringLiteral("DanDate")), QDateTime(QDate(2024, 7, 1), QTime(10, 0)));
        // An untouched money input stores NULL rather than zero, while the unchecked bit stores 0.
        QVERIFY(r.isNull(QStringLiteral("DanPrice")));
        QCOMPARE(r.integer(QStringLiteral("DanjuFlag")), 0);
    }

    void failedLoadNeverSaves_data()
    {
        // false: key 424242 has no row. true: the window reads a table that does not exist, so the
        // load fails with a database error.
        QTest::addColumn<bool>("tableGone");
        QTest::newRow("no such record") << false;
        QTest::newRow("database error") << true;
    }
    void failedLoadNeverSaves()
    {
        QFETCH(bool, tableGone);
        Database db = freshSession();
        // Lists the same columns the window binds, so building the window succeeds and only the
        // load itself fails.
        static const TableDef missing{QStringLiteral("NoSuchTable"), QStringLiteral("Recnum"), {
            {QStringLiteral("CarCPH"), ColumnType::Text, 30, QStringLiteral("车牌号")},
            {QStringLiteral("DanDate"), ColumnType::DateTime, 0, QString()}, {QStringLiteral("RanyouType"), ColumnType::Integer, 0, QString()},
            {QStringLiteral("DanLianxiName"), ColumnType::Text, 0, QString()}, {QStringLiteral("DanPrice"), ColumnType::Money, 0, QString()},
            {QStringLiteral("EndDate"), ColumnType::Date, 0, QString()}, {QStringLiteral("NextDate"), ColumnType::Date, 0, QString()},
            {QStringLiteral("DanjuFlag"), ColumnType::Flags, 0, QString()}, {QStringLiteral("Notes"), ColumnType::Text, 0, QString()}}};
        MessageRecorder messages;
        TFrmTestRecord w(tableGone ? missing : vehicleDocs());
        w.setMode(EditMode::Edit);
        QVERIFY(!w.loadRecord(424242));
        QVERIFY(w.hasLoadFailed());
        // After a failed load, Save is disabled and saveRecord refuses even after typing, so
        // nothing can be inserted in place of the missing row.
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("btnSave"))->isEnabled());
        w.input<QLineEdit>(QStringLiteral("CarCPH"))->setText(QStringLiteral("浙C3"));
        QVERIFY(!w.saveRecord());
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarFuzhuInfo")).toInt(), 0);
    }

    void modesAndBaseRights()
    {
        Database db = freshSession();
        const QVariant key = addRow(db, QStringLiteral("浙A9"));
        TFrmTestRecord w;
        w.setMode(EditMode::View);
        QVERIFY(w.loadRecord(key));
        // View mode disables inputs and Save.
        QVERIFY(!w.input(QStringLiteral("DanPrice"))->isEnabled());
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("btnSave"))->isEnabled());
        // Without the base-edit right, Edit mode still blocks saving and the caption gains a
        // no-rights suffix.
        DM_data->CanEditBase = false;
        w.setMode(EditMode::Edit);
        QCOMPARE(w.windowTitle(), QStringLiteral("测试记录(无权限修改)"));
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("btnSave"))->isEnabled());
        QVERIFY(!w.saveRecord());
        DM_data->CanEditBase = true;
        // setMode is called again because rights are applied when the mode is set, not when
        // DM_data changes.
        w.setMode(EditMode::Edit);
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("btnSave"))->isEnabled());
        QVERIFY(w.input(QStringLiteral("DanPrice"))->isEnabled());
    }

    void priorAndNextWalkTheList()
    {
        Database db = freshSession();
        const QVariant first = addRow(db, QStringLiteral("浙A1"));
        const QVariant second = addRow(db, QStringLiteral("浙A2"));
        // One-column model holding the two keys. The cursor reads keys from column 0 of the view's
        // rows.
        QStandardItemModel list(2, 1);
        list.setData(list.index(0, 0), first);
        list.setData(list.index(1, 0), second);
        QTableView view;
        view.setModel(&list);
        view.setCurrentIndex(list.index(0, 0));
        TFrmTestRecord w;
        w.setMode(EditMode::Edit);
        w.setRecordCursor(new ViewRecordCursor(&view));
        w.setCursorKeyColumn(0);
        QVERIFY(w.loadRecord(first));
        // moveNext advances the view's current row and loads the key found there. movePrior walks
        // back the same way.
        w.moveNext();
        QCOMPARE(w.currentKey().toLongLong(), second.toLongLong());
        QCOMPARE(w.input<QLineEdit>(QStringLiteral("CarCPH"))->text(), QStringLiteral("浙A2"));
        w.movePrior();
        QCOMPARE(w.input<QLineEdit>(QStringLiteral("CarCPH"))->text(), QStringLiteral("浙A1"));
    }

    void documentGetsItsNumberOnTheFirstSave()
    {
        Database db = freshSession();
        // Counter 6 is read before and after, so the test can show that exactly one number was
        // drawn.
        const qint64 counter = currNo(db, 6);
        TFrmTestMaintenance w;
        w.newRecord();
        // In New mode the title is the base caption followed by the add caption.
        QCOMPARE(w.windowTitle(), QStringLiteral("维修保养添加"));
        w.input<QLineEdit>(QStringLiteral("CarCPH"))->setText(QStringLiteral("浙A7"));
        w.input<QComboBox>(QStringLiteral("DanLianxiName"))->setCurrentIndex(0);
        w.input<QPlainTextEdit>(QStringLiteral("DanjuName"))->setPlainText(QStringLiteral("换胎"));
        MessageRecorder messages;
        QVERIFY(w.saveRecord());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存成功!")});
        const QString number = w.input<QLineEdit>(QStringLiteral("Danhao"))->text();
        QVERIFY(number.startsWith(QStringLiteral("WB")));
        QCOMPARE(w.mode(), EditMode::Edit);
        // Freshly saved documents are neither printed nor audited.
        QCOMPARE(w.stateLabel()->text(), QStringLiteral("未打印未审核"));
        w.input<QLineEdit>(QStringLiteral("DanPrice"))->setText(QStringLiteral("30"));
        QVERIFY(w.saveRecord());
        QCOMPARE(w.input<QLineEdit>(QStringLiteral("Danhao"))->text(), number);
        // The second save keeps the first number and draws no new one, so the counter rose by
        // exactly one.
        QCOMPARE(currNo(db, 6), counter + 1);
    }

    void failedDocumentSaveKeepsNothing()
    {
        Database db = freshSession();
        const qint64 counter = currNo(db, 6);
        // Only UPDATEs on CarFuzhuInfo fail. The test expects no row and an unchanged counter
        // afterwards, so the insert and the number draw must be undone together with the failed
        // step.
        TestDb::failOn(db, QStringLiteral("CarFuzhuInfo"), QStringLiteral("UPDATE"));
        TFrmTestMaintenance w;
        w.newRecord();
        w.input<QLineEdit>(QStringLiteral("CarCPH"))->setText(QStringLiteral("浙A7"));
        w.input<QComboBox>(QStringLiteral("DanLianxiName"))->setCurrentIndex(0);
        w.input<QPlainTextEdit>(QStringLiteral("DanjuName"))->setPlainText(QStringLiteral("换胎"));
        MessageRecorder messages;
        QVERIFY(!w.saveRecord());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存失败,请重新操作!")});
        // The window stays in New with an empty number, so the next save tries again from scratch.
        QCOMPARE(w.mode(), EditMode::New);
        QVERIFY(w.input<QLineEdit>(QStringLiteral("Danhao"))->text().isEmpty());
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarFuzhuInfo")).toInt(), 0);
        QCOMPARE(currNo(db, 6), counter);
    }

    void documentIsPrintedAuditedAndThenOnlyBrowsed()
    {
        Database db = freshSession();
        const QVariant key = Documents::save(db, maintenance(), std::nullopt, newMaintenance(), QStringLiteral("ADMIN")).key;
        TFrmTestMaintenance w;
        w.setMode(EditMode::Edit);
        QVERIFY(w.loadRecord(key));
        auto *audit = w.findChild<QPushButton *>(QStringLiteral("btnAudit"));
        // Auditing requires the document to be printed first.
        QVERIFY(!audit->isEnabled());   // not printed yet
        MessageRecorder messages;
        QVERIFY(w.printDocument());
        QCOMPARE(w.printed, 1);
        QVERIFY(audit->isEnabled());

        // Another workstation audits first: this window is told and shows it.
        Database other = TestDb::sibling(db);
        Documents::audit(other, maintenance(), key, QStringLiteral("ADMIN"));
        // The audit that the other connection did first makes this one refuse. The window then
        // reloads the state, shows it and drops to View with inputs and Save disabled.
        QVERIFY(!w.auditDocument());
        QCOMPARE(messages.texts().last(), QStringLiteral("该单已审核，不需再审核!"));
        QCOMPARE(w.stateLabel()->text(), QStringLiteral("已打印已审核"));
        QCOMPARE(w.mode(), EditMode::View);
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("btnSave"))->isEnabled());
        QVERIFY(!w.input(QStringLiteral("CarCPH"))->isEnabled());

        // Unaudit followed by audit both succeed on the refreshed state.
        QVERIFY(w.unauditDocument());
        QCOMPARE(messages.texts().last(), QStringLiteral("反审核成功!"));
        QVERIFY(w.auditDocument());
        QCOMPARE(messages.texts().last(), QStringLiteral("审核成功!"));
        other.close();
    }

    void documentRightsComeFromTheKind()
    {
        Database db = freshSession();
        DM_data->UserId = QStringLiteral("C01");
        // The rights list holds one entry. The test expects it to allow saving a new document but
        // not save-and-print, and to open an existing document for browsing only.
        DM_data->RightsList = QStringList{QStringLiteral(",400501,")};
        const QVariant key = Documents::save(db, maintenance(), std::nullopt, newMaintenance(), QStringLiteral("ADMIN")).key;
        TFrmTestMaintenance fresh;
        fresh.newRecord();
        QVERIFY(fresh.findChild<QPushButton *>(QStringLiteral("btnSave"))->isEnabled());
        QVERIFY(!fresh.findChild<QPushButton *>(QStringLiteral("btnSavePrint"))->isEnabled());
        TFrmTestMaintenance existing;
        existing.setMode(EditMode::Edit);
        QVERIFY(existing.loadRecord(key));
        QCOMPARE(existing.mode(), EditMode::View);   // no change right: browse only
        QVERIFY(!existing.saveRecord());
    }

    // The window prints first and marks the document printed only when the
    // print went out, with no transaction open while the dialog is up.
    void printMarksOnlyWhatWentOut_data()
    {
        // Covers both paths into printing: the plain print, and save-and-print with an unsaved
        // price edit. Each path is tried with the print cancelled and with it going out.
        QTest::addColumn<bool>("saveFirst");
        QTest::addColumn<bool>("goesOut");
        QTest::newRow("print, cancelled") << false << false;
        QTest::newRow("print, went out") << false << true;
        QTest::newRow("save and print, cancelled") << true << false;
        QTest::newRow("save and print, went out") << true << true;
    }

    void printMarksOnlyWhatWentOut()
    {
        QFETCH(bool, saveFirst);
        QFETCH(bool, goesOut);
        Database db = freshSession();
        const QVariant key = Documents::save(db, maintenance(), std::nullopt, newMaintenance(), QStringLiteral("ADMIN")).key;
        TFrmTestMaintenance w;
        w.goesOut = goesOut;
        w.setMode(EditMode::Edit);
        QVERIFY(w.loadRecord(key));
        if (saveFirst) w.input<QLineEdit>(QStringLiteral("DanPrice"))->setText(QStringLiteral("70"));
        MessageRecorder messages;
        QCOMPARE(saveFirst ? w.saveAndPrint() : w.printDocument(), goesOut);
        // printOut runs exactly once in every row, and inTransaction stays false, so no
        // transaction is open during it.
        QCOMPARE(w.printed, 1);
        QVERIFY(!w.inTransaction);
        const PrintState state = printState(db, key);
        // Flags become 1 and the count 1 only when the print went out. A cancelled print leaves
        // both at 0 and the label unprinted.
        QCOMPARE(state.flags, goesOut ? qint64(1) : qint64(0));
        QCOMPARE(state.count, goesOut ? 1 : 0);
        QCOMPARE(w.stateLabel()->text(), goesOut ? QStringLiteral("已打印未审核") : QStringLiteral("未打印未审核"));
        if (saveFirst)   // the save stands either way
            QCOMPARE(Documents::load(db, maintenance(), key)->money(QStringLiteral("DanPrice")), Money::fromInt(70));
    }

    void printOnceKindRefusesBeforeAnyDialog()
    {
        Database db = freshSession();
        const QVariant key = Documents::save(db, printOnceMaintenance(), std::nullopt, newMaintenance(), QStringLiteral("ADMIN")).key;
        TFrmTestMaintenance w(printOnceMaintenance());
        w.setMode(EditMode::Edit);
        QVERIFY(w.loadRecord(key));
        MessageRecorder messages;
        QVERIFY(w.printDocument());
        // The second print is refused before printOut runs, so printed stays 1 and the stored
        // count stays 1.
        QVERIFY(!w.printDocument());
        QCOMPARE(w.printed, 1);   // no dialog for the refused print
        QCOMPARE(messages.texts().last(), QStringLiteral("该单已经打印,只能特权打印!"));
        QCOMPARE(printState(db, key).count, 1);

        // Printed elsewhere while this window still shows it unprinted.
        const QVariant other = Documents::save(db, printOnceMaintenance(), std::nullopt, newMaintenance(), QStringLiteral("ADMIN")).key;
        TFrmTestMaintenance stale(printOnceMaintenance());
        stale.setMode(EditMode::Edit);
        QVERIFY(stale.loadRecord(other));
        Database elsewhere = TestDb::sibling(db);
        // Marks the second document printed through another connection while the stale window
        // still shows it unprinted.
        Documents::markPrinted(elsewhere, printOnceMaintenance(), other, QStringLiteral("ADMIN"));
        elsewhere.close();
        // The window rechecks the stored state, refuses without calling printOut, and updates its
        // label to printed.
        QVERIFY(!stale.printDocument());
        QCOMPARE(stale.printed, 0);
        QCOMPARE(stale.stateLabel()->text(), QStringLiteral("已打印未审核"));
        QCOMPARE(printState(db, other).count, 1);
    }

    void listPrintsFirstAndMarksAfter()
    {
        Database db = freshSession();
        const QVariant key = Documents::save(db, maintenance(), std::nullopt, newMaintenance(), QStringLiteral("ADMIN")).key;
        TestDocList list;
        list.goesOut = false;
        MessageRecorder messages;
        list.show();
        // The list loads asynchronously after show, so the test waits for the row.
        QTRY_COMPARE(list.model()->rowCount(), 1);
        list.grid()->setCurrentIndex(list.model()->index(0, 0));
        // A cancelled print still calls printOut but leaves the count at 0 and the state text
        // unprinted.
        QVERIFY(!list.printCurrent());
        QCOMPARE(list.printed, 1);
        QCOMPARE(printState(db, key).count, 0);
        QCOMPARE(list.model()->value(0, QStringLiteral("InoutName")).toString(), QStringLiteral("未打印未审核"));

        list.goesOut = true;
        // Row 0 is selected again, so the second print acts on the same document.
        list.grid()->setCurrentIndex(list.model()->index(0, 0));
        QVERIFY(list.printCurrent());
        QCOMPARE(list.printed, 2);
        QCOMPARE(printState(db, key).count, 1);
        QCOMPARE(printState(db, key).flags, qint64(1));
        QCOMPARE(list.model()->value(0, QStringLiteral("InoutName")).toString(), QStringLiteral("已打印未审核"));
        // List printing shows no message box in either the cancelled or the successful case.
        QVERIFY(messages.texts().isEmpty());
    }

    void documentListShowsStatesAndAudits()
    {
        Database db = freshSession();
        const QVariant key = Documents::save(db, maintenance(), std::nullopt, newMaintenance(), QStringLiteral("ADMIN")).key;
        // Printed first, because auditing requires a printed document.
        Documents::markPrinted(db, maintenance(), key, QStringLiteral("ADMIN"));

        TestDocList list;
        MessageRecorder messages;
        list.show();
        QTRY_COMPARE(list.model()->rowCount(), 1);
        list.grid()->setCurrentIndex(list.model()->index(0, 0));
        QCOMPARE(list.model()->value(0, QStringLiteral("InoutName")).toString(), QStringLiteral("已打印未审核"));
        // For a printed, unaudited row, Audit is enabled and Unaudit is not.
        QVERIFY(list.button(QStringLiteral("btnAudit"))->isEnabled());
        QVERIFY(!list.button(QStringLiteral("btnUnaudit"))->isEnabled());
        QVERIFY(list.auditCurrent());
        QCOMPARE(messages.texts().last(), QStringLiteral("审核成功!"));
        list.grid()->setCurrentIndex(list.model()->index(0, 0));
        QCOMPARE(list.model()->value(0, QStringLiteral("InoutName")).toString(), QStringLiteral("已打印已审核"));
        // Once audited, Audit and Delete are disabled and only Unaudit stays available.
        QVERIFY(!list.button(QStringLiteral("btnAudit"))->isEnabled());
        QVERIFY(!list.button(QStringLiteral("btnDelete"))->isEnabled());
        QVERIFY(list.button(QStringLiteral("btnUnaudit"))->isEnabled());
    }
};

// Runs every slot of TestBoundEditor in a Qt application, feeding each _data slot's rows to its
// test.
QTEST_MAIN(TestBoundEditor)
#include "tst_boundeditor.moc"
