/*
 * Imports rental orders into CarRepInfo one spreadsheet row at a time. In update mode, importRow
 * finds the order to change by its number; in add mode, it decides whether a number already in use
 * skips the row or gets a new number. It then converts each mapped value by its column type,
 * checks the whole record with check, and either writes only the changed items or inserts the
 * order with defaults. Finally it recomputes the outstanding and remaining-deposit amounts. A
 * refused value throws RuleError naming the column's caption.
 */
#include "rental/RentalImport.h"
#include "core/CoreServices.h"
#include "core/Session.h"
#include "core/SpreadsheetImport.h"
#include "db/DbError.h"
#include "db/Money.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "rental/RentalPricing.h"
#include "rental/RentalTable.h"
#include "staff/StaffImport.h"

#include <cmath>

namespace RentalImport {

namespace {

using namespace SpreadsheetImport;

QString s(const char *t) { return QString::fromUtf8(t); }

const QString kNumber = QStringLiteral("CarCode");

// A value of a money item, whatever type its mapping row gave it.
Money toMoney(const QVariant &v, const QString &caption)
{
    // A value that is already Money passes through and a double is converted directly; anything
    // else must parse as text, so "12.5" works and "abc" refuses the row.
    if (v.canConvert<Money>() && v.userType() == qMetaTypeId<Money>()) return v.value<Money>();
    if (v.typeId() == QMetaType::Double) return Money::fromDouble(v.toDouble());
    bool ok = false;
    const Money m = Money::parse(v.toString().trimmed(), &ok);
    if (!ok) throw RuleError(s("%1“%2”不是有效的金额").arg(caption, v.toString().trimmed()));
    return m;
}

QDateTime toTime(const QVariant &v, const QString &caption)
{
    // Only real date or date-time values are accepted, and text that merely looks like a date is
    // refused; a date becomes midnight of that day.
    if (v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid()) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate && v.toDate().isValid()) return QDateTime(v.toDate(), QTime(0, 0));
    throw RuleError(s("%1“%2”不是有效的日期").arg(caption, v.toString().trimmed()));
}

qint64 wholeNumber(const QVariant &v, const QString &caption)
{
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    // Integral values such as "3" or "3.0" pass; "2.5", empty text and magnitudes above 1e9 are
    // refused.
    if (!ok || std::floor(d) != d || std::fabs(d) > 1e9) throw RuleError(s("%1必须是整数").arg(caption));
    return qint64(d);
}

QString asText(const QVariant &v)
{
    // Money is written with two decimals, dates in ISO form and date-times to the minute, so text
    // columns always get the same form.
    if (v.userType() == qMetaTypeId<Money>()) return v.value<Money>().toString(2);
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    return v.toString().trimmed();
}

class RentalImporter : public TableImporter {
public:
    Outcome importRow(const Database &db, const Row &row, const Options &options) override
    {
        const TableDef &def = Rental::carRepInfo();
        const bool update = options.mode == Mode::Update;
        QString number = row.text(kNumber);

        std::optional<Record> loaded;
        Record r(&def);
        if (update) {
            if (number.isEmpty()) throw RuleError(s("单号不能为空!"));
            // An order whose FixType is 1 is not found by number here, while the add-mode check
            // below looks at every FixType.
            const QVariant id = Sql::scalar(db, QStringLiteral("SELECT FixNum FROM CarRepInfo WHERE CarCode = ? AND FixType <> 1"), {number});
            if (!id.isNull()) loaded = RecordStore(db, def).load(id);
            if (!loaded) throw RuleError(s("单号“%1”不存在").arg(number));
            r = *loaded;
        } else if (!number.isEmpty()
                   && !Sql::scalar(db, QStringLiteral("SELECT FixNum FROM CarRepInfo WHERE CarCode = ?"), {number}).isNull()) {
            // A number already in use either skips the row or is cleared, so the insert below
            // draws a new serial number.
            if (options.duplicate == Duplicate::Skip) return Outcome::Skipped;
            number.clear();
        }

        for (auto it = row.values.constBegin(); it != row.values.constEnd(); ++it) {
            const ColumnDef *c = def.column(it.key());
            // Only the declared columns this import knows; a mapping row
            // naming anything else refuses the row instead of writing it.
            if (!c || !importableColumns().contains(c->name)) throw RuleError(s("不能导入“%1”").arg(it.key()));
            // The number is handled above, so a mapped number never renumbers an existing order.
            if (c->name == kNumber) continue;
            const QString caption = c->caption.isEmpty() ? c->name : c->caption;
            if (c->name == QLatin1String("DepartID")) {
                // The store arrives as text and is resolved to its id through the staff import's
                // department lookup.
                r.setValue(c->name, StaffImport::departmentId(db, asText(it.value())));
                continue;
            }
            switch (c->type) {
            case ColumnType::Money:
            case ColumnType::Decimal:
                r.setValue(c->name, QVariant::fromValue(toMoney(it.value(), caption)));
                break;
            case ColumnType::Date:
                // Date columns keep only the date part.
                r.setValue(c->name, toTime(it.value(), caption).date());
                break;
            case ColumnType::DateTime:
                r.setValue(c->name, toTime(it.value(), caption));
                break;
            case ColumnType::Integer:
                r.setValue(c->name, wholeNumber(it.value(), caption));
                break;
            default:
                r.setValue(c->name, asText(it.value()));
                break;
            }
        }
        // In update mode the check sees the loaded values merged with the new ones, so an end date
        // given alone is checked against the stored start.
        check(r);

        if (update) {
            // Only the items that differ from the loaded order are written.
            RecordStore(db, def).updateChanged(*loaded, r);
        } else {
            const QDateTime now = db.serverNow();
            r.setValue(kNumber, number.isEmpty() ? NewDanCode(db, Rental::SerialKind) : number);
            // New orders are saved with FixType 0, the importing user and this computer's name.
            r.setValue(QStringLiteral("FixType"), 0);
            r.setValue(QStringLiteral("InputMan"), options.userId);
            r.setValue(QStringLiteral("PcName"), GetComputerNameText());
            if (r.text(QStringLiteral("QixianType")).trimmed().isEmpty())
                r.setValue(QStringLiteral("QixianType"), RentalPricing::modeText(RentalPricing::Mode::Day));
            if (r.isNull(QStringLiteral("CarDate"))) r.setValue(QStringLiteral("CarDate"), r.dateTime(QStringLiteral("CarBeginDate")));
            // An order starting at or before the server's now counts as picked up at its start: a
            // start yesterday sets QucheDate to that start, while a start tomorrow leaves it
            // empty.
            if (r.dateTime(QStringLiteral("CarBeginDate")) <= now) r.setValue(QStringLiteral("QucheDate"), r.dateTime(QStringLiteral("CarBeginDate")));
            // Without a total, the total is the rent, or zero when the rent is empty too.
            if (r.isNull(QStringLiteral("SumMoneys")))
                r.setValue(QStringLiteral("SumMoneys"), r.isNull(QStringLiteral("ZujinMoneys")) ? QVariant::fromValue(Money())
                                                                                                 : r.value(QStringLiteral("ZujinMoneys")));
            const QVariant id = RecordStore(db, def).insert(r);
            number = r.text(kNumber);
            Q_UNUSED(id);
        }
        // The amounts that follow from the others, as every save keeps them.
        Sql::exec(db, QStringLiteral("UPDATE CarRepInfo SET SumQKMoney = COALESCE(SumMoneys, 0) - COALESCE(SumShoukMoney, 0), "
                                     "SyYajinMoney = COALESCE(YajinMoneys, 0) - COALESCE(YTYajinMoney, 0), RowVer = RowVer + 1 "
                                     "WHERE CarCode = ?"),
                  {r.text(kNumber)});
        return Outcome::Imported;
    }

private:
    // What an order needs, new or changed.
    static void check(const Record &r)
    {
        if (r.text(QStringLiteral("UserName")).trimmed().isEmpty()) throw RuleError(s("客户名称不能为空!"));
        if (r.text(QStringLiteral("CarCPH")).trimmed().isEmpty()) throw RuleError(s("车牌号不能为空!"));
        if (r.isNull(QStringLiteral("DepartID"))) throw RuleError(s("门店不能为空!"));
        const QDateTime begin = r.dateTime(QStringLiteral("CarBeginDate")), end = r.dateTime(QStringLiteral("CarEndDate"));
        if (!begin.isValid() || !end.isValid()) throw RuleError(s("开始时间和结束时间不能为空!"));
        if (end < begin) throw RuleError(s("结束时间不能早于开始时间!"));
        const QString mode = r.text(QStringLiteral("QixianType")).trimmed();
        // A mode must survive the round trip from text to mode and back, so any text the mode list
        // does not produce is refused; an empty mode passes and is defaulted on add.
        if (!mode.isEmpty() && RentalPricing::modeText(RentalPricing::modeFromText(mode)) != mode)
            throw RuleError(s("租赁方式“%1”应为 按天、按时、按分 或 按次").arg(mode));
        for (const char *m : {"YajinMoneys", "ZujinMoneys", "YTYajinMoney"})
            if (r.money(QString::fromLatin1(m)) < Money()) throw RuleError(s("金额不能为负数!"));
        // Returning more deposit than was taken is refused.
        if (r.money(QStringLiteral("YTYajinMoney")) > r.money(QStringLiteral("YajinMoneys")))
            throw RuleError(s("已退押金不能大于押金!"));
    }
};

} // namespace

