/*
 * Holds the record-window base and the cursor it walks. ViewRecordCursor reads and moves a grid
 * view's current index. StepRecordCursor and UpdateStepButtons move any cursor one step and set
 * the two step buttons. TRecordEditor keeps the mode, caption parts, declared save buttons and
 * inputs, and the load-failed flag. Each setter ends in applyMode, which recomputes the caption
 * and enabled states and then calls modeChanged. The show and done overrides write the log lines,
 * and a step with the buttons loads the new row through loadFromCursor.
 */
#include "ui/RecordEditor.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "ui/FormStyle.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>

// The view is a QPointer, so a destroyed grid reads as 0 rows instead of a dangling pointer.
int ViewRecordCursor::count() const { return m_view && m_view->model() ? m_view->model()->rowCount() : 0; }

int ViewRecordCursor::row() const { return m_view ? m_view->currentIndex().row() : -1; }

void ViewRecordCursor::setRow(int row)
{
    if (!m_view || !m_view->model()) return;
    // Keeps the grid's current column so that changing rows does not jump the cell to column 0.
    // With no current index, column() is -1, which is clamped to 0.
    const int col = qMax(0, m_view->currentIndex().column());
    m_view->setCurrentIndex(m_view->model()->index(row, col));
}

QVariant ViewRecordCursor::value(int column) const
{
    if (!m_view || !m_view->model() || row() < 0) return {};
    return m_view->model()->index(row(), column).data(Qt::EditRole);
}

bool StepRecordCursor(RecordCursor *cursor, int by)
{
    // A zero step returns false with no message and no move.
    if (!cursor || by == 0) return false;
    const int to = cursor->row() + by;
    // From row 0 a step of -1 gives -1 and the first-record message. From row 4 of 5 a step of 1
    // gives 5 > 4 and the last-record message. On an empty list, +1 from row -1 gives 0 > -1, so
    // the last-record message.
    if (to < 0) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("已到第一条记录!"));
        return false;
    }
    if (to > cursor->count() - 1) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("已到最后一条记录!"));
        return false;
    }
    cursor->setRow(to);
    return true;
}

void UpdateStepButtons(const RecordCursor *cursor, QPushButton *prior, QPushButton *next)
{
    const int r = cursor ? cursor->row() : -1;
    const int n = cursor ? cursor->count() : 0;
    // With n = 5, row 0 disables only prior and row 4 disables only next. Row -1, no current row,
    // enables next but not prior.
    if (prior) prior->setEnabled(n > 0 && r > 0);
    if (next) next->setEnabled(n > 0 && r < n - 1);
}

TRecordEditor::TRecordEditor(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_enter = new EnterNavigation(this);
    m_navRow = new QHBoxLayout;
    m_btnPrior = new QPushButton(QStringLiteral("上一条"), this);
    m_btnPrior->setObjectName(QStringLiteral("btnPrior"));
    m_btnNext = new QPushButton(QStringLiteral("下一条"), this);
    m_btnNext->setObjectName(QStringLiteral("btnNext"));
    // The buttons stay hidden until setRecordCursor gives a list to walk. They are not
    // auto-default, so focusing them does not make them the dialog's default button for Enter.
    m_btnPrior->setVisible(false);
    m_btnNext->setVisible(false);
    m_btnPrior->setAutoDefault(false);
    m_btnNext->setAutoDefault(false);
    m_navRow->addWidget(m_btnPrior);
    m_navRow->addWidget(m_btnNext);
    connect(m_btnPrior, &QPushButton::clicked, this, &TRecordEditor::movePrior);
    connect(m_btnNext, &QPushButton::clicked, this, &TRecordEditor::moveNext);
}

// The editor owns the cursor; setRecordCursor also deletes the one it replaces.
TRecordEditor::~TRecordEditor() { delete m_cursor; }

void TRecordEditor::setMode(EditMode mode)
{
    m_mode = mode;
    applyMode();
}

void TRecordEditor::setBaseCaption(const QString &base, const QString &newSuffix, const QString &editSuffix)
{
    m_base = base;
    m_newSuffix = newSuffix;
    m_editSuffix = editSuffix;
    applyMode();
}

