/*
 * Provides the vehicle-disposal window: the user finds a vehicle by plate, sees its stored details
 * read-only and enters how it was cleaned up. The constructor builds three group boxes and then
 * calls fillLists, so the combo lists exist before loadVehicle selects ids in them. lookUpPlate
 * turns the plate box into a record number, and loadVehicle fills both groups and records that
 * number and plate in m_recnum and m_plate. save sends the entered disposal for that number, and
 * only while the plate box still names the loaded plate. Errors from the service are mapped back
 * to inputs through their object names.
 */
#include "vehicles/VehicleCleanupForms.h"
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "printing/PrintDialogs.h"
#include "ui/Combos.h"
#include "ui/EnterNavigation.h"
#include "ui/FormStyle.h"
#include "ui/MaskDateEdit.h"
#include "ui/Messages.h"
#include "ui/MoneyEdit.h"
#include "ui/Widgets.h"
#include "vehicles/VehiclePickerDialog.h"
#include "vehicles/VehicleService.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace VehicleService;

namespace {

const QString kModule = QStringLiteral("车辆清理信息");
const QString kUnit = QStringLiteral("UnitCarCarClearEdit");
// Dates earlier than this are treated as not given; for example, 1900-05-01 fails the check in
// dateText and is shown as the fallback.
const QDate kFirstDate(1901, 1, 2);

QString userId() { return DM_data ? DM_data->UserId : QString(); }

// Caption + input pairs, `pairs` to a row.
class PairGrid {
public:
    // Each pair uses two grid columns: the caption goes in column 2·col and the input in column
    // 2·col+1, so a grid of `pairs` pairs is 2·pairs columns wide.
    PairGrid(QGroupBox *box, int pairs) : m_grid(new QGridLayout(box)), m_pairs(pairs) {}
    void add(const QString &caption, QWidget *input, const QString &name, int span = 1)
    {
        // The object name is also the database column name, so save can find the input behind an
        // InputError or ColumnTooLong with findChild.
        input->setObjectName(name);
        // A row wraps only when the next item would not fit. In the car grid, ten one-span items
        // leave m_col at 1 on row 3; the three-span remark gives 1+3>3, so it moves to row 4,
        // column 0.
        if (m_col + span > m_pairs) {
            ++m_row;
            m_col = 0;
        }
        m_grid->addWidget(inputLabel(caption, input, input->parentWidget()), m_row, m_col * 2);
        // An input spanning s pairs covers 2s−1 columns, the rest of its pairs after its own
        // caption. For s=3 that is columns 1 to 5, the full width.
        m_grid->addWidget(input, m_row, m_col * 2 + 1, 1, span * 2 - 1);
        m_col += span;
    }

private:
    QGridLayout *m_grid;
    int m_pairs;
    int m_row = 0, m_col = 0;
};

QString dateText(const QDate &d, const QDate &fallback)
{
    const QDate shown = d.isValid() && d >= kFirstDate ? d : fallback;
    return shown.toString(QStringLiteral("yyyy-MM-dd"));
}

// A null id clears the selection instead of looking one up.
void selectId(QComboBox *c, const QVariant &id) { c->setCurrentIndex(id.isNull() ? -1 : ComboIndexOfId(c, id.toInt())); }

} // namespace

