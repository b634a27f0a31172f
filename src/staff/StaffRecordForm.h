#pragma once
#include "staff/StaffService.h"
#include "ui/RecordEditor.h"

class QCheckBox;
class TMoneyEdit;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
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
// account.
class TFrmPensonInfo : public TRecordEditor {
    Q_OBJECT
public:
    TFrmPensonInfo(EditMode mode, int departId, const QString &code, const StaffListCursor &list = {},
                   QWidget *parent = nullptr);

    QLineEdit *C_code, *C_name, *nl, *jiguan, *C_sfnumber, *C_addtel, *qtdianhua, *C_commail, *C_comyb, *QQ, *weixin,
        *Xueli, *beyexuexiao, *C_adder;
    TMoneyEdit *BasicSalary, *OntherM, *ywtc;
    QComboBox *C_sex, *C_duty, *C_dutyS;
    TMaskDateEdit *DT_birthday, *OffWorkDate, *linzhengrq, *daoqirq;
    QDateEdit *OnWorkDate;
    QPlainTextEdit *C_sremark;
    QCheckBox *I_signed, *chkDriver, *chkSales, *chkFinance, *chkInfo, *chkOther, *chkOperator;
    QGroupBox *gbDriver;
    QLineEdit *JszCode, *ShijiJialin, *zhunjiachexing, *fazhengjiguan, *jianshiqingk;
    QListWidget *lstScope;
    QPushButton *btnSaveClose, *btnSaveNew, *btnSave, *btnClose;

    // Empties the window for a new person of the same department.
    void reset();
    // Fills the window from the person with this code; false when not found
    // or unreadable.
    bool loadPerson(const QString &code);
    // The three save buttons share this; false when nothing was saved.
    bool saveRecord();
    void btnSaveCloseClick();
    void btnSaveNewClick();
    void btnSaveClick();

    StaffService::StaffRecord recordFromFields() const;
    int departId() const { return m_departId; }
    bool savedAny() const { return m_savedAny; }

protected:
    void loadFromCursor() override;
    // An existing person keeps their code: it names their operator account.
    void modeChanged() override;

private:
    void buildScopeList();
    QList<int> checkedScope() const;
    void setScope(const QList<int> &ids);

    int m_departId;
    QString m_originalCode;
    StaffService::StaffRecord m_hidden;   // values without a control of their own
    int m_codeColumn = -1;
    int m_departColumn = -1;
    bool m_savedAny = false;
    bool m_built = false;   // every control exists
};

// Opens the staff window modally. True when something was saved.
bool OpenStaffRecord(int mode, int departId, const QString &code, const StaffListCursor &list = {},
                     QWidget *parent = nullptr);