void TRecordEditor::setLoadFailed(bool failed)
{
    m_loadFailed = failed;
    applyMode();
}

bool TRecordEditor::canChange() const
{
    // A failed load overrides every mode. In Edit mode the answer depends on CanEditBase, and it
    // is false without DM_data.
    if (m_loadFailed) return false;
    if (m_mode == EditMode::New) return true;
    if (m_mode == EditMode::View) return false;
    return DM_data && DM_data->CanEditBase;
}

void TRecordEditor::loadFailed(const std::exception &e, const QString &unitName, const QString &procName,
                               const QString &note)
{
    if (!m_loadFailed) {
        // Only the first failure goes to ReportError; later ones in the same window are written
        // straight to the day's log.
        ReportError(e, unitName, procName, note);
    } else {
        // One box is enough: a lost connection fails every further read too.
        const auto *db = dynamic_cast<const DbError *>(&e);
        // A DbError supplies its own message and class name; any other exception is logged with
        // its what() text under the class name Exception.
        appendErrorLog(errorLogBlock(QDateTime::currentDateTime(), db ? db->message() : QString::fromUtf8(e.what()),
                                     db ? db->className() : QStringLiteral("Exception"), unitName, procName, note),
                       QDate::currentDate());
    }
    // Setting the flag before applyMode makes canChange false, which disables every declared save
    // button.
    m_loadFailed = true;
    applyMode();
}

void TRecordEditor::addSaveButton(QAbstractButton *button)
{
    m_saveButtons << button;
    applyMode();
}

void TRecordEditor::addInput(QWidget *input)
{
    m_inputs << input;
    applyMode();
}

void TRecordEditor::setEnterTarget(QWidget *from, std::function<QWidget *()> to) { m_enter->setTarget(from, std::move(to)); }

// Passing nullptr deletes the current cursor and hides both step buttons.
void TRecordEditor::setRecordCursor(RecordCursor *cursor)
{
    delete m_cursor;
    m_cursor = cursor;
    m_btnPrior->setVisible(cursor != nullptr);
    m_btnNext->setVisible(cursor != nullptr);
    updateNavigation();
}

void TRecordEditor::updateNavigation()
{
    if (m_cursor) UpdateStepButtons(m_cursor, m_btnPrior, m_btnNext);
}

void TRecordEditor::movePrior()
{
    // When the step is refused nothing is loaded, so the shown record stays.
    if (!StepRecordCursor(m_cursor, -1)) return;
    loadFromCursor();
    updateNavigation();
}

void TRecordEditor::moveNext()
{
    if (!StepRecordCursor(m_cursor, 1)) return;
    loadFromCursor();
    updateNavigation();
}

void TRecordEditor::applyMode()
{
    QString caption = m_base;
    if (m_mode == EditMode::New) caption += m_newSuffix;
    else if (m_mode == EditMode::Edit) caption += canChange() ? m_editSuffix : QStringLiteral("(无权限修改)");
    setWindowTitle(caption);
    // Entries are QPointers, so widgets destroyed since they were declared are skipped. Only View
    // disables inputs; a failed load leaves them enabled while the save buttons stay off.
    for (const auto &b : m_saveButtons)
        if (b) b->setEnabled(canChange());
    for (const auto &w : m_inputs)
        if (w) w->setEnabled(m_mode != EditMode::View);
    // Subclasses hear of every change here, including those made by the setters before the window
    // is shown.
    modeChanged();
}

void TRecordEditor::showEvent(QShowEvent *e)
{
    // The style is applied on the first show only, while the Enter navigation is installed on
    // every show.
    if (!m_styled) InitFormStyle(this);
    m_styled = true;
    m_enter->install();
    // ScreenLog writes the opening line at most once, so later shows add nothing.
    m_log.opened();
    QDialog::showEvent(e);
}

void TRecordEditor::done(int r)
{
    // Accept, reject and closing the window all end in done, so the closing line is written
    // however the window ends.
    m_log.closed();
    QDialog::done(r);
}
