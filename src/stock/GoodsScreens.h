#pragma once
#include "ui/BoundEditor.h"
#include "ui/FrmExcelInsertList.h"
#include "ui/ListScreen.h"

#include <QDialog>
#include <QList>

class QAbstractItemView;
class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;
class TPathTree;

// "商品资料": the catalogue tree on the left, goods of the chosen node on the
// right; nodes are added, renamed and deleted from the tree's pop-up menu,
// goods added, changed, deleted, imported and moved to another node.
class TFrmGoodsInfo : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmGoodsInfo(QWidget *parent = nullptr);

    TPathTree *tree() const { return m_tree; }
    QLineEdit *edtSelfCode = nullptr, *edtGoodsName = nullptr, *edtChucangCode = nullptr, *edtModel = nullptr;

    void reloadTree(qint64 select = -1);
    // Lists the goods of one node (only its own, not those below it).
    void showNode(qint64 muluId);
    void btnAllClick();        // "查询全部"
    void runQuery() override;  // "查询信息"
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnBatchDeleteClick();
    void btnImportClick();
    void takeGoods();          // "更换目录" of the list
    void moveTakenGoods();     // "更换目录(&S)" of the tree
    void editNode(int mode);   // 0 new (root when no node is chosen for it), 1 rename
    void addRootNode();
    void deleteNode();

    QList<qint64> takenGoods() const { return m_taken; }

protected:
    void afterQuery() override;
    void rowActivated(int row) override;
    void updateButtons() override;
    void fillGridMenu(QMenu *menu) override;

private:
    QVariant currentId() const;
    TPathTree *m_tree = nullptr;
    qint64 m_node = -1;
    QList<qint64> m_taken;
    QString m_takenCodes;
    bool m_treeLoading = false;
};

// "商品基础信息": one goods item, new or changed.
class TFrmGoodsEdit : public TBoundEditor {
    Q_OBJECT
public:
    TFrmGoodsEdit(qint64 muluId, QWidget *parent = nullptr);
    bool openGoods(qint64 goodsCode);

    QPushButton *btnSaveClose = nullptr;
    QPushButton *btnSaveNew = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void validate(const Record &record) const override;
    QVariant writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current) override;

private:
    qint64 m_muluId;
};

// Opens the goods window modally (goodsCode 0: a new item in muluId); the
// list is walked with "上一条" / "下一条".
int OpenGoodsEdit(qint64 muluId, qint64 goodsCode, QAbstractItemView *list = nullptr, int keyColumn = -1, QWidget *parent = nullptr);

// "商品目录": the name of a new node or of one being renamed.
class TFrmGoodsListMuluEdit : public QDialog {
    Q_OBJECT
public:
    TFrmGoodsListMuluEdit(int mode, qint64 nodeId, QWidget *parent = nullptr);
    QLineEdit *edtName = nullptr;
    QPushButton *btnSave = nullptr;
    // Saves; true when it did (the window then closes).
    bool save();
    qint64 savedId() const { return m_saved; }

private:
    int m_mode;
    qint64 m_node;
    qint64 m_saved = -1;
};

// mode 0: a new node under nodeId (-1: a root); mode 1: rename nodeId.
// Returns the id saved, -1 when nothing was.
qint64 EditGoodsCatalogueNode(int mode, qint64 nodeId, QWidget *parent = nullptr);

// "选择商品类型": the catalogue as a drop-down tree under a box; children
// load when first expanded.
class TGoodsTypeFM : public QDialog {
    Q_OBJECT
public:
    TGoodsTypeFM(const QString &filter, QWidget *parent = nullptr);
    QTreeWidget *tree = nullptr;
    // Expands down to the node and selects it; false when it is gone.
    bool expandTo(qint64 muluId);
    qint64 chosenId() const;
    QString chosenName() const;

protected:
    bool event(QEvent *e) override;

private:
    void loadChildren(QTreeWidgetItem *item);
};

// Opens the picker under `box` (width < 0: the box's width); the box's text
// becomes the chosen node's name and its data (Qt::UserRole of the current
// entry) the node id. An empty box text clears the id first.
bool PickGoodsCatalogue(QComboBox *box, int width = -1, const QString &filter = {});
// The node id a box filled by PickGoodsCatalogue holds, -1 when none.
qint64 PickedCatalogueId(const QComboBox *box);

// "商品选择": the catalogue tree and the goods search; returns SelfCode.
class TFrmGoodsSelect : public QDialog {
    Q_OBJECT
public:
    explicit TFrmGoodsSelect(QWidget *parent = nullptr);
    class TFrmGoodsPickList *list = nullptr;
    TPathTree *treeView = nullptr;
    QString chosenCode() const { return m_code; }
    void btnSelectClick();

private:
    QString m_code;
};

class TFrmGoodsPickList : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmGoodsPickList(QWidget *parent = nullptr);
    QLineEdit *edtSelfCode = nullptr, *edtGoodsName = nullptr, *edtChucangCode = nullptr, *edtModel = nullptr;
    void runQuery() override;
    void showNode(qint64 muluId);
    QString currentCode() const;

signals:
    void picked();

protected:
    void rowActivated(int row) override;
};

// The chosen goods item's SelfCode, or empty text.
QString SelectGoods(QWidget *parent = nullptr);

// "商品信息导入"
class TFrmGoodsInfoDataInPut : public TFrmExcelInsertList {
    Q_OBJECT
public:
    TFrmGoodsInfoDataInPut(qint64 muluId, QWidget *parent = nullptr);

protected:
    bool prepareRun(SpreadsheetImport::Options &options) override;

private:
    qint64 m_muluId;
};

// "全屏" / "查询": folds a list screen's search panel away and back.
QPushButton *fullScreenButton(TListScreen *screen);

void registerGoodsScreens();
