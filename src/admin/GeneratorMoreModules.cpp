/*
 * Fills the database with further sample data after the earlier modules: stock transfers and
 * yearly stocktakes, expense and income documents with their journal rows, invoices, work plans,
 * follow-up visits written back onto settled orders, and monthly pay runs. Each class is a Module
 * with name(), order() and generate(Context &), and the factories at the end hand out a new
 * instance. Rows go through BulkInsert objects that are only complete once finish() is called, and
 * every key comes from ctx.nextId. Updates to existing rows use a single prepared query, rebound
 * for each row.
 */
#include "admin/GeneratorMoreModules.h"
#include "cash/CashJournal.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "finance/ApprovableDocuments.h"
#include "payroll/PayrollService.h"
#include "rental/RentalTable.h"
#include "service/FollowUpService.h"

#include <QMap>
#include <QSqlError>
#include <algorithm>
#include <cmath>

namespace Generator {

namespace {

// Operator name passed to the payroll calculation for every pay run.
const QString kOperator = QStringLiteral("ADMIN");
// A default-constructed, invalid QVariant, written wherever a column is left empty.
const QVariant kNone;

// Wraps Money in a QVariant with fromValue, so money columns keep their Money type through
// BulkInsert and Sql::bindable.
QVariant amount(const Money &m) { return QVariant::fromValue(m); }
// Picks the value or the empty variant; for example orNone(printed, man) gives the staff name for
// a printed document and kNone otherwise.
QVariant orNone(bool present, const QVariant &v) { return present ? v : kNone; }

// ---- stock transfers and stocktakes

// Runs on the balances the goods module left: transfers move stock from
// one store's warehouse to another's, and once a year each warehouse is
// counted and the differences posted as gains and losses. Both are
// audited stock documents, so the balances keep equalling them.
class StockMovesModule : public Module {
public:
    // Label shown with each progress report.
    QString name() const override { return QStringLiteral("调拨与盘点"); }
    // Returns 75, the lowest order value among the modules in this file, which runs from 75 to
    // 100.
    int order() const override { return 75; }

    // Loads the goods list and the intact balances, replays transfers and counts in time order
    // against those in-memory balances, and writes only the balances that changed back at the end.
    void generate(Context &ctx) override
    {
        // Only rows in this goods state are read, moved, counted and written, so balances in any
        // other state are never touched.
        const QString intact = QStringLiteral("完好");
        // StoreGoodsShu keys its rows by warehouse id, while the events and m_balances use store
        // indexes, so this maps one to the other.
        QHash<qint64, int> storeOfWarehouse;
        for (int i = 0; i < ctx.stores.size(); ++i) storeOfWarehouse.insert(ctx.stores.at(i).warehouse, i);
        {
            // Goods are read in code order so that random picks from m_goods follow the same
            // sequence for the same draws; the buy price is the fallback average for a balance
            // with no units.
            QSqlQuery q = Sql::exec(ctx.db, QStringLiteral("SELECT GoodsCode, BuyPrice FROM GoodsInfoList ORDER BY GoodsCode"));
            while (q.next()) {
                m_goods << q.value(0).toLongLong();
                m_buyPrice.insert(m_goods.last(), Money::fromVariant(q.value(1)));
            }
        }
        {
            // The ORDER BY fixes the order in which balances are inserted into m_balances.
            QSqlQuery q = Sql::exec(ctx.db, QStringLiteral("SELECT StoreID, GoodsCode, CurrNumber, SPMoney FROM StoreGoodsShu WHERE GoodsState = ? "
                                                           "ORDER BY StoreID, GoodsCode"), {intact});
            while (q.next()) {
                const int store = storeOfWarehouse.value(q.value(0).toLongLong(), -1);
                // A balance whose warehouse belongs to no generated store is left out and is never
                // changed.
                if (store < 0) continue;
                // operator[] creates the (store index, goods) entry.
                Balance &b = m_balances[{store, q.value(1).toLongLong()}];
                // CurrNumber is read as a double and rounded, so a stored 2.9999 becomes 3 units.
                b.qty = std::llround(q.value(2).toDouble());
                b.value = Money::fromVariant(q.value(3));
                // Marks the row as already present, so writeBalances updates it instead of
                // inserting a new one.
                b.stored = true;
            }
        }
        // Heads and lines of every transfer and gain or loss document are collected here and
        // written in one go after all events.
        m_heads = std::make_unique<BulkInsert>(ctx.db, QStringLiteral("StoreGoodsInOut"), QStringList{
            QStringLiteral("InOutRecnum"), QStringLiteral("InOutType"), QStringLiteral("InOutNo"), QStringLiteral("InOutDate"),
            QStringLiteral("StoreID"), QStringLiteral("DepartID"), QStringLiteral("SellMan"), QStringLiteral("ZDMan"),
            QStringLiteral("DJMoneys"), QStringLiteral("YewuFlag"), QStringLiteral("PrintMan"), QStringLiteral("PrintDate"),
            QStringLiteral("PrintNum"), QStringLiteral("CheckMan"), QStringLiteral("CheckDate"), QStringLiteral("InOutFlags"),
            QStringLiteral("Note")});
        m_lines = std::make_unique<BulkInsert>(ctx.db, QStringLiteral("StoreGoodsInOutDetail"), QStringList{
            QStringLiteral("MXRecNum"), QStringLiteral("InOutRecnum"), QStringLiteral("GoodsCode"), QStringLiteral("GoodsState"),
            QStringLiteral("Amount"), QStringLiteral("SalePrice"), QStringLiteral("CBPrice")});

        // Transfers and counts in date order, so each count sees the
        // transfers before it.
        struct Event { QDateTime when; int store; bool count; };
        QVector<Event> events;
        // A transfer needs a different target store, so with a single store no transfers are
        // planned.
        if (ctx.stores.size() > 1)
            for (int i = 0; i < ctx.sizes.transfers; ++i) events << Event{ctx.openingTime(ctx.busyDay()), ctx.below(int(ctx.stores.size())), false};
        // Number of counts per warehouse, at least one; for example 800 days give 2 and 200 days
        // give 1.
        const int years = std::max(1, ctx.sizes.days / 365);
        for (int s = 0; s < ctx.stores.size(); ++s) {
            // One count a year per warehouse, each on a day of its own.
            QSet<QDate> days;
            for (int y = 0; y < years; ++y) {
                // Each year gets its own slice of the period with a random day inside it; for 730
                // days and 2 years, count 1 falls between first+365 and first+729.
                QDate day = ctx.first.addDays(qint64(y) * ctx.sizes.days / years + ctx.below(std::max(1, ctx.sizes.days / years)));
                while (days.contains(day)) day = day.addDays(1);
                // A day pushed past the end of the period is dropped, so a warehouse can end up
                // with fewer counts than years.
                if (day > ctx.last) continue;
                days.insert(day);
                events << Event{QDateTime(day, QTime(19, 30)), s, true};
            }
        }
        // The sort is stable, so a transfer and a count at the same moment keep their insertion
        // order, with transfers first.
        std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) { return a.when < b.when; });
        for (int i = 0; i < events.size(); ++i) {
            const Event &e = events.at(i);
            // The final event, if it is a count, is always applied; any other count is applied
            // nine times in ten and otherwise left open.
            if (e.count) stocktake(ctx, e.store, e.when, i + 1 == events.size() || ctx.chance(0.9));
            else transfer(ctx, e.store, e.when);
            ctx.progress(name(), i + 1, events.size());
        }
        // The heads and lines are finished before the balances are written, and writeBalances
        // finishes the count tables itself.
        m_heads->finish();
        m_lines->finish();
        writeBalances(ctx, intact);
    }

private:
    // In-memory state of one intact balance: units, total value, and whether a database row exists
    // and has to be written.
    struct Balance {
        qint64 qty = 0;
        Money value;
        bool stored = false;    // a StoreGoodsShu row exists
        // Set by every move; writeBalances skips a balance that is still false.
        bool changed = false;
    };
    // One document line: goods, units and unit cost.
    struct Line {
        qint64 goods;
        qint64 qty;
        Money cost;
    };

