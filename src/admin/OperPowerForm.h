#pragma once
#include "admin/PowerTree.h"
#include "ui/LoggedDialog.h"

#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QPushButton;
class TPathTree;

// "操作员权限设置": an operator's rights as two trees, granted ("可用权限")
// and forbidden ("禁止权限"). Moves stay in the trees until "保存"; the
// operator list's pop-up menu copies and pastes rights, deletes all rights of
// an operator or the operator.
class TfrmOperPower : public TLoggedDialog {
    Q_OBJECT
public:
    explicit TfrmOperPower(QWidget *parent = nullptr);

    QListWidget *lstOper = nullptr;
    TPathTree *tvForbid = nullptr;    // 禁止权限
    TPathTree *tvGrant = nullptr;     // 可用权限
    QPushButton *btnGrant = nullptr;
    QPushButton *btnGrantAll = nullptr;
    QPushButton *btnRevoke = nullptr;
    QPushButton *btnRevokeAll = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;
    QAction *actCopy = nullptr;
    QAction *actPaste = nullptr;
    QAction *actDeleteRights = nullptr;
    QAction *actDeleteOper = nullptr;

    // The selected operator's id, empty when none.
    QString selectedUserId() const;
    QString selectedEntry() const;
    const OperatorTrees &trees() const { return m_trees; }

    // Handlers (also used by tests).
    void selectOperator(const QString &userId);
    void moveSelected(bool grant);
    void moveAll(bool grant);
    void searchTree(TPathTree *tree);
    void btnSaveClick();
    void copyRights();
    void pasteRights();
    void deleteAllRights();
    void deleteOperator();

private:
    void loadOperators(const QString &selectId = {});
    void operatorChanged();
    void moveNode(TPathTree *from, qint64 id);
    void render(const PowerTree &tree, TPathTree *view, qint64 select = -1);
    void renderBoth();
    void setButtons();
    bool runDb(const QString &handler, const std::function<void()> &work);

    OperatorTrees m_trees;
    bool m_treesLoaded = false;   // the selected operator's rights were read
    QString m_copySource;
};
