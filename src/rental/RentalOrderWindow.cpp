/*
 * The rental order window: a bound editor over carRepInfo that lays out the order's fields in
 * titled groups, with the extra customer and guarantor fields kept in a separate "更多信息" dialog,
 * and two rows of buttons and menu actions for saving, state changes, cash collection, prints,
 * notes and pictures. Loading and saving go through readRecord and writeRecord to RentalService,
 * and afterLoad, afterSave and refreshStored end in applyState, which derives the seal, the
 * settled status and the button states from the stored record. Operator edits to the plate, mode,
 * customer, period and money boxes drive lookUpVehicle, lookUpCustomer and recomputeAmounts;
 * m_lastPlate and m_lastMode hold the plate and mode last priced, so prices are replaced only when
 * one of them changes. Every order action first passes actionAllowed.
 */
#include "rental/RentalOrderWindow.h"
#include "service/FollowUpScreens.h"

#include "cash/CashDialogs.h"
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "customers/CustomerListScreen.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "rental/RentalOrderForms.h"
#include "rental/RentalOrderLinks.h"
#include "sms/SmsLinks.h"
#include "shell/ScreenRegistry.h"
#include "ui/Combos.h"
#include "ui/CommonDialogs.h"
#include "ui/Messages.h"
#include "ui/MoneyEdit.h"
#include "ui/Widgets.h"
#include "vehicles/VehiclePickerDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QVBoxLayout>

using namespace Rental;
using RentalPricing::Mode;

namespace {

// Turns a Latin-1 column or widget name into a QString; every column lookup in this file goes
// through it.
QString c(const char *name) { return QString::fromLatin1(name); }

// Background of inputs that cannot be edited, set by applyLocks.
const QColor kReadOnlyColour(0xEF, 0xEF, 0xEF);
// Background of the deposit box once the order's deposit has been taken; applyLocks paints it
// after the grey so it wins.
const QColor kDepositTakenColour(0xFF, 0xFF, 0xE6);

// The period boxes: "yyyy-mm-dd hh:nn"; a text that is no time is no value
// (the save then asks for a correct period).
FieldAdapter dateTimeBox()
{
    // The adapter's parts in order: create the widget, read its value, write a stored value into
    // it, and an empty fourth part.
    return {[](QWidget *p) -> QWidget * { return new TDateTimeBox(p); },
            [](const QWidget *w) {
                const QDateTime dt = static_cast<const TDateTimeBox *>(w)->dateTime();
                // An unparsable or empty box reads as a null QVariant, not as an invalid
                // QDateTime.
                return dt.isValid() ? QVariant(dt) : QVariant();
            },
            [](QWidget *w, const QVariant &v) {
                const QDateTime dt = Sql::toDateTime(v);
                // Stored times before 1901-01-02 show as an empty box; for example a stored
                // 1900-01-01 00:00 appears blank instead of as a date.
                static_cast<TDateTimeBox *>(w)->setDateTime(dt.isValid() && dt.date() >= QDate(1901, 1, 2) ? dt : QDateTime());
            },
            {}};
}

// The store combo, loaded through LoadLookupCombo with a filter whose departFlag is 0.
Lookup storesInService()
{
    return {[](QComboBox *combo) {
                LookupFilter f;
                f.departFlag = 0;
                LoadLookupCombo(combo, 2, {}, f);
            },
            {}};
}

Lookup customerTypes() { return {[](QComboBox *combo) { LoadCustomTypeCombo(combo); }, {}}; }

const QStringList &usageColumns()
{
    static const QStringList cols{c("UsHourBegin"), c("UsHourCaoPrice"), c("UsMinBegin"), c("UsMinCaoPrice"), c("UsCarNumber")};
    return cols;
}

// Kept by "当前信息": the customer and, of the more-information fields,
// all but the WeChat account.
const QStringList &customerColumns()
{
    // resetOrder reads these by name from the shown record and writes them into the fresh one, so
    // each must be a carRepInfo column shown in this window or its more-information dialog.
    static const QStringList cols{c("CustomCode"), c("UserName"), c("UserType"), c("MobilePhone"), c("UserTele"),
                                  c("UserAddress"), c("ZhengjianType"), c("ZhengjianCode"), c("InfoCome"), c("Email"),
                                  c("QQCode"), c("BankInfo"), c("Zhifubao"), c("DanbaoRen"), c("DanbaoTel"),
                                  c("DanbaoAdder"), c("DanbaoZJ"), c("DanbaoGs"), c("DanbaoZJCode")};
    return cols;
}

// Changes only the Base role, the background of text inputs. The palette is copied, changed and
// set back so the widget's other colours stay.
void setBase(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

// Puts a text into a line edit or a combo box; any other widget type is left untouched.
void showText(QWidget *w, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // A text the combo does not list is appended and selected, e.g. an id type typed on the
        // customer record. An empty text that is not found leaves index -1, which clears the
        // selection.
        int i = combo->findText(text);
        if (i < 0 && !text.isEmpty()) {
            combo->addItem(text);
            i = combo->count() - 1;
        }
        combo->setCurrentIndex(i);
    }
}

} // namespace

// ---------------------------------------------------------------- more information

