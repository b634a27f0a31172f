#pragma once
#include "core/Statistics.h"
#include "ui/ListScreen.h"

#include <functional>

class ChartPanel;
class ItemGridModel;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QCheckBox;
class RowsModel;

// One filter of a statistics screen; its value reaches the service under
// `key` (StatFilterValues), which is also the input's object name.
enum class StatFilterKind {
    DateRange,   // from / to dates (StatFilterValues::from, to); starts at today - daysBack .. today
    Lookup,      // drop-down filled by `fill` with ids (ComboRole::Id); -1 when none is chosen
    Choice,      // drop-down of `choices`; the index chosen (defaultIndex at first)
    Text,        // line edit; the trimmed text
    Check,       // check box; ticked or not (defaultOn at first)
};

struct StatFilterDef {
    StatFilterKind kind = StatFilterKind::DateRange;
    QString key;
    QString caption;
    QStringList choices = {};
    int defaultIndex = 0;
    int daysBack = 0;
    bool defaultOn = false;
    std::function<void(QComboBox *)> fill = {};
};

enum class ChartPlacement { Beside, Under };

// A statistics screen, described once: what differs from one statistics
// screen to the next.
struct StatScreenDesc {
    QString caption;                 // screen name (tab, log lines)
    QString objectName;              // the screen class name
    QString logModule;               // empty: the caption
    QString gridSection;             // column layout in SYS.INI
    QString exportTitle;             // empty: the caption
    bool exportNeedsRight = true;    // "导出" only with CanExport
    bool queryOnShow = false;        // most statistics wait for "查询"
    QVector<StatFilterDef> filters;
    StatisticsQuery query;           // columns (summed ones marked) and the service function
    bool totalsRow = true;
    QString totalsLabelField;        // empty: the first column not summed
    bool blankZeros = false;         // numbers of 0 drawn blank
    QString countText = QStringLiteral("合计：%1");
    // A further status pane computed from the result (sums, rates).
    std::function<QString(const ItemGridModel &result)> summary = {};
    ChartSpec chart;                 // kind None: no chart
    ChartPlacement chartPlacement = ChartPlacement::Beside;
};

// The base of statistics screens: the list-screen conventions (log lines,
// column layout, sort, quick locate, export, "合计：") over a result that
// the description's service function computes into memory, shown with a
// totals row and, when described, a chart that the operator can hide.
class TStatScreen : public TListScreen {
    Q_OBJECT
public:
    explicit TStatScreen(const StatScreenDesc &desc, QWidget *parent = nullptr);

    const StatScreenDesc &description() const { return m_desc; }
    // The filters' values as the service will read them.
    StatFilterValues filterValues() const;
    // "查询": computes the rows and shows them. False when the service
    // failed (the operator was told; the grid is left empty).
    bool runStatistics();
    void runQuery() override { runStatistics(); }

    RowsModel *result() const { return m_rows; }
    ItemGridModel *resultGrid() const { return m_view; }
    ChartPanel *chartPanel() const { return m_chart; }
    QLabel *summaryLabel() const { return m_summary; }
    bool isChartShown() const;
    // "图表": hides or shows the chart; kept in SYS.INI.
    void setChartShown(bool on);

protected:
    void afterQuery() override;
    bool exportAllowed() const override;
    void prepareFirstShow() override;

private:
    struct FilterInput {
        StatFilterDef def;
        QDateEdit *from = nullptr, *to = nullptr;
        QComboBox *combo = nullptr;
        QLineEdit *edit = nullptr;
        QCheckBox *check = nullptr;
    };
    void addStatFilter(const StatFilterDef &def);
    QString chartSection() const { return gridSection() + QStringLiteral("_chart"); }

    StatScreenDesc m_desc;
    RowsModel *m_rows;
    ItemGridModel *m_view;
    ChartPanel *m_chart = nullptr;
    QLabel *m_summary = nullptr;
    QVector<FilterInput> m_inputs;
};