    // Gets the unit cost as value divided by units, for example 100 over 4 units gives 25, and
    // falls back to the goods' buy price when no units are left.
    Money averageOf(const Balance &b, qint64 goods) const
    {
        return b.qty > 0 ? b.value.dividedBy(Money::fromInt(b.qty)) : m_buyPrice.value(goods);
    }
    // Stock leaving at the moving average; the last units take what is left.
    Money takeOut(Balance &b, qint64 qty)
    {
        // Requires qty > 0: transfer only uses balances with stock, and a stocktake loss means the
        // book count was above the counted one, which is at least 0.
        const Money avg = b.value.dividedBy(Money::fromInt(b.qty));
        // Taking every unit removes the whole remaining value, so rounding in avg * qty cannot
        // leave a residue on an empty balance.
        const Money out = qty == b.qty ? b.value : avg * qty;
        b.qty -= qty;
        b.value -= out;
        b.changed = true;
        // Returns the unit cost the units left at, which the caller stores on the line, not the
        // total taken.
        return avg;
    }
    // Adds units at a given unit cost; the same cost that left the source comes in here, so a
    // transfer keeps the overall value unchanged.
    void bringIn(Balance &b, qint64 qty, const Money &cost)
    {
        b.qty += qty;
        b.value += cost * qty;
        b.changed = true;
    }

    // One audited stock document (head and lines).
    void document(Context &ctx, int type, const QString &number, const QDateTime &when, int store, bool outgoing,
                  const QString &man, const QVector<Line> &lines, bool keepCost, const QString &notes)
    {
        const Store &s = ctx.stores.at(store);
        // The key is drawn before the lines so that every line can refer to its head.
        const qint64 key = ctx.nextId(QStringLiteral("StoreGoodsInOut"), QStringLiteral("InOutRecnum"));
        Money total;
        for (const Line &l : lines) {
            // The head total is the sum of unit cost times units over all lines.
            total += l.cost * l.qty;
            m_lines->add({ctx.nextId(QStringLiteral("StoreGoodsInOutDetail"), QStringLiteral("MXRecNum")), key, l.goods,
                          QStringLiteral("完好"), l.qty, amount(l.cost), orNone(keepCost, amount(l.cost))});
        }
        // The document is printed and checked 15 minutes after it is made, by the store's first
        // staff member.
        const QDateTime checked = when.addSecs(900);
        // StoreID takes the warehouse id and DepartID the store id; the same staff name fills
        // SellMan, ZDMan and PrintMan.
        m_heads->add({key, type, number, when, s.warehouse, s.id, man, man, amount(total), 0, man, checked, 1, s.staff.first(), checked,
                      (outgoing ? 1 : 0) | 2 | 4, notes});
    }

