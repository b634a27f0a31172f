/*
 * Binds table columns to input widgets and loads, shows, checks and saves one record through them.
 * Each FieldKind maps to a FieldAdapter (create, get, set, an optional validity check and its
 * message) held in one shared table; the Bind helpers describe fields, and a Lookup either fills a
 * combo or opens a chooser on double click. addFields builds the widgets into label and input
 * pairs and keeps a Bound for each field. loadRecord and newRecord keep the base record in
 * m_loaded or m_defaults and show it; saveRecord collects the widgets over that base, checks the
 * inputs, writes inside a transaction and then reads back what was stored.
 */
#include "ui/BoundEditor.h"
#include "ui/Combos.h"
#include "core/CommonServices.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "settings/RegionScreens.h"
#include "ui/MaskDateEdit.h"
#include "ui/MoneyEdit.h"
#include "ui/SaveFailed.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QBoxLayout>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Dates before this are the old system's "no date".
const QDate kFirstDate(1901, 1, 2);

// Unchecked casts: every adapter relies on being given the widget that its own create built.
template <typename W>
const W *as(const QWidget *w) { return static_cast<const W *>(w); }
template <typename W>
W *as(QWidget *w) { return static_cast<W *>(w); }

// The validator is added only when a pattern is given, and the edit owns it.
QWidget *lineEdit(QWidget *p, const QString &pattern = {})
{
    auto *e = new QLineEdit(p);
    if (!pattern.isEmpty()) e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    return e;
}

