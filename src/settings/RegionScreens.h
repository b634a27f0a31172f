#pragma once
#include "ui/RecordEditor.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class TPathTree;

// "区域地址": the region tree, as a modal window with its pop-up menu or as
// the borderless chooser under an address box.
class TFrmDiqu : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDiqu(QWidget *parent = nullptr, bool chooser = false);
    ~TFrmDiqu() override;

    TPathTree *tree() const { return m_tree; }
    // Reads the tree again and selects `select` (default: the current region).
    void refresh(qint64 select = 0);
    // Pop-up menu handlers.
    void addTopRegion();
    void addChildRegion();
    void editRegion();
    void deleteRegion();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    TPathTree *m_tree = nullptr;
    bool m_chooser = false;
    bool m_logged = false;
};

// "地址信息": code and name of one region. New: id is the parent (-1 for a
// new top region); edit or view: the region itself.
class TFrmDiquSX : public TRecordEditor {
    Q_OBJECT
public:
    TFrmDiquSX(EditMode mode, qint64 id, QWidget *parent = nullptr);
    QLineEdit *codeEdit() const { return m_code; }
    QLineEdit *nameEdit() const { return m_name; }
    // "确认": true when saved.
    bool save();
    qint64 savedId() const { return m_savedId; }

private:
    qint64 m_id;
    qint64 m_savedId = 0;
    QLineEdit *m_code;
    QLineEdit *m_name;
};

// Region chooser under an address box (width < 0: as wide as the box). On
// a choice the box receives the parent's name followed by the region's
// name. True when a region was chosen.
bool PickRegion(QLineEdit *addressBox, int width = -1);
// Runs the region edit window; the id of the saved region, 0 when nothing was saved.
qint64 OpenRegionEdit(EditMode mode, qint64 id, QWidget *parent = nullptr);
