/*
 * Routes every event through an override of notify that catches any exception a handler lets
 * escape and hands it, with the receiving object, to ReportUnhandledError. That function keeps at
 * most one error box open at a time through a file-level counter, and only logs errors that arrive
 * while a box is open. The unit and procedure of each report come from the failing object's class
 * and name.
 */
#include "shell/Application.h"
#include "ui/Messages.h"
#include "core/Scrambler.h"

#include <QPointer>
#include <QWidget>
#include <stdexcept>

namespace {
// Raised before the box is shown and lowered once it has closed, so errors raised during the box's
// own event handling see it above zero.
int g_errorBoxes = 0;

// For a widget, the unit is the class of its top-level window, so an error in a button is reported
// under its screen's class. A null object gives TApplication.
QString unitOf(const QObject *o)
{
    if (const auto *w = qobject_cast<const QWidget *>(o)) return QString::fromLatin1(w->window()->metaObject()->className());
    return o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("TApplication");
}

QString procedureOf(const QObject *o)
{
    if (!o) return QStringLiteral("notify");
    QString name = QString::fromLatin1(o->metaObject()->className());
    if (!o->objectName().isEmpty()) name += QLatin1Char(' ') + o->objectName();
    return name;
}
} // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setScramblerBeep(&QApplication::beep);
    installErrorBox();
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    // The handler may have deleted the receiver before it threw.
    const QPointer<QObject> target(receiver);
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ReportUnhandledError(e, target.data());
    } catch (...) {
        ReportUnhandledError(std::runtime_error("unknown error"), target.data());
    }
    return false;
}

void ReportUnhandledError(const std::exception &e, const QObject *where)
{
    const QString note = QStringLiteral("未处理的异常");
    if (g_errorBoxes > 0) {
        LogError(e, unitOf(where), procedureOf(where), note);
        return;
    }
    ++g_errorBoxes;
    try {
        ReportUnexpectedError(e, unitOf(where), procedureOf(where), note);
    } catch (...) {
        // Nothing more can be done for the operator; the program runs on.
    }
    --g_errorBoxes;
}
