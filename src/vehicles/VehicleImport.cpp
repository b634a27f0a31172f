/*
 * Turns one spreadsheet row into a vehicle record and hands it to the vehicle service's save. In
 * update mode the row's plate finds the stored vehicle, and that loaded record is changed in
 * place. Otherwise a fresh record gets the plate, with today's server date as both purchase and
 * entry date. Each mapped cell must name a column the vehicle window edits, and it is converted by
 * column: dictionary and department texts go through the staff import's lookups, and money, whole
 * numbers, dates and plain text are each converted by type. Any refusal throws a RuleError for
 * that row.
 */
#include "vehicles/VehicleImport.h"
#include "core/SpreadsheetImport.h"
#include "db/DbError.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "staff/StaffImport.h"
#include "vehicles/VehicleService.h"

#include <cmath>

namespace VehicleImport {

namespace {

using namespace SpreadsheetImport;

// A whole number from a number cell; anything else refuses the row.
qint64 wholeNumber(const QVariant &v, const QString &caption)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Example: 3.0 passes and becomes 3; 2.5 fails the floor test; 2e9 fails the magnitude limit;
    // a cell that does not convert leaves ok false.
    if (!ok || std::floor(d) != d || std::fabs(d) > 1e9) throw RuleError(QStringLiteral("%1必须是整数").arg(caption));
    return qint64(d);
}

class VehicleImporter : public TableImporter {
public:
    Outcome importRow(const Database &db, const Row &row, const Options &options) override
    {
        using namespace VehicleService;
        const QString plate = row.text(QStringLiteral("CarCPH"));
        if (plate.isEmpty()) throw RuleError(QStringLiteral("车牌号不能为空!"));
        const bool update = options.mode == Mode::Update;

        std::optional<Record> loaded;
        Record r(&carListInfo());
        if (update) {
            const QVariant id =
                Sql::scalar(db, QStringLiteral("SELECT Recnum FROM CarListInfo WHERE UPPER(TRIM(CarCPH)) = UPPER(?)"), {plate});
            if (!id.isNull()) loaded = RecordStore(db, carListInfo()).load(id);
            if (!loaded) throw RuleError(QStringLiteral("车牌号“%1”不存在").arg(plate));
            r = *loaded;
        } else {
            r.setValue(QStringLiteral("CarCPH"), plate);
            // Dates the window would propose for a new vehicle.
            const QDate today = db.serverNow().date();
            r.setValue(QStringLiteral("BuyDate"), today);
            r.setValue(QStringLiteral("InPutDate"), today);
        }

        for (auto it = row.values.constBegin(); it != row.values.constEnd(); ++it) {
            const ColumnDef *c = carListInfo().column(it.key());
            // Only the columns the vehicle window writes: a mapping row naming
            // anything else refuses the row instead of writing it.
            if (!c || !editorColumns().contains(c->name)) throw RuleError(QStringLiteral("不能导入“%1”").arg(it.key()));
            // The plate has already been set or used to find the record, so its cell is skipped
            // here.
            if (c->name == QLatin1String("CarCPH")) continue;
            const QString text = row.text(it.key());
            if (c->name == QLatin1String("CarType"))
                r.setValue(c->name, StaffImport::dictionaryValue(db, 4, c->caption, text));
            else if (c->name == QLatin1String("RanyouType"))
                r.setValue(c->name, StaffImport::dictionaryValue(db, 6, c->caption, text));
            else if (c->name == QLatin1String("DepartID"))
                r.setValue(c->name, StaffImport::departmentId(db, text));
            else if (c->type == ColumnType::Money)
                r.setValue(c->name, QVariant::fromValue(Money::fromVariant(it.value())));
            else if (c->type == ColumnType::Integer)
                r.setValue(c->name, wholeNumber(it.value(), c->caption));
            else if (c->type == ColumnType::Date)
                r.setValue(c->name, it.value().toDate());
            else
                r.setValue(c->name, text);
        }
        // loaded is empty for a new row and holds the stored record in update mode; either way it
        // goes to save together with the changed record.
        save(db, loaded, r, options.userId);
        return Outcome::Imported;
    }
};

} // namespace

void registerImporter()
{
    SpreadsheetImport::registerImporter(QStringLiteral("CarListInfo"), [] { return std::make_unique<VehicleImporter>(); });
}

} // namespace VehicleImport
