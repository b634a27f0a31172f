/*
 * Holds the shared TDM_data object and the helpers that turn SYS.INI text into colours and
 * database settings. colorFromText and colorToText convert both ways through one table of named
 * colours. colorKeys ties each [ColorSetup] key to its default text and to the TDM_data field it
 * fills, and both resetColorsToDefaults and DataModuleCreate walk that list. DataModuleCreate
 * makes the object the global DM_data, reads the settings, builds a DbConfig with
 * databaseConfigFromIni and then opens the connection, recording success or the driver's error in
 * ConnectState and ConnectError.
 */
#include "core/DataModule.h"
#include "core/AppPaths.h"
#include "core/IniFile.h"
#include "db/DbError.h"

#include <QDir>
#include <QSysInfo>

// Set by DataModuleCreate and cleared by the destructor of the object it points to.
TDM_data *DM_data = nullptr;

namespace {
// One entry of the name table; colorFromText matches the name without regard to case.
struct NamedColor {
    const char *name;
    QRgb rgb;
};
// Standard colour names and the usual values of the system colours.
const NamedColor kNamedColors[] = {
    {"clBlack", qRgb(0, 0, 0)},          {"clMaroon", qRgb(128, 0, 0)},      {"clGreen", qRgb(0, 128, 0)},
    {"clOlive", qRgb(128, 128, 0)},      {"clNavy", qRgb(0, 0, 128)},        {"clPurple", qRgb(128, 0, 128)},
    {"clTeal", qRgb(0, 128, 128)},       {"clGray", qRgb(128, 128, 128)},    {"clSilver", qRgb(192, 192, 192)},
    {"clRed", qRgb(255, 0, 0)},          {"clLime", qRgb(0, 255, 0)},        {"clYellow", qRgb(255, 255, 0)},
    {"clBlue", qRgb(0, 0, 255)},         {"clFuchsia", qRgb(255, 0, 255)},   {"clAqua", qRgb(0, 255, 255)},
    {"clWhite", qRgb(255, 255, 255)},    {"clMoneyGreen", qRgb(192, 220, 192)}, {"clSkyBlue", qRgb(166, 202, 240)},
    {"clCream", qRgb(255, 251, 240)},    {"clMedGray", qRgb(160, 160, 164)}, {"clBtnShadow", qRgb(160, 160, 160)},
    {"clBtnFace", qRgb(240, 240, 240)},  {"clWindow", qRgb(255, 255, 255)},  {"clWindowText", qRgb(0, 0, 0)},
    {"clBtnHighlight", qRgb(255, 255, 255)}, {"clHighlight", qRgb(0, 120, 215)}, {"clHighlightText", qRgb(255, 255, 255)},
    {"clInfoBk", qRgb(255, 255, 225)},   {"clActiveCaption", qRgb(153, 180, 209)}, {"clGrayText", qRgb(109, 109, 109)},
    {"cl3DLight", qRgb(227, 227, 227)},  {"cl3DDkShadow", qRgb(105, 105, 105)}, {"clBtnText", qRgb(0, 0, 0)},
};
} // namespace

QColor colorFromText(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty()) return {};
    // "$" plus up to eight hex digits with the low byte as red, so "$00F6E5C3" gives red 0xC3
    // (195), green 0xE5 (229) and blue 0xF6 (246); the top byte is ignored.
    if (text.startsWith(QLatin1Char('$'))) {
        bool ok = false;
        const uint v = text.mid(1).toUInt(&ok, 16);
        // The length check runs after parsing, so "$" followed by more than eight digits is
        // refused even when those digits parse.
        if (!ok || text.size() > 9) return {};
        return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
    }
    for (const auto &c : kNamedColors)
        if (text.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return QColor(c.rgb);
    // A bare decimal number is read in the same BBGGRR order; 16777215 gives white, and anything
    // negative or above 0xFFFFFF is invalid.
    bool ok = false;
    const qlonglong dec = text.toLongLong(&ok);
    if (ok && dec >= 0 && dec <= 0xFFFFFF)
        return QColor(int(dec & 0xFF), int((dec >> 8) & 0xFF), int((dec >> 16) & 0xFF));
    return {};
}

