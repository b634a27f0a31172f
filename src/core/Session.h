#pragma once
#include "db/Database.h"

#include <QString>

// The operator session's rules: system parameters, rights, the department
// data scope, the terminal check, and the module values filled at login.

// "DepartID IN (1,2)" or "DepartID <> 0"; screens append it to WHERE.
extern QString DepartScopeFilter;
extern int MoneyDecimals;
extern QString MoneyFormatSpec;      // "%0.2f"
extern QString MoneyDisplayFormat;   // "#0.00"

// Parameter n: slots up to 100 from the login cache, above that read now
// (0 when there is no such row).
int GetSysParam(int n);
// True for the administrator (id "ADMIN" in any letter case), for right 0,
// and for a right listed in RightsList (",n," never matches ",n0,").
bool HasRight(int n);
// The operator's department filter; only the exact id "admin" is
// unrestricted without rows. The ids come from the database as integers.
QString GetDepartScopeFilter();
// True when a department filter has one of the two shapes GetDepartScopeFilter
// makes ("DepartID IN (1,2)" with integer ids, or "DepartID <> 0"). Screens
// refuse to append anything else to their SQL.
bool isValidDepartScope(const QString &scope);
// May this operator log in on this computer (CheckTerminalAccess shows the
// refusal)? Without a message: system parameter 2 off, or this
// computer listed for every operator or for this one. Throws DbError.
enum class TerminalAccess { Allowed, ComputerNotListed, OperatorNotAllowed };
TerminalAccess terminalAccess(const Database &db, const QString &userId);
// The operator's message for a refusal.
QString terminalRefusalText(TerminalAccess refusal);
QString GetComputerNameText();

// Fills MoneyDecimals, MoneyFormatSpec and MoneyDisplayFormat from a number
// of decimals (parameter 34).
void setMoneyFormats(int decimals);
QString moneyDisplayFormatFor(int decimals);
