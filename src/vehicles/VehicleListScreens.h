#pragma once
#include "ui/ListScreen.h"
#include "vehicles/VehicleQueries.h"

class QLabel;
class TPathTree;

// What the vehicle list and the cleanup list share: the vehicle filters of
// the query panel and the current row's key and plate.
class TVehicleListBase : public TListScreen {
    Q_OBJECT
public:
    using TListScreen::TListScreen;

    // The filter as the panel shows it.
    VehicleQueries::VehicleFilter panelFilter() const;
    // The current row's Recnum (-1 without one) and plate.
    qint64 currentRecnum() const;
    QString currentPlate() const;

protected:
    // Plate, name, colour, remarks (caption given), type, department and
    // charging type, in that order.
    void addVehicleFilters(const QString &notesCaption);
    void addDictionaryFilter(const QString &objectName, const QString &caption, int itemId);
    // Disposed vehicles in red.
    void paintDisposedRed();
};

// "车辆档案": the department tree beside the vehicles of the chosen
// department, the query panel, new / change / delete, import, export and
// moving vehicles to another department.
class TFrmCarList : public TVehicleListBase {
    Q_OBJECT
public:
    explicit TFrmCarList(QWidget *parent = nullptr);

    TPathTree *tvDepart = nullptr;

    // The vehicles of a department (a node of the tree).
    void showDepartment(qint64 departId);
    // "查询" of the panel.
    void runPanelQuery();

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnImportClick();
    // "更换部门": remembers the vehicles; "部门更换": moves them to the tree's department.
    void rememberForMove();
    void moveToSelectedDepartment();

    void fillGridMenu(QMenu *menu) override;

protected:
    void buildConditions(FilterBuilder &f) const override;
    void afterQuery() override;
    void rowActivated(int row) override;
    void prepareFirstShow() override;
    void updateButtons() override;

private:
    enum class Source { None, Department, Panel };
    Source m_source = Source::None;
    qint64 m_departId = -1;
    QString m_departName;
    QList<qint64> m_moveIds;
    QString m_moveText;
};

// "车辆清理": the disposed vehicles, with new disposal, view, restore and print.
class TFrmCarCarClear : public TVehicleListBase {
    Q_OBJECT
public:
    explicit TFrmCarCarClear(QWidget *parent = nullptr);

    QLabel *lblSum = nullptr;   // "清理金额："

    void btnAddClick();
    void btnViewClick();
    void btnRestoreClick();
    void btnPrintClick();

protected:
    void buildConditions(FilterBuilder &f) const override;
    void afterQuery() override;
    void rowActivated(int row) override;
    void updateButtons() override;
};
