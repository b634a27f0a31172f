#pragma once
#include "db/Database.h"
#include "db/Money.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <random>

// A small shop and the day's work of its counters, for the suites that run
// several workstations at once or kill a workstation in the middle of a
// save. Every step goes through the services the screens use; a step the
// rules refuse (a clash, a deposit already taken, a voucher already used)
// counts as a refusal, anything else thrown is a fault.
namespace Workload {

struct Customer {
    qint64 id = 0;
    QString code, name, tel;
};

struct Shop {
    qint64 depart = 0;
    qint64 account = 0;            // the cash account every receipt goes to
    QStringList plates;            // vehicles the counters fight over
    QVector<Customer> customers;
    QStringList vouchers;
    QList<qint64> incomeDocs;      // other-income documents, printed, not approved
    QList<qint64> counts;          // open stocktakes
    qint64 store = 0;              // the warehouse the counters sell from
    QList<qint64> scarceGoods;     // goods with only a few units on hand
    QDateTime since;               // the workload's orders begin from then on
};

// Generates a tiny shop and adds what the workload needs: the refusing
// double-booking mode, no negative stock, vouchers, printed documents to
// approve, open stocktakes, queued messages and a few goods with only a
// few units left (one of them allowed below zero at save, so only the
// audit check guards it).
Shop prepare(const Database &db, quint64 seed);
// The shop prepared earlier in that database (for a workstation of its own).
Shop load(const Database &db);

enum Step { OpenOrder, CollectDeposit, RefundDeposit, TopUp, SpendBalance, UseVoucher, ApproveDocument,
            ReverseDocument, ApplyStocktake, ClaimMessages, SellGoods, CollectSale, Restock, StepCount };
QString stepName(int step);

struct Tally {
    QMap<QString, qint64> done, refused;
    QList<qint64> claimed;          // message rows this workstation claimed
    QStringList vouchersUsed;       // vouchers a saved receipt used
    void add(const Tally &other);
};

// Runs one step on the shop; a refusal is counted, any other error thrown.
void run(const Database &db, const Shop &shop, int step, std::mt19937_64 &rng, const QString &worker, Tally &tally);
// The steps a crash test's saver repeats: orders, collections, top-ups.
int saverStep(std::mt19937_64 &rng);

} // namespace Workload
