/*
 * Provides the vehicle record editor, built on TBoundEditor: each field is bound to a CarListInfo
 * column, and the base class loads, validates and saves the record through the overridden hooks.
 * The picture is handled apart from the bindings. m_photo holds the bytes shown, and m_photoChange
 * holds a pending change that writeRecord passes to the service and that every load, new record
 * and save resets. openNew, openVehicle and the two free functions choose between a new record,
 * editing and read-only viewing.
 */
#include "vehicles/VehicleForms.h"
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "ui/Messages.h"
#include "ui/Combos.h"
#include "ui/MaskDateEdit.h"
#include "ui/MoneyEdit.h"
#include "ui/Widgets.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using namespace VehicleService;

namespace {

QString userId() { return DM_data ? DM_data->UserId : QString(); }
QDate serverToday() { return GetServerDateTime().date(); }

// Colours, parking places and makers are stored as text.
Lookup plainDictionary(int itemId)
{
    // The loader's final true and the empty second member let the combo carry plain text, which
    // Bind::textCombo stores as the column value.
    return {[itemId](QComboBox *c) { LoadDictionaryCombo(c, itemId, QString(), true); }, {}};
}

} // namespace

TFrmCarListEdit::TFrmCarListEdit(QWidget *parent) : TBoundEditor(carListInfo(), parent)
{
    setObjectName(QStringLiteral("FrmCarListEdit"));
    setUnitName(QStringLiteral("UnitCarListEdit"));
    setLogModule(QStringLiteral("车辆基础信息"));
    setBaseCaption(QStringLiteral("车辆基础信息"), QStringLiteral("添加"), QStringLiteral("修改"));
    setSaveMessages(QStringLiteral("保存成功!"), QStringLiteral("保存失败,请重新操作!"));

    auto *columns = new QHBoxLayout;
    body()->addLayout(columns);
    auto *left = new QVBoxLayout;
    columns->addLayout(left, 1);

    auto *info = new QGroupBox(QStringLiteral("车辆信息"), this);
    info->setObjectName(QStringLiteral("grpInfo"));
    auto *infoLayout = new QVBoxLayout(info);
    // The info group lays its fields out two per row, the price group three per row, and the
    // remark spans two.
    addFields({
        Bind::text(QStringLiteral("CarCPH")),
        Bind::text(QStringLiteral("CarName")),
        Bind::id(QStringLiteral("CarType"), Lookup::dictionary(4)),
        Bind::textCombo(QStringLiteral("CarYanse"), plainDictionary(5)),
        Bind::id(QStringLiteral("RanyouType"), Lookup::dictionary(6)),
        Bind::id(QStringLiteral("DepartID"), Lookup::departments()),
        Bind::textCombo(QStringLiteral("CarPmtype"), Lookup::partners(0)),
        Bind::integer(QStringLiteral("ZuoweiNumber")).orNull(),
        Bind::money(QStringLiteral("BuyPrice")).orNull(),
        Bind::date(QStringLiteral("BuyDate")),
        Bind::date(QStringLiteral("InPutDate")),
        Bind::date(QStringLiteral("NextBaoyangDate")).orNull(),
        Bind::textCombo(QStringLiteral("CarAdder"), plainDictionary(30)),
        Bind::text(QStringLiteral("GpsHttp")),
    },
              2, infoLayout);
    left->addWidget(info);

    auto *prices = new QGroupBox(QStringLiteral("租赁价格"), this);
    prices->setObjectName(QStringLiteral("grpPrice"));
    auto *priceLayout = new QVBoxLayout(prices);
    addFields({
        Bind::money(QStringLiteral("YajinMoneys")).orNull(),
        Bind::money(QStringLiteral("DuanzuMoneys")).orNull(),
        Bind::money(QStringLiteral("CarNumPrice")).orNull(),
        Bind::money(QStringLiteral("CarHourPrice")).orNull(),
        Bind::integer(QStringLiteral("HourBegin")).orNull(),
        Bind::money(QStringLiteral("HourCaoPrice")).orNull(),
        Bind::money(QStringLiteral("CarMinPrice")).orNull(),
        Bind::integer(QStringLiteral("MinBegin")).orNull(),
        Bind::money(QStringLiteral("MinCaoPrice")).orNull(),
    },
              3, priceLayout);
    left->addWidget(prices);
    addFields({Bind::memo(QStringLiteral("CarNotes")).wide(2)}, 2, left);
    left->addStretch();
    // Prices are never negative; the amount boxes take digits and one point.
    for (const QString &c : {QStringLiteral("BuyPrice"), QStringLiteral("YajinMoneys"), QStringLiteral("DuanzuMoneys"),
                             QStringLiteral("CarNumPrice"), QStringLiteral("HourCaoPrice"), QStringLiteral("MinCaoPrice"),
                             QStringLiteral("CarHourPrice"), QStringLiteral("CarMinPrice")})
        if (auto *e = input<TMoneyEdit>(c)) e->setAllowNegative(false);

    auto *right = new QVBoxLayout;
    columns->addLayout(right);
    imgPhoto = new QLabel(this);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setAccessibleName(QStringLiteral("车辆图片"));
    imgPhoto->setFixedSize(220, 180);
    imgPhoto->setAlignment(Qt::AlignCenter);
    imgPhoto->setStyleSheet(QStringLiteral("QLabel#imgPhoto { border: 1px solid #8c8c8c; background: #ffffff; }"));
    imgPhoto->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(imgPhoto, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        // Both menu entries are disabled in view mode or whenever the base editor forbids changes.
        menu.addAction(QStringLiteral("添加"), this, &TFrmCarListEdit::addPhoto)->setEnabled(canChange());
        menu.addAction(QStringLiteral("删除"), this, &TFrmCarListEdit::deletePhoto)->setEnabled(canChange());
        menu.exec(imgPhoto->mapToGlobal(pos));
    });
    right->addWidget(imgPhoto);
    auto *hint = new QLabel(QStringLiteral("提示：图片区域右键菜单编辑操作。"), this);
    hint->setObjectName(QStringLiteral("lblPhotoHint"));
    hint->setWordWrap(true);
    right->addWidget(hint);
    right->addStretch();

    auto *row = navigationRow();
    row->addStretch();
    btnSaveClose = namedButton(this, QStringLiteral("btnSaveClose"), QStringLiteral("保存|关闭"));
    btnSave = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    btnSaveNew = namedButton(this, QStringLiteral("btnSaveNew"), QStringLiteral("保存|新增"));
    btnClose = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    for (QPushButton *b : {btnSaveClose, btnSave, btnSaveNew}) {
        row->addWidget(b);
        // Registering the buttons with addSaveButton hands their state to the base editor. Their
        // clicks still go through the lambdas below.
        addSaveButton(b);
    }
    row->addWidget(btnClose);
    connect(btnSaveClose, &QPushButton::clicked, this, [this] {
        if (saveRecord()) accept();
    });
    connect(btnSave, &QPushButton::clicked, this, [this] { saveRecord(); });
    connect(btnSaveNew, &QPushButton::clicked, this, &TFrmCarListEdit::btnSaveNewClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    resize(800, 500);
    // The file chooser is held in a replaceable member, and addPhoto does nothing while it is
    // empty.
    choosePhotoFile = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("添加"), QString(), QStringLiteral("支持图片 (*.bmp *.jpg)"));
    };
}

