#pragma once
#include "db/Database.h"
#include "db/Money.h"
#include "db/TableDef.h"
#include "core/TreePaths.h"

#include <QString>
#include <QVector>
#include <optional>

// The shop's cash boxes and bank accounts: rows of CanshuInit with kind
// (KemuFlag) 2 or 3, grouped by the categories of CanshuMulu.
namespace CashBank {

enum Kind { Colour = 0, Size = 1, Cash = 2, Bank = 3, CashOrBank = 23 };

struct Account {
    qint64 id = 0;             // 0 for a new account
    QString code;
    QString name;
    int kind = Cash;
    qint64 typeId = 0;
    QString notes;
    std::optional<Money> initMoney;
};

// CanshuInit, declared once: the columns the accounts read and write.
const TableDef &table();
// An account from a row of the declared table (read by column name).
Account fromRecord(const Record &r);

// "颜色", "尺码", "现金", "银行".
QString kindName(int kind);
// A new account in a category whose caption is exactly "现金" is cash,
// in any other a bank account.
int kindForCategory(const QString &categoryCaption);
// Chooser caption: "现金选择", "银行选择", "现金银行选择".
QString chooserCaption(int kind);

QVector<TreeRow> categories(const Database &db);
QVector<Account> accounts(const Database &db, qint64 typeId);
std::optional<Account> load(const Database &db, qint64 id);
// Checks ("编号不能为空!", "编号重复!", "单位名称不能为空!", "名称重复!" as
// InputError naming "KemuCode" or "KemuName"; the account itself does not
// count as a duplicate) and saves; code, name and notes are trimmed. A text
// longer than its column allows throws ColumnTooLong.
// Returns the account's id.
qint64 save(const Database &db, const Account &account);
// Journal rows that name the account.
int journalUses(const Database &db, qint64 id);
// Removes an account no journal row names; refuses otherwise. Whatever
// writes a journal row locks its accounts with RowLock::forUse first.
void remove(const Database &db, qint64 id);
// The chooser's list: kind 2, 3 or 23; for 23 filterIndex 1 keeps cash,
// 2 banks; search matches code, name or notes.
QVector<Account> choices(const Database &db, int kind, int filterIndex, const QString &search);
// What a box shows for a chosen account: code + "-" + name.
QString choiceText(const Account &a);

} // namespace CashBank
