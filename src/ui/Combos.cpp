/*
 * Fills QComboBox drop-downs from SQL queries and reads the choice back. Each loader builds a list
 * of Entry values and passes it to fill, which stores ids under ComboRole::Id and staff codes
 * under ComboRole::StaffCode and leaves nothing selected; the readers and selectors look entries
 * up by those roles. The dictionary, staff and lookup loaders let query errors reach the caller,
 * while the car plate, customer type and gift loaders go through rowsQuiet and show an empty list
 * instead.
 */
#include "ui/Combos.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/Sql.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <stdexcept>

namespace {

// An invalid id or a null staff code means no data of that role is stored for the entry.
struct Entry {
    QString text;
    QVariant id;        // ComboRole::Id
    QString staffCode;  // ComboRole::StaffCode
};

// Replaces the entries without firing the screen's change handlers and
// leaves no entry selected.
void fill(QComboBox *combo, const QVector<Entry> &entries)
{
    // Signals stay blocked for the whole refill, so clearing, adding and the final deselect emit
    // no index or text change.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const Entry &e : entries) {
        combo->addItem(e.text);
        const int i = combo->count() - 1;
        if (e.id.isValid()) combo->setItemData(i, e.id, ComboRole::Id);
        if (!e.staffCode.isNull()) combo->setItemData(i, e.staffCode, ComboRole::StaffCode);
    }
    // Index -1 leaves an empty current text, which ComboSelectedId reads as no selection.
    combo->setCurrentIndex(-1);
}

// Rows of a list query; a failing query gives no rows.
QVector<QSqlRecord> rowsQuiet(const Database &db, const QString &sql, const QVariantList &binds = {})
{
    try {
        return Sql::rows(db, sql, binds);
    } catch (const std::exception &e) {
        qWarning("drop-down list not loaded: %s", e.what());
        return {};
    }
}

// Name in column 0, integer id in column 1.
QVector<Entry> namesWithIds(const QVector<QSqlRecord> &rows, const QString &firstEntry)
{
    QVector<Entry> out;
    // The first entry carries no id, so choosing it makes ComboSelectedId return -1.
    if (!firstEntry.isEmpty()) out.append({firstEntry, {}, {}});
    // A non-numeric id column converts to 0 through toInt.
    for (const QSqlRecord &r : rows) out.append({r.value(0).toString().trimmed(), r.value(1).toInt(), {}});
    return out;
}

QVector<Entry> plainTexts(const QVector<QSqlRecord> &rows)
{
    QVector<Entry> out;
    for (const QSqlRecord &r : rows) out.append({r.value(0).toString().trimmed(), {}, {}});
    return out;
}

} // namespace

void LoadDictionaryCombo(QComboBox *combo, int itemId, const QString &firstEntry, bool plainList, const Database &db)
{
    QVector<QSqlRecord> rows;
    try {
        // ValueOrder is the second column, so it becomes each entry's id in the non-plain list.
        rows = Sql::rows(db, QStringLiteral("SELECT SBValues, ValueOrder FROM SBItemValue WHERE ItemID = ? ORDER BY ValueOrder"),
                         {itemId});
    } catch (const DbError &) {
        // The drop-down is emptied before rethrowing so entries from an earlier load cannot be
        // chosen and saved.
        fill(combo, {});
        throw;
    }
    QVector<Entry> entries;
    // A plain list always starts with firstEntry, even an empty one; for example three values give
    // four entries with a blank one at index 0.
    if (plainList) {
        entries.append({firstEntry, {}, {}});
        entries += plainTexts(rows);
    } else if (!rows.isEmpty()) {
        entries = namesWithIds(rows, firstEntry);
    }
    fill(combo, entries);
}

