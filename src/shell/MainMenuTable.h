#pragma once
#include "shell/ScreenRegistry.h"

#include <QString>
#include <QVector>
#include <functional>

// The main window's declarative tables: the ten menus with their entries,
// the navigation pages with their buttons, the left button column, the
// shortcut row, the quick panel and the page tool buttons. The window builds
// its widgets from these tables; the rights rules below decide what an
// operator sees.

// What an entry does when chosen. Most open a screen through the registry.
enum class MenuAction {
    Screen,          // opens `target` from the ScreenRegistry
    FollowUpList,    // sets FollowUpFromReminder, then opens `target`
    ShowReminders,   // shows the reminder page of the navigation area
    ExitSystem,      // asks, then ends the application
    QuickStart,      // opens the user guide in the desktop browser
    ResetColumns,    // resets every saved grid layout
    Calculator,      // starts the desktop calculator
    Notepad,         // starts the desktop text editor
};

struct MenuHeader {
    QString caption;     // "【出租管理】"
    int right;           // 0 = always shown
    QString objectName;
};

// A sub-menu inside a menu ("报表统计" under "【出租管理】").
struct MenuGroup {
    int menu;            // index into menuHeaders()
    QString caption;
    int right;           // 0 = always shown
};

struct MenuEntry {
    int menu;            // index into menuHeaders()
    int group;           // index into menuGroups(), -1 for a direct entry
    QString caption;
    int right;           // 0 = always available
    MenuAction action;
    QString target;      // registry key of the screen (MenuAction::Screen, FollowUpList)
    ScreenKind kind;     // how the screen is meant to open (the registry's kind decides)
    bool separatorBefore = false;
};

// Navigation pages, by page index (0 reminders ... 8 sales; 6 is unused).
struct NavPage {
    int index;
    QString caption;
};

// The left column, top to bottom.
struct LeftButton {
    QString caption;
    QString objectName;  // "BtnImageZulin", ...
    int page;
    int right;           // 0 = always shown (the system button)
};

// A button that runs a menu entry: navigation page buttons, shortcuts, the
// quick panel and the page tool buttons.
struct LinkButton {
    int page;            // navigation page (page buttons, tool buttons); -1 elsewhere
    QString caption;
    QString entry;       // caption of the menu entry it runs
    int right;           // the button's own right number; 0 = always
};

const QVector<MenuHeader> &menuHeaders();
const QVector<MenuGroup> &menuGroups();
const QVector<MenuEntry> &menuEntries();
const QVector<NavPage> &navPages();
const QVector<LeftButton> &leftButtons();
const QVector<LinkButton> &navPageButtons();
const QVector<LinkButton> &shortcutButtons();   // the last one is "退出系统"
const QVector<LinkButton> &quickPanelButtons();
const QVector<LinkButton> &pageToolButtons();

constexpr int ReminderPage = 0;
constexpr int SystemPage = 7;
constexpr int PageToolSlots = 5;
constexpr int ShortcutStep = 68;

// Index of the menu entry with that caption, -1 when none.
int menuEntryIndex(const QString &caption);
QString navPageCaption(int page);

// ---- rights rules

using RightTest = std::function<bool(int)>;

// The rights applied to one operator: the result of the rules, without
// widgets. Vectors run parallel to the tables above.
struct MainRights {
    QVector<bool> menuVisible;        // per menuHeaders()
    QVector<bool> groupVisible;       // per menuGroups()
    QVector<bool> entryVisible;       // per menuEntries()
    QVector<bool> leftVisible;        // per leftButtons()
    QVector<bool> navEnabled;         // per navPageButtons()
    QVector<bool> shortcutVisible;    // per shortcutButtons()
    QVector<int> shortcutLeft;        // x position of each shortcut (kept where hidden)
    QVector<bool> quickEnabled;       // per quickPanelButtons()
    int startPage = SystemPage;
};

// A governed item (right above 99) needs its right; the rest is always on.
bool rightGranted(int right, const RightTest &has);
// A button that runs an entry needs its own right and, where the entry
// carries another number, the entry's right too.
bool linkGranted(const LinkButton &b, const RightTest &has);

MainRights applyMainRights(const RightTest &has);

// Positions of the visible left buttons, closing up over hidden ones.
// Returns the top of each button (the top of the previous one for a hidden
// button) given the first top, the button height and the gap.
QVector<int> leftButtonTops(const QVector<bool> &visible, int firstTop, int buttonHeight, int gap);
// The gap between left buttons: (panel height + screen height - 7 button
// heights - 2 first tops - window height) / 6, kept within 20..36.
int leftButtonGap(int panelHeight, int screenHeight, int buttonHeight, int firstTop, int windowHeight);

// The five tool-strip slots of a navigation page.
struct ToolSlot {
    bool visible = false;
    bool enabled = false;
    QString caption;
    int entry = -1;      // index into menuEntries()
};
QVector<ToolSlot> pageToolSlots(int page, const RightTest &has);