    void transfer(Context &ctx, int from, const QDateTime &when)
    {
        // Draws uniformly among the other stores: with 3 stores and from = 1, below(2) gives 0 or
        // 1, and 1 is shifted to 2.
        int to = ctx.below(int(ctx.stores.size()) - 1);
        if (to >= from) ++to;
        QVector<Line> lines;
        // Aims for 1 to 4 distinct goods that have stock and gives up after 20 draws, so a store
        // with little stock can yield fewer lines or none.
        for (int k = ctx.between(1, 4), tries = 0; k > 0 && tries < 20; ++tries) {
            if (m_goods.isEmpty()) break;
            const qint64 goods = m_goods.at(ctx.below(int(m_goods.size())));
            auto it = m_balances.find({from, goods});
            if (it == m_balances.end() || it->qty <= 0) continue;
            if (std::any_of(lines.cbegin(), lines.cend(), [&](const Line &l) { return l.goods == goods; })) continue;
            // Moves 1 to 6 units but never more than the source holds.
            const qint64 qty = std::min<qint64>(it->qty, ctx.between(1, 6));
            lines << Line{goods, qty, takeOut(*it, qty)};
            --k;
        }
        // A transfer with no lines writes nothing, and no balance was changed.
        if (lines.isEmpty()) return;
        // operator[] creates a target balance that is not stored yet, so writeBalances inserts a
        // new row for it.
        for (const Line &l : std::as_const(lines)) bringIn(m_balances[{to, l.goods}], l.qty, l.cost);
        // Both halves share one number with serial 8, which ties the out document to the in
        // document.
        const QString number = ctx.number(8, when.date());
        const QString man = ctx.pick(ctx.stores.at(from).staff);
        // The out row keeps the cost; the in row enters at the out row's cost.
        document(ctx, 4, number, when, from, true, man, lines, true, QStringLiteral("调往") + QString::number(to + 1));
        document(ctx, 4, number, when, to, false, man, lines, false, QStringLiteral("调自") + QString::number(from + 1));
    }

    // The count of a warehouse: every balance row it has held, counted as
    // the book says except for a few lines; applied (gains and losses
    // posted) unless it is left open.
    void stocktake(Context &ctx, int store, const QDateTime &when, bool apply)
    {
        const Store &s = ctx.stores.at(store);
        // The count id is drawn even when the count is left open, because the count rows are
        // always written.
        const qint64 id = ctx.nextId(QStringLiteral("StorePD"), QStringLiteral("PDID"));
        // The count tables are created on first use, so a run with no counts adds no StorePD rows;
        // writeBalances checks m_counts for that reason.
        if (!m_counts) {
            m_counts = std::make_unique<BulkInsert>(ctx.db, QStringLiteral("StorePD"), QStringList{
                QStringLiteral("PDID"), QStringLiteral("PDType"), QStringLiteral("StoreID"), QStringLiteral("PDDate"), QStringLiteral("CZY"),
                QStringLiteral("PDFlags"), QStringLiteral("PDDay")});
            m_countLines = std::make_unique<BulkInsert>(ctx.db, QStringLiteral("StorePDDetail"), QStringList{
                QStringLiteral("PDRecNum"), QStringLiteral("PDID"), QStringLiteral("GoodsCode"), QStringLiteral("GoodsState"),
                QStringLiteral("ZMNumber"), QStringLiteral("SRNumber"), QStringLiteral("AvePrice"), QStringLiteral("OldAvePrice"),
                QStringLiteral("PDMXFlag")});
        }
        const QString man = s.staff.first();
        // PDFlags is 1 only for an applied count.
        m_counts->add({id, QStringLiteral("盘点"), s.warehouse, when, man, apply ? 1 : 0, when.date()});
        QVector<Line> gains, losses;
        // Pairs sort by store first, so the lower bound at the smallest goods code finds the
        // store's first entry and the loop stops at the next store.
        for (auto it = m_balances.lowerBound({store, std::numeric_limits<qint64>::min()});
             it != m_balances.end() && it.key().first == store; ++it) {
            Balance &b = it.value();
            const qint64 goods = it.key().second;
            // The average is taken before any adjustment and written as both the current and the
            // old average.
            const Money avg = averageOf(b, goods);
            qint64 counted = b.qty;
            // Three lines in a hundred are miscounted: 60% of those come up 1 to 3 short, floored
            // at 0, and the rest 1 to 2 over. With 2 units and a shortfall of 3 the count is 0.
            if (ctx.chance(0.03)) counted = std::max<qint64>(0, b.qty + (ctx.chance(0.6) ? -ctx.between(1, 3) : ctx.between(1, 2)));
            m_countLines->add({ctx.nextId(QStringLiteral("StorePDDetail"), QStringLiteral("PDRecNum")), id, goods, QStringLiteral("完好"),
                               b.qty, counted, amount(avg), amount(avg), counted != b.qty ? 1 : 0});
            // An open count only records its lines, and the book balance stays as it was.
            if (!apply || counted == b.qty) continue;
            if (counted > b.qty) {
                gains << Line{goods, counted - b.qty, avg};
                // A gain comes in at the pre-count average, so the unit cost of the balance does
                // not change.
                bringIn(b, counted - b.qty, avg);
            } else {
                const qint64 lost = b.qty - counted;
                // A loss leaves at the moving average through takeOut, which empties the value
                // exactly when nothing was found.
                losses << Line{goods, lost, takeOut(b, lost)};
            }
        }
        if (gains.isEmpty() && losses.isEmpty()) return;
        // Gains and losses share one number with serial 9. Gains are incoming and keep their cost,
        // losses are outgoing without it.
        const QString number = ctx.number(9, when.date());
        if (!gains.isEmpty()) document(ctx, 5, number, when, store, false, man, gains, true, QStringLiteral("盘盈"));
        if (!losses.isEmpty()) document(ctx, 5, number, when, store, true, man, losses, false, QStringLiteral("盘亏"));
    }

