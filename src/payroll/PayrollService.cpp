/*
 * Computes staff commissions from settled rental documents and writes the monthly pay run.
 * documentShares reads the settings row and the staff table, then splits each rental document into
 * one share per salesperson and driver, halving amounts when two people share a role. Both the
 * detail query P_ZulinRepCalGs_Mx and the run P_ZulinRepCalGs are built on these shares. The run
 * works inside one transaction: it locks the settings row, deletes the month's rows, adds up
 * shares and complaint fees per staff code, writes one detail line per non-zero follow-up amount
 * or complaint and one summary row per person, then commits. payRows and rewardLines read those
 * two tables back, filtered by department and staff, as hashes keyed by lower-case column names.
 */
#include "payroll/PayrollService.h"

#include "db/RowLock.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QHash>
#include <QMap>

namespace PayrollService {

namespace {

// Every SQL and grade literal goes through this, so the Chinese text in them is read as UTF-8.
QString s(const char *t) { return QString::fromUtf8(t); }

// Follow-up grades, best first; the salesperson's amounts are PenFen5 ..
// PenFen1 and the driver's HfFee1 .. HfFee5 in this order.
const char *kGrades[] = {"非常满意", "满意", "一般", "不满意", "非常不满意"};
// Returns the position in kGrades, or -1 for an empty or unknown grade; -1 makes the follow-up
// amount skipped and counts as neither satisfied nor unsatisfied.
int gradeIndex(const QString &grade)
{
    for (int i = 0; i < 5; ++i)
        if (grade == s(kGrades[i])) return i;
    return -1;
}
// Grade 2 ("一般") is neither satisfied nor unsatisfied, yet documentShares still adds its amount as
// a positive value.
bool isSatisfied(int g) { return g == 0 || g == 1; }
bool isUnsatisfied(int g) { return g == 3 || g == 4; }

struct Settings {
    // Both arrays are indexed by grade index; because of the SELECT order, salesAmount[0] is
    // PenFen5 while driverAmount[0] is HfFee1.
    Money salesAmount[5], driverAmount[5];
};

// Without a settings row with Infocode 1, every amount keeps its default-constructed value.
Settings loadSettings(const Database &db)
{
    Settings st;
    const auto rows = Sql::rows(db, s("SELECT PenFen5, PenFen4, PenFen3, PenFen2, PenFen1, HfFee1, HfFee2, HfFee3, HfFee4, HfFee5 "
                                      "FROM SysSetInfo WHERE Infocode = 1"));
    if (rows.isEmpty()) return st;
    for (int i = 0; i < 5; ++i) {
        st.salesAmount[i] = Money::fromVariant(rows.first().value(i));
        st.driverAmount[i] = Money::fromVariant(rows.first().value(5 + i));
    }
    return st;
}

struct Person {
    QString name;
    // TichengFlag: modes 0 and 3 earn the sales percentage, 1 and 4 the driving percentage, and
    // every mode from 2 up the daily allowance.
    int mode = 0;
    Money salesRate, driveRate, dayMoney, basic, other;
};

// Keyed by C_code as stored; a repeated code keeps the last row, since QHash::insert replaces.
// Looking up a missing code gives a default Person: mode 0, empty name, default amounts.
QHash<QString, Person> loadPeople(const Database &db)
{
    QHash<QString, Person> people;
    QSqlQuery q = Sql::exec(db, s("SELECT C_code, C_name, TichengFlag, ywtc, Jiashiticheng, DayMoney, BasicSalary, OntherM FROM DepartPeson"));
    while (q.next()) {
        Person p;
        p.name = q.value(1).toString();
        p.mode = q.value(2).toInt();
        p.salesRate = Money::fromVariant(q.value(3));
        p.driveRate = Money::fromVariant(q.value(4));
        p.dayMoney = Money::fromVariant(q.value(5));
        p.basic = Money::fromVariant(q.value(6));
        p.other = Money::fromVariant(q.value(7));
        people.insert(q.value(0).toString(), p);
    }
    return people;
}

int lastDay(int year, int month) { return QDate(year, month, 1).daysInMonth(); }
// Keeps the day within the month, e.g. day 31 of February becomes 28 February in a non-leap year.
QDate clampedDay(int year, int month, int day) { return QDate(year, month, qBound(1, day, lastDay(year, month))); }

// amount × percent / 100, e.g. a fee of 1000 at rate 5 gives 50.
Money percentOf(const Money &amount, const Money &percent) { return (amount * percent).dividedBy(Money::fromInt(100)); }
// Half of Money::Scale, so multiplying by it halves an amount; weighted halves for any weight
// below 1.
const Money kHalf = Money::fromUnits(Money::Scale / 2);
Money weighted(const Money &m, double weight) { return weight < 1.0 ? m * kHalf : m; }

} // namespace

// Example with the flag bit set and day1 26 for month 3: 26 February to 25 March. With day1 31 for
// March, February's end is clamped, and the period ends on 30 March, the day before clampedDay
// gives 31 March as April's start.
PayPeriod payPeriod(int dayFlag, int day1, int year, int month)
{
    if ((dayFlag & 1) == 0 || day1 <= 1) {
        const QDate first(year, month, 1);
        return {first, first.addDays(first.daysInMonth() - 1)};
    }
    const QDate prev = QDate(year, month, 1).addMonths(-1);
    return {clampedDay(prev.year(), prev.month(), day1), clampedDay(year, month, day1).addDays(-1)};
}

PayPeriod payPeriodOf(const Database &db, int year, int month)
{
    const auto rows = Sql::rows(db, s("SELECT DayFlag, Day1 FROM SysSetInfo WHERE Infocode = 1"));
    // Without a settings row the period is the calendar month.
    if (rows.isEmpty()) return payPeriod(0, 1, year, month);
    return payPeriod(rows.first().value(0).toInt(), rows.first().value(1).toInt(), year, month);
}

// Leaves out FixType 1 and documents with bit 4 of DanjuFlags set. Shares come out in settlement
// date and car code order, sellers first for each document.
QVector<DocumentShare> documentShares(const Database &db, const PayPeriod &period, qint64 departId)
{
    const Settings st = loadSettings(db);
    const QHash<QString, Person> people = loadPeople(db);
    QString sql = s("SELECT a.CarCode, a.CarCPH, a.CarName, d.DepartName, a.DepartID, a.JiesuanDate, a.YewuMan, a.YewuMan2, "
                    "a.YewuHuifangResult, a.HuifangEnd, COALESCE(a.UsCarDay, 0), COALESCE(a.SumMoneys, 0), a.DaijiaMan, a.DaijiaMan2 "
                    "FROM CarRepInfo a LEFT JOIN Department d ON d.DepartID = a.DepartID "
                    "WHERE a.FixType <> 1 AND (a.DanjuFlags & 4) = 0 AND a.JiesuanDate >= ? AND a.JiesuanDate < ?");
    // The upper bound is the day after period.to and exclusive, so settlements at any time on the
    // last day are included.
    QVariantList binds{period.from, period.to.addDays(1)};
    if (departId >= 0) {
        sql += s(" AND a.DepartID = ?");
        binds << departId;
    }
    sql += s(" ORDER BY a.JiesuanDate, a.CarCode");
    QVector<DocumentShare> shares;
    QSqlQuery q = Sql::exec(db, sql, binds);
    while (q.next()) {
        DocumentShare base;
        base.carCode = q.value(0).toString();
        base.plate = q.value(1).toString();
        base.carName = q.value(2).toString();
        base.departName = q.value(3).toString();
        base.departId = q.value(4).toLongLong();
        base.settled = Sql::toDateTime(q.value(5));
        const QString ywy = q.value(6).toString().trimmed(), ywy2 = q.value(7).toString().trimmed();
        base.salesman = people.value(ywy).name;
        base.salesman2 = people.value(ywy2).name;
        base.grade = q.value(8).toString();
        const int salesGrade = gradeIndex(base.grade);
        const int driverGrade = gradeIndex(q.value(9).toString());
        base.days = q.value(10).toInt();
        base.rentalFee = Money::fromVariant(q.value(11));
        const QString dj = q.value(12).toString().trimmed(), dj2 = q.value(13).toString().trimmed();

        // Salespeople: the rental commission of modes 0 and 3 and the follow-up amount.
        QStringList sellers;
        if (!ywy.isEmpty()) sellers << ywy;
        // The same code in both fields counts once, with full weight.
        if (!ywy2.isEmpty() && ywy2 != ywy) sellers << ywy2;
        for (const QString &code : sellers) {
            DocumentShare sh = base;
            sh.person = code;
            // Two sellers each get half: a fee of 1000 at rate 5 gives 25 each, and the follow-up
            // amount is halved the same way.
            sh.weight = sellers.size() == 2 ? 0.5 : 1.0;
            const Person p = people.value(code);
            if (p.mode == 0 || p.mode == 3) sh.commission = weighted(percentOf(base.rentalFee, p.salesRate), sh.weight);
            sh.followGrade = salesGrade;
            // Grades 3 and 4 turn the configured amount into a deduction.
            if (salesGrade >= 0) sh.followUp = weighted(isUnsatisfied(salesGrade) ? -st.salesAmount[salesGrade] : st.salesAmount[salesGrade], sh.weight);
            shares << sh;
        }
        // Drivers: driving commission (modes 1, 4), daily allowance (2, 3, 4), follow-up amount.
        QStringList drivers;
        if (!dj.isEmpty()) drivers << dj;
        if (!dj2.isEmpty() && dj2 != dj) drivers << dj2;
        for (const QString &code : drivers) {
            const Person p = people.value(code);
            DocumentShare sh = base;
            sh.person = code;
            sh.weight = drivers.size() == 2 ? 0.5 : 1.0;
            Money c;
            if (p.mode == 1 || p.mode == 4) c += percentOf(base.rentalFee, p.driveRate);
            // Every mode from 2 up earns dayMoney per rental day, e.g. 30 × 4 days = 120, added to
            // any driving percentage for mode 4.
            if (p.mode >= 2) c += p.dayMoney * qint64(base.days);
            sh.commission = weighted(c, sh.weight);
            sh.followGrade = driverGrade;
            if (driverGrade >= 0)
                sh.followUp = weighted(isUnsatisfied(driverGrade) ? -st.driverAmount[driverGrade] : st.driverAmount[driverGrade], sh.weight);
            // A person who both sold and drove keeps both shares in one.
            bool merged = false;
            // The merge adds the driver's amounts into the seller share of the same document, so
            // that share keeps the seller's weight and followGrade while its followUp already
            // includes the driver-grade amount.
            for (DocumentShare &other : shares)
                if (other.carCode == sh.carCode && other.person == code) {
                    other.commission += sh.commission;
                    other.followUp += sh.followUp;
                    merged = true;
                }
            if (!merged) shares << sh;
        }
    }
    return shares;
}

// The from/to dates form the period directly. Rows are keyed by car code, take their descriptive
// fields from the first share seen, and recompute total after every share is added.
QVector<DetailRow> P_ZulinRepCalGs_Mx(const Database &db, const QDate &from, const QDate &to, qint64 departId, const QString &staffCode)
{
    const QString person = staffCode.trimmed();
    QVector<DetailRow> rows;
    QHash<QString, int> rowOfDocument;
    for (const DocumentShare &sh : documentShares(db, {from, to}, departId)) {
        // With a staff code, only that person's shares reach the row, so commission and followUp
        // are that person's part.
        if (!person.isEmpty() && sh.person != person) continue;
        auto it = rowOfDocument.find(sh.carCode);
        if (it == rowOfDocument.end()) {
            DetailRow r;
            r.date = sh.settled;
            r.carCode = sh.carCode;
            r.plate = sh.plate;
            r.carName = sh.carName;
            r.departName = sh.departName;
            r.salesman = sh.salesman;
            r.salesman2 = sh.salesman2;
            r.grade = sh.grade;
            r.days = sh.days;
            r.rentalFee = sh.rentalFee;
            it = rowOfDocument.insert(sh.carCode, rows.size());
            rows << r;
        }
        DetailRow &r = rows[*it];
        r.commission += sh.commission;
        r.followUp += sh.followUp;
        r.total = r.commission + r.followUp;
    }
    return rows;
}

bool isCalculated(const Database &db, int year, int month)
{
    // Any one FixRepGs row for the year and month marks it calculated.
    return !Sql::scalar(db, s("SELECT RepGsNum FROM FixRepGs WHERE GzYear = ? AND GzMonth = ? LIMIT 1"), {year, month}).isNull();
}

RunResult P_ZulinRepCalGs(const Database &db, int year, int month, const QString &userId)
{
    // commit is the last step, so the deletions and inserts below only take effect together.
    TransactionGuard guard(db);
    // One run at a time: the settings row is the lock every run takes first.
    RowLock::exclusive(db, s("SysSetInfo"), s("Infocode = 1"), {});
    const PayPeriod period = payPeriodOf(db, year, month);
    const QVariantList month_{year, month};
    // The detail lines go first, then the summary rows.
    Sql::exec(db, s("DELETE FROM FixRepGs_Detail WHERE GzYear = ? AND GzMonth = ?"), month_);
    Sql::exec(db, s("DELETE FROM FixRepGs WHERE GzYear = ? AND GzMonth = ?"), month_);

    // cases sums share weights, so a shared document counts 0.5. followDeduction and
    // complaintDeduction are held as positive amounts.
    struct Pay {
        Money business, reward, followDeduction, complaintDeduction;
        double cases = 0;
        int satisfied = 0, unsatisfied = 0, complaints = 0;
    };
    // A QMap, so summary rows are inserted in staff-code order.
    QMap<QString, Pay> pay;
    const QHash<QString, Person> people = loadPeople(db);
    // Everyone on duty gets a row, with or without business.
    for (const QSqlRecord &r : Sql::rows(db, s("SELECT C_code FROM DepartPeson WHERE I_signed = 1"))) pay[r.value(0).toString()];

    RunResult result;
    const QString insertLine = s("INSERT INTO FixRepGs_Detail (GzYear, GzMonth, C_code, FixCode, DanjuDate, JCtype, JCFee, InputMan, Note) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const DocumentShare &sh : documentShares(db, period)) {
        // Shares whose code is not in DepartPeson are dropped entirely; staff with shares get a
        // row even when not signed.
        if (!people.contains(sh.person)) continue;
        Pay &p = pay[sh.person];
        p.cases += sh.weight;
        p.business += sh.commission;
        if (isSatisfied(sh.followGrade)) ++p.satisfied;
        if (isUnsatisfied(sh.followGrade)) ++p.unsatisfied;
        // Grade counts above are kept even when the amount is zero, but no detail line is written.
        if (sh.followUp.isZero()) continue;
        const bool reward = !sh.followUp.isNegative();
        if (reward)
            p.reward += sh.followUp;
        else
            p.followDeduction -= sh.followUp;
        // JCtype 2 is a reward and 3 a deduction; the amount is always written positive and Note
        // holds the grade text.
        Sql::exec(db, insertLine, {year, month, sh.person, sh.carCode, sh.settled, reward ? 2 : 3, (reward ? sh.followUp : -sh.followUp).toPlainString(),
                                   userId, sh.grade});
        ++result.lines;
    }
    // Complaints against a person within the period: the handling amount is deducted.
    for (const QSqlRecord &r : Sql::rows(db, s("SELECT BToushuMan, Tscode, TsDate, COALESCE(ChuliMoney, 0) FROM Tscl "
                                               "WHERE TsDate >= ? AND TsDate < ? AND COALESCE(BToushuMan, '') <> '' ORDER BY TsDate"),
                                         {period.from, period.to.addDays(1)})) {
        // Complaint lines use JCtype 1, the complaint code as FixCode and "投诉" as Note.
        const QString code = r.value(0).toString().trimmed();
        if (!people.contains(code)) continue;
        const Money fee = Money::fromVariant(r.value(3));
        Pay &p = pay[code];
        ++p.complaints;
        p.complaintDeduction += fee;
        Sql::exec(db, insertLine, {year, month, code, r.value(1), r.value(2), 1, fee.toPlainString(), userId, s("投诉")});
        ++result.lines;
    }
    const QString note = Sql::dateText(period.from) + s(" 至 ") + Sql::dateText(period.to);
    for (auto it = pay.cbegin(); it != pay.cend(); ++it) {
        const Pay &p = it.value();
        const Person person = people.value(it.key());
        // E.g. business 500 + reward 20 − follow-up 10 − complaints 50 = 460; SumGs then adds
        // basic and other pay.
        const Money sumTc = p.business + p.reward - p.followDeduction - p.complaintDeduction;
        Sql::exec(db, s("INSERT INTO FixRepGs (GzYear, GzMonth, C_code, YeNumber, HfOKNumber, HfNoNumber, TsNumber, YewuTc, HfOKTc, HfNoKk, "
                        "TousuKk, SumTc, InitGz, OntherGz, SumGs, InputMan, Notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {year, month, it.key(), QString::number(p.cases, 'f', 1), p.satisfied, p.unsatisfied, p.complaints, p.business.toPlainString(),
                   p.reward.toPlainString(), p.followDeduction.toPlainString(), p.complaintDeduction.toPlainString(), sumTc.toPlainString(),
                   person.basic.toPlainString(), person.other.toPlainString(), (person.basic + person.other + sumTc).toPlainString(), userId, note});
        ++result.people;
    }
    guard.commit();
    return result;
}

} // namespace PayrollService

