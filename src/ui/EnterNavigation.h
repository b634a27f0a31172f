#pragma once
#include <QHash>
#include <QObject>
#include <functional>

class QWidget;

// Enter in an input moves the focus to the next input (memo boxes keep
// their Enter); single inputs may name another target instead.
class EnterNavigation : public QObject {
public:
    explicit EnterNavigation(QWidget *root);
    // Watches the root's line edits, drop-downs, spin and date boxes, check
    // boxes and every input with a target. Call again after adding inputs.
    void install();
    void setTarget(QWidget *from, std::function<QWidget *()> to);

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    QWidget *m_root;
    QHash<QObject *, std::function<QWidget *()>> m_targets;
};
