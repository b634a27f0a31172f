#pragma once
#include "ui/StatScreen.h"

#include <QDialog>
#include <QHash>

class QDateEdit;
class QLabel;
class QLineEdit;

// The eight statistics screens of the decision reports, each described
// once on the statistics base.
StatScreenDesc businessTotalsDesc();   // TFrmYingyeSum
StatScreenDesc profitTotalsDesc();     // TFrmLirunSumRep
StatScreenDesc storeStatsDesc();       // TFrmDepartIDSum
StatScreenDesc vehicleStatsDesc();     // TFrmCarInfoSum
StatScreenDesc customerStatsDesc();    // TFrmCustomSum
StatScreenDesc staffStatsDesc();       // TFrmPersonSum
StatScreenDesc salespersonStatsDesc(); // TFrmYewuyuanSum
StatScreenDesc followUpStatsDesc();    // TFrmHuifangSum

// Creates a statistics screen by class name (nullptr for another name).
TStatScreen *createReportScreen(const QString &className, QWidget *parent = nullptr);

// "每日总揽": the day's figures in labelled boxes, each box named after its
// figure.
class TFrmDayInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDayInfo(QWidget *parent = nullptr);
    ~TFrmDayInfo() override;

    QDateEdit *datePicker() const { return m_date; }
    QLineEdit *box(const QString &column) const { return m_boxes.value(column); }
    QLabel *spareLabel(int n) const { return m_spareLabels.value(n - 1); }
    // "查询": false when the figures could not be read (the boxes are emptied).
    bool runQuery();
    // "打印": the overview on the default template.
    bool print();

private:
    QDateEdit *m_date;
    QHash<QString, QLineEdit *> m_boxes;
    QHash<QString, QString> m_captions;
    QStringList m_order;
    QVector<QLabel *> m_spareLabels;
    bool m_loaded = false;
};

void registerReportScreens();
