/*
 * Provides two dialogs for customer data. TFrmCustomListEdit binds the CustomInfo columns to
 * fields, hides or locks parts of the window according to view-only mode and the operator's
 * rights, and hands checking and writing to CustomerService. OpenCustomerEdit builds that window,
 * can attach a list to walk through, and runs it modally. TFrmCustomType lists the customer types
 * or gifts of one kind in a read-only grid and edits one row in the fields below it. A small state
 * machine (Idle, Adding, Changing, Showing) decides which buttons and fields are live, and
 * returning to Idle reloads the grid.
 */
#include "customers/CustomerForms.h"
#include "ui/Combos.h"
#include "core/CommonServices.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "ui/FormStyle.h"
#include "ui/MoneyEdit.h"
#include "core/ScreenLog.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace CustomerService;

namespace {

// Without a data module the operator id is an empty string, so the save and log calls still
// receive a value.
QString userId() { return DM_data ? DM_data->UserId : QString(); }

Lookup customTypes() { return {[](QComboBox *c) { LoadCustomTypeCombo(c); }, {}}; }

Lookup stores()
{
    return {[](QComboBox *c) {
                LookupFilter f;
                f.departFlag = 0;
                // The store combo is filled from lookup kind 2, with the filter's departFlag set
                // to 0.
                LoadLookupCombo(c, 2, {}, f);
            },
            {}};
}

// Guarded columns are read-only on an existing customer without the right.
int guarded(int right) { return HasRight(right) ? Never : InEdit; }

} // namespace

// ---------------------------------------------------------------- edit window

std::function<void(QWidget *, qint64, const QString &, bool)> &TFrmCustomListEdit::pictureOpener()
{
    // A function-local static holds one opener shared by every edit window; it stays empty until
    // some code assigns to the returned reference.
    static std::function<void(QWidget *, qint64, const QString &, bool)> opener;
    return opener;
}