TFrmFixOnther::TFrmFixOnther(QWidget *parent) : QDialog(parent)
{
    // Holds only the fields buildLayout adds to m_fields through fieldsLayout(); 确认 and 关闭 just
    // close the dialog. Its inputs stay its own children, so applyLocks searches it separately.
    setObjectName(QStringLiteral("TFrmFixOnther"));
    setWindowTitle(QStringLiteral("更多信息"));
    auto *main = new QVBoxLayout(this);
    m_fields = new QVBoxLayout;
    main->addLayout(m_fields);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = namedButton(this, QStringLiteral("btnOk"), QStringLiteral("确认"));
    auto *close = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    row->addWidget(ok);
    row->addWidget(close);
    main->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// ---------------------------------------------------------------- order window

TFrmFixInfo::TFrmFixInfo(QWidget *parent) : TBoundEditor(carRepInfo(), parent)
{
    setObjectName(QStringLiteral("TFrmFixInfo"));
    setUnitName(QStringLiteral("UFixInfo"));
    setLogModule(QStringLiteral("租赁单"));
    setSaveMessages(QStringLiteral("保存成功！"), QStringLiteral("保存出错, 请检查原因！"));
    // Read before buildLayout, because the read-only setting of the price and rent boxes depends
    // on it.
    m_rentAsAmount = GetSysParam(28) == 1;
    // Must exist before buildLayout, which puts the more-information fields into its layout.
    m_more = new TFrmFixOnther(this);
    buildLayout();
    buildButtons();
    // Set only after both builds; applyLocks does nothing until then, since it reaches inputs that
    // are not yet made.
    m_built = true;
    setBaseCaption(QStringLiteral("租赁单"));
    // Needs m_actions and m_buttons, which buildButtons has just filled.
    applyState();
    resize(980, 640);
}

void TFrmFixInfo::buildLayout()
{
    // When rent is entered as an amount, the rent box is editable and the unit price is read-only
    // and derived; otherwise it is the other way round.
    const int rentReadOnly = m_rentAsAmount ? Never : Always;
    const int priceReadOnly = m_rentAsAmount ? Always : Never;

    // Each group box is appended to body() in call order, and its inner layout is returned for
    // addFields.
    auto group = [this](const QString &title) {
        auto *box = new QGroupBox(title, this);
        auto *l = new QVBoxLayout(box);
        body()->addWidget(box);
        return l;
    };

    auto *head = group(QStringLiteral("单据信息"));
    addFields({Bind::text(c("CarCode")).readOnly(),
               Bind::custom(c("CarDate"), dateTimeBox()).readOnly(),
               Bind::id(c("DepartID"), storesInService()),
               Bind::textCombo(c("InfoCome"), Lookup::dictionary(13))},
              4, head);
    auto *states = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("ZulinFlagName"));
    m_document = new QLabel(this);
    m_document->setObjectName(QStringLiteral("DanjuFlagName"));
    auto *overviewCaption = new QLabel(QStringLiteral("收款总揽："), this);
    m_overview = new QLabel(this);
    m_overview->setObjectName(QStringLiteral("lblShoukuan"));
    // Both state labels are shown in bold red; the overview label takes the remaining width.
    for (QLabel *l : {m_status, m_document}) l->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    states->addWidget(m_status);
    states->addWidget(m_document);
    states->addSpacing(24);
    states->addWidget(overviewCaption);
    states->addWidget(m_overview, 1);
    head->addLayout(states);

    // The picker writes the chosen customer code and fills the customer fields at once. Returning
    // false when the dialog is cancelled leaves the box as it was.
    const auto pickCustomer = Lookup::picker([this](QLineEdit *e) {
        QString code;
        if (!PickCustomer(this, &code)) return false;
        e->setText(code);
        lookUpCustomer();
        return true;
    });
    addFields({Bind::picker(c("CustomCode"), pickCustomer),
               Bind::text(c("UserName")),
               Bind::textCombo(c("UserType"), customerTypes()),
               Bind::text(c("MobilePhone")),
               Bind::text(c("UserTele")),
               Bind::textCombo(c("ZhengjianType"), Lookup::dictionary(1)),
               Bind::text(c("ZhengjianCode")),
               Bind::picker(c("UserAddress"), Lookup::region())},
              4, group(QStringLiteral("客户信息")));

    // After a vehicle is picked, the box is treated as if the operator had left it, so type, name
    // and deposit are filled as well as the prices.
    const auto pickVehicle = Lookup::picker([this](QLineEdit *e) {
        if (!ShowVehiclePicker(e, 490)) return false;
        lookUpVehicle(PriceTrigger::Exit);
        return true;
    });
    // KDSumMoney is always read-only, because recomputeAmounts fills it. Only one of CarDayPrice
    // and ZujinMoneys is editable, depending on m_rentAsAmount.
    addFields({Bind::picker(c("CarCPH"), pickVehicle),
               Bind::text(c("CarPmtype")),
               Bind::text(c("CarName")),
               Bind::textCombo(c("QixianType"), Lookup::items({QStringLiteral("按天"), QStringLiteral("按时"), QStringLiteral("按分"), QStringLiteral("按次")})),
               Bind::custom(c("CarBeginDate"), dateTimeBox()),
               Bind::custom(c("CarEndDate"), dateTimeBox()).titled(QStringLiteral("至")),
               Bind::money(c("CarDayPrice")).readOnly(priceReadOnly),
               Bind::money(c("YajinMoneys")),
               Bind::integer(c("UsHourBegin")),
               Bind::money(c("UsHourCaoPrice")),
               Bind::integer(c("UsMinBegin")),
               Bind::money(c("UsMinCaoPrice")),
               Bind::integer(c("UsCarNumber")),
               Bind::money(c("ZujinMoneys")).readOnly(rentReadOnly),
               Bind::money(c("KDSumMoney")).readOnly()},
              4, group(QStringLiteral("车辆与租期")));

    addFields({Bind::staff(c("YewuMan"), 1),
               Bind::staff(c("YewuMan2"), 1),
               Bind::staff(c("JSMan"), 3),
               Bind::text(c("TeshuNote")),
               Bind::memo(c("Notes")).wide(4)},
              4, group(QStringLiteral("业务信息")));

    // These go into the more-information dialog in two columns, not into the window's groups.
    addFields({Bind::text(c("Email")),
               Bind::text(c("QQCode")),
               Bind::text(c("WeixinCode")),
               Bind::text(c("BankInfo")),
               Bind::text(c("Zhifubao")),
               Bind::text(c("DanbaoRen")),
               Bind::text(c("DanbaoTel")),
               Bind::text(c("DanbaoAdder")),
               Bind::textCombo(c("DanbaoZJ"), Lookup::dictionary(1)),
               Bind::text(c("DanbaoGs")),
               Bind::text(c("DanbaoZJCode"))},
              2, m_more->fieldsLayout());

    // The look-ups and the amounts follow what the operator does, not what
    // a load shows.
    connect(lineField("CarCPH"), &QLineEdit::editingFinished, this, [this] { lookUpVehicle(PriceTrigger::Exit); });
    // activated fires only when the operator picks an item. The Choice trigger does not refill
    // type, name or deposit; it only reprices when the mode text differs from m_lastMode.
    connect(input<QComboBox>(c("QixianType")), &QComboBox::activated, this, [this] { lookUpVehicle(PriceTrigger::Choice); });
    // An emptied code box triggers no look-up, so the customer fields already shown stay.
    connect(lineField("CustomCode"), &QLineEdit::editingFinished, this, [this] {
        if (!lineField("CustomCode")->text().trimmed().isEmpty()) lookUpCustomer();
    });
    connect(lineField("ZhengjianCode"), &QLineEdit::editingFinished, this, [this] {
        const QString id = lineField("ZhengjianCode")->text().trimmed();
        // The modified flag is cleared once the check runs, so leaving the box again without
        // typing does not check the same number twice. Numbers put in by setText, as
        // lookUpCustomer does through showText, do not count as modified.
        if (!id.isEmpty() && lineField("ZhengjianCode")->isModified()) {
            lineField("ZhengjianCode")->setModified(false);
            CheckBlacklist(id);
        }
    });
    // A new start or end time recomputes rent and total.
    for (const char *period : {"CarBeginDate", "CarEndDate"})
        connect(lineField(period), &QLineEdit::editingFinished, this, &TFrmFixInfo::recomputeAmounts);
    // Only the box that is editable in the current rent setting drives the recomputation; the
    // other one is its result.
    connect(moneyField("CarDayPrice"), &QLineEdit::textEdited, this, [this] {
        if (!m_rentAsAmount) recomputeAmounts();
    });
    connect(moneyField("ZujinMoneys"), &QLineEdit::textEdited, this, [this] {
        if (m_rentAsAmount) recomputeAmounts();
    });
    // Deposit and use count also feed the total, so they recompute on each keystroke.
    connect(moneyField("YajinMoneys"), &QLineEdit::textEdited, this, &TFrmFixInfo::recomputeAmounts);
    connect(lineField("UsCarNumber"), &QLineEdit::textEdited, this, &TFrmFixInfo::recomputeAmounts);
}

