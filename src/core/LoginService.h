#pragma once
#include "core/Session.h"
#include "db/Database.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Login and operator session, without widgets: the settings record read
// before the login, the operator list, the password check with its failure
// limit, and the filling of DM_data once an operator is accepted.
namespace LoginService {

// What the login reads from SysSetInfo before anyone logs in.
struct SystemRecord {
    bool found = false;
    QString softVision;    // the database's program version
    QString defCodeText;   // installation code, unscrambled ("1" when blank)
    QString bcode;
    QString gpsUrl;        // address of the vehicle-location page
};
SystemRecord readSystemRecord(const Database &db);
// The page address: the ready GpsCode, or the tracking service's query
// form with the account's values URL-encoded, or empty.
QString buildGpsUrl(const QString &gpsCode, int gpsType, const QString &gpsUserName, const QString &gpsPassword);
// The tracking service's page (host of the built-in service).
QString trackingServiceBase();

// True when the program and the database belong together.
bool versionMatches(const SystemRecord &record, const QString &appVersion);

// Entries of the operator list: "id|name", in id order.
QStringList operatorEntries(const Database &db);
// Id and name of a list text ("id|name" or a typed id).
QString idOfEntry(const QString &text);
QString nameOfEntry(const QString &text);

// The administrator's master password: an Argon2id hash in SYS.INI
// [Security] MasterPasswordHash. Empty when the key is absent: there is no
// master password then.
QString masterPasswordHash();
// Passwords may be long (they are only kept as hashes); ids keep their length.
constexpr int PasswordMaxLength = 64;

enum class Outcome {
    LoggedIn,          // session filled, terminal accepted
    TerminalRefused,   // session filled but the terminal check refused: the program ends
    EmptyUser,
    EmptyPassword,
    DatabaseError,     // the password could not be checked: may retry
    WrongPassword,     // may retry
    TooManyFailures,   // third wrong password: the program ends
};

// One login attempt as the login button runs it, with the failure counter
// of the screen. Shows nothing: the screen turns each outcome into its
// message. Fills the session of DM_data on success and writes SYS.INI
// [Self_Set] Logname. A database error while filling the session throws
// DbError and leaves the session logged out, so the operator may retry.
class Attempt {
public:
    explicit Attempt(const Database &db) : m_db(db) {}
    Outcome login(const QString &listText, const QString &password);
    int failures() const { return m_failures; }
    void resetFailures() { m_failures = 0; }
    // After TerminalRefused: why.
    TerminalAccess terminalRefusal() const { return m_terminalRefusal; }
    // After LoggedIn: the administrator came in with the default password
    // and must set a new one before anything else opens.
    bool passwordChangeRequired() const { return m_passwordChangeRequired; }

private:
    Database m_db;
    int m_failures = 0;
    TerminalAccess m_terminalRefusal = TerminalAccess::Allowed;
    bool m_passwordChangeRequired = false;
};

// The administrator: the id "ADMIN" in any letter case.
bool isAdministrator(const QString &userId);

// Does the password belong to the operator? Checks the stored hash; the
// administrator (id ADMIN in any letter case) is also let in with the
// master password when one is configured. Throws DbError.
bool passwordAccepted(const Database &db, const QString &userId, const QString &password);

// Fills DM_data for an accepted operator: SysParams by row order, money
// formats, rights (unless the administrator) after the terminal check,
// department, right flags and DepartScopeFilter. Returns LoggedIn; a
// refusal of the terminal check goes to *refusal. A database error throws
// DbError and leaves the session logged out, without rights.
bool fillSession(const Database &db, const QString &userId, const QString &userName,
                 TerminalAccess *refusal = nullptr);
// The right flags of DM_data from HasRight.
void setRightFlags();
// The rental order rights cached at login.
const QVector<int> &rentalRightNumbers();

// ---- change password

struct OperatorRow {
    QString userId;
    QString userName;
    QString departName;
};
// All operators for the administrator (id exactly "ADMIN"), else only the
// operator's own row.
QVector<OperatorRow> operatorsFor(const Database &db, const QString &sessionUserId);

// Sets a new password. The administrator sets any operator's password
// without the old one; anyone else only their own, with the old one. With
// refuseDefault the new password may not be the default one (the
// administrator's first login). Returns an empty text on success, else the
// message for the operator.
QString changePassword(const Database &db, const QString &sessionUserId, const QString &targetUserId,
                       const QString &oldPassword, const QString &newPassword, const QString &confirmation,
                       bool refuseDefault = false);

} // namespace LoginService