TFrmCustomListEdit::TFrmCustomListEdit(QWidget *parent) : TBoundEditor(customInfo(), parent)
{
    setObjectName(QStringLiteral("FrmCustomListEdit"));
    setUnitName(QStringLiteral("UnitCustomListEdit"));
    setLogModule(QStringLiteral("客户基础信息"));
    setBaseCaption(QStringLiteral("客户基础信息"), QStringLiteral("添加"), QStringLiteral("修改"));
    // The right is checked once, when the window is built, and the result is shared by the five
    // money fields below.
    const int balances = guarded(RightBalances);
    addFields({
        Bind::text(QStringLiteral("CustomCode")).readOnly(guarded(RightCode)),
        Bind::text(QStringLiteral("CustomName")),
        Bind::id(QStringLiteral("CustomType"), customTypes()),
        Bind::textCombo(QStringLiteral("CustomSex"), Lookup::items({QStringLiteral("男"), QStringLiteral("女")})),
        Bind::id(QStringLiteral("DepartID"), stores()),
        Bind::text(QStringLiteral("CustomTel")),
        Bind::text(QStringLiteral("CustomByTel")),
        Bind::text(QStringLiteral("Zhengjian")),
        Bind::text(QStringLiteral("ZhengjianCode")),
        Bind::date(QStringLiteral("BirthDate")),
        Bind::text(QStringLiteral("QQ")),
        Bind::text(QStringLiteral("Weixin")),
        Bind::text(QStringLiteral("Email")),
        Bind::text(QStringLiteral("JszCode")),
        Bind::text(QStringLiteral("CustomAdder")).wide(2),
        Bind::money(QStringLiteral("DisCount")).readOnly(balances),
        Bind::money(QStringLiteral("InitJifen")).readOnly(balances),
        Bind::money(QStringLiteral("DanJifen")).readOnly(balances),
        Bind::money(QStringLiteral("InitMoneys")).readOnly(balances),
        Bind::money(QStringLiteral("DanMoneys")).readOnly(balances),
        Bind::text(QStringLiteral("CustomGs")),
        Bind::text(QStringLiteral("Faren")),
        Bind::text(QStringLiteral("GSRegCode")),
        Bind::text(QStringLiteral("Zhucezhijin")),
        Bind::text(QStringLiteral("GSChuZhenCode")),
        Bind::text(QStringLiteral("GSBankInfo")),
        Bind::text(QStringLiteral("GSAdder")).wide(2),
        Bind::text(QStringLiteral("DanbaoRen")),
        Bind::textCombo(QStringLiteral("DanbaoSex"), Lookup::items({QStringLiteral("男"), QStringLiteral("女")})),
        Bind::text(QStringLiteral("DanbaoTel")),
        Bind::text(QStringLiteral("DanbaoGs")),
        Bind::text(QStringLiteral("DanbaoZJ")),
        Bind::text(QStringLiteral("DanbaoZJCode")),
        Bind::text(QStringLiteral("DanbaoAdder")).wide(2),
        Bind::bit(QStringLiteral("CustomFlag"), StoppedBit, QStringLiteral("停用")).named(QStringLiteral("chkStop")),
        Bind::bit(QStringLiteral("CustomFlag"), BlacklistBit, QStringLiteral("黑名单")).named(QStringLiteral("chkBlack")),
        Bind::memo(QStringLiteral("Notes")).wide(2),
    });
    // The blacklist box is bound to its CustomFlag bit just like the stop box, but it is hidden,
    // so it cannot be ticked in this window.
    if (auto *black = findChild<QCheckBox *>(QStringLiteral("chkBlack"))) black->hide();
    // Amounts of the account never go below zero here; the discount and
    // points take up to four decimals.
    for (const QString &c : balanceColumns())
        if (auto *e = input<TMoneyEdit>(c)) e->setAllowNegative(false);

    // The extra buttons go onto the editor's navigation row, and the stretch pushes the save and
    // close buttons to the right.
    auto *row = navigationRow();
    btnPicture = namedButton(this, QStringLiteral("btnPicture"), QStringLiteral("人员图片"));
    row->addWidget(btnPicture);
    row->addStretch();
    btnSaveClose = namedButton(this, QStringLiteral("btnSaveClose"), QStringLiteral("保存|关闭"));
    btnSaveNew = namedButton(this, QStringLiteral("btnSaveNew"), QStringLiteral("保存|新增"));
    btnSave = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    btnClose = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    // Each of the three save buttons is laid out and also registered with the editor through
    // addSaveButton.
    for (QPushButton *b : {btnSaveClose, btnSaveNew, btnSave}) {
        row->addWidget(b);
        addSaveButton(b);
    }
    row->addWidget(btnClose);
    // The window closes only when saveRecord reports success, so a failed save keeps the
    // operator's input on screen.
    connect(btnSaveClose, &QPushButton::clicked, this, [this] {
        if (saveRecord()) accept();
    });
    connect(btnSave, &QPushButton::clicked, this, [this] { saveRecord(); });
    connect(btnSaveNew, &QPushButton::clicked, this, &TFrmCustomListEdit::btnSaveNewClick);
    connect(btnPicture, &QPushButton::clicked, this, &TFrmCustomListEdit::btnPictureClick);
    // Closing rejects the dialog without saving.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    setSaveMessages(QStringLiteral("保存成功!"), QStringLiteral("保存失败,请重新操作!"));
}

// viewOnly hides every save button and the picture button. An invalid or null id starts a blank
// record and always returns true. Otherwise the result of loadRecord is returned, and the mode is
// set only after loading.
bool TFrmCustomListEdit::openCustomer(const QVariant &customId, bool viewOnly)
{
    m_viewOnly = viewOnly;
    for (QPushButton *b : {btnSaveClose, btnSaveNew, btnSave, btnPicture}) b->setVisible(!viewOnly);
    if (!customId.isValid() || customId.isNull()) {
        newRecord();
        updateCaption();
        return true;
    }
    const bool ok = loadRecord(customId);
    setMode(viewOnly ? EditMode::View : EditMode::Edit);
    updateCaption();
    return ok;
}

// The customer counts as changeable only if it loaded, the window is not view-only or in View
// mode, and the operator holds RightChange; btnPictureClick passes the opposite as the picture
// manager's read-only flag.
bool TFrmCustomListEdit::canChange() const
{
    return !hasLoadFailed() && !m_viewOnly && mode() != EditMode::View && HasRight(RightChange);
}

