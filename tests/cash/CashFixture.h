/*
 * Sets up a small shop database for the cash-journal tests and gives them helpers for it. Each
 * CashFixture opens a fresh database and inserts one department and three accounts: a cash box of
 * kind 2 and two banks of kind 3. It keeps their IDs for the tests. Its members insert further
 * accounts and customers, read a customer's balance and points or a table's row count, and build a
 * receipt at a fixed time ready for validate or post. refusal runs a call and turns an InputError
 * or RuleError into its message.
 */
#pragma once
#include "TestDb.h"

#include "cash/CashJournal.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Money.h"
#include "db/Sql.h"

#include <QDateTime>
#include <functional>

// A small shop for the journal tests: one store, a cash box, two bank
// accounts and customers with stored value.
struct CashFixture {
    Database db;
    qint64 depart = 0, cash = 0, bank = 0, bank2 = 0;

    // db is opened in the initialiser list, so the inserts in the body already have a connection.
    CashFixture() : db(TestDb::fresh())
    {
        depart = Sql::insertId(db, QStringLiteral("INSERT INTO Department (DepartCode, DepartName, DepartFlag) VALUES ('S1', '总店', 0)"),
                               {}, QStringLiteral("DepartID"));
        cash = account(QStringLiteral("X01"), QStringLiteral("前台现金"), 2);
        bank = account(QStringLiteral("B01"), QStringLiteral("工商银行"), 3);
        bank2 = account(QStringLiteral("B02"), QStringLiteral("建设银行"), 3);
    }
    // Each test's fixture closes its connection when it goes out of scope.
    ~CashFixture() { db.close(); }

    // init defaults to a null QVariant, which leaves InitMoney empty; insertId returns the new
    // KemuID.
    qint64 account(const QString &code, const QString &name, int kind, const QVariant &init = {})
    {
        return Sql::insertId(db, QStringLiteral("INSERT INTO CanshuInit (KemuCode, KemuName, KemuFlag, InitMoney) VALUES (?, ?, ?, ?)"),
                             {code, name, kind, init}, QStringLiteral("KemuID"));
    }
    // Every customer belongs to the fixture's department and gets a name built from its code; flag
    // goes to CustomFlag.
    qint64 customer(const QString &code, const QString &tel, int balance, int points = 0, int flag = 0)
    {
        return Sql::insertId(db, QStringLiteral("INSERT INTO CustomInfo (CustomCode, CustomName, CustomTel, DepartID, DanMoneys, "
                                                "DanJifen, CustomFlag) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {code, QStringLiteral("客户") + code, tel, depart, balance, points, flag}, QStringLiteral("CustomID"));
    }
    Money balanceOf(qint64 customId) const
    {
        return Money::fromVariant(Sql::scalar(db, QStringLiteral("SELECT DanMoneys FROM CustomInfo WHERE CustomID = ?"), {customId}));
    }
    Money pointsOf(qint64 customId) const
    {
        return Money::fromVariant(Sql::scalar(db, QStringLiteral("SELECT DanJifen FROM CustomInfo WHERE CustomID = ?"), {customId}));
    }
    int count(const QString &table) const
    {
        return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    // A receipt of `amount` at a fixed time, nothing split yet.
    CashJournal::JournalEntry receipt(int amount, int direction = CashJournal::Receipt) const
    {
        // Only the total is set: cash, banks, vouchers and offset stay empty, so each test adds
        // the breakdown it needs.
        CashJournal::JournalEntry e;
        e.direction = direction;
        e.syType = CashJournal::FreeStandingKind;
        e.departId = depart;
        e.syMan = QStringLiteral("ADMIN");
        e.inputMan = QStringLiteral("ADMIN");
        e.syDate = QDateTime(QDate(2025, 3, 10), QTime(9, 30));
        e.amount = Money::fromInt(amount);
        e.comeNote = QStringLiteral("其他收款");
        return e;
    }
};

inline Money money(const char *text) { return Money::parse(QString::fromLatin1(text)); }

// The message of an InputError or RuleError the call throws (empty when none).
inline QString refusal(const std::function<void()> &f, QString *field = nullptr)
{
    // Other exceptions, DbError among them, propagate to the caller. field is written only for an
    // InputError, and an empty string means nothing was thrown.
    try {
        f();
    } catch (const InputError &e) {
        if (field) *field = e.field();
        return e.message();
    } catch (const RuleError &e) {
        return e.message();
    }
    return {};
}