Record TFrmCarListEdit::newDefaults() const
{
    Record r(&carListInfo());
    const QDate today = serverToday();
    r.setValue(QStringLiteral("BuyDate"), today);
    r.setValue(QStringLiteral("InPutDate"), today);
    // A department is preset only for positive ids, so 0 or −1 leaves it blank.
    if (m_defaultDepart > 0) r.setValue(QStringLiteral("DepartID"), m_defaultDepart);
    return r;
}

void TFrmCarListEdit::openNew(qint64 departId)
{
    // The department is kept so that btnSaveNewClick's next blank record gets the same default.
    m_defaultDepart = departId;
    m_photoChange = {};
    showPhoto({}, false);
    newRecord(newDefaults());
}

bool TFrmCarListEdit::openVehicle(qint64 recnum, bool viewOnly)
{
    m_viewOnly = viewOnly;
    if (viewOnly) {
        setBaseCaption(QStringLiteral("车辆基础信息(查看)"));
        // View mode hides every save, close and navigation button, so the window can only be left
        // through the title bar.
        for (QPushButton *b : {btnSaveClose, btnSave, btnSaveNew, btnClose}) b->hide();
        if (btnPrior()) btnPrior()->hide();
        if (btnNext()) btnNext()->hide();
    }
    const bool ok = loadRecord(recnum);
    // The mode is set after loading, even when the load failed.
    setMode(viewOnly ? EditMode::View : EditMode::Edit);
    if (viewOnly) adjustSize();
    return ok;
}

bool TFrmCarListEdit::canChange() const { return !m_viewOnly && TBoundEditor::canChange(); }

// The current key is passed along with the record, so the service knows which stored vehicle, if
// any, is being edited.
void TFrmCarListEdit::validate(const Record &record) const { VehicleService::validate(database(), record, currentKey()); }

QVariant TFrmCarListEdit::writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current)
{
    // The pending picture change is written in the same call as the record, so a chosen picture is
    // stored only when the record is saved.
    return VehicleService::save(db, loaded, current, userId(), m_photoChange);
}

