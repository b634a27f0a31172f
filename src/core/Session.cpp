/*
 * Holds the session's module-wide values and the rules that read the login cache in DM_data:
 * parameters, rights, the department filter and its check, the terminal check, and the money
 * formats.
 */
#include "core/Session.h"
#include "core/DataModule.h"
#include "db/Sql.h"

#include <QRegularExpression>
#include <QSqlRecord>

QString DepartScopeFilter;
int MoneyDecimals = 2;
QString MoneyFormatSpec = QStringLiteral("%0.2f");
QString MoneyDisplayFormat = QStringLiteral("#0.00");

int GetSysParam(int n)
{
    // Slots 0 to 100 come from the cache, or 0 without a session. Any other n, negative ones
    // included, is read from Sysbase through DM_data's connection.
    if (n >= 0 && n <= 100) return DM_data ? DM_data->SysParams[size_t(n)] : 0;
    return Sql::scalar(DM_data->ADOConnection1, QStringLiteral("SELECT ValueInt FROM Sysbase WHERE SysID = ?"), {n}).toInt();
}

bool HasRight(int n)
{
    if (n == 0) return true;
    if (!DM_data) return false;
    if (DM_data->UserId.toUpper() == QLatin1String("ADMIN")) return true;
    const QString needle = QLatin1Char(',') + QString::number(n) + QLatin1Char(',');
    // The rights are joined with newlines and searched for ",n,". For example, right 12 matches
    // ",12," but not ",120,".
    return DM_data->RightsList.join(QLatin1Char('\n')).contains(needle);
}

QString GetDepartScopeFilter()
{
    // Only the lower-case id is unrestricted here, unlike HasRight, which ignores letter case.
    if (DM_data->UserId == QLatin1String("admin")) return QStringLiteral("DepartID <> 0");
    const auto rows = Sql::rows(DM_data->ADOConnection1,
        QStringLiteral("SELECT DepartID FROM DataGuanxia WHERE C_code = ? AND Typeflag = 0 ORDER BY DepartID"),
        {DM_data->UserId});
    if (rows.isEmpty()) return QStringLiteral("DepartID <> 0");
    QStringList ids;
    // Each id goes through toLongLong and back to text, so only digits and a sign reach the SQL.
    for (const QSqlRecord &r : rows) ids << QString::number(r.value(0).toLongLong());
    return QStringLiteral("DepartID IN (") + ids.join(QLatin1Char(',')) + QLatin1Char(')');
}

bool isValidDepartScope(const QString &scope)
{
    // Only the two shapes made by GetDepartScopeFilter match, with optionally negative integer
    // ids.
    static const QRegularExpression valid(QStringLiteral("^DepartID (IN \\(-?\\d+(,-?\\d+)*\\)|<> 0)$"));
    return valid.match(scope).hasMatch();
}

QString GetComputerNameText() { return computerName(); }

TerminalAccess terminalAccess(const Database &db, const QString &userId)
{
    if (GetSysParam(2) == 0) return TerminalAccess::Allowed;
    const auto rows = Sql::rows(db, QStringLiteral("SELECT UserList FROM UserSysOk WHERE Zhongduan = ?"), {GetComputerNameText()});
    if (rows.isEmpty()) return TerminalAccess::ComputerNotListed;
    const QString list = rows.first().value(0).toString().trimmed();
    // A blank list admits every operator. Otherwise the whole trimmed list must equal userId
    // exactly.
    if (list.isEmpty() || list == userId) return TerminalAccess::Allowed;
    return TerminalAccess::OperatorNotAllowed;
}

QString terminalRefusalText(TerminalAccess refusal)
{
    switch (refusal) {
    case TerminalAccess::ComputerNotListed: return QStringLiteral("此电脑未开通使用权限，请联系管理员!");
    case TerminalAccess::OperatorNotAllowed: return QStringLiteral("本操作员无权限在此电脑上登录，请联系管理员!");
    case TerminalAccess::Allowed: break;
    }
    return {};
}


QString moneyDisplayFormatFor(int decimals)
{
    switch (decimals) {
    case 4: return QStringLiteral("#0.0000");
    case 3: return QStringLiteral("#0.000");
    case 2: return QStringLiteral("#0.00");
    case 1: return QStringLiteral("#0.0");
    // Unsupported counts display with two places, while setMoneyFormats still puts the given count
    // into MoneyFormatSpec. For example, 5 gives "%0.5f" but "#0.00".
    default: return QStringLiteral("#0.00");
    }
}

void setMoneyFormats(int decimals)
{
    MoneyDecimals = decimals;
    MoneyFormatSpec = QStringLiteral("%0.") + QString::number(decimals) + QLatin1Char('f');
    MoneyDisplayFormat = moneyDisplayFormatFor(decimals);
}