const QStringList &importableColumns()
{
    // Derived amounts such as SumQKMoney and SyYajinMoney are not listed because they are
    // recomputed after each row.
    static const QStringList cols{
        QStringLiteral("CarCode"),      QStringLiteral("CarDate"),       QStringLiteral("DepartID"),
        QStringLiteral("CustomCode"),   QStringLiteral("UserName"),      QStringLiteral("UserType"),
        QStringLiteral("MobilePhone"),  QStringLiteral("UserTele"),      QStringLiteral("UserAddress"),
        QStringLiteral("ZhengjianType"), QStringLiteral("ZhengjianCode"), QStringLiteral("CarCPH"),
        QStringLiteral("CarName"),      QStringLiteral("CarPmtype"),     QStringLiteral("QixianType"),
        QStringLiteral("CarBeginDate"), QStringLiteral("CarEndDate"),    QStringLiteral("CarDayPrice"),
        QStringLiteral("ZujinMoneys"),  QStringLiteral("YajinMoneys"),   QStringLiteral("YewuMan"),
        QStringLiteral("JSMan"),        QStringLiteral("HuanCarDate"),   QStringLiteral("JiesuanDate"),
        QStringLiteral("ZujinSJMoneys"), QStringLiteral("SumMoneys"),    QStringLiteral("SumShoukMoney"),
        QStringLiteral("YTYajinMoney"), QStringLiteral("InfoCome"),      QStringLiteral("Notes"),
    };
    return cols;
}

void registerImporter()
{
    // The factory makes a fresh importer each time it is called.
    SpreadsheetImport::registerImporter(QStringLiteral("CarRepInfo"), [] { return std::make_unique<RentalImporter>(); });
}

} // namespace RentalImport
