/*
 * Routes every message box through Messages::show. An installed handler answers in place of the
 * box, a process without a QApplication prints to stderr, and otherwise a modal QMessageBox with
 * Chinese buttons is run. The error-log listener and ReportUnexpectedError both end in
 * showLoggedError, which restores the cursor before the box appears. Installing a handler also
 * installs the error listener.
 */
#include "ui/Messages.h"
#include "core/AppPaths.h"
#include "core/ErrorLog.h"
#include "db/DbError.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QPushButton>

namespace {
Messages::Handler &handlerRef()
{
    // A function-local static, so the handler exists before any caller needs it and stays empty
    // until setHandler.
    static Messages::Handler h;
    return h;
}
} // namespace

void Messages::setHandler(Handler handler)
{
    handlerRef() = std::move(handler);
    installErrorBox();
}
bool Messages::hasHandler() { return bool(handlerRef()); }

bool Messages::show(const QString &caption, const QString &text, QMessageBox::Icon icon, bool question, QWidget *parent)
{
    if (handlerRef()) return handlerRef()(Shown{caption, text, icon, question});
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // No screen (the admin command): print instead.
        fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
        // Printing cannot answer a question, so a question counts as 否 and a plain message as 确定.
        return !question;
    }
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, parent);
    if (question) {
        QPushButton *yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.exec();
        // Any way of closing the box other than pressing 是 returns false.
        return box.clickedButton() == yes;
    }
    QPushButton *ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.exec();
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
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

namespace {
// Shows `shown` for an error whose block was (or could not be) logged; the
// operator also sees the error itself when the log cannot be written.
void showLoggedError(const QString &message, const QString &shown, bool logged)
{
    RestoreCursor();
    QString text = shown;
    if (!logged) {
        // When the shown text is only the generic caption, the real message is added so it is not
        // lost along with the log.
        if (shown != message) text += QStringLiteral("\n\n") + message;
        text += QStringLiteral("\n(错误日志文件无法写入：") + AppPaths::errorLogPath(QDate::currentDate()) + QLatin1Char(')');
    }
    Messages::show(QStringLiteral("错误"), text, QMessageBox::Critical);
}
} // namespace

void installErrorBox()
{
    setErrorListener([](const ReportedError &r) { showLoggedError(r.message, QStringLiteral("数据库操作错误"), r.logged); });
}

void ReportUnexpectedError(const QString &message, const QString &className, const QString &unitName,
                           const QString &procName, const QString &note)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The block is appended before the box is shown; logged tells whether the append worked.
    const bool logged = appendErrorLog(errorLogBlock(now, message, className, unitName, procName, note), now.date());
    showLoggedError(message, message, logged);
}

void ReportUnexpectedError(const std::exception &e, const QString &unitName, const QString &procName, const QString &note)
{
    ReportUnexpectedError(errorMessageOf(e), errorClassOf(e), unitName, procName, note);
}

bool CanView(bool flag)
{
    if (flag) return true;
    Messages::show(QStringLiteral("系统提示"), QStringLiteral("你没有权限查看数据！"), QMessageBox::Information);
    return false;
}