// This decides the final visibility of btnPicture, after openCustomer has set it. The button is
// visible only outside view-only mode and with RightChange, and enabled only with RightPictures
// and an opener set.
void TFrmCustomListEdit::updateCaption()
{
    if (m_viewOnly) setWindowTitle(baseCaption() + QStringLiteral("(查看信息)"));
    btnPicture->setVisible(!m_viewOnly && HasRight(RightChange));
    btnPicture->setEnabled(HasRight(RightPictures) && bool(pictureOpener()));
}

// The base handler runs first. btnPicture stays null until the constructor creates it, and
// updateCaption uses it, so a mode change before that skips the caption update.
void TFrmCustomListEdit::modeChanged()
{
    TBoundEditor::modeChanged();
    if (btnPicture) updateCaption();
}

// The checks themselves live in CustomerService::validate, which gets the record together with the
// current key.
void TFrmCustomListEdit::validate(const Record &record) const
{
    CustomerService::validate(database(), record, currentKey());
}

// The loaded record (empty for a new customer), the current values and the operator id all go to
// CustomerService::save, whose return value becomes the record's key.
QVariant TFrmCustomListEdit::writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current)
{
    return CustomerService::save(db, loaded, current, userId());
}

// Nothing is reset unless the save succeeds. The new blank record carries over only the
// StoppedBit, when "停用" was ticked, and focus returns to the code field for the next entry.
void TFrmCustomListEdit::btnSaveNewClick()
{
    if (!saveRecord()) return;
    // A fresh record; the "停用" box stays as it was.
    Record defaults(&customInfo());
    if (auto *stop = findChild<QCheckBox *>(QStringLiteral("chkStop")); stop && stop->isChecked())
        defaults.setValue(QStringLiteral("CustomFlag"), StoppedBit);
    newRecord(defaults);
    updateCaption();
    focusField(QStringLiteral("CustomCode"));
}

// Pictures hang on the saved customer id, so an unsaved customer gets only a message. The opener
// receives the id, the trimmed code and a read-only flag.
void TFrmCustomListEdit::btnPictureClick()
{
    if (!currentKey().isValid() || currentKey().isNull()) {
        ShowInfo(QStringLiteral("请保存后，才添加图片.."), this);
        return;
    }
    if (pictureOpener())
        pictureOpener()(this, currentKey().toLongLong(), collect().text(QStringLiteral("CustomCode")).trimmed(), !canChange());
}

// The dialog lives on the stack for the length of exec. A record cursor is attached only when both
// a list and a key column of zero or more are given. The result of openCustomer is not checked
// here.
int OpenCustomerEdit(QWidget *parent, const QVariant &customId, bool viewOnly, QAbstractItemView *list, int keyColumn)
{
    TFrmCustomListEdit dlg(parent);
    if (list && keyColumn >= 0) {
        dlg.setRecordCursor(new ViewRecordCursor(list));
        dlg.setCursorKeyColumn(keyColumn);
    }
    dlg.openCustomer(customId, viewOnly);
    return dlg.exec();
}

// ---------------------------------------------------------------- types and gifts

