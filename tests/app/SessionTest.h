#pragma once
#include "TestDb.h"

#include "core/DataModule.h"
#include "ui/Messages.h"

#include <QList>
#include <QObject>

// Base of the tests of the common services: a fresh database with an
// administrator session and no parameters set, and every message box
// recorded in `shown` instead of shown.
class SessionTest : public QObject {
protected:
    Database db;
    QList<Messages::Shown> shown;

    void startSession()
    {
        db = TestDb::fresh();
        TestDb::installDataModule(db, QStringLiteral("ADMIN"));
        DM_data->RightsList.clear();
        DM_data->SysParams.fill(0);
        shown.clear();
        Messages::setHandler([this](const Messages::Shown &s) { shown << s; return true; });
    }

    void endSession()
    {
        Messages::setHandler([](const Messages::Shown &) { return true; });
        db.close();
    }
};
