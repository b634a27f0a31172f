#pragma once
#include "rental/RentalQueries.h"
#include "ui/ListScreen.h"

#include <QDialog>

class QLabel;
class QMenu;

// The common part of the rental query and the overdue list: the filters of
// the screen read into a RentalQueries::Filter, the select with the server's
// time, "单据详情" and a double-click opening the order, "清除条件" and the
// filter panel toggle.
class TRentalQueryScreen : public TListScreen {
    Q_OBJECT
public:
    RentalQueries::Screen kind() const { return m_kind; }
    // The filter as the panel shows it now.
    RentalQueries::Filter currentFilter() const;
    void runQuery() override;
    // "单据详情": the current order in its window.
    void openCurrent();
    // The id of a row, -1 when none can be read.
    qint64 idAt(int row) const;
    void toggleFilterPanel();
    // Ids of the ticked rows in list order.
    QVector<qint64> tickedIds();
    // "群发短信" / "批量短信": the right read now, then the ticked orders to
    // the SMS sender (kind 3); false ("请选择单据后批量操作！") without ticks.
    bool sendSmsToTicked(int right);

protected:
    TRentalQueryScreen(RentalQueries::Screen kind, QWidget *parent);
    void buildConditions(FilterBuilder &f) const override;
    void rowActivated(int row) override;
    void clearAll();
    // "全选 " and "全反选" over the tick column.
    void addTickButtons();

    RentalQueries::Screen m_kind;
    QDateTime m_now;                  // the server's time of the last run
    int m_fullHeight = 169;
    QString m_hideCaption;
};

// "租赁查询": every rental order by any field and state, totals, ticks and
// the batch actions; in pick mode it returns an order number.
class TFrmZulinChaXun : public TRentalQueryScreen {
    Q_OBJECT
public:
    explicit TFrmZulinChaXun(QWidget *parent = nullptr, int pickMode = 0);

    bool isPickMode() const { return m_pickMode != 0; }
    // The order number chosen by "选中返回" or a double-click in pick mode.
    QString pickedNumber() const { return m_picked; }
    // "选中返回": takes the current row; false ("请选择一张单！") without one.
    bool pickCurrent();
    // Runs a batch action over the ticked rows as its menu entry does.
    // False when it did not run (no right, nothing ticked, not confirmed).
    bool runBatch(RentalQueries::Batch action);
    QLabel *totalsLabel() const { return m_totals; }

    void fillGridMenu(QMenu *menu) override;

signals:
    // Pick mode: an order was chosen.
    void picked(const QString &number);

protected:
    void afterQuery() override;
    void rowActivated(int row) override;

private:
    void addBatchEntries(QMenu *menu);
    int m_pickMode = 0;
    QString m_picked;
    QLabel *m_totals = nullptr;
};

// "租赁超期": orders still out, overdue (default) or still running.
class TFrmZulinChaoqi : public TRentalQueryScreen {
    Q_OBJECT
public:
    explicit TFrmZulinChaoqi(QWidget *parent = nullptr);
};

// The rental query in pick mode (3: "未结算", 4: "押金未退完" preselected),
// modal: the number of the order chosen, empty when closed otherwise.
QString PickRentalOrderFromQuery(int mode, QWidget *parent);

void registerRentalQueryScreens();
