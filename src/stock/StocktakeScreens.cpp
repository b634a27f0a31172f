/*
 * Two stocktake screens. TFrmStorePandian picks a warehouse and a date. 盘点 creates the count, and
 * a query loads that day's count into a grid whose cost and counted cells collect pending edits.
 * 保存数据 writes the edits with saveCounted, and 盘盈盘亏 saves them and then applies. m_count holds the
 * loaded count, is set only by runQuery, and drives both cell editability and the button states.
 * TFrmPandianlist lists past counts in a modal dialog opened from the first screen; only
 * TFrmStorePandian is registered as a tab.
 */
#include "stock/StocktakeScreens.h"

#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/FilterBuilder.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "shell/ScreenRegistry.h"
#include "ui/DataGrid.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// With no data module, the user is empty, and the stocktake calls then check rights for that empty
// id.
QString userId() { return DM_data ? DM_data->UserId : QString(); }

GridColumn col(const char *field, const char *caption, int width = 80, ColumnKind kind = ColumnKind::Text)
{
    // Captions are Chinese literals, hence the UTF-8 decoding; field names are plain ASCII.
    return {QString::fromLatin1(field), QString::fromUtf8(caption), width, kind};
}

QWidget *cell(QWidget *parent, const QString &caption, QWidget *input)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(inputLabel(caption, input, w));
    l->addWidget(input);
    return w;
}

QComboBox *storeCombo(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("cbStore"));
    c->setMinimumWidth(120);
    return c;
}

qint64 chosenStore(const QComboBox *c)
{
    const QVariant v = c->currentData(ComboRole::Id);
    // Returns -1 when no warehouse id is selected; callers treat any value ≤ 0 as "none chosen".
    return v.isValid() && !v.isNull() ? v.toLongLong() : -1;
}

} // namespace

// ---------------------------------------------------------------- 库房盘点

TFrmStorePandian::TFrmStorePandian(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("TFrmStorePandian"));
    setWindowTitle(QStringLiteral("库房盘点"));
    setScreenName(QStringLiteral("库房盘点"));
    setGridSection(QStringLiteral("DBGrid1_StorePandian"));
    setExportTitle(QStringLiteral("盘点信息表"));
    setQueryOnShow(false);
    GridColumn counted = col("SRNumber", "实际数量", 80, ColumnKind::Money);
    counted.editable = true;
    counted.background = QColor(255, 255, 200);
    GridColumn cost = col("AvePrice", "均价", 80, ColumnKind::Money);
    cost.editable = true;
    cost.background = QColor(255, 255, 200);
    setColumns({
        col("SelfCode", "商品编号", 90), col("GoodsName", "商品名称", 140), col("Model", "型号"), col("Style", "规格"),
        col("Unit", "单位", 50), col("ChucangCode", "出厂编码", 90), col("GoodsState", "状态", 60),
        col("ZMNumber", "账面数量", 80, ColumnKind::Money), counted, cost, col("KCmoney", "金额", 90, ColumnKind::Money),
        col("OldAvePrice", "原均价", 80, ColumnKind::Money),
        {QStringLiteral("PDRecNum"), QStringLiteral("PDRecNum"), 50, ColumnKind::Int, true, false, false},
    });
    // PDRecNum is the key that pending edits carry back to savePendingEdits. The sort is set here
    // because linesQuery has no ORDER BY.
    setKey(QStringLiteral("PDRecNum"), {{QStringLiteral("SelfCode"), Qt::AscendingOrder}, {QStringLiteral("GoodsState"), Qt::DescendingOrder}});

    cbStore = storeCombo(this);
    addFilterCell(cell(this, QStringLiteral("库房"), cbStore));
    dtPDDate = new QDateTimeEdit(this);
    dtPDDate->setObjectName(QStringLiteral("dtPDDate"));
    dtPDDate->setCalendarPopup(true);
    dtPDDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    addFilterCell(cell(this, QStringLiteral("盘点日期"), dtPDDate));
    addGoodsInputs(this, goods, [this](QWidget *w) { addFilterCell(w); });
    chkChanged = new QCheckBox(QStringLiteral("只显示变动数据"), this);
    chkChanged->setObjectName(QStringLiteral("chkChanged"));
    addFilterCell(chkChanged);
    connect(chkChanged, &QCheckBox::toggled, this, [this] {
        // A toggle before any count is loaded does nothing instead of raising the "choose a
        // warehouse" prompt.
        if (m_count) runQuery();
    });

    addButton(QStringLiteral("btnPandian"), QStringLiteral("盘点"), Stocktake::RightStocktake, [this] { btnPandianClick(); });
    addStandardButtons(QueryButton);
    addButton(QStringLiteral("btnApply"), QStringLiteral("盘盈盘亏"), Stocktake::RightStocktake, [this] { btnApplyClick(); });
    addButton(QStringLiteral("btnSave"), QStringLiteral("保存数据"), Stocktake::RightStocktake, [this] { btnSaveClick(); });
    addButton(QStringLiteral("btnList"), QStringLiteral("盘点记录"), 0, [this] { btnListClick(); });
    addStandardButtons(SearchButton | ExportButton | CloseButton);
    addToolbarStretch();
    // No count is loaded yet, so the two editable columns start read-only.
    setCountOpen(false);
}

