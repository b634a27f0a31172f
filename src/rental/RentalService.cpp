/*
 * Reads, prices, saves, changes the state of, deletes, collects on, settles, refunds and prints
 * rental orders held as CarRepInfo rows. The save, state changes, deletions, collections,
 * settlement, refund and print marking each open a TransactionGuard and commit at its end, so
 * their checks and writes stand or fall together. They share a few helpers. normalized, validate
 * and checkLengths shape the window's record. refreshDerived recomputes the amounts that follow
 * from the others. bumpVersion counts RowVer up, so a window holding an older version is refused.
 * addChangeLog and write_sys_log leave the trail. Refusals are thrown as RuleError, or as
 * InputError naming the column the window should focus.
 */
#include "rental/RentalService.h"
#include "core/CommonServices.h"
#include "core/CoreServices.h"
#include "core/DocumentService.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/RowLock.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QMap>

namespace RentalService {

using namespace Rental;
using RentalPricing::Mode;

namespace {

// Refusal texts that several actions share; kModule is the module name of most system log lines
// written here.
const QString kNoRight = QStringLiteral("你没有权限操作此功能！");
const QString kSealed = QStringLiteral("已经封单不能在修改！");
const QString kVoid = QStringLiteral("该租赁单已作废，不能操作！");
const QString kModule = QStringLiteral("租赁单");

// Column names here are plain ASCII, so a Latin-1 conversion of the literal is enough.
QString col(const char *name) { return QString::fromLatin1(name); }

// A NULL amount reads as Money(), which the code below treats as nothing collected or due.
Money moneyOr0(const Record &r, const QString &column) { return r.isNull(column) ? Money() : r.money(column); }
QVariant moneyValue(Money m) { return QVariant::fromValue(m); }
// An amount the request did not give is stored as NULL, not 0, so "not entered" stays apart from
// an entered zero.
QVariant optionalMoney(const std::optional<Money> &m) { return m ? moneyValue(*m) : QVariant(); }
// Blank or whitespace-only text becomes SQL NULL; any other text is stored trimmed.
QVariant nullIfEmpty(const QString &s) { return s.trimmed().isEmpty() ? QVariant() : QVariant(s.trimmed()); }

bool hasRight(const Database &db, const QString &userId, int right) { return Documents::operatorHasRight(db, userId, right); }

// Throws kNoRight as a RuleError when the operator lacks the right.
void requireRight(const Database &db, const QString &userId, int right)
{
    if (!hasRight(db, userId, right)) throw RuleError(kNoRight);
}

// Passes as soon as one of the rights is held; an empty list falls through to the refusal.
void requireAnyRight(const Database &db, const QString &userId, std::initializer_list<int> rights)
{
    for (int r : rights)
        if (hasRight(db, userId, r)) return;
    throw RuleError(kNoRight);
}

// Turns a missing order into the shared "gone" RuleError, so callers can use the record without
// checking.
Record mustLoad(const Database &db, qint64 id)
{
    std::optional<Record> r = load(db, id);
    if (!r) throw RuleError(Documents::goneMessage());
    return *r;
}

// The checks every action on an existing order shares: not void, and a
// sealed order only for operators who may change sealed orders.
void requireWorkable(const Database &db, const Record &order, const QString &userId)
{
    // The void test comes first, so an order that is both void and sealed reports kVoid.
    if (order.flag(col("DanjuFlags"), VoidBit)) throw RuleError(kVoid);
    if (order.flag(col("DanjuFlags"), SealedBit) && !hasRight(db, userId, CanEditSealedRental)) throw RuleError(kSealed);
}

// Every change of the order counts up its row version. With the version
// the caller loaded, the change holds only while nobody changed the order
// since; on PostgreSQL the update also holds the order's row until commit.
// `lastCollected`, when asked for, is the order's LastShouMoney as the
// update found it.
qint64 bumpVersion(const Database &db, qint64 id, std::optional<qint64> expected = {}, Money *lastCollected = nullptr)
{
    // Without an expected version the counter is raised unconditionally, which only confirms that
    // the row exists.
    QString sql = QStringLiteral("UPDATE CarRepInfo SET RowVer = RowVer + 1 WHERE FixNum = ?");
    QVariantList binds{id};
    // With a version, the update also needs it to match: a caller that loaded version 5 after
    // someone else saved 6 updates no row.
    if (expected) {
        sql += QStringLiteral(" AND RowVer = ?");
        binds << *expected;
    }
    // RETURNING hands back the new version and the collection as the same statement left them, so
    // no second read can see a later change.
    QSqlQuery q = Sql::exec(db, sql + QStringLiteral(" RETURNING RowVer, LastShouMoney"), binds);
    // No row means one of two things: the order is gone, which the reload tells apart, or its
    // version moved on, which gives the "changed" message.
    if (!q.next()) {
        if (!load(db, id)) throw RuleError(Documents::goneMessage());
        throw RuleError(Documents::changedMessage());
    }
    const qint64 version = q.value(0).toLongLong();
    if (lastCollected) *lastCollected = Money::fromVariant(q.value(1));
    // The remaining result is read to its end before the version is returned.
    while (q.next()) {}
    return version;
}

void addChangeLog(const Database &db, qint64 id, const QString &userId, const QString &note)
{
    // Each change-log row carries the server time, the computer name and SFlag 0.
    Sql::exec(db, QStringLiteral("INSERT INTO CarRepInfo_Change (FixNum, ZDman, ZDdate, Notes, PcName, SFlag) VALUES (?, ?, ?, ?, ?, 0)"),
              {id, userId, db.serverNow(), note, GetComputerNameText()});
}

// The amounts that follow from the others: the receivable follows the rent
// due until the vehicle is back (then the settlement sets it), what is owed
// and what remains of the deposit follow; the order counts as picked up from
// the begin of its period on.
void refreshDerived(const Database &db, qint64 id, const QDateTime &now)
{
    // Example: rent due 300, nothing returned, 100 collected gives SumMoneys 300 and SumQKMoney
    // 200; deposit 1000 with 400 refunded gives SyYajinMoney 600.
    Sql::exec(db, QStringLiteral(
        "UPDATE CarRepInfo SET "
        "SumMoneys = CASE WHEN HuanCarDate IS NULL THEN COALESCE(ZujinMoneys, 0) ELSE COALESCE(SumMoneys, 0) END, "
        "SyYajinMoney = COALESCE(YajinMoneys, 0) - COALESCE(YTYajinMoney, 0), "
        "QucheDate = CASE WHEN QucheDate IS NULL AND CarBeginDate <= ? THEN CarBeginDate ELSE QucheDate END, "
        // the right-hand sides see the old row: the new SumMoneys once more
        "SumQKMoney = CASE WHEN HuanCarDate IS NULL THEN COALESCE(ZujinMoneys, 0) ELSE COALESCE(SumMoneys, 0) END "
        "- COALESCE(SumShoukMoney, 0) "
        "WHERE FixNum = ?"), {now, id});
}

// "200", "12.5": the amount without trailing zeros.
QString shortest(Money m)
{
    // Four decimals first: 200 reads "200.0000" and becomes "200." and then "200"; 12.5 becomes
    // "12.5".
    QString s = m.toString(4);
    // Zeros are stripped only after a decimal point; without this guard "200" would lose its own
    // zeros and become "2".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

// A collection of rent, in the caller's transaction.
// Before a new collection, the change log keeps the previous one.
void notePreviousCollection(const Database &db, qint64 id, Money last, const QString &userId)
{
    // A zero previous collection, as on the first collection of an order, leaves no log line.
    if (!last.isZero()) addChangeLog(db, id, userId, QStringLiteral("上次收款金额：") + shortest(last));
}

void collectRent(const Database &db, qint64 id, Money amount, const QString &userId)
{
    // A zero amount changes nothing and logs nothing.
    if (amount.isZero()) return;
    // LastShouMoney is read before the update below overwrites it, so the log keeps the previous
    // collection.
    notePreviousCollection(db, id, Money::fromVariant(Sql::scalar(db, QStringLiteral("SELECT LastShouMoney FROM CarRepInfo WHERE FixNum = ?"), {id})),
                           userId);
    // The total collected accumulates while LastShouMoney is replaced. Example: 100 collected
    // before and 50 now gives SumShoukMoney 150, LastShouMoney 50, and the log line "上次收款金额：100".
    Sql::exec(db, QStringLiteral("UPDATE CarRepInfo SET SumShoukMoney = COALESCE(SumShoukMoney, 0) + ?, LastShouMoney = ? WHERE FixNum = ?"),
              {moneyValue(amount), moneyValue(amount), id});
    // What is owed is recomputed from SumMoneys as stored; SumMoneys itself is left unchanged
    // here.
    Sql::exec(db, QStringLiteral("UPDATE CarRepInfo SET SumQKMoney = COALESCE(SumMoneys, 0) - COALESCE(SumShoukMoney, 0) WHERE FixNum = ?"),
              {id});
}

// A refund of deposit, in the caller's transaction. The update itself
// carries the limit, so two workstations refunding at once cannot pay back
// more than the deposit between them. (Half a unit of tolerance: SQLite keeps
// the amounts as binary fractions.)
void refundDeposit(const Database &db, qint64 id, Money amount)
{
    // A negative refund is refused before any write, naming the window's BenciTuiyajin field.
    if (amount.isNegative()) throw InputError(QStringLiteral("退押金额不能为负数！"), QStringLiteral("BenciTuiyajin"));
    // The SET right-hand sides see the old YTYajinMoney, so the request is subtracted once more.
    // Example: deposit 1000, 700 refunded, 300 now passes (1000 ≤ 1000.00005), leaving 0; 300.01
    // now updates no row.
    const int changed = Sql::execCount(db, QStringLiteral(
        "UPDATE CarRepInfo SET YTYajinMoney = COALESCE(YTYajinMoney, 0) + ?, "
        "SyYajinMoney = COALESCE(YajinMoneys, 0) - COALESCE(YTYajinMoney, 0) - ?, LastYajinMoney = ? "
        "WHERE FixNum = ? AND (COALESCE(DanjuFlags, 0) & 8) = 8 "
        "AND COALESCE(YTYajinMoney, 0) + ? <= COALESCE(YajinMoneys, 0) + 0.00005"),
        {moneyValue(amount), moneyValue(amount), moneyValue(amount), id, moneyValue(amount)});
    // Exactly one changed row means the refund went through.
    if (changed == 1) return;
    // No row changed, so the reason is looked up: mustLoad reports a vanished order, then a
    // deposit never taken, and otherwise the limit was exceeded.
    const Record order = mustLoad(db, id);
    if (!order.flag(col("DanjuFlags"), DepositTakenBit)) throw RuleError(QStringLiteral("未收取押金，不能退押金操作！"));
    throw InputError(QStringLiteral("退押金额不能大于剩余押金！"), QStringLiteral("BenciTuiyajin"));
}

// Once JiesuanDate is set, a save refuses to change any of these columns: vehicle, price, billing
// mode, period, deposit and the per-mode terms.
QStringList fixedWhenSettled()
{
    return {col("CarCPH"), col("CarDayPrice"), col("QixianType"), col("CarBeginDate"), col("CarEndDate"), col("YajinMoneys"),
            col("UsHourBegin"), col("UsHourCaoPrice"), col("UsMinBegin"), col("UsMinCaoPrice"), col("UsCarNumber")};
}

// The window's values as they are stored: texts trimmed, the prices of
// other billing modes empty, per use at least one use.
Record normalized(const Record &in)
{
    // The stored form starts from an empty CarRepInfo record. Only window columns present in the
    // input are copied, plus key and RowVer, so any other column the caller set is not carried
    // into the save.
    Record r(&carRepInfo());
    for (const QString &c : windowColumns())
        if (in.contains(c)) r.setValue(c, in.value(c));
    r.setValue(carRepInfo().key(), in.key());
    r.setValue(col("RowVer"), in.value(col("RowVer")));
    // Every non-NULL text column is trimmed, so later comparisons with the stored, trimmed values
    // match.
    for (const ColumnDef &c : carRepInfo().columns())
        if (c.type == ColumnType::Text && r.contains(c.name) && !r.isNull(c.name)) r.setValue(c.name, r.text(c.name).trimmed());

    const Mode mode = RentalPricing::modeFromText(r.text(col("QixianType")));
    const auto clear = [&](std::initializer_list<const char *> names) {
        for (const char *n : names) r.setValue(col(n), QVariant());
    };
    // Example: in hour mode the minute and per-use columns are cleared and the hour columns kept;
    // in per-use mode a missing UsCarNumber becomes 1.
    if (mode != Mode::Hour) clear({"UsHourBegin", "UsHourCaoPrice"});
    if (mode != Mode::Minute) clear({"UsMinBegin", "UsMinCaoPrice"});
    if (mode != Mode::Use) clear({"UsCarNumber"});
    else if (r.isNull(col("UsCarNumber"))) r.setValue(col("UsCarNumber"), 1);
    return r;
}

void validate(const Record &r)
{
    const auto blank = [&](const char *c) { return r.text(col(c)).trimmed().isEmpty(); };
    // The checks run in this order and the first failure is thrown; the store (DepartID) must be a
    // positive id.
    if (r.isNull(col("DepartID")) || r.integer(col("DepartID")) <= 0) throw InputError(QStringLiteral("请选择服务门店！"), col("DepartID"));
    if (blank("UserName")) throw InputError(QStringLiteral("请输入客户名称！"), col("UserName"));
    if (blank("MobilePhone")) throw InputError(QStringLiteral("手机号码必须输入！"), col("MobilePhone"));
    if (blank("CarCPH")) throw InputError(QStringLiteral("请选择车辆信息！"), col("CarCPH"));
    const QDateTime begin = r.dateTime(col("CarBeginDate"));
    const QDateTime end = r.dateTime(col("CarEndDate"));
    if (!begin.isValid()) throw InputError(QStringLiteral("请输入正确的租车期限！"), col("CarBeginDate"));
    // An end before the begin is refused; an end equal to the begin passes.
    if (!end.isValid() || end < begin) throw InputError(QStringLiteral("请输入正确的租车期限！"), col("CarEndDate"));
    const Mode mode = RentalPricing::modeFromText(r.text(col("QixianType")));
    // Hour and minute modes need their included amount; the over-time prices may stay empty.
    if (mode == Mode::Hour && r.isNull(col("UsHourBegin"))) throw InputError(QStringLiteral("请输入可用小时！"), col("UsHourBegin"));
    if (mode == Mode::Minute && r.isNull(col("UsMinBegin"))) throw InputError(QStringLiteral("请输入可用分钟！"), col("UsMinBegin"));
}

void checkLengths(const Record &r)
{
    // Every column of the record goes as a name/value map to SchemaCatalog::checkLengths for the
    // record's table.
    QVariantMap values;
    for (const QString &c : r.columns()) values.insert(c, r.value(c));
    SchemaCatalog::checkLengths(r.def()->table(), values);
}

int sysParam(const Database &db, int n)
{
    // A NULL result reads as 0 through toInt.
    return Sql::scalar(db, QStringLiteral("SELECT ValueInt FROM Sysbase WHERE SysID = ?"), {n}).toInt();
}

QString numbersOf(const QVector<Clash> &found)
{
    QStringList numbers;
    for (const Clash &c : found) numbers << c.number;
    // Several clashing order numbers are joined with "、" for the messages below.
    return numbers.join(QStringLiteral("、"));
}

std::optional<int> optionalInt(const QVariant &v)
{
    // NULL stays absent instead of becoming 0, so a vehicle without included hours differs from
    // one with zero.
    if (v.isNull()) return std::nullopt;
    return v.toInt();
}

// The customer's consumption of a settled order: one CustomInfo_Xf row of
// type 0 per order (by its number), whose amount follows later saves.
void recordConsumption(const Database &db, const Record &order, const QString &userId)
{
    const QString code = order.text(col("CustomCode")).trimmed();
    const QString number = order.text(col("CarCode")).trimmed();
    // Both the customer code and the order number are needed; if either is blank, nothing is
    // recorded.
    if (code.isEmpty() || number.isEmpty()) return;
    // The customer and whether the order's row is there already, in one read.
    const auto found = Sql::rows(db, QStringLiteral(
        "SELECT c.CustomID, CASE WHEN EXISTS (SELECT 1 FROM CustomInfo_Xf x WHERE x.XFtype = 0 AND x.XFCode = ?) THEN 1 ELSE 0 END "
        "FROM CustomInfo c WHERE c.CustomCode = ?"), {number, code});
    // No customer with that code means no consumption row.
    if (found.isEmpty()) return;
    const QVariant customId = found.first().value(0);
    const QVariant amount = moneyValue(moneyOr0(order, col("SumMoneys")));
    const QVariant when = order.value(col("JiesuanDate"));
    const QString note = QStringLiteral("租车消费 ") + order.text(col("CarCPH")).trimmed();
    const QVariant man = nullIfEmpty(order.text(col("JiesuanMan")));
    // An order that already has its row gets it updated, keyed by the order number, so settling
    // again does not add a second row. Example: a first settlement of 500 inserts a row, and a
    // later save at 520 rewrites its amount to 520.
    if (found.first().value(1).toInt() == 1) {
        Sql::exec(db, QStringLiteral("UPDATE CustomInfo_Xf SET CzMoneys = ?, XFDate = ?, CustomID = ?, DepartID = ?, JsrMan = ?, Notes = ? "
                                     "WHERE XFtype = 0 AND XFCode = ?"),
                  {amount, when, customId, order.value(col("DepartID")), man, note, number});
        return;
    }
    // InputMan is written only on the first insert; later updates leave it as it was.
    Sql::exec(db, QStringLiteral("INSERT INTO CustomInfo_Xf (XFtype, XFCode, XFDate, CustomID, DepartID, CzMoneys, JsrMan, InputMan, Notes) "
                                 "VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {number, when, customId, order.value(col("DepartID")), amount, man, userId, note});
}

// A settlement taken back (saved without a settlement time) is no longer
// the customer's consumption.
void forgetConsumption(const Database &db, const Record &order)
{
    const QString number = order.text(col("CarCode")).trimmed();
    // A blank order number deletes nothing.
    if (!number.isEmpty()) Sql::exec(db, QStringLiteral("DELETE FROM CustomInfo_Xf WHERE XFtype = 0 AND XFCode = ?"), {number});
}

} // namespace

// ---------------------------------------------------------------- look-ups

std::optional<Record> load(const Database &db, qint64 id) { return RecordStore(db, carRepInfo()).load(id); }

std::optional<Record> loadByNumber(const Database &db, const QString &number)
{
    // The number is trimmed before the lookup; no matching row gives nullopt and no load.
    const QVariant id = Sql::scalar(db, QStringLiteral("SELECT FixNum FROM CarRepInfo WHERE CarCode = ?"), {number.trimmed()});
    if (id.isNull()) return std::nullopt;
    return load(db, id.toLongLong());
}

std::optional<VehicleInfo> lookupVehicle(const Database &db, const QString &plate)
{
    // The two subqueries fill the vehicle type and charging type names from SBItemValue in the
    // same read.
    const auto rows = Sql::rows(db, QStringLiteral(
        "SELECT CarCPH, CarName, YajinMoneys, DuanzuMoneys, CarNumPrice, CarHourPrice, HourBegin, HourCaoPrice, CarMinPrice, "
        "MinBegin, MinCaoPrice, "
        "(SELECT x.SBValues FROM SBItemValue x WHERE x.ItemID = 4 AND x.ValueOrder = v.CarType) AS CarTypeName, "
        "(SELECT x.SBValues FROM SBItemValue x WHERE x.ItemID = 6 AND x.ValueOrder = v.RanyouType) AS RanyouTypeName "
        "FROM CarListInfo v WHERE CarCPH = ?"), {plate.trimmed()});
    // An unknown plate gives nullopt rather than an empty VehicleInfo.
    if (rows.isEmpty()) return std::nullopt;
    const QSqlRecord &r = rows.first();
    VehicleInfo v;
    v.plate = r.value(QStringLiteral("CarCPH")).toString().trimmed();
    v.name = r.value(QStringLiteral("CarName")).toString().trimmed();
    v.typeName = r.value(QStringLiteral("CarTypeName")).toString().trimmed();
    v.chargingTypeName = r.value(QStringLiteral("RanyouTypeName")).toString().trimmed();
    v.deposit = Money::fromVariant(r.value(QStringLiteral("YajinMoneys")));
    v.prices.dayPrice = Money::fromVariant(r.value(QStringLiteral("DuanzuMoneys")));
    v.prices.usePrice = Money::fromVariant(r.value(QStringLiteral("CarNumPrice")));
    v.prices.hourPrice = Money::fromVariant(r.value(QStringLiteral("CarHourPrice")));
    // Included hours and minutes stay optional, so a NULL is not priced as zero included time.
    v.prices.hourBegin = optionalInt(r.value(QStringLiteral("HourBegin")));
    v.prices.hourOverPrice = Money::fromVariant(r.value(QStringLiteral("HourCaoPrice")));
    v.prices.minutePrice = Money::fromVariant(r.value(QStringLiteral("CarMinPrice")));
    v.prices.minuteBegin = optionalInt(r.value(QStringLiteral("MinBegin")));
    v.prices.minuteOverPrice = Money::fromVariant(r.value(QStringLiteral("MinCaoPrice")));
    return v;
}

RentalPricing::UnitPrices priceVehicle(const Database &db, const VehicleInfo &vehicle, Mode mode, const QString &customCode,
                                       bool useDiscount, int shownDecimals)
{
    // The customer's discount applies only when asked for and a customer code is given; otherwise
    // the factor is 1 and the list prices pass unchanged to RentalPricing::unitPrices.
    const Money factor = useDiscount && !customCode.trimmed().isEmpty() ? GetCustomerDiscount(customCode.trimmed(), db) : Money::fromInt(1);
    return RentalPricing::unitPrices(mode, vehicle.prices, factor, shownDecimals);
}

QVector<Clash> clashes(const Database &db, const QString &plate, const QDateTime &begin, const QDateTime &end, qint64 exceptId)
{
    // FixType is never empty: the plate, the kind and the open return are
    // the three columns of IX_CarRepInfo_PlateOpen, so only the vehicle's
    // open orders are read.
    const QString endAt = effectiveEndSql();
    // Two periods clash when each begins before the other ends. Example: an order running from the
    // 1st 10:00 to the 3rd 10:00 does not clash with a new one from the 3rd 10:00, because the end
    // must be strictly after the new begin. exceptId keeps an order from clashing with itself; new
    // orders pass -1.
    const auto rows = Sql::rows(db, QStringLiteral(
        "SELECT a.FixNum, a.CarCode, a.UserName, a.CarBeginDate, ") + endAt + QStringLiteral(" AS EndAt FROM CarRepInfo a "
        "WHERE a.CarCPH = ? AND a.FixNum <> ? AND a.FixType IN (0, 2) AND (COALESCE(a.DanjuFlags, 0) & 4) = 0 "
        "AND a.HuanCarDate IS NULL AND a.CarBeginDate < ? AND ") + endAt + QStringLiteral(" > ? ORDER BY a.CarBeginDate, a.FixNum"),
        {plate.trimmed(), exceptId, end, begin});
    // Each clash holds the id, number, customer name, begin and effective end, in the select's
    // order, sorted by begin and then id.
    QVector<Clash> out;
    for (const QSqlRecord &r : rows)
        out.append({r.value(0).toLongLong(), r.value(1).toString().trimmed(), r.value(2).toString().trimmed(), Sql::toDateTime(r.value(3)),
                    Sql::toDateTime(r.value(4))});
    return out;
}

QString clashQuestion(const QString &plate, const QVector<Clash> &found)
{
    // The question form is used when double booking is allowed, so the operator may confirm and
    // save with bookAnyway.
    return QStringLiteral("车辆") + plate.trimmed() + QStringLiteral("在该租期内已有未还车的租赁单") + numbersOf(found)
         + QStringLiteral("，是否继续保存？");
}

QString clashRefusal(const QString &plate, const QVector<Clash> &found)
{
    // The refusal form is thrown when the system parameter forbids double booking.
    return QStringLiteral("车辆") + plate.trimmed() + QStringLiteral("在该租期内已有未还车的租赁单") + numbersOf(found)
         + QStringLiteral("，不能重复租赁！");
}

QString fn_ShouKuanTypeInfo(const Database &db, const QString &orderNumber, int kind, int namesOnly)
{
    // Sums the payment methods of the order's income records in FinSyInfo (SyType 0, SyInout 0),
    // in record order.
    QString sql = QStringLiteral(
        "SELECT f.CashID, f.CashMoney, f.BankID, f.BankMoney, f.BankID2, f.BankMoney2, f.BankID3, f.BankMoney3, "
        "f.HYMoney, f.DJQMoney, f.OnthName, f.OnthMoney FROM FinSyInfo f WHERE f.CarCode = ? AND f.SyType = 0 AND f.SyInout = 0");
    QVariantList binds{orderNumber.trimmed()};
    // kind 0 narrows the records to deposit receipts ("租赁收押金"); any other kind takes every
    // matching receipt.
    if (kind == 0) {
        sql += QStringLiteral(" AND f.ComeNote = ?");
        binds << QStringLiteral("租赁收押金");
    }
    sql += QStringLiteral(" ORDER BY f.SyRecnum");
    // The names keep the order in which they were first met, and the map sums each name's amounts.
    // Example: cash 100, then cash 50 plus voucher 20 gives "现金150.00,代金券20.00", or "现金,代金券" with
    // namesOnly.
    QStringList order;          // names in the order first met
    QMap<QString, Money> sums;
    const auto add = [&](const QString &name, const QVariant &amount) {
        const Money m = Money::fromVariant(amount);
        // Blank names and NULL or zero amounts are skipped, so unused payment slots add nothing.
        if (name.isEmpty() || (amount.isNull() || m.isZero())) return;
        if (!sums.contains(name)) order << name;
        sums[name] += m;
    };
    // A NULL account id gives an empty name, which add() skips; an id whose name is not found
    // shows as "账户" followed by the id.
    const auto account = [&](const QVariant &id) {
        if (id.isNull()) return QString();
        const QString name = Sql::scalar(db, QStringLiteral("SELECT KemuName FROM CanshuInit WHERE KemuID = ?"), {id}).toString().trimmed();
        return name.isEmpty() ? QStringLiteral("账户") + id.toString() : name;
    };
    for (const QSqlRecord &r : Sql::rows(db, sql, binds)) {
        add(account(r.value(0)), r.value(1));
        add(account(r.value(2)), r.value(3));
        add(account(r.value(4)), r.value(5));
        add(account(r.value(6)), r.value(7));
        add(QStringLiteral("余额抵扣"), r.value(8));
        add(QStringLiteral("代金券"), r.value(9));
        const QString other = r.value(10).toString().trimmed();
        // Another payment kind without a name is summed under "其他".
        add(other.isEmpty() ? QStringLiteral("其他") : other, r.value(11));
    }
    QStringList parts;
    // A non-zero namesOnly lists the names alone; otherwise each name is followed by its sum with
    // two decimals.
    for (const QString &name : order) parts << (namesOnly ? name : name + sums.value(name).toString(2));
    return parts.join(QLatin1Char(','));
}

RentalPricing::Terms termsOf(const Record &order)
{
    // Missing amounts read as zero. Included hours, minutes and uses keep the Terms defaults when
    // their column is NULL.
    RentalPricing::Terms t;
    t.mode = RentalPricing::modeFromText(order.text(col("QixianType")));
    t.unitPrice = moneyOr0(order, col("CarDayPrice"));
    t.rentDue = moneyOr0(order, col("ZujinMoneys"));
    if (!order.isNull(col("UsHourBegin"))) t.includedHours = int(order.integer(col("UsHourBegin")));
    t.hourOverPrice = moneyOr0(order, col("UsHourCaoPrice"));
    if (!order.isNull(col("UsMinBegin"))) t.includedMinutes = int(order.integer(col("UsMinBegin")));
    t.minuteOverPrice = moneyOr0(order, col("UsMinCaoPrice"));
    if (!order.isNull(col("UsCarNumber"))) t.uses = int(order.integer(col("UsCarNumber")));
    t.begin = order.dateTime(col("CarBeginDate"));
    return t;
}

// ---------------------------------------------------------------- save

const QStringList &windowColumns()
{
    // Built once on first use. These are the columns the order window edits, and the only ones
    // normalized() carries into a save.
    static const QStringList cols = {
        col("FixType"), col("CarDate"), col("DepartID"), col("InfoCome"), col("UserType"), col("CustomCode"), col("UserName"),
        col("MobilePhone"), col("UserTele"), col("UserAddress"), col("ZhengjianType"), col("ZhengjianCode"), col("Email"),
        col("QQCode"), col("WeixinCode"), col("BankInfo"), col("Zhifubao"), col("DanbaoRen"), col("DanbaoTel"),
        col("DanbaoAdder"), col("DanbaoZJ"), col("DanbaoZJCode"), col("DanbaoGs"), col("CarCPH"), col("CarPmtype"),
        col("CarName"), col("QixianType"), col("CarBeginDate"), col("CarEndDate"), col("CarDayPrice"), col("UsHourBegin"),
        col("UsHourCaoPrice"), col("UsMinBegin"), col("UsMinCaoPrice"), col("UsCarNumber"), col("YajinMoneys"),
        col("ZujinMoneys"), col("KDSumMoney"), col("YewuMan"), col("YewuMan2"), col("JSMan"), col("TeshuNote"), col("Notes"),
        col("YdCarCode"), col("YjYajinMoneys")};
    return cols;
}

QString SaveResult::message() const
{
    // The number is shown only for a new order, whose number the operator has not yet seen.
    return created ? QStringLiteral("保存成功！单号为: ") + number : QStringLiteral("保存成功！");
}

SaveResult P_RepZulinInfoSave(const Database &db, const SaveRequest &request, const QString &userId)
{
    // Shaping and the input checks run before the transaction opens, so bad input is refused
    // without touching the database.
    Record in = normalized(request.order);
    validate(in);
    checkLengths(in);
    const QVariant key = in.key();
    // A NULL or non-positive key means a new order.
    const bool isNew = key.isNull() || key.toLongLong() <= 0;
    const RecordStore store(db, carRepInfo());

    TransactionGuard tx(db);
    const QDateTime now = db.serverNow();
    std::optional<Record> stored;
    if (!isNew) {
        stored = mustLoad(db, key.toLongLong());
        // The window's loaded RowVer must match the stored one, so an edit based on an older read
        // is refused.
        if (in.integer(col("RowVer")) != stored->integer(col("RowVer"))) throw RuleError(Documents::changedMessage());
        if (stored->flag(col("DanjuFlags"), SealedBit) && !hasRight(db, userId, CanEditSealedRental)) throw RuleError(kSealed);
        // On a settled order each fixed column is compared by its column definition; the first
        // difference is named. Columns missing from the input are not compared.
        if (!stored->isNull(col("JiesuanDate")))
            for (const QString &c : fixedWhenSettled())
                if (in.contains(c) && !TableDef::same(*carRepInfo().column(c), in.value(c), stored->value(c)))
                    throw InputError(QStringLiteral("该单已结算，不能修改车辆、价格、计费模式、租期和押金！"), c);
        // Once the deposit is taken, its amount is frozen. Example: stored 1000 and 1200 in the
        // window is refused; 1000.00 passes if sameAs treats it as equal.
        if (stored->flag(col("DanjuFlags"), DepositTakenBit) && in.contains(col("YajinMoneys"))
            && !moneyOr0(in, col("YajinMoneys")).sameAs(moneyOr0(*stored, col("YajinMoneys"))))
            throw InputError(QStringLiteral("已经收取押金，不能修改押金！"), col("YajinMoneys"));
    }
    // The order type comes from the input, else from the stored order, else 0.
    const qint64 fixType = in.contains(col("FixType")) ? in.integer(col("FixType")) : (stored ? stored->integer(col("FixType")) : 0);
    const QString plate = in.text(col("CarCPH"));
    // Both sides are trimmed: the input through normalized(), the stored plate here.
    const bool plateChanged = isNew || plate != stored->text(col("CarCPH")).trimmed();

    // The vehicle: its row is locked for the rest of the save, so two
    // bookings of one vehicle run one after the other and the second sees
    // the first.
    const bool open = fixType != ReservationType
                      && !(stored && (!stored->isNull(col("HuanCarDate")) || stored->flag(col("DanjuFlags"), VoidBit)));
    // The same statement reads the vehicle's charging type, which a new
    // vehicle brings to the order.
    const auto vehicle = Sql::rows(db, QStringLiteral(
        "SELECT (SELECT x.SBValues FROM SBItemValue x WHERE x.ItemID = 6 AND x.ValueOrder = v.RanyouType) "
        "FROM CarListInfo v WHERE v.CarCPH = ?") + db.dialect().lockForDeleteSql(), {plate});
    // lockForDeleteSql is the dialect's row-lock clause for this select.
    const bool vehicleFound = !vehicle.isEmpty();
    // A missing vehicle is refused only when the plate is new or changed, so an order whose
    // vehicle has since been removed can still be edited.
    if (!vehicleFound && plateChanged) throw InputError(QStringLiteral("车辆信息不存在，请重新选择车辆！"), col("CarCPH"));
    // Only a new booking, or a change of its vehicle or period, is looked at:
    // an order booked anyway earlier can still be edited.
    const bool bookingChanged = isNew || plateChanged
                                || !TableDef::same(*carRepInfo().column(col("CarBeginDate")), in.value(col("CarBeginDate")),
                                                   stored->value(col("CarBeginDate")))
                                || !TableDef::same(*carRepInfo().column(col("CarEndDate")), in.value(col("CarEndDate")),
                                                   stored->value(col("CarEndDate")));
    SaveResult result;
    // Clashes are looked for only for an open order whose booking changed.
    if (open && bookingChanged) {
        result.clashes = clashes(db, plate, in.dateTime(col("CarBeginDate")), in.dateTime(col("CarEndDate")), isNew ? -1 : key.toLongLong());
        if (!result.clashes.isEmpty()) {
            // With the system parameter set to 1, double booking is refused outright.
            if (sysParam(db, DoubleBookingParam) == 1) throw InputError(clashRefusal(plate, result.clashes), col("CarCPH"));
            // Otherwise the clashes go back to the caller before result.saved is set, and the
            // caller may repeat the save with bookAnyway.
            if (!request.bookAnyway) return result;   // nothing written: the operator is asked first
        }
    }
    // A new or changed vehicle brings its charging type; a blank name is stored as NULL.
    if (plateChanged && vehicleFound) in.setValue(col("RanyouType"), nullIfEmpty(vehicle.first().value(0).toString()));

    // A reservation taken up by this order: sealed, so no second order takes
    // it; its deposit goes over to the order.
    const QString reservation = in.text(col("YdCarCode"));
    // A reservation is taken only by a non-reservation order, and only when the order is new or
    // names a different reservation than before.
    if (fixType != ReservationType && !reservation.isEmpty() && (isNew || reservation != stored->text(col("YdCarCode")).trimmed())) {
        const auto rows = Sql::rows(db, QStringLiteral("SELECT FixNum, YjYajinMoneys FROM CarRepInfo WHERE CarCode = ? AND FixType = 1"),
                                    {reservation});
        // The conditional update marks the reservation only while none of the tested flag bits are
        // set. If two saves take the same reservation, only one changes a row; the other gets the
        // same refusal as for an unknown number.
        if (rows.isEmpty() || Sql::execCount(db, QStringLiteral(
                "UPDATE CarRepInfo SET DanjuFlags = COALESCE(DanjuFlags, 0) | 64, RowVer = RowVer + 1 "
                "WHERE FixNum = ? AND (COALESCE(DanjuFlags, 0) & 68) = 0"), {rows.first().value(0)}) == 0)
            throw InputError(QStringLiteral("预约单不存在或已使用！"), col("YdCarCode"));
        // The reservation's deposit is carried over only when the window left YjYajinMoneys empty;
        // a zero deposit stays NULL.
        if (in.isNull(col("YjYajinMoneys"))) in.setValue(col("YjYajinMoneys"), Money::fromVariant(rows.first().value(1)).isZero()
                                                                                    ? QVariant()
                                                                                    : moneyValue(Money::fromVariant(rows.first().value(1))));
    }

    // Each save records the workstation that made it.
    in.setValue(col("PcName"), GetComputerNameText());
    qint64 id = 0;
    if (isNew) {
        Record row = in;
        // The key is cleared so the store assigns it. Type, author, flags and version start fresh,
        // whatever the window sent.
        row.setValue(carRepInfo().key(), QVariant());
        row.setValue(col("FixType"), fixType);
        row.setValue(col("InputMan"), userId);
        // Without an order date the server's time is used.
        if (row.isNull(col("CarDate"))) row.setValue(col("CarDate"), now);
        row.setValue(col("DanjuFlags"), 0);
        row.setValue(col("RowVer"), 0);
        // What refreshDerived() would make of a new row goes in with it:
        // nothing is returned, refunded or collected yet.
        const Money due = moneyOr0(row, col("ZujinMoneys"));
        // A new order is due and owes its full rent, and keeps all of its deposit.
        row.setValue(col("SumMoneys"), moneyValue(due));
        row.setValue(col("SumQKMoney"), moneyValue(due));
        row.setValue(col("SyYajinMoney"), moneyValue(moneyOr0(row, col("YajinMoneys"))));
        const QDateTime begin = row.dateTime(col("CarBeginDate"));
        // A period that has already begun counts as picked up at its begin.
        if (begin <= now) row.setValue(col("QucheDate"), begin);
        // The number goes in with the row; without a serial the key becomes it.
        QString number = NewDanCode(db, SerialKind, now.date());
        if (!number.isEmpty()) row.setValue(col("CarCode"), number);
        id = store.insert(row).toLongLong();
        if (number.isEmpty()) {
            number = QString::number(id);
            Sql::exec(db, QStringLiteral("UPDATE CarRepInfo SET CarCode = ? WHERE FixNum = ?"), {number, id});
        }
        result.number = number;
        result.rowVersion = 0;
        result.created = true;
    } else {
        // An existing order is updated under its own key.
        id = key.toLongLong();
        // A later end of a picked-up order still out is a renewal.
        const QDateTime newEnd = in.dateTime(col("CarEndDate"));
        // The old end is the stored order's end as effectiveEnd computes it, so a renewal is
        // measured against it.
        const QDateTime oldEnd = effectiveEnd(*stored);
        const QDateTime begin = stored->dateTime(col("CarBeginDate"));
        const bool pickedUp = !stored->isNull(col("QucheDate")) || (begin.isValid() && begin <= now);
        const bool out = stored->isNull(col("HuanCarDate"));
        // Example: an order picked up and still out that ended on the 10th at 18:00, saved with an
        // end of the 12th at 18:00, is renewed. It gets XuzuDate and XuzuMan, and a log line
        // naming both times.
        if (pickedUp && out && fixType != ReservationType && oldEnd.isValid() && newEnd > oldEnd) {
            in.setValue(col("XuzuDate"), now);
            in.setValue(col("XuzuMan"), userId);
            addChangeLog(db, id, userId, QStringLiteral("续租：原结束时间") + oldEnd.toString(QStringLiteral("yyyy-MM-dd hh:mm"))
                                             + QStringLiteral("，续租至") + newEnd.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        }
        // Once an order has been renewed, in this save or earlier, XuzuEndDate follows the end of
        // every later save.
        if (!in.isNull(col("XuzuDate")) || !stored->isNull(col("XuzuDate"))) in.setValue(col("XuzuEndDate"), newEnd);
        const qint64 version = stored->integer(col("RowVer"));
        // Only changed columns are written, plus RowVer. The update also requires the loaded
        // version: with version 7 the row becomes 8, and a save racing on 7 then updates no row
        // and gets the "changed" message.
        in.setValue(col("RowVer"), version + 1);
        QStringList changed = in.changedFrom(*stored);
        if (!changed.contains(col("RowVer"))) changed << col("RowVer");
        if (store.update(in, changed, QStringLiteral("RowVer = ?"), {version}) == 0) throw RuleError(Documents::changedMessage());
        result.rowVersion = version + 1;
        result.number = stored->text(col("CarCode")).trimmed();
        // The derived amounts are recomputed after the update, so the receivable follows a changed
        // rent.
        refreshDerived(db, id, now);
    }
    result.id = id;
    // saved is set only once the order is written; the clash return above leaves it unset.
    result.saved = true;
    // In the save's own transaction: the line commits with the order, and
    // the save does not pay for a second commit.
    write_sys_log(db, userId, kModule, (result.created ? QStringLiteral("新增租赁单号：") : QStringLiteral("修改租赁单号：")) + result.number);
    // Nothing is committed before this point, so any refusal above leaves the database as it was.
    tx.commit();
    return result;
}

// ---------------------------------------------------------------- states

QString stateChangeMessage(StateChange change)
{
    switch (change) {
    case StateChange::Audit: return QStringLiteral("审核成功！");
    case StateChange::Unaudit: return QStringLiteral("反审核成功！");
    case StateChange::Seal: return QStringLiteral("封单成功！");
    case StateChange::Unseal: return QStringLiteral("反封单成功！");
    case StateChange::Void: return QStringLiteral("作废成功！");
    case StateChange::Restore: return QStringLiteral("反作废成功！");
    }
    // A value outside the six changes gives an empty message.
    return {};
}

Record changeState(const Database &db, qint64 id, StateChange change, const QString &userId)
{
    // Rights come from the table below when no override is given.
    return changeState(db, id, change, userId, 0);
}

// Builds a Documents::StateAction for the change and lets Documents::change apply it to the order.
// The operator's right is checked inside the same transaction.
Record changeState(const Database &db, qint64 id, StateChange change, const QString &userId, int rightOverride)
{
    using Documents::BitRule;
    const Documents::DocumentKind &kind = orderKind();
    const BitRule notSealed{SealedBit, false, kSealed};
    // Seal, unseal, void, restore: one bit each, set or cleared.
    struct Toggle {
        StateChange change;
        const char *verb;
        qint64 bit;
        bool sets;
        const char *refusal;   // the bit is already as the change would leave it
        int right;
    };
    static const Toggle toggles[] = {
        {StateChange::Seal, "封单", SealedBit, true, "该单已封单！", CanSealRental},
        {StateChange::Unseal, "反封单", SealedBit, false, "该单未封单！", CanSealRental},
        {StateChange::Void, "作废", VoidBit, true, "该单已作废！", CanDeleteRental},
        {StateChange::Restore, "反作废", VoidBit, false, "该单未作废！", CanDeleteRental},
    };
    Documents::StateAction action;
    // Audit and unaudit need CanAuditRental; the toggles replace it with their own right.
    int right = CanAuditRental;
    if (change == StateChange::Audit || change == StateChange::Unaudit) {
        // Audit and unaudit take the kind's own action, with the not-sealed rule put in front of
        // its rules.
        action = change == StateChange::Audit ? kind.auditAction() : kind.unauditAction();
        action.rules.prepend(notSealed);
    }
    // Example: Void makes the rules [notSealed, VoidBit expected clear with "该单已作废！"], sets
    // VoidBit and needs CanDeleteRental. Seal and Unseal get no notSealed, since their own bit
    // rule covers the sealed state.
    for (const Toggle &t : toggles) {
        if (t.change != change) continue;
        action.verb = QString::fromUtf8(t.verb);
        if (t.bit != SealedBit) action.rules << notSealed;
        action.rules << BitRule{t.bit, !t.sets, QString::fromUtf8(t.refusal)};
        (t.sets ? action.setBits : action.clearBits) = t.bit;
        right = t.right;
    }
    action.right = 0;   // checked below, with the order screen's text

    TransactionGuard tx(db);
    // A positive rightOverride takes the place of the table's right.
    requireRight(db, userId, rightOverride > 0 ? rightOverride : right);
    // Unsealing also needs the right to change sealed orders, and is refused with kSealed
    // otherwise.
    if (change == StateChange::Unseal && !hasRight(db, userId, CanEditSealedRental)) throw RuleError(kSealed);
    // The callback counts RowVer up in the same transaction, so a window still holding the old
    // version is refused on its next save.
    Record after = Documents::change(db, kind, action, id, userId,
                                     [](const Database &on, const Record &doc) { bumpVersion(on, doc.key().toLongLong()); });
    tx.commit();
    // The order is read again after the commit, so the caller gets the stored flags and version.
    return mustLoad(db, after.key().toLongLong());
}

void P_RepZulinInfoDel(const Database &db, qint64 id, const QString &userId)
{
    // Deleting needs CanDeleteRental unless the caller names another right.
    P_RepZulinInfoDel(db, id, userId, CanDeleteRental);
}

void P_RepZulinInfoDel(const Database &db, qint64 id, const QString &userId, int right)
{
    TransactionGuard tx(db);
    requireRight(db, userId, right);
    // The row is locked first; a row that cannot be locked is reported as gone.
    if (!RowLock::forDelete(db, QStringLiteral("CarRepInfo"), QStringLiteral("FixNum = ?"), {id})) throw RuleError(Documents::goneMessage());
    const Record order = mustLoad(db, id);
    // A sealed order cannot be deleted.
    if (order.flag(col("DanjuFlags"), SealedBit)) throw RuleError(QStringLiteral("该单已封单，不能删除！"));
    const QString number = order.text(col("CarCode")).trimmed();
    // The order's change log, pictures with Flag 0, follow-up rows with HuifangFlag 0 and
    // consumption row go first, then the order itself, all in one transaction.
    Sql::exec(db, QStringLiteral("DELETE FROM CarRepInfo_Change WHERE FixNum = ?"), {id});
    Sql::exec(db, QStringLiteral("DELETE FROM ImgDataInfo WHERE FixNum = ? AND Flag = 0"), {id});
    Sql::exec(db, QStringLiteral("DELETE FROM CustomInfo_Hf WHERE ZhuRecNum = ? AND HuifangFlag = 0"), {id});
    forgetConsumption(db, order);
    Sql::exec(db, QStringLiteral("DELETE FROM CarRepInfo WHERE FixNum = ?"), {id});
    tx.commit();
    // The log line comes after the commit, so a refused or failed delete leaves no line.
    write_sys_log(db, userId, kModule, QStringLiteral("彻底删除租赁单号：") + number);
}

int deleteOrderPictures(const Database &db, qint64 id, const QString &userId, int right)
{
    TransactionGuard tx(db);
    requireRight(db, userId, right);
    // A missing order is refused rather than reported as zero pictures deleted.
    mustLoad(db, id);
    // The count of deleted picture rows is returned.
    const int n = Sql::execCount(db, QStringLiteral("DELETE FROM ImgDataInfo WHERE FixNum = ? AND Flag = 0"), {id});
    tx.commit();
    return n;
}

void addChangeNote(const Database &db, qint64 id, const QString &userId, const QString &note)
{
    // This opens no transaction of its own and writes in whatever transaction the caller holds.
    addChangeLog(db, id, userId, note);
}

// ---------------------------------------------------------------- collections

void checkRentCollection(const Database &db, qint64 id, std::optional<Money> shownRent, const QString &userId)
{
    // Only checks; nothing is written. applyRentCollection repeats the check inside its
    // transaction.
    requireRight(db, userId, CanCollectRent);
    const Record order = mustLoad(db, id);
    requireWorkable(db, order, userId);
    // The window's rent must equal the saved rent. Example: stored 300 while the window shows an
    // unsaved 350 is refused until the order is saved again.
    if (shownRent && !shownRent->sameAs(moneyOr0(order, col("ZujinMoneys"))))
        throw RuleError(QStringLiteral("应收租金金额不符，请重新保存后再收取！"));
}

// Checks in order: the right, an entered deposit, a loaded and workable order, a deposit not yet
// taken, and the shown deposit matching the stored one.
Money checkDepositCollection(const Database &db, qint64 id, std::optional<Money> shownDeposit, const QString &userId)
{
    requireRight(db, userId, CanCollectDeposit);
    if (!shownDeposit) throw InputError(QStringLiteral("请输入押金后收银！"), col("YajinMoneys"));
    const Record order = mustLoad(db, id);
    requireWorkable(db, order, userId);
    if (order.flag(col("DanjuFlags"), DepositTakenBit)) throw RuleError(QStringLiteral("已经收取押金，不能重复收取！"));
    const Money stored = moneyOr0(order, col("YajinMoneys"));
    if (!shownDeposit->sameAs(stored)) throw RuleError(QStringLiteral("押金金额不符，请重新保存后再收取！"));
    // The amount due is the stored deposit, or Money() when it equals Money().
    return stored.sameAs(Money()) ? Money() : stored;
}

CollectionResult applyRentCollection(const Database &db, qint64 id, Money amount, const QString &journalNumber, const QString &userId,
                                     std::optional<Money> shownRent)
{
    // The check runs inside the transaction, so its reads and the writes below see the same order.
    TransactionGuard tx(db);
    checkRentCollection(db, id, shownRent, userId);
    CollectionResult result{amount, 0};
    // A zero amount writes no collection and no log line.
    if (!amount.isZero()) {
        collectRent(db, id, amount, userId);
        refreshDerived(db, id, db.serverNow());
        write_sys_log(db, userId, kModule,
                      QStringLiteral("租金收银单号：") + mustLoad(db, id).text(col("CarCode")).trimmed() + QStringLiteral(" 收款单号：")
                          + journalNumber.trimmed());
    }
    // The version is counted up even for a zero amount and without an expected version, so the
    // window gets the new RowVer back for its next save.
    result.rowVersion = bumpVersion(db, id);
    tx.commit();
    return result;
}

CollectionResult applyDepositCollection(const Database &db, qint64 id, Money amount, const QString &journalNumber,
                                        const QString &userId, std::optional<Money> shownDeposit)
{
    TransactionGuard tx(db);
    // Without a shown deposit the amount itself is checked against the stored deposit; either way
    // the amount must then equal it.
    const Money due = checkDepositCollection(db, id, shownDeposit ? shownDeposit : std::optional<Money>(amount), userId);
    if (!amount.sameAs(due)) throw RuleError(QStringLiteral("押金金额不符，请重新保存后再收取！"));
    CollectionResult result{amount, 0};
    // A zero deposit writes nothing and leaves the deposit flag clear.
    if (!amount.isZero()) {
        // The flag is set only where it is still clear. A second workstation collecting at the
        // same moment updates no row and is refused.
        if (Sql::execCount(db, QStringLiteral("UPDATE CarRepInfo SET DanjuFlags = COALESCE(DanjuFlags, 0) | 8 "
                                              "WHERE FixNum = ? AND (COALESCE(DanjuFlags, 0) & 8) = 0"), {id})
            == 0)
            throw RuleError(QStringLiteral("已经收取押金，不能重复收取！"));
        refreshDerived(db, id, db.serverNow());
        write_sys_log(db, userId, kModule,
                      QStringLiteral("押金收银单号：") + mustLoad(db, id).text(col("CarCode")).trimmed() + QStringLiteral(" 收款单号：")
                          + journalNumber.trimmed());
    }
    result.rowVersion = bumpVersion(db, id);
    tx.commit();
    return result;
}

// ---------------------------------------------------------------- return and settlement

SettlementResult P_RepZulinInfoSave_HCJiesuan(const Database &db, const SettlementRequest &request, const QString &userId)
{
    // Amounts not given count as zero; the settler and settlement time are required only when
    // money moves.
    const Money collected = request.collectedNow.value_or(Money());
    const Money refunded = request.refundedNow.value_or(Money());
    const bool money = !collected.isZero() || !refunded.isZero();
    if (money && request.settler.trimmed().isEmpty()) throw InputError(QStringLiteral("请选择结算人员！"), col("JiesuanMan"));
    if (money && !request.settleTime.isValid()) throw InputError(QStringLiteral("请输入结算日期！"), col("JiesuanDate"));

    TransactionGuard tx(db);
    // Settlement needs RightReturn and a workable order that is not a reservation.
    requireRight(db, userId, RightReturn);
    const qint64 id = request.orderId;
    const Record before = mustLoad(db, id);
    requireWorkable(db, before, userId);
    if (before.integer(col("FixType")) == ReservationType) throw RuleError(QStringLiteral("预约单不能还车结算！"));
    Money lastCollected;
    // The window's version must still be current. The same update returns the previous collection
    // for the change log.
    bumpVersion(db, id, request.rowVersion, &lastCollected);

    const QDateTime now = db.serverNow();
    // Without a return time the vehicle counts as returned at the server's time.
    const QDateTime returned = request.returnTime.isValid() ? request.returnTime : now;
    // The total of these charges becomes SumMoneys, the order's receivable from now on.
    const RentalPricing::Charges charges{request.actualRent.value_or(Money()), request.damage.value_or(Money()),
                                         request.electricity.value_or(Money()), request.cleaning.value_or(Money()),
                                         request.returnCharge.value_or(Money()), request.other.value_or(Money()),
                                         request.discount.value_or(Money())};
    // The days, hours and minutes of use run from the period's begin to the return.
    const RentalPricing::Usage used = RentalPricing::usage(before.dateTime(col("CarBeginDate")), returned);

    // The refund runs before the big update, so that update's SyYajinMoney sees the raised
    // YTYajinMoney, and refundDeposit enforces the deposit limit.
    if (request.refundedNow && !refunded.isZero()) refundDeposit(db, id, refunded);
    if (!collected.isZero()) notePreviousCollection(db, id, lastCollected, userId);
    // The return, the charges, the refund's date, the collection and what
    // follows from them (what is owed, what remains of the deposit) in one
    // update, which hands back the order as stored. The right-hand sides
    // see the row before it, after the refund.
    const QString amount = db.dialect().money(QStringLiteral("?"));
    // Example: total 500, 200 collected before and 100 now gives SumQKMoney 500 - (200 + 100) =
    // 200, and SumShoukMoney 300 below.
    QString sql = QStringLiteral(
        "UPDATE CarRepInfo SET HuanCarDate = ?, HuanCarMan = ?, HuanCarNote = ?, CheshunInfo = ?, CheshunMoney = ?, "
        "ChaoqiMoney = ?, QingjieMoney = ?, YoufeeMoney = ?, ZhushuMoney = ?, OnterMoney = ?, ZhekouMoney = ?, "
        "ZujinSJMoneys = ?, SumMoneys = ?, YYTuiyajinDate = ?, JiesuanDate = ?, JiesuanMan = ?, JiesuanNote = ?, "
        "UsCarDay = ?, UsCarHour = ?, UsCarMinute = ?, "
        "QucheDate = COALESCE(QucheDate, CASE WHEN CarBeginDate <= ? THEN CarBeginDate ELSE ? END), "
        "SyYajinMoney = COALESCE(YajinMoneys, 0) - COALESCE(YTYajinMoney, 0), "
        "SumQKMoney = ") + amount + QStringLiteral(" - (COALESCE(SumShoukMoney, 0) + ") + amount + QStringLiteral(")");
    // The binds follow the placeholders in order. The return time is bound twice for QucheDate: an
    // order never picked up counts as picked up at its begin, or at the return if that came first.
    QVariantList binds{returned, request.returnMan.trimmed().isEmpty() ? userId : request.returnMan.trimmed(), request.returnNote.trimmed(),
                       request.damageInfo.trimmed(), optionalMoney(request.damage), optionalMoney(request.overdue),
                       optionalMoney(request.cleaning), optionalMoney(request.electricity), optionalMoney(request.returnCharge),
                       optionalMoney(request.other), optionalMoney(request.discount), optionalMoney(request.actualRent),
                       moneyValue(charges.total()), request.plannedRefundDate.isValid() ? QVariant(request.plannedRefundDate) : QVariant(),
                       request.settleTime.isValid() ? QVariant(request.settleTime) : QVariant(), nullIfEmpty(request.settler),
                       request.settleNote.trimmed(), used.days, used.hours, used.minutes, returned, returned,
                       moneyValue(charges.total()), moneyValue(collected)};
    // The collection is added only when non-zero; LastShouMoney is replaced by it.
    if (!collected.isZero()) {
        sql += QStringLiteral(", SumShoukMoney = COALESCE(SumShoukMoney, 0) + ") + amount + QStringLiteral(", LastShouMoney = ?");
        binds << moneyValue(collected) << moneyValue(collected);
    }
    // The refund's date (the settlement time, else now) and the settler are written only when a
    // refund was made.
    if (!refunded.isZero()) {
        sql += QStringLiteral(", TuiyaDate = ?, TuiyaMan = ?");
        binds << (request.settleTime.isValid() ? request.settleTime : now) << request.settler.trimmed();
    }
    // RETURNING every column rebuilds the stored order without a second read.
    sql += QStringLiteral(" WHERE FixNum = ? RETURNING ") + carRepInfo().columnNames().join(QStringLiteral(", "));
    binds << id;
    const auto rows = Sql::rows(db, sql, binds);
    // No row returned means the order disappeared during the settlement.
    if (rows.isEmpty()) throw RuleError(Documents::goneMessage());
    Record after(&carRepInfo());
    for (const ColumnDef &c : carRepInfo().columns()) after.setValue(c.name, rows.first().value(c.name));
    // With a settlement time the customer's consumption row is written or updated; without one it
    // is removed, which takes a settlement back.
    if (!after.isNull(col("JiesuanDate"))) recordConsumption(db, after, userId);
    else forgetConsumption(db, after);
    // The log line is written inside the transaction and commits with the settlement.
    write_sys_log(db, userId, QStringLiteral("还车结算"), QStringLiteral("还车结算单号：") + after.text(col("CarCode")).trimmed());
    tx.commit();
    // The settled order comes back with the charges' total.
    return {after, charges.total()};
}

// ---------------------------------------------------------------- deposit refund

RefundResult P_RepZulinInfoSave_Tuiya(const Database &db, const RefundRequest &request, const QString &userId)
{
    TransactionGuard tx(db);
    // Refunding needs RightDepositRefund, a workable order and a deposit already taken.
    requireRight(db, userId, RightDepositRefund);
    const qint64 id = request.orderId;
    const Record before = mustLoad(db, id);
    requireWorkable(db, before, userId);
    if (!before.flag(col("DanjuFlags"), DepositTakenBit)) throw RuleError(QStringLiteral("未收取押金，不能退押金操作！"));
    const QDateTime now = db.serverNow();
    // The limit and the amount are enforced by refundDeposit.
    refundDeposit(db, id, request.amount);
    // A refund date counts from midnight of that day, else the server's time; the refunder
    // defaults to the operator.
    Sql::exec(db, QStringLiteral("UPDATE CarRepInfo SET TuiyaDate = ?, TuiyaMan = ?, TuiyaNote = ?, YYTuiyajinDate = ? WHERE FixNum = ?"),
              {request.refundDate.isValid() ? QDateTime(request.refundDate, QTime(0, 0)) : now,
               request.refunder.trimmed().isEmpty() ? userId : request.refunder.trimmed(), request.note.trimmed(),
               request.plannedDate.isValid() ? QVariant(request.plannedDate) : QVariant(), id});
    // The version check comes after the writes but before the commit, so a stale window is refused
    // and nothing is committed.
    const qint64 version = bumpVersion(db, id, request.rowVersion);
    const Record after = mustLoad(db, id);
    tx.commit();
    write_sys_log(db, userId, QStringLiteral("退还押金"), QStringLiteral("退还押金单号：") + after.text(col("CarCode")).trimmed());
    // Returns the total refunded, the remaining deposit and the new version.
    return {moneyOr0(after, col("YTYajinMoney")), moneyOr0(after, col("SyYajinMoney")), version};
}

// ---------------------------------------------------------------- printing

PrintData P_ZizAdudoPrint(const Database &db, qint64 id, int kind, bool rentAsAmount)
{
    // Only reads: a settlement print needs a settlement time, and a refund print needs a refund
    // time.
    PrintData out;
    out.order = mustLoad(db, id);
    if (kind == SettlementPrint && out.order.isNull(col("JiesuanDate"))) throw RuleError(QStringLiteral("未结算，不能打印！"));
    if (kind == DepositRefundPrint && out.order.isNull(col("TuiyaDate"))) throw RuleError(QStringLiteral("未退押金，不能打印！"));
    // The company header comes from the first sysinfo row by userID; without one the header fields
    // keep their defaults.
    const auto rows = Sql::rows(db, QStringLiteral("SELECT COMname, tel, adder FROM sysinfo ORDER BY userID LIMIT 1"));
    if (!rows.isEmpty()) {
        out.companyName = rows.first().value(0).toString().trimmed();
        out.companyTel = rows.first().value(1).toString().trimmed();
        out.companyAddress = rows.first().value(2).toString().trimmed();
    }
    // rentAsAmount chooses whether the price column is captioned as an amount or a unit price.
    out.priceCaption = rentAsAmount ? QStringLiteral("租赁金额") : QStringLiteral("租赁单价");
    return out;
}

Record markPrinted(const Database &db, qint64 id, int kind, const QString &userId)
{
    TransactionGuard tx(db);
    // Example: a settlement print passes with either CanPrintRental or RightReturn; kinds other
    // than the two named need CanPrintRental.
    if (kind == SettlementPrint) requireAnyRight(db, userId, {CanPrintRental, RightReturn});
    else if (kind == DepositRefundPrint) requireAnyRight(db, userId, {CanPrintRental, RightDepositRefund});
    else requireRight(db, userId, CanPrintRental);
    const Record order = mustLoad(db, id);
    if (kind == SettlementPrint && order.isNull(col("JiesuanDate"))) throw RuleError(QStringLiteral("未结算，不能打印！"));
    if (kind == DepositRefundPrint && order.isNull(col("TuiyaDate"))) throw RuleError(QStringLiteral("未退押金，不能打印！"));
    // A copy of the kind with its log module cleared, so Documents::markPrinted writes no log line
    // of its own.
    Documents::DocumentKind quiet = orderKind();
    quiet.logModule.clear();   // the print's own log line follows
    Documents::markPrinted(db, quiet, id, userId);
    // Each print also leaves "打印" in the order's change log.
    addChangeLog(db, id, userId, QStringLiteral("打印"));
    tx.commit();
    write_sys_log(db, userId, QString(), QStringLiteral("打印单号:") + order.text(col("CarCode")).trimmed());
    // The order is read again after the commit, so the caller sees the stored print state.
    return mustLoad(db, id);
}

} // namespace RentalService
