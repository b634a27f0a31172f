#pragma once
#include "staff/StaffQueries.h"
#include "ui/ListScreen.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QStackedWidget;
class TMoneyEdit;
class TMaskDateEdit;
class TPathTree;

// "人员管理": the department tree beside the staff of the chosen
// department, with the query panel, new / change / delete, batch change and
// moving people to another department.
class TFrmperson : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmperson(QWidget *parent = nullptr);

    TPathTree *tvDepart = nullptr;
    QCheckBox *chkStopped = nullptr;   // "含停用"

    enum class Source { All, Department, Subtree, Panel };
    // Runs the list for the tree's department, its subtree or the panel.
    void showDepartment(qint64 departId);
    void showSubtree();
    void runPanelQuery();
    void reload();

    // Codes of the selected rows (or the current row), trimmed.
    QStringList selectedCodes(QStringList *names = nullptr) const;

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnBatchClick();
    // "导入" / "导入人员": staff from a spreadsheet.
    void btnImportClick();
    // "更换部门": remembers the people; "部门更换": moves them to the tree's department.
    void rememberForMove();
    void moveToSelectedDepartment();

    // "短信": the SMS sender (kind 9, staff messages) for every listed
    // person; set by the area that offers it. Without it the button stays
    // disabled.
    static std::function<void(QWidget *, const QStringList &codes)> &smsOpener();
    // The codes of every listed person, trimmed, in the list's order.
    QStringList listedCodes() const;
    void btnSmsClick();

    // The batch dialog, replaced by tests: the column and value chosen, false when cancelled.
    std::function<bool(QWidget *, QString *, QVariant *)> runBatchDialog;

    // The grid's menu: 新增, 修改, 更换部门, 导入人员, 导出数据 and the column settings.
    void fillGridMenu(QMenu *menu) override;

protected:
    void buildConditions(FilterBuilder &f) const override;
    void afterQuery() override;
    void rowActivated(int row) override;
    void prepareFirstShow() override;
    void updateButtons() override;

private:
    StaffQueries::StaffFilter currentFilter() const;
    QVariant rowValue(int row, const QString &field) const;
    void refreshTree();

    Source m_source = Source::All;
    qint64 m_departId = -1;
    QString m_departName;
    QStringList m_moveCodes;
    QString m_moveText;
};

// "批量修改": one field and its new value for every selected person.
class TFrmPersonBatch : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPersonBatch(QWidget *parent = nullptr);

    QComboBox *cbField = nullptr;
    QComboBox *cbValue = nullptr;       // departments, posts, titles, duty
    TMoneyEdit *edtValue = nullptr;     // money
    TMaskDateEdit *dtValue = nullptr;   // dates

    QString column() const;
    // The value to store; an invalid QVariant when the input is not usable.
    QVariant value(bool *ok) const;
    void btnOKClick();

private:
    void fieldChanged();
    QStackedWidget *m_stack = nullptr;
};

// "通讯录": staff telephone directory.
class TFrmTelS : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmTelS(QWidget *parent = nullptr);

protected:
    void buildConditions(FilterBuilder &f) const override;
    // A list that cannot be read stays empty without a message.
    void handleDbError(const DbError &e, const QString &handler) override;
};
