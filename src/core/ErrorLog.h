#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <exception>
#include <functional>

// The day's error log (Error_<MMdd>.log beside the settings file) and the
// way the engine reports a database error it handled itself: the block is
// appended to the log and whoever listens (the program shows "数据库操作错误")
// is told. The engine shows nothing itself.

QString errorLogBlock(const QDateTime &when, const QString &message, const QString &className,
                      const QString &unitName, const QString &procName, const QString &note);
// Returns false when the file could not be written.
bool appendErrorLog(const QString &block, const QDate &day);

// The error's own text and class name (a DbError's, or what() and "Exception").
QString errorMessageOf(const std::exception &e);
QString errorClassOf(const std::exception &e);

// Only the error log block of an error, without telling anyone. False when
// the log could not be written.
bool LogError(const std::exception &e, const QString &unitName, const QString &procName, const QString &note);

// What the listener hears of a reported error.
struct ReportedError {
    QString message, className, unitName, procName, note;
    bool logged = false;   // the block reached the log file
};
using ErrorListener = std::function<void(const ReportedError &)>;
// The program installs the listener that shows the error box; without one
// a reported error is only logged.
void setErrorListener(ErrorListener listener);

// Appends the block to the day's log and tells the listener.
void ReportError(const QString &message, const QString &className, const QString &unitName,
                 const QString &procName, const QString &note);
void ReportError(const std::exception &e, const QString &unitName, const QString &procName, const QString &note);