void LoadStaffCombo(QComboBox *combo, int roleKind, const StaffFilter &filter, bool blankFirst, bool includeInactive,
                    const Database &db)
{
    QString sql = QStringLiteral("SELECT C_code, C_name FROM DepartPeson WHERE 1 = 1");
    QVariantList binds;
    if (!includeInactive) sql += QStringLiteral(" AND I_signed = 1");
    // The role bit goes into the SQL text, not a bind; roleKind is limited to 0..4 so the text is
    // a number from 1 to 16, for example roleKind 2 gives "(UserClass & 4) = 4".
    if (roleKind >= 0 && roleKind <= 4 && GetSysParam(3) == 0) {
        const QString bit = QString::number(1 << roleKind);
        sql += QStringLiteral(" AND (UserClass & ") + bit + QStringLiteral(") = ") + bit;
    }
    // Unlike roleKind, which needs its bit set, this keeps staff sharing any bit with the mask.
    if (filter.anyRoleBits != 0) {
        sql += QStringLiteral(" AND (UserClass & ?) <> 0");
        binds << filter.anyRoleBits;
    }
    if (filter.departId) {
        sql += QStringLiteral(" AND DepartID = ?");
        binds << *filter.departId;
    }
    sql += QStringLiteral(" ORDER BY C_name");
    QVector<Entry> entries;
    // The blank first entry has a null staff code, so fill stores no StaffCode for it.
    if (blankFirst) entries.append({QString(), {}, {}});
    for (const QSqlRecord &r : Sql::rows(db, sql, binds))
        entries.append({r.value(1).toString().trimmed(), {}, r.value(0).toString().trimmed()});
    fill(combo, entries);
}

void LoadLookupCombo(QComboBox *combo, int kind, const QString &firstEntry, const LookupFilter &filter, const Database &db)
{
    QString sql;
    QVariantList binds;
    // Kind 1 accepts only a leixingFlag, kind 2 only a departFlag, any other kind only an empty
    // filter; for example kind 0 with leixingFlag set throws here. An unknown kind with an empty
    // filter passes and throws in the default case.
    const bool filterFits = (kind == 1 && !filter.departFlag) || (kind == 2 && !filter.leixingFlag) || filter.isEmpty();
    if (!filterFits) throw std::invalid_argument("lookup filter does not fit the list kind");
    switch (kind) {
    case 0:
        sql = QStringLiteral("SELECT ClientName, ClientID FROM ClientInfo WHERE LeixingFlag = 1 ORDER BY ClientName");
        break;
    case 1:
        sql = QStringLiteral("SELECT ClientName, ClientID FROM ClientInfo WHERE 1 = 1");
        if (filter.leixingFlag) {
            sql += QStringLiteral(" AND LeixingFlag = ?");
            binds << *filter.leixingFlag;
        }
        sql += QStringLiteral(" ORDER BY ClientName");
        break;
    case 2:
        sql = QStringLiteral("SELECT DepartName, DepartID FROM Department WHERE 1 = 1");
        if (filter.departFlag) {
            sql += QStringLiteral(" AND DepartFlag = ?");
            binds << *filter.departFlag;
        }
        // Departments are ordered by id; every other kind is ordered by name.
        sql += QStringLiteral(" ORDER BY DepartID");
        break;
    case 3:
        sql = QStringLiteral("SELECT TypeName, StoreID FROM YansecimaKf ORDER BY TypeName");
        break;
    case 10:
        sql = QStringLiteral("SELECT ClientName, ClientID FROM ClientInfo WHERE LeixingFlag IN (0, 1) ORDER BY ClientName");
        break;
    default:
        throw std::invalid_argument("unknown lookup list kind");
    }
    // A failing query throws before fill, leaving the drop-down's old entries in place.
    fill(combo, namesWithIds(Sql::rows(db, sql, binds), firstEntry));
}

void LoadCarPlateCombo(QComboBox *combo, const Database &db)
{
    fill(combo, plainTexts(rowsQuiet(db, QStringLiteral("SELECT CarCPH FROM CarListInfo WHERE (CarFlag & 1) = 0 ORDER BY CarCPH"))));
}

void LoadCustomTypeCombo(QComboBox *combo, const Database &db)
{
    fill(combo, namesWithIds(rowsQuiet(db, QStringLiteral(
        "SELECT TypeName, CustomType FROM CustomInfo_Type WHERE TypeFlag = 0 ORDER BY CustomType")), QString()));
}

void LoadGiftTypeCombo(QComboBox *combo, const Database &db)
{
    fill(combo, plainTexts(rowsQuiet(db, QStringLiteral(
        "SELECT TypeName FROM CustomInfo_Type WHERE TypeFlag = 1 ORDER BY CustomType"))));
}