// Each menu entry is stored in m_actions under its object name, so buildButtons can connect it and
// applyState can enable it. A repeated name would replace the earlier entry in the map.
QPushButton *TFrmFixInfo::menuButton(const QString &name, const QString &caption,
                                     const QVector<std::pair<QString, QString>> &entries)
{
    auto *b = namedButton(this, name, caption);
    auto *menu = new QMenu(b);
    for (const auto &[objectName, text] : entries) {
        QAction *a = menu->addAction(text);
        a->setObjectName(objectName);
        m_actions.insert(objectName, a);
    }
    b->setMenu(menu);
    return b;
}

// Gives a null pointer for a name that no menu created.
QAction *TFrmFixInfo::menuAction(const QString &name) const { return m_actions.value(name); }

void TFrmFixInfo::buildButtons()
{
    using SC = RentalService::StateChange;
    auto *rows = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    auto *bottom = new QHBoxLayout;
    rows->addLayout(top);
    rows->addLayout(bottom);
    // Inserted at index 0 of body(), so the button rows sit above the groups buildLayout added
    // earlier.
    body()->insertLayout(0, rows);

    // Every plain button is also kept in m_buttons by name, where applyState finds BtnCheck,
    // BtnDel and BtnPrint.
    auto plain = [this](QHBoxLayout *row, const QString &name, const QString &caption, auto slot) {
        auto *b = namedButton(this, name, caption);
        row->addWidget(b);
        m_buttons.insert(name, b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto menu = [this](QHBoxLayout *row, const QString &name, const QString &caption,
                       const QVector<std::pair<QString, QString>> &entries) {
        auto *b = menuButton(name, caption, entries);
        row->addWidget(b);
        m_buttons.insert(name, b);
        return b;
    };

    menu(top, QStringLiteral("RzMenuButton2"), QStringLiteral("新建"),
         {{QStringLiteral("actNewOrder"), QStringLiteral("录入新单")}, {QStringLiteral("actKeepCustomer"), QStringLiteral("当前信息")}});
    addSaveButton(plain(top, QStringLiteral("BtnSave"), QStringLiteral("保存"), [this] { save(); }));
    menu(top, QStringLiteral("BtnCheck"), QStringLiteral("审核"),
         {{QStringLiteral("actAudit"), QStringLiteral("审核")}, {QStringLiteral("actUnaudit"), QStringLiteral("反审核")},
          {QStringLiteral("actSeal"), QStringLiteral("封单")}, {QStringLiteral("actUnseal"), QStringLiteral("反封单")}});
    menu(top, QStringLiteral("BtnDel"), QStringLiteral("删除"),
         {{QStringLiteral("actVoid"), QStringLiteral("作废")}, {QStringLiteral("actDelete"), QStringLiteral("彻底删除")}});
    menu(top, QStringLiteral("BtnPrint"), QStringLiteral("打印"),
         {{QStringLiteral("actPrintContract"), QStringLiteral("打印合同  ")}, {QStringLiteral("actPrintSettlement"), QStringLiteral("打印结算")}});
    // Modal; the fields it shows are the order's own, so closing it keeps what was typed.
    plain(top, QStringLiteral("btnDuo"), QStringLiteral("更多信息"), [this] { m_more->exec(); });
    plain(top, QStringLiteral("btnGen"), QStringLiteral("信息跟踪"), [this] { openNotes(1); });
    plain(top, QStringLiteral("btnGai"), QStringLiteral("改动日志"), [this] { openNotes(0); });
    top->addStretch();

    plain(bottom, QStringLiteral("btnImage"), QStringLiteral("图片管理"), [this] { openPictures(); });
    // The stored order is reloaded after the follow-up screen closes, so the state labels show its
    // effect.
    plain(bottom, QStringLiteral("btnHui"), QStringLiteral("回访处理"), [this] {
        if (!actionAllowed(RightFollowUp)) return;
        OpenFollowUpEdit(orderId(), 0, nullptr, -1, this);
        refreshStored();
    });
    plain(bottom, QStringLiteral("btnBance"), QStringLiteral("还车结算"), [this] { returnAndSettle(); });
    plain(bottom, QStringLiteral("BtnShouyin"), QStringLiteral("租金收银"), [this] { collectRent(); });
    plain(bottom, QStringLiteral("BtnYayin"), QStringLiteral("押金收银"), [this] { collectDeposit(); });
    plain(bottom, QStringLiteral("BtnTuiyajin"), QStringLiteral("退还押金"), [this] { refundDeposit(); });
    auto *sms = menu(bottom, QStringLiteral("BtnMsg"), QStringLiteral("短信发送"),
                     {{QStringLiteral("actUserSms"), QStringLiteral("用户短信")}, {QStringLiteral("actSettleSms"), QStringLiteral("结算短信")}});
    // The menu is disabled without the right, and actionAllowed checks the right again when an
    // entry is chosen.
    sms->setEnabled(HasRight(CanSendRentalSms));
    bottom->addStretch();
    plain(bottom, QStringLiteral("BtnClose"), QStringLiteral("关闭"), [this] { close(); });

    // The customer's message (kind 3) and the settlement message (kind 5) of this order.
    const auto sendSms = [this](int kind) {
        if (!actionAllowed(CanSendRentalSms)) return;
        OpenSmsSender({orderId()}, kind, lineField("CarCode")->text().trimmed(), this);
    };
    connect(m_actions[QStringLiteral("actUserSms")], &QAction::triggered, this, [sendSms] { sendSms(3); });
    connect(m_actions[QStringLiteral("actSettleSms")], &QAction::triggered, this, [sendSms] { sendSms(5); });
    // 录入新单 clears everything; 当前信息 keeps the customer columns for a further order of the same
    // customer.
    connect(m_actions[QStringLiteral("actNewOrder")], &QAction::triggered, this, [this] { resetOrder(false); });
    connect(m_actions[QStringLiteral("actKeepCustomer")], &QAction::triggered, this, [this] { resetOrder(true); });
    connect(m_actions[QStringLiteral("actAudit")], &QAction::triggered, this, [this] { changeState(SC::Audit); });
    connect(m_actions[QStringLiteral("actUnaudit")], &QAction::triggered, this, [this] { changeState(SC::Unaudit); });
    connect(m_actions[QStringLiteral("actSeal")], &QAction::triggered, this, [this] { changeState(SC::Seal); });
    connect(m_actions[QStringLiteral("actUnseal")], &QAction::triggered, this, [this] { changeState(SC::Unseal); });
    connect(m_actions[QStringLiteral("actVoid")], &QAction::triggered, this, [this] { voidOrder(); });
    connect(m_actions[QStringLiteral("actDelete")], &QAction::triggered, this, [this] { deleteOrder(); });
    connect(m_actions[QStringLiteral("actPrintContract")], &QAction::triggered, this,
            [this] { printDocument(RentalService::ContractPrint); });
    connect(m_actions[QStringLiteral("actPrintSettlement")], &QAction::triggered, this,
            [this] { printDocument(RentalService::SettlementPrint); });
}

TMoneyEdit *TFrmFixInfo::moneyField(const char *column) const { return input<TMoneyEdit>(c(column)); }
QLineEdit *TFrmFixInfo::lineField(const char *column) const { return input<QLineEdit>(c(column)); }
QString TFrmFixInfo::userId() const { return DM_data ? DM_data->UserId : QString(); }
RentalPricing::Mode TFrmFixInfo::currentMode() const
{
    return RentalPricing::modeFromText(input<QComboBox>(c("QixianType"))->currentText());
}

// -1 for an order not yet saved. Callers treat only positive ids as stored orders.
qint64 TFrmFixInfo::orderId() const
{
    const QVariant key = currentKey();
    return key.isNull() ? -1 : key.toLongLong();
}

void TFrmFixInfo::say(const QString &text) { ShowMessage(QStringLiteral("系统提示"), text, QMessageBox::Information, this); }

// False when the last load failed, or when the order is sealed and the user lacks the right to
// edit sealed orders.
bool TFrmFixInfo::canChange() const
{
    return !hasLoadFailed() && (!m_sealed || HasRight(CanEditSealedRental));
}

// ---------------------------------------------------------------- reset and load

void TFrmFixInfo::resetOrder(bool keepCustomer)
{
    // The shown values are taken before newRecord replaces them, so 当前信息 can copy the customer
    // over.
    const Record shown = collect();
    Record d(&carRepInfo());
    if (keepCustomer)
        for (const QString &col : customerColumns()) d.setValue(col, shown.value(col));
    const QDateTime now = GetServerDateTime();
    // The order time is the server time cut to the minute; 14:37:52 becomes 14:37:00.
    d.setValue(c("CarDate"), QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())));
    d.setValue(c("QixianType"), RentalPricing::modeText(Mode::Hour));
    if (DM_data) {
        // The store is set only for a positive department id, and the handling staff member is the
        // logged-in user.
        if (DM_data->DepartId > 0) d.setValue(c("DepartID"), DM_data->DepartId);
        d.setValue(c("JSMan"), DM_data->UserId);
    }
    m_sealed = false;
    // Cleared so that the first plate in the new order is priced fresh by lookUpVehicle.
    m_lastPlate.clear();
    m_lastMode.clear();
    newRecord(d);
    // A plate given by presetPlate is put back after newRecord, so every new order started in this
    // window gets it until openOrder or deleteOrder clears it.
    if (!m_presetPlate.isEmpty()) {
        lineField("CarCPH")->setText(m_presetPlate);
        lookUpVehicle(PriceTrigger::Exit);
    }
    applyState();
}