void TFrmStorePandian::prepareFirstShow()
{
    attempt(QStringLiteral("FormShow"), [&] {
        loadStores(cbStore);
        dtPDDate->setDateTime(appDatabase().serverNow());
    });
    updateButtons();
}

qint64 TFrmStorePandian::storeId() const { return chosenStore(cbStore); }

void TFrmStorePandian::setCountOpen(bool editable)
{
    for (const char *f : {"SRNumber", "AvePrice"}) {
        const int c = model()->columnOfField(QString::fromLatin1(f));
        // A column that is missing from the model is skipped.
        if (c >= 0) model()->columnRef(c).editable = editable;
    }
}

void TFrmStorePandian::updateButtons()
{
    TListScreen::updateButtons();
    const bool open = m_count && !m_count->applied();
    // Each check is ANDed with the base class's result, so the rights check in TListScreen still
    // applies. 盘点 is offered only while no count is loaded.
    if (QPushButton *b = button(QStringLiteral("btnPandian"))) b->setEnabled(!m_count && b->isEnabled());
    for (const char *name : {"btnApply", "btnSave"})
        if (QPushButton *b = button(QString::fromLatin1(name))) b->setEnabled(open && b->isEnabled());
}

void TFrmStorePandian::btnPandianClick()
{
    if (storeId() <= 0) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("请选择库房！"), QMessageBox::Information, this);
        cbStore->setFocus();
        return;
    }
    const bool done = attempt(QStringLiteral("btnPandianClick"), [&] {
        // The new PDID is discarded; runQuery then finds the count again by warehouse and day.
        Stocktake::P_StoreNumber_Pandian(appDatabase(), userId(), storeId(), dtPDDate->dateTime());
    });
    if (!done) return;
    ShowMessage(QStringLiteral("系统提示"), QStringLiteral("盘点成功！"), QMessageBox::Information, this);
    runQuery();
}

void TFrmStorePandian::runQuery()
{
    if (storeId() <= 0) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("请选择库房！"), QMessageBox::Information, this);
        cbStore->setFocus();
        return;
    }
    grid()->commitEdit();
    // Declining the prompt discards the edits below. A failed save stops the query and keeps the
    // edits.
    if (m_count && model()->hasPendingEdits() && AskConfirm(QStringLiteral("盘点数据是否保存？"), this)) {
        if (!savePendingEdits()) return;
    }
    model()->clearPendingEdits();
    std::optional<Stocktake::Count> found;
    // If the lookup fails, the previous m_count and grid stay as they were.
    if (!attempt(QStringLiteral("btnQueryClick"), [&] { found = Stocktake::countOn(appDatabase(), storeId(), dtPDDate->date()); })) return;
    m_count = found;
    if (!m_count) {
        // With no count that day, m_count is empty, so the buttons switch back to offering 盘点.
        model()->close();
        updateButtons();
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("没有盘点数据！"), QMessageBox::Information, this);
        return;
    }
    // An applied count is shown read-only.
    setCountOpen(!m_count->applied());
    const StockQueries::Built b = Stocktake::linesQuery(appDatabase(), m_count->pdId, goods.values(), chkChanged->isChecked());
    openQuery(b.sql, b.binds, QStringLiteral("btnQueryClick"));
    updateButtons();
}

bool TFrmStorePandian::savePendingEdits()
{
    grid()->commitEdit();
    if (!m_count || !model()->hasPendingEdits()) return true;
    QMap<qint64, Stocktake::LineEdit> byLine;
    for (const PendingEdit &e : model()->pendingEdits()) {
        // Edits are grouped per line, so two edited cells on one row become one LineEdit, and a
        // later edit of the same cell overwrites an earlier one.
        Stocktake::LineEdit &l = byLine[e.key.toLongLong()];
        l.pdRecNum = e.key.toLongLong();
        // A cleared cell is sent as zero, not null, because null would mean "unchanged" to
        // saveCounted.
        const QVariant value = e.value.isNull() ? QVariant::fromValue(Money()) : QVariant::fromValue(Money::fromVariant(e.value));
        if (e.field == QLatin1String("SRNumber")) l.srNumber = value;
        else if (e.field == QLatin1String("AvePrice")) l.avePrice = value;
    }
    const bool saved = attempt(QStringLiteral("btnSaveClick"), [&] {
        Stocktake::saveCounted(appDatabase(), m_count->pdId, byLine.values().toVector(), userId());
    });
    if (!saved) return false;
    // Pending edits are dropped only after the save succeeds, so a failed save leaves them for a
    // retry.
    model()->clearPendingEdits();
    return true;
}

