/*
 * Database-backed helpers that screens share. Each takes a Database, which the header defaults to
 * appDatabase(). Clock sync reads the server's wall time, converts it to UTC with DM_data's offset
 * and passes it to an injected setter, so setSystemClockUtc can be replaced. The voucher functions
 * share splitCouponCodes and couponStateSql. Most helpers throw DbError or RuleError;
 * GetServerDateTime, SyncClockWithServer and ExecSqlQuiet catch errors instead.
 */
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/ErrorLog.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

Database appDatabase()
{
    // A null data module and a closed connection both become DbError, so a defaulted argument
    // never hands back an unusable handle.
    if (!DM_data || !DM_data->ADOConnection1.isValid()) throw DbError(QStringLiteral("数据库没有连接"));
    return DM_data->ADOConnection1;
}

// ---------------------------------------------------------------- server time

QDateTime GetServerDateTime(const Database &db)
{
    try {
        return db.serverNow();
    } catch (const std::exception &e) {
        ReportError(e, QStringLiteral("Ucommon"), QStringLiteral("GetServerDateTime"), QStringLiteral("获取系统时间错误！"));
        // Callers always get a time, but it comes from the workstation's clock and may differ from
        // the server's.
        return QDateTime::currentDateTime();
    }
}

QDateTime serverTimeToUtc(const QDateTime &serverTime, int offsetMinutes)
{
    // The server's wall-clock reading, taken as a time in its own zone.
    const QDateTime wall(serverTime.date(), serverTime.time(), Qt::UTC);
    // Example: the server reads 14:00 with offset 480 (UTC+8). The reading is taken as 14:00 UTC,
    // and subtracting 480×60 s gives 06:00 UTC. The multiplication is done in 64 bits.
    return wall.addSecs(-qint64(offsetMinutes) * 60);
}

bool setSystemClockUtc(const QDateTime &utc, QString *error)
{
#ifdef Q_OS_UNIX
    const qint64 ms = utc.toMSecsSinceEpoch();
    timespec ts{};
    ts.tv_sec = time_t(ms / 1000);
    // Example: ms = 1234 gives tv_sec 1 and tv_nsec 234000000.
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    if (clock_settime(CLOCK_REALTIME, &ts) == 0) return true;
    // errno is copied at once because building the message strings could overwrite it.
    const int err = errno;
    if (error) {
        if (err == EPERM)
            *error = QStringLiteral("本程序没有修改系统时间的权限（需要以管理员身份运行，或具有 CAP_SYS_TIME 权限）。");
        else
            *error = QString::fromLocal8Bit(std::strerror(err));
    }
    return false;
#else
    Q_UNUSED(utc);
    if (error) *error = QStringLiteral("此系统不支持由本程序设置时间。");
    return false;
#endif
}

ClockSyncResult SyncClockWithServer(const Database &db, const ClockSetter &setter)
{
    ClockSyncResult r;
    try {
        r.serverTime = db.serverNow();
    } catch (const std::exception &e) {
        r.error = QString::fromUtf8(e.what());
        ReportError(e, QStringLiteral("Ucommon"), QStringLiteral("SyncClockWithServer"), QStringLiteral("获取系统时间错误！"));
        return r;
    }
    // With no data module, the server is taken to be UTC+8.
    const int offset = DM_data ? DM_data->ServerUtcOffsetMinutes : 8 * 60;
    r.utc = serverTimeToUtc(r.serverTime, offset);
    QString why;
    r.ok = setter(r.utc, &why);
    // A setter that fails without giving a reason still leaves a non-empty error text.
    if (!r.ok) r.error = why.isEmpty() ? QStringLiteral("原因不明。") : why;
    return r;
}


// ---------------------------------------------------------------- rental time

namespace {

// The function name is pasted into the SQL; only the three fixed names from the wrappers below
// reach it. Both times are checked before the database is touched. A null result converts to 0.
int sumUseCar(const QString &function, const QString &start, const QString &end, const Database &db)
{
    const QDateTime a = Sql::toDateTime(start);
    const QDateTime b = Sql::toDateTime(end);
    if (!a.isValid()) throw RuleError(QStringLiteral("开始时间不是有效的时间：") + start);
    if (!b.isValid()) throw RuleError(QStringLiteral("结束时间不是有效的时间：") + end);
    return Sql::scalar(db, QStringLiteral("SELECT ") + function + QStringLiteral("(?, ?)"), {a, b}).toInt();
}

} // namespace