bool TFrmFixInfo::openOrder(qint64 id)
{
    // Opening a stored order drops any preset plate, so a later 录入新单 starts without it.
    m_presetPlate.clear();
    if (!loadRecord(id)) {
        // On a failed load the buttons and labels are still brought in line with what is now
        // shown.
        applyState();
        return false;
    }
    return true;
}

void TFrmFixInfo::presetPlate(const QString &plate)
{
    // Kept even when a stored order is shown, for the next resetOrder. It is applied now only when
    // no saved order is in the window.
    m_presetPlate = plate.trimmed();
    if (orderId() > 0 || m_presetPlate.isEmpty()) return;
    lineField("CarCPH")->setText(m_presetPlate);
    lookUpVehicle(PriceTrigger::Exit);
}

std::optional<Record> TFrmFixInfo::readRecord(const Database &db, const QVariant &key)
{
    // The key is converted to a 64-bit id and the service builds the record.
    return RentalService::load(db, key.toLongLong());
}

void TFrmFixInfo::afterLoad(const Record &record)
{
    // Remembering the loaded plate and mode means lookUpVehicle will not reprice a loaded order
    // just because the plate box is left unchanged.
    m_lastPlate = record.text(c("CarCPH")).trimmed();
    m_lastMode = record.text(c("QixianType")).trimmed();
    setMode(EditMode::Edit);
    applyState();
}