    // Finishes the count tables, then writes each changed balance: an update for a row that
    // existed and an insert for one created by a transfer.
    void writeBalances(Context &ctx, const QString &intact)
    {
        if (m_counts) {
            m_counts->finish();
            m_countLines->finish();
        }
        QSqlQuery update(ctx.db.qdb());
        // Prepared once and rebound for every changed row; a failed prepare or exec throws
        // DbError.
        if (!update.prepare(QStringLiteral("UPDATE StoreGoodsShu SET CurrNumber = ?, AvePrice = ?, SPMoney = ? "
                                           "WHERE StoreID = ? AND GoodsCode = ? AND GoodsState = ?")))
            throw DbError(update.lastError(), update.lastQuery());
        BulkInsert added(ctx.db, QStringLiteral("StoreGoodsShu"), {QStringLiteral("StoreID"), QStringLiteral("GoodsCode"),
                                                                 QStringLiteral("GoodsState"), QStringLiteral("CurrNumber"),
                                                                 QStringLiteral("AvePrice"), QStringLiteral("SPMoney")});
        for (auto it = m_balances.cbegin(); it != m_balances.cend(); ++it) {
            const Balance &b = it.value();
            if (!b.changed) continue;
            const qint64 warehouse = ctx.stores.at(it.key().first).warehouse;
            // The average after all moves, or the buy price when the balance ended at zero units.
            const Money avg = averageOf(b, it.key().second);
            if (!b.stored) {
                added.add({warehouse, it.key().second, intact, b.qty, amount(avg), amount(b.value)});
                continue;
            }
            // The values are listed in placeholder order: the three SET columns first, then the
            // three WHERE columns.
            const QVariantList values{b.qty, amount(avg), amount(b.value), warehouse, it.key().second, intact};
            for (int i = 0; i < values.size(); ++i) update.bindValue(i, Sql::bindable(values.at(i)));
            if (!update.exec()) throw DbError(update.lastError(), update.lastQuery());
        }
        added.finish();
    }

    // Goods codes in code order, the pool that transfers draw from.
    QVector<qint64> m_goods;
    QHash<qint64, Money> m_buyPrice;
    // A QMap rather than a hash, because stocktake relies on its key order to walk one store's
    // goods.
    QMap<QPair<int, qint64>, Balance> m_balances;   // (store, goods) → intact stock
    // Heads and lines are created in generate; the count tables are created on the first
    // stocktake.
    std::unique_ptr<BulkInsert> m_heads, m_lines, m_counts, m_countLines;
};

// ---- expense claims, other income and other expenses

// Every state: saved, printed, approved with its journal row, and now and
// then approved and reversed with the red "-HC" copy and its negative row.
class FinanceDocumentsModule : public Module {
public:
    QString name() const override { return QStringLiteral("费用与收支单"); }
    int order() const override { return 80; }

