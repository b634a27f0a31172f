#pragma once
#include "printing/ReportTemplate.h"

#include <QObject>
#include <QUndoStack>

// A template being designed: every change is an undoable command on one
// undo stack, so the designer's undo and redo cover adding, deleting,
// moving, resizing, property edits, band heights and the page. No widgets.
namespace Report {

struct ItemRef {
    BandKind band = BandKind::Header;
    int index = -1;
    bool isValid() const { return index >= 0; }
    bool operator==(const ItemRef &) const = default;
};

class DesignDocument : public QObject {
    Q_OBJECT
public:
    explicit DesignDocument(const Template &t, QObject *parent = nullptr);

    const Template &layout() const { return m_t; }
    QUndoStack *undoStack() { return &m_undo; }
    bool isModified() const { return !m_undo.isClean(); }
    void setSaved() { m_undo.setClean(); }

    const Item *item(const ItemRef &ref) const;

    // Commands (each one step of undo).
    ItemRef addItem(BandKind band, const Item &item);
    void removeItem(const ItemRef &ref);
    // Replaces an item (move, resize, any property). Consecutive changes of
    // the same item with the same `mergeKey` (a drag, typing in a box)
    // merge into one step.
    void changeItem(const ItemRef &ref, const Item &item, int mergeKey = -1);
    void setBandHeight(BandKind band, double height);
    void setPage(const QSizeF &size, const QMarginsF &margins);
    void setTitle(const QString &title);

    // Used by the commands.
    void applyItem(const ItemRef &ref, const Item &item);
    void applyInsert(const ItemRef &ref, const Item &item);
    void applyRemove(const ItemRef &ref);
    void applyBandHeight(BandKind band, double height);
    void applyPage(const QSizeF &size, const QMarginsF &margins, const QString &title);

signals:
    // The layout changed (by a command, an undo or a redo).
    void changed();
    // An item was added (select it) or removed.
    void itemAdded(const Report::ItemRef &ref);
    void itemRemoved(const Report::ItemRef &ref);

private:
    Template m_t;
    QUndoStack m_undo;
};

} // namespace Report
