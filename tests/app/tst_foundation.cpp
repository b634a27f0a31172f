/*
 * Exercises the settings file reader and writer, the data module's start-up reading of SYS.INI,
 * the start-up messages for a database that cannot be reached, colour text conversion, the text
 * scrambler and its hex helpers, and fixed-point Money parsing and arithmetic. Tests that go
 * through the data module write SYS.INI into TestDb::homeDir(), where the program looks for it,
 * and most of them remove it at the end so the next test starts without it. Each TDM_data built
 * here runs DataModuleCreate and has its ADOConnection1 closed before the test returns.
 * Data-driven tests pair a _data function that builds named rows with a body that QFETCHes each
 * row.
 */
#include "TestDb.h"

#include "core/AppPaths.h"
#include "core/DataModule.h"
#include "core/IniFile.h"
#include "ui/Messages.h"
#include "core/Scrambler.h"
#include "shell/Startup.h"
#include "db/Money.h"
#include "db/Sql.h"

#include <QTemporaryDir>
#include <QtTest>

class TestFoundation : public QObject {
    Q_OBJECT
private slots:
    // The file is written by hand with CRLF endings, a comment line, multi-byte text and trailing
    // commas, so the checks show that values come back exactly as stored, that lookups ignore the
    // case of section and key, and that a save keeps the comment and the order of what was read
    // while appending what is new.
    void iniKeepsValuesVerbatim()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("SYS.INI"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("; comment kept\r\n[DBGrid1_CustomList]\r\nFieldName1=1,1,120,\r\nFieldName2=2,0,63,\r\n"
                "[DBGrid1_CustomList_sx]\r\nFieldName1=CustomCode,客户编号,\r\n[Self_Set]\r\nLogname=ADMIN|系统管理员\r\n");
        f.close();

        IniFile ini(path);
        QCOMPARE(ini.value("DBGrid1_CustomList", "FieldName1"), QStringLiteral("1,1,120,"));
        // Lower-case section and key still find the mixed-case lines written above.
        QCOMPARE(ini.value("dbgrid1_customlist", "fieldname2"), QStringLiteral("2,0,63,"));
        QCOMPARE(ini.value("DBGrid1_CustomList_sx", "FieldName1"), QStringLiteral("CustomCode,客户编号,"));
        QCOMPARE(ini.value("Self_Set", "Logname"), QStringLiteral("ADMIN|系统管理员"));
        // The third argument is returned only because the key is absent.
        QCOMPARE(ini.value("Self_Set", "Missing", "dflt"), QStringLiteral("dflt"));

        ini.setValue("DBGrid1_CustomList", "FieldName3", "3,1,80,");
        // A section unknown to the file is added after the existing ones, which is why "New" is
        // expected last in the section list below.
        ini.setValue("New", "Key", "a,b,");
        QVERIFY(ini.save());
        IniFile again(path);
        // The new key follows the two read from the file, so keys keep file order and additions go
        // to the end of their section.
        QCOMPARE(again.keys("DBGrid1_CustomList"), (QStringList{"FieldName1", "FieldName2", "FieldName3"}));
        QCOMPARE(again.sections(), (QStringList{"DBGrid1_CustomList", "DBGrid1_CustomList_sx", "Self_Set", "New"}));
        QVERIFY(again.toText().startsWith("; comment kept\r\n"));
        QCOMPARE(again.value("New", "Key"), QStringLiteral("a,b,"));
    }