    // Makes ctx.sizes.financeDocuments documents in date order, rotating through the four kinds,
    // and writes a journal row for every approval and every reversal that moves money.
    void generate(Context &ctx) override
    {
        BulkInsert rows(ctx.db, QStringLiteral("qtsk"), {
            QStringLiteral("SkRecnum"), QStringLiteral("Skcode"), QStringLiteral("InOutType"), QStringLiteral("InOutDate"),
            QStringLiteral("SKtite"), QStringLiteral("SkNote"), QStringLiteral("SKMoneys"), QStringLiteral("DikouMoneys"),
            QStringLiteral("SjbxMoneys"), QStringLiteral("SKtype"), QStringLiteral("Danjutype"), QStringLiteral("DepartID"),
            QStringLiteral("SellMan"), QStringLiteral("ZDMan"), QStringLiteral("InOutFlags"), QStringLiteral("PrintMan"),
            QStringLiteral("PrintNum"), QStringLiteral("PrintDate"), QStringLiteral("CheckMan"), QStringLiteral("CheckDate")});
        // Titles and number serials are indexed by the kind, 0 to 3, which is also what
        // Approvable::kindOf receives.
        static const char *const titles[4][3] = {{"废品回收", "场地转租", "广告收入"},
                                                 {"水电费", "房租", "车辆保险"},
                                                 {"采购配件申请", "差旅费申请", "活动经费申请"},
                                                 {"差旅费报销", "维修费报销", "办公用品报销"}};
        static const int serials[4] = {10, 11, 17, 18};
        const int n = ctx.sizes.financeDocuments;
        QVector<QDateTime> dates;
        for (int i = 0; i < n; ++i) dates << ctx.openingTime(ctx.busyDay());
        std::sort(dates.begin(), dates.end());
        for (int i = 0; i < n; ++i) {
            const QDateTime when = dates.at(i);
            const int type = i % 4;   // every kind alike
            const Approvable::Kind &kind = Approvable::kindOf(type);
            const int store = ctx.below(int(ctx.stores.size()));
            const Store &s = ctx.stores.at(store);
            const QString person = ctx.pick(s.staff), manager = s.staff.first();
            // The amount runs from 50 to 3000 in steps of 10.
            const Money sum = Money::fromInt(10 * ctx.between(5, 300));
            const bool reimbursement = type == Approvable::Reimbursement;
            // Three reimbursements in ten get an offset of 50 to 500, capped at the sum, so the
            // offset can never exceed it.
            const Money offset = reimbursement && ctx.chance(0.3) ? std::min(sum, Money::fromInt(10 * ctx.between(5, 50))) : Money();
            // The paid amount of a reimbursement comes from Approvable::paidAmount and can be
            // empty; the other kinds pay the full sum.
            const std::optional<Money> paid = reimbursement ? Approvable::paidAmount(sum, offset) : std::optional<Money>(sum);
            // Older documents are mostly approved; the last weeks hold the open ones.
            const bool recent = when.daysTo(QDateTime(ctx.last, QTime(23, 59))) < 30;
            const double r = ctx.unit();
            // States 0 to 3 follow the class comment. Recent documents split 30/30/37/3 percent,
            // older ones 3/3/91/3.
            int state = recent ? (r < 0.3 ? 0 : r < 0.6 ? 1 : r < 0.97 ? 2 : 3) : (r < 0.03 ? 0 : r < 0.06 ? 1 : r < 0.97 ? 2 : 3);
            // The newest of all: one in each state, the very last still open.
            if (i >= n - 4) state = n - 1 - i;
            // Flags add one bit per step: printed 1, approved 2, reversed 4.
            const int flags = state == 0 ? 0 : state == 1 ? 1 : state == 2 ? (1 | 2) : (1 | 2 | 4);
            // Printed 10 minutes after entry and checked 1 to 30 hours after it.
            const QDateTime printed = when.addSecs(600), checked = when.addSecs(3600 * ctx.between(1, 30));
            const QString number = ctx.number(serials[type], when.date());
            const qint64 key = ctx.nextId(QStringLiteral("qtsk"), QStringLiteral("SkRecnum"));
            const QString title = QString::fromUtf8(titles[type][ctx.below(3)]);
            // Writes one row with every amount multiplied by sign. The offset column is filled
            // only for a non-zero offset, and the paid column only when a paid amount exists.
            const auto add = [&](qint64 id, const QString &code, const Money &sign, const QString &handler) {
                rows.add({id, code, type, when, title, kNone, amount(sum * sign), orNone(reimbursement && !offset.isZero(), amount(offset * sign)),
                          orNone(reimbursement && paid.has_value(), amount(paid.value_or(Money()) * sign)), ctx.between(1, 2),
                          kind.needsDocumentType ? QVariant(ctx.between(1, 2)) : kNone, s.id, person, handler, flags,
                          orNone(state > 0, manager), state > 0 ? 1 : 0, orNone(state > 0, printed), orNone(state > 1, manager),
                          orNone(state > 1, checked)});
            };
            add(key, number, Money::fromInt(1), person);
            // The money step: an expense claim of nothing to pay has none.
            const bool pays = paid.has_value() || kind.moneyWhenZero;
            const Money pay = paid.value_or(Money());
            // An approved document posts its payment at the check time, provided it pays anything
            // or its kind posts even at zero.
            if (state >= 2 && pays) money(ctx, kind, store, key, number, checked, pay, title);
            if (state == 3) {
                const qint64 copy = ctx.nextId(QStringLiteral("qtsk"), QStringLiteral("SkRecnum"));
                // Reversal comes 1 to 48 hours after the check; the journal row is capped at 20:55
                // on the last day, but the copy's own row keeps the original date.
                const QDateTime reversed = checked.addSecs(3600 * ctx.between(1, 48));
                // The red copy carries negated amounts and the suffixed number, and it is handled
                // by the manager.
                add(copy, number + QStringLiteral("-HC"), Money::fromInt(-1), manager);
                if (pays) money(ctx, kind, store, copy, number + QStringLiteral("-HC"), std::min(reversed, QDateTime(ctx.last, QTime(20, 55))),
                                -pay, title);
            }
            ctx.progress(name(), i + 1, n);
        }
        rows.finish();
    }

private:
    // Builds one cash journal row for the document. Direction and type come from the kind, three
    // rows in ten also record the amount as a bank amount, and the number kind follows the
    // direction.
    static void money(Context &ctx, const Approvable::Kind &kind, int store, qint64 key, const QString &number, const QDateTime &when,
                      const Money &paid, const QString &title)
    {
        JournalRow j;
        j.direction = kind.direction;
        j.syType = kind.syType;
        j.fixNum = key;
        j.carCode = number;
        j.store = store;
        j.man = ctx.stores.at(store).staff.first();
        j.date = when;
        j.amount = paid;
        if (ctx.chance(0.3)) j.bank = paid;
        j.comeNote = title;
        j.numberKind = kind.direction == CashJournal::Payment ? CashJournal::PaymentNumber : CashJournal::ReceiptNumber;
        ctx.journal(j);
    }
};

