#pragma once
#include "service/FollowUpService.h"
#include "ui/ListScreen.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class RecordCursor;

// "租赁回访" / "客户回访": records one visit after another for an order or a
// customer, with the earlier visits listed.
class TFrmHuifangEdit : public QDialog {
    Q_OBJECT
public:
    TFrmHuifangEdit(qint64 id, FollowUp::Mode mode, RecordCursor *list, int keyColumn, QWidget *parent = nullptr);
    ~TFrmHuifangEdit() override;
    bool isLoaded() const { return m_loaded; }
    qint64 currentId() const { return m_id; }
    // "保存": true when the visit was stored.
    bool save();
    void step(int delta);
    QListWidget *options() const { return m_options; }
    QTableWidget *historyGrid() const { return m_history; }

private:
    void load();
    QLineEdit *readOnly(const char *name);

    qint64 m_id;
    FollowUp::Mode m_mode;
    RecordCursor *m_list;
    int m_keyColumn;
    bool m_loaded = false;
    QLabel *m_code;
    QLineEdit *m_customCode, *m_customName, *m_customType, *m_sex, *m_phone, *m_address, *m_points, *m_balance, *m_caller;
    QComboBox *m_driver, *m_sales;
    QDateEdit *m_date;
    QPlainTextEdit *m_notes;
    QListWidget *m_options;
    QTableWidget *m_history;
    QPushButton *m_save;
};

// Opens the visit editor modally: mode 0 an order id, mode 1 a customer id;
// with a list (column keyColumn holds the id) "上一条" / "下一条" walk it.
void OpenFollowUpEdit(qint64 id, int mode, RecordCursor *list = nullptr, int keyColumn = -1, QWidget *parent = nullptr);

// "租赁回访查询": rental orders to call back.
class TFrmZulinHuifangList : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmZulinHuifangList(QWidget *parent = nullptr);
    void followUpCurrent();

protected:
    void buildConditions(FilterBuilder &f) const override;
    void rowActivated(int row) override;
    void prepareFirstShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QComboBox *m_state;
};

// "客户回访": customers and their follow-up visits.
class TFrmHuifangList : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmHuifangList(QWidget *parent = nullptr);
    void followUpCurrent();

protected:
    void rowActivated(int row) override;
};

void registerFollowUpScreens();