void TFrmFixInfo::afterSave(const QVariant &key)
{
    Q_UNUSED(key);
    // The saved plate and mode become the priced ones, taken from the boxes since the saved values
    // are what they show.
    m_lastPlate = lineField("CarCPH")->text().trimmed();
    m_lastMode = input<QComboBox>(c("QixianType"))->currentText().trimmed();
    applyState();
}

void TFrmFixInfo::refreshStored()
{
    const qint64 id = orderId();
    // A new, unsaved order has nothing stored to reload.
    if (id <= 0) return;
    // Used after cash, settlement, refund, print and follow-up screens, which change the stored
    // order outside this editor.
    if (auto r = RentalService::load(appDatabase(), id)) setLoadedRecord(*r);
    applyState();
}

// The status texts and overview, the seal, the deposit and every button
// and menu entry that follows the order's state.
void TFrmFixInfo::applyState()
{
    const auto &stored = loadedRecord();
    // With nothing loaded all flags read as 0, so the order counts as not audited, not sealed and
    // not void.
    const qint64 flags = stored ? stored->integer(c("DanjuFlags")) : 0;
    const bool saved = stored && orderId() > 0;
    m_sealed = (flags & SealedBit) != 0;
    const QString status = saved ? statusText(*stored, GetServerDateTime()) : QString();
    // Settled is derived from the status text, which depends on the server time passed in;
    // applyLocks then freezes vehicle, prices, mode, period and deposit.
    m_settled = status == QStringLiteral("已结算");
    m_status->setText(status);
    m_document->setText(saved ? documentText(*stored) : QString());
    m_overview->setText(saved ? collectionOverview(*stored) : QString());

    const bool audited = (flags & AuditedBit) != 0;
    const bool canAudit = HasRight(CanAuditRental), canSeal = HasRight(CanSealRental);
    // Example: an audited, unsealed order and a user with both rights gives 反审核 and 封单 enabled, 审核
    // and 反封单 disabled, so BtnCheck stays enabled.
    m_actions[QStringLiteral("actAudit")]->setEnabled(canAudit && !m_sealed && !audited);
    m_actions[QStringLiteral("actUnaudit")]->setEnabled(canAudit && !m_sealed && audited);
    m_actions[QStringLiteral("actSeal")]->setEnabled(canSeal && !m_sealed);
    m_actions[QStringLiteral("actUnseal")]->setEnabled(canSeal && m_sealed);
    bool anyCheck = false;
    for (const char *a : {"actAudit", "actUnaudit", "actSeal", "actUnseal"})
        anyCheck = anyCheck || m_actions[QString::fromLatin1(a)]->isEnabled();
    // The 审核 button is enabled only when at least one of its four entries is enabled and the order
    // is saved.
    m_buttons[QStringLiteral("BtnCheck")]->setEnabled(anyCheck && saved);
    m_buttons[QStringLiteral("BtnDel")]->setEnabled(HasRight(CanDeleteRental) && saved && !m_sealed);
    // 作废 stays enabled only while the void bit is clear.
    m_actions[QStringLiteral("actVoid")]->setEnabled((flags & VoidBit) == 0);
    // Printing depends only on the right here; printDocument checks the order itself.
    m_buttons[QStringLiteral("BtnPrint")]->setEnabled(HasRight(CanPrintRental));
    applyMode();
}

void TFrmFixInfo::modeChanged()
{
    // The base handling runs first, so the settled locks and colours set by applyLocks are applied
    // last.
    TBoundEditor::modeChanged();
    applyLocks();
}

void TFrmFixInfo::enableUsageFields()
{
    // Each extra-usage input is enabled only in its own mode and while the order is unsettled; in
    // daily mode all five are disabled.
    const Mode mode = currentMode();
    const bool open = !m_settled;
    input(c("UsHourBegin"))->setEnabled(open && mode == Mode::Hour);
    input(c("UsHourCaoPrice"))->setEnabled(open && mode == Mode::Hour);
    input(c("UsMinBegin"))->setEnabled(open && mode == Mode::Minute);
    input(c("UsMinCaoPrice"))->setEnabled(open && mode == Mode::Minute);
    input(c("UsCarNumber"))->setEnabled(open && mode == Mode::Use);
}