// ---- invoices

class InvoicesModule : public Module {
public:
    QString name() const override { return QStringLiteral("发票"); }
    int order() const override { return 85; }

    // Makes ctx.sizes.invoices invoices in date order. Seven in ten are issued and name a random
    // customer, the rest are received from a supplier. Codes are zero-padded, so i = 0 gives
    // FP00000001. The amount runs from 50 to 5000, and printed (60%), reconciled (50%) and voided
    // (3%) are drawn independently.
    void generate(Context &ctx) override
    {
        BulkInsert rows(ctx.db, QStringLiteral("FinInvoiceInOut"), {
            QStringLiteral("Recnum"), QStringLiteral("InvoiceCode"), QStringLiteral("InvoiceDate"), QStringLiteral("InvoiceType"),
            QStringLiteral("InvoiceInout"), QStringLiteral("Summary"), QStringLiteral("UserName"), QStringLiteral("SumMoneys"),
            QStringLiteral("DepartID"), QStringLiteral("InputMan"), QStringLiteral("InputDate"), QStringLiteral("InOutFlags"),
            QStringLiteral("PrintMan"), QStringLiteral("PrintDate"), QStringLiteral("PrintNum"), QStringLiteral("DuizhangMan"),
            QStringLiteral("DuizhangDate"), QStringLiteral("ZuofeiMan"), QStringLiteral("ZuofeiDate"), QStringLiteral("msgflag")});
        const int n = ctx.sizes.invoices;
        QVector<QDateTime> dates;
        for (int i = 0; i < n; ++i) dates << ctx.openingTime(ctx.busyDay());
        std::sort(dates.begin(), dates.end());
        for (int i = 0; i < n; ++i) {
            const QDateTime when = dates.at(i);
            const Store &s = ctx.pick(ctx.stores);
            const bool issued = ctx.chance(0.7);
            const QString man = ctx.pick(s.staff);
            const bool printed = ctx.chance(0.6), reconciled = ctx.chance(0.5), voided = ctx.chance(0.03);
            // Reconciling and voiding both use this single time, 1 to 72 hours after the invoice.
            const QDateTime later = when.addSecs(3600 * ctx.between(1, 72));
            rows.add({ctx.nextId(QStringLiteral("FinInvoiceInOut"), QStringLiteral("Recnum")),
                      QStringLiteral("FP%1").arg(i + 1, 8, 10, QLatin1Char('0')), when, ctx.below(3), issued ? 1 : 0,
                      issued ? QStringLiteral("租金发票") : QStringLiteral("配件采购发票"),
                      issued ? ctx.pick(ctx.customers).name : QStringLiteral("配件供应商"), amount(Money::fromInt(10 * ctx.between(5, 500))),
                      s.id, man, when, printed ? 1 : 0, orNone(printed, man), orNone(printed, when.addSecs(300)), printed ? 1 : 0,
                      orNone(reconciled, s.staff.first()), orNone(reconciled, later), orNone(voided, s.staff.first()),
                      orNone(voided, later), 0});
            ctx.progress(name(), i + 1, n);
        }
        rows.finish();
    }
};

// ---- work plans

class WorkPlansModule : public Module {
public:
    QString name() const override { return QStringLiteral("工作计划"); }
    int order() const override { return 90; }

    // Makes ctx.sizes.workPlans plans in date order, each starting 0 to 2 days after entry and
    // running for the length of its type.
    void generate(Context &ctx) override
    {
        BulkInsert rows(ctx.db, QStringLiteral("Workplan"), {
            QStringLiteral("Recnum"), QStringLiteral("JihuaCode"), QStringLiteral("PlanDate"), QStringLiteral("JihuaType"),
            QStringLiteral("MailTile"), QStringLiteral("BeginDate"), QStringLiteral("EndDate"), QStringLiteral("DepartID"),
            QStringLiteral("ZherenMan"), QStringLiteral("Notes"), QStringLiteral("InputMan"), QStringLiteral("ResultFlag"),
            QStringLiteral("ResultNote"), QStringLiteral("SjWanchengDate"), QStringLiteral("DanjuFlag"), QStringLiteral("PrintNum"),
            QStringLiteral("PrintMan"), QStringLiteral("PrintDate"), QStringLiteral("CheckMan"), QStringLiteral("CheckDate")});
        static const char *const tasks[] = {"车辆检修", "电池保养", "门店盘点", "会员回访", "周末促销", "安全培训"};
        // Only types 1 to 4 are drawn, so index 0 is unused; a type 3 plan runs 30 days.
        static const int lengths[] = {0, 1, 7, 30, 3};   // by plan type (day, week, month, task)
        const int n = ctx.sizes.workPlans;
        QVector<QDateTime> dates;
        for (int i = 0; i < n; ++i) dates << ctx.openingTime(ctx.busyDay());
        std::sort(dates.begin(), dates.end());
        // Taken as the day after the period, so a plan due on the last day is not yet overdue.
        const QDate today = ctx.last.addDays(1);
        for (int i = 0; i < n; ++i) {
            const QDateTime when = dates.at(i);
            const Store &s = ctx.pick(ctx.stores);
            const int type = ctx.between(1, 4);
            const QDate begin = when.date().addDays(ctx.below(3));
            const QDate due = begin.addDays(lengths[type]);
            const QString owner = ctx.pick(s.staff), manager = s.staff.first();
            // Older plans are approved and mostly completed; the newest are still open.
            const bool approved = due < today.addDays(-7) ? ctx.chance(0.95) : ctx.chance(0.5);
            const bool printed = approved || ctx.chance(0.3);
            QDate done;
            if (approved && ctx.chance(0.85)) done = std::min(due.addDays(ctx.between(-2, 4)), ctx.last);
            if (done.isValid() && done < begin) done = begin;
            // Result 1 (done as planned) four times in five, otherwise 2 to 4; plans that were
            // never done get 0, which leaves both result columns empty.
            const int result = done.isValid() ? (ctx.chance(0.8) ? 1 : ctx.between(2, 4)) : 0;
            // DanjuFlag sets bit 1 for printed and bit 2 for approved; InputMan is the owner for a
            // finished plan and the manager otherwise.
            rows.add({ctx.nextId(QStringLiteral("Workplan"), QStringLiteral("Recnum")), ctx.number(19, when.date()), when, type,
                      QString::fromUtf8(tasks[ctx.below(6)]), QDateTime(begin, QTime(8, 0)), QDateTime(due, QTime(18, 0)), s.id, owner,
                      kNone, done.isValid() ? owner : manager, orNone(result > 0, result),
                      orNone(result > 0, result == 1 ? QStringLiteral("按计划完成") : QStringLiteral("见备注")), orNone(done.isValid(), done),
                      (printed ? 1 : 0) | (approved ? 2 : 0), printed ? 1 : 0, orNone(printed, manager),
                      orNone(printed, when.addSecs(600)), orNone(approved, manager), orNone(approved, when.addSecs(3600))});
            ctx.progress(name(), i + 1, n);
        }
        rows.finish();
    }
};

