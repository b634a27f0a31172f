#pragma once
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

// The administrator's master password, kept as an Argon2id hash in SYS.INI
// [Security] MasterPasswordHash; without that key the built-in default
// value applies (hashed in memory, never written anywhere).
QString masterPasswordHash();
constexpr int PasswordMaxLength = 10;

enum class Outcome {
    LoggedIn,          // session filled, terminal accepted
    TerminalRefused,   // session filled but the terminal check refused: the program ends
    EmptyUser,
    EmptyPassword,
    DatabaseError,
    WrongPassword,     // may retry
    TooManyFailures,   // third wrong password: the program ends
};

// One login attempt as the login button runs it, with the failure counter
// of the screen. Shows the messages of each outcome (Messages), fills the
// session of DM_data on success and writes SYS.INI [Self_Set] Logname.
class Attempt {
public:
    explicit Attempt(const Database &db) : m_db(db) {}
    Outcome login(const QString &listText, const QString &password);
    int failures() const { return m_failures; }
    void resetFailures() { m_failures = 0; }

private:
    Database m_db;
    int m_failures = 0;
};

// Does the password belong to the operator? Checks the stored hash; the
// administrator (id ADMIN in any letter case) is also let in with the
// master password. Throws DbError.
bool passwordAccepted(const Database &db, const QString &userId, const QString &password);

// Fills DM_data for an accepted operator: SysParams by row order, money
// formats, rights (unless the administrator) after the terminal check,
// department, right flags and DepartScopeFilter. Returns LoggedIn.
bool fillSession(const Database &db, const QString &userId, const QString &userName);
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
// without the old one; anyone else only their own, with the old one.
// Returns an empty text on success, else the message for the operator.
QString changePassword(const Database &db, const QString &sessionUserId, const QString &targetUserId,
                       const QString &oldPassword, const QString &newPassword, const QString &confirmation);

} // namespace LoginService
