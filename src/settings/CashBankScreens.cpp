#include "settings/CashBankScreens.h"
#include "ui/Widgets.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "settings/InputError.h"
#include "ui/FieldProblem.h"
#include "ui/FormStyle.h"
#include "ui/MoneyEdit.h"
#include "ui/SimpleGrid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
Database db() { return DM_data->ADOConnection1; }
}

TFrmCanshuInitEdit::TFrmCanshuInitEdit(int kind, qint64 typeId, qint64 accountId, QWidget *parent)
    : TRecordEditor(parent), m_kind(kind), m_typeId(typeId), m_accountId(accountId)
{
    setObjectName(QStringLiteral("TFrmCanshuInitEdit"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("KemuCode"));
    m_code->setMaxLength(30);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("KemuName"));
    m_name->setMaxLength(100);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("Notes"));
    m_notes->setMaximumHeight(70);
    m_money = new TMoneyEdit(QStringLiteral("InitMoney"), QStringLiteral("期初余额"), this);
    m_money->setAllowNegative(true);
    form->addRow(QStringLiteral("编号"), m_code);
    form->addRow(QStringLiteral("名称"), m_name);
    form->addRow(QStringLiteral("说明"), m_notes);
    form->addRow(QStringLiteral("期初余额"), m_money);
    lay->addLayout(form);
    auto *row = navigationRow();
    row->addStretch();
    auto *saveClose = namedButton(this, QStringLiteral("btnSaveClose"), QStringLiteral("保存|关闭"));
    auto *saveNew = namedButton(this, QStringLiteral("btnSaveNew"), QStringLiteral("保存|新增"));
    auto *close = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    row->addWidget(saveClose);
    row->addWidget(saveNew);
    row->addWidget(close);
    lay->addLayout(row);
    connect(saveClose, &QPushButton::clicked, this, [this] {
        if (save()) accept();
    });
    connect(saveNew, &QPushButton::clicked, this, [this] { saveAndNew(); });
    connect(close, &QPushButton::clicked, this, [this] { done(m_accountId > 0 ? QDialog::Accepted : QDialog::Rejected); });
    addSaveButton(saveClose);
    addSaveButton(saveNew);
    const QString kindName = CashBank::kindName(kind);
    setLogModule(kindName + QStringLiteral("基础信息"));
    setBaseCaption(kindName, QStringLiteral("添加"), QStringLiteral("修改"));
    setMode(accountId > 0 ? EditMode::Edit : EditMode::New);
    if (accountId > 0) loadAccount(accountId);
    resize(380, 260);
}

void TFrmCanshuInitEdit::setList(RecordCursor *cursor, int idColumn)
{
    m_idColumn = idColumn;
    setRecordCursor(cursor);
}

void TFrmCanshuInitEdit::loadAccount(qint64 id)
{
    std::optional<CashBank::Account> a;
    try {
        a = CashBank::load(db(), id);
    } catch (const DbError &e) {
        loadFailed(e, QStringLiteral("UntCanshuInitEdit"), QStringLiteral("LoadAccount"), QStringLiteral("读取账户信息"));
        return;
    }
    if (!a) return;
    m_accountId = a->id;
    m_typeId = a->typeId;
    m_code->setText(a->code);
    m_name->setText(a->name);
    m_notes->setPlainText(a->notes);
    m_money->setValue(a->initMoney);
    setMode(EditMode::Edit);
}

void TFrmCanshuInitEdit::loadFromCursor() { loadAccount(recordCursor()->value(m_idColumn).toLongLong()); }

void TFrmCanshuInitEdit::clearInputs()
{
    m_code->clear();
    m_name->clear();
    m_notes->clear();
    m_money->clear();
}