int SumUseCarDays(const QString &start, const QString &end, const Database &db)
{
    return sumUseCar(QStringLiteral("fn_GetSumUseCarDay"), start, end, db);
}

int SumUseCarHours(const QString &start, const QString &end, const Database &db)
{
    return sumUseCar(QStringLiteral("fn_GetSumUseCarHour"), start, end, db);
}

int SumUseCarMinutes(const QString &start, const QString &end, const Database &db)
{
    return sumUseCar(QStringLiteral("fn_GetSumUseCarMin"), start, end, db);
}

int GetReportHeight(const QString &reportName, const Database &db)
{
    constexpr int defaultHeight = 93200;
    const QVariant v = Sql::scalar(db, QStringLiteral("SELECT ReportGao FROM ReportSet WHERE ReportName = ?"), {reportName});
    // ReportGao is centimetres with two decimals; report units are 1/10000 cm.
    const qint64 units = Money::fromVariant(v).units();
    // Zero means no height is set. Values outside int range also fall back to the default, so the
    // cast below cannot overflow.
    if (units == 0 || units > INT_MAX || units < INT_MIN) return defaultHeight;
    return int(units);
}

// ---------------------------------------------------------------- cash vouchers

QStringList splitCouponCodes(const QString &codes)
{
    QString text = codes;
    // Full-width commas count as separators. Example: "A1，A2, ,A3" gives A1, A2, A3.
    text.replace(QChar(0xFF0C), QLatin1Char(','));
    QStringList out;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString code = part.trimmed();
        if (!code.isEmpty()) out << code;
    }
    return out;
}

QString couponStateSql()
{
    // Bit 1 of DjFlag means used and bit 2 means void; used wins when both are set. Otherwise the
    // two date texts are concatenated with ||, so a voucher can show both, and a usable voucher
    // shows nothing.
    return QStringLiteral("(CASE WHEN (COALESCE(a.DjFlag, 0) & 1) = 1 THEN '已使用' "
                          "WHEN (COALESCE(a.DjFlag, 0) & 2) = 2 THEN '已作废' "
                          "ELSE (CASE WHEN a.BeginDate >= ? THEN '未开始' ELSE '' END) "
                          "|| (CASE WHEN a.EndDate < ? THEN '已过期' ELSE '' END) END)");
}

QString CheckCashCoupon(const QString &codes, int departId, const Database &db)
{
    const QStringList list = splitCouponCodes(codes);
    if (list.isEmpty()) return {};
    // Whole days against the server's date: not started while the first day
    // is after today, expired once the last day is before today.
    const QDate today = db.serverNow().date();
    // Example: today is the 10th. A first day of the 11th is not started (BeginDate >= tomorrow).
    // A last day of the 9th is expired, but a last day of the 10th is still valid.
    const QDate tomorrow = today.addDays(1);
    // Built once, since the text never changes. The subqueries count the voucher's Typeflag 1
    // scope rows, first in total and then for this department.
    static const QString sql = QStringLiteral("SELECT ") + couponStateSql() + QStringLiteral(", "
        "(SELECT COUNT(*) FROM DataGuanxia x WHERE x.C_code = a.DjCode AND x.Typeflag = 1), "
        "(SELECT COUNT(*) FROM DataGuanxia x WHERE x.C_code = a.DjCode AND x.Typeflag = 1 AND x.DepartID = ?) "
        "FROM CashCouponInfo a WHERE a.DjCode = ? ORDER BY a.DjRecnum");
    QString result;
    for (const QString &code : list) {
        for (const QSqlRecord &r : Sql::rows(db, sql, {tomorrow, today, departId, code})) {
            const QString state = r.value(0).toString().trimmed();
            if (!state.isEmpty()) result += state;
            // A voucher with no scope rows may be used anywhere. One that has scope rows must list
            // this department. Texts are added per row, so a repeated code repeats them.
            if (r.value(1).toLongLong() > 0 && r.value(2).toLongLong() == 0) result += QStringLiteral("非本店使用范围");
        }
    }
    // The texts are joined without separators, for example "已使用非本店使用范围".
    return result.trimmed();
}

