#pragma once
#include "ui/BoundEditor.h"
#include "ui/FrmExcelInsertList.h"
#include "ui/ListScreen.h"

#include <QList>

class QAbstractItemView;
class QTableWidget;
class TPathTree;

// "往来单位": the directory tree on the left, the partners of the chosen
// directory on the right; directories are added, renamed and deleted from
// the tree's pop-up menu, partners added, changed, deleted, imported and
// moved to another directory.
class TFrmBaseClient : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmBaseClient(QWidget *parent = nullptr);

    TPathTree *tree() const { return m_tree; }
    // The chosen directory, -1 when none.
    qint64 currentDirectory() const;
    // Lists the partners of a directory (also makes it current).
    void showDirectory(qint64 typeId);
    void reloadTree(qint64 select = -1);

    // Tree pop-up menu.
    void addDirectory(bool child);   // "添加新目录" / "添加子目录"
    void editDirectory();            // "修改目录"
    void deleteDirectory();          // "删除目录"
    void takePartners();             // "目录更换" (list pop-up)
    void moveTakenPartners();        // "更换目录"
    // Finishes the in-place edit of a node's text.
    void renameNode(qint64 typeId, const QString &text);

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnImportClick();

    QList<qint64> takenPartners() const { return m_taken; }

protected:
    void afterQuery() override;
    void rowActivated(int row) override;
    void updateButtons() override;
    void fillGridMenu(QMenu *menu) override;

private:
    QVariant currentId() const;
    TPathTree *m_tree = nullptr;
    QLabel *m_dirLabel = nullptr;
    qint64 m_shownDirectory = -1;
    QList<qint64> m_taken;
    QString m_takenText;
    bool m_treeLoading = false;
};

// "往来基础信息": one partner, new or changed; "上一条" / "下一条" walk the
// list that opened it.
class TFrmBaseEditClient : public TBoundEditor {
    Q_OBJECT
public:
    TFrmBaseEditClient(qint64 typeId, QWidget *parent = nullptr);
    // Shows the partner (0: a new one in the directory); false when it
    // could not be read (the window then never saves).
    bool openPartner(qint64 clientId);

    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void validate(const Record &record) const override;
    QVariant writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current) override;

private:
    qint64 m_typeId;
};

// Opens the partner window modally; `list` (with the column holding
// ClientID) is walked with "上一条" / "下一条". Returns the dialog's result.
int OpenPartnerEdit(qint64 typeId, qint64 clientId, QAbstractItemView *list = nullptr, int keyColumn = -1,
                    QWidget *parent = nullptr);

// "门店单位导入": partners from a spreadsheet into a directory, over the
// import items of ClientInfo; required items in blue, a preview of the
// sheet's first rows.
class TFrmClientInfoDataInPut : public TFrmExcelInsertList {
    Q_OBJECT
public:
    TFrmClientInfoDataInPut(qint64 typeId, QWidget *parent = nullptr);
    QTableWidget *gridPreview = nullptr;
    void fillPreview();

protected:
    bool prepareRun(SpreadsheetImport::Options &options) override;

private:
    qint64 m_typeId;
};

// The partner picker: partners of the given kinds (LeixingFlag; all when
// empty) found by part of their code, name, contact or telephone.
class TFrmPartnerPick : public TListScreen {
    Q_OBJECT
public:
    TFrmPartnerPick(const QList<int> &kinds, QWidget *parent = nullptr);
    QLineEdit *edtFind = nullptr;
    void runQuery() override;
    qint64 currentId() const;
    QString currentName() const;

signals:
    void picked();

protected:
    void rowActivated(int row) override;

private:
    QList<int> m_kinds;
};

// Runs the picker modally, starting with `text` typed. True when a partner
// was chosen; its id and name are returned.
bool PickPartner(QWidget *parent, const QList<int> &kinds, qint64 *clientId, QString *clientName = nullptr,
                 const QString &text = {});

void registerPartnerScreens();
