#pragma once
#include "ui/DocumentEditor.h"
#include "ui/StatScreen.h"

class QLabel;
class QLineEdit;
class QComboBox;

// The edit dialog of a maintenance or charging document: the bound fields
// of its kind, the checks and totals of the maintenance service, the
// partner's contact filled in when one is chosen, "保存打印" printing the
// kind's print layout. A failed save keeps the dialog open with what was
// typed.
class TVehicleDocEdit : public TDocumentEditor {
    Q_OBJECT
public:
    TVehicleDocEdit(const Documents::DocumentKind &kind, bool maintenance, QWidget *parent = nullptr);

    // A new document for that plate, or the document with that key.
    bool openDocument(const QVariant &key, const QString &plate);
    // "保存打印": saves, prints the stored number and closes.
    bool savePrintAndClose();

protected:
    void validate(const Record &record) const override;
    QVariant writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current) override;

private:
    void recomputeTotal();
    void fillContact(const QString &name);
    bool m_maintenance;
    int m_printKind;
};

class TFrmCarBaoYangEdit : public TVehicleDocEdit {
    Q_OBJECT
public:
    explicit TFrmCarBaoYangEdit(QWidget *parent = nullptr);
};

class TFrmAddYouEdit : public TVehicleDocEdit {
    Q_OBJECT
public:
    explicit TFrmAddYouEdit(QWidget *parent = nullptr);
};

// The lists of the two kinds: filters, the sums in the status bar, and
// "新增", "修改", "打印", "审核", "删除" on the current row.
class TVehicleDocList : public TDocumentListScreen {
    Q_OBJECT
public:
    TVehicleDocList(const Documents::DocumentKind &kind, bool maintenance, QWidget *parent = nullptr);

    void addDocument();
    void changeDocument();
    bool printCurrentDocument();
    bool auditCurrentDocument();
    QLabel *sumsLabel() const { return m_sums; }

protected:
    void afterQuery() override;
    void updateButtons() override;
    void rowActivated(int row) override;
    void alsoOnAudit(const Database &db, const Record &document) override;

private:
    bool m_maintenance;
    QLabel *m_sums = nullptr;
};

class TFrmCarBaoYang : public TVehicleDocList {
    Q_OBJECT
public:
    explicit TFrmCarBaoYang(QWidget *parent = nullptr);
};

class TFrmAddYou : public TVehicleDocList {
    Q_OBJECT
public:
    explicit TFrmAddYou(QWidget *parent = nullptr);
};

// Opens the edit dialog modally: a new document (key null) with the plate
// filled in, or the document with that key.
void OpenMaintenanceRecord(const QVariant &recnum, const QString &plate, QWidget *parent = nullptr);
void OpenChargingRecord(const QVariant &recnum, const QString &plate, QWidget *parent = nullptr);

// "维保统计" and "充电统计": per vehicle, or per company / station, with a chart.
StatScreenDesc maintenanceStatsDesc();
StatScreenDesc chargingStatsDesc();

void registerMaintenanceScreens();
