#pragma once
#include "ui/ListScreen.h"

#include <QIdentityProxyModel>
#include <QMap>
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
    bool currentValue(int *itemId, int *row, int *order, QString *text);
    // Runs a change; a refusal is shown with ruleIcon, a database error as
    // usual. False when it did not go through.
    bool attempt(const QString &handler, QMessageBox::Icon ruleIcon, const std::function<void()> &work);
    TPathTree *m_tree;
};

// The parameter grid: the value column is edited in place and the changes
// wait for "保存" (kept by parameter number, so a new filter loses none).
class ParameterEdits : public QIdentityProxyModel {
    Q_OBJECT
public:
    ParameterEdits(PagedQueryModel *source, int valueColumn, QObject *parent = nullptr);
    const QMap<int, int> &pending() const { return m_pending; }
    void clearPending();
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    PagedQueryModel *m_source;
    int m_valueColumn;
    QMap<int, int> m_pending;   // SysID → new value
};

// "配置值": the system parameters.
class TFrm_CONSet : public TListScreen {
    Q_OBJECT
public:
    explicit TFrm_CONSet(QWidget *parent = nullptr);
    QLineEdit *filterEdit() const { return m_filter; }
    ParameterEdits *edits() const { return m_edits; }
    bool save();
    void applyFilter();

protected:
    void buildConditions(FilterBuilder &f) const override;
    void closeEvent(QCloseEvent *event) override;

private:
    ParameterEdits *m_edits = nullptr;
    QLineEdit *m_filter;
    bool m_closeLogged = false;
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

protected:
    void rowActivated(int row) override;

private:
    int kindOfSelected() const;
    TPathTree *m_tree;
    qint64 m_typeId = -1;
};
