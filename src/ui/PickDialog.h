#pragma once
#include <QDialog>

class QListWidget;

// "选择": the small pick dialog. The caller sets DM_data->PickSql (fixed
// text with "?" placeholders), PickBinds, PickKeyField and PickTextField,
// clears PickText and shows it modally. Each row is listed as its text and
// key joined by a space; taking a line sets PickText to the part before the
// first space and PickKey to the rest, starting with that space.
class Tfrm_select : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_select(QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    // Takes the selected line and closes; nothing happens without one.
    void takeSelected();
    // Fills the list from the request in DM_data.
    void refresh();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListWidget *m_list;
};

// Sets the request, clears PickText, shows the dialog; true when a line was taken.
bool ShowPickDialog(const QString &sql, const QVariantList &binds, const QString &keyField, const QString &textField,
                    QWidget *parent = nullptr);
