#pragma once
#include <QDialog>
#include <optional>

#include "db/TableDef.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "商品库房": the coded entries of one kind (warehouses are kind 2) with
// their code, name and state; browsing, adding and editing from the tool
// bar.
class TFrmYansecimakf : public QDialog {
    Q_OBJECT
public:
    enum class State { Browse, Shown, Add, Edit };

    explicit TFrmYansecimakf(int typeFlags, QWidget *parent = nullptr);

    QTableWidget *grid = nullptr;
    QLineEdit *edtCode = nullptr, *edtName = nullptr;
    QComboBox *cbState = nullptr;
    QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnSave = nullptr, *btnCancel = nullptr;

    bool reload();
    void openRow(int row);   // double-click: shows the row read-only
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    bool btnSaveClick();
    void btnCancelClick();
    State state() const { return m_state; }

private:
    void setState(State s);
    int m_typeFlags;
    State m_state = State::Browse;
    std::optional<Record> m_loaded;
};

int OpenWarehouseList(int typeFlags = 2, QWidget *parent = nullptr);

void registerWarehouseScreen();
