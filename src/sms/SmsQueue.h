#pragma once
#include "db/Database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <optional>

// The one queue of outgoing text messages (table dx) and its history: kinds
// and their templates, recipients with the values their placeholders take,
// queuing, the records screen's edits and marks, promotions and statistics.
// Each queued row is keyed by its identity DxRecnum; bh carries the same
// number as text, so message numbers never repeat.
namespace SmsQueue {

enum Kind {
    Manual = 0,
    Booking = 1,
    BookingCancel = 2,
    RentalCustomer = 3,
    RentalDriver = 4,
    RentalSettlement = 5,
    CustomerBulk = 6,
    PointsExchange = 7,
    TopUp = 8,
    Staff = 9,
    Promotion = 10,
};

// The kind's own name ("客户群发短信"), the caption of the sender.
QString kindName(int kind);
// The CASE expression naming a kind in the lists (1, 2 and 4 count as "手动添加").
QString kindNameSql(const QString &column);
// Entries of the kind filter: caption and the dxlx it selects.
struct KindChoice {
    QString caption;
    int kind;
};
QVector<KindChoice> kindChoices();
// SysSetInfo column of the kind's template; empty for kinds without one.
QString templateColumn(int kind);
// Whether every recipient starts ticked.
bool initiallyTicked(int kind);
// Whether the kind's recipients are staff (keys are staff codes).
bool staffKind(int kind);

struct Recipient {
    QVariant key;                       // order id, customer id or staff code
    QString name;
    QString mobile;
    QHash<QString, QString> values;     // placeholder name → value
    bool ticked = false;
};

// The recipients of a kind in the order of the keys (unknown keys are left
// out), with the kind's initial tick and every placeholder value, company
// name and telephone included. Throws DbError.
QVector<Recipient> loadRecipients(const Database &db, int kind, const QVariantList &keys);
// The kind's template from the settings record (empty when none).
QString loadTemplate(const Database &db, int kind);
// Replaces each "&name&" whose name has a value; other text stays.
QString fillPlaceholders(const QString &text, const QHash<QString, QString> &values);

// Queues one message and returns its DxRecnum; bh gets the same number.
qint64 enqueue(const Database &db, const QString &userId, const QString &mobile, const QString &text, int kind,
               const QString &docNo);

struct SubmitResult {
    int queued = 0;
    QStringList withoutNumber;   // names of ticked recipients that have no number
};
// Queues one message per ticked recipient with a number, the text filled
// with that recipient's values, all in one transaction.
SubmitResult submit(const Database &db, int kind, const QVector<Recipient> &recipients, const QString &text,
                    const QString &docNo, const QString &userId);

// ---- records screen

// "手机号码不能为空！" (field haoma), "发送内容不能为空！" (field nr).
void checkMessage(const QString &mobile, const QString &text);
// A message typed by an operator (kind 0). Returns its DxRecnum.
qint64 addMessage(const Database &db, const QString &userId, const QString &mobile, const QString &text);
// Changes a message not yet sent; "已发送不能修改!" when it was sent (also
// when another workstation sent it meanwhile).
void changeMessage(const Database &db, qint64 id, const QString &mobile, const QString &text);

struct BatchResult {
    int done = 0;
    QList<qint64> failed;        // rows that were not changed (gone, or already so)
};
// Marks rows sent (fsrq = server time, FsFlag = 1) or not sent (which also
// clears the delivery bookkeeping so the worker tries them afresh).
BatchResult markSent(const Database &db, const QList<qint64> &ids, bool sent);
BatchResult deleteMessages(const Database &db, const QList<qint64> &ids);

struct RecordFilter {
    QString czy;
    QString mobile;
    int state = 0;               // 0 any, 1 not sent, 2 sent
    QString text;
    std::optional<std::pair<QDate, QDate>> queued;   // tjrq, both days included
    std::optional<std::pair<QDate, QDate>> sent;     // fsrq
    int kind = -1;               // -1 any
};
QString recordsSql(const Database &db, const RecordFilter &f, QVariantList *binds);

// ---- promotion

// Numbers prefix + each integer from..to zero-padded to the width of `to`.
// Throws InputError for a bad range (more than 10000 numbers included).
QStringList rangeNumbers(const QString &prefix, const QString &from, const QString &to);
// Replaces "（尾号）" with the last four digits of the number.
QString withTail(const QString &text, const QString &mobile);
// Queues kind 10 to every number (blank lines skipped), each getting
// texts[pick(texts.size())]. Returns how many were queued. One transaction.
int queuePromotion(const Database &db, const QString &userId, const QStringList &numbers, const QStringList &texts,
                   const std::function<int(int)> &pick);

// ---- statistics

enum Grouping { ByMonth = 0, ByPerson = 1, ByKind = 2 };
struct StatFilter {
    std::optional<std::pair<QDate, QDate>> dates;
    QString czy;
    int kind = -1;
    Grouping grouping = ByMonth;
};
// Group rows then one "合计" row: hj, SumDay, day1 … day31.
QString statisticsSql(const Database &db, const StatFilter &f, QVariantList *binds);

} // namespace SmsQueue
