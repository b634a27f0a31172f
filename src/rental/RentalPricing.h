#pragma once
#include "db/Money.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The prices of a rental order: the unit prices a vehicle gives in each
// billing mode, the amounts due at opening, and at the return the usage,
// the proposed actual rent and overdue charge, and the totals. Pure
// functions over Money; the chargeable time comes from fn_GetSumUseCar*.
namespace RentalPricing {

enum class Mode { Day, Hour, Minute, Use };

// "按天", "按时", "按分", "按次"; any other text (none chosen) is by the day.
Mode modeFromText(const QString &text);
QString modeText(Mode mode);

// The rental prices of a vehicle (CarListInfo).
struct VehiclePrices {
    Money dayPrice;        // DuanzuMoneys
    Money usePrice;        // CarNumPrice
    Money hourPrice;       // CarHourPrice, covers hourBegin hours
    std::optional<int> hourBegin;
    Money hourOverPrice;   // HourCaoPrice
    Money minutePrice;     // CarMinPrice, covers minuteBegin minutes
    std::optional<int> minuteBegin;
    Money minuteOverPrice; // MinCaoPrice
};

// The order's prices in one mode. Fields of other modes stay empty.
struct UnitPrices {
    Money unitPrice;                     // CarDayPrice
    std::optional<int> includedHours;    // UsHourBegin
    std::optional<Money> hourOverPrice;  // UsHourCaoPrice
    std::optional<int> includedMinutes;  // UsMinBegin
    std::optional<Money> minuteOverPrice;// UsMinCaoPrice
};

// The vehicle's prices in a mode with the customer's discount factor
// (1 without discount). Each discounted price is rounded half up to the
// decimals money is shown with, so the price the customer sees is the price
// every later amount is computed from (33.33 x 0.9 is 30.00, not 29.997).
UnitPrices unitPrices(Mode mode, const VehiclePrices &vehicle, Money discount, int shownDecimals = 2);

// What the order window holds when the amounts at opening are computed.
struct OpeningInput {
    Mode mode = Mode::Day;
    std::optional<Money> unitPrice;
    std::optional<Money> rent;           // typed when the rent is entered as an amount
    std::optional<Money> deposit;
    std::optional<int> uses;             // mode per use
    QDateTime begin, end;                // invalid when not a time
    bool rentAsAmount = false;           // system parameter 28
};

struct OpeningAmounts {
    int count = 1;                       // chargeable days, uses, or 1
    std::optional<Money> unitPrice;      // empty: cleared
    std::optional<Money> rent;
    Money total;                         // 合计应收 = rent + deposit
};

// The count (days by fn_GetSumUseCarDay in mode by day, uses in mode per
// use, else 1) and the amounts: rent = unit price x count; with the rent
// entered as an amount, unit price = rent / count to four decimals (none
// when count is 0). The total always includes the deposit, so a window
// recomputes it on every change of the deposit in either setting.
OpeningAmounts openingAmounts(const OpeningInput &in);

// Chargeable time from the period's begin to the return.
struct Usage {
    int days = 0, hours = 0, minutes = 0;
};
Usage usage(const QDateTime &begin, const QDateTime &returned);

// The order's terms as stored, for the return.
struct Terms {
    Mode mode = Mode::Day;
    Money unitPrice;
    Money rentDue;                       // ZujinMoneys
    std::optional<int> includedHours;
    Money hourOverPrice;
    std::optional<int> includedMinutes;
    Money minuteOverPrice;
    std::optional<int> uses;
    QDateTime begin;
};

// The proposal when the return time is entered or corrected. The overdue
// charge is recomputed in every mode from the new time:
//  - by day: actual rent = unit price x days used, overdue = actual − rent
//    due (negative when the vehicle came back early);
//  - by hour / minute: overdue = overtime price x the time beyond the
//    included time, 0 when within it; actual rent = rent due + overdue;
//  - per use: actual rent = the rent due (unit price x uses), no overdue.
// A return before the period's begin charges the rent due and no overdue.
struct Proposal {
    Usage used;
    Money actualRent;
    Money overdue;
};
Proposal proposeOnReturn(const Terms &terms, const QDateTime &returned);

// The actual rent after the operator typed an overdue charge: rent due +
// overdue; per use the overdue does not apply (the rent due).
Money actualRentForOverdue(const Terms &terms, std::optional<Money> overdue);

// The charges of the return and the total receivable (总应收): actual rent
// + damage + electricity + cleaning + return + other − discount.
struct Charges {
    Money actualRent, damage, electricity, cleaning, returnCharge, other, discount;
    Money total() const { return actualRent + damage + electricity + cleaning + returnCharge + other - discount; }
};

} // namespace RentalPricing