// A settled order keeps its vehicle, prices, mode, period and deposit; a
// taken deposit stays as it was taken; read-only inputs are greyed.
void TFrmFixInfo::applyLocks()
{
    if (!m_built) return;
    for (const char *col : {"CarCPH", "CarDayPrice", "QixianType", "CarBeginDate", "CarEndDate", "YajinMoneys"})
        input(c(col))->setEnabled(!m_settled);
    enableUsageFields();
    const auto &stored = loadedRecord();
    const bool depositTaken = stored && orderId() > 0 && (stored->integer(c("DanjuFlags")) & DepositTakenBit) != 0;
    TMoneyEdit *deposit = moneyField("YajinMoneys");
    // Once the stored deposit bit is set, the deposit box is made read-only. lookUpVehicle then no
    // longer writes the vehicle's deposit into it.
    if (depositTaken) deposit->setReadOnly(true);

    QList<QWidget *> edits;
    for (auto *e : findChildren<QLineEdit *>()) edits << e;
    for (auto *e : m_more->findChildren<QLineEdit *>()) edits << e;
    for (QWidget *w : edits) {
        auto *e = static_cast<QLineEdit *>(w);
        // Skips the line edit inside an editable combo box, whose look the combo keeps.
        if (qobject_cast<QComboBox *>(e->parentWidget())) continue;
        // The grey goes on inputs that are either read-only or disabled. Every other input gets
        // the window's normal Base colour, which undoes an earlier grey.
        setBase(e, e->isReadOnly() || !e->isEnabled() ? kReadOnlyColour : palette().color(QPalette::Base));
    }
    if (depositTaken) setBase(deposit, kDepositTakenColour);
    // The notes memo is not a line edit, so the loop above misses it and it is painted here.
    auto *notes = input<QPlainTextEdit>(c("Notes"));
    setBase(notes, notes->isReadOnly() ? kReadOnlyColour : palette().color(QPalette::Base));
}

// ---------------------------------------------------------------- look-ups and amounts

void TFrmFixInfo::lookUpVehicle(PriceTrigger trigger)
{
    QLineEdit *plateBox = lineField("CarCPH");
    const QString plate = plateBox->text().trimmed();
    // Trailing or leading spaces are removed from the box itself, so the saved plate matches the
    // looked-up one.
    if (plate != plateBox->text()) plateBox->setText(plate);
    enableUsageFields();
    applyLocks();
    const Database db = appDatabase();
    const auto vehicle = RentalService::lookupVehicle(db, plate);
    // An unknown plate changes no prices and leaves m_lastPlate as it was, so a later correct
    // plate is still seen as new.
    if (!vehicle) return;
    const QString modeText = input<QComboBox>(c("QixianType"))->currentText().trimmed();
    if (trigger == PriceTrigger::Exit) {
        lineField("CarPmtype")->setText(vehicle->typeName);
        lineField("CarName")->setText(vehicle->name);
        // The vehicle's deposit replaces the shown one only for a different plate and only while
        // the deposit box is editable.
        if (plate != m_lastPlate && !moneyField("YajinMoneys")->isReadOnly()) moneyField("YajinMoneys")->setValue(vehicle->deposit);
    }
    const Mode mode = currentMode();
    // Discount always reprices; otherwise a changed plate or mode text does. Example: a loaded
    // hourly order switched to daily reprices, while leaving its unchanged plate box does not.
    const bool reprice = plate != m_lastPlate || trigger == PriceTrigger::Discount || modeText != m_lastMode;
    // When rent is entered as an amount, prices are never looked up; the operator's rent stands.
    if (reprice && !m_rentAsAmount) {
        const auto prices = RentalService::priceVehicle(db, *vehicle, mode, lineField("CustomCode")->text().trimmed(),
                                                        GetSysParam(19) == 1, MoneyDecimals);
        moneyField("CarDayPrice")->setValue(prices.unitPrice);
        // A count the service does not give shows as an empty box, not as 0.
        const auto count = [](const std::optional<int> &n) { return n ? QString::number(*n) : QString(); };
        lineField("UsHourBegin")->setText(count(prices.includedHours));
        moneyField("UsHourCaoPrice")->setValue(prices.hourOverPrice);
        lineField("UsMinBegin")->setText(count(prices.includedMinutes));
        moneyField("UsMinCaoPrice")->setValue(prices.minuteOverPrice);
        // Only per-use rental keeps a use count, and it defaults to 1 when empty.
        if (mode != Mode::Use) lineField("UsCarNumber")->clear();
        else if (lineField("UsCarNumber")->text().trimmed().isEmpty()) lineField("UsCarNumber")->setText(QStringLiteral("1"));
    }
    // Daily rental clears every extra-usage count and price, whether or not prices were looked up.
    if (mode == Mode::Day)
        for (const char *col : {"UsHourBegin", "UsMinBegin", "UsCarNumber"}) lineField(col)->clear();
    if (mode == Mode::Day) {
        moneyField("UsHourCaoPrice")->clear();
        moneyField("UsMinCaoPrice")->clear();
    }
    recomputeAmounts();
    // Stored only after the amounts are recomputed, so the next call compares against this plate
    // and mode.
    m_lastPlate = plate;
    m_lastMode = modeText;
}

void TFrmFixInfo::lookUpCustomer()
{
    const QString code = lineField("CustomCode")->text().trimmed();
    if (code.isEmpty()) return;
    // The first row found for this code is used; an unknown code changes nothing.
    const auto rows = Sql::rows(appDatabase(), QStringLiteral("SELECT * FROM CustomInfo WHERE CustomCode = ?"), {code});
    if (rows.isEmpty()) return;
    const QSqlRecord &r = rows.first();
    auto *type = input<QComboBox>(c("UserType"));
    // A null customer type clears the combo; otherwise the item with that id is chosen.
    type->setCurrentIndex(r.value(c("CustomType")).isNull() ? -1 : ComboIndexOfId(type, r.value(c("CustomType")).toInt()));
    const std::pair<const char *, const char *> copies[] = {
        {"UserName", "CustomName"}, {"MobilePhone", "CustomTel"}, {"UserTele", "CustomByTel"},
        {"UserAddress", "CustomAdder"}, {"ZhengjianType", "Zhengjian"}, {"ZhengjianCode", "ZhengjianCode"},
        {"Email", "Email"}, {"WeixinCode", "Weixin"}, {"QQCode", "QQ"}, {"BankInfo", "GSBankInfo"},
        {"DanbaoRen", "DanbaoRen"}, {"DanbaoTel", "DanbaoTel"}, {"DanbaoAdder", "DanbaoAdder"},
        {"DanbaoZJ", "DanbaoZJ"}, {"DanbaoGs", "DanbaoGs"}, {"DanbaoZJCode", "DanbaoZJCode"}};
    // Each order input gets the trimmed customer value; combo values are added to the list when
    // missing.
    for (const auto &[column, from] : copies) showText(input(c(column)), r.value(c(from)).toString().trimmed());
    // With this setting, and only when the unit price is not derived from the rent, a new customer
    // may get other prices, so the vehicle is repriced with the Discount trigger.
    if (GetSysParam(19) == 1 && !m_rentAsAmount && !lineField("CarCPH")->text().trimmed().isEmpty())
        lookUpVehicle(PriceTrigger::Discount);
}

