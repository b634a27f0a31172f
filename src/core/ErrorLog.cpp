/*
 * Formats an error as a CRLF text block, appends it as UTF-8 to the day's log file, and forwards
 * reported errors to one process-wide listener. LogError and ReportError take a single timestamp,
 * so the block's time and the chosen day's file agree. ReportError then hands the listener whether
 * the write succeeded. A DbError supplies its own message and class name; any other std::exception
 * gives what() and "Exception".
 */
#include "core/ErrorLog.h"
#include "core/AppPaths.h"
#include "db/DbError.h"

#include <QFile>

QString errorLogBlock(const QDateTime &when, const QString &message, const QString &className,
                      const QString &unitName, const QString &procName, const QString &note)
{
    // The block ends with two extra blank lines so consecutive blocks stay apart in the file.
    const QString nl = QStringLiteral("\r\n");
    return QStringLiteral("****** 错误发生 : ") + when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(" ******") + nl
        + nl
        + QStringLiteral("错误描述  :  ") + message + nl
        + QStringLiteral("错误类型  :  ") + className + nl
        + QStringLiteral("出错模块  :  ") + unitName + nl
        + QStringLiteral("出错过程  :  ") + procName + nl
        + QStringLiteral("备注      :  ") + note + nl
        + nl + nl;
}

bool appendErrorLog(const QString &block, const QDate &day)
{
    QFile f(AppPaths::errorLogPath(day));
    // Append mode never truncates an existing log for the day.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    const QByteArray data = block.toUtf8();
    // A short write counts as a failure, so a partly written block reports false.
    return f.write(data) == data.size();
}

QString errorMessageOf(const std::exception &e)
{
    const auto *db = dynamic_cast<const DbError *>(&e);
    // dynamic_cast gives null for anything not derived from DbError, which selects what() decoded
    // as UTF-8.
    return db ? db->message() : QString::fromUtf8(e.what());
}

QString errorClassOf(const std::exception &e)
{
    const auto *db = dynamic_cast<const DbError *>(&e);
    return db ? db->className() : QStringLiteral("Exception");
}

bool LogError(const std::exception &e, const QString &unitName, const QString &procName, const QString &note)
{
    const QDateTime now = QDateTime::currentDateTime();
    return appendErrorLog(errorLogBlock(now, errorMessageOf(e), errorClassOf(e), unitName, procName, note), now.date());
}

namespace {
ErrorListener &listenerRef()
{
    // Function-local static shared by every caller; an empty std::function means no listener is
    // set.
    static ErrorListener l;
    return l;
}
} // namespace

void setErrorListener(ErrorListener listener) { listenerRef() = std::move(listener); }

void ReportError(const QString &message, const QString &className, const QString &unitName, const QString &procName,
                 const QString &note)
{
    const QDateTime now = QDateTime::currentDateTime();
    ReportedError r{message, className, unitName, procName, note, false};
    r.logged = appendErrorLog(errorLogBlock(now, message, className, unitName, procName, note), now.date());
    // The listener is told even when the log write failed, with logged left false.
    if (listenerRef()) listenerRef()(r);
}

void ReportError(const std::exception &e, const QString &unitName, const QString &procName, const QString &note)
{
    ReportError(errorMessageOf(e), errorClassOf(e), unitName, procName, note);
}
