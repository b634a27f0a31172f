/*
 * Writes a refused save to the day's error log, taking the message and class name from a DbError,
 * or else from what() under the name Exception. It then restores the cursor and shows the failure
 * box.
 */
#include "ui/SaveFailed.h"
#include "ui/Messages.h"
#include "db/DbError.h"

#include <QDateTime>

void ReportSaveFailed(const std::exception &e, const QString &unitName, const QString &procName, const QString &note,
                      QWidget *parent)
{
    const auto *db = dynamic_cast<const DbError *>(&e);
    const QString message = db ? db->message() : QString::fromUtf8(e.what());
    const QString className = db ? db->className() : QStringLiteral("Exception");
    appendErrorLog(errorLogBlock(QDateTime::currentDateTime(), message, className, unitName, procName, note), QDate::currentDate());
    RestoreCursor();
    ShowInfo(QStringLiteral("数据保存失败!"), parent);
}