// ---- follow-up visits

// A share of the settled orders is called back within days of the
// settlement: the visit row, and on the order its last results, the visit
// date and caller and the followed-up mark, as a visit recorded by hand
// leaves them. Some customers are called about themselves.
class FollowUpsModule : public Module {
public:
    QString name() const override { return QStringLiteral("回访"); }
    int order() const override { return 95; }

    // Reads every settled order and calls back 30% of them, adding a visit row and marking the
    // order. It then adds one visit about the customer alone for every 50 customers, at least one.
    void generate(Context &ctx) override
    {
        // Orders store the customer code; visits need the id, and an unknown code gives 0, which
        // is written as empty.
        QHash<QString, qint64> customerIds;
        for (const Customer &c : std::as_const(ctx.customers)) customerIds.insert(c.code, c.id);
        const QStringList grades = FollowUp::grades();
        BulkInsert rows(ctx.db, QStringLiteral("CustomInfo_Hf"), {
            QStringLiteral("HfRecnum"), QStringLiteral("ZhuRecNum"), QStringLiteral("CustomID"), QStringLiteral("HuifangFlag"),
            QStringLiteral("HuifangDate"), QStringLiteral("HuifangMan"), QStringLiteral("HuifangEnd"), QStringLiteral("YewuHuifangResult"),
            QStringLiteral("HuifangNote1"), QStringLiteral("HuifangNote2"), QStringLiteral("HuifangNote3"), QStringLiteral("Notes"),
            QStringLiteral("Dancode")});
        QSqlQuery mark(ctx.db.qdb());
        // The mark sets the last results, date and caller, ORs in the followed-up bit without
        // clearing other flags, and bumps RowVer.
        if (!mark.prepare(QStringLiteral("UPDATE CarRepInfo SET HuifangEnd = ?, YewuHuifangResult = ?, EndHuifangDate = ?, EndHuifangMan = ?, "
                                         "DanjuFlags = COALESCE(DanjuFlags, 0) | ?, RowVer = RowVer + 1 WHERE FixNum = ?")))
            throw DbError(mark.lastError(), mark.lastQuery());
        struct Settled { qint64 id; QString code, customer; QDateTime settled; qint64 store; };
        QVector<Settled> orders;
        {
            QSqlQuery q = Sql::exec(ctx.db, QStringLiteral("SELECT FixNum, CarCode, CustomCode, JiesuanDate, DepartID FROM CarRepInfo "
                                                           "WHERE JiesuanDate IS NOT NULL ORDER BY FixNum"));
            while (q.next())
                orders << Settled{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), Sql::toDateTime(q.value(3)),
                                  q.value(4).toLongLong()};
        }
        QHash<qint64, int> storeIndex;
        for (int i = 0; i < ctx.stores.size(); ++i) storeIndex.insert(ctx.stores.at(i).id, i);
        // Satisfied customers are the rule.
        const auto grade = [&]() { const double r = ctx.unit(); return grades.at(r < 0.45 ? 0 : r < 0.8 ? 1 : r < 0.93 ? 2 : r < 0.98 ? 3 : 4); };
        const QDateTime lastMoment(ctx.last, QTime(20, 55));
        for (int i = 0; i < orders.size(); ++i) {
            const Settled &o = orders.at(i);
            // Progress is reported for every order, including the 70% that are skipped.
            ctx.progress(name(), i + 1, orders.size());
            if (!ctx.chance(0.3)) continue;
            // The visit is at opening time 1 to 3 days after settlement, capped at 20:55 on the
            // last day.
            const QDateTime when = std::min(ctx.openingTime(o.settled.date().addDays(ctx.between(1, 3))), lastMoment);
            // When the cap pulls the visit before the settlement, the order is left without a
            // visit.
            if (when < o.settled) continue;
            const QString caller = ctx.pick(ctx.stores.at(storeIndex.value(o.store)).staff);
            const QString driver = grade(), sales = grade();
            const qint64 customer = customerIds.value(o.customer);
            // Note 1 is filled only for the best sales grade and note 2 only for the worst; the
            // visit row takes the order's car code.
            rows.add({ctx.nextId(QStringLiteral("CustomInfo_Hf"), QStringLiteral("HfRecnum")), o.id, orNone(customer > 0, customer), 0,
                      when, caller, driver, sales, orNone(sales == grades.first(), QStringLiteral("车况好")),
                      orNone(sales == grades.last(), QStringLiteral("等候时间长")), kNone, kNone, o.code});
            // Values are in placeholder order, ending with the order key for the WHERE clause.
            const QVariantList values{driver, sales, when, caller, int(Rental::FollowedUpBit), o.id};
            for (int k = 0; k < values.size(); ++k) mark.bindValue(k, Sql::bindable(values.at(k)));
            if (!mark.exec()) throw DbError(mark.lastError(), mark.lastQuery());
        }
        // Calls about the customer alone.
        const int visits = std::max(1, int(ctx.customers.size()) / 50);
        for (int i = 0; i < visits; ++i) {
            const Customer &c = ctx.pick(ctx.customers);
            // HuifangFlag 1 and an empty order key mark a call about the customer alone, made by
            // staff of that customer's own store.
            rows.add({ctx.nextId(QStringLiteral("CustomInfo_Hf"), QStringLiteral("HfRecnum")), kNone, c.id, 1,
                      ctx.openingTime(ctx.busyDay()), ctx.pick(ctx.stores.at(c.store).staff), kNone, grade(), kNone, kNone,
                      QStringLiteral("建议增加门店"), QStringLiteral("会员回访"), kNone});
        }
        rows.finish();
    }
};

