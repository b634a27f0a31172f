/*
 * Routes every user-facing message through `Messages::show`, which calls an installed handler if
 * one is set, prints to stderr when the process has no `QApplication`, and otherwise shows a modal
 * `QMessageBox` with locally captioned buttons. The error reporters build a timestamped text block
 * and append it as UTF-8 to the per-day error log named by `AppPaths`. They then restore the
 * cursor and show the error. When the log cannot be written, the shown text also carries the
 * message and the log path. The `std::exception` overloads take message and class from a `DbError`
 * when the exception is one, otherwise from `what()` and the fixed class "Exception".
 */
#include "app/Messages.h"
#include "app/AppPaths.h"
#include "db/DbError.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QPushButton>

namespace {
// A function-local static is built on first use, so the handler is usable from any static
// initialiser. There is one handler for the whole process.
Messages::Handler &handlerRef()
{
    static Messages::Handler h;
    return h;
}
} // namespace

// Passing an empty `Handler` removes it, and `show` falls back to the box or to stderr.
void Messages::setHandler(Handler handler) { handlerRef() = std::move(handler); }
bool Messages::hasHandler() { return bool(handlerRef()); }

bool Messages::show(const QString &caption, const QString &text, QMessageBox::Icon icon, bool question, QWidget *parent)
{
    // An installed handler replaces both the box and the console output, and its return value
    // becomes the answer.
    if (handlerRef()) return handlerRef()(Shown{caption, text, icon, question});
    // `qobject_cast` yields null when the instance is only a `QCoreApplication` or there is none,
    // so no widget may be created.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // No screen (the admin command): print instead.
        fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
        // Without a screen a question counts as declined and a plain message as shown, so
        // `AskConfirm` returns false here.
        return !question;
    }
    // `NoButton` leaves the box empty so the buttons below can carry their own captions and roles.
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, parent);
    if (question) {
        QPushButton *yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.exec();
        // Only a click on the first button counts as yes. Any other way of closing the box returns
        // false.
        return box.clickedButton() == yes;
    }
    QPushButton *ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.exec();
    // A plain message reports true however the box was closed.
    return true;
}

void ShowInfo(const QString &text, QWidget *parent)
{
    Messages::show(QStringLiteral("提示"), text, QMessageBox::Information, false, parent);
}

void ShowMessage(const QString &caption, const QString &text, QMessageBox::Icon icon, QWidget *parent)
{
    Messages::show(caption, text, icon, false, parent);
}

bool AskConfirm(const QString &text, QWidget *parent)
{
    return Messages::show(QStringLiteral("询问"), text, QMessageBox::Question, true, parent);
}

void RestoreCursor()
{
    // Override cursors stack, and each set needs its own restore, so the loop pops until none is
    // left. This runs only under a `QApplication`.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

QString errorLogBlock(const QDateTime &when, const QString &message, const QString &className,
                      const QString &unitName, const QString &procName, const QString &note)
{
    // Lines end in CRLF on every platform.
    const QString nl = QStringLiteral("\r\n");
    // The header carries the time as yyyy-MM-dd hh:mm:ss. The block ends with two blank lines so
    // consecutive blocks stay apart in the file.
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
    // Append mode creates the file when it is missing. An open failure returns false to the
    // caller, which shows the path.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    const QByteArray data = block.toUtf8();
    // A short write counts as failure, the same as a failed open.
    return f.write(data) == data.size();
}

namespace {
// Logs the block and shows `shown`; the operator also sees the error when
// the log cannot be written.
void logAndShow(const QString &message, const QString &className, const QString &unitName, const QString &procName,
                const QString &note, const QString &shown)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The block goes into the file of the same day as its own timestamp.
    const bool logged = appendErrorLog(errorLogBlock(now, message, className, unitName, procName, note), now.date());
    // The cursor is restored before the modal box opens, so a busy cursor does not stay over it.
    RestoreCursor();
    QString text = shown;
    if (!logged) {
        // The generic text from `ReportError` differs from the message, so the message is
        // appended. In `ReportUnexpectedError` they are equal and the message is not repeated.
        if (shown != message) text += QStringLiteral("\n\n") + message;
        text += QStringLiteral("\n(错误日志文件无法写入：") + AppPaths::errorLogPath(now.date()) + QLatin1Char(')');
    }
    Messages::show(QStringLiteral("错误"), text, QMessageBox::Critical);
}

QString messageOf(const std::exception &e) {
    // A non-`DbError` exception casts to null and falls back to `what()`.
    const auto *db = dynamic_cast<const DbError *>(&e);
    return db ? db->message() : QString::fromUtf8(e.what());
}
QString classOf(const std::exception &e) {
    const auto *db = dynamic_cast<const DbError *>(&e);
    return db ? db->className() : QStringLiteral("Exception");
}
} // namespace

void ReportError(const QString &message, const QString &className, const QString &unitName, const QString &procName,
                 const QString &note)
{
    // The operator sees only the fixed generic text. The details go to the log, and they appear on
    // screen only when the log write fails.
    logAndShow(message, className, unitName, procName, note, QStringLiteral("数据库操作错误"));
}

void ReportError(const std::exception &e, const QString &unitName, const QString &procName, const QString &note)
{
    ReportError(messageOf(e), classOf(e), unitName, procName, note);
}

void ReportUnexpectedError(const QString &message, const QString &className, const QString &unitName,
                           const QString &procName, const QString &note)
{
    // The message itself is shown as the text.
    logAndShow(message, className, unitName, procName, note, message);
}

void ReportUnexpectedError(const std::exception &e, const QString &unitName, const QString &procName, const QString &note)
{
    ReportUnexpectedError(messageOf(e), classOf(e), unitName, procName, note);
}

bool LogError(const std::exception &e, const QString &unitName, const QString &procName, const QString &note)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Nothing is shown. The return value tells whether the block reached the log.
    return appendErrorLog(errorLogBlock(now, messageOf(e), classOf(e), unitName, procName, note), now.date());
}

bool CanView(bool flag)
{
    // A false flag shows a notice and returns false, so callers can write `if (!CanView(x))
    // return;`.
    if (flag) return true;
    Messages::show(QStringLiteral("系统提示"), QStringLiteral("你没有权限查看数据！"), QMessageBox::Information);
    return false;
}
