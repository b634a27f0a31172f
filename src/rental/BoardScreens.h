#pragma once
#include "rental/Availability.h"
#include "ui/ListScreen.h"

#include <QAbstractTableModel>
#include <QWidget>

class DataGrid;
class ItemGridModel;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QListView;
class QTabWidget;
class QTableView;
class QTimer;

// "可租车辆": vehicles free for a period.
class TFrmOKCarSearch : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmOKCarSearch(QWidget *parent = nullptr);
    void setPeriod(const QDateTime &from, const QDateTime &to);

protected:
    void buildConditions(FilterBuilder &f) const override;

private:
    QDateTimeEdit *m_from, *m_to;
    QCheckBox *m_repair;
};

// The board's result: one row per vehicle; column n (n >= 0) is day n's
// value, with the state's icon drawn by the view.
class BoardModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(QVector<Availability::BoardRow> rows, const QStringList &dayCaptions);
    const QVector<Availability::BoardRow> &rows() const { return m_rows; }
    int rowCount(const QModelIndex & = {}) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex & = {}) const override { return kFixed + Availability::kDays; }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    static constexpr int kFixed = 6;   // 门店, 车辆类型, 车牌号, 车辆名称, 颜色, 座位
    static QIcon stateIcon(int state);
    // "可用", "已租", "维修中".
    static QString stateName(int state);
    // Result column names: DepartName ... ZuoweiNumber, Day1 ... Day15.
    static QString fieldOf(int section);
    // The columns of the "全部" grid with the captions of the last result.
    QVector<GridColumn> gridColumns() const;

private:
    QVector<Availability::BoardRow> m_rows;
    QStringList m_days;
};

// "车辆状态": the 15-day board.
class TFrmCarNet : public QWidget {
    Q_OBJECT
public:
    explicit TFrmCarNet(QWidget *parent = nullptr);
    ~TFrmCarNet() override;
    // "View": reads the board again (one statement) and rebuilds the tabs.
    bool refresh();
    BoardModel *boardModel() const { return m_model; }
    QTabWidget *tabs() const { return m_tabs; }
    // Rows of day tab `day` shown under the current state filter.
    QVector<int> visibleRows(int day) const;
    // The "全部" grid: a list grid over the same result.
    DataGrid *allGrid() const { return m_all; }
    // "导出EXCEL": the "全部" grid under "租赁状态表".
    void exportBoard();
    // "快速定位": the quick-locate dialog on the "全部" grid.
    void quickLocate();

signals:
    void closeRequested();

private:
    void rebuildTabs();
    void showMenu(const QPoint &globalPos, int row, int day);

    BoardModel *m_model;
    QTabWidget *m_tabs;
    QVector<QListView *> m_dayViews;
    BoardModel *m_allRows;
    ItemGridModel *m_allModel;
    DataGrid *m_all;
    QComboBox *m_type, *m_colour, *m_store, *m_state;
    QTimer *m_timer;
};

void registerBoardScreens();
