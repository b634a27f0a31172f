#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Every screen the main window can open, by screen class name. Each area
// registers its screens in its register function (called from
// registerAllScreens); the main window, the navigation pages and the
// openers of other screens find them here. An entry without a registered
// screen is shown disabled.
//
// A screen opened in one of several modes is registered once per mode under
// "class:mode" (e.g. "TFrmCustomType:1" for the gift list,
// "TFrmExcelInsertList:CarRepInfo" for the rental import). A Modal or Window
// entry whose create() does its work and returns nullptr (e.g. "DataBackup",
// "SyncClockWithServer") opens no window.
enum class ScreenKind {
    Tab,     // a closable tab of the work area, one instance per class
    Modal,   // a modal window, created for one use
    Window,  // a window of its own, not modal
};

struct ScreenInfo {
    QString className;   // e.g. "Tfrm_syslog"
    QString caption;     // tab or window caption
    int right = 0;       // right the screen itself requires (checked again on every open)
    ScreenKind kind = ScreenKind::Tab;
    std::function<QWidget *(QWidget *parent)> create;
};

class ScreenRegistry {
public:
    static ScreenRegistry &instance();
    void add(const ScreenInfo &info);
    const ScreenInfo *find(const QString &className) const;
    bool has(const QString &className) const { return find(className) != nullptr; }
    QStringList classNames() const;
    void clear();

private:
    QHash<QString, ScreenInfo> m_screens;
};

// Registers the screens of every area (called once at start-up and by tests).
void registerAllScreens();
