#pragma once
#include "staff/StaffService.h"
#include "ui/BoundEditor.h"

class QCheckBox;
class TMoneyEdit;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TMaskDateEdit;

// The list the staff window walks, with the columns that hold the code and
// the department of a row.
struct StaffListCursor {
    RecordCursor *cursor = nullptr;   // the window takes ownership
    int codeColumn = -1;
    int departColumn = -1;
};

// "人员信息": one staff member with their roles, data scope and operator
// account. The inputs are bound to the declared DepartPeson columns
// (StaffService::table()); the service saves the row, the scope and the
// account together.
class TFrmPensonInfo : public TBoundEditor {
    Q_OBJECT
public:
    TFrmPensonInfo(EditMode mode, int departId, const QString &code, const StaffListCursor &list = {},
                   QWidget *parent = nullptr);

    // Inputs other code reaches directly; every other one is input(column).
    QLineEdit *C_code, *C_name;
    QComboBox *C_sex;
    TMaskDateEdit *DT_birthday;
    TMoneyEdit *ywtc;
    QCheckBox *I_signed, *chkDriver, *chkOperator;
    QGroupBox *gbDriver;
    QListWidget *lstScope;
    QPushButton *btnSaveClose, *btnSaveNew, *btnSave, *btnClose;

    // Empties the window for a new person of the same department.
    void reset();
    void btnSaveCloseClick();
    void btnSaveNewClick();
    void btnSaveClick();

    int departId() const { return m_departId; }
    bool savedAny() const { return m_savedAny; }

protected:
    std::optional<Record> readRecord(const Database &db, const QVariant &key) override;
    void validate(const Record &record) const override;
    QVariant writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current) override;
    void afterLoad(const Record &record) override;
    void afterSave(const QVariant &key) override;

private:
    void buildScopeList();
    QList<int> checkedScope() const;
    void setScope(const QList<int> &ids);

    int m_departId;
    QList<int> m_loadedScope;
    bool m_operatorAdded = false;
    bool m_savedAny = false;
};

// Opens the staff window modally. True when something was saved.
bool OpenStaffRecord(int mode, int departId, const QString &code, const StaffListCursor &list = {},
                     QWidget *parent = nullptr);
