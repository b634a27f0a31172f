#pragma once

// Registers the terminal, backup and clock entries of the system menu.
// "DataBackup" and "SyncClock" are actions: their create function does the
// work and returns no window.
void registerSystemAdminScreens();
