#include "staff/StaffRecordForm.h"
#include "ui/Combos.h"
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "core/Validators.h"
#include "db/DbError.h"
#include "staff/DepartmentService.h"
#include "ui/FormStyle.h"
#include "ui/SaveFailed.h"
#include "ui/Widgets.h"
#include "ui/MaskDateEdit.h"
#include "ui/FieldProblem.h"
#include "ui/MoneyEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace StaffService;

namespace {

// The server's date: documents and birthdays count by the server's clock.
QDate serverToday() { return GetServerDateTime().date(); }

std::optional<int> comboId(const QComboBox *c)
{
    const int id = ComboSelectedId(c);
    return id < 0 ? std::nullopt : std::optional<int>(id);
}

} // namespace

TFrmPensonInfo::TFrmPensonInfo(EditMode mode, int departId, const QString &code, const StaffListCursor &list,
                               QWidget *parent)
    : TRecordEditor(parent), m_departId(departId), m_codeColumn(list.codeColumn), m_departColumn(list.departColumn)
{
    setObjectName(QStringLiteral("FrmPensonInfo"));
    const auto edit = [this](const char *name, int maxLength) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        addInput(e);
        return e;
    };
    const auto dateBox = [this](const char *name) {
        auto *e = new TMaskDateEdit(this);
        e->setObjectName(QLatin1String(name));
        addInput(e);
        return e;
    };
    const auto combo = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        addInput(c);
        return c;
    };
    const auto check = [this](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        addInput(c);
        return c;
    };

    C_code = edit("C_code", 30);
    C_name = edit("C_name", 50);
    C_sex = combo("C_sex");
    C_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    nl = edit("nl", 3);
    nl->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), nl));
    DT_birthday = dateBox("DT_birthday");
    jiguan = edit("jiguan", 100);
    C_sfnumber = edit("C_sfnumber", 30);
    C_addtel = edit("C_addtel", 50);
    qtdianhua = edit("qtdianhua", 50);
    C_commail = edit("C_commail", 100);
    C_comyb = edit("C_comyb", 10);
    QQ = edit("QQ", 30);
    weixin = edit("weixin", 50);
    Xueli = edit("Xueli", 30);
    beyexuexiao = edit("beyexuexiao", 100);
    C_adder = edit("C_adder", 200);
    C_duty = combo("C_duty");
    C_dutyS = combo("C_dutyS");
    OnWorkDate = new QDateEdit(this);
    OnWorkDate->setObjectName(QStringLiteral("OnWorkDate"));
    OnWorkDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    OnWorkDate->setCalendarPopup(true);
    addInput(OnWorkDate);
    OffWorkDate = dateBox("OffWorkDate");
    const auto money = [this](const char *name, const QString &caption) {
        auto *e = new TMoneyEdit(QLatin1String(name), caption, this);
        addInput(e);
        return e;
    };
    BasicSalary = money("BasicSalary", QStringLiteral("基本工资"));
    OntherM = money("OntherM", QStringLiteral("其他补贴"));
    ywtc = money("ywtc", QStringLiteral("业务提成"));
    C_sremark = new QPlainTextEdit(this);
    C_sremark->setObjectName(QStringLiteral("C_sremark"));
    C_sremark->setFixedHeight(54);
    addInput(C_sremark);
    I_signed = check("I_signed", QStringLiteral("在岗(停用录入人员不再显示)"));
    chkDriver = check("chkDriver", QStringLiteral("驾驶员"));
    chkSales = check("chkSales", QStringLiteral("业务员"));
    chkFinance = check("chkFinance", QStringLiteral("财务人员"));
    chkInfo = check("chkInfo", QStringLiteral("信息人员"));
    chkOther = check("chkOther", QStringLiteral("其他人员"));
    chkOperator = check("chkOperator", QStringLiteral("系统操作员"));

    gbDriver = new QGroupBox(QStringLiteral("驾驶员信息"), this);
    gbDriver->setObjectName(QStringLiteral("gbDriver"));
    JszCode = edit("JszCode", 50);
    ShijiJialin = edit("ShijiJialin", 20);
    linzhengrq = dateBox("linzhengrq");
    daoqirq = dateBox("daoqirq");
    zhunjiachexing = edit("zhunjiachexing", 20);
    fazhengjiguan = edit("fazhengjiguan", 100);
    jianshiqingk = edit("jianshiqingk", 255);
    auto *dg = new QGridLayout(gbDriver);
    dg->addWidget(inputLabel(QStringLiteral("驾驶证号"), JszCode, gbDriver), 0, 0);
    dg->addWidget(JszCode, 0, 1);
    dg->addWidget(inputLabel(QStringLiteral("实际驾龄"), ShijiJialin, gbDriver), 0, 2);
    dg->addWidget(ShijiJialin, 0, 3);
    dg->addWidget(inputLabel(QStringLiteral("领证日期"), linzhengrq, gbDriver), 1, 0);
    dg->addWidget(linzhengrq, 1, 1);
    dg->addWidget(inputLabel(QStringLiteral("到期日期"), daoqirq, gbDriver), 1, 2);
    dg->addWidget(daoqirq, 1, 3);
    dg->addWidget(inputLabel(QStringLiteral("准驾车型"), zhunjiachexing, gbDriver), 2, 0);
    dg->addWidget(zhunjiachexing, 2, 1);
    dg->addWidget(inputLabel(QStringLiteral("发证机关"), fazhengjiguan, gbDriver), 2, 2);
    dg->addWidget(fazhengjiguan, 2, 3);
    dg->addWidget(inputLabel(QStringLiteral("驾驶情况"), jianshiqingk, gbDriver), 3, 0);
    dg->addWidget(jianshiqingk, 3, 1, 1, 3);
    gbDriver->setEnabled(false);
    connect(chkDriver, &QCheckBox::toggled, gbDriver, &QWidget::setEnabled);

    lstScope = new QListWidget(this);
    lstScope->setObjectName(QStringLiteral("lstScope"));
    lstScope->setUniformItemSizes(true);
    lstScope->setAccessibleName(QStringLiteral("管辖部门"));
    addInput(lstScope);

    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    btnSaveClose = button("btnSaveClose", QStringLiteral("保存|关闭"));
    btnSaveNew = button("btnSaveNew", QStringLiteral("保存|新增"));
    btnSave = button("btnSave", QStringLiteral("保存"));
    btnClose = button("btnClose", QStringLiteral("关闭"));
    for (QPushButton *b : {btnSaveClose, btnSaveNew, btnSave}) addSaveButton(b);
    connect(btnSaveClose, &QPushButton::clicked, this, &TFrmPensonInfo::btnSaveCloseClick);
    connect(btnSaveNew, &QPushButton::clicked, this, &TFrmPensonInfo::btnSaveNewClick);
    connect(btnSave, &QPushButton::clicked, this, &TFrmPensonInfo::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // Layout: four label/field pairs per row.
    auto *g = new QGridLayout;
    int row = 0, col = 0;
    const auto put = [&](const QString &label, QWidget *w, int span = 1) {
        if (col + span > 4) {
            ++row;
            col = 0;
        }
        g->addWidget(inputLabel(label, w, this), row, col * 2);
        g->addWidget(w, row, col * 2 + 1, 1, span * 2 - 1);
        col += span;
    };
    put(QStringLiteral("人员编号"), C_code);
    put(QStringLiteral("姓    名"), C_name);
    put(QStringLiteral("性    别"), C_sex);
    put(QStringLiteral("年    龄"), nl);
    put(QStringLiteral("出生日期"), DT_birthday);
    put(QStringLiteral("籍    贯"), jiguan);
    put(QStringLiteral("身份证号"), C_sfnumber, 2);
    put(QStringLiteral("手机号码"), C_addtel);
    put(QStringLiteral("备用电话"), qtdianhua);
    put(QStringLiteral("邮箱地址"), C_commail);
    put(QStringLiteral("邮    编"), C_comyb);
    put(QStringLiteral("Q Q 号码"), QQ);
    put(QStringLiteral("微信帐号"), weixin);
    put(QStringLiteral("学    历"), Xueli);
    put(QStringLiteral("毕业院校"), beyexuexiao);
    put(QStringLiteral("职    称"), C_duty);
    put(QStringLiteral("工作岗位"), C_dutyS);
    put(QStringLiteral("入职日期"), OnWorkDate);
    put(QStringLiteral("离职日期"), OffWorkDate);
    put(QStringLiteral("基本工资"), BasicSalary);
    put(QStringLiteral("其他补贴"), OntherM);
    put(QStringLiteral("业务提成"), ywtc);
    put(QStringLiteral("家庭住址"), C_adder, 3);
    put(QStringLiteral("备    注"), C_sremark, 4);

    auto *roles = new QGroupBox(QStringLiteral("人员属性"), this);
    roles->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *rl = new QHBoxLayout(roles);
    for (QCheckBox *c : {chkDriver, chkSales, chkFinance, chkInfo, chkOther}) rl->addWidget(c);
    rl->addStretch();
    rl->addWidget(chkOperator);
    rl->addWidget(I_signed);

    auto *scopeBox = new QGroupBox(QStringLiteral("管辖部门"), this);
    auto *sl = new QVBoxLayout(scopeBox);
    sl->addWidget(lstScope);
    scopeBox->setFixedWidth(180);

    auto *left = new QVBoxLayout;
    left->addLayout(g);
    left->addWidget(roles);
    left->addWidget(gbDriver);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addWidget(scopeBox);

    auto *buttons = navigationRow();
    buttons->addStretch();
    for (QPushButton *b : {btnSaveClose, btnSaveNew, btnSave, btnClose}) buttons->addWidget(b);
    auto *main = new QVBoxLayout(this);
    main->addLayout(body, 1);
    main->addLayout(buttons);

    // Enter: a ticked driver box goes to the licence, the driving record to the remark.
    setEnterTarget(chkDriver, [this]() -> QWidget * { return chkDriver->isChecked() ? JszCode : nullptr; });
    setEnterTarget(jianshiqingk, [this]() -> QWidget * { return C_sremark; });

    m_built = true;
    InitFormStyle(this);
    setBaseCaption(QStringLiteral("人员信息"));
    setLogModule(QStringLiteral("人员基础信息"));
    try {
        LoadDictionaryCombo(C_dutyS, 2);
        LoadDictionaryCombo(C_duty, 3);
    } catch (const DbError &e) {
        loadFailed(e, QStringLiteral("UntPensonInfo"), QStringLiteral("FormShow"), QStringLiteral("读取工作岗位和职称"));
    }
    reset();
    setMode(mode);
    if (list.cursor) setRecordCursor(list.cursor);
    if (mode != EditMode::New && !loadPerson(code)) setLogOpening(false);
}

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
        loadFailed(e, QStringLiteral("UntPensonInfo"), QStringLiteral("FormCreate"), QStringLiteral("读取管辖部门"));
    }
}

