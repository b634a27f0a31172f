/*
 * Turns a vehicle's price list and an order's stored terms into the amounts a rental order shows:
 * the discounted unit prices of one billing mode, the count, rent and total at opening, and, at
 * the return, the chargeable usage with the proposed actual rent and overdue charge. Chargeable
 * days, hours and minutes come from the fn_GetSumUseCar* server functions. Everything else is
 * Money arithmetic with no state kept between calls.
 */
#include "rental/RentalPricing.h"
#include "db/ServerFunctions.h"

namespace RentalPricing {

Mode modeFromText(const QString &text)
{
    // Surrounding blanks are ignored, and an empty or unknown text falls to Day, so an order with
    // no mode chosen is priced by the day.
    const QString t = text.trimmed();
    if (t == QStringLiteral("按时")) return Mode::Hour;
    if (t == QStringLiteral("按分")) return Mode::Minute;
    if (t == QStringLiteral("按次")) return Mode::Use;
    return Mode::Day;
}

QString modeText(Mode mode)
{
    switch (mode) {
    case Mode::Hour: return QStringLiteral("按时");
    case Mode::Minute: return QStringLiteral("按分");
    case Mode::Use: return QStringLiteral("按次");
    case Mode::Day: break;
    }
    return QStringLiteral("按天");
}

UnitPrices unitPrices(Mode mode, const VehiclePrices &vehicle, Money discount, int shownDecimals)
{
    // The discount is applied first and the rounding second: 100.00 at 0.85 with two decimals
    // gives 85.00. Only the chosen mode's fields are filled.
    const auto shown = [&](Money price) { return (price * discount).rounded(shownDecimals); };
    UnitPrices p;
    switch (mode) {
    case Mode::Day:
        p.unitPrice = shown(vehicle.dayPrice);
        break;
    case Mode::Hour:
        p.unitPrice = shown(vehicle.hourPrice);
        p.includedHours = vehicle.hourBegin;
        p.hourOverPrice = shown(vehicle.hourOverPrice);
        break;
    case Mode::Minute:
        p.unitPrice = shown(vehicle.minutePrice);
        p.includedMinutes = vehicle.minuteBegin;
        p.minuteOverPrice = shown(vehicle.minuteOverPrice);
        break;
    case Mode::Use:
        p.unitPrice = shown(vehicle.usePrice);
        break;
    }
    return p;
}

OpeningAmounts openingAmounts(const OpeningInput &in)
{
    OpeningAmounts out;
    // Per use without a use count, the count stays 1; a use count of 0 is kept and later clears
    // the unit price.
    out.count = (in.mode == Mode::Use && in.uses) ? *in.uses : 1;
    if (in.mode == Mode::Day && in.begin.isValid() && in.end.isValid()) out.count = fn_GetSumUseCarDay(in.begin, in.end);

    out.unitPrice = in.unitPrice;
    if (in.rentAsAmount) {
        out.rent = in.rent;
        if (in.rent) {
            out.total = *in.rent;
            // Example: a typed rent of 300 over 3 days gives a unit price of 100, and the total is
            // 300 plus any deposit.
            if (out.count != 0) out.unitPrice = in.rent->dividedBy(Money::fromInt(out.count));
            else out.unitPrice.reset();
        }
    } else if (in.unitPrice) {
        // Example: 120 a day over 3 days is a rent of 360, and with a 500 deposit the total is
        // 860. With no unit price the rent stays empty and the total is the deposit alone.
        out.rent = *in.unitPrice * qint64(out.count);
        out.total = *out.rent;
    }
    if (in.deposit) out.total += *in.deposit;
    return out;
}

Usage usage(const QDateTime &begin, const QDateTime &returned)
{
    if (!begin.isValid() || !returned.isValid()) return {};
    return {fn_GetSumUseCarDay(begin, returned), fn_GetSumUseCarHour(begin, returned), fn_GetSumUseCarMin(begin, returned)};
}

Proposal proposeOnReturn(const Terms &terms, const QDateTime &returned)
{
    Proposal p;
    p.used = usage(terms.begin, returned);
    switch (terms.mode) {
    case Mode::Day:
        if (p.used.days > 0) {
            p.actualRent = terms.unitPrice * qint64(p.used.days);
            p.overdue = p.actualRent - terms.rentDue;
            return p;
        }
        break;
    case Mode::Hour:
    case Mode::Minute: {
        const bool hours = terms.mode == Mode::Hour;
        const int used = hours ? p.used.hours : p.used.minutes;
        // An unset included time counts as 1. Example: 4 hours included, 6 used and 20 per extra
        // hour give an overdue of 40.
        const int included = (hours ? terms.includedHours : terms.includedMinutes).value_or(1);
        const Money over = hours ? terms.hourOverPrice : terms.minuteOverPrice;
        if (used > included) p.overdue = over * qint64(used - included);
        break;
    }
    case Mode::Use:
        break;
    }
    // By day this is reached only when no whole day was used (a return before the begin, or an
    // invalid time), so the overdue stays zero and the actual rent is the rent due.
    p.actualRent = actualRentForOverdue(terms, p.overdue);
    return p;
}

Money actualRentForOverdue(const Terms &terms, std::optional<Money> overdue)
{
    if (terms.mode == Mode::Use) return terms.rentDue;
    return terms.rentDue + overdue.value_or(Money());
}

} // namespace RentalPricing
