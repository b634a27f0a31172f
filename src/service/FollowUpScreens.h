#pragma once
#include "service/FollowUpService.h"
#include "rental/RentalQueryScreens.h"
#include "ui/ListScreen.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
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

// "租赁回访查询": rental orders to call back, filtered as the rental query
// filters (void orders always left out), with ticks for "批量短信".
class TFrmZulinHuifangList : public TRentalQueryScreen {
    Q_OBJECT
public:
    explicit TFrmZulinHuifangList(QWidget *parent = nullptr);
    void followUpCurrent();
    // "批量短信": false ("请选择单据后批量操作！") without a ticked row.
    bool sendSms();

protected:
    void rowActivated(int row) override;
    void prepareFirstShow() override;
    void closeEvent(QCloseEvent *event) override;
};

// "客户回访": customers ("客户信息") and their follow-up visits ("回访明细");
// "搜索", "列设置" and "导出" act on the tab shown.
class TFrmHuifangList : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmHuifangList(QWidget *parent = nullptr);
    void followUpCurrent();
    void runQuery() override;
    // 0 customers, 1 visits.
    void showTab(int index);
    int currentTab() const;
    PagedQueryModel *visitModel() const { return m_visits; }
    // The visit filters as the panel shows them.
    FollowUp::VisitFilter visitFilter() const;

protected:
    void rowActivated(int row) override;
    void afterQuery() override;
    void updateButtons() override;

private:
    QTabBar *m_tabs;
    PagedQueryModel *m_visits;
    QLineEdit *m_result, *m_visitNotes;
    QDateEdit *m_visitFrom, *m_visitTo;
};

void registerFollowUpScreens();
