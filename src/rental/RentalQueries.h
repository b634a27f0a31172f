#pragma once
#include "core/FilterBuilder.h"
#include "db/Database.h"
#include "db/Dialect.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

// The rental query ("租赁查询"), the overdue list ("租赁超期") and the
// follow-up list ("租赁回访查询"): their select, the fixed lists of their
// filters, the conditions built from a plain filter with every typed value
// bound, and the batch actions over the ticked orders. No widgets.
namespace RentalQueries {

enum class Screen { Query, Overdue, FollowUp };

// "SELECT a.*, <computed columns> FROM CarRepInfo a", without WHERE. The
// computed columns that depend on the time ("→超期未还", DanjuFlagInt) take
// the bound values selectBinds(now). The tick column ASelf always starts 0,
// so a list opened or run again shows every row unticked. The follow-up
// list's days of use (Sumday) need the dialect; without one it is left out.
QString selectSql(Screen screen, const Dialect *dialect = nullptr);
QVariantList selectBinds(Screen screen, const QDateTime &now);
// Order rows only: FixType 0 (query) or 0 and 2 (overdue and follow-up list).
QString fixedWhere(Screen screen);

// The fixed lists the filter drop-downs show, caption and SQL (a column, or
// a fragment with "?" for the person's code / the time).
QVector<FilterChoice> dateTypes(Screen screen);
QVector<FilterChoice> personTypes(Screen screen);
// Query: an empty first entry (no state), then "超期未还" ... "已作废".
// Overdue: "超期未还" (default), "即将到期". Follow-up: an empty first
// entry, then "未取车" ... "已作废" (followUpDefaultState() is "未回访").
// A "?" takes the time.
QVector<FilterChoice> states(Screen screen);
QVector<FilterChoice> otherFields(Screen screen);
// "按天", "按时", "按分", "按次"
QStringList billingModes();
// The index of "未回访" in states(Screen::FollowUp).
int followUpDefaultState();
// The state the pick modes preselect: 3 "未结算", 4 "押金未退完"; -1 for others.
int pickModeState(int mode);

struct Filter {
    bool includeVoid = false;         // "含作废数据" (query only)
    bool settledOnly = false;         // follow-up list: "未回访" only once settled (system parameter 23)
    bool useDates = false;            // "制单日期"
    int dateType = 0;
    QDate from, to;
    int personType = 0;
    QString person;                   // staff code; empty: nobody chosen
    int state = -1;                   // index into states(); -1 none
    qint64 departId = -1;
    QString number, mode, customerType, name, phone, address, idType, customCode, infoSource, plate, vehicleName,
        vehicleType, chargingType, notes, special, followUp;
    int otherField = 0;
    QString otherText;
};

// The conditions of "查询" in the order the screen applies them: scope, own
// documents, void orders, dates, person, state, store, texts, other field.
// `now` is the server's time for the overdue states.
void addConditions(FilterBuilder &f, Screen screen, const Filter &filter, const QDateTime &now);

// The whole statement of a filter (tests, the pick mode).
QString filterSql(const Database &db, Screen screen, const Filter &filter, const QDateTime &now, QVariantList *binds);

// ---------------------------------------------------------------- batch actions

enum class Batch { Sms, Print, Audit, Unaudit, Seal, Unseal, Void, Restore, Delete, DeletePictures };
// "群发短信", "批量打印", ... "批量删除图片"
QString batchTitle(Batch action);
// 201202 ... 201211
int batchRight(Batch action);
QVector<Batch> allBatches();

struct Refusal {
    qint64 id = 0;
    QString number;
    QString reason;
};
struct BatchReport {
    int done = 0;
    QVector<Refusal> refused;
    // "批量处理成功！", or the rows done and every refused order with its reason.
    QString message() const;
};

// The right of the action, read now; false when the operator lacks it.
bool mayRun(const Database &db, Batch action, const QString &userId);

// Runs a state change, deletion or picture deletion on each order in turn,
// each in its own transaction with its right read again and, except for a
// deletion, the note of the action's title in the order's change log; a
// refused order is reported and the others go on. Writes one log line with
// the title (menu "租赁查询") and "批量删除单号：" + number per deleted order.
// Not for Sms and Print (the screen runs those).
BatchReport runBatch(const Database &db, Batch action, const QVector<qint64> &ids, const QString &userId);

// After one order of a batch print was printed: its note (own transaction).
void notePrinted(const Database &db, qint64 id, const QString &userId);
// The log line of a batch the screen ran itself.
void logBatch(const Database &db, Batch action, const QString &userId);

// The order numbers of ids, in order (for reports).
QString orderNumber(const Database &db, qint64 id);

} // namespace RentalQueries
