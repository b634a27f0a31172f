#pragma once
#include "db/Database.h"
#include "db/Money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

// Generated data of a shop of a chosen size, for trying the program at scale
// and for the benchmarks: stores and staff, customers with their stored
// value, vehicles, years of rental orders with their money, vehicle
// documents, text messages, goods with purchases and sales. Everything comes
// from a seeded generator of our own, so one seed gives the same shop on
// every run (relative to the day it runs: the period ends yesterday).
//
// Each area is a module (name, order, generate); a module writes its rows
// through BulkInsert and records what later modules and the invariant check
// need in the Context. An area adds its module to Generator::modules().
namespace Generator {

enum class Scale { Tiny, Small, Large };
std::optional<Scale> scaleFromName(const QString &name);   // "tiny", "small", "large"
QString scaleName(Scale scale);

struct Sizes {
    int stores = 2;
    int staffPerStore = 3;
    int vehicles = 6;
    int customers = 40;
    int days = 90;
    int orders = 80;
    int vehicleDocuments = 12;
    int messages = 30;
    int goods = 20;
    int goodsLines = 80;
    int transfers = 8;
    int financeDocuments = 24;
    int invoices = 12;
    int workPlans = 10;
};
Sizes sizesFor(Scale scale);
// The same shop over another number of days: what happens in time (orders,
// documents, messages, lines) scales with the days, the shop itself not.
Sizes overDays(const Sizes &sizes, int days);

// Multi-row INSERT of one table through prepared statements with bound
// values, a batch of rows per statement. Values pass Sql::bindable, so dates
// and Money go in as both engines expect. Call finish() at the end.
class BulkInsert {
public:
    BulkInsert(const Database &db, const QString &table, const QStringList &columns);
    void add(const QVariantList &row);
    void finish();
    qint64 rows() const { return m_rows; }

private:
    void run(QSqlQuery &q, int rowsInStatement);
    QString sql(int rowsInStatement) const;

    Database m_db;
    QString m_table;
    QStringList m_columns;
    int m_batch = 1;
    QVariantList m_pending;
    QSqlQuery m_full;
    bool m_prepared = false;
    qint64 m_rows = 0;
};

struct Customer {
    qint64 id = 0;
    QString code, name, tel;
    int store = 0;             // index into Context::stores
    QDate lastTopUp;           // balance offsets only after the last top-up
    Money balance, points;     // as the journal leaves them
    bool changed = false;
};

struct Vehicle {
    QString plate, name;
    int type = 1;
    int store = 0;
    Money deposit, dayPrice, hourPrice, minutePrice, usePrice;
};

struct Store {
    qint64 id = 0;
    QStringList staff;         // staff codes
    qint64 cashAccount = 0, bankAccount = 0, warehouse = 0;
    QVector<int> vehicles;     // indexes into Context::vehicles
};

// One journal row (FinSyInfo) as the receipt dialogs write it.
struct JournalRow {
    int direction = 0;         // 0 receipt, 1 payment
    int syType = 0;
    qint64 fixNum = -1;
    QString carCode, customCode, userName;
    int store = 0;
    QString man;
    QDateTime date;
    Money amount;              // the whole amount; cash + bank + offset
    Money bank;                // part paid through the store's bank account
    Money offset;              // part taken from the customer's balance (HYMoney)
    QString comeNote;
    int numberKind = 12;
};

using Progress = std::function<void(const QString &stage, qint64 done, qint64 total)>;

class Context {
public:
    Context(const Database &db, const Sizes &sizes, quint64 seed, const QDate &lastDay, Progress progress);

    const Database &db;
    const Sizes sizes;
    const QDate first, last;   // the period generated, both included

    QVector<Store> stores;
    QVector<Customer> customers;
    QVector<Vehicle> vehicles;
    QHash<qint64, Money> accountInit;

    // Random numbers: [0, n), [lo, hi], [0, 1), and true with probability p.
    quint64 next() { return m_rng(); }
    int below(int n) { return n <= 1 ? 0 : int(m_rng() % quint64(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    double unit() { return double(m_rng() >> 11) * (1.0 / 9007199254740992.0); }
    bool chance(double p) { return unit() < p; }
    template <class T> const T &pick(const QVector<T> &v) { return v.at(below(int(v.size()))); }

    // A day of the period drawn by the shop's rhythm: busier in summer
    // and autumn, and on weekends.
    QDate busyDay();
    // A time of day during opening hours (08:00 to 20:55, five-minute steps).
    QDateTime openingTime(const QDate &day);

    // Explicit keys: the next identity of a table's key column.
    qint64 nextId(const QString &table, const QString &column);
    // A document number as NewDanCode draws it on that day; the counters are
    // stored into SetXuhaoNo at the end, so numbers drawn later go on from there.
    QString number(int serialKind, const QDate &day);
    void saveCounters();

    // Writes a journal row (its number drawn from its kind) and keeps the
    // account totals; a balance offset also writes the customer's movement.
    void journal(const JournalRow &row, int customer = -1);
    void finishJournal();
    Money accountNet(qint64 account) const { return m_accountNet.value(account); }
    // The customers' account journal rows (CustomInfo_Xf).
    BulkInsert &movements();

    void progress(const QString &stage, qint64 done, qint64 total);

private:
    std::mt19937_64 m_rng;
    Progress m_progress;
    std::vector<double> m_dayWeights;   // cumulative
    QHash<QString, qint64> m_ids;
    QHash<int, QPair<QString, qint64>> m_counters;   // kind → prefix, counter
    QHash<qint64, Money> m_accountNet;
    std::unique_ptr<BulkInsert> m_journal, m_movements;
    qint64 m_lastShown = -1;
};

class Module {
public:
    virtual ~Module() = default;
    virtual QString name() const = 0;
    virtual int order() const = 0;
    virtual void generate(Context &ctx) = 0;
};
// Every area's module, in their order.
std::vector<std::unique_ptr<Module>> modules();

// Whether the database holds business data (stores, customers, vehicles,
// orders, journal rows or goods): generation refuses such a database.
bool holdsBusinessData(const Database &db);

struct Summary {
    QVector<QPair<QString, qint64>> rows;   // table → rows written
    QHash<qint64, Money> accountBalances;  // account → opening + receipts − payments
    qint64 ms = 0;
};
// Fills the database in one transaction; throws DbError on a database that
// already holds business data, or when a write fails (nothing is left then).
Summary generate(const Database &db, Scale scale, quint64 seed, const Progress &progress = {});
Summary generate(const Database &db, const Sizes &sizes, quint64 seed, const Progress &progress = {});

// What the generated data promises, checked against the database: each
// customer's balance and points equal the journal, each order's money
// equals its journal rows, every journal row's parts make its amount, every
// stock balance equals the audited documents, document numbers are unique.
// Returns one line per broken promise; empty when all hold.
QStringList checkInvariants(const Database &db);

} // namespace Generator
