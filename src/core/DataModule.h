#pragma once
#include "db/Database.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <array>

// The one shared object every screen reaches: the database connection, the
// operator session filled at login and the look read from SYS.INI.
class TDM_data : public QObject {
    Q_OBJECT
public:
    static constexpr const char *Version = "2.0.200306";

    explicit TDM_data(QObject *parent = nullptr);
    ~TDM_data() override;

    // Reads SYS.INI, fills the settings fields, opens the connection and
    // records the outcome in ConnectState. With showMessages the operator
    // sees the connection-failure message.
    void DataModuleCreate();
    // Uses an already open connection (tests, the admin command).
    void attach(const Database &db);

    // ---- connection
    Database ADOConnection1;
    DbConfig Config;
    QString ConnectionString;       // description only; never holds the password
    QString AppVersion = QString::fromLatin1(Version);
    QString ServerAddress;          // host,port
    QString CatalogName;
    int ConnectState = 1;           // 0 connected, 1 failed
    QString ConnectError;           // the driver's reason, for the administrator
    int ServerUtcOffsetMinutes = 8 * 60;

    // ---- look and local settings
    QString ImeName;
    QString FeedbackFlag = QStringLiteral("0");
    QColor FormColor, GradientColor, NavBeginColor, NavEndColor, GridLineColor, GridFixedLineColor,
        ButtonFrameColor, EditFrameColor, DisabledColor, FocusColor, EditColor;

    // ---- operator session
    QStringList RightsList;
    QString UserId;
    QString UserName;
    int DepartId = -1;
    QString DepartName;
    int DepartFlag = -1;
    int UserClass = 0;
    std::array<int, 101> SysParams{};   // slot 0 is FollowUpFromReminder
    int &FollowUpFromReminder() { return SysParams[0]; }
    bool LoggedIn = false;
    QString DefCodeText;
    QString GpsUrl;

    bool CanExport = false, CanSeeCost = false, CanEditBase = false, CanDeleteBase = false;
    bool OwnDocsOnly = false, ShowReminders = false;
    bool CanViewOverdue = false, CanViewNoFollowUp = false, CanViewCustomerBirthdays = false,
         CanViewMaintenanceDue = false, CanViewStaffBirthdays = false, CanViewAgreedCollections = false;
    // Rental order rights 200101..200113, 200800, 200900, 201800 by number.
    QMap<int, bool> RentalRights;

    // ---- request and answer of the pick dialog
    QString PickSql, PickKeyField, PickTextField;
    QVariantList PickBinds;
    QString PickText, PickKey;

    // The colour keys of [ColorSetup] in order, with their defaults.
    struct ColorKey {
        const char *key;
        const char *defaultText;
        QColor TDM_data::*field;
    };
    static const std::array<ColorKey, 11> &colorKeys();
    void resetColorsToDefaults();
};

// The single instance, created by the start-up sequence.
extern TDM_data *DM_data;

// Colours as SYS.INI writes them: "$00BBGGRR" or a standard name such as
// "clWhite". An unknown text gives an invalid colour.
QColor colorFromText(const QString &text);
QString colorToText(const QColor &color);

// Database settings of SYS.INI [Database], with the environment of libpq
// (PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD, ~/.pgpass) as fallback.
class IniFile;
DbConfig databaseConfigFromIni(const IniFile &ini, const QString &homeDir);
QString computerName();