void TFrmFixInfo::recomputeAmounts()
{
    RentalPricing::OpeningInput in;
    in.mode = currentMode();
    in.unitPrice = moneyField("CarDayPrice")->value();
    in.rent = moneyField("ZujinMoneys")->value();
    in.deposit = moneyField("YajinMoneys")->value();
    bool ok = false;
    const int uses = lineField("UsCarNumber")->text().trimmed().toInt(&ok);
    // A use count that is not a whole number is left out of the input, not passed as 0.
    if (ok) in.uses = uses;
    in.begin = static_cast<TDateTimeBox *>(input(c("CarBeginDate")))->dateTime();
    in.end = static_cast<TDateTimeBox *>(input(c("CarEndDate")))->dateTime();
    in.rentAsAmount = m_rentAsAmount;
    const auto out = RentalPricing::openingAmounts(in);
    // With rent as an amount, the unit price is derived from the rent, shown to 4 decimals, and
    // only when a rent is given. Otherwise the rent is derived from the unit price, and only when
    // a unit price is given.
    if (m_rentAsAmount) {
        if (in.rent) moneyField("CarDayPrice")->setValue(out.unitPrice, 4);
    } else if (in.unitPrice) {
        moneyField("ZujinMoneys")->setValue(out.rent);
    }
    // A zero total shows as an empty box.
    moneyField("KDSumMoney")->setValue(out.total.isZero() ? std::nullopt : std::optional<Money>(out.total));
}

// ---------------------------------------------------------------- save

bool TFrmFixInfo::save()
{
    // Hidden first so the dialog does not stay open over the window during the save.
    m_more->hide();
    return saveRecord();
}

QVariant TFrmFixInfo::writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current)
{
    Q_UNUSED(loaded);
    // The first attempt does not book over clashes; the second, after the operator agrees, does.
    RentalService::SaveRequest request{current, false};
    RentalService::SaveResult result = RentalService::P_RepZulinInfoSave(db, request, userId());
    // A save that did not happen is treated as a clash with another open order for the same
    // vehicle.
    if (!result.saved) {
        // The vehicle is out in another open order over the period.
        const QString plate = current.text(c("CarCPH")).trimmed();
        // Declining throws SaveDeclined to end the save instead of returning an id.
        if (!Messages::show(QStringLiteral("系统提示"), RentalService::clashQuestion(plate, result.clashes),
                            QMessageBox::Question, true, this))
            throw SaveDeclined();
        request.bookAnyway = true;
        // The second attempt's result is used as it comes, with no further question.
        result = RentalService::P_RepZulinInfoSave(db, request, userId());
    }
    // The success text becomes the service's own message for this save.
    setSaveMessages(result.message(), QStringLiteral("保存出错, 请检查原因！"));
    return result.id;
}

// ---------------------------------------------------------------- actions

bool TFrmFixInfo::actionAllowed(int right)
{
    // An unsaved order refuses silently; only a missing right or a seal is reported.
    if (lineField("CarCode")->text().trimmed().isEmpty() || orderId() <= 0) return false;
    if (!HasRight(right)) {
        say(QStringLiteral("你没有权限操作此功能！"));
        return false;
    }
    if (m_sealed && !HasRight(CanEditSealedRental)) {
        say(QStringLiteral("已经封单不能在修改！"));
        return false;
    }
    return true;
}

bool TFrmFixInfo::collectRent()
{
    if (!actionAllowed(CanCollectRent)) return false;
    const qint64 id = orderId();
    const QString user = userId();
    // The rent shown when the button is pressed is captured and passed both to the check and to
    // the booking after the receipt.
    const std::optional<Money> shownRent = moneyField("ZujinMoneys")->value();
    try {
        // Rule failures are shown as plain messages and nothing opens.
        RentalService::checkRentCollection(appDatabase(), id, shownRent, user);
    } catch (const RuleError &e) {
        say(e.message());
        return false;
    }
    ReceiptRequest request;
    request.businessKey = id;
    request.syType = CashJournal::RentKind;
    request.title = QStringLiteral("租赁收款");
    // Runs with the receipt's database once the journal entry is written; a missing or zero amount
    // books nothing on the order.
    request.change.after = [id, user, shownRent](const Database &db, const CashJournal::JournalEntry &entry) {
        if (entry.amount && !entry.amount->isZero())
            RentalService::applyRentCollection(db, id, *entry.amount, entry.number, user, shownRent);
    };
    const ReceiptResult result = ShowReceiptDialog(request, this);
    if (!result.saved) return false;
    refreshStored();
    return true;
}

bool TFrmFixInfo::collectDeposit()
{
    if (!actionAllowed(CanCollectDeposit)) return false;
    const qint64 id = orderId();
    const QString user = userId();
    // The deposit shown when the button is pressed is sent to the check, which returns the amount
    // to take.
    const std::optional<Money> shown = moneyField("YajinMoneys")->value();
    Money amount;
    try {
        amount = RentalService::checkDepositCollection(appDatabase(), id, shown, user);
    } catch (const RuleError &e) {
        say(e.message());
        return false;
    }
    if (amount.sameAs(Money())) return false;   // no deposit: nothing to take
    ReceiptRequest request;
    request.businessKey = id;
    request.syType = CashJournal::RentKind;
    request.title = QStringLiteral("租赁收押金");
    // The receipt dialog opens with the checked amount already filled in.
    request.preset = amount;
    request.change.after = [id, user, shown](const Database &db, const CashJournal::JournalEntry &entry) {
        if (entry.amount && !entry.amount->isZero())
            RentalService::applyDepositCollection(db, id, *entry.amount, entry.number, user, shown);
    };
    const ReceiptResult result = ShowReceiptDialog(request, this);
    if (!result.saved) return false;
    refreshStored();
    return true;
}