// A selected entry with blank text, such as the empty first entry of a plain list, also counts as
// nothing selected.
int ComboSelectedId(const QComboBox *combo)
{
    const int i = combo->currentIndex();
    if (i < 0 || combo->currentText().trimmed().isEmpty()) return -1;
    const QVariant id = combo->itemData(i, ComboRole::Id);
    return id.isValid() ? id.toInt() : -1;
}

// Linear scan; entries without an id are skipped, so the first entry of a list never matches.
int ComboIndexOfId(const QComboBox *combo, int id)
{
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant v = combo->itemData(i, ComboRole::Id);
        if (v.isValid() && v.toInt() == id) return i;
    }
    return -1;
}

void ComboSelectByCode(QComboBox *combo, const QString &staffCode)
{
    int found = -1;
    // An empty code skips the search because entries without a staff code read back as an empty
    // string and would match it.
    if (!staffCode.isEmpty())
        for (int i = 0; i < combo->count() && found < 0; ++i)
            if (combo->itemData(i, ComboRole::StaffCode).toString() == staffCode) found = i;
    combo->setCurrentIndex(found);
}

QString GetStaffName(const QString &staffCode, const Database &db)
{
    return Sql::scalar(db, QStringLiteral("SELECT C_name FROM DepartPeson WHERE C_code = ? LIMIT 1"), {staffCode})
        .toString()
        .trimmed();
}

// The typed text is first matched case-sensitively against the whole entry texts; failing that it
// is taken as a staff code, its name is looked up and matched. Empty text matches nothing, skips
// both and returns true with no selection change.
bool CheckStaffCombo(QComboBox *combo, const Database &db)
{
    const QString text = combo->currentText();
    int found = combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (found < 0 && !text.isEmpty()) {
        QString name;
        try {
            name = GetStaffName(text, db);
        } catch (const std::exception &e) {
            // On a lookup error the combo keeps the typed text and the caller gets false.
            ReportError(e, QStringLiteral("Ucommon"), QStringLiteral("CheckStaffCombo"), QStringLiteral("查找人员错误！"));
            return false;
        }
        if (!name.isEmpty()) found = combo->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (found < 0) {
            ShowMessage(QStringLiteral("系统提示"), QStringLiteral("此人员不存在!"), QMessageBox::Information);
            combo->setCurrentIndex(-1);
            combo->setEditText(QString());
            combo->setFocus();
            return false;
        }
    }
    if (found >= 0) {
        combo->setCurrentIndex(found);
        // A blank entry leaves the previous tool tip in place.
        if (!combo->itemText(found).trimmed().isEmpty())
            combo->setToolTip(combo->itemData(found, ComboRole::StaffCode).toString());
    }
    return true;
}

void ComboAutoComplete(QComboBox *combo)
{
    // One flag shared by every drop-down; the rollback below resets it on each return.
    static bool busy = false;   // selecting an entry changes the text again
    if (busy || GetSysParam(22) == 0) return;
    const QScopedValueRollback<bool> guard(busy, true);
    const QString text = combo->currentText();
    if (text.trimmed().isEmpty()) return;
    // The search starts after the selected entry, or at 0 when none is selected, and is
    // case-sensitive; for example with entry 2 selected only entries 3 onward are tried.
    for (int i = combo->currentIndex() + 1; i < combo->count(); ++i) {
        if (combo->itemText(i).contains(text)) {
            combo->setCurrentIndex(i);
            // As a list pick does: the whole text is highlighted, so the
            // next key starts a new search.
            if (QLineEdit *line = combo->lineEdit()) line->selectAll();
            return;
        }
    }
}

void ComboSelectOperator(QComboBox *combo)
{
    // Without a data module nothing is selected or added.
    if (!DM_data) return;
    ComboSelectByCode(combo, DM_data->UserId);
    // Only a match after the first entry ends here; otherwise the operator is appended, shown by
    // name or by code when the name is empty, and selected.
    if (combo->currentIndex() > 0) return;
    combo->addItem(DM_data->UserName.isEmpty() ? DM_data->UserId : DM_data->UserName);
    combo->setItemData(combo->count() - 1, DM_data->UserId, ComboRole::StaffCode);
    combo->setCurrentIndex(combo->count() - 1);
}
