#pragma once
#include "core/CommonServices.h"

#include <QString>

// The common checks that tell the operator what they found. The checks
// themselves are engine functions (IsBlacklisted, terminalAccess,
// SyncClockWithServer with a setter); these add the system's messages.

// With parameter 20 on: true, after "请注意，本客户为黑名单..", when the ID
// number is on the blacklist.
bool CheckBlacklist(const QString &idNumber, const Database &db = appDatabase());
// May this operator log in on this computer? Shows the refusal message.
bool CheckTerminalAccess(const QString &userId);
// Sets this computer's clock from the server's; a refused setting is shown
// with its reason ("同步时间失败，本机时间没有修改。").
ClockSyncResult SyncClockWithServer();
// The message for a clock synchronisation that could not set the clock.
void ShowClockSyncFailure(const ClockSyncResult &r);
