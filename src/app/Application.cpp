/*
 * Catches exceptions thrown out of event handlers and reports them. notify wraps each event
 * delivery. An exception escaping a handler goes to ReportUnhandledError with the receiving
 * object, and the event then counts as not handled. A report normally opens a dialog, but while
 * one is already open it is appended to the error log instead.
 */
#include "app/Application.h"
#include "app/AppPaths.h"
#include "app/Messages.h"
#include "app/Scrambler.h"
#include "db/DbError.h"

#include <QDateTime>
#include <QEvent>
#include <QWidget>

namespace {
// Number of error dialogs currently open. It is non-zero while a report's dialog runs its own
// event loop, where further exceptions can arrive.
int g_errorBoxes = 0;

QString unitOf(const QObject *o)
{
    // For a widget the unit is the class of its top-level window. For example, a button inside
    // TFrmZhongduan reports TFrmZhongduan.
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
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ReportUnhandledError(e, receiver);
    } catch (...) {
        ReportUnhandledError(std::runtime_error("unknown error"), receiver);
    }
    return false;
}

void ReportUnhandledError(const std::exception &e, const QObject *where)
{
    const QString note = QStringLiteral("未处理的异常");
    if (g_errorBoxes > 0) {
        // A DbError contributes its own message and class name. Any other exception uses what()
        // and the class label Exception.
        const auto *db = dynamic_cast<const DbError *>(&e);
        const QDateTime now = QDateTime::currentDateTime();
        appendErrorLog(errorLogBlock(now, db ? db->message() : QString::fromUtf8(e.what()),
                                     db ? db->className() : QStringLiteral("Exception"), unitOf(where), procedureOf(where), note),
                       now.date());
        return;
    }
    ++g_errorBoxes;
    // Exceptions thrown while reporting are swallowed, so the counter is always decremented again
    // and notify can still return.
    try {
        ReportUnexpectedError(e, unitOf(where), procedureOf(where), note);
    } catch (...) {
    }
    --g_errorBoxes;
}
