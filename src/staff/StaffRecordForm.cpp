/*
 * The "人员信息" editor window. The constructor binds inputs to the staff table's columns through
 * TBoundEditor and adds a checkable department list for the data scope. It also wires the three
 * save buttons and the close button. readRecord loads a person through StaffService and keeps
 * their scope in m_loadedScope, which afterLoad then ticks in the list. validate checks the input,
 * and writeRecord hands the row, the ticked scope and m_departId to StaffService::save, whose
 * operator-account result afterSave reports.
 */
#include "staff/StaffRecordForm.h"
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "staff/DepartmentService.h"
#include "ui/FormStyle.h"
#include "ui/MaskDateEdit.h"
#include "ui/MoneyEdit.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace StaffService;

namespace {

// The server's date: documents and birthdays count by the server's clock.
QDate serverToday() { return GetServerDateTime().date(); }

// Turns a UTF-8 literal into a QString; it is used for both Chinese captions and column names.
QString s(const char *text) { return QString::fromUtf8(text); }

} // namespace

// departId is the department of a new person; a loaded person's own department replaces it in
// afterLoad.
TFrmPensonInfo::TFrmPensonInfo(EditMode mode, int departId, const QString &code, const StaffListCursor &list,
                               QWidget *parent)
    : TBoundEditor(StaffService::table(), parent), m_departId(departId)
{
    setObjectName(QStringLiteral("FrmPensonInfo"));
    setUnitName(QStringLiteral("UntPensonInfo"));
    setLogNotes(QStringLiteral("LoadPerson"), QStringLiteral("读取人员信息"), QStringLiteral("保存人员信息"));
    setSaveMessages(QStringLiteral("数据保存成功!"));

    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    body()->addLayout(columns, 1);
    columns->addLayout(left, 1);
    // Four caption + input pairs to a row. An existing person keeps their
    // code: it names their operator account. A date or age that is not one
    // is stored as empty.
    addFields({Bind::text(s("C_code")).readOnly(InEdit),       Bind::text(s("C_name")),
               Bind::textCombo(s("C_sex"), Lookup::items({s("男"), s("女")})),
               Bind::integer(s("nl")).orNull(),                  Bind::date(s("DT_birthday")).orNull(),
               Bind::text(s("jiguan")),                          Bind::text(s("C_sfnumber")).wide(2),
               Bind::text(s("C_addtel")),                        Bind::text(s("qtdianhua")),
               Bind::text(s("C_commail")),                       Bind::text(s("C_comyb")),
               Bind::text(s("QQ")),                              Bind::text(s("weixin")),
               Bind::text(s("Xueli")),                           Bind::text(s("beyexuexiao")),
               Bind::id(s("C_duty"), Lookup::dictionary(3)),     Bind::id(s("C_dutyS"), Lookup::dictionary(2)),
               Bind::date(s("OnWorkDate")).orNull(),             Bind::date(s("OffWorkDate")).orNull(),
               Bind::money(s("BasicSalary")),                    Bind::money(s("OntherM")),
               Bind::money(s("ywtc")),                           Bind::text(s("C_adder")).wide(3),
               Bind::memo(s("C_sremark")).wide(4)},
              4, left);

    auto *roles = new QGroupBox(s("人员属性"), this);
    roles->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    left->addWidget(roles);
    // The five UserClass bits share one column but each gets its own check box. The names let
    // findChild fetch them below, and seven fields to a row keep the whole group on one line.
    addFields({Bind::bit(s("UserClass"), Driver, s("驾驶员")).named(s("chkDriver")),
               Bind::bit(s("UserClass"), Salesperson, s("业务员")).named(s("chkSales")),
               Bind::bit(s("UserClass"), Finance, s("财务人员")).named(s("chkFinance")),
               Bind::bit(s("UserClass"), Information, s("信息人员")).named(s("chkInfo")),
               Bind::bit(s("UserClass"), Other, s("其他人员")).named(s("chkOther")),
               Bind::bit(s("FlagInt"), OperatorBit, s("系统操作员")).named(s("chkOperator")),
               Bind::check(s("I_signed"))},
              7, new QHBoxLayout(roles));

    gbDriver = new QGroupBox(s("驾驶员信息"), this);
    gbDriver->setObjectName(s("gbDriver"));
    left->addWidget(gbDriver);
    addFields({Bind::text(s("JszCode")),                 Bind::text(s("ShijiJialin")),
               Bind::date(s("linzhengrq")).orNull(),      Bind::date(s("daoqirq")).orNull(),
               Bind::text(s("zhunjiachexing")),          Bind::text(s("fazhengjiguan")),
               Bind::text(s("jianshiqingk")).wide(2)},
              2, new QVBoxLayout(gbDriver));

    lstScope = new QListWidget(this);
    lstScope->setObjectName(s("lstScope"));
    lstScope->setUniformItemSizes(true);
    lstScope->setAccessibleName(s("管辖部门"));
    addInput(lstScope);
    auto *scopeBox = new QGroupBox(s("管辖部门"), this);
    (new QVBoxLayout(scopeBox))->addWidget(lstScope);
    scopeBox->setFixedWidth(180);
    columns->addWidget(scopeBox);

    // These lookups must follow the addFields calls that create the inputs.
    C_code = input<QLineEdit>(s("C_code"));
    C_name = input<QLineEdit>(s("C_name"));
    C_sex = input<QComboBox>(s("C_sex"));
    DT_birthday = input<TMaskDateEdit>(s("DT_birthday"));
    ywtc = input<TMoneyEdit>(s("ywtc"));
    I_signed = input<QCheckBox>(s("I_signed"));
    chkDriver = findChild<QCheckBox *>(s("chkDriver"));
    chkOperator = findChild<QCheckBox *>(s("chkOperator"));
    input<QLineEdit>(s("nl"))->setMaxLength(3);
    // The driver group starts disabled because the box starts unticked; the connection then keeps
    // the group in step with every change of the tick.
    gbDriver->setEnabled(false);
    connect(chkDriver, &QCheckBox::toggled, gbDriver, &QWidget::setEnabled);

    btnSaveClose = namedButton(this, s("btnSaveClose"), s("保存|关闭"));
    btnSaveNew = namedButton(this, s("btnSaveNew"), s("保存|新增"));
    btnSave = namedButton(this, s("btnSave"), s("保存"));
    btnClose = namedButton(this, s("btnClose"), s("关闭"));
    navigationRow()->addStretch();
    // autoDefault is off so that Enter in an input does not press a button; Enter moves between
    // inputs through setEnterTarget instead.
    for (QPushButton *b : {btnSaveClose, btnSaveNew, btnSave, btnClose}) {
        b->setAutoDefault(false);
        navigationRow()->addWidget(b);
    }
    // Close is left out of the save buttons; it only rejects the dialog.
    for (QPushButton *b : {btnSaveClose, btnSaveNew, btnSave}) addSaveButton(b);
    connect(btnSaveClose, &QPushButton::clicked, this, &TFrmPensonInfo::btnSaveCloseClick);
    connect(btnSaveNew, &QPushButton::clicked, this, &TFrmPensonInfo::btnSaveNewClick);
    connect(btnSave, &QPushButton::clicked, this, &TFrmPensonInfo::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // Enter: a ticked driver box goes to the licence, the driving record to the remark.
    setEnterTarget(chkDriver, [this]() -> QWidget * { return chkDriver->isChecked() ? input(s("JszCode")) : nullptr; });
    setEnterTarget(input(s("jianshiqingk")), [this]() -> QWidget * { return input(s("C_sremark")); });

    InitFormStyle(this);
    setBaseCaption(s("人员信息"));
    setLogModule(s("人员基础信息"));
    // reset runs before setMode and loadRecord so the empty record and the scope list already
    // exist when a loaded scope is ticked.
    reset();
    setMode(mode);
    if (list.cursor) {
        setCursorKeyColumn(list.codeColumn);
        setRecordCursor(list.cursor);
    }
    // In New mode nothing is loaded and code is not used.
    if (mode != EditMode::New) loadRecord(code);
}

// The list is rebuilt on every reset. Departments are sorted by locale-aware name, with each
// DepartID kept in Qt::UserRole, and every item starts unticked.
void TFrmPensonInfo::buildScopeList()
{
    lstScope->clear();
    try {
        auto all = DepartmentService::loadAll(appDatabase());
        std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) {
            return QString::localeAwareCompare(a.DepartName, b.DepartName) < 0;
        });
        for (const auto &d : all) {
            auto *it = new QListWidgetItem(d.DepartName, lstScope);
            it->setData(Qt::UserRole, d.DepartID);
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(Qt::Unchecked);
        }
    } catch (const DbError &e) {
        // Saving would replace the person's data scope by the empty list,
        // and an operator without scope rows sees every department.
        loadFailed(e, s("UntPensonInfo"), s("FormCreate"), s("读取管辖部门"));
    }
}