    // A line break typed into a box must not become a new line (a new
    // section) of the settings file: the write is refused, the file stays.
    void iniRefusesWritesThatChangeItsStructure_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("login text with a section") << "Self_Set" << "Logname" << "ADMIN\r\n[Database]\r\nEngine=postgresql";
        QTest::newRow("bare line feed") << "Self_Set" << "Logname" << "a\nb";
        QTest::newRow("bare carriage return") << "Self_Set" << "Logname" << "a\rb";
        QTest::newRow("line break in a key") << "Self_Set" << "Log\nname" << "x";
        QTest::newRow("line break in a section") << "Self\r\n[Database]" << "Key" << "x";
        QTest::newRow("key with an equals sign") << "Self_Set" << "Engine=postgresql;x" << "y";
        QTest::newRow("key reading as a section") << "Self_Set" << "[Database" << "x]";
        QTest::newRow("key reading as a comment") << "Self_Set" << ";Logname" << "x";
        QTest::newRow("empty key") << "Self_Set" << " " << "x";
    }
    // Each row must be refused and leave nothing marked dirty; a normal write afterwards must
    // still succeed, and the saved file must hold only the original section, with Logname
    // unchanged and the new key after it.
    void iniRefusesWritesThatChangeItsStructure()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("SYS.INI"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Self_Set]\r\nLogname=0001|张三\r\n");
        f.close();
        IniFile ini(path);
        QVERIFY(!ini.setValue(section, key, value));
        // No dirty mark means the refused text cannot reach the file on the save below.
        QVERIFY(!ini.isDirty());
        QVERIFY(ini.setValue(QStringLiteral("Self_Set"), QStringLiteral("FeedbackFlag"), QStringLiteral("1")));
        QVERIFY(ini.save());
        IniFile again(path);
        // A single section proves that no row managed to add "[Database]" or any other section.
        QCOMPARE(again.sections(), QStringList{QStringLiteral("Self_Set")});
        QCOMPARE(again.keys(QStringLiteral("Self_Set")), (QStringList{QStringLiteral("Logname"), QStringLiteral("FeedbackFlag")}));
        QCOMPARE(again.value(QStringLiteral("Self_Set"), QStringLiteral("Logname")), QStringLiteral("0001|张三"));
    }

    // Keys and sections match as the file reads them back (trimmed), so a
    // padded key changes the existing line instead of adding a twin that
    // would read as the first one.
    void iniPaddedKeysMatchTheirLine()
    {
        // parse() fills the object from text alone, so no file is involved here.
        IniFile ini;
        ini.parse(QStringLiteral("[Self_Set]\r\nLogname=old\r\n"));
        // Section, key and value are all padded; they are trimmed before matching, so "Logname" is
        // replaced in place rather than written a second time.
        QVERIFY(ini.setValue(QStringLiteral(" Self_Set "), QStringLiteral("\tLogname"), QStringLiteral(" new ")));
        IniFile again;
        again.parse(ini.toText());
        // The exact text proves there is one Logname line and that its value was stored trimmed as
        // "new".
        QCOMPARE(again.toText(), QStringLiteral("[Self_Set]\r\nLogname=new\r\n"));
        // Reading also trims and ignores case, so a padded lower-case key finds the line.
        QCOMPARE(ini.value(QStringLiteral("Self_Set "), QStringLiteral(" logname")), QStringLiteral("new"));
    }

    // A settings file past the size limit is not read: defaults, one line in
    // the error log however often it is opened, and the file is never
    // written over. A file of exactly the limit is read.
    void oversizedIniIsNeitherReadNorOverwritten()
    {
        const QString home = TestDb::homeDir();
        const QString path = home + QStringLiteral("/SYS.INI");
        const QByteArray settings = "[SrfNameSet]\r\nImeName=pinyin\r\nqiyong=1\r\n;";
        // Pads the settings with 'x' up to exactly size bytes; the settings end with ';', so the
        // padding forms one comment line and the keys above it still read normally.
        const auto writeIni = [&](qint64 size) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(settings + QByteArray(size - settings.size(), 'x'));
        };
        // A file of exactly MaxFileBytes is still read.
        writeIni(IniFile::MaxFileBytes);
        QCOMPARE(IniFile(path).value(QStringLiteral("SrfNameSet"), QStringLiteral("ImeName")), QStringLiteral("pinyin"));

        // One byte over the limit: load() fails, the object is marked refused and no value is
        // taken from the file.
        writeIni(IniFile::MaxFileBytes + 1);
        IniFile ini;
        QVERIFY(!ini.load(path));
        QVERIFY(ini.isRefused());
        QVERIFY(ini.value(QStringLiteral("SrfNameSet"), QStringLiteral("ImeName")).isEmpty());
        // The write is accepted in memory, but save() declines to replace the refused file, so its
        // size stays at MaxFileBytes + 1.
        QVERIFY(ini.setValue(QStringLiteral("Self_Set"), QStringLiteral("Logname"), QStringLiteral("ADMIN")));
        QVERIFY(!ini.save());
        QCOMPARE(QFileInfo(path).size(), IniFile::MaxFileBytes + 1);
        // DataModuleCreate opens the same oversized file and falls back to defaults, so ImeName
        // stays empty.
        TDM_data dm;
        dm.DataModuleCreate();
        QVERIFY(dm.ImeName.isEmpty());
        dm.ADOConnection1.close();

        // The file was refused twice, by load() and by DataModuleCreate, yet today's error log
        // must hold the refusal text exactly once.
        QFile log(AppPaths::errorLogPath(QDate::currentDate()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(log.readAll()).count(QStringLiteral("设置文件过大（超过 1024 KB），未读取，程序使用默认设置：")), 1);
        QFile::remove(path);
    }

    // The file is removed first, so the data module must run on its built-in defaults and must not
    // create SYS.INI.
    void missingIniGivesDefaultsAndWritesNothing()
    {
        const QString home = TestDb::homeDir();
        QFile::remove(home + QStringLiteral("/SYS.INI"));
        TDM_data dm;
        dm.DataModuleCreate();
        QVERIFY(dm.ImeName.isEmpty());
        QCOMPARE(dm.FeedbackFlag, QStringLiteral("0"));
        QCOMPARE(dm.FormColor, QColor(0xC3, 0xE5, 0xF6));   // $00F6E5C3
        // The default grid line colour is a named colour, so it is compared through colorFromText.
        QCOMPARE(dm.GridLineColor, colorFromText("clBtnShadow"));
        QCOMPARE(dm.EditColor, QColor(Qt::white));
        QVERIFY(!QFile::exists(home + QStringLiteral("/SYS.INI")));
        dm.ADOConnection1.close();
    }

    // ImeName is used only when qiyong is 1. SetColor accepts "$" hex with blue first and red
    // last, so "$00112233" gives red 0x33, green 0x22, blue 0x11; a name colorFromText does not
    // know leaves the default form colour. Rows use bare LF line endings.
    void iniSettingsAreRead_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("imeName");
        QTest::addColumn<QColor>("formColor");
        QTest::newRow("ime off by default") << "[SrfNameSet]\nImeName=pinyin\n" << "" << QColor(0xC3, 0xE5, 0xF6);
        QTest::newRow("ime off explicitly") << "[SrfNameSet]\nImeName=pinyin\nqiyong=0\n" << "" << QColor(0xC3, 0xE5, 0xF6);
        QTest::newRow("ime on") << "[SrfNameSet]\nImeName=pinyin\nqiyong=1\n" << "pinyin" << QColor(0xC3, 0xE5, 0xF6);
        QTest::newRow("hex colour") << "[ColorSetup]\nSetColor=$00112233\n" << "" << QColor(0x33, 0x22, 0x11);
        QTest::newRow("named colour") << "[ColorSetup]\nSetColor=clRed\n" << "" << QColor(255, 0, 0);
        QTest::newRow("unknown colour takes default") << "[ColorSetup]\nSetColor=purpleish\n" << "" << QColor(0xC3, 0xE5, 0xF6);
    }
    // Each row overwrites SYS.INI with its own text before the data module reads it.
    void iniSettingsAreRead()
    {
        QFETCH(QString, ini);
        QFETCH(QString, imeName);
        QFETCH(QColor, formColor);
        const QString path = TestDb::homeDir() + QStringLiteral("/SYS.INI");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ini.toUtf8());
        f.close();
        TDM_data dm;
        dm.DataModuleCreate();
        QCOMPARE(dm.ImeName, imeName);
        QCOMPARE(dm.FormColor, formColor);
        dm.ADOConnection1.close();
        QFile::remove(path);
    }

    void unreachableDatabaseShowsBothMessagesInOrder()
    {
        const QString path = TestDb::homeDir() + QStringLiteral("/SYS.INI");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Points the connection at port 1 on the local machine, where the test expects no database
        // to answer.
        f.write("[Database]\nEngine=postgresql\nHost=127.0.0.1\nPort=1\nName=nothing\nUser=nobody\n");
        f.close();
        QList<Messages::Shown> shown;
        // Records every message instead of showing it, so the order of the two start-up messages
        // can be checked.
        Messages::setHandler([&](const Messages::Shown &m) { shown << m; return true; });
        QVERIFY(!Startup::openDataModule(true));
        // Replaces the recording handler before returning, because it holds a reference to the
        // local list.
        Messages::setHandler([](const Messages::Shown &) { return true; });
        QFile::remove(path);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].caption, QStringLiteral("提示"));
        QCOMPARE(shown[0].text, QStringLiteral("连接数据库不成功,请检查sys.ini配置文件!是否安装SQL server2000数据库?"));
        QCOMPARE(shown[1].caption, QStringLiteral("连接"));
        QCOMPARE(shown[1].text, QStringLiteral("连接服务器失败!"));
        // A failed start-up leaves ConnectState at 1 on the global DM_data set up by
        // openDataModule.
        QCOMPARE(DM_data->ConnectState, 1);
    }

    void firstStartCreatesTheSchema()
    {
        const QString path = TestDb::homeDir() + QStringLiteral("/SYS.INI");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Names a database file that the open is expected to create.
        f.write("[Database]\nFile=firststart.db\n");
        f.close();
        // Opening succeeds with ConnectState 0, and the user table already holds exactly one row,
        // created on this first start.
        QVERIFY(Startup::openDataModule(false));
        QCOMPARE(DM_data->ConnectState, 0);
        QCOMPARE(Sql::scalar(DM_data->ADOConnection1, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user")).toInt(), 1);
        DM_data->ADOConnection1.close();
        QFile::remove(path);
    }

    // Colours with a name are written by name; others are written as "$00" followed by blue, green
    // and red in hex, so (0x33, 0x22, 0x11) gives "$00112233", and reading the text back returns
    // the same colour.
    void colourTextRoundTrip()
    {
        QCOMPARE(colorToText(QColor(0x33, 0x22, 0x11)), QStringLiteral("$00112233"));
        QCOMPARE(colorToText(QColor(Qt::white)), QStringLiteral("clWhite"));
        QCOMPARE(colorFromText(colorToText(QColor(1, 2, 3))), QColor(1, 2, 3));
    }

    void scramblerRoundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("ascii") << "secret99";
        QTest::newRow("chinese") << "密码测试";
        QTest::newRow("punctuation") << "a'b\"c;--%_";
        // Two bytes is the shortest text expected to scramble, since a single byte comes out as
        // its own hex.
        QTest::newRow("two bytes") << "ab";
    }
    void scramblerRoundTrip()
    {
        QFETCH(QString, plain);
        // For every round count the result must differ from the plain hex and decrypt back to the
        // input.
        for (int rounds : {1, 3, 7}) {
            const QString hex = EncryptText(plain, 0x5A3C, rounds);
            QVERIFY(hex != TextToHex(plain));
            QCOMPARE(DecryptText(hex, 0x5A3C, rounds), plain);
        }
    }

    void scramblerOneByteIsItsOwnHex()
    {
        // A one-byte text encrypts to its plain hex whatever the key and rounds, and decrypts
        // back; empty text gives empty output.
        QCOMPARE(EncryptText(QStringLiteral("A"), 0x5A3C, 3), QStringLiteral("41"));
        QCOMPARE(DecryptText(QStringLiteral("41"), 0x5A3C, 3), QStringLiteral("A"));
        QCOMPARE(EncryptText(QString(), 0x5A3C, 3), QString());
        // CryptPassword turns a text of spaces into an empty string in mode 0.
        QCOMPARE(CryptPassword(QStringLiteral("   "), 0), QString());
    }

    // Scrambled values are shared by every workstation through the database:
    // a workstation's SYS.INI cannot change the key or the rounds.
    void scramblerKeyIsFixedInTheProgram()
    {
        const QString path = TestDb::homeDir() + QStringLiteral("/SYS.INI");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Tries to set a different key and round count through SYS.INI; the results below show
        // these keys have no effect.
        f.write("[Security]\nScrambleKey=4660\nScrambleRounds=7\n");
        f.close();
        TDM_data dm;
        dm.DataModuleCreate();
        // Mode 0 encrypts with the key 0x5A3C and 3 rounds; the fixed hex result guards against
        // any change of key or rounds, and mode 1 decrypts it back.
        QCOMPARE(CryptPassword(QStringLiteral("secret"), 0), EncryptText(QStringLiteral("secret"), 0x5A3C, 3));
        QCOMPARE(CryptPassword(QStringLiteral("secret"), 0), QStringLiteral("D59060397FAF"));
        QCOMPARE(CryptPassword(QStringLiteral("D59060397FAF"), 1), QStringLiteral("secret"));
        dm.ADOConnection1.close();
        QFile::remove(path);
    }

    void hexToTextSkipsBadPairs()
    {
        // A pair that is not hex, such as "ZZ", is dropped and the pairs around it still decode.
        QCOMPARE(HexToText(QStringLiteral("4142")), QStringLiteral("AB"));
        QCOMPARE(HexToText(QStringLiteral("41ZZ42")), QStringLiteral("AB"));
        // TextToHex works on the UTF-8 bytes, so "é" becomes the two bytes C3 and A9.
        QCOMPARE(TextToHex(QStringLiteral("é")), QStringLiteral("C3A9"));
    }

    void moneyArithmetic_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("product");
        // Products keep four decimals: 99.99 × 0.9 = 89.991 gives 89.9910; 0.0005 × 0.5 = 0.00025
        // rounds away from zero to 0.0003; -10 × 0.3333 gives -3.3330.
        QTest::newRow("discount") << "99.99" << "0.9" << "89.9910";
        QTest::newRow("rounds half away") << "0.0005" << "0.5" << "0.0003";
        QTest::newRow("negative") << "-10.00" << "0.3333" << "-3.3330";
        QTest::newRow("big") << "1000000000.0000" << "3" << "3000000000.0000";
    }
    void moneyArithmetic()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, product);
        QCOMPARE((Money::parse(a) * Money::parse(b)).toPlainString(), product);
    }

    // Text → stored amount; an empty expectation means the text is refused.
    void moneyParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("amount");
        QTest::newRow("fifth decimal 5 rounds up") << "1.23455" << "1.2346";
        QTest::newRow("fifth decimal 4 rounds down") << "1.23454" << "1.2345";
        QTest::newRow("negative half rounds away") << "-0.00005" << "-0.0001";
        QTest::newRow("positive half rounds away") << "0.00005" << "0.0001";
        QTest::newRow("below half") << "0.000049" << "0.0000";
        QTest::newRow("plus sign") << "+5" << "5.0000";
        QTest::newRow("grouped with decimals") << "1,234.5" << "1234.5000";
        QTest::newRow("grouped millions") << "12,345,678" << "12345678.0000";
        QTest::newRow("grouped negative") << "-1,234" << "-1234.0000";
        QTest::newRow("grouped three digits first") << "123,456.78" << "123456.7800";
        QTest::newRow("comma as decimal point") << "1,5" << "";
        QTest::newRow("group of two") << "1,23" << "";
        QTest::newRow("first group of four") << "1234,567" << "";
        QTest::newRow("leading comma") << ",123" << "";
        QTest::newRow("double comma") << "1,,234" << "";
        QTest::newRow("short last group") << "1,234,56" << "";
        QTest::newRow("comma among decimals") << "1.234,5" << "";
        QTest::newRow("trailing comma") << "1," << "";
        QTest::newRow("two points") << "1.2.3" << "";
        QTest::newRow("trailing points") << "3000.." << "";
        QTest::newRow("sign alone") << "-" << "";
        QTest::newRow("point alone") << "." << "";
        QTest::newRow("blank") << "  " << "";
    }
    // A refused text must come back as zero with ok false; an accepted one must print as the
    // expected four-decimal amount.
    void moneyParse()
    {
        QFETCH(QString, text);
        QFETCH(QString, amount);
        bool ok = false;
        const Money m = Money::parse(text, &ok);
        QCOMPARE(ok, !amount.isEmpty());
        if (ok) QCOMPARE(m.toPlainString(), amount);
        else QVERIFY(m.isZero());
    }

    void moneyParsingAndDisplay()
    {
        bool ok = true;
        Money::parse(QStringLiteral("12.3.4"), &ok);
        QVERIFY(!ok);
        Money::parse(QStringLiteral("abc"), &ok);
        QVERIFY(!ok);
        // The existing comment covers full-width digits; plain "12.3.4" and letters are refused
        // the same way.
        Money::parse(QStringLiteral("１２"), &ok);   // full-width digits are not a number
        QVERIFY(!ok);
        // Amounts beyond what four decimals in 64 bits hold are refused, not wrapped.
        for (const char *tooBig : {"922337203685478", "-999999999999999", "1000000000000000000"}) {
            ok = true;
            QVERIFY2(Money::parse(QString::fromLatin1(tooBig), &ok).isZero() && !ok, tooBig);
        }
        // The largest accepted amount: 922337203685477 × 10000 = 9223372036854770000 fits under
        // the signed 64-bit limit 9223372036854775807, while 922337203685478 × 10000 does not.
        QCOMPARE(Money::parse(QStringLiteral("922337203685477"), &ok).toPlainString(), QStringLiteral("922337203685477.0000"));
        QVERIFY(ok);
        // fromVariant gives zero for a value far beyond that range.
        QVERIFY(Money::fromVariant(QStringLiteral("1e20")).isZero());
        // Surrounding spaces are trimmed, the grouping comma is dropped and 1234.56789 rounds to
        // 1234.5679.
        QCOMPARE(Money::parse(QStringLiteral(" 1,234.56789 ")).toPlainString(), QStringLiteral("1234.5679"));
        // toString(2) rounds half away from zero, so -0.005 shows as -0.01.
        QCOMPARE(Money::parse(QStringLiteral("-0.005")).toString(2), QStringLiteral("-0.01"));
        // With the second argument true, a zero amount prints as an empty string.
        QCOMPARE(Money().toString(2, true), QString());
        // sameAs treats amounts 0.0001 apart as equal, but not amounts 0.0002 apart.
        QVERIFY(Money::parse("1.0000").sameAs(Money::parse("1.0001")));
        QVERIFY(!Money::parse("1.0000").sameAs(Money::parse("1.0002")));
        // fromDouble rounds to four decimals, so the binary error in 0.1 + 0.2 disappears and
        // 0.3000 results.
        QCOMPARE(Money::fromDouble(0.1 + 0.2).toPlainString(), QStringLiteral("0.3000"));
        QCOMPARE(Money::parse("10").dividedBy(Money::parse("3")).toPlainString(), QStringLiteral("3.3333"));
        // Dividing by zero yields zero instead of failing: 10 / 3 gives 3.3333, 10 / 0 gives
        // 0.0000.
        QCOMPARE(Money::parse("10").dividedBy(Money()).toPlainString(), QStringLiteral("0.0000"));
    }
};

// Runs without a GUI application, since nothing in this file builds a window.
QTEST_GUILESS_MAIN(TestFoundation)
#include "tst_foundation.moc"