int UseCashCoupon(const QString &codes, const QString &danCode, int departId, const Database &db)
{
    const QStringList list = splitCouponCodes(codes);
    if (list.isEmpty()) return 0;
    return inTransaction(db, [&] {
        const QDateTime now = db.serverNow();
        const QString handler = DM_data ? DM_data->UserId.trimmed() : QString();
        int marked = 0;
        for (const QString &code : list) {
            // Only a voucher that is neither used nor void is taken; the
            // check and the marking are one statement, so two workstations
            // cannot both take the same voucher.
            const int n = Sql::execCount(db, QStringLiteral(
                "UPDATE CashCouponInfo SET DjFlag = COALESCE(DjFlag, 0) | 1, SyDate = ?, SyDepartID = ?, SyDanCode = ?, "
                "SyJsrMan = ?, SyMoneys = Moneys, SyNotes = ? "
                "WHERE DjCode = ? AND (COALESCE(DjFlag, 0) & 3) = 0"),
                {now, departId, danCode, handler, QStringLiteral("用于单号：") + danCode, code});
            // No row updated while the code exists means it is used or void. No row at all means
            // an unknown code, which is skipped. The extra query runs only when nothing was
            // updated.
            if (n == 0 && Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CashCouponInfo WHERE DjCode = ?"), {code}).toLongLong() > 0)
                throw RuleError(QStringLiteral("代金券") + code + QStringLiteral("已使用或已作废，不能再使用！"));
            // A code typed twice is marked the first time. The second time it is found used, and
            // the throw undoes the whole transaction.
            marked += n;
        }
        return marked;
    });
}

// ---------------------------------------------------------------- customers

Money GetCustomerDiscount(const QString &customCode, const Database &db)
{
    // COALESCE around the subquery covers both a type with no row and a null TypeDis. An unknown
    // customer gives no row and so a null, which becomes 1 below.
    const QVariant v = Sql::scalar(db, QStringLiteral(
        "SELECT CASE WHEN COALESCE(a.DisCount, 0) <> 0 THEN a.DisCount "
        "ELSE COALESCE((SELECT x.TypeDis FROM CustomInfo_Type x WHERE x.TypeFlag = 0 AND x.CustomType = a.CustomType "
        "ORDER BY x.CustomType LIMIT 1), 1) END "
        "FROM CustomInfo a WHERE a.CustomCode = ? ORDER BY a.CustomID LIMIT 1"), {customCode});
    if (v.isNull()) return Money::fromInt(1);
    return Money::fromVariant(v);
}

bool IsBlacklisted(const QString &idNumber, const Database &db)
{
    const QString number = idNumber.trimmed();
    // With parameter 20 at 0 the check is off entirely. Blank numbers are never looked up.
    if (GetSysParam(20) == 0 || number.isEmpty()) return false;
    const QVariant hit = Sql::scalar(db, QStringLiteral("SELECT CustomID FROM CustomInfo_Hmd WHERE ZhengjianCode = ? LIMIT 1"),
                                     {number});
    return !hit.isNull();
}

// ---------------------------------------------------------------- small helpers

QString WeekdayText(int day)
{
    // day - 1 indexes the seven characters: 1 gives 一 and 7 gives 日. The guard keeps the
    // terminating null out of reach.
    static const char16_t names[] = u"一二三四五六日";
    if (day < 1 || day > 7) return {};
    return QString(QChar(names[day - 1]));
}

namespace {

bool encodeJpegQuality10(QImage image, QByteArray &out)
{
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: lay the picture on white paper.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        // The painter is ended so painting is finished before the flattened copy replaces the
        // image.
        p.end();
        image = flat;
    }
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // On Qt's 0–100 scale, 10 favours a small size over appearance.
    writer.setQuality(10);
    return writer.write(image);
}

} // namespace

bool CompressPictureJpeg(QByteArray &picture)
{
    QImage image;
    QByteArray out;
    // Encoding goes into a separate buffer, so the caller's bytes change only after success.
    if (!image.loadFromData(picture) || !encodeJpegQuality10(image, out)) return false;
    picture = out;
    return true;
}

bool CompressPictureJpeg(QImage &picture)
{
    QByteArray out;
    QImage decoded;
    // The result is decoded back, so the caller holds the lossy JPEG pixels rather than the
    // originals.
    if (picture.isNull() || !encodeJpegQuality10(picture, out) || !decoded.loadFromData(out, "JPEG")) return false;
    picture = decoded;
    return true;
}

bool ExecSqlQuiet(const Database &db, const QString &sql, const QVariantList &binds)
{
    try {
        Sql::exec(db, sql, binds);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
