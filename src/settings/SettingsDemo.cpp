/*
 * Adds sample cash and bank accounts and dictionary values inside one transaction. Accounts and
 * values already found are skipped, and the commit runs only after every step has returned.
 */
#include "settings/SettingsDemo.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "settings/CashBank.h"
#include "settings/Dictionary.h"

#include <QSqlRecord>

void fillSettingsDemo(const Database &db)
{
    TransactionGuard tx(db);
    qint64 cashCategory = 0, bankCategory = 0;
    for (const TreeRow &r : CashBank::categories(db)) {
        // The first category captioned 现金 becomes the cash category, and the first other row
        // becomes the bank category. With no categories both stay 0, and 0 is then used as the
        // accounts' type id.
        if (r.caption == QStringLiteral("现金") && !cashCategory) cashCategory = r.id;
        else if (!bankCategory) bankCategory = r.id;
    }
    struct A { const char *code; const char *name; int kind; const char *notes; const char *opening; };
    const A accounts[] = {
        {"XJ01", "前台现金", CashBank::Cash, "收银台现金", "2000"},
        {"XJ02", "备用金", CashBank::Cash, "店长保管", "500"},
        {"YH01", "工商银行基本户", CashBank::Bank, "对公账户", "50000"},
        {"YH02", "微信收款", CashBank::Bank, "扫码收款", "0"},
        {"YH03", "支付宝收款", CashBank::Bank, "扫码收款", "0"},
    };
    for (const A &a : accounts) {
        CashBank::Account acc;
        acc.code = QString::fromLatin1(a.code);
        acc.name = QString::fromUtf8(a.name);
        acc.kind = a.kind;
        // Cash accounts go under the cash category, every other kind under the bank category.
        acc.typeId = a.kind == CashBank::Cash ? cashCategory : bankCategory;
        acc.notes = QString::fromUtf8(a.notes);
        acc.initMoney = Money::parse(QString::fromLatin1(a.opening));
        // The account is saved only when CashBank::choices returns no entry for this kind and
        // code.
        if (CashBank::choices(db, a.kind, 0, acc.code).isEmpty()) CashBank::save(db, acc);
    }
    struct V { int itemId; const char *text; };
    const V values[] = {
        {13, "老客户介绍"}, {13, "美团"}, {13, "抖音"}, {13, "路过门店"},
        {9, "充电电费"},    {9, "配件采购"}, {30, "城北门店车位"}, {30, "城南门店车位"},
    };
    for (const V &v : values) {
        const QString text = QString::fromUtf8(v.text);
        bool present = false;
        // Exact text match, without trimming, against the item's existing values; a value already
        // present is not added again.
        for (const auto &existing : Dictionary::values(db, v.itemId)) present = present || existing.text == text;
        if (!present) Dictionary::addValue(db, v.itemId, text);
    }
    // Any exception from the reads or saves above leaves the function before this commit.
    tx.commit();
}
