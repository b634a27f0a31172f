#pragma once
#include "../ui/MessageRecorder.h"
#include "db/Sql.h"
#include "ui/AskText.h"

#include <QDir>
#include <QTest>
#include <QWidget>

// Records the message boxes; on leaving, text prompts show their window again.
struct Recorder : MessageRecorder {
    ~Recorder() { setAskTextHandler({}); }
    QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }
};

// Saves a picture of the window when VANDREL_SCREENSHOTS names a folder.
inline void snapshot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VANDREL_SCREENSHOTS");
    if (dir.isEmpty()) return;
    w->show();
    QTest::qWait(50);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

inline int logLines(const Database &db, const QString &module, const QString &remarks)
{
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_menu = ? AND c_remarks = ?"), {module, remarks}).toInt();
}
