#pragma once
#include "db/Database.h"
#include "db/TableDef.h"
#include "ui/RecordEditor.h"

#include <QHash>
#include <QPointer>
#include <QVector>
#include <functional>
#include <optional>
#include <type_traits>

class QBoxLayout;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// How a widget holds a column's value. Each kind has one adapter (create,
// get, set, valid); a field may bring its own adapter to bind any widget.
enum class FieldKind {
    Text,        // QLineEdit, trimmed text
    Memo,        // QPlainTextEdit, trimmed text
    Integer,     // QLineEdit of digits; blank = null
    Money,       // amount box; blank = null, a text that is no amount is refused
    Date,        // TMaskDateEdit; blank (or before 1901-01-02) = null
    DateTime,    // QDateTimeEdit "yyyy-MM-dd hh:mm"
    Check,       // QCheckBox: 1 / 0
    FlagBit,     // QCheckBox for one bit of an integer column; the other bits stay
    IndexCombo,  // QComboBox whose index is stored
    IdCombo,     // QComboBox whose entry id (ComboRole::Id) is stored; none = null
    TextCombo,   // QComboBox whose text is stored
    StaffCombo,  // QComboBox of staff whose code (ComboRole::StaffCode) is stored
    Picker,      // QLineEdit filled by a picker (double click); its text is stored
    Picture,     // QLabel showing a stored picture
    Custom,      // the field's own adapter
};

// Getter, setter and validity of one kind of widget (like a property binding).
struct FieldAdapter {
    std::function<QWidget *(QWidget *parent)> create;
    std::function<QVariant(const QWidget *)> get;          // the value to store (null = nothing entered)
    std::function<void(QWidget *, const QVariant &)> set;  // shows a stored value (null = empty)
    std::function<bool(const QWidget *)> valid;            // the input holds a value of the column
    // Said after the caption when valid() refuses; empty: "输入不正确!".
    QString invalidText;

    // An adapter from a widget class's own value getter and setter:
    // adapt<TMoneyEdit>(&TMoneyEdit::value, &TMoneyEdit::setValue).
    template <typename W, typename V>
    static FieldAdapter adapt(V (W::*getter)() const, void (W::*setter)(V))
    {
        return {[](QWidget *p) -> QWidget * { return new W(p); },
                [getter](const QWidget *w) { return QVariant::fromValue((static_cast<const W *>(w)->*getter)()); },
                [setter](QWidget *w, const QVariant &v) { (static_cast<W *>(w)->*setter)(v.value<std::decay_t<V>>()); },
                {}};
    }
};

// The adapter every field of a kind uses (Custom has none). Replacing the
// amount box everywhere is one call: setDefaultAdapter(FieldKind::Money, ...).
const FieldAdapter &defaultAdapter(FieldKind kind);
void setDefaultAdapter(FieldKind kind, const FieldAdapter &adapter);

// Where a drop-down's entries or a picker's choice come from.
struct Lookup {
    std::function<void(QComboBox *)> fill;
    std::function<bool(QLineEdit *)> pick;

    static Lookup dictionary(int itemId);                 // data dictionary category
    static Lookup staff(int roleKind = -1, bool includeInactive = false);
    static Lookup departments();
    static Lookup partners(int leixingFlag);
    static Lookup items(const QStringList &texts);        // a fixed list
    static Lookup region();                               // region chooser under the box
    static Lookup picker(std::function<bool(QLineEdit *)> pick);
};

// Thrown by a window's writeRecord when the operator declined to go on
// (a question answered no): nothing was written and nothing more is said.
class SaveDeclined : public std::exception {
public:
    const char *what() const noexcept override { return "save declined"; }
};

// Modes in which a field cannot be changed (view mode changes nothing).
enum ReadOnlyIn { Never = 0, InNew = 1, InEdit = 2, Always = 3 };

// One bound input: the column, how it is shown, its caption (the column's
// caption when empty), whether it must be filled, when it is read-only and
// where its choices come from. Built with the helpers of namespace Bind and
// the chained setters, so a declaration reads like a form description.
struct Field {
    QString column;
    FieldKind kind = FieldKind::Text;
    QString caption;
    QString objectName;          // empty: the column name
    bool required = false;
    QString requiredMessage;     // empty: caption + "不能为空!"
    int readOnlyIn = Never;
    Lookup lookup;
    qint64 bit = 0;              // FlagBit
    int span = 1;                // caption + input pairs the field takes in its row
    bool nullWhenInvalid = false; // a value that does not convert is stored as null, not refused
    FieldAdapter adapter;        // Custom

    Field &need(const QString &message = {}) { required = true; requiredMessage = message; return *this; }
    Field &readOnly(int modes = Always) { readOnlyIn = modes; return *this; }
    Field &from(const Lookup &l) { lookup = l; return *this; }
    Field &wide(int pairs) { span = pairs; return *this; }
    Field &named(const QString &name) { objectName = name; return *this; }
    Field &titled(const QString &text) { caption = text; return *this; }
    Field &orNull() { nullWhenInvalid = true; return *this; }
};

