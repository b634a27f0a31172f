#pragma once
#include "ui/EnterNavigation.h"
#include "core/ScreenLog.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QVariant>
#include <exception>
#include <functional>

class QAbstractButton;
#include <QAbstractItemView>
class QHBoxLayout;
class QPushButton;

// Modes of a record window: a new record, changing one, or only looking.
enum class EditMode { New = 0, Edit = 1, View = 2 };

// The list a record window walks with "上一条" / "下一条": usually the grid
// of the list screen that opened it.
class RecordCursor {
public:
    virtual ~RecordCursor() = default;
    virtual int count() const = 0;
    virtual int row() const = 0;
    virtual void setRow(int row) = 0;
    // Value of a column of the current row (by model column).
    virtual QVariant value(int column) const = 0;
};

// One step of `by` rows along a record list: at either end the message
// "已到第一条记录!" / "已到最后一条记录!" and false; otherwise the list moves
// and true.
bool StepRecordCursor(RecordCursor *cursor, int by);
// "上一条" is enabled unless the list is at its first row, "下一条" unless at
// its last.
void UpdateStepButtons(const RecordCursor *cursor, QPushButton *prior, QPushButton *next);

// A cursor over a grid view: moving it moves the grid's current row.
class ViewRecordCursor : public RecordCursor {
public:
    explicit ViewRecordCursor(QAbstractItemView *view) : m_view(view) {}
    int count() const override;
    int row() const override;
    void setRow(int row) override;
    QVariant value(int column) const override;

private:
    QPointer<QAbstractItemView> m_view;
};

// Base of the record windows (staff, accounts, regions, departments...):
// the three modes, the caption with "(无权限修改)" when the operator may not
// change basic data (CanEditBase), save buttons that follow the mode,
// inputs that are read-only when viewing, the "上一条" / "下一条" walk over
// the opening list, Enter moving to the next input, and the opening and
// closing log lines.
class TRecordEditor : public QDialog {
    Q_OBJECT
public:
    explicit TRecordEditor(QWidget *parent = nullptr);
    ~TRecordEditor() override;

    EditMode mode() const { return m_mode; }
    void setMode(EditMode mode);

    // Caption: base + newSuffix (new), base + editSuffix (edit with the
    // right), base + "(无权限修改)" (edit without it), base (view).
    void setBaseCaption(const QString &base, const QString &newSuffix = QString(), const QString &editSuffix = QString());
    QString baseCaption() const { return m_base; }

    // True when the window may save: new, or edit with CanEditBase, and
    // everything it shows was read. Document windows answer by their own
    // rights.
    virtual bool canChange() const;

    // Part of the window's data could not be read. The error goes to the
    // day's log, and the first one to the operator; from then on the window
    // never saves (its save buttons stay disabled), so nothing it did not
    // show is written over or deleted.
    void loadFailed(const std::exception &e, const QString &unitName, const QString &procName, const QString &note);
    bool hasLoadFailed() const { return m_loadFailed; }
    // Marks the record as unread (the error already shown) or read again.
    void setLoadFailed(bool failed);
    // Declares a save button (enabled only when canChange()).
    void addSaveButton(QAbstractButton *button);
    // Declares an input that is disabled in view mode.
    void addInput(QWidget *input);
    // Enter in `from` focuses `to` instead of the next input.
    void setEnterTarget(QWidget *from, std::function<QWidget *()> to);

    // The list to walk; the window takes ownership. Shows the two buttons.
    void setRecordCursor(RecordCursor *cursor);
    RecordCursor *recordCursor() const { return m_cursor; }
    QPushButton *btnPrior() const { return m_btnPrior; }
    QPushButton *btnNext() const { return m_btnNext; }
    // A row of buttons holding "上一条" and "下一条"; subclasses add theirs.
    QHBoxLayout *navigationRow() const { return m_navRow; }

    // Writes "进入" + module when shown and "退出" + module when closed.
    void setLogModule(const QString &module) { m_log.setModule(module); }
    // Skips the opening line (a record that could not be loaded).
    void setLogOpening(bool on) { m_log.setLogOpening(on); }

    // "上一条" / "下一条": move the list one row and load it.
    void movePrior();
    void moveNext();
    void updateNavigation();

protected:
    // Loads the record of the cursor's current row; called after a move.
    virtual void loadFromCursor() {}
    // Called whenever the mode or rights change the window's state.
    virtual void modeChanged() {}
    void applyMode();

    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    EditMode m_mode = EditMode::New;
    QString m_base, m_newSuffix, m_editSuffix;
    QList<QPointer<QAbstractButton>> m_saveButtons;
    QList<QPointer<QWidget>> m_inputs;
    EnterNavigation *m_enter = nullptr;
    RecordCursor *m_cursor = nullptr;
    QPushButton *m_btnPrior = nullptr;
    QPushButton *m_btnNext = nullptr;
    QHBoxLayout *m_navRow = nullptr;
    ScreenLog m_log;
    bool m_styled = false;
    bool m_loadFailed = false;
};