namespace PayrollService {

namespace {
QVector<QVariantHash> hashes(const Database &db, const QString &sql, const QVariantList &binds)
{
    QVector<QVariantHash> out;
    for (const QSqlRecord &r : Sql::rows(db, sql, binds)) {
        QVariantHash h;
        // Lower-casing lets callers use one key whatever case the database returns.
        for (int i = 0; i < r.count(); ++i) h.insert(r.fieldName(i).toLower(), r.value(i));   // engines differ in the case of names
        out << h;
    }
    return out;
}
// The SQL must alias DepartPeson as b, and each filter is appended with AND.
void personFilter(QString &sql, QVariantList &binds, qint64 departId, const QString &staffCode)
{
    if (departId >= 0) {
        sql += QStringLiteral(" AND b.DepartID = ?");
        binds << departId;
    }
    if (!staffCode.isEmpty()) {
        sql += QStringLiteral(" AND b.C_code = ?");
        binds << staffCode;
    }
}
} // namespace

QVector<QVariantHash> payRows(const Database &db, int year, int month, qint64 departId, const QString &staffCode)
{
    // The inner join on DepartPeson leaves out pay rows whose staff code has no person row.
    QString sql = QStringLiteral("SELECT d.DepartName AS DepartName, b.C_name AS C_name, o.C_name AS InputManName, a.* FROM FixRepGs a "
                                 "JOIN DepartPeson b ON b.C_code = a.C_code LEFT JOIN Department d ON d.DepartID = b.DepartID "
                                 "LEFT JOIN DepartPeson o ON o.C_code = a.InputMan WHERE a.GzYear = ? AND a.GzMonth = ?");
    QVariantList binds{year, month};
    personFilter(sql, binds, departId, staffCode);
    return hashes(db, sql + QStringLiteral(" ORDER BY b.DepartID, b.C_code, b.C_name"), binds);
}

QVector<QVariantHash> rewardLines(const Database &db, const QDate &from, const QDate &to, qint64 departId, const QString &staffCode, int type)
{
    QString sql = QString::fromUtf8("SELECT d.DepartName AS DepartName, b.C_name AS C_name, CASE a.JCtype WHEN 1 THEN '投诉' WHEN 2 THEN '回访满意' "
                                    "WHEN 3 THEN '回访不满意' ELSE '' END AS JCtypeName, o.C_name AS InputManName, a.* FROM FixRepGs_Detail a "
                                    "JOIN DepartPeson b ON b.C_code = a.C_code LEFT JOIN Department d ON d.DepartID = b.DepartID "
                                    "LEFT JOIN DepartPeson o ON o.C_code = a.InputMan WHERE 1 = 1");
    QVariantList binds;
    // Only when both dates are valid is a date filter added; the end is exclusive on the next day.
    if (from.isValid() && to.isValid()) {
        sql += QStringLiteral(" AND a.DanjuDate >= ? AND a.DanjuDate < ?");
        binds << from << to.addDays(1);
    }
    personFilter(sql, binds, departId, staffCode);
    // A type outside 1..3 adds no filter, so all types are listed.
    if (type >= 1 && type <= 3) {
        sql += QStringLiteral(" AND a.JCtype = ?");
        binds << type;
    }
    return hashes(db, sql + QStringLiteral(" ORDER BY b.DepartID, b.C_code, b.C_name"), binds);
}

} // namespace PayrollService
