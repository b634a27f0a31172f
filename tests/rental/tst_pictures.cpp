/*
 * Tests PictureStore, which keeps picture bytes in ImgDataInfo under an owner number and owner
 * kind and reads picture files with checks and optional JPEG compression. It also tests the
 * picture manager window TFrmFixImageInfo in edit and read-only use, and the hook that lets the
 * customer window open it. Picture files are made in a QTemporaryDir from random pixels.
 * PictureStore::readFile(path, false) serves as the reference for the bytes stored.
 */
#include "TestDb.h"
#include "../settings/ScreenTestHelpers.h"
#include "../ui/MessageRecorder.h"

#include "core/DataModule.h"
#include "customers/CustomerForms.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "rental/PictureStore.h"
#include "rental/RentalOrderForms.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A picture file of about `bytes` bytes: a bitmap of random pixels (which
// JPEG cannot squeeze much, so quality 10 is plainly smaller).
QString pictureFile(const QTemporaryDir &dir, const QString &name, int side, const char *format = "BMP")
{
    // A fixed seed gives the same pixels on every run. A bitmap of side s takes about s * s * 4
    // bytes, so side 300 gives about 360 000.
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator rnd(42);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) image.setPixel(x, y, rnd.generate());
    const QString path = dir.filePath(name);
    image.save(path, format);
    return path;
}

QString textFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    QFile f(dir.filePath(name));
    // The QFile closes when it goes out of scope, so the bytes are on disk before the path is
    // used.
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return f.fileName();
}

// Checks for the JPEG start-of-image marker.
bool isJpeg(const QByteArray &b) { return b.startsWith("\xFF\xD8"); }