TFrmCustomType::TFrmCustomType(TypeKind kind, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_captions(typeCaptions(kind))
{
    setObjectName(QStringLiteral("FrmCustomType"));
    setWindowTitle(m_captions.title);
    auto *main = new QVBoxLayout(this);
    // The grid has four columns: name, discount, points and note. reload stores each row's id in
    // Qt::UserRole of column 0.
    DBGrid1 = new QTableWidget(0, 4, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({m_captions.name, m_captions.discount, m_captions.points, QStringLiteral("说明")});
    // The grid itself is never edited; all changes go through the fields below it.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    main->addWidget(DBGrid1, 1);

    auto *form = new QGridLayout;
    // Field c of row r puts its label in grid column c*2 and its widget in column c*2+1, so c=1
    // uses columns 2 and 3. The label is made the widget's buddy and also gives the widget its
    // accessible name.
    const auto addRow = [&](int r, int c, const QString &caption, QWidget *w, const QString &name) {
        w->setObjectName(name);
        auto *l = new QLabel(caption, this);
        l->setBuddy(w);
        w->setAccessibleName(caption);
        form->addWidget(l, r, c * 2);
        form->addWidget(w, r, c * 2 + 1);
    };
    edtName = new QLineEdit(this);
    edtName->setMaxLength(50);
    edtDis = new TMoneyEdit(this);
    edtDis->setAllowNegative(false);
    edtJifen = new TMoneyEdit(this);
    edtJifen->setAllowNegative(false);
    edtNote = new QLineEdit(this);
    edtNote->setMaxLength(255);
    addRow(0, 0, m_captions.name, edtName, QStringLiteral("edtName"));
    addRow(0, 1, m_captions.discount, edtDis, QStringLiteral("edtDis"));
    addRow(1, 0, m_captions.points, edtJifen, QStringLiteral("edtJifen"));
    addRow(1, 1, QStringLiteral("说明"), edtNote, QStringLiteral("edtNote"));
    main->addLayout(form);

    auto *buttons = new QHBoxLayout;
    btnAdd = namedButton(this, QStringLiteral("btnAdd"), QStringLiteral("新增"));
    btnEdit = namedButton(this, QStringLiteral("btnEdit"), QStringLiteral("修改"));
    btnDelete = namedButton(this, QStringLiteral("btnDelete"), QStringLiteral("删除"));
    btnSave = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    btnCancel = namedButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消"));
    btnClose = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    buttons->addStretch();
    for (QPushButton *b : {btnAdd, btnEdit, btnDelete, btnSave, btnCancel, btnClose}) buttons->addWidget(b);
    main->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, &TFrmCustomType::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TFrmCustomType::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFrmCustomType::btnDeleteClick);
    connect(btnSave, &QPushButton::clicked, this, &TFrmCustomType::btnSaveClick);
    // Cancel returns to Idle, which clears the fields and reloads the grid, throwing away whatever
    // was typed.
    connect(btnCancel, &QPushButton::clicked, this, [this] { setState(State::Idle); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { showRow(r); });
    resize(560, 420);
    // Starting in Idle fills the grid the first time.
    setState(State::Idle);
}

void TFrmCustomType::reload()
{
    // The grid is emptied before the query, so a failed query leaves an empty grid after the error
    // report.
    DBGrid1->setRowCount(0);
    try {
        // Only rows whose TypeFlag equals the kind's number are listed, in id order.
        const auto rows = Sql::rows(appDatabase(),
                                    QStringLiteral("SELECT CustomType, TypeName, TypeDis, TypeJifen, TypeNote FROM CustomInfo_Type "
                                                   "WHERE TypeFlag = ? ORDER BY CustomType"),
                                    {int(m_kind)});
        DBGrid1->setRowCount(rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const QSqlRecord &r = rows.at(i);
            const auto money = [&](const char *c) {
                const QVariant v = r.value(QLatin1String(c));
                // A NULL amount shows as an empty cell. Any other amount is shown with two
                // decimals, for example 0.9 as "0.90", and showRow copies that text back into the
                // edits.
                return v.isNull() ? QString() : Money::fromVariant(v).toString(2);
            };
            const QStringList cells{r.value(1).toString(), money("TypeDis"), money("TypeJifen"), r.value(4).toString()};
            for (int c = 0; c < cells.size(); ++c) {
                auto *item = new QTableWidgetItem(cells.at(c));
                if (c == 0) item->setData(Qt::UserRole, r.value(0).toLongLong());
                DBGrid1->setItem(i, c, item);
            }
        }
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("UnitCustomType"), QStringLiteral("reload"), windowTitle());
    }
}

void TFrmCustomType::setState(State s)
{
    m_state = s;
    // Edit and delete work only on a shown row. Add is blocked only while changing, and the grid
    // is disabled during adding or changing so that the selected id cannot switch in the middle of
    // an edit.
    const bool editing = s == State::Adding || s == State::Changing;
    btnEdit->setEnabled(s == State::Showing);
    btnDelete->setEnabled(s == State::Showing);
    btnAdd->setEnabled(s != State::Changing);
    btnSave->setEnabled(editing);
    btnCancel->setEnabled(editing);
    DBGrid1->setEnabled(!editing);
    for (QLineEdit *e : {edtName, static_cast<QLineEdit *>(edtDis), static_cast<QLineEdit *>(edtJifen), edtNote})
        e->setReadOnly(!editing);
    // Idle and Adding clear the fields, and a customer type gets discount "1" as its starting
    // text. Adding also sets the shown id to -1, and Idle keeps the old id while delete is
    // disabled.
    if (s == State::Adding || s == State::Idle) {
        edtName->clear();
        edtDis->setText(m_kind == TypeKind::CustomerType ? QStringLiteral("1") : QString());
        edtJifen->clear();
        edtNote->clear();
        if (s == State::Adding) m_shownId = -1;
    }
    if (s == State::Idle) reload();
    if (editing) edtName->setFocus();
}

void TFrmCustomType::showRow(int row)
{
    // Rows out of range and clicks during adding or changing are ignored.
    if (row < 0 || row >= DBGrid1->rowCount() || m_state == State::Adding || m_state == State::Changing) return;
    m_shownId = DBGrid1->item(row, 0)->data(Qt::UserRole).toLongLong();
    edtName->setText(DBGrid1->item(row, 0)->text());
    edtDis->setText(DBGrid1->item(row, 1)->text());
    edtJifen->setText(DBGrid1->item(row, 2)->text());
    edtNote->setText(DBGrid1->item(row, 3)->text());
    setState(State::Showing);
}

void TFrmCustomType::btnAddClick() { setState(State::Adding); }

void TFrmCustomType::btnEditClick()
{
    // Changing a type needs the base-data edit right, and without a data module it is refused.
    if (!DM_data || !DM_data->CanEditBase) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("没有修改基础资料权限！"));
        return;
    }
    setState(State::Changing);
}

