#pragma once
#include <QDialog>

class DataGrid;
class PagedQueryModel;
class QLabel;
class QLineEdit;

// The vehicle picker: a borderless list under a plate field, filtered by
// what is typed in its search field (plate, name, colour, displacement).
// A click or Enter in the list writes the plate into the field; Escape or
// leaving the list closes it without choosing.
class TFrmCarPick : public QDialog {
    Q_OBJECT
public:
    // allVehicles: every vehicle (ShowAllVehiclePicker); otherwise the
    // vehicles in service within the operator's data scope.
    TFrmCarPick(QLineEdit *plateField, bool allVehicles, int width);

    QLineEdit *edtSearch = nullptr;
    DataGrid *grid = nullptr;
    QLabel *lblCount = nullptr;   // "合计：" + count + "条"
    QLabel *lblHint = nullptr;
    PagedQueryModel *model() const { return m_model; }

    // Lists the vehicles matching the text (all when blank).
    void search(const QString &text);
    // Writes the plate of a row into the field and closes; true when chosen.
    bool choose(int row);
    bool chosen() const { return m_chosen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_field;
    bool m_all;
    PagedQueryModel *m_model;
    bool m_chosen = false;
};

// The pickers of the plate fields. width: the list's width (490 on the
// rental order), negative for the field's own width. True when a vehicle
// was chosen (its plate is then in the field).
bool ShowVehiclePicker(QLineEdit *plateField, int width = -1);
bool ShowAllVehiclePicker(QLineEdit *plateField, int width = -1);