// ---- pay runs

// The staff earn a sales commission or a daily allowance; every whole pay
// month of the period is run through the payroll's own calculation.
class PayRunsModule : public Module {
public:
    QString name() const override { return QStringLiteral("工资核算"); }
    int order() const override { return 100; }

    // Sets each staff member's pay terms first, then runs the payroll calculation for every month
    // whose pay period lies wholly inside the generated period.
    void generate(Context &ctx) override
    {
        QSqlQuery q(ctx.db.qdb());
        if (!q.prepare(QStringLiteral("UPDATE DepartPeson SET ywtc = ?, TichengFlag = ?, DayMoney = ?, OntherM = ? WHERE C_code = ?")))
            throw DbError(q.lastError(), q.lastQuery());
        for (const Store &s : std::as_const(ctx.stores))
            for (int k = 0; k < s.staff.size(); ++k) {
                // The mechanic (last) has a daily allowance, the others a share of the rent.
                const bool mechanic = k + 1 == s.staff.size() && k > 0;
                // Others get a rate of 2 to 6 with flag 0; the mechanic gets rate 0, flag 2 and 20
                // a day. Everyone gets an extra amount of 0, 100, 200 or 300.
                const QVariantList values{amount(Money::fromInt(mechanic ? 0 : ctx.between(2, 6))), mechanic ? 2 : 0,
                                          amount(Money::fromInt(mechanic ? 20 : 0)), amount(Money::fromInt(100 * ctx.below(4))), s.staff.at(k)};
                for (int i = 0; i < values.size(); ++i) q.bindValue(i, Sql::bindable(values.at(i)));
                if (!q.exec()) throw DbError(q.lastError(), q.lastQuery());
            }
        QVector<QPair<int, int>> months;
        // Steps through the first day of every month from the first month of the period up to the
        // last day.
        for (QDate m(ctx.first.year(), ctx.first.month(), 1); m <= ctx.last; m = m.addMonths(1)) {
            const PayrollService::PayPeriod p = PayrollService::payPeriodOf(ctx.db, m.year(), m.month());
            // A month whose pay period, taken from payPeriodOf, starts before the first day or
            // ends after the last day is left out.
            if (p.from >= ctx.first && p.to <= ctx.last) months << qMakePair(m.year(), m.month());
        }
        for (int i = 0; i < months.size(); ++i) {
            // Months run in calendar order, one payroll calculation each.
            PayrollService::P_ZulinRepCalGs(ctx.db, months.at(i).first, months.at(i).second, kOperator);
            ctx.progress(name(), i + 1, months.size());
        }
    }
};

} // namespace

// Each factory returns a new, default-constructed module.
std::unique_ptr<Module> makeStockMovesModule() { return std::make_unique<StockMovesModule>(); }
std::unique_ptr<Module> makeFinanceDocumentsModule() { return std::make_unique<FinanceDocumentsModule>(); }
std::unique_ptr<Module> makeInvoicesModule() { return std::make_unique<InvoicesModule>(); }
std::unique_ptr<Module> makeWorkPlansModule() { return std::make_unique<WorkPlansModule>(); }
std::unique_ptr<Module> makeFollowUpsModule() { return std::make_unique<FollowUpsModule>(); }
std::unique_ptr<Module> makePayRunsModule() { return std::make_unique<PayRunsModule>(); }

} // namespace Generator