// Returns null if no button has that name, and callers use it directly.
QPushButton *button(QWidget *w, const char *name) { return w->findChild<QPushButton *>(QString::fromLatin1(name)); }

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::homeDir(); }

    // Adding, replacing and deleting touch only the owner's own pictures:
    // the same number under another owner kind is another owner.
    void storeKeepsOwnersApart()
    {
        Database db = TestDb::fresh();
        QTemporaryDir dir;
        const QByteArray a = PictureStore::readFile(pictureFile(dir, "a.bmp", 40), false);
        const QByteArray b = PictureStore::readFile(pictureFile(dir, "b.png", 30, "PNG"), false);
        // The same owner number 7 is used under two kinds, so each kind must keep its own
        // pictures.
        const qint64 order = PictureStore::add(db, 7, PictureStore::RentalOrder, a);
        const qint64 customer = PictureStore::add(db, 7, PictureStore::Customer, b);
        QCOMPARE(PictureStore::list(db, 7, PictureStore::RentalOrder), QVector<qint64>{order});
        QCOMPARE(PictureStore::load(db, customer), b);

        // replace and remove take the owner number and kind along with the picture id, and return
        // false when these do not match the row.
        QVERIFY(!PictureStore::replace(db, customer, 7, PictureStore::RentalOrder, a));   // not the order's
        QVERIFY(PictureStore::replace(db, order, 7, PictureStore::RentalOrder, b));
        QCOMPARE(PictureStore::load(db, order), b);
        QVERIFY(!PictureStore::remove(db, order, 7, PictureStore::Customer));
        QVERIFY(PictureStore::remove(db, order, 7, PictureStore::RentalOrder));
        // Removing an id that is already gone returns false.
        QVERIFY(!PictureStore::remove(db, order, 7, PictureStore::RentalOrder));
        QVERIFY(PictureStore::list(db, 7, PictureStore::RentalOrder).isEmpty());
        QCOMPARE(PictureStore::list(db, 7, PictureStore::Customer).size(), 1);
    }

    // Rows reserved without a picture (left by an interrupted add) are no
    // pictures: not listed, and removed when the owner's pictures open.
    void emptyRowsAreDropped()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        QTemporaryDir dir;
        PictureStore::add(db, 3, PictureStore::RentalOrder, PictureStore::readFile(pictureFile(dir, "a.bmp", 20), false));
        // A row with no picture data, for owner 3.
        Sql::exec(db, QStringLiteral("INSERT INTO ImgDataInfo (FixNum, Flag) VALUES (3, 0)"));
        QCOMPARE(PictureStore::list(db, 3, PictureStore::RentalOrder).size(), 1);
        MessageRecorder rec;
        TFrmFixImageInfo w(3, QStringLiteral("ZL001"), PictureStore::RentalOrder, false);
        QCOMPARE(w.pictureCount(), 1);
        // Opening the window deleted the empty row and left the real picture, so one row remains.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ImgDataInfo WHERE FixNum = 3")).toInt(), 1);
        QVERIFY(rec.shown.isEmpty());
    }

    // What a picture file must be: readable, a picture, at most 20 MB;
    // with compression on, files above 200 KB are stored as JPEG quality 10.
    void readFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("compress");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("jpeg");
        QTest::newRow("large bitmap, compress") << "large" << true << true << true;
        QTest::newRow("large bitmap, as it is") << "large" << false << true << false;
        QTest::newRow("small bitmap, compress") << "small" << true << true << false;
        QTest::newRow("not a picture") << "text" << true << false << false;
        QTest::newRow("missing file") << "missing" << true << false << false;
        QTest::newRow("empty file") << "empty" << false << false << false;
        QTest::newRow("above 20 MB") << "huge" << false << false << false;
    }
    void readFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, compress);
        QFETCH(bool, accepted);
        QFETCH(bool, jpeg);
        QTemporaryDir dir;
        QString path;
        if (kind == QLatin1String("large")) path = pictureFile(dir, "p.bmp", 300);          // ~350 KB
        else if (kind == QLatin1String("small")) path = pictureFile(dir, "p.bmp", 100);     // ~40 KB
        else if (kind == QLatin1String("text")) path = textFile(dir, "p.jpg", "no picture");
        else if (kind == QLatin1String("empty")) path = textFile(dir, "p.jpg", {});
        else if (kind == QLatin1String("missing")) path = dir.filePath("none.jpg");
        else {
            // A bitmap header followed by enough bytes to pass the limit.
            path = pictureFile(dir, "p.bmp", 10);
            QFile f(path);
            // Growing the file past MaxBytes keeps the bitmap header and adds bytes up to the
            // limit plus one.
            f.open(QIODevice::Append);
            f.resize(PictureStore::MaxBytes + 1);
        }
        try {
            const QByteArray bytes = PictureStore::readFile(path, compress);
            QVERIFY(accepted);
            QCOMPARE(isJpeg(bytes), jpeg);
            // A JPEG result must be smaller than the file; any other result must be the file's
            // exact bytes.
            if (jpeg) QVERIFY(bytes.size() < QFileInfo(path).size());
            else QCOMPARE(bytes.size(), QFileInfo(path).size());
        } catch (const InputError &e) {
            QVERIFY2(!accepted, e.what());
            QCOMPARE(e.message(), QStringLiteral("打开图片文件异常.."));
            QCOMPARE(e.field(), QStringLiteral("PrcImge"));
        }
        // The header bytes alone are not accepted as a picture.
        QVERIFY_THROWS_EXCEPTION(InputError, PictureStore::checkPicture(QByteArray("GIF89a")));
    }

    // The manager: "新增" waits in the viewer until "保存"; "取消" drops it;
    // "修改" replaces the shown picture; "清除" + "保存" removes it; "删除"
    // deletes. Stepping stops at the ends with the messages.
    void managerAddChangeDelete()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        QTemporaryDir dir;
        const QString first = pictureFile(dir, "1.bmp", 30), second = pictureFile(dir, "2.png", 40, "PNG");
        MessageRecorder rec;
        TFrmFixImageInfo w(11, QStringLiteral("KH0011"), PictureStore::Customer, false);
        QCOMPARE(w.pictureCount(), 0);
        QVERIFY(button(&w, "btnAdd")->isEnabled());
        for (const char *b : {"btnEdit", "btnDel", "btnSave", "btnPrior", "btnNext"}) QVERIFY2(!button(&w, b)->isEnabled(), b);

        QVERIFY(w.addPicture(first));
        QVERIFY(w.isEditing());
        QVERIFY(button(&w, "btnSave")->isEnabled());
        QVERIFY(!button(&w, "btnNext")->isEnabled());
        // An added picture stays in the viewer and is not stored until save.
        QVERIFY(PictureStore::list(db, 11, PictureStore::Customer).isEmpty());   // nothing before "保存"
        w.cancel();
        QCOMPARE(w.pictureCount(), 0);

        QVERIFY(w.addPicture(first));
        QVERIFY(w.save());
        QVERIFY(rec.saw(QStringLiteral("保存成功!")));
        QVERIFY(w.addPicture(second));
        QVERIFY(w.save());
        QCOMPARE(w.pictureCount(), 2);
        // After the second save the window stays on index 1, the picture just saved.
        QCOMPARE(w.currentIndex(), 1);                 // stays on the picture saved
        rec.shown.clear();
        w.step(1);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("已到最后一条记录..")});
        w.step(-1);
        QCOMPARE(w.currentIndex(), 0);
        w.step(-1);
        QVERIFY(rec.saw(QStringLiteral("已到第一条记录..")));

        const qint64 firstId = PictureStore::list(db, 11, PictureStore::Customer).first();
        QVERIFY(w.changePicture(second));
        QVERIFY(w.save());
        // The picture keeps its id and now holds the second file's bytes.
        QCOMPARE(PictureStore::load(db, firstId), PictureStore::readFile(second, false));

        QVERIFY(w.rotate());
        QVERIFY(w.save());
        const QImage turned = QImage::fromData(PictureStore::load(db, firstId));
        // A square picture keeps its 40 x 40 size when rotated, and the rotated picture is stored
        // as JPEG.
        QCOMPARE(turned.size(), QSize(40, 40));
        QVERIFY(isJpeg(PictureStore::load(db, firstId)));

        w.clearViewer();
        // Clearing the viewer and then saving removes the shown picture, which leaves one.
        QVERIFY(w.save());
        QCOMPARE(w.pictureCount(), 1);
        QVERIFY(w.deleteCurrent());
        QVERIFY(rec.saw(QStringLiteral("删除成功!")));
        QCOMPARE(w.pictureCount(), 0);
        QVERIFY(PictureStore::list(db, 11, PictureStore::Customer).isEmpty());

        // A file that is no picture changes nothing.
        rec.shown.clear();
        QVERIFY(!w.addPicture(textFile(dir, "x.jpg", "text")));
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("打开图片文件异常..")});
        // A rejected file leaves the window out of editing.
        QVERIFY(!w.isEditing());
    }

    // Read-only: the pictures show and the viewer tools work, but nothing
    // can be added, changed, removed or saved.
    void readOnlyManager()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        QTemporaryDir dir;
        PictureStore::add(db, 5, PictureStore::RentalOrder, PictureStore::readFile(pictureFile(dir, "a.bmp", 200), false));
        MessageRecorder rec;
        TFrmFixImageInfo w(5, QStringLiteral("ZL005"), PictureStore::RentalOrder, true);
        QCOMPARE(w.pictureCount(), 1);
        QVERIFY(!w.viewerImage().isNull());
        snapshot(&w, QStringLiteral("pictures"));
        for (const char *b : {"btnAdd", "btnEdit", "btnDel", "btnCancel", "btnSave", "btnLoad", "btnClear"})
            QVERIFY2(!button(&w, b)->isEnabled(), b);
        for (const char *b : {"btnSaveAs", "btnZoomIn", "btnZoomOut", "btnFit", "btnRotate", "btnPrint"})
            QVERIFY2(button(&w, b)->isEnabled(), b);
        QVERIFY(!w.addPicture(pictureFile(dir, "b.bmp", 20)));
        QVERIFY(!w.deleteCurrent());
        w.clearViewer();
        // In read-only mode save is refused and the stored picture is kept.
        QVERIFY(!w.save());
        QCOMPARE(PictureStore::list(db, 5, PictureStore::RentalOrder).size(), 1);

        // Zooming in and out, and "另存" appending nothing to a named file.
        const double z = w.zoom();
        w.zoomBy(1.1);
        // zoomBy multiplies the current zoom, so 1.1 gives z * 1.1 within rounding.
        QVERIFY(qAbs(w.zoom() - z * 1.1) < 1e-9);
        // Shrinks by 0.9 at most 80 times until the minimum message appears; 0.9 to the 80th is
        // about 0.0002, far below any start.
        for (int i = 0; i < 80 && !rec.saw(QStringLiteral("已经非常小了，不能再继续缩小！")); ++i) w.zoomBy(0.9);
        QVERIFY(rec.saw(QStringLiteral("已经非常小了，不能再继续缩小！")));
        QVERIFY(w.saveAs(dir.filePath("copy.jpg")));
        // The saved copy starts with the JPEG marker.
        QVERIFY(isJpeg([&] { QFile f(dir.filePath("copy.jpg")); f.open(QIODevice::ReadOnly); return f.readAll(); }()));
    }

    // The customer window's "人员图片" opens this manager once registered.
    void customerPicturesRegistered()
    {
        // Clears the opener first, so only registerPictureScreens can make it set again.
        TFrmCustomListEdit::pictureOpener() = nullptr;
        registerPictureScreens();
        QVERIFY(bool(TFrmCustomListEdit::pictureOpener()));
    }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
