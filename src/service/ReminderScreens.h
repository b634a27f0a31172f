#pragma once
#include "service/ReminderLists.h"
#include "ui/ListScreen.h"

#include <functional>

// A reminder list: opened from the menu and the main window's "[查看]"
// links, queried at once with the look-ahead of its system parameter,
// "刷新" to query again; the birthday lists offer greetings by SMS.
class TReminderList : public TListScreen {
    Q_OBJECT
public:
    using Build = std::function<ReminderLists::Statement(const Database &db, const QDate &today, int days)>;
    TReminderList(const QString &name, int daysParam, Build build, QWidget *parent = nullptr);

    void runQuery() override;
    // "短信": the listed keys to the SMS sender (kind smsKind).
    bool sendGreetings();

protected:
    // A failed query leaves the list empty without a message (logged only).
    void handleDbError(const DbError &e, const QString &handler) override;
    void setSms(int kind, const QString &keyField);
    void prepareFirstShow() override;

private:
    bool prepareStatement();
    int m_daysParam;
    Build m_build;
    int m_smsKind = 0;
    QString m_keyField;
};

class TFrmCustomBrth : public TReminderList {
    Q_OBJECT
public:
    explicit TFrmCustomBrth(QWidget *parent = nullptr);
};

class TFrmPensonBrth : public TReminderList {
    Q_OBJECT
public:
    explicit TFrmPensonBrth(QWidget *parent = nullptr);
};

class TFrmBaoyangBrth : public TReminderList {
    Q_OBJECT
public:
    explicit TFrmBaoyangBrth(QWidget *parent = nullptr);
};

void registerReminderScreens();
