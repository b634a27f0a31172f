/*
 * Lists the rows of a query held in DM_data and lets the operator take one, with the result passed
 * back through DM_data rather than through return values. ShowPickDialog stores the query, its
 * binds and the key and text field names, clears PickText and PickKey, and runs the dialog
 * modally. The constructor calls refresh, which runs the query and lists each row as text, a
 * space, then key. Double click, Enter or Esc call takeSelected, which splits the line at its
 * first space into PickText and PickKey and accepts. ShowPickDialog reports a take by PickText
 * being non-empty.
 */
#include "ui/PickDialog.h"
#include "ui/FormStyle.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "db/Sql.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

Tfrm_select::Tfrm_select(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_select"));
    setWindowTitle(QStringLiteral("选择"));
    auto *layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    // The filter catches Enter on the list before the list handles the key itself.
    m_list->installEventFilter(this);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { takeSelected(); });
    resize(300, 360);
    InitFormStyle(this);
    refresh();
}

void Tfrm_select::refresh()
{
    m_list->clear();
    if (!DM_data) return;
    try {
        // Any exception thrown while running the query or reading its rows lands in the catch
        // below.
        const auto rows = Sql::rows(DM_data->ADOConnection1, DM_data->PickSql, DM_data->PickBinds);
        for (const QSqlRecord &r : rows)
            m_list->addItem(r.value(DM_data->PickTextField).toString().trimmed() + QLatin1Char(' ')
                            + r.value(DM_data->PickKeyField).toString().trimmed());
    } catch (const std::exception &e) {
        // Clears any rows added before the failure, so a partial list is never shown.
        m_list->clear();
        ReportError(e, QStringLiteral("ufrm_select"), QStringLiteral("Refresh"), QStringLiteral("显示！"));
    }
}

void Tfrm_select::takeSelected()
{
    QListWidgetItem *item = m_list->currentItem();
    // A line must be both current and selected, so a current item whose selection was cleared is
    // not taken.
    if (!item || !item->isSelected() || !DM_data) return;
    const QString line = item->text();
    // Example: the line "A 12" gives PickText "A" and PickKey " 12", leading space kept. A line
    // with no space gives the whole line as PickText and an empty PickKey.
    const int space = line.indexOf(QLatin1Char(' '));
    DM_data->PickText = (space < 0 ? line : line.left(space)).trimmed();
    DM_data->PickKey = space < 0 ? QString() : line.mid(space);
    accept();
}

bool Tfrm_select::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            takeSelected();
            // Returning true consumes the key, so neither the list nor the dialog handles this
            // Enter again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrm_select::keyPressEvent(QKeyEvent *event)
{
    // Esc takes the selected line instead of cancelling.
    if (event->key() == Qt::Key_Escape) {
        takeSelected();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ShowPickDialog(const QString &sql, const QVariantList &binds, const QString &keyField, const QString &textField,
                    QWidget *parent)
{
    if (!DM_data) return false;
    DM_data->PickSql = sql;
    DM_data->PickBinds = binds;
    DM_data->PickKeyField = keyField;
    DM_data->PickTextField = textField;
    DM_data->PickText.clear();
    DM_data->PickKey.clear();
    // The dialog lives on the stack, and exec blocks until takeSelected accepts or the window is
    // closed.
    Tfrm_select dlg(parent);
    dlg.exec();
    // An empty PickText, the state set above, means nothing was taken. A row whose text trims to
    // empty gives a line such as " 5", which splits at position 0 and also reads as not taken.
    return !DM_data->PickText.isEmpty();
}