void TFrmCustomType::btnDeleteClick()
{
    if (!DM_data || !DM_data->CanDeleteBase) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("没有删除基础资料权限！"));
        return;
    }
    // Nothing is deleted until a row has been shown. A RuleError from the service is shown as a
    // message, while database errors go to the error report.
    if (m_shownId < 0) return;
    try {
        removeType(appDatabase(), m_kind, m_shownId, userId());
        ShowInfo(QStringLiteral("删除成功!"), this);
        setState(State::Idle);
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("UnitCustomType"), QStringLiteral("btnDeleteClick"), windowTitle());
    }
}

void TFrmCustomType::btnSaveClick()
{
    if (m_state != State::Adding && m_state != State::Changing) return;
    // Both money edits are checked in turn, and the first one that fails stops the save.
    for (TMoneyEdit *e : {edtDis, edtJifen})
        if (!e->check()) return;
    TypeValues v;
    v.name = edtName->text();
    v.discount = edtDis->value();
    v.points = edtJifen->value();
    v.note = edtNote->text();
    try {
        // In Changing the shown id is passed and the row is updated; in Adding an invalid QVariant
        // makes saveType insert a new row.
        saveType(appDatabase(), m_kind, m_state == State::Changing ? QVariant(m_shownId) : QVariant(), v, userId());
        ShowInfo(QStringLiteral("信息保存成功!"), this);
        setState(State::Idle);
    } catch (const InputError &e) {
        ShowInfo(e.message(), this);
        (e.field() == QStringLiteral("TypeJifen") ? static_cast<QWidget *>(edtJifen) : edtName)->setFocus();
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("UnitCustomType"), QStringLiteral("btnSaveClick"), windowTitle());
    }
}

void TFrmCustomType::showEvent(QShowEvent *e)
{
    // The entry is logged once per opening, even if the window gets several show events, and the
    // form style is applied at that same moment.
    if (!m_logged) {
        InitFormStyle(this);
        write_sys_log(userId(), m_captions.title, QStringLiteral("进入") + m_captions.title);
        m_logged = true;
    }
    QDialog::showEvent(e);
}

void TFrmCustomType::done(int r)
{
    // The exit is logged only when an entry was logged. Resetting the flag lets a dialog that is
    // opened again log both events again.
    if (m_logged) write_sys_log(userId(), m_captions.title, QStringLiteral("退出") + m_captions.title);
    m_logged = false;
    QDialog::done(r);
}
