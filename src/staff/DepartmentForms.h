#pragma once
#include "ui/RecordEditor.h"
#include "ui/LoggedDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPathTree;

// "部门信息": one department, new (under a parent), edited or viewed.
class TFrmDepartmentSX : public TRecordEditor {
    Q_OBJECT
public:
    // mode New: id is the parent (-1 for a top department); otherwise the
    // department itself.
    TFrmDepartmentSX(EditMode mode, int id, QWidget *parent = nullptr);

    QLineEdit *DepartCode = nullptr;
    QLineEdit *DepartName = nullptr;
    QLineEdit *PersonFZR = nullptr;
    QLineEdit *Telephone = nullptr;
    QComboBox *DepartFlag = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // "确认": checks, saves, says so and closes; false when it stays open.
    bool btnOKClick();
    int savedId() const { return m_savedId; }

private:
    int m_id;
    int m_savedId = -1;
};

// Opens the department window modally. True when it saved.
bool OpenDepartmentEdit(int mode, int id, QWidget *parent = nullptr);

// "部门管理": the department tree with its pop-up menu.
class TFrmDepartment : public TLoggedDialog {
    Q_OBJECT
public:
    explicit TFrmDepartment(QWidget *parent = nullptr);

    TPathTree *tvDepart = nullptr;
    QLabel *lblStatus = nullptr;

    // Reads the table again and rebuilds the tree, keeping the selection.
    void refreshTree(qint64 select = -1);
    void newRoot();
    void newChild();
    void editSelected(EditMode mode);
    // "删除(&D)": asks, refuses while anything refers to the department.
    void deleteSelected();
};
