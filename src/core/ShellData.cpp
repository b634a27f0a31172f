/*
 * Reads and writes the main window's fields of the settings record and stores operator feedback.
 * All three settings functions address the same row: the first by Infocode.
 */
#include "core/ShellData.h"
#include "db/Sql.h"

namespace ShellData {

MainSettings readMainSettings(const Database &db)
{
    MainSettings s;
    // Without a row, the defaults of MainSettings are returned.
    const auto rows = Sql::rows(db, QStringLiteral("SELECT SoftName, Bcode, Yjtsflag FROM SysSetInfo ORDER BY Infocode LIMIT 1"));
    if (rows.isEmpty()) return s;
    s.softName = rows.first().value(0).toString().trimmed();
    s.bcode = rows.first().value(1).toString().trimmed();
    s.yjtsflag = rows.first().value(2).toInt();
    return s;
}

QString readAnnouncement(const Database &db)
{
    return Sql::scalar(db, QStringLiteral("SELECT TonggaoInfo FROM SysSetInfo ORDER BY Infocode LIMIT 1")).toString().trimmed();
}

void saveAnnouncement(const Database &db, const QString &text)
{
    const QVariant first = Sql::scalar(db, QStringLiteral("SELECT Infocode FROM SysSetInfo ORDER BY Infocode LIMIT 1"));
    // An invalid result means there is no settings row, so one is created with Infocode 1.
    if (first.isValid())
        Sql::exec(db, QStringLiteral("UPDATE SysSetInfo SET TonggaoInfo = ? WHERE Infocode = ?"), {text, first});
    else
        Sql::exec(db, QStringLiteral("INSERT INTO SysSetInfo (Infocode, TonggaoInfo) VALUES (1, ?)"), {text});
}

QString checkFeedback(const Feedback &f)
{
    // The checks run in order, and only the first failing message is returned.
    if (f.clientName.trimmed().isEmpty()) return QStringLiteral("公司名称不能为空");
    if (f.telephone.trimmed().isEmpty()) return QStringLiteral("联系电话不能为空");
    return {};
}

void saveFeedback(const Database &db, const Feedback &f, const QString &userId)
{
    // The fields are trimmed and cut to 80, 50, 50 and 20 characters. Notes are only trimmed.
    Sql::exec(db, QStringLiteral("INSERT INTO UserFeedback (ClientName, Lianxiren, TelePhone, QQ, Notes, InputMan) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
              {f.clientName.trimmed().left(80), f.contact.trimmed().left(50), f.telephone.trimmed().left(50),
               f.qq.trimmed().left(20), f.notes.trimmed(), userId});
}

} // namespace ShellData
