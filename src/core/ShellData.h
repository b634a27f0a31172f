#pragma once
#include "db/Database.h"

#include <QString>

// The main window's own reads and writes of the settings record, and the
// feedback table.
namespace ShellData {

struct MainSettings {
    QString softName;
    QString bcode;
    int yjtsflag = 0;   // 1 = prompt for feedback
};
MainSettings readMainSettings(const Database &db);

// The announcement shown in the status bar (trimmed; empty without a row).
QString readAnnouncement(const Database &db);
// Saves the announcement text; creates the settings row when there is none.
void saveAnnouncement(const Database &db, const QString &text);

struct Feedback {
    QString clientName, contact, telephone, qq, notes;
};
// Empty on success, else the message for the operator (nothing saved).
QString checkFeedback(const Feedback &f);
void saveFeedback(const Database &db, const Feedback &f, const QString &userId);

} // namespace ShellData
