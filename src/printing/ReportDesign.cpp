/*
 * Carries out DesignDocument's edits as QUndoCommand subclasses on the one undo stack m_undo. Each
 * public change method first checks that something would change, then pushes a command, and
 * QUndoStack::push runs that command's redo at once. Every redo and undo calls one of the apply
 * methods, which alone alter the template m_t and emit changed, plus itemAdded or itemRemoved for
 * inserts and removals. Commands with a merge id fold consecutive edits into one undo step,
 * keeping the first before state and the latest after state.
 */
#include "printing/ReportDesign.h"

#include <QUndoCommand>

namespace Report {

namespace {

// Redo inserts the stored copy at ref.index and undo removes that same index; this relies on the
// stack undoing later commands first, so the band holds the same items it held when this command
// ran.
class AddItem : public QUndoCommand {
public:
    AddItem(DesignDocument *doc, const ItemRef &ref, const Item &item)
        : QUndoCommand(QStringLiteral("添加")), m_doc(doc), m_ref(ref), m_item(item) {}
    void redo() override { m_doc->applyInsert(m_ref, m_item); }
    void undo() override { m_doc->applyRemove(m_ref); }

private:
    DesignDocument *m_doc;
    ItemRef m_ref;
    Item m_item;
};

// The inverse of AddItem: the item is copied when the command is made, so undo can put it back at
// its old index.
class RemoveItem : public QUndoCommand {
public:
    RemoveItem(DesignDocument *doc, const ItemRef &ref, const Item &item)
        : QUndoCommand(QStringLiteral("删除")), m_doc(doc), m_ref(ref), m_item(item) {}
    void redo() override { m_doc->applyRemove(m_ref); }
    void undo() override { m_doc->applyInsert(m_ref, m_item); }

private:
    DesignDocument *m_doc;
    ItemRef m_ref;
    Item m_item;
};

class ChangeItem : public QUndoCommand {
public:
    ChangeItem(DesignDocument *doc, const ItemRef &ref, const Item &before, const Item &after, int mergeKey)
        : QUndoCommand(QStringLiteral("修改")), m_doc(doc), m_ref(ref), m_before(before), m_after(after), m_key(mergeKey) {}
    void redo() override { m_doc->applyItem(m_ref, m_after); }
    void undo() override { m_doc->applyItem(m_ref, m_before); }
    // A negative merge key gives -1, which QUndoStack never merges; every keyed change shares id
    // 1, and mergeWith then tells keys and items apart.
    int id() const override { return m_key < 0 ? -1 : 1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        // The cast holds because only ChangeItem reports id 1.
        const auto *o = static_cast<const ChangeItem *>(other);
        if (o->m_key != m_key || !(o->m_ref == m_ref)) return false;
        // Keeps m_before of the first change and takes the newest result, so a whole drag or a run
        // of typing undoes back to where it began.
        m_after = o->m_after;
        return true;
    }

private:
    DesignDocument *m_doc;
    ItemRef m_ref;
    Item m_before, m_after;
    int m_key;
};

class BandHeight : public QUndoCommand {
public:
    BandHeight(DesignDocument *doc, BandKind band, double before, double after)
        : QUndoCommand(QStringLiteral("区域高度")), m_doc(doc), m_band(band), m_before(before), m_after(after) {}
    void redo() override { m_doc->applyBandHeight(m_band, m_after); }
    void undo() override { m_doc->applyBandHeight(m_band, m_before); }
    // Consecutive height edits merge per band; an edit to another band starts a new step.
    int id() const override { return 2; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *o = static_cast<const BandHeight *>(other);
        if (o->m_band != m_band) return false;
        m_after = o->m_after;
        return true;
    }

private:
    DesignDocument *m_doc;
    BandKind m_band;
    double m_before, m_after;
};

class PageSetup : public QUndoCommand {
public:
    PageSetup(DesignDocument *doc, const Template &before, const QSizeF &size, const QMarginsF &margins, const QString &title)
        : QUndoCommand(QStringLiteral("页面设置")), m_doc(doc), m_size0(before.pageSize), m_margins0(before.margins), m_title0(before.title),
          m_size(size), m_margins(margins), m_title(title) {}
    void redo() override { m_doc->applyPage(m_size, m_margins, m_title); }
    void undo() override { m_doc->applyPage(m_size0, m_margins0, m_title0); }
    int id() const override { return 3; }
    // Any two page setups in a row merge, whatever each changed, so size, margin and title edits
    // made one after another undo as one step.
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *o = static_cast<const PageSetup *>(other);
        m_size = o->m_size;
        m_margins = o->m_margins;
        m_title = o->m_title;
        return true;
    }

private:
    DesignDocument *m_doc;
    QSizeF m_size0;
    QMarginsF m_margins0;
    QString m_title0;
    QSizeF m_size;
    QMarginsF m_margins;
    QString m_title;
};

} // namespace