TFrmCarCarClearEdit::TFrmCarCarClearEdit(QWidget *parent) : TLoggedDialog(parent)
{
    setObjectName(QStringLiteral("FrmCarCarClearEdit"));
    setWindowTitle(QStringLiteral("车辆清理信息"));
    setLogModule(kModule);
    auto *main = new QVBoxLayout(this);

    auto *query = new QGroupBox(QStringLiteral("查询条件>>"), this);
    query->setObjectName(QStringLiteral("grpQuery"));
    auto *queryRow = new QHBoxLayout(query);
    edtCPH = new QLineEdit(query);
    edtCPH->setObjectName(QStringLiteral("edtCPH"));
    edtCPH->setMaxLength(30);
    auto *pick = namedButton(query, QStringLiteral("btnCarPick"), QStringLiteral("..."));
    pick->setAccessibleName(QStringLiteral("选择车辆"));
    pick->setFixedWidth(40);
    btnQuery = namedButton(query, QStringLiteral("btnQuery"), QStringLiteral("查询"));
    queryRow->addWidget(inputLabel(QStringLiteral("车牌号"), edtCPH, query));
    queryRow->addWidget(edtCPH, 1);
    queryRow->addWidget(pick);
    queryRow->addWidget(btnQuery);
    queryRow->addStretch(1);
    main->addWidget(query);

    auto *car = new QGroupBox(QStringLiteral("车辆信息>>"), this);
    car->setObjectName(QStringLiteral("grpCar"));
    // The vehicle group is display only: line edits are read-only and combos disabled, so the
    // values here are never read back by save.
    PairGrid carGrid(car, 3);
    const auto shown = [car](QLineEdit *&e) {
        e = new QLineEdit(car);
        e->setReadOnly(true);
        return e;
    };
    const auto shownCombo = [car](QComboBox *&c) {
        c = new QComboBox(car);
        c->setEnabled(false);
        return c;
    };
    carGrid.add(QStringLiteral("车牌号"), shown(edtCarCPH), QStringLiteral("CarCPH"));
    carGrid.add(QStringLiteral("车辆名称"), shown(edtCarName), QStringLiteral("CarName"));
    carGrid.add(QStringLiteral("车辆类型"), shownCombo(cbCarType), QStringLiteral("CarType"));
    carGrid.add(QStringLiteral("车辆颜色"), shownCombo(cbCarYanse), QStringLiteral("CarYanse"));
    carGrid.add(QStringLiteral("充电类型"), shownCombo(cbRanyouType), QStringLiteral("RanyouType"));
    carGrid.add(QStringLiteral("所属部门"), shownCombo(cbDepart), QStringLiteral("DepartID"));
    carGrid.add(QStringLiteral("车辆厂家"), shown(edtCarPmtype), QStringLiteral("CarPmtype"));
    carGrid.add(QStringLiteral("购买价格"), shown(edtBuyPrice), QStringLiteral("BuyPrice"));
    carGrid.add(QStringLiteral("购买日期"), shown(edtBuyDate), QStringLiteral("BuyDate"));
    carGrid.add(QStringLiteral("登记日期"), shown(edtInPutDate), QStringLiteral("InPutDate"));
    memCarNotes = new QPlainTextEdit(car);
    memCarNotes->setReadOnly(true);
    memCarNotes->setFixedHeight(44);
    carGrid.add(QStringLiteral("备    注"), memCarNotes, QStringLiteral("CarNotes"), 3);
    main->addWidget(car);

    auto *clear = new QGroupBox(QStringLiteral("清理信息>>"), this);
    clear->setObjectName(QStringLiteral("grpClear"));
    PairGrid clearGrid(clear, 3);
    cbChuliFlag = new QComboBox(clear);
    cbChuliDepart = new QComboBox(clear);
    cbChuliMan = new QComboBox(clear);
    edtChuliName = new QLineEdit(clear);
    edtChuliName->setMaxLength(100);
    edtChuliMoneys = new TMoneyEdit(clear);
    edtChuliMoneys->setAllowNegative(false);
    edtChuliMoneys->setCaption(QStringLiteral("处理金额"));
    edtChuliDate = new TMaskDateEdit(clear);
    memChuliNote = new QPlainTextEdit(clear);
    memChuliNote->setFixedHeight(54);
    clearGrid.add(QStringLiteral("清理方式"), cbChuliFlag, QStringLiteral("ChuliFlag"));
    clearGrid.add(QStringLiteral("处理部门"), cbChuliDepart, QStringLiteral("ChuliDepartID"));
    clearGrid.add(QStringLiteral("处理人员"), cbChuliMan, QStringLiteral("ChuliMan"));
    clearGrid.add(QStringLiteral("单位个人"), edtChuliName, QStringLiteral("ChuliName"));
    clearGrid.add(QStringLiteral("处理金额"), edtChuliMoneys, QStringLiteral("ChuliMoneys"));
    clearGrid.add(QStringLiteral("清理日期"), edtChuliDate, QStringLiteral("ChuliDate"));
    clearGrid.add(QStringLiteral("清理说明"), memChuliNote, QStringLiteral("ChuliNote"), 3);
    main->addWidget(clear);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    btnSavePrint = namedButton(this, QStringLiteral("btnSavePrint"), QStringLiteral("保存|打印"));
    btnClose = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    for (QPushButton *b : {btnSave, btnSavePrint, btnClose}) buttons->addWidget(b);
    main->addLayout(buttons);

    connect(btnQuery, &QPushButton::clicked, this, &TFrmCarCarClearEdit::lookUpPlate);
    connect(pick, &QPushButton::clicked, this, [this] {
        // A vehicle chosen in the picker is looked up straight away, so its details load without
        // pressing the query button.
        if (ShowVehiclePicker(edtCPH, 540)) lookUpPlate();
    });
    connect(btnSave, &QPushButton::clicked, this, [this] { save(false); });
    connect(btnSavePrint, &QPushButton::clicked, this, [this] { save(true); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Routes double-clicks and focus loss in the plate box through eventFilter.
    edtCPH->installEventFilter(this);
    // Enter moves on, except in the remark boxes.
    (new EnterNavigation(this))->install();

    resize(640, 500);
    // The lists must be filled here, before the caller can run loadVehicle, because the selectId
    // calls in it need the combo items.
    fillLists();
}

void TFrmCarCarClearEdit::fillLists()
{
    try {
        // If any loader throws, the remaining lists stay unfilled. The catch sets m_listsFailed,
        // which disables both save buttons and makes save return at once.
        LoadDictionaryCombo(cbCarType, 4);
        LoadDictionaryCombo(cbCarYanse, 5, QString(), true);
        LoadDictionaryCombo(cbRanyouType, 6);
        LoadDictionaryCombo(cbChuliFlag, 19);
        LoadLookupCombo(cbDepart, 2);
        LoadLookupCombo(cbChuliDepart, 2);
        LoadStaffCombo(cbChuliMan, 3);
    } catch (const std::exception &e) {
        // Saving would write a choice the window could not offer.
        m_listsFailed = true;
        ReportError(e, kUnit, QStringLiteral("FormShow"), QStringLiteral("读取下拉列表"));
    }
    // Every list starts with nothing chosen. Only the handler, the handling department and the
    // date are then preset from the logged-in user and the server clock.
    for (QComboBox *c : {cbCarType, cbCarYanse, cbRanyouType, cbChuliFlag, cbDepart, cbChuliDepart, cbChuliMan})
        c->setCurrentIndex(-1);
    ComboSelectByCode(cbChuliMan, userId());
    edtChuliDate->setDate(GetServerDateTime().date());
    if (DM_data) selectId(cbChuliDepart, DM_data->DepartId);
    btnSave->setEnabled(!m_listsFailed);
    btnSavePrint->setEnabled(!m_listsFailed && HasRight(RightCleanupPrint));
}

bool TFrmCarCarClearEdit::loadVehicle(qint64 recnum)
{
    std::optional<Record> r;
    try {
        // A database error is reported and gives false. A missing record gives false with no
        // message, and in both cases the window state, including m_recnum, is left unchanged.
        r = RecordStore(appDatabase(), carListInfo()).load(recnum);
    } catch (const DbError &e) {
        ReportError(e, kUnit, QStringLiteral("LoadCarInfo"), QStringLiteral("读取车辆"));
        return false;
    }
    if (!r) return false;
    const QDateTime now = GetServerDateTime();
    // m_recnum and m_plate are set only once the record has been read; save relies on them to know
    // which vehicle is shown.
    m_recnum = recnum;
    m_plate = r->text(QStringLiteral("CarCPH")).trimmed();
    edtCPH->setText(m_plate);
    edtCarCPH->setText(m_plate);
    edtCarName->setText(r->text(QStringLiteral("CarName")).trimmed());
    selectId(cbCarType, r->value(QStringLiteral("CarType")));
    // Colour is stored as text, not an id. If the stored text is not in the list, it is appended
    // and selected so that it is still shown.
    cbCarYanse->setCurrentIndex(cbCarYanse->findText(r->text(QStringLiteral("CarYanse")).trimmed()));
    if (cbCarYanse->currentIndex() < 0 && !r->isNull(QStringLiteral("CarYanse"))) {
        cbCarYanse->addItem(r->text(QStringLiteral("CarYanse")).trimmed());
        cbCarYanse->setCurrentIndex(cbCarYanse->count() - 1);
    }
    selectId(cbRanyouType, r->value(QStringLiteral("RanyouType")));
    selectId(cbDepart, r->value(QStringLiteral("DepartID")));
    edtCarPmtype->setText(r->text(QStringLiteral("CarPmtype")).trimmed());
    edtBuyPrice->setText(r->isNull(QStringLiteral("BuyPrice")) ? QString() : r->money(QStringLiteral("BuyPrice")).toString(2));
    // Unlike the disposal date below, missing purchase and registration dates show the server's
    // date.
    edtBuyDate->setText(dateText(r->date(QStringLiteral("BuyDate")), now.date()));
    edtInPutDate->setText(dateText(r->date(QStringLiteral("InPutDate")), now.date()));
    memCarNotes->setPlainText(r->text(QStringLiteral("CarNotes")).trimmed());

    selectId(cbChuliFlag, r->value(QStringLiteral("ChuliFlag")));
    selectId(cbChuliDepart, r->value(QStringLiteral("ChuliDepartID")));
    const QString handler = r->text(QStringLiteral("ChuliMan")).trimmed();
    // The handler is stored as a staff code. An empty code clears the selection instead of keeping
    // the current user preset by fillLists.
    if (handler.isEmpty()) cbChuliMan->setCurrentIndex(-1);
    else ComboSelectByCode(cbChuliMan, handler);
    edtChuliName->setText(r->text(QStringLiteral("ChuliName")).trimmed());
    edtChuliMoneys->setValue(r->isNull(QStringLiteral("ChuliMoneys")) ? std::nullopt
                                                                        : std::optional<Money>(r->money(QStringLiteral("ChuliMoneys"))));
    const QDate date = r->date(QStringLiteral("ChuliDate"));
    // A missing or too-early disposal date is passed as a null QDate, not as today, so the window
    // does not invent a disposal date.
    edtChuliDate->setDate(date.isValid() && date >= kFirstDate ? date : QDate());
    memChuliNote->setPlainText(r->text(QStringLiteral("ChuliNote")).trimmed());
    return true;
}

void TFrmCarCarClearEdit::lookUpPlate()
{
    const QString plate = edtCPH->text().trimmed();
    // The flag makes a nested call return at once while a look-up is running, so one plate is not
    // looked up twice.
    if (plate.isEmpty() || m_lookingUp) return;
    m_lookingUp = true;
    std::optional<qint64> found;
    try {
        found = findInService(appDatabase(), plate);
    } catch (const DbError &e) {
        ReportError(e, kUnit, QStringLiteral("btnQueryClick"), QStringLiteral("查询车辆"));
        m_lookingUp = false;
        return;
    }
    // A plate that matches nothing leaves the previously loaded vehicle in m_recnum and m_plate;
    // save then refuses because the typed plate no longer matches.
    if (found) loadVehicle(*found);
    else ShowInfo(QStringLiteral("请重新输入，你输入的信息不存在.."), this);
    m_lookingUp = false;
}

bool TFrmCarCarClearEdit::save(bool print)
{
    // Covers a direct call while the lists failed, even though the buttons are already disabled.
    if (m_listsFailed) return false;
    const QString plate = edtCPH->text().trimmed();
    const auto refuse = [this](const QString &message, QWidget *focus) {
        ShowInfo(message, this);
        focus->setFocus();
        return false;
    };
    if (plate.isEmpty()) return refuse(QStringLiteral("车牌号不能为空!"), edtCPH);
    // Only the vehicle shown is disposed of: a plate typed over it whose
    // look-up failed names no vehicle of this window.
    if (m_recnum < 0 || plate.compare(m_plate, Qt::CaseInsensitive) != 0)
        return refuse(QStringLiteral("请重新输入，你输入的信息不存在.."), edtCPH);

    Disposal d;
    // Choices are taken from the combo selection. A field with nothing chosen is passed as
    // whatever ComboSelectedId returns for no selection.
    d.method = ComboSelectedId(cbChuliFlag);
    d.department = ComboSelectedId(cbChuliDepart);
    d.handler = cbChuliMan->currentIndex() < 0 ? QString() : cbChuliMan->currentData(ComboRole::StaffCode).toString();
    d.receiver = edtChuliName->text();
    // The date and amount stay unset unless their editors hold a date or a valid amount, which
    // lets dispose tell "not given" apart from a value.
    if (edtChuliDate->hasDate()) d.date = edtChuliDate->date();
    d.amount = edtChuliMoneys->isValid() ? edtChuliMoneys->value() : std::nullopt;
    d.note = memChuliNote->toPlainText();
    try {
        dispose(appDatabase(), m_recnum, plate, d, userId());
    } catch (const InputError &e) {
        // The field named in the error is found by object name, as set through PairGrid. When no
        // input has that name, the focus goes to the plate box.
        QWidget *focus = findChild<QWidget *>(e.field());
        return refuse(e.message(), focus ? focus : edtCPH);
    } catch (const ColumnTooLong &e) {
        QWidget *focus = findChild<QWidget *>(e.column());
        // Only the handler and the receiver columns get a caption here. Any other column is
        // reported with the receiver's caption, and focus falls back to the receiver box when no
        // input carries the column's name.
        return refuse(ColumnTooLong::messageFor(e.column() == QLatin1String("ChuliMan") ? QStringLiteral("处理人员")
                                                                                         : QStringLiteral("单位个人"),
                                                e.maxLength()),
                      focus ? focus : edtChuliName);
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        return false;
    } catch (const DbError &e) {
        appendErrorLog(errorLogBlock(QDateTime::currentDateTime(), e.message(), e.className(), kUnit, QStringLiteral("btnSaveClick"),
                                     windowTitle()),
                       QDate::currentDate());
        ShowInfo(QStringLiteral("保存失败,请重新操作!"), this);
        accept();
        return false;
    }
    ShowInfo(QStringLiteral("保存成功!"), this);
    // Printing happens only after a successful save and checks the right again, because the
    // button's state was fixed when the lists loaded.
    if (print && HasRight(RightCleanupPrint)) PrintDocument(plate, 0, this);
    accept();
    return true;
}

void TFrmCarCarClearEdit::showEvent(QShowEvent *event)
{
    // The form style is applied once, on the first show, when all child widgets exist.
    if (!m_filled) {
        m_filled = true;
        InitFormStyle(this);
    }
    TLoggedDialog::showEvent(event);
}

bool TFrmCarCarClearEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtCPH) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (ShowVehiclePicker(edtCPH, 540)) lookUpPlate();
            // The double-click is consumed so the line edit does not also act on it.
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            // Leaving the box looks the plate up; a message box or a pop-up
            // taking the focus is no leaving.
            const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
            // Only reasons that mean the user moved on trigger a look-up. Pop-up and
            // window-activation focus changes, such as from a message box, do not.
            if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::MouseFocusReason
                || why == Qt::OtherFocusReason)
                lookUpPlate();
        }
    }
    return TLoggedDialog::eventFilter(watched, event);
}

void OpenVehicleDisposal(qint64 recnum, QWidget *parent)
{
    TFrmCarCarClearEdit dlg(parent);
    // A non-positive number opens an empty window for a plate look-up. A failed load is not
    // checked, so the window still opens.
    if (recnum > 0) dlg.loadVehicle(recnum);
    dlg.exec();
}
