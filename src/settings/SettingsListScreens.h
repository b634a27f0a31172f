#pragma once
#include "ui/ListScreen.h"

#include <QMessageBox>

class QLineEdit;
class TPathTree;

// "数据字典": categories on the left, the values of the chosen one in the grid.
class TFrm_BJSZ : public TListScreen {
    Q_OBJECT
public:
    explicit TFrm_BJSZ(QWidget *parent = nullptr);
    TPathTree *tree() const { return m_tree; }
    int currentItemId() const;
    void showCategory(int itemId);
    void addValue();
    void changeValue();
    void deleteValue();

private:
    // The chosen category and value; false (after the right check) when none.
    bool currentValue(int *itemId, int *row, int *order, QString *text, bool forDelete = false);
    // Runs a change; a refusal is shown with ruleIcon, a database error as
    // usual. False when it did not go through.
    bool attempt(const QString &handler, QMessageBox::Icon ruleIcon, const std::function<void()> &work);
    TPathTree *m_tree;
};

// "配置值": the system parameters; only the value column is edited in the
// grid, and the edits wait (by parameter number, through refreshes and
// filters) for "保存".
class TFrm_CONSet : public TListScreen {
    Q_OBJECT
public:
    explicit TFrm_CONSet(QWidget *parent = nullptr);
    QLineEdit *filterEdit() const { return m_filter; }
    bool save();
    void applyFilter();

protected:
    void buildConditions(FilterBuilder &f) const override;
    bool savePendingEdits() override { return save(); }

private:
    QLineEdit *m_filter;
};

// "现金银行": account categories on the left, their accounts in the grid.
class TFrmCanshuInit : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmCanshuInit(QWidget *parent = nullptr);
    TPathTree *tree() const { return m_tree; }
    void showCategory(qint64 typeId);
    void addAccount();
    void editAccount();
    void deleteAccount();
    // The grid's menu: 新增, 修改, 删除, 刷新, 导出, 搜索, 退出 and the column settings.
    void fillGridMenu(QMenu *menu) override;

protected:
    void rowActivated(int row) override;

private:
    int kindOfSelected() const;
    TPathTree *m_tree;
    qint64 m_typeId = -1;
};
