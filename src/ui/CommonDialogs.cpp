/*
 * Pairs engine checks with operator messages: each function asks the engine, shows a message
 * through ShowInfo or ShowMessage when the answer is negative, and returns the engine's result
 * unchanged.
 */
#include "ui/CommonDialogs.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "ui/Messages.h"

bool CheckBlacklist(const QString &idNumber, const Database &db)
{
    if (!IsBlacklisted(idNumber, db)) return false;
    ShowInfo(QStringLiteral("请注意，本客户为黑名单.."));
    return true;
}

bool CheckTerminalAccess(const QString &userId)
{
    // Uses the data module's connection rather than appDatabase().
    const TerminalAccess access = terminalAccess(DM_data->ADOConnection1, userId);
    if (access == TerminalAccess::Allowed) return true;
    ShowInfo(terminalRefusalText(access));
    return false;
}

void ShowClockSyncFailure(const ClockSyncResult &r)
{
    ShowMessage(QStringLiteral("系统提示"),
                QStringLiteral("同步时间失败，本机时间没有修改。\n服务器时间：")
                    + r.serverTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral("\n原因：") + r.error,
                QMessageBox::Warning);
}

ClockSyncResult SyncClockWithServer()
{
    const ClockSyncResult r = SyncClockWithServer(appDatabase(), &setSystemClockUtc);
    // A failure without a valid server time is returned with no message; the caller must report
    // it.
    if (!r.ok && r.serverTime.isValid()) ShowClockSyncFailure(r);
    return r;
}