QList<int> TFrmPensonInfo::checkedScope() const
{
    QList<int> ids;
    for (int i = 0; i < lstScope->count(); ++i)
        if (lstScope->item(i)->checkState() == Qt::Checked) ids << lstScope->item(i)->data(Qt::UserRole).toInt();
    return ids;
}

void TFrmPensonInfo::setScope(const QList<int> &ids)
{
    for (int i = 0; i < lstScope->count(); ++i) {
        QListWidgetItem *it = lstScope->item(i);
        it->setCheckState(ids.contains(it->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
}

void TFrmPensonInfo::reset()
{
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (!qobject_cast<QComboBox *>(e->parentWidget()) && !qobject_cast<QDateEdit *>(e->parentWidget())) e->clear();
    C_sremark->clear();
    for (QComboBox *c : {C_duty, C_dutyS}) c->setCurrentIndex(-1);
    for (QCheckBox *c : findChildren<QCheckBox *>()) c->setChecked(false);
    I_signed->setChecked(true);
    OnWorkDate->setDate(serverToday());
    C_sex->setCurrentIndex(0);
    m_hidden = StaffRecord();
    m_hidden.TichengFlag = 0;
    m_hidden.Jiashiticheng = Money();
    m_hidden.DayMoney = Money();
    ywtc->setText(QStringLiteral("0"));
    m_originalCode.clear();
    setMode(EditMode::New);
    buildScopeList();
}

bool TFrmPensonInfo::loadPerson(const QString &code)
{
    std::optional<StaffRecord> r;
    try {
        r = StaffService::load(appDatabase(), code);
    } catch (const DbError &e) {
        loadFailed(e, QStringLiteral("UntPensonInfo"), QStringLiteral("LoadPerson"), QStringLiteral("读取人员信息"));
        return false;
    }
    if (!r) return false;
    m_originalCode = r->C_code;
    m_departId = r->DepartID;
    m_hidden = *r;
    C_code->setText(r->C_code);
    C_name->setText(r->C_name);
    C_sex->setCurrentIndex(qMax(0, C_sex->findText(r->C_sex)));
    nl->setText(r->nl ? QString::number(*r->nl) : QString());
    DT_birthday->setDate(r->DT_birthday);
    jiguan->setText(r->jiguan);
    C_sfnumber->setText(r->C_sfnumber);
    C_addtel->setText(r->C_addtel);
    qtdianhua->setText(r->qtdianhua);
    C_commail->setText(r->C_commail);
    C_comyb->setText(r->C_comyb);
    QQ->setText(r->QQ);
    weixin->setText(r->weixin);
    Xueli->setText(r->Xueli);
    beyexuexiao->setText(r->beyexuexiao);
    C_adder->setText(r->C_adder);
    C_duty->setCurrentIndex(r->C_duty ? ComboIndexOfId(C_duty, *r->C_duty) : -1);
    C_dutyS->setCurrentIndex(r->C_dutyS ? ComboIndexOfId(C_dutyS, *r->C_dutyS) : -1);
    OnWorkDate->setDate(r->OnWorkDate.isValid() ? r->OnWorkDate : serverToday());
    OffWorkDate->setDate(r->OffWorkDate);
    BasicSalary->setValue(r->BasicSalary);
    OntherM->setValue(r->OntherM);
    ywtc->setValue(r->ywtc);
    C_sremark->setPlainText(r->C_sremark);
    I_signed->setChecked(r->I_signed);
    chkDriver->setChecked(r->hasRole(Driver));
    chkSales->setChecked(r->hasRole(Salesperson));
    chkFinance->setChecked(r->hasRole(Finance));
    chkInfo->setChecked(r->hasRole(Information));
    chkOther->setChecked(r->hasRole(Other));
    chkOperator->setChecked(r->isOperator());
    const bool driver = r->hasRole(Driver);
    JszCode->setText(driver ? r->JszCode : QString());
    ShijiJialin->setText(driver ? r->ShijiJialin : QString());
    linzhengrq->setDate(driver ? r->linzhengrq : QDate());
    daoqirq->setDate(driver ? r->daoqirq : QDate());
    zhunjiachexing->setText(driver ? r->zhunjiachexing : QString());
    fazhengjiguan->setText(driver ? r->fazhengjiguan : QString());
    jianshiqingk->setText(driver ? r->jianshiqingk : QString());
    setScope(r->scope);
    return true;
}

void TFrmPensonInfo::loadFromCursor()
{
    RecordCursor *c = recordCursor();
    if (!c || m_codeColumn < 0) return;
    loadPerson(c->value(m_codeColumn).toString());
}

void TFrmPensonInfo::modeChanged()
{
    if (m_built) C_code->setReadOnly(mode() != EditMode::New);
}

StaffRecord TFrmPensonInfo::recordFromFields() const
{
    StaffRecord r = m_hidden;
    r.C_code = C_code->text().trimmed();
    r.C_name = C_name->text().trimmed();
    r.DepartID = m_departId;
    r.C_sex = C_sex->currentText();
    r.nl = IsIntegerText(nl->text().trimmed()) ? std::optional<int>(nl->text().trimmed().toInt()) : std::nullopt;
    r.DT_birthday = DT_birthday->date();
    r.jiguan = jiguan->text();
    r.C_sfnumber = C_sfnumber->text();
    r.C_addtel = C_addtel->text();
    r.qtdianhua = qtdianhua->text();
    r.C_commail = C_commail->text();
    r.C_comyb = C_comyb->text();
    r.QQ = QQ->text();
    r.weixin = weixin->text();
    r.Xueli = Xueli->text();
    r.beyexuexiao = beyexuexiao->text();
    r.C_adder = C_adder->text();
    r.C_duty = comboId(C_duty);
    r.C_dutyS = comboId(C_dutyS);
    r.OnWorkDate = OnWorkDate->date();
    r.OffWorkDate = OffWorkDate->date();
    r.BasicSalary = BasicSalary->value();
    r.OntherM = OntherM->value();
    r.ywtc = ywtc->value();
    r.C_sremark = C_sremark->toPlainText();
    r.I_signed = I_signed->isChecked();
    r.UserClass = (chkDriver->isChecked() ? Driver : 0) | (chkSales->isChecked() ? Salesperson : 0)
        | (chkFinance->isChecked() ? Finance : 0) | (chkInfo->isChecked() ? Information : 0)
        | (chkOther->isChecked() ? Other : 0);
    r.setOperator(chkOperator->isChecked());
    r.JszCode = JszCode->text();
    r.ShijiJialin = ShijiJialin->text();
    r.linzhengrq = linzhengrq->date();
    r.daoqirq = daoqirq->date();
    r.zhunjiachexing = zhunjiachexing->text();
    r.fazhengjiguan = fazhengjiguan->text();
    r.jianshiqingk = jianshiqingk->text();
    r.scope = checkedScope();
    return r;
}

bool TFrmPensonInfo::saveRecord()
{
    if (!canChange()) return false;
    const StaffRecord r = recordFromFields();
    auto problem = StaffService::checkInput(r);
    if (!problem && mode() == EditMode::New) problem = StaffService::checkNewCode(r.C_code);
    if (problem) {
        ShowInfo(problem->message, this);
        if (auto *w = findChild<QWidget *>(problem->field)) w->setFocus();
        return false;
    }
    if (!checkMoneyEdits({BasicSalary, OntherM, ywtc})) return false;
    SaveResult result;
    try {
        result = StaffService::save(appDatabase(), r, Mode(int(mode())), m_originalCode, DM_data->UserId);
    } catch (const ColumnTooLong &e) {
        ShowColumnTooLong(this, e);
        return false;
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        if (e.message().startsWith(QStringLiteral("人员编号"))) C_code->setFocus();
        return false;
    } catch (const DbError &e) {
        ReportSaveFailed(e, QStringLiteral("UntPensonInfo"), QStringLiteral("btnSaveClick"), QStringLiteral("保存人员信息"), this);
        return false;
    }
    if (result.operatorAdded)
        ShowMessage(QStringLiteral("提示"), QStringLiteral("添加操作员:") + r.C_code + QStringLiteral("成功!"),
                    QMessageBox::NoIcon, this);
    ShowInfo(QStringLiteral("数据保存成功!"), this);
    // The person exists now: a further save changes it instead of adding it again.
    m_originalCode = r.C_code;
    m_hidden = r;
    if (mode() == EditMode::New) setMode(EditMode::Edit);
    m_savedAny = true;
    return true;
}

void TFrmPensonInfo::btnSaveCloseClick()
{
    if (saveRecord()) accept();
}

void TFrmPensonInfo::btnSaveNewClick()
{
    if (saveRecord()) {
        reset();
        C_code->setFocus();
    }
}

void TFrmPensonInfo::btnSaveClick() { saveRecord(); }

bool OpenStaffRecord(int mode, int departId, const QString &code, const StaffListCursor &list, QWidget *parent)
{
    TFrmPensonInfo w(EditMode(qBound(0, mode, 2)), departId, code, list, parent);
    w.exec();
    return w.savedAny();
}
