/*
 * Tests the report screens: the report register screen TFrmRepEdit, the designer TFrmRepDesign,
 * and the PrintDocument and PrintWithTemplate entry points. Each case opens a fresh TestDb with
 * the data module installed, and uses a Recorder to capture the message boxes shown and to answer
 * questions. Screens are driven through their child widgets, models and undo stack, and the
 * results are checked in the template files and the ReportSet register. Real printing is replaced
 * through setPrintOutput, which must be reset at the end so later tests print normally.
 */
#include "../settings/ScreenTestHelpers.h"
#include "PrintTestHelpers.h"
#include "TestDb.h"

#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "db/Sql.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintService.h"
#include "printing/ReportDesignerWindow.h"
#include "printing/ReportRegister.h"
#include "printing/ReportScreens.h"
#include "shell/ScreenRegistry.h"
#include "ui/DataGrid.h"

#include <QDoubleSpinBox>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QPushButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace Report;

namespace {

// Reads the ReportName column of every row the register screen's model currently holds, so it
// reflects the active filter.
QStringList names(TFrmRepEdit &w)
{
    QStringList out;
    for (int r = 0; r < w.model()->rowCount(); ++r) out << w.model()->value(r, QStringLiteral("ReportName")).toString();
    return out;
}

// Returns -1 when the name is not listed, which makes the model index invalid in the checks that
// use it.
int rowOf(TFrmRepEdit &w, const QString &name) { return int(names(w).indexOf(name)); }

} // namespace

class TestReportScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestDb::homeDir();
        // ScreenRegistry lookups such as TFrmRepEdit need every screen registered before the first
        // test runs.
        registerAllScreens();
    }

    void registerScreenListsFilesAndKeepsHeights()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        Recorder rec;
        QVERIFY(ScreenRegistry::instance().find(QStringLiteral("TFrmRepEdit")));
        // 102070 is the right code the registry must hold for this screen.
        QCOMPARE(ScreenRegistry::instance().find(QStringLiteral("TFrmRepEdit"))->right, 102070);
        // A template saved before the screen opens must show up in its list, even though it has no
        // register row yet.
        save(PrintTest::listTemplate(), ReportRegister::templatePath(QStringLiteral("门店自制单.rmf")));

        auto *w = new TFrmRepEdit;
        w->show();
        // Showing the screen must write exactly one entry log line.
        QCOMPARE(logLines(db, QStringLiteral("报表设计"), QStringLiteral("进入报表设计")), 1);
        const QStringList all = names(*w);
        QVERIFY(all.contains(QStringLiteral("收款单.rmf")));
        QVERIFY(all.contains(QStringLiteral("门店自制单.rmf")));
        QCOMPARE(w->grid()->gridModel()->column(0).caption, QStringLiteral("报表名"));
        QCOMPARE(w->grid()->gridModel()->column(1).caption, QStringLiteral("报表高度(厘米)"));
        PagedQueryModel *m = w->model();
        const int own = rowOf(*w, QStringLiteral("门店自制单.rmf"));
        // A file without a stored height shows a blank height cell, not the 93200 default.
        QVERIFY(m->data(m->index(own, 1)).toString().isEmpty());
        // The name column is read-only and only the height column can be edited.
        QVERIFY(!(m->flags(m->index(own, 0)) & Qt::ItemIsEditable));
        QVERIFY(m->flags(m->index(own, 1)) & Qt::ItemIsEditable);
        QCOMPARE(m->data(m->index(own, 1), Qt::BackgroundRole).value<QColor>(), QColor(0xE6, 0xFF, 0xFF));

        // The filter finds names as typed; LIKE characters are plain text.
        w->filterEdit()->setText(QStringLiteral("自制"));
        // A filter of % must match nothing, which shows that LIKE wildcards in the filter are
        // taken as plain text.
        QCOMPARE(names(*w), QStringList{QStringLiteral("门店自制单.rmf")});
        w->filterEdit()->setText(QStringLiteral("%"));
        QCOMPARE(m->rowCount(), 0);
        w->filterEdit()->clear();
        QCOMPARE(m->rowCount(), all.size());

        // The edit is held in pendingEdits and only reaches the database when the screen closes.
        QVERIFY(m->setData(m->index(rowOf(*w, QStringLiteral("门店自制单.rmf")), 1), QStringLiteral("12.5")));
        QCOMPARE(m->pendingEdits().size(), 1);
        snapshot(w, QStringLiteral("report-register"));
        QPushButton *close = w->button(QStringLiteral("btnClose"));
        QCOMPARE(close->text(), QStringLiteral("关闭"));
        close->click();
        // 12.5 cm is saved on close and reads back as 125000.
        QCOMPARE(GetReportHeight(QStringLiteral("门店自制单.rmf"), db), 125000);
        QCOMPARE(logLines(db, QStringLiteral("报表设计"), QStringLiteral("退出报表设计")), 1);
        // No message box may appear anywhere in this flow.
        QVERIFY(rec.shown.isEmpty());
        delete w;
        db.close();
    }

    void designerAddsMovesUndoesAndSaves()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        Recorder rec;
        ReportRegister::installDefaults(db);
        const QString name = QStringLiteral("收款单.rmf");
        // The current header item count is recorded so the checks can tell exactly one added item
        // apart from the shipped ones.
        const int before = load(ReportRegister::templatePath(name)).band(BandKind::Header).items.size();

        TFrmRepDesign d(name);
        QVERIFY(!d.loadFailed());
        d.show();
        d.setCurrentBand(BandKind::Header);
        // addItem places the new item in the band chosen by setCurrentBand, and selects it.
        const ItemRef ref = d.addItem(ItemType::Text);
        QCoreApplication::processEvents();
        QCOMPARE(d.document()->layout().band(BandKind::Header).items.size(), before + 1);
        QCOMPARE(d.selected(), ref);
        QVERIFY(d.viewOf(ref));

        // Typed in the property panel.
        auto *x = d.findChild<QDoubleSpinBox *>(QStringLiteral("edtX"));
        auto *text = d.findChild<QLineEdit *>(QStringLiteral("edtText"));
        QVERIFY(x && text && x->isEnabled());
        // Setting X and appending text in the panel each push one undo step, which the undo walk
        // below depends on.
        x->setValue(120);
        QTest::keyClicks(text, QStringLiteral(" OK"));
        QCoreApplication::processEvents();
        QCOMPARE(d.document()->item(ref)->rect.x(), 120.0);
        // The new text item starts with a default text to which the typed " OK" is appended.
        QCOMPARE(d.document()->item(ref)->text, QStringLiteral("文本 OK"));

        // Dragged with the mouse by 10 mm to the right and 4 mm down.
        QGraphicsRectItem *v = d.viewOf(ref);
        QVERIFY(v);
        d.view()->centerOn(v);
        QCoreApplication::processEvents();
        // Both points are in the item's own coordinates, 10 mm apart horizontally and 4 mm
        // vertically. So the drag moves it from (120, 1) to (130, 5).
        const QPoint from = d.view()->mapFromScene(v->mapToScene(QPointF(5, 3)));
        const QPoint to = d.view()->mapFromScene(v->mapToScene(QPointF(15, 7)));
        QTest::mousePress(d.view()->viewport(), Qt::LeftButton, {}, from);
        // The move is sent as a raw event carrying the left button as held, which QTest's
        // mouseMove does not provide.
        QMouseEvent move(QEvent::MouseMove, to, d.view()->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(d.view()->viewport(), &move);
        QTest::mouseRelease(d.view()->viewport(), Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
        QCOMPARE(d.document()->item(ref)->rect.topLeft(), QPointF(130, 5));

        // Undo walks back: the drag, the text, the position, the new item.
        QUndoStack *undo = d.document()->undoStack();
        // There are four undo steps, newest first: the drag, the text, the X value and the added
        // item. Undoing all four removes the item, and redoing all of them restores the dragged
        // position.
        undo->undo();
        QCOMPARE(d.document()->item(ref)->rect.topLeft(), QPointF(120, 1));
        undo->undo();
        QCOMPARE(d.document()->item(ref)->text, QStringLiteral("文本"));
        undo->undo();
        undo->undo();
        QCoreApplication::processEvents();
        QCOMPARE(d.document()->layout().band(BandKind::Header).items.size(), before);
        while (undo->canRedo()) undo->redo();
        QCoreApplication::processEvents();
        QCOMPARE(d.document()->item(ref)->rect.topLeft(), QPointF(130, 5));

        // A band made taller, then saved: the file and the register follow.
        d.findChild<QDoubleSpinBox *>(QStringLiteral("edtBandHeight"))->setValue(90);
        QCOMPARE(d.document()->layout().band(BandKind::Header).height, 90.0);
        snapshot(&d, QStringLiteral("report-designer"));
        // save writes the file and the register row, and clears the modified flag. Afterwards the
        // register height reads 140000, the value a 140 mm height gives.
        QVERIFY(d.save());
        QVERIFY(!d.document()->isModified());
        const Template saved = load(ReportRegister::templatePath(name));
        QCOMPARE(saved.band(BandKind::Header).items.size(), before + 1);
        QCOMPARE(saved.band(BandKind::Header).items.last().text, QStringLiteral("文本 OK"));
        QCOMPARE(saved.band(BandKind::Header).height, 90.0);
        QCOMPARE(GetReportHeight(name, db), 140000);
        QVERIFY(!Sql::scalar(db, QStringLiteral("SELECT EditDate FROM ReportSet WHERE ReportName = ?"), {name}).isNull());

        // Deleting and closing unsaved asks; "否" leaves the file as saved.
        d.select(ref);
        // Deleting the item marks the document modified again, so closing must ask whether to
        // save.
        d.deleteSelected();
        QCoreApplication::processEvents();
        // The Recorder answers no, so the file keeps the item saved earlier.
        rec.answer = false;
        d.findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
        QCOMPARE(rec.last(), QStringLiteral("报表已修改，是否保存？"));
        QCOMPARE(load(ReportRegister::templatePath(name)).band(BandKind::Header).items.size(), before + 1);
        db.close();
    }

    void aBrokenTemplateOpensNoDesigner()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        Recorder rec;
        QFile f(ReportRegister::templatePath(QStringLiteral("坏文件.rmf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Any non-JSON content makes load refuse the file, and the designer must then report it,
        // mark itself failed and refuse to save.
        f.write("ReportMachine binary");
        f.close();
        TFrmRepDesign d(QStringLiteral("坏文件.rmf"));
        QVERIFY(d.loadFailed());
        QVERIFY(rec.last().contains(QStringLiteral("报表文件格式不正确")));
        QVERIFY(!d.save());
        db.close();
    }

    void printDocumentMarksOnlyWhatWasPrinted()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        Recorder rec;
        const qint64 id = Sql::insertId(db,
                                        QStringLiteral("INSERT INTO FinSyInfo (SyInout, SyType, DepartID, SyDate, SumMoneys, DanJucode) "
                                                       "VALUES (0, 0, 1, '2024-05-06 09:30:00', 88, 'SK-9')"),
                                        {}, QStringLiteral("SyRecnum"));
        // PrintNum counts successful prints of the document, so it must rise only when the output
        // reports success.
        auto printNum = [&] { return Sql::scalar(db, QStringLiteral("SELECT PrintNum FROM FinSyInfo WHERE SyRecnum = ?"), {id}).toInt(); };
        int modeSeen = -1;
        bool answer = false;
        // Replaces real printing with a hook that records the mode it is given and returns answer.
        // It returns false when the first row is not document SK-9, so a wrong document fetch also
        // fails.
        setPrintOutput([&](const Printing::PreparedPrint &p, PrintJob::Mode mode) {
            modeSeen = mode;
            if (!p.data.rows.isEmpty() && p.data.rows.first().value(QStringLiteral("DanJucode")) != QStringLiteral("SK-9")) return false;
            return answer;
        });
        // With no mode given, PrintDocument uses preview. The hook returns false, so the call
        // fails and PrintNum stays 0.
        QVERIFY(!PrintDocument(QString::number(id), 14));
        QCOMPARE(modeSeen, int(PrintJob::Preview));
        QCOMPARE(printNum(), 0);
        answer = true;
        QVERIFY(PrintDocument(QString::number(id), 14, nullptr, PrintJob::Direct));
        QCOMPARE(modeSeen, int(PrintJob::Direct));
        QCOMPARE(printNum(), 1);
        QVERIFY(rec.shown.isEmpty());

        // An operator without the kind's right is told and nothing prints.
        DM_data->UserId = QStringLiteral("P01");
        modeSeen = -1;
        QVERIFY(!PrintDocument(QStringLiteral("WX-1"), 6));
        QCOMPARE(rec.last(), QStringLiteral("你没有打印单据的权限不能打印!"));
        QCOMPARE(modeSeen, -1);
        // An empty hook restores normal output for the tests that follow.
        setPrintOutput({});
        db.close();
    }

    void printWithTemplateToPdf()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        Recorder rec;
        // The job supplies no company values, so the company name and telephone in the PDF must
        // come from this sysinfo row.
        Sql::exec(db, QStringLiteral("DELETE FROM sysinfo"));
        Sql::exec(db, QStringLiteral("INSERT INTO sysinfo (userID, COMname, tel) VALUES (9999, '绿行电动车行', '0571-88886666')"));
        QTemporaryDir dir;
        PrintJob job;
        job.templateName = QStringLiteral("投诉处理单.rmf");
        job.header = {{QStringLiteral("Tscode"), QStringLiteral("TS-0007")},
                      {QStringLiteral("ChuliFlag"), QStringLiteral("已处理")},
                      {QStringLiteral("ZDName"), QStringLiteral("记录员甲")}};
        job.mode = PrintJob::Pdf;
        job.pdfPath = dir.filePath(QStringLiteral("ts.pdf"));
        QVERIFY(PrintWithTemplate(job));
        const QString text = PrintTest::pdfText(job.pdfPath);
        for (const QString &s : {QStringLiteral("绿行电动车行"), QStringLiteral("0571-88886666"), QStringLiteral("TS-0007"),
                                 QStringLiteral("已处理"), QStringLiteral("记录员甲"), QStringLiteral("投诉处理单")})
            QVERIFY2(text.contains(s), qPrintable(s));

        // A template file that does not exist makes the call return false and show a message
        // beginning with the expected fragment.
        job.templateName = QStringLiteral("不存在.rmf");
        QVERIFY(!PrintWithTemplate(job));
        QVERIFY(rec.last().startsWith(QStringLiteral("报表文件不存在")));
        db.close();
    }
};

QTEST_MAIN(TestReportScreens)
#include "tst_reportscreens.moc"
