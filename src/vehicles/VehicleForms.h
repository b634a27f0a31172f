#pragma once
#include "ui/BoundEditor.h"
#include "vehicles/VehicleService.h"

#include <QByteArray>
#include <functional>

class QAbstractItemView;
class QLabel;
class QPushButton;

// "车辆基础信息": one vehicle, new, changed or only viewed, with its photo.
class TFrmCarListEdit : public TBoundEditor {
    Q_OBJECT
public:
    explicit TFrmCarListEdit(QWidget *parent = nullptr);

    // A new vehicle in the given department (-1: none chosen).
    void openNew(qint64 departId);
    // Shows a vehicle; false when it could not be read (the window then
    // never saves). viewOnly: "(查看)", no buttons.
    bool openVehicle(qint64 recnum, bool viewOnly = false);

    QLabel *imgPhoto = nullptr;          // the picture area (pop-up "添加", "删除")
    QPushButton *btnSaveClose = nullptr; // "保存|关闭"
    QPushButton *btnSave = nullptr;      // "保存"
    QPushButton *btnSaveNew = nullptr;   // "保存|新增"
    QPushButton *btnClose = nullptr;

    // The photo's file dialog; tests replace it. Returns the path, empty when cancelled.
    std::function<QString(QWidget *)> choosePhotoFile;

    // The picture shown (stored or just added).
    QByteArray photoBytes() const { return m_photo; }
    // "添加": a picture from a file; "删除": clears it (and deletes the stored one).
    void addPhoto();
    void deletePhoto();
    void btnSaveNewClick();

    bool canChange() const override;

protected:
    void validate(const Record &record) const override;
    QVariant writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current) override;
    void afterLoad(const Record &record) override;
    void afterSave(const QVariant &key) override;

private:
    void showPhoto(const QByteArray &bytes, bool tellFailure);
    Record newDefaults() const;
    qint64 m_defaultDepart = -1;
    bool m_viewOnly = false;
    QByteArray m_photo;
    VehicleService::PhotoChange m_photoChange;
};

// Opens the edit window modally for a new vehicle (recnum < 0, in
// departId) or a vehicle; `list` (with the column holding Recnum) is walked
// with "上一条" / "下一条". True when something was saved.
bool OpenVehicleEdit(QWidget *parent, qint64 departId, qint64 recnum, QAbstractItemView *list = nullptr, int keyColumn = -1);
// Shows a vehicle read-only (the vehicle status board).
void ShowVehicleInfo(qint64 recnum, QWidget *parent = nullptr);