QHash<int, FieldAdapter> makeAdapters()
{
    QHash<int, FieldAdapter> a;
    a[int(FieldKind::Text)] = {
        [](QWidget *p) { return lineEdit(p); },
        [](const QWidget *w) { return QVariant(as<QLineEdit>(w)->text().trimmed()); },
        [](QWidget *w, const QVariant &v) { as<QLineEdit>(w)->setText(v.toString().trimmed()); }, {}};
    // Pickers read and write trimmed text exactly like text boxes; only their Lookup adds the
    // chooser.
    a[int(FieldKind::Picker)] = a[int(FieldKind::Text)];
    a[int(FieldKind::Memo)] = {
        [](QWidget *p) -> QWidget * { auto *e = new QPlainTextEdit(p); e->setFixedHeight(54); return e; },
        [](const QWidget *w) { return QVariant(as<QPlainTextEdit>(w)->toPlainText().trimmed()); },
        [](QWidget *w, const QVariant &v) { as<QPlainTextEdit>(w)->setPlainText(v.toString().trimmed()); }, {}};
    // The pattern lets through a lone "-" while typing; get reads it as null, and valid rejects it
    // while accepting a blank box.
    a[int(FieldKind::Integer)] = {
        [](QWidget *p) { return lineEdit(p, QStringLiteral("-?[0-9]*")); },
        [](const QWidget *w) {
            bool ok = false;
            const qint64 n = as<QLineEdit>(w)->text().trimmed().toLongLong(&ok);
            return ok ? QVariant(n) : QVariant();
        },
        [](QWidget *w, const QVariant &v) { as<QLineEdit>(w)->setText(v.isNull() ? QString() : QString::number(v.toLongLong())); },
        [](const QWidget *w) {
            const QString t = as<QLineEdit>(w)->text().trimmed();
            bool ok = t.isEmpty();
            if (!ok) t.toLongLong(&ok);
            return ok;
        }};
    // The amount box of every screen.
    a[int(FieldKind::Money)] = {
        [](QWidget *p) -> QWidget * { return new TMoneyEdit(p); },
        [](const QWidget *w) {
            // An empty money box reads as null, and setting null empties it.
            const auto m = as<TMoneyEdit>(w)->value();
            return m ? QVariant::fromValue(*m) : QVariant();
        },
        [](QWidget *w, const QVariant &v) {
            as<TMoneyEdit>(w)->setValue(v.isNull() ? std::nullopt : std::optional<Money>(Money::fromVariant(v)));
        },
        [](const QWidget *w) { return as<TMoneyEdit>(w)->isValid(); },
        QStringLiteral("不是有效的金额!")};
    a[int(FieldKind::Date)] = {
        [](QWidget *p) -> QWidget * { return new TMaskDateEdit(p); },
        [](const QWidget *w) {
            // Dates before kFirstDate, and invalid ones, read as null, so an old "no date" value
            // comes back as null.
            const QDate d = as<TMaskDateEdit>(w)->date();
            return d.isValid() && d >= kFirstDate ? QVariant(d) : QVariant();
        },
        [](QWidget *w, const QVariant &v) {
            const QDate d = Sql::toDate(v);
            as<TMaskDateEdit>(w)->setDate(d.isValid() && d >= kFirstDate ? d : QDate());
        },
        [](const QWidget *w) {
            // Blank, the "0000-00-00" to type over, or a real date.
            QString digits = as<TMaskDateEdit>(w)->text();
            digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
            // All zeros counts as blank; a partly typed value that is not a full date fails.
            return digits.isEmpty() || digits == QLatin1String("00000000") || as<TMaskDateEdit>(w)->hasDate();
        }};
    a[int(FieldKind::DateTime)] = {
        [](QWidget *p) -> QWidget * {
            // The lowest time stands for "no time" and shows blank.
            auto *e = new QDateTimeEdit(p);
            e->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm"));
            e->setCalendarPopup(true);
            e->setMinimumDateTime(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
            e->setSpecialValueText(QStringLiteral(" "));
            // Starting at the minimum shows the special blank text until a real value is set.
            e->setDateTime(e->minimumDateTime());
            return e;
        },
        [](const QWidget *w) {
            const auto *e = as<QDateTimeEdit>(w);
            const QDateTime dt = e->dateTime();
            // Only a time strictly after the minimum counts; the minimum itself reads as null.
            return dt.isValid() && dt > e->minimumDateTime() ? QVariant(dt) : QVariant();
        },
        [](QWidget *w, const QVariant &v) {
            auto *e = as<QDateTimeEdit>(w);
            const QDateTime dt = Sql::toDateTime(v);
            // Stored values before kFirstDate, and invalid ones, show as the blank minimum.
            e->setDateTime(dt.isValid() && dt.date() >= kFirstDate ? dt : e->minimumDateTime());
        }, {}};
    a[int(FieldKind::Check)] = {
        [](QWidget *p) -> QWidget * { return new QCheckBox(p); },
        [](const QWidget *w) { return QVariant(as<QCheckBox>(w)->isChecked() ? 1 : 0); },
        [](QWidget *w, const QVariant &v) { as<QCheckBox>(w)->setChecked(v.toLongLong() != 0); }, {}};
    // Reads and shows whether the bit is set; the editor merges the bits.
    a[int(FieldKind::FlagBit)] = {
        [](QWidget *p) -> QWidget * { return new QCheckBox(p); },
        [](const QWidget *w) { return QVariant(as<QCheckBox>(w)->isChecked()); },
        [](QWidget *w, const QVariant &v) { as<QCheckBox>(w)->setChecked(v.toBool()); }, {}};
    a[int(FieldKind::IndexCombo)] = {
        [](QWidget *p) -> QWidget * { return new QComboBox(p); },
        [](const QWidget *w) {
            const int i = as<QComboBox>(w)->currentIndex();
            return i < 0 ? QVariant() : QVariant(i);
        },
        [](QWidget *w, const QVariant &v) {
            auto *c = as<QComboBox>(w);
            const int i = v.isNull() ? -1 : v.toInt();
            // A null or out-of-range index selects the first item, and nothing only when the list
            // is empty; e.g. 5 with three items selects 0.
            c->setCurrentIndex(i >= 0 && i < c->count() ? i : (c->count() > 0 ? 0 : -1));
        }, {}};
    a[int(FieldKind::IdCombo)] = {
        [](QWidget *p) -> QWidget * { return new QComboBox(p); },
        [](const QWidget *w) {
            // A negative id from the combo means no choice and reads as null.
            const int id = ComboSelectedId(as<QComboBox>(w));
            return id < 0 ? QVariant() : QVariant(id);
        },
        [](QWidget *w, const QVariant &v) {
            auto *c = as<QComboBox>(w);
            c->setCurrentIndex(v.isNull() ? -1 : ComboIndexOfId(c, v.toInt()));
        }, {}};
    a[int(FieldKind::TextCombo)] = {
        [](QWidget *p) -> QWidget * { return new QComboBox(p); },
        [](const QWidget *w) { return QVariant(as<QComboBox>(w)->currentText().trimmed()); },
        [](QWidget *w, const QVariant &v) {
            // A stored text the list does not offer (any more) is kept, not lost.
            auto *c = as<QComboBox>(w);
            const QString text = v.toString().trimmed();
            int i = c->findText(text);
            // An empty stored text with no matching item leaves the combo unselected.
            if (i < 0 && !text.isEmpty()) {
                c->addItem(text);
                i = c->count() - 1;
            }
            c->setCurrentIndex(i);
        }, {}};
    a[int(FieldKind::StaffCombo)] = {
        [](QWidget *p) -> QWidget * { return new QComboBox(p); },
        [](const QWidget *w) {
            const auto *c = as<QComboBox>(w);
            // Reads the staff code from its item role; no selection or an empty code gives null.
            const QString code = c->currentIndex() < 0 ? QString() : c->currentData(ComboRole::StaffCode).toString();
            return code.isEmpty() ? QVariant() : QVariant(code);
        },
        [](QWidget *w, const QVariant &v) { ComboSelectByCode(as<QComboBox>(w), v.toString().trimmed()); }, {}};
    a[int(FieldKind::Picture)] = {
        [](QWidget *p) -> QWidget * {
            auto *l = new QLabel(p);
            l->setMinimumSize(160, 120);
            l->setFrameShape(QFrame::StyledPanel);
            l->setAlignment(Qt::AlignCenter);
            return l;
        },
        [](const QWidget *w) {
            // The original bytes live in the "picture" property, because the label only holds a
            // scaled pixmap.
            const QByteArray bytes = w->property("picture").toByteArray();
            return bytes.isEmpty() ? QVariant() : QVariant(bytes);
        },
        [](QWidget *w, const QVariant &v) {
            auto *l = as<QLabel>(w);
            const QByteArray bytes = v.toByteArray();
            l->setProperty("picture", bytes);
            QPixmap pm;
            // Bytes that do not decode are still kept in the property and saved back, but the
            // label shows nothing.
            if (!bytes.isEmpty() && pm.loadFromData(bytes))
                l->setPixmap(pm.scaled(l->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            else
                l->clear();
        }, {}};
    return a;
}

// Built once on first use. setDefaultAdapter changes this table, while addFields copies an adapter
// into each Bound, so a change reaches only fields bound afterwards.
QHash<int, FieldAdapter> &adapters()
{
    static QHash<int, FieldAdapter> a = makeAdapters();
    return a;
}

// A double click in a picker box opens its chooser.
class PickOnDoubleClick : public QObject {
public:
    // Parented to the edit, so the filter goes away with it.
    PickOnDoubleClick(QLineEdit *edit, std::function<bool(QLineEdit *)> pick) : QObject(edit), m_pick(std::move(pick)) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick) {
            auto *edit = static_cast<QLineEdit *>(o);
            if (edit->isEnabled() && !edit->isReadOnly()) m_pick(edit);
            // The double click is consumed even on a disabled or read-only box, and the chooser's
            // result is ignored.
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<bool(QLineEdit *)> m_pick;
};

Field make(const QString &column, FieldKind kind)
{
    Field f;
    f.column = column;
    f.kind = kind;
    return f;
}

// Check kinds put the caption on the box itself and get no separate label.
bool isCheck(FieldKind k) { return k == FieldKind::Check || k == FieldKind::FlagBit; }

// "姓    名" → "姓名": captions are padded for the layout only.
QString plainCaption(const QString &caption)
{
    QString out = caption;
    out.remove(QLatin1Char(' '));
    return out;
}

} // namespace

// A kind missing from the table gets an empty adapter; Custom fields take their own adapter in
// addFields instead.
const FieldAdapter &defaultAdapter(FieldKind kind)
{
    static const FieldAdapter none;
    const auto it = adapters().constFind(int(kind));
    return it == adapters().constEnd() ? none : *it;
}

void setDefaultAdapter(FieldKind kind, const FieldAdapter &adapter) { adapters()[int(kind)] = adapter; }

Lookup Lookup::dictionary(int itemId) { return {[itemId](QComboBox *c) { LoadDictionaryCombo(c, itemId); }, {}}; }
Lookup Lookup::staff(int roleKind, bool includeInactive)
{
    return {[=](QComboBox *c) { LoadStaffCombo(c, roleKind, {}, false, includeInactive); }, {}};
}
Lookup Lookup::departments() { return {[](QComboBox *c) { LoadLookupCombo(c, 2); }, {}}; }
Lookup Lookup::partners(int leixingFlag)
{
    return {[leixingFlag](QComboBox *c) {
                LookupFilter f;
                f.leixingFlag = leixingFlag;
                LoadLookupCombo(c, 1, {}, f);
            },
            {}};
}
Lookup Lookup::items(const QStringList &texts) { return {[texts](QComboBox *c) { c->addItems(texts); }, {}}; }
// The region chooser is opened from a picker box, not filled into a combo.
Lookup Lookup::region() { return {{}, [](QLineEdit *e) { return PickRegion(e); }}; }
Lookup Lookup::picker(std::function<bool(QLineEdit *)> pick) { return {{}, std::move(pick)}; }

namespace Bind {
Field text(const QString &column) { return make(column, FieldKind::Text); }
Field memo(const QString &column) { return make(column, FieldKind::Memo); }
Field integer(const QString &column) { return make(column, FieldKind::Integer); }
Field money(const QString &column) { return make(column, FieldKind::Money); }
Field date(const QString &column) { return make(column, FieldKind::Date); }
Field dateTime(const QString &column) { return make(column, FieldKind::DateTime); }
Field check(const QString &column) { return make(column, FieldKind::Check); }
// The caption is stored with the bit because the check box shows it as its text.
Field bit(const QString &column, qint64 bit, const QString &caption)
{
    Field f = make(column, FieldKind::FlagBit);
    f.bit = bit;
    f.caption = caption;
    return f;
}
// The only combo that keeps its first item selected after filling; the other combos start
// unselected.
Field index(const QString &column, const QStringList &items) { return make(column, FieldKind::IndexCombo).from(Lookup::items(items)); }
Field id(const QString &column, const Lookup &lookup) { return make(column, FieldKind::IdCombo).from(lookup); }
Field textCombo(const QString &column, const Lookup &lookup) { return make(column, FieldKind::TextCombo).from(lookup); }
Field staff(const QString &column, int roleKind) { return make(column, FieldKind::StaffCombo).from(Lookup::staff(roleKind)); }
Field picker(const QString &column, const Lookup &lookup) { return make(column, FieldKind::Picker).from(lookup); }
Field picture(const QString &column) { return make(column, FieldKind::Picture); }
Field custom(const QString &column, const FieldAdapter &adapter)
{
    Field f = make(column, FieldKind::Custom);
    f.adapter = adapter;
    return f;
}
} // namespace Bind

// The field body sits above the navigation row and takes the stretch; the default base record is
// an empty record of the table.
TBoundEditor::TBoundEditor(const TableDef &def, QWidget *parent) : TRecordEditor(parent), m_def(def)
{
    auto *main = new QVBoxLayout(this);
    m_body = new QVBoxLayout;
    main->addLayout(m_body, 1);
    main->addLayout(navigationRow());
    m_loaded.reset();
    m_defaults = Record(&m_def);
}

TBoundEditor::~TBoundEditor() = default;

// Lays fields out in pairs per row, each pair using two grid columns: the label at col*2 and the
// input spanning span*2-1 columns after it.
QGridLayout *TBoundEditor::addFields(const QVector<Field> &fields, int pairsPerRow, QBoxLayout *into)
{
    auto *grid = new QGridLayout;
    int row = 0, col = 0;
    for (const Field &f : fields) {
        // The column must exist in the table definition; its name and caption serve as the
        // defaults below.
        const ColumnDef &c = m_def.require(f.column);
        Bound b;
        b.field = f;
        b.adapter = f.kind == FieldKind::Custom ? f.adapter : defaultAdapter(f.kind);
        QWidget *w = b.adapter.create(this);
        w->setObjectName(f.objectName.isEmpty() ? c.name : f.objectName);
        // The caption comes from the field first, then from the column's caption, then from its
        // name; it is stored back so the messages use it.
        const QString caption = !f.caption.isEmpty() ? f.caption : !c.caption.isEmpty() ? c.caption : c.name;
        b.field.caption = caption;
        // Text boxes take their maximum length from the table definition when it is set.
        if (auto *e = qobject_cast<QLineEdit *>(w); e && m_def.maxLength(c.name) > 0) e->setMaxLength(m_def.maxLength(c.name));
        if (auto *money = qobject_cast<TMoneyEdit *>(w)) money->setCaption(plainCaption(caption));
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && f.lookup.fill) {
            try {
                f.lookup.fill(combo);
            } catch (const std::exception &e) {
                // Saving would write the drop-down's column as empty.
                loadFailed(e, unitName(), QStringLiteral("FormShow"), QStringLiteral("读取") + plainCaption(caption));
            }
            // Starts with nothing chosen, so a new or shown record decides the selection.
            if (f.kind != FieldKind::IndexCombo) combo->setCurrentIndex(-1);
        }
        if (auto *e = qobject_cast<QLineEdit *>(w); e && f.lookup.pick) e->installEventFilter(new PickOnDoubleClick(e, f.lookup.pick));
        w->setAccessibleName(plainCaption(caption));

        // The span is held to 1..pairsPerRow and wraps when it does not fit; with two pairs, a
        // span-2 field after a span-1 one moves to the next row at column 0.
        const int span = qBound(1, f.span, pairsPerRow);
        if (col + span > pairsPerRow) {
            ++row;
            col = 0;
        }
        if (auto *box = qobject_cast<QCheckBox *>(w); box && isCheck(f.kind)) {
            box->setText(caption);
            // A check box takes the whole pair width and has no label, so captionLabel returns
            // null for it.
            grid->addWidget(w, row, col * 2, 1, span * 2);
        } else {
            auto *label = new QLabel(caption, this);
            label->setObjectName(QStringLiteral("lbl") + w->objectName());
            label->setBuddy(w);
            b.label = label;
            grid->addWidget(label, row, col * 2);
            grid->addWidget(w, row, col * 2 + 1, 1, span * 2 - 1);
        }
        col += span;
        b.widget = w;
        m_bound.push_back(b);
        addInput(w);
    }
    (into ? into : m_body)->addLayout(grid);
    return grid;
}

// Matches the column name regardless of case, or the widget's exact object name; the first Bound
// that matches wins.
const TBoundEditor::Bound *TBoundEditor::bound(const QString &column) const
{
    for (const Bound &b : m_bound)
        if (b.field.column.compare(column, Qt::CaseInsensitive) == 0 || (b.widget && b.widget->objectName() == column)) return &b;
    return nullptr;
}

QWidget *TBoundEditor::input(const QString &column) const
{
    const Bound *b = bound(column);
    return b ? b->widget.data() : nullptr;
}

QLabel *TBoundEditor::captionLabel(const QString &column) const
{
    const Bound *b = bound(column);
    return b ? b->label.data() : nullptr;
}

const Field *TBoundEditor::field(const QString &column) const
{
    const Bound *b = bound(column);
    return b ? &b->field : nullptr;
}

void TBoundEditor::addSaveCloseButtons()
{
    auto *row = navigationRow();
    row->addStretch();
    auto *save = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    auto *close = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    row->addWidget(save);
    row->addWidget(close);
    addSaveButton(save);
    // The dialog closes only after a successful save.
    connect(save, &QPushButton::clicked, this, [this] {
        if (saveRecord()) accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty saved message shows nothing; an empty failed message leaves the standard failure report
// in use.
void TBoundEditor::setSaveMessages(const QString &saved, const QString &failed)
{
    m_savedMessage = saved;
    m_failedMessage = failed;
}

Database TBoundEditor::database() const { return appDatabase(); }

std::optional<Record> TBoundEditor::readRecord(const Database &db, const QVariant &key)
{
    return RecordStore(db, m_def).load(key);
}

QVariant TBoundEditor::writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current)
{
    const RecordStore store(db, m_def);
    // The update or insert and saveExtra commit together under one guard.
    TransactionGuard tx(db);
    QVariant key;
    // A loaded record is updated column by column from its differences; otherwise a new one is
    // inserted and its key returned.
    if (loaded) {
        store.updateChanged(*loaded, current);
        key = loaded->key();
    } else {
        key = store.insert(current);
    }
    saveExtra(db, key);
    tx.commit();
    return key;
}

bool TBoundEditor::loadRecord(const QVariant &key)
{
    // A drop-down or list that could not be read keeps the window from
    // saving, whatever record it shows.
    const bool othersFailed = hasLoadFailed() && !m_recordFailed;
    // m_recordFailed keeps this record's own failure apart from other load failures, so a later
    // good load clears only its own part.
    std::optional<Record> r;
    try {
        r = readRecord(database(), key);
    } catch (const std::exception &e) {
        loadFailed(e, unitName(), m_loadProc, m_loadNote);
    }
    // A read that throws or finds nothing leaves no base record, marks the window failed and turns
    // off the opening log.
    if (!r) {
        m_loaded.reset();
        m_recordFailed = true;
        setLoadFailed(true);
        setLogOpening(false);
        return false;
    }
    m_loaded = r;
    showRecord(*r);
    m_recordFailed = false;
    // Failures of other lists and drop-downs stay in force after a good load.
    setLoadFailed(othersFailed);
    afterLoad(*r);
    return true;
}

void TBoundEditor::newRecord(const Record &defaults)
{
    const bool othersFailed = hasLoadFailed() && !m_recordFailed;
    m_loaded.reset();
    // An invalid defaults record is replaced by an empty record of the table.
    m_defaults = defaults.isValid() ? defaults : Record(&m_def);
    showRecord(m_defaults);
    m_recordFailed = false;
    setLoadFailed(othersFailed);
    setMode(EditMode::New);
}

void TBoundEditor::showRecord(const Record &record)
{
    for (const Bound &b : m_bound) {
        if (!b.widget) continue;
        const QVariant v = record.value(b.field.column);
        // A FlagBit shows checked only when every bit of its mask is set; e.g. mask 6 with value 4
        // gives 4 & 6 = 4, so it stays unchecked.
        if (b.field.kind == FieldKind::FlagBit) b.adapter.set(b.widget, (v.toLongLong() & b.field.bit) == b.field.bit);
        else b.adapter.set(b.widget, v);
    }
}

Record TBoundEditor::collect() const
{
    // Starting from the base record keeps the columns that have no widget.
    Record r = m_loaded ? *m_loaded : m_defaults;
    for (const Bound &b : m_bound) {
        if (!b.widget) continue;
        if (b.field.kind == FieldKind::FlagBit) {
            const qint64 bits = r.value(b.field.column).toLongLong();
            // Sets or clears only this field's bits and keeps the others; e.g. value 9 with mask 2
            // checked becomes 11, and value 9 with mask 8 unchecked becomes 1.
            r.setValue(b.field.column, b.adapter.get(b.widget).toBool() ? (bits | b.field.bit) : (bits & ~b.field.bit));
        } else {
            r.setValue(b.field.column, b.adapter.get(b.widget));
        }
    }
    return r;
}

QStringList TBoundEditor::changedColumns() const
{
    const Record now = collect();
    // Differences are taken against the loaded record, or against the defaults for a new one.
    return m_loaded ? now.changedFrom(*m_loaded) : now.changedFrom(m_defaults);
}

void TBoundEditor::focusField(const QString &columnOrName)
{
    QWidget *w = input(columnOrName);
    // Falls back to any child with that object name, so unbound widgets can take the focus too.
    if (!w) w = findChild<QWidget *>(columnOrName);
    if (!w) return;
    w->setFocus(Qt::OtherFocusReason);
    if (auto *e = qobject_cast<QLineEdit *>(w)) e->selectAll();
}

bool TBoundEditor::checkInputs(const Record &record)
{
    for (const Bound &b : m_bound) {
        if (!b.widget) continue;
        const QString caption = plainCaption(b.field.caption);
        // A field marked nullWhenInvalid skips this check, and its bad input simply reads as null.
        // Fields are checked in binding order and the first failure stops the check.
        if (b.adapter.valid && !b.field.nullWhenInvalid && !b.adapter.valid(b.widget)) {
            ShowInfo(caption + (b.adapter.invalidText.isEmpty() ? QStringLiteral("输入不正确!") : b.adapter.invalidText), this);
            focusField(b.field.column);
            return false;
        }
        if (b.field.required) {
            const QVariant v = record.value(b.field.column);
            // Null or blank text fails, while a value such as 0 passes.
            if (v.isNull() || v.toString().trimmed().isEmpty()) {
                ShowInfo(b.field.requiredMessage.isEmpty() ? caption + QStringLiteral("不能为空!") : b.field.requiredMessage, this);
                focusField(b.field.column);
                return false;
            }
        }
    }
    try {
        // The subclass rule runs only after every field check has passed.
        validate(record);
    } catch (const InputError &e) {
        ShowInfo(e.message(), this);
        focusField(e.field());
        return false;
    }
    return true;
}

bool TBoundEditor::saveRecord()
{
    // Without the right to change, nothing is collected or written.
    if (!canChange()) return false;
    const Record current = collect();
    if (!checkInputs(current)) return false;
    const Database db = database();
    QVariant key;
    try {
        key = writeRecord(db, m_loaded, current);
    } catch (const SaveDeclined &) {
        return false;
    } catch (const InputError &e) {
        ShowInfo(e.message(), this);
        focusField(e.field());
        return false;
    } catch (const ColumnTooLong &e) {
        // The column name is shown as its caption when the column is bound.
        const Bound *b = bound(e.column());
        ShowInfo(ColumnTooLong::messageFor(b ? plainCaption(b->field.caption) : e.column(), e.maxLength()), this);
        focusField(e.column());
        return false;
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        return false;
    } catch (const std::exception &e) {
        const QString unit = unitName();
        const QString note = m_saveNote.isEmpty() ? windowTitle() : m_saveNote;
        // Without a failed message the standard report is used; with one, the error is logged,
        // with the database message and class when it is a DbError, and only the short message is
        // shown.
        if (m_failedMessage.isEmpty()) {
            ReportSaveFailed(e, unit, QStringLiteral("btnSaveClick"), note, this);
        } else {
            const auto *dbe = dynamic_cast<const DbError *>(&e);
            appendErrorLog(errorLogBlock(QDateTime::currentDateTime(), dbe ? dbe->message() : QString::fromUtf8(e.what()),
                                         dbe ? dbe->className() : QStringLiteral("Exception"), unit,
                                         QStringLiteral("btnSaveClick"), note),
                           QDate::currentDate());
            ShowInfo(m_failedMessage, this);
        }
        return false;
    }
    // What is stored now is what later saves compare with.
    try {
        if (auto r = readRecord(db, key)) {
            m_loaded = r;
            showRecord(*r);
        }
    } catch (const std::exception &) {
        // When the read-back fails, the collected record with its new key becomes the base, so the
        // next save updates it instead of inserting again.
        Record saved = current;
        saved.setValue(m_def.key(), key);
        m_loaded = saved;
    }
    // A saved new record switches the window to editing it.
    if (mode() == EditMode::New) setMode(EditMode::Edit);
    afterSave(key);
    if (!m_savedMessage.isEmpty()) ShowInfo(m_savedMessage, this);
    return true;
}

void TBoundEditor::loadFromCursor()
{
    RecordCursor *c = recordCursor();
    // Needs a cursor and a non-negative key column; without them nothing is loaded.
    if (!c || m_cursorKeyColumn < 0) return;
    loadRecord(c->value(m_cursorKeyColumn));
}

void TBoundEditor::modeChanged()
{
    // View mode leaves every widget as it is; in New and Edit, readOnlyIn holds the InNew and
    // InEdit bits that lock a field.
    const int bit = mode() == EditMode::New ? InNew : mode() == EditMode::Edit ? InEdit : 0;
    for (const Bound &b : m_bound) {
        if (!b.widget || mode() == EditMode::View) continue;
        const bool ro = (b.field.readOnlyIn & bit) != 0;
        // Text boxes become read-only, so their text can still be selected; other widgets are
        // disabled instead.
        if (auto *e = qobject_cast<QLineEdit *>(b.widget)) e->setReadOnly(ro);
        else if (auto *m = qobject_cast<QPlainTextEdit *>(b.widget)) m->setReadOnly(ro);
        else b.widget->setEnabled(!ro);
    }
}
