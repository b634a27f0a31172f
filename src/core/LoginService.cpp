/*
 * Runs the operator login and session without widgets. readSystemRecord reads the first SysSetInfo
 * row before anyone logs in; Attempt::login trims the input, checks the password through
 * passwordAccepted, counts failures, then fillSession fills the global DM_data with parameters,
 * rights, department, right flags and the scope filter, and the typed entry goes into SYS.INI.
 * operatorsFor and changePassword serve the change-password screen and store only the output of
 * Passwords::hash. fillSession runs only after the password was accepted, and DM_data must exist
 * before it runs.
 */
#include "core/LoginService.h"
#include "core/AppPaths.h"
#include "core/DataModule.h"
#include "core/IniFile.h"
#include "core/Passwords.h"
#include "core/Scrambler.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/Sql.h"

#include <QUrl>

namespace LoginService {

namespace {
// Values are trimmed; a null value gives an empty text.
QString str(const QSqlRecord &r, int i) { return r.value(i).toString().trimmed(); }
} // namespace

// Surrounding spaces and letter case are ignored, so " admin " counts as the administrator.
bool isAdministrator(const QString &userId) { return userId.trimmed().toUpper() == QLatin1String("ADMIN"); }

QString trackingServiceBase() { return QStringLiteral("http://gps.vandrel.cn/"); }

QString buildGpsUrl(const QString &gpsCode, int gpsType, const QString &gpsUserName, const QString &gpsPassword)
{
    // A ready GpsCode wins whatever the type.
    if (!gpsCode.trimmed().isEmpty()) return gpsCode.trimmed();
    // Only type 0 builds an address from the account; any other type without a GpsCode gives none.
    if (gpsType != 0) return {};
    if (gpsUserName.trimmed().isEmpty() || gpsPassword.isEmpty()) return {};
    // Both values are percent-encoded, so "&" or "=" in them stays inside one query parameter; the
    // user name is trimmed, the password is not.
    return trackingServiceBase() + QStringLiteral("gps?userName=")
        + QString::fromLatin1(QUrl::toPercentEncoding(gpsUserName.trimmed()))
        + QStringLiteral("&password=") + QString::fromLatin1(QUrl::toPercentEncoding(gpsPassword));
}

SystemRecord readSystemRecord(const Database &db)
{
    SystemRecord out;
    // Only the row with the lowest Infocode is read; the indexes below follow this select list,
    // for example 3 is DefCode and 8 is GpsPwr.
    const auto rows = Sql::rows(db, QStringLiteral(
        "SELECT UserNo, SoftVision, ZZIIRG, DefCode, Bcode, GpsCode, GpsType, GpsuserName, GpsPwr "
        "FROM SysSetInfo ORDER BY Infocode LIMIT 1"));
    if (rows.isEmpty()) {
        // With no row, found stays false, so versionMatches refuses any version.
        out.defCodeText = QStringLiteral("1");
        return out;
    }
    const QSqlRecord &r = rows.first();
    out.found = true;
    out.softVision = str(r, 1);
    out.defCodeText = CryptPassword(str(r, 3), 1).trimmed();
    if (out.defCodeText.isEmpty()) out.defCodeText = QStringLiteral("1");
    out.bcode = str(r, 4);
    const QString gpsPwr = str(r, 8);
    // An empty GpsPwr is passed on as empty instead of going through CryptPassword, so buildGpsUrl
    // returns no address for it.
    out.gpsUrl = buildGpsUrl(str(r, 5), r.value(6).toInt(), str(r, 7), gpsPwr.isEmpty() ? QString() : CryptPassword(gpsPwr, 1));
    return out;
}

bool versionMatches(const SystemRecord &record, const QString &appVersion)
{
    // Only the program's version is trimmed here; the stored one was trimmed by str.
    return record.found && record.softVision == appVersion.trimmed();
}

QStringList operatorEntries(const Database &db)
{
    QStringList out;
    for (const QSqlRecord &r : Sql::rows(db, QStringLiteral("SELECT C_userid, C_username FROM Z_sys_user ORDER BY C_userid")))
        out << str(r, 0) + QLatin1Char('|') + str(r, 1);
    return out;
}

QString idOfEntry(const QString &text)
{
    // Without a bar the whole text is the id, so an id typed by hand also works.
    const int bar = text.indexOf(QLatin1Char('|'));
    return (bar < 0 ? text : text.left(bar)).trimmed();
}

QString nameOfEntry(const QString &text)
{
    const int bar = text.indexOf(QLatin1Char('|'));
    // The name is capped at 10 characters after the bar, like the session's user name.
    return bar < 0 ? QString() : text.mid(bar + 1, 10).trimmed();
}

QString masterPasswordHash()
{
    // SYS.INI is read on each call; a missing file or key gives an empty hash, meaning no master
    // password.
    IniFile ini(AppPaths::iniPath());
    return ini.value(QStringLiteral("Security"), QStringLiteral("MasterPasswordHash")).trimmed();
}

bool passwordAccepted(const Database &db, const QString &userId, const QString &password)
{
    const auto rows = Sql::rows(db, QStringLiteral("SELECT C_userid, pwd FROM Z_sys_user WHERE C_userid = ?"), {userId});
    if (rows.isEmpty()) return false;
    if (Passwords::verify(rows.first().value(1).toString(), password)) return true;
    // The master password is tried only for the administrator, and only after the stored hash has
    // failed.
    if (!isAdministrator(userId)) return false;
    const QString master = masterPasswordHash();
    return !master.isEmpty() && Passwords::verify(master, password);
}

const QVector<int> &rentalRightNumbers()
{
    // Built once on first use: 200101 to 200113 plus three more numbers, 16 in all.
    static const QVector<int> numbers = [] {
        QVector<int> n;
        for (int r = 200101; r <= 200113; ++r) n << r;
        n << 200800 << 200900 << 201800;
        return n;
    }();
    return numbers;
}

void setRightFlags()
{
    TDM_data &dm = *DM_data;
    dm.CanExport = HasRight(104020);
    dm.CanSeeCost = HasRight(104030);
    dm.CanEditBase = HasRight(104040);
    dm.CanDeleteBase = HasRight(104050);
    dm.OwnDocsOnly = HasRight(104060);
    dm.ShowReminders = HasRight(104070);
    dm.CanViewOverdue = HasRight(600100);
    dm.CanViewNoFollowUp = HasRight(600300);
    dm.CanViewCustomerBirthdays = HasRight(600400);
    dm.CanViewMaintenanceDue = HasRight(600700);
    dm.CanViewStaffBirthdays = HasRight(600800);
    dm.CanViewAgreedCollections = HasRight(600900);
    // Cleared before refilling, so no entry of a previous session stays.
    dm.RentalRights.clear();
    for (int n : rentalRightNumbers()) dm.RentalRights.insert(n, HasRight(n));
}

bool fillSession(const Database &db, const QString &userId, const QString &userName, TerminalAccess *refusal)
{
    TDM_data &dm = *DM_data;
    // The refusal reads Allowed unless the terminal check refuses.
    if (refusal) *refusal = TerminalAccess::Allowed;
    // A session that failed half-way must not lend its rights to the next try.
    dm.LoggedIn = false;
    dm.RightsList.clear();
    dm.UserId = userId.trimmed();
    dm.UserName = userName.trimmed().left(10);
    try {
        // Slot i holds the i-th parameter row, whatever its number.
        for (int i = 1; i <= 100; ++i) dm.SysParams[size_t(i)] = 0;
        const auto params = Sql::rows(db, QStringLiteral("SELECT SysID, ValueInt FROM Sysbase ORDER BY SysID"));
        for (int i = 0; i < params.size() && i < 100; ++i) dm.SysParams[size_t(i + 1)] = params[i].value(1).toInt();
        setMoneyFormats(dm.SysParams[34]);

        // The administrator skips the terminal check and gets no entries in RightsList.
        if (!isAdministrator(dm.UserId)) {
            const TerminalAccess access = terminalAccess(db, dm.UserId);
            if (access != TerminalAccess::Allowed) {
                if (refusal) *refusal = access;
                // The session stays logged out with no rights when the terminal is refused.
                return false;
            }
            const auto rights = Sql::rows(db, QStringLiteral("SELECT PowerID FROM UserPower WHERE UserID = ? ORDER BY PowerID"), {dm.UserId});
            // Each right is stored wrapped in commas, so right 12 becomes ",12,".
            for (const QSqlRecord &r : rights) dm.RightsList << QLatin1Char(',') + QString::number(r.value(0).toLongLong()) + QLatin1Char(',');
        }

        const auto depart = Sql::rows(db, QStringLiteral(
            "SELECT a.DepartID, d.DepartName, d.DepartFlag, a.UserClass FROM DepartPeson a "
            "LEFT JOIN Department d ON d.DepartID = a.DepartID WHERE a.C_code = ? LIMIT 1"), {dm.UserId});
        // An operator without a department row gets -1 for department and flag and class 0.
        if (!depart.isEmpty()) {
            const QSqlRecord &r = depart.first();
            dm.DepartId = r.value(0).toInt();
            dm.DepartName = str(r, 1);
            dm.DepartFlag = r.value(2).toInt();
            dm.UserClass = r.value(3).toInt();
        } else {
            dm.DepartId = -1;
            dm.DepartName.clear();
            dm.DepartFlag = -1;
            dm.UserClass = 0;
        }

        // The right flags are set only after RightsList and the department are filled.
        setRightFlags();
        DepartScopeFilter = GetDepartScopeFilter();
    } catch (...) {
        dm.RightsList.clear();
        dm.UserId.clear();
        dm.UserName.clear();
        setRightFlags();
        throw;
    }
    dm.LoggedIn = true;
    return true;
}

Outcome Attempt::login(const QString &listText, const QString &password)
{
    // The per-attempt results are reset, while the failure counter carries over between attempts.
    m_terminalRefusal = TerminalAccess::Allowed;
    m_passwordChangeRequired = false;
    const QString text = listText.trimmed();
    // The password is trimmed, as changePassword trims it before hashing.
    const QString pw = password.trimmed();
    if (text.isEmpty()) return Outcome::EmptyUser;
    if (pw.isEmpty()) return Outcome::EmptyPassword;
    const QString id = idOfEntry(text);
    QString name;
    bool accepted = false;
    try {
        accepted = passwordAccepted(m_db, id, pw);
        if (accepted)
            name = Sql::scalar(m_db, QStringLiteral("SELECT C_username FROM Z_sys_user WHERE C_userid = ?"), {id}).toString();
    } catch (const DbError &) {
        // A database error does not count as a failure.
        return Outcome::DatabaseError;
    }
    // The counter rises only on a wrong password: the third one returns TooManyFailures.
    if (!accepted) return ++m_failures >= 3 ? Outcome::TooManyFailures : Outcome::WrongPassword;
    if (!fillSession(m_db, id, name, &m_terminalRefusal)) return Outcome::TerminalRefused;

    IniFile ini(AppPaths::iniPath());
    // The whole list text is stored, "id|name" or the typed id, not only the id.
    ini.setValue(QStringLiteral("Self_Set"), QStringLiteral("Logname"), text);
    ini.save();
    // Everyone knows the default password: the administrator replaces it first.
    m_passwordChangeRequired = isAdministrator(id) && pw == Passwords::defaultPassword();
    return Outcome::LoggedIn;
}

QVector<OperatorRow> operatorsFor(const Database &db, const QString &sessionUserId)
{
    QString sql = QStringLiteral(
        "SELECT u.C_userid, u.C_username, "
        "(SELECT d.DepartName FROM Department d WHERE d.DepartID = "
        "(SELECT p.DepartID FROM DepartPeson p WHERE p.C_code = u.C_userid LIMIT 1) LIMIT 1) "
        "FROM Z_sys_user u");
    QVariantList binds;
    // Here only the exact id "ADMIN" sees every operator.
    if (sessionUserId != QLatin1String("ADMIN")) {
        sql += QStringLiteral(" WHERE u.C_userid = ?");
        binds << sessionUserId;
    }
    sql += QStringLiteral(" ORDER BY u.C_userid");
    QVector<OperatorRow> out;
    for (const QSqlRecord &r : Sql::rows(db, sql, binds)) out.push_back({str(r, 0), str(r, 1), str(r, 2)});
    return out;
}

QString changePassword(const Database &db, const QString &sessionUserId, const QString &targetUserId,
                       const QString &oldPassword, const QString &newPassword, const QString &confirmation,
                       bool refuseDefault)
{
    const bool admin = sessionUserId == QLatin1String("ADMIN");
    // The checks run in this order and return the message of the first that fails.
    if (targetUserId.trimmed().isEmpty()) return QStringLiteral("请先选择要修改密码的操作员！");
    if (!admin && targetUserId != sessionUserId) return QStringLiteral("只能修改自己的密码！");
    const QString pw = newPassword.trimmed();
    if (pw.isEmpty()) return QStringLiteral("新密码不能为空！");
    // The length is counted after trimming, in UTF-16 units, against PasswordMaxLength (64).
    if (pw.size() > PasswordMaxLength) return QStringLiteral("新密码不能超过%1个字符！").arg(PasswordMaxLength);
    if (pw != confirmation.trimmed()) return QStringLiteral("两次输入的新密码不一致！");
    if (refuseDefault && pw == Passwords::defaultPassword()) return QStringLiteral("新密码不能与初始密码相同！");
    const QVariant stored = Sql::scalar(db, QStringLiteral("SELECT pwd FROM Z_sys_user WHERE C_userid = ?"), {targetUserId});
    // An invalid result means no row for this id.
    if (!stored.isValid()) return QStringLiteral("此操作员不存在！");
    // The administrator sets any password without the old one.
    if (!admin && !Passwords::verify(stored.toString(), oldPassword.trimmed())) return QStringLiteral("原密码错误！");
    Sql::exec(db, QStringLiteral("UPDATE Z_sys_user SET pwd = ? WHERE C_userid = ?"), {Passwords::hash(pw), targetUserId});
    // An empty text means the password was changed.
    return {};
}

} // namespace LoginService
