#pragma once
#include "ui/LoggedDialog.h"

#include <QDate>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TMaskDateEdit;
class TMoneyEdit;

// "车辆清理信息": the disposal of one vehicle. The vehicle is chosen by its
// plate ("查询条件>>"), shown read-only ("车辆信息>>"), and its disposal is
// entered below ("清理信息>>"). Saving disposes of the loaded vehicle by its
// key, and only while the plate box still names it.
class TFrmCarCarClearEdit : public TLoggedDialog {
    Q_OBJECT
public:
    explicit TFrmCarCarClearEdit(QWidget *parent = nullptr);

    // Shows a vehicle; false when it could not be read.
    bool loadVehicle(qint64 recnum);
    // "查询" and leaving the plate box: the vehicle in service with the typed plate.
    void lookUpPlate();
    // "保存" / "保存|打印": true when the disposal was saved.
    bool save(bool print);

    qint64 loadedRecnum() const { return m_recnum; }
    QString loadedPlate() const { return m_plate; }

    // 查询条件>>
    QLineEdit *edtCPH = nullptr;
    QPushButton *btnQuery = nullptr;
    // 车辆信息>> (shown only)
    QLineEdit *edtCarCPH = nullptr, *edtCarName = nullptr, *edtCarPmtype = nullptr, *edtBuyPrice = nullptr,
              *edtBuyDate = nullptr, *edtInPutDate = nullptr;
    QComboBox *cbCarType = nullptr, *cbCarYanse = nullptr, *cbRanyouType = nullptr, *cbDepart = nullptr;
    QPlainTextEdit *memCarNotes = nullptr;
    // 清理信息>>
    QComboBox *cbChuliFlag = nullptr, *cbChuliDepart = nullptr, *cbChuliMan = nullptr;
    QLineEdit *edtChuliName = nullptr;
    TMoneyEdit *edtChuliMoneys = nullptr;
    TMaskDateEdit *edtChuliDate = nullptr;
    QPlainTextEdit *memChuliNote = nullptr;

    QPushButton *btnSave = nullptr, *btnSavePrint = nullptr, *btnClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillLists();
    bool m_filled = false;
    bool m_listsFailed = false;
    bool m_lookingUp = false;
    qint64 m_recnum = -1;
    QString m_plate;
    qint64 m_pendingLoad = -1;
};

// Opens the disposal window for a vehicle (0: none yet), modally.
void OpenVehicleDisposal(qint64 recnum, QWidget *parent = nullptr);