bool TFrmFixInfo::changeState(RentalService::StateChange change)
{
    using SC = RentalService::StateChange;
    const bool audit = change == SC::Audit || change == SC::Unaudit;
    const bool seal = change == SC::Seal || change == SC::Unseal;
    // Audit changes need the audit right, seal changes the seal right, and anything else, such as
    // Void, the delete right.
    const int right = audit ? CanAuditRental : seal ? CanSealRental : CanDeleteRental;
    // Unsealing is the one action a sealed order allows; the service checks
    // CanEditSealedRental for it.
    if (change == SC::Unseal) {
        // Unlike actionAllowed, there is no seal check here, so a sealed order can still be
        // unsealed.
        if (lineField("CarCode")->text().trimmed().isEmpty() || orderId() <= 0) return false;
        if (!HasRight(right)) {
            say(QStringLiteral("你没有权限操作此功能！"));
            return false;
        }
    } else if (!actionAllowed(right)) {
        return false;
    }
    const qint64 id = orderId();
    try {
        RentalService::changeState(appDatabase(), id, change, userId());
    } catch (const RuleError &e) {
        say(e.message());
        return false;
    } catch (const std::exception &e) {
        ReportUnexpectedError(e, QStringLiteral("UFixInfo"), QStringLiteral("BtnCheckClick"), windowTitle());
        return false;
    }
    say(RentalService::stateChangeMessage(change));
    // Reloaded so the flags, status labels and buttons show the new state.
    openOrder(id);
    return true;
}

bool TFrmFixInfo::voidOrder()
{
    if (!actionAllowed(CanDeleteRental)) return false;
    // changeState checks the rights again after the confirmation.
    if (!AskConfirm(QStringLiteral("确定要作废此租赁单吗？"), this)) return false;
    return changeState(RentalService::StateChange::Void);
}

bool TFrmFixInfo::deleteOrder()
{
    if (!actionAllowed(CanDeleteRental)) return false;
    if (!AskConfirm(QStringLiteral("确定要彻底删除此租赁单吗？删除后无法恢复！"), this)) return false;
    try {
        RentalService::P_RepZulinInfoDel(appDatabase(), orderId(), userId());
    } catch (const RuleError &e) {
        say(e.message());
        return false;
    } catch (const std::exception &e) {
        ReportUnexpectedError(e, QStringLiteral("UFixInfo"), QStringLiteral("BtnDelClick"), windowTitle());
        return false;
    }
    say(QStringLiteral("删除成功！"));
    // The preset plate is cleared so the fresh order that replaces the deleted one starts empty.
    m_presetPlate.clear();
    resetOrder(false);
    return true;
}

void TFrmFixInfo::returnAndSettle()
{
    if (!actionAllowed(RightReturn)) return;
    // actionAllowed has made sure the id is a saved, positive one; the refresh afterwards picks up
    // the settlement.
    OpenReturnSettlement(orderId(), this);
    refreshStored();
}

void TFrmFixInfo::refundDeposit()
{
    if (!actionAllowed(RightDepositRefund)) return;
    OpenDepositRefund(orderId(), this);
    refreshStored();
}

void TFrmFixInfo::printDocument(int kind)
{
    if (!actionAllowed(CanPrintRental)) return;
    const auto &stored = loadedRecord();
    // The settlement print needs a stored settlement date; an order without one only gets the
    // message.
    if (kind == RentalService::SettlementPrint && (!stored || stored->isNull(c("JiesuanDate")))) {
        say(QStringLiteral("未结算，不能打印！"));
        return;
    }
    PrintRentalDocument(orderId(), kind, this);
    refreshStored();
}

void TFrmFixInfo::openNotes(int mode)
{
    // Mode 1, the operators' notes, needs the tracking right; mode 0, the change log, needs the
    // right to view it.
    if (!actionAllowed(mode == 1 ? CanTrackRental : CanViewRentalChangeLog)) return;
    OpenRentalNotes(orderId(), lineField("CarCode")->text().trimmed(), mode, this);
}

void TFrmFixInfo::openPictures()
{
    if (!actionAllowed(CanManageRentalImages)) return;
    // A sealed order's pictures can be looked at, not changed.
    OpenPictureManager(orderId(), lineField("CarCode")->text().trimmed(), 0, !canChange(), this);
}

// ---------------------------------------------------------------- opener

TFrmFixInfo *OpenRentalOrder(qint64 orderId, RecordCursor *list, int keyColumn, const QString &plate)
{
    auto *w = new TFrmFixInfo(nullptr);
    // A top-level, non-modal window that deletes itself when closed, so the caller must not keep
    // the pointer past that.
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    w->setWindowFlag(Qt::Window, true);
    w->setModal(false);
    if (list) {
        // The key column is set before the cursor is handed over.
        w->setCursorKeyColumn(keyColumn);
        w->setRecordCursor(list);
    }
    // Every window starts on a fresh order; an id or a plate is applied after that.
    w->resetOrder(false);
    if (orderId > 0) w->openOrder(orderId);
    else if (!plate.trimmed().isEmpty()) w->presetPlate(plate);
    w->show();
    return w;
}

void registerRentalOrderScreens()
{
    auto &r = ScreenRegistry::instance();
    // A new order window each time: several may be open at once.
    r.add({QStringLiteral("TFrmFixInfo"), QStringLiteral("租赁单"), RightOpenOrder, ScreenKind::Window,
           [](QWidget *) -> QWidget * {
               // The opener shows the window itself; returning null tells the registry there is no
               // widget to place, and the parent is not used.
               OpenRentalOrder(-1);
               return nullptr;
           }});
}
