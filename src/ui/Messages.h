#pragma once
#include "core/ErrorLog.h"

#include <QMessageBox>
#include <QString>
#include <functional>
#include <exception>

class QWidget;

// Message boxes with the system's captions and Chinese buttons (确定, 是, 否),
// and the day's error log.
namespace Messages {

struct Shown {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool question = false;
};

// Tests (and the admin command) replace the boxes: the handler records what
// would have been shown and answers questions (true = 是).
using Handler = std::function<bool(const Shown &)>;
void setHandler(Handler handler);
bool hasHandler();

// Shows a message; returns true when the operator pressed 是/确定.
bool show(const QString &caption, const QString &text, QMessageBox::Icon icon, bool question = false,
          QWidget *parent = nullptr);

} // namespace Messages

// "提示", information icon, 确定.
void ShowInfo(const QString &text, QWidget *parent = nullptr);
// Caption of choice ("系统提示", "错误", ...), information icon unless given.
void ShowMessage(const QString &caption, const QString &text, QMessageBox::Icon icon = QMessageBox::Information,
                 QWidget *parent = nullptr);
// "询问", question icon, 是 / 否. True for 是.
bool AskConfirm(const QString &text, QWidget *parent = nullptr);
// ReportError (core/ErrorLog.h) appends the block to Error_<MMdd>.log; the
// program's listener, installed by installErrorBox(), restores the cursor
// and shows "数据库操作错误" (caption "错误"). When the log cannot be written
// the operator still sees the error and is told the log failed. Setting a
// message handler installs it too, so tests see the box.
void installErrorBox();
// The application's general error box, for errors no screen handles itself:
// logs the same block as ReportError and shows the error's own text
// (caption "错误"). The screen stays open.
void ReportUnexpectedError(const QString &message, const QString &className, const QString &unitName,
                           const QString &procName, const QString &note);
void ReportUnexpectedError(const std::exception &e, const QString &unitName, const QString &procName, const QString &note);
void RestoreCursor();
// True when the flag is on; otherwise "你没有权限查看数据！" and false.
bool CanView(bool flag);
