#pragma once
#include "core/CommonServices.h"

#include <QString>
#include <optional>

class QComboBox;

// Drop-down loaders and helpers. An entry is a text with optional data: an
// integer id in ComboRole::Id (dictionary value order, partner, department,
// warehouse or customer type id) or, in staff lists, the staff code in
// ComboRole::StaffCode. After loading no entry is selected.
namespace ComboRole {
constexpr int Id = Qt::UserRole;
constexpr int StaffCode = Qt::UserRole + 1;
}

// Narrows a staff list. Every field is optional; set ones are combined with
// AND and their values are bound.
struct StaffFilter {
    int anyRoleBits = 0;               // holds at least one of these UserClass bits (1 | 2 = drivers or salespeople)
    std::optional<int> departId;       // works in this department
};

// Narrows a lookup list (LoadLookupCombo kinds 1 and 2).
struct LookupFilter {
    std::optional<int> leixingFlag;    // kind 1, partners: ClientInfo.LeixingFlag = n
    std::optional<int> departFlag;     // kind 2, departments: Department.DepartFlag = n
    bool isEmpty() const { return !leixingFlag && !departFlag; }
};

// Values of data dictionary item itemId in value order. Plain list: always a
// first entry (firstEntry, or an empty one), then the texts without ids.
// Otherwise, when there are values: firstEntry when given, then each text
// with its ValueOrder as id. A database error empties the drop-down and is
// thrown (DbError): a window must not save a choice it could not offer.
void LoadDictionaryCombo(QComboBox *combo, int itemId, const QString &firstEntry = {}, bool plainList = false,
                         const Database &db = appDatabase());

// Staff by name with their codes. roleKind 0..4 keeps staff holding
// UserClass bit 1, 2, 4, 8 or 16 (only while system parameter 3 is 0);
// any other kind keeps every role. Inactive staff only when asked.
void LoadStaffCombo(QComboBox *combo, int roleKind = -1, const StaffFilter &filter = {}, bool blankFirst = false,
                    bool includeInactive = false, const Database &db = appDatabase());

// kind 0: partners with LeixingFlag 1; 1: partners (filter by leixingFlag);
// 2: departments by id (filter by departFlag); 3: warehouses; 10: partners
// with LeixingFlag 0 or 1. Names with their ids, firstEntry first when given.
// Throws std::invalid_argument for another kind or a filter the kind has
// no column for.
void LoadLookupCombo(QComboBox *combo, int kind, const QString &firstEntry = {}, const LookupFilter &filter = {},
                     const Database &db = appDatabase());

// Plates of vehicles still in service (plain texts). Errors give an empty list.
void LoadCarPlateCombo(QComboBox *combo, const Database &db = appDatabase());
// Customer types with their CustomType ids. Errors give an empty list.
void LoadCustomTypeCombo(QComboBox *combo, const Database &db = appDatabase());
// Gift names (plain texts). Errors give an empty list.
void LoadGiftTypeCombo(QComboBox *combo, const Database &db = appDatabase());

// Id of the selected entry; -1 when nothing is selected, the shown text is
// blank or the entry has no id.
int ComboSelectedId(const QComboBox *combo);
// Index of the first entry carrying that id, -1 when none.
int ComboIndexOfId(const QComboBox *combo, int id);
// Selects the entry of that staff code; nothing selected when the code is
// empty or not in the list.
void ComboSelectByCode(QComboBox *combo, const QString &staffCode);
// Selects the operator in a staff drop-down, adding them as the last entry
// when they are not among the listed staff.
void ComboSelectOperator(QComboBox *combo);

// On leaving a staff drop-down: selects the entry whose text was typed, or
// the staff member whose code was typed. An unknown text shows "此人员不存在!",
// is cleared and keeps the focus (false). The selected person's code becomes
// the drop-down's tool tip.
bool CheckStaffCombo(QComboBox *combo, const Database &db = appDatabase());

// With system parameter 22 on: selects the first entry after the selected
// one whose text contains the shown text (no wrap-around).
void ComboAutoComplete(QComboBox *combo);

// Name of a staff member by code; empty when unknown.
QString GetStaffName(const QString &staffCode, const Database &db = appDatabase());