// The ids come back in list order. The result is empty when nothing is ticked or when the
// departments could not be read.
QList<int> TFrmPensonInfo::checkedScope() const
{
    QList<int> ids;
    for (int i = 0; i < lstScope->count(); ++i)
        if (lstScope->item(i)->checkState() == Qt::Checked) ids << lstScope->item(i)->data(Qt::UserRole).toInt();
    return ids;
}

// Ids that are not in the list are ignored, and every item not named is unticked.
void TFrmPensonInfo::setScope(const QList<int> &ids)
{
    for (int i = 0; i < lstScope->count(); ++i) {
        QListWidgetItem *it = lstScope->item(i);
        it->setCheckState(ids.contains(it->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
}

// The department is kept from the last person, the start date defaults to the server's today, and
// ywtc is set to "0" after newRecord. Rebuilding the scope list clears all ticks, so 保存|新增 starts
// the next person with no scope.
void TFrmPensonInfo::reset()
{
    StaffRecord defaults;
    defaults.DepartID = m_departId;
    defaults.OnWorkDate = serverToday();
    newRecord(toRecord(defaults));
    ywtc->setText(s("0"));
    buildScopeList();
}

std::optional<Record> TFrmPensonInfo::readRecord(const Database &db, const QVariant &key)
{
    auto r = StaffService::load(db, key.toString());
    if (!r) return std::nullopt;
    // The window shows what a save would keep.
    applyDriverRule(*r);
    // A missing start date is shown, and therefore saved, as the server's today.
    if (!r->OnWorkDate.isValid()) r->OnWorkDate = serverToday();
    m_loadedScope = r->scope;
    return toRecord(*r);
}

void TFrmPensonInfo::afterLoad(const Record &record)
{
    // Taking the department from the loaded row lets writeRecord keep it, because the department
    // is not one of the bound inputs.
    m_departId = fromRecord(record).DepartID;
    setScope(m_loadedScope);
}

void TFrmPensonInfo::validate(const Record &record) const
{
    const StaffRecord r = fromRecord(record);
    auto problem = checkInput(r);
    // checkNewCode runs only for a new person and only when checkInput found nothing. An existing
    // person's code is read-only.
    if (!problem && mode() == EditMode::New) problem = checkNewCode(r.C_code);
    if (problem) throw InputError(problem->message, problem->field);
}

// The department and the scope come from the window's state, not from the bound inputs. original
// is the loaded key, and it is empty for a new person. The editor mode is passed to the service
// mode by its number. The returned C_code becomes the record's key.
QVariant TFrmPensonInfo::writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current)
{
    StaffRecord r = fromRecord(current);
    r.DepartID = m_departId;
    r.scope = checkedScope();
    const QString original = loaded ? loaded->key().toString() : QString();
    m_operatorAdded = StaffService::save(db, r, Mode(int(mode())), original, DM_data->UserId).operatorAdded;
    return r.C_code;
}

void TFrmPensonInfo::afterSave(const QVariant &key)
{
    // The message appears only when this save added an operator account.
    if (m_operatorAdded)
        ShowMessage(s("提示"), s("添加操作员:") + key.toString() + s("成功!"), QMessageBox::NoIcon, this);
    // m_savedAny stays true once set, even if a later save fails.
    m_savedAny = true;
}

void TFrmPensonInfo::btnSaveCloseClick()
{
    if (saveRecord()) accept();
}

void TFrmPensonInfo::btnSaveNewClick()
{
    // After a successful save, the window empties for the next person of the same department and
    // focuses the code.
    if (saveRecord()) {
        reset();
        C_code->setFocus();
    }
}

void TFrmPensonInfo::btnSaveClick() { saveRecord(); }

bool OpenStaffRecord(int mode, int departId, const QString &code, const StaffListCursor &list, QWidget *parent)
{
    // The mode is clamped to 0..2, so 5 becomes 2 and -1 becomes 0. The dialog runs modally, and
    // the result is true if any save succeeded while it was open, for example through several
    // 保存|新增 presses.
    TFrmPensonInfo w(EditMode(qBound(0, mode, 2)), departId, code, list, parent);
    w.exec();
    return w.savedAny();
}