QString colorToText(const QColor &color)
{
    // Alpha is masked off so only the colour channels are compared.
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    // The first matching entry wins, so white becomes "clWhite" rather than "clWindow". Names
    // starting with "clBtn" are never written back.
    for (const auto &c : kNamedColors)
        if ((c.rgb & 0xFFFFFF) == rgb && qstrncmp(c.name, "clBtn", 5) != 0) return QLatin1String(c.name);
    // Unnamed colours come out as "$00BBGGRR" in upper case, so (1, 2, 3) becomes "$00030201".
    return QStringLiteral("$00%1%2%3")
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Built once on first call; each entry's member pointer selects the colour field that entry fills.
const std::array<TDM_data::ColorKey, 11> &TDM_data::colorKeys()
{
    static const std::array<ColorKey, 11> keys{{
        {"SetColor", "$00F6E5C3", &TDM_data::FormColor},
        {"JianbianColor", "$00FDDE89", &TDM_data::GradientColor},
        {"DaohangBenginColor", "$00F0C40F", &TDM_data::NavBeginColor},
        {"DaohangEndColor", "$00FCE9D9", &TDM_data::NavEndColor},
        {"SetGridLinsColor", "clBtnShadow", &TDM_data::GridLineColor},
        {"SetGridFixedColor", "$00B99D7F", &TDM_data::GridFixedLineColor},
        {"BtnFrameColor", "$00743C00", &TDM_data::ButtonFrameColor},
        {"EditFrameColor", "$00B99D7F", &TDM_data::EditFrameColor},
        {"DSColor", "$00EFEFEF", &TDM_data::DisabledColor},
        {"FsColor", "$00C8FFFF", &TDM_data::FocusColor},
        {"EditColor", "clWhite", &TDM_data::EditColor},
    }};
    return keys;
}

TDM_data::TDM_data(QObject *parent) : QObject(parent)
{
    resetColorsToDefaults();
}

TDM_data::~TDM_data()
{
    // Clears the global only when it still points here, so deleting some other instance leaves it
    // alone.
    if (DM_data == this) DM_data = nullptr;
}

void TDM_data::resetColorsToDefaults()
{
    // Assigns each field the parsed default text, so the colours are valid before SYS.INI has been
    // read.
    for (const auto &k : colorKeys()) this->*(k.field) = colorFromText(QLatin1String(k.defaultText));
}

QString computerName()
{
    // An empty host name falls back to "Windows", and the result is cut to 255 characters.
    QString name = QSysInfo::machineHostName().trimmed();
    if (name.isEmpty()) name = QStringLiteral("Windows");
    return name.left(255);
}

DbConfig databaseConfigFromIni(const IniFile &ini, const QString &homeDir)
{
    const QString section = QStringLiteral("Database");
    DbConfig c;
    // Only "postgresql", "postgres" and "pg" select PostgreSQL; an empty, missing or unknown
    // engine falls back to SQLite.
    const QString engine = ini.value(section, QStringLiteral("Engine"), QStringLiteral("sqlite")).trimmed().toLower();
    c.engine = (engine == QLatin1String("postgresql") || engine == QLatin1String("postgres") || engine == QLatin1String("pg"))
        ? Dialect::Engine::Postgres
        : Dialect::Engine::Sqlite;
    QString file = ini.value(section, QStringLiteral("File"), QStringLiteral("vandrel.db")).trimmed();
    // An entry that is present but blank still gets the default file name; a relative name is
    // resolved against homeDir.
    if (file.isEmpty()) file = QStringLiteral("vandrel.db");
    c.sqliteFile = QDir::isAbsolutePath(file) ? file : QDir(homeDir).filePath(file);

    // The fallback chain for each connection field is the ini value first, then the non-blank
    // environment variable, then the built-in literal.
    auto envOr = [](const char *var, const QString &fallback) {
        const QString v = qEnvironmentVariable(var).trimmed();
        return v.isEmpty() ? fallback : v;
    };
    c.host = ini.value(section, QStringLiteral("Host"), envOr("PGHOST", QStringLiteral("127.0.0.1"))).trimmed();
    c.port = ini.value(section, QStringLiteral("Port"), envOr("PGPORT", QStringLiteral("5432"))).trimmed().toInt();
    // A non-numeric, zero or negative port ends up as 5432.
    if (c.port <= 0) c.port = 5432;
    c.name = ini.value(section, QStringLiteral("Name"), envOr("PGDATABASE", QStringLiteral("DOZUrideRa2020"))).trimmed();
    c.user = ini.value(section, QStringLiteral("User"), envOr("PGUSER", QStringLiteral("cs"))).trimmed();
    // The password comes from the settings file when it names one; otherwise
    // libpq reads PGPASSWORD or ~/.pgpass itself.
    c.password = ini.value(section, QStringLiteral("Password"));
    // The connection carries the workstation's name in its application name.
    c.applicationName = QStringLiteral("ZizAdudo-") + computerName();
    return c;
}

void TDM_data::attach(const Database &db)
{
    // Whatever state the passed connection is in, ConnectState is reported as 0. CatalogName,
    // ServerAddress and ConnectionString are left as they were.
    ADOConnection1 = db;
    Config = db.config();
    ConnectState = 0;
}

void TDM_data::DataModuleCreate()
{
    // The global is set before anything is read, so DM_data is valid even if the connection fails.
    DM_data = this;
    RightsList.clear();
    SysParams.fill(0);

    IniFile ini(AppPaths::iniPath());
    ImeName = ini.value(QStringLiteral("SrfNameSet"), QStringLiteral("ImeName"));
    // The IME name is kept only when "qiyong" is present and not "0"; a missing key defaults to
    // "0" and clears it.
    if (ini.value(QStringLiteral("SrfNameSet"), QStringLiteral("qiyong"), QStringLiteral("0")).trimmed() == QLatin1String("0"))
        ImeName.clear();
    FeedbackFlag = ini.value(QStringLiteral("Self_Set"), QStringLiteral("FeedbackFlag"), QStringLiteral("0"));
    for (const auto &k : colorKeys()) {
        QColor c = colorFromText(ini.value(QStringLiteral("ColorSetup"), QLatin1String(k.key), QLatin1String(k.defaultText)));
        // Text that does not parse falls back to the key's default instead of leaving an invalid
        // colour.
        if (!c.isValid()) c = colorFromText(QLatin1String(k.defaultText));
        this->*(k.field) = c;
    }
    bool ok = false;
    const int offset = ini.value(QStringLiteral("Database"), QStringLiteral("ServerUtcOffsetMinutes")).toInt(&ok);
    // A missing or non-numeric offset gives 480 minutes; an explicit "0" is kept as 0.
    ServerUtcOffsetMinutes = ok ? offset : 8 * 60;

    Config = databaseConfigFromIni(ini, AppPaths::homeDir());
    CatalogName = Config.engine == Dialect::Engine::Sqlite ? Config.sqliteFile : Config.name;
    ServerAddress = Config.engine == Dialect::Engine::Sqlite ? QStringLiteral("localhost")
                                                              : Config.host + QLatin1Char(',') + QString::number(Config.port);
    ConnectionString = Config.describe();
    // The state is set to 0 before the attempt, so only a DbError turns it to 1; any other
    // exception leaves the function.
    ConnectState = 0;
    try {
        ADOConnection1 = Database::open(Config, QStringLiteral("ADOConnection1"));
    } catch (const DbError &e) {
        ConnectError = e.message();
        ConnectState = 1;
    }
}
