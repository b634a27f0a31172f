/*
 * Moves the focus on a plain Enter or Return key. An event filter on the watched inputs first
 * tries the target that setTarget gave for that input. If there is no target, or it returns no
 * widget, the focus goes to the next enabled, visible widget in the focus chain that accepts tab
 * focus. setTarget installs the filter at once; install adds it to the root's inputs of the
 * watched kinds.
 */
#include "ui/EnterNavigation.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

EnterNavigation::EnterNavigation(QWidget *root) : QObject(root), m_root(root) {}

void EnterNavigation::setTarget(QWidget *from, std::function<QWidget *()> to)
{
    // Calling setTarget again for the same widget replaces its target.
    m_targets.insert(from, std::move(to));
    from->installEventFilter(this);
}

void EnterNavigation::install()
{
    const auto children = m_root->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
            || qobject_cast<QCheckBox *>(w) || m_targets.contains(w)) {
            // Removing before installing leaves a single installation when install is called
            // again.
            w->removeEventFilter(this);
            w->installEventFilter(this);
        }
    }
}

bool EnterNavigation::eventFilter(QObject *obj, QEvent *e)
{
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(obj, e);
    auto *k = static_cast<QKeyEvent *>(e);
    // Enter with any modifier, such as Shift+Enter, passes through untouched.
    if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || k->modifiers() != Qt::NoModifier)
        return QObject::eventFilter(obj, e);
    auto *w = qobject_cast<QWidget *>(obj);
    if (!w) return false;
    if (auto it = m_targets.find(obj); it != m_targets.end()) {
        // A target function returning nullptr falls back to the focus chain.
        if (QWidget *target = it.value()()) {
            target->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    // While a combo box's popup is open, Enter is left to the combo box to choose the entry.
    if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->view() && combo->view()->isVisible()) return false;
    // The next widget in the focus chain that takes focus.
    QWidget *next = w->nextInFocusChain();
    while (next && next != w && (!next->isEnabled() || !next->isVisible() || !(next->focusPolicy() & Qt::TabFocus)))
        next = next->nextInFocusChain();
    if (next && next != w) next->setFocus(Qt::TabFocusReason);
    // Enter is consumed even when no other widget can take the focus.
    return true;
}
