/*
 * Provides the modal editor for one cash or bank account and the chooser that fills a text box
 * with a picked account. The editor binds its inputs to the CashBank table and routes every save
 * through writeRecord to CashBank::save. The kind comes from the constructor, and the category
 * comes from the constructor or the loaded row. The chooser reloads CashBank::choices whenever the
 * filter or search changes and keeps the result in m_rows; the grid keys are indexes into that
 * vector.
 */
#include "settings/CashBankScreens.h"
#include "ui/Widgets.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "ui/FormStyle.h"
#include "ui/MoneyEdit.h"
#include "ui/SimpleGrid.h"

#include <QComboBox>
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
    : TBoundEditor(CashBank::table(), parent), m_kind(kind), m_typeId(typeId)
{
    setObjectName(QStringLiteral("TFrmCanshuInitEdit"));
    setUnitName(QStringLiteral("UntCanshuInitEdit"));
    setLogNotes(QStringLiteral("LoadAccount"), QStringLiteral("读取账户信息"));
    setSaveMessages(QStringLiteral("保存成功!"), QStringLiteral("保存失败,请重新操作!"));
    addFields({Bind::text(QStringLiteral("KemuCode")),
               Bind::text(QStringLiteral("KemuName")),
               Bind::memo(QStringLiteral("Notes")),
               Bind::money(QStringLiteral("InitMoney"))},
              1);
    notesEdit()->setMaximumHeight(70);
    // The opening balance may be entered below zero.
    moneyEdit()->setAllowNegative(true);

    auto *row = navigationRow();
    row->addStretch();
    auto *saveClose = namedButton(this, QStringLiteral("btnSaveClose"), QStringLiteral("保存|关闭"));
    auto *saveNew = namedButton(this, QStringLiteral("btnSaveNew"), QStringLiteral("保存|新增"));
    auto *close = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    row->addWidget(saveClose);
    row->addWidget(saveNew);
    row->addWidget(close);
    // The window closes only when the save succeeded; a failed check leaves it open.
    connect(saveClose, &QPushButton::clicked, this, [this] {
        if (save()) accept();
    });
    connect(saveNew, &QPushButton::clicked, this, [this] { saveAndNew(); });
    // Close reports Accepted whenever the window holds an account with a key above 0, loaded or
    // saved, so OpenCashBankEntry returns true and the caller can reload its list. With no such
    // key it reports Rejected.
    connect(close, &QPushButton::clicked, this, [this] { done(this->accountId() > 0 ? QDialog::Accepted : QDialog::Rejected); });
    addSaveButton(saveClose);
    addSaveButton(saveNew);
    const QString kindName = CashBank::kindName(kind);
    setLogModule(kindName + QStringLiteral("基础信息"));
    setBaseCaption(kindName, QStringLiteral("添加"), QStringLiteral("修改"));
    // A positive id sets Edit up front; loadAccount sets it again only when loadRecord finds the
    // row.
    setMode(accountId > 0 ? EditMode::Edit : EditMode::New);
    if (accountId > 0) loadAccount(accountId);
    resize(380, 260);
}

QLineEdit *TFrmCanshuInitEdit::codeEdit() const { return input<QLineEdit>(QStringLiteral("KemuCode")); }
QLineEdit *TFrmCanshuInitEdit::nameEdit() const { return input<QLineEdit>(QStringLiteral("KemuName")); }
QPlainTextEdit *TFrmCanshuInitEdit::notesEdit() const { return input<QPlainTextEdit>(QStringLiteral("Notes")); }
TMoneyEdit *TFrmCanshuInitEdit::moneyEdit() const { return input<TMoneyEdit>(QStringLiteral("InitMoney")); }

void TFrmCanshuInitEdit::setList(RecordCursor *cursor, int idColumn)
{
    setCursorKeyColumn(idColumn);
    setRecordCursor(cursor);
}

void TFrmCanshuInitEdit::loadAccount(qint64 id)
{
    if (loadRecord(id)) setMode(EditMode::Edit);
}

// Takes the category from the loaded row, so writeRecord passes the stored TypeID rather than the
// typeId the window was opened with.
void TFrmCanshuInitEdit::afterLoad(const Record &record) { m_typeId = record.integer(QStringLiteral("TypeID")); }

QVariant TFrmCanshuInitEdit::writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current)
{
    // The account's own checks (codes and names unique per kind) run in the service.
    CashBank::Account a = CashBank::fromRecord(current);
    // When a record was loaded, its key is used and CashBank::save updates that row. Without one,
    // the id is 0, a new row is inserted and its KemuID becomes the returned key.
    a.id = loaded ? loaded->key().toLongLong() : 0;
    a.kind = m_kind;
    a.typeId = m_typeId;
    return CashBank::save(db, a);
}

bool TFrmCanshuInitEdit::saveAndNew()
{
    if (!save()) return false;
    newRecord();
    // Focus goes back to the code input, ready for the next account.
    codeEdit()->setFocus();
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
    // Only the combined kind 23 gets the type filter. Its items 全部, 现金, 银行 give indexes 0, 1 and
    // 2, which are the filterIndex values CashBank::choices expects.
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
    // Every text change queries the database again, once per keystroke.
    connect(m_search, &QLineEdit::textChanged, this, &TFrmCashBankXuan::refresh);
    connect(pick, &QPushButton::clicked, this, [this] {
        if (choose()) accept();
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (choose()) accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Loads the full list with an empty search before the dialog is shown.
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
        // Grid keys are positions in m_rows, not KemuIDs; choose maps the current key back to its
        // Account.
        keys << i;
    }
    m_grid->setRows(rows, keys);
    // Selects the first row when none is current, so pressing 选择 straight away picks the top
    // account.
    if (m_grid->rowCount() > 0 && m_grid->currentRow() < 0) m_grid->setCurrentCell(0, 0);
}

bool TFrmCashBankXuan::choose()
{
    const QVariant key = m_grid->currentKey();
    // Refuses when no row is current or the key lies outside m_rows (for example key 5 with 3 rows
    // loaded), leaving m_chosen unchanged.
    if (!key.isValid() || key.toInt() < 0 || key.toInt() >= m_rows.size()) return false;
    m_chosen = m_rows.at(key.toInt());
    return true;
}

bool PickCashBank(int kind, QLineEdit *box)
{
    // The chooser's parent is the box's window; with no box it has no parent, and only the return
    // value reports a choice.
    TFrmCashBankXuan w(kind, box ? box->window() : nullptr);
    if (w.exec() != QDialog::Accepted || !w.chosen()) return false;
    if (box) {
        // Callers read the chosen KemuID back from "tag", since the text only shows code and name.
        box->setProperty("tag", w.chosen()->id);
        box->setText(CashBank::choiceText(*w.chosen()));
    }
    return true;
}