void TFrmStorePandian::btnSaveClick()
{
    if (!savePendingEdits()) return;
    // Reloads the rows so that the recomputed PDMXFlag and KCmoney values show.
    refreshQuery(QStringLiteral("btnSaveClick"));
    ShowMessage(QStringLiteral("系统提示"), QStringLiteral("保存成功！"), QMessageBox::Information, this);
}

void TFrmStorePandian::btnApplyClick()
{
    if (!m_count) return;
    grid()->commitEdit();
    if (model()->hasPendingEdits() && !savePendingEdits()) return;
    if (!AskConfirm(QStringLiteral("盘盈盘亏后盘点数据不能再修改，是否继续？"), this)) return;
    Stocktake::ApplyResult r;
    const bool done = attempt(QStringLiteral("btnApplyClick"), [&] { r = Stocktake::apply(appDatabase(), m_count->pdId, userId()); });
    // Reloads whether or not apply succeeded, so m_count picks up the Applied bit and the buttons
    // follow it.
    runQuery();
    if (done) ShowMessage(QStringLiteral("系统提示"), QStringLiteral("盘盈盘亏成功！"), QMessageBox::Information, this);
}

void TFrmStorePandian::btnListClick() { OpenStocktakeList(this); }

// ---------------------------------------------------------------- 盘点记录

TFrmPandianlist::TFrmPandianlist(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("TFrmPandianlist"));
    setWindowTitle(QStringLiteral("盘点记录"));
    setScreenName(QStringLiteral("盘点记录"));
    setGridSection(QStringLiteral("DBGrid1_Pandianlist"));
    setExportTitle(QStringLiteral("盘点信息表"));
    setColumns({
        col("StoreName", "库房", 120), {QStringLiteral("PDDate"), QStringLiteral("盘点日期"), 140, ColumnKind::DateTime},
        col("CZYName", "盘点人员", 90), col("PDFlagsName", "状态", 90),
        {QStringLiteral("PDID"), QStringLiteral("PDID"), 50, ColumnKind::Int, true, false, false},
    });
    // listSelect is wrapped as the subquery a, so its computed columns and a.PDType and a.StoreID
    // can be filtered; the bound text matches the type that counts are written with.
    setBaseQuery(QStringLiteral("SELECT * FROM (") + Stocktake::listSelect() + QStringLiteral(") a"), QStringLiteral("a.PDType = ?"),
                 {QStringLiteral("盘点")});
    // Newest counts come first.
    setKey(QStringLiteral("PDID"), {{QStringLiteral("PDID"), Qt::DescendingOrder}});
    cbStore = storeCombo(this);
    addFilterCell(cell(this, QStringLiteral("库房"), cbStore));
    addStandardButtons(QueryButton | SearchButton | ExportButton | CloseButton);
    addToolbarStretch();
}

void TFrmPandianlist::prepareFirstShow()
{
    attempt(QStringLiteral("FormShow"), [&] { loadStores(cbStore); });
}

void TFrmPandianlist::buildConditions(FilterBuilder &f) const
{
    TListScreen::buildConditions(f);
    // The warehouse condition is added only when a warehouse is chosen.
    if (chosenStore(cbStore) > 0) f.equalsId(QStringLiteral("a.StoreID"), chosenStore(cbStore));
}

void OpenStocktakeList(QWidget *parent)
{
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("FrmStocktakeList"));
    dlg.setWindowTitle(QStringLiteral("盘点记录"));
    auto *layout = new QVBoxLayout(&dlg);
    auto *list = new TFrmPandianlist(&dlg);
    layout->addWidget(list);
    // The list's close button ends the dialog.
    QObject::connect(list, &TListScreen::closeRequested, &dlg, &QDialog::reject);
    dlg.resize(800, 500);
    // Modal; the list is a child of dlg and goes with it when exec returns.
    dlg.exec();
}

void registerStocktakeScreens()
{
    auto &r = ScreenRegistry::instance();
    // The list screen is not registered; it opens only through the 盘点记录 button.
    r.add({QStringLiteral("TFrmStorePandian"), QStringLiteral("库房盘点"), Stocktake::RightStocktake, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmStorePandian(p); }});
}