namespace Bind {
Field text(const QString &column);
Field memo(const QString &column);
Field integer(const QString &column);
Field money(const QString &column);
Field date(const QString &column);
Field dateTime(const QString &column);
Field check(const QString &column);
Field bit(const QString &column, qint64 bit, const QString &caption);
Field index(const QString &column, const QStringList &items);
Field id(const QString &column, const Lookup &lookup);
Field textCombo(const QString &column, const Lookup &lookup);
Field staff(const QString &column, int roleKind = -1);
Field picker(const QString &column, const Lookup &lookup);
Field picture(const QString &column);
Field custom(const QString &column, const FieldAdapter &adapter);
} // namespace Bind

// Base of the record windows bound to a declared table: the fields are
// declared once and laid out with their caption labels (buddy and
// accessible name); the base loads the record by key, tracks what changed,
// checks required fields and values, saves the changed columns in one
// transaction together with the window's own extra writes, puts the focus
// on the field a check or a service refused, walks the opening list with
// "上一条" / "下一条", follows the modes and CanEditBase, and never saves
// after a failed load.
class TBoundEditor : public TRecordEditor {
    Q_OBJECT
public:
    explicit TBoundEditor(const TableDef &def, QWidget *parent = nullptr);
    ~TBoundEditor() override;

    const TableDef &table() const { return m_def; }

    // Creates the inputs of the fields and lays them out as caption + input
    // pairs, `pairsPerRow` to a row; check boxes carry their caption. The
    // grid goes into `into` (a group box's layout...), else the body. A
    // drop-down whose entries cannot be read is a failed load.
    QGridLayout *addFields(const QVector<Field> &fields, int pairsPerRow = 2, QBoxLayout *into = nullptr);
    // The input bound to a column (null when none) and its caption label.
    QWidget *input(const QString &column) const;
    template <typename W>
    W *input(const QString &column) const { return qobject_cast<W *>(input(column)); }
    QLabel *captionLabel(const QString &column) const;
    const Field *field(const QString &column) const;

    // The window's body above the button row.
    QVBoxLayout *body() const { return m_body; }
    // "保存" (btnSave: saves, and closes when it saved) and "关闭" (btnClose).
    void addSaveCloseButtons();

    // Reads the record; false (the window then never saves) when it cannot
    // be read or no longer exists.
    bool loadRecord(const QVariant &key);
    // Empties the inputs for a new record, showing `defaults`.
    void newRecord(const Record &defaults = {});
    // The record as the inputs show it (the loaded values beneath).
    Record collect() const;
    const std::optional<Record> &loadedRecord() const { return m_loaded; }
    QVariant currentKey() const { return m_loaded ? m_loaded->key() : QVariant(); }
    QStringList changedColumns() const;
    bool isDirty() const { return !changedColumns().isEmpty(); }

    // Checks and saves; shows the outcome. True when saved.
    bool saveRecord();
    // Puts the focus on the input of a column (or an input named so).
    void focusField(const QString &columnOrName);

    // The list column that holds the key, for "上一条" / "下一条".
    void setCursorKeyColumn(int modelColumn) { m_cursorKeyColumn = modelColumn; }
    // Texts shown after a save and when a save failed.
    void setSaveMessages(const QString &saved, const QString &failed = {});
    // Unit name in the error log.
    void setUnitName(const QString &unit) { m_unit = unit; }
    // Procedure and note the error log gives a failed read of the record,
    // and the note of a failed save (the caption when empty).
    void setLogNotes(const QString &loadProc, const QString &loadNote, const QString &saveNote = {})
    {
        m_loadProc = loadProc;
        m_loadNote = loadNote;
        m_saveNote = saveNote;
    }

protected:
    virtual Database database() const;
    // Reads the record; the default reads the declared table by key.
    virtual std::optional<Record> readRecord(const Database &db, const QVariant &key);
    // The window's own rules before saving: throw InputError(message, column).
    virtual void validate(const Record &record) const { Q_UNUSED(record); }
    // Writes the record and returns its key. The default inserts a new
    // record or updates the changed columns, then saveExtra(), all in one
    // transaction.
    virtual QVariant writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current);
    // The window's own writes (lines, pictures...) inside the save's transaction.
    virtual void saveExtra(const Database &db, const QVariant &key) { Q_UNUSED(db); Q_UNUSED(key); }
    virtual void afterLoad(const Record &record) { Q_UNUSED(record); }
    virtual void afterSave(const QVariant &key) { Q_UNUSED(key); }

    void showRecord(const Record &record);
    // Takes the record as stored now (after a collection written elsewhere)
    // without touching the inputs: later saves compare with it.
    void setLoadedRecord(const Record &record) { m_loaded = record; }
    void loadFromCursor() override;
    void modeChanged() override;

private:
    struct Bound {
        Field field;
        FieldAdapter adapter;
        QPointer<QWidget> widget;
        QPointer<QLabel> label;
    };
    const Bound *bound(const QString &column) const;
    // False (with the message shown and the focus set) when an input is refused.
    bool checkInputs(const Record &record);

    const TableDef &m_def;
    QVector<Bound> m_bound;
    std::optional<Record> m_loaded;
    Record m_defaults;
    QVBoxLayout *m_body = nullptr;
    int m_cursorKeyColumn = -1;
    QString m_savedMessage = QStringLiteral("保存成功!");
    QString m_failedMessage;
    QString m_unit;
    QString m_loadProc = QStringLiteral("loadRecord"), m_loadNote = QStringLiteral("读取数据"), m_saveNote;
    bool m_recordFailed = false;   // the record itself could not be read (not a drop-down)
    QString unitName() const { return m_unit.isEmpty() ? objectName() : m_unit; }
};