void TFrmCarListEdit::afterLoad(const Record &record)
{
    // A purchase or registration date never given shows today, as a new
    // vehicle's would.
    for (const QString &c : {QStringLiteral("BuyDate"), QStringLiteral("InPutDate")})
        if (record.isNull(c))
            if (auto *e = input<TMaskDateEdit>(c)) e->setDate(serverToday());
    // A pending picture change from the previous record must not follow the user to this one.
    m_photoChange = {};
    QByteArray bytes;
    try {
        bytes = VehicleService::photo(database(), record.key().toLongLong());
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("UnitCarListEdit"), QStringLiteral("LoadImage"), QStringLiteral("读取车辆图片"));
    }
    showPhoto(bytes, true);
}

void TFrmCarListEdit::afterSave(const QVariant &)
{
    // Once saved, the change is stored, so a later save must not write it again.
    m_photoChange = {};
}

void TFrmCarListEdit::showPhoto(const QByteArray &bytes, bool tellFailure)
{
    m_photo = bytes;
    QPixmap pm;
    // The format is detected from the data first, then JPG is tried explicitly. If both fail, the
    // bytes are dropped, so m_photo never holds undecodable data.
    if (!bytes.isEmpty() && !pm.loadFromData(bytes) && !pm.loadFromData(bytes, "JPG")) {
        m_photo.clear();
        imgPhoto->clear();
        if (tellFailure) ShowInfo(QStringLiteral("显示图片出错!"), this);
        return;
    }
    // Empty bytes leave the pixmap null and clear the label; otherwise the picture is scaled to
    // fit 220×180 keeping its aspect ratio.
    if (pm.isNull()) imgPhoto->clear();
    else imgPhoto->setPixmap(pm.scaled(imgPhoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFrmCarListEdit::addPhoto()
{
    if (!canChange() || !choosePhotoFile) return;
    const QString path = choosePhotoFile(this);
    if (path.isEmpty()) return;
    QByteArray bytes;
    QString message;
    // On failure the message comes from readPhotoFile, and the picture and pending change stay as
    // they were.
    if (!readPhotoFile(path, GetSysParam(4) == 1, &bytes, &message)) {
        ShowMessage(QStringLiteral("系统提示"), message, QMessageBox::Information, this);
        return;
    }
    showPhoto(bytes, true);
    // The picture is only shown here; it reaches the database when the record is saved.
    m_photoChange = PhotoChange::set(bytes);
}

void TFrmCarListEdit::deletePhoto()
{
    if (!canChange()) return;
    const QVariant key = currentKey();
    // For a stored vehicle the picture is removed from the database at once, not at the next save.
    // A new record only drops its pending picture.
    if (key.isValid() && !key.isNull()) {
        try {
            removePhoto(database(), key.toLongLong(), userId());
        } catch (const RuleError &e) {
            ShowInfo(e.message(), this);
            return;
        } catch (const DbError &e) {
            ReportError(e, QStringLiteral("UnitCarListEdit"), QStringLiteral("DeleteImage"), QStringLiteral("删除车辆图片"));
            return;
        }
    }
    m_photoChange = {};
    showPhoto({}, false);
    ShowInfo(QStringLiteral("删除成功!"), this);
}

void TFrmCarListEdit::btnSaveNewClick()
{
    // Nothing is reset when the save fails, so the user's input stays for correction.
    if (!saveRecord()) return;
    m_photoChange = {};
    showPhoto({}, false);
    newRecord(newDefaults());
    // Focus returns to the plate so the next vehicle can be typed at once.
    focusField(QStringLiteral("CarCPH"));
}

bool OpenVehicleEdit(QWidget *parent, qint64 departId, qint64 recnum, QAbstractItemView *list, int keyColumn)
{
    TFrmCarListEdit dlg(parent);
    // Only a negative number means a new vehicle; 0 is treated as a key to load.
    if (recnum < 0) {
        dlg.openNew(departId);
    } else {
        // With a list and a key column, the editor can step to prior and next vehicles through the
        // list's rows.
        if (list && keyColumn >= 0) {
            dlg.setRecordCursor(new ViewRecordCursor(list));
            dlg.setCursorKeyColumn(keyColumn);
        }
        dlg.openVehicle(recnum);
    }
    // True only when the dialog was closed with accept, which only 保存|关闭 does, after a successful
    // save.
    return dlg.exec() == QDialog::Accepted;
}

void ShowVehicleInfo(qint64 recnum, QWidget *parent)
{
    TFrmCarListEdit dlg(parent);
    // View-only mode: no save buttons, and the result is ignored.
    dlg.openVehicle(recnum, true);
    dlg.exec();
}