bool TFrmCanshuInitEdit::save()
{
    if (!canChange()) return false;
    if (!m_money->check()) return false;
    CashBank::Account a;
    a.id = mode() == EditMode::New ? 0 : m_accountId;
    a.code = m_code->text();
    a.name = m_name->text();
    a.kind = m_kind;
    a.typeId = m_typeId;
    a.notes = m_notes->toPlainText();
    a.initMoney = m_money->value();
    try {
        m_accountId = CashBank::save(db(), a);
    } catch (const InputError &e) {
        ShowInfo(e.message(), this);
        (e.field() == QLatin1String("KemuCode") ? m_code : m_name)->setFocus();
        return false;
    } catch (const ColumnTooLong &e) {
        ShowColumnTooLong(this, e);
        return false;
    } catch (const DbError &) {
        ShowInfo(QStringLiteral("保存失败,请重新操作!"), this);
        return false;
    }
    ShowInfo(QStringLiteral("保存成功!"), this);
    if (mode() == EditMode::New) setMode(EditMode::Edit);
    return true;
}

bool TFrmCanshuInitEdit::saveAndNew()
{
    if (!save()) return false;
    clearInputs();
    setMode(EditMode::New);
    m_code->setFocus();
    return true;
}

bool OpenCashBankEntry(int kind, qint64 typeId, qint64 accountId, RecordCursor *list, int idColumn, QWidget *parent)
{
    TFrmCanshuInitEdit w(kind, typeId, accountId, parent);
    if (list) w.setList(list, idColumn);
    return w.exec() == QDialog::Accepted;
}

TFrmCashBankXuan::TFrmCashBankXuan(int kind, QWidget *parent) : QDialog(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("TFrmCashBankXuan"));
    setWindowTitle(CashBank::chooserCaption(kind));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *lay = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    if (kind == CashBank::CashOrBank) {
        m_filter = new QComboBox(this);
        m_filter->setObjectName(QStringLiteral("CMBType"));
        top->addWidget(inputLabel(QStringLiteral("类别过滤"), m_filter, this));
        m_filter->addItems({QStringLiteral("全部"), QStringLiteral("现金"), QStringLiteral("银行")});
        top->addWidget(m_filter);
        connect(m_filter, &QComboBox::currentIndexChanged, this, &TFrmCashBankXuan::refresh);
    }
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("EdtSearch"));
    top->addWidget(inputLabel(QStringLiteral("搜索条件"), m_search, this));
    top->addWidget(m_search, 1);
    lay->addLayout(top);
    m_grid = new TSimpleGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setColumns({QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("说明")});
    lay->addWidget(m_grid, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *pick = namedButton(this, QStringLiteral("btnSelect"), QStringLiteral("选择"));
    auto *close = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("退出"));
    row->addWidget(pick);
    row->addWidget(close);
    lay->addLayout(row);
    connect(m_search, &QLineEdit::textChanged, this, &TFrmCashBankXuan::refresh);
    connect(pick, &QPushButton::clicked, this, [this] {
        if (choose()) accept();
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (choose()) accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    refresh();
    InitFormStyle(this);
    resize(460, 380);
}

void TFrmCashBankXuan::refresh()
{
    try {
        m_rows = CashBank::choices(db(), m_kind, m_filter ? m_filter->currentIndex() : 0, m_search->text());
    } catch (const DbError &e) {
        ShowMessage(QStringLiteral("错误"), e.message(), QMessageBox::Critical, this);
        return;
    }
    QVector<QStringList> rows;
    QVariantList keys;
    for (int i = 0; i < m_rows.size(); ++i) {
        rows << QStringList{m_rows.at(i).code, m_rows.at(i).name, m_rows.at(i).notes};
        keys << i;
    }
    m_grid->setRows(rows, keys);
    if (m_grid->rowCount() > 0 && m_grid->currentRow() < 0) m_grid->setCurrentCell(0, 0);
}

bool TFrmCashBankXuan::choose()
{
    const QVariant key = m_grid->currentKey();
    if (!key.isValid() || key.toInt() < 0 || key.toInt() >= m_rows.size()) return false;
    m_chosen = m_rows.at(key.toInt());
    return true;
}

bool PickCashBank(int kind, QLineEdit *box)
{
    TFrmCashBankXuan w(kind, box ? box->window() : nullptr);
    if (w.exec() != QDialog::Accepted || !w.chosen()) return false;
    if (box) {
        box->setProperty("tag", w.chosen()->id);
        box->setText(CashBank::choiceText(*w.chosen()));
    }
    return true;
}