DesignDocument::DesignDocument(const Template &t, QObject *parent) : QObject(parent), m_t(t) {}

const Item *DesignDocument::item(const ItemRef &ref) const
{
    if (!ref.isValid()) return nullptr;
    const auto &items = m_t.band(ref.band).items;
    // An index past the end gives nullptr, just like an invalid reference.
    return ref.index < items.size() ? &items[ref.index] : nullptr;
}

ItemRef DesignDocument::addItem(BandKind band, const Item &item)
{
    // New items always go at the end of the band, so the reference is the band's current item
    // count; the push inserts the item at once.
    const ItemRef ref{band, int(m_t.band(band).items.size())};
    m_undo.push(new AddItem(this, ref, item));
    return ref;
}

void DesignDocument::removeItem(const ItemRef &ref)
{
    // Nothing is pushed for a reference that names no item.
    if (const Item *it = item(ref)) m_undo.push(new RemoveItem(this, ref, *it));
}

void DesignDocument::changeItem(const ItemRef &ref, const Item &after, int mergeKey)
{
    const Item *it = item(ref);
    // An edit that leaves the item equal to its current value adds no undo step.
    if (!it || *it == after) return;
    m_undo.push(new ChangeItem(this, ref, *it, after, mergeKey));
}

void DesignDocument::setBandHeight(BandKind band, double height)
{
    const double before = m_t.band(band).height;
    // Adding 1 to both sides makes qFuzzyCompare usable near zero: with 0 and 0 it compares 1 with
    // 1 and treats them as equal.
    if (qFuzzyCompare(before + 1, height + 1)) return;
    m_undo.push(new BandHeight(this, band, before, height));
}

void DesignDocument::setPage(const QSizeF &size, const QMarginsF &margins)
{
    if (size == m_t.pageSize && margins == m_t.margins) return;
    // The current title goes into the command, and setTitle below passes the current page, so each
    // PageSetup records all three values.
    m_undo.push(new PageSetup(this, m_t, size, margins, m_t.title));
}

void DesignDocument::setTitle(const QString &title)
{
    if (title == m_t.title) return;
    m_undo.push(new PageSetup(this, m_t, m_t.pageSize, m_t.margins, title));
}

void DesignDocument::applyItem(const ItemRef &ref, const Item &item)
{
    // Callers must pass an index in range; there is no check here.
    m_t.band(ref.band).items[ref.index] = item;
    emit changed();
}

void DesignDocument::applyInsert(const ItemRef &ref, const Item &item)
{
    m_t.band(ref.band).items.insert(ref.index, item);
    emit changed();
    // Undoing a removal also comes through here, so itemAdded fires for a restored item too.
    emit itemAdded(ref);
}

void DesignDocument::applyRemove(const ItemRef &ref)
{
    m_t.band(ref.band).items.removeAt(ref.index);
    emit changed();
    // itemRemoved lets listeners adjust references, since later items in the band have each moved
    // down by one index.
    emit itemRemoved(ref);
}

void DesignDocument::applyBandHeight(BandKind band, double height)
{
    m_t.band(band).height = height;
    emit changed();
}

void DesignDocument::applyPage(const QSizeF &size, const QMarginsF &margins, const QString &title)
{
    m_t.pageSize = size;
    m_t.margins = margins;
    m_t.title = title;
    emit changed();
}

} // namespace Report
