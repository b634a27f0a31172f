/*
 * Puts the stock query, the goods movement summary and the stock movement query on list screens,
 * adds a read-only document detail dialog and a picking dialog, and registers the three screens.
 * Each screen turns its inputs into a StockQueries filter and builds the select. It opens the
 * select in the grid through openQuery, then sums a few columns of that same select into its
 * status label. The movement query also works as a picker when built with pickKind above 0. Its
 * edit and settle buttons call handlers that setDocumentOpeners sets once for every instance.
 * Database errors on first show go to handleDbError; queries and button actions run inside attempt
 * under the name of their action.
 */
#include "stock/StockQueryScreens.h"
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "printing/PrintDialogs.h"
#include "shell/ScreenRegistry.h"
#include "stock/GoodsScreens.h"
#include "stock/StockDocuments.h"
#include "stock/StockTables.h"
#include "ui/Combos.h"
#include "ui/DataGrid.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace StockQueries;

namespace {

// Both return an empty string when there is no data module. ownDocsUser is also empty unless the
// operator is limited to their own documents, and an empty value adds no condition in the
// builders.
QString userId() { return DM_data ? DM_data->UserId : QString(); }
QString ownDocsUser() { return DM_data && DM_data->OwnDocsOnly ? DM_data->UserId : QString(); }

// Label, input and an optional extra widget sit in one margin-free row, so each filter cell
// reaches addFilterCell as a single widget.
QWidget *cell(QWidget *parent, const QString &caption, QWidget *input, QWidget *extra = nullptr)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(inputLabel(caption, input, w));
    l->addWidget(input);
    if (extra) l->addWidget(extra);
    return w;
}

// The minimum width keeps combos usable even when their first entry is blank.
QComboBox *combo(QWidget *parent, const QString &name, const QStringList &items = {})
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    c->setMinimumWidth(100);
    return c;
}

// Starts at the client's date; the screens reset it to the server's day in prepareFirstShow.
QDateEdit *dateEdit(QWidget *parent, const QString &name)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setDate(QDate::currentDate());
    return d;
}

// Returns −1 when nothing is selected or the entry has no Id, as with the blank first entry of
// loadStores. The builders filter only on ids above 0.
qint64 chosenId(const QComboBox *c)
{
    if (!c || c->currentIndex() < 0) return -1;
    const QVariant v = c->currentData(ComboRole::Id);
    return v.isValid() && !v.isNull() ? v.toLongLong() : -1;
}

} // namespace

// Warehouses in use, with a blank first entry.
void loadStores(QComboBox *c)
{
    // The blank first entry carries no Id, so choosing it means every warehouse. The other entries
    // hold the trimmed name and the StoreID.
    c->clear();
    c->addItem(QString());
    for (const QSqlRecord &r : Sql::rows(appDatabase(), QStringLiteral("SELECT TypeName, StoreID FROM YansecimaKf WHERE ZTFlags = 0 AND TypeFlags = 2 ORDER BY TypeName")))
        c->addItem(r.value(0).toString().trimmed(), r.value(1).toLongLong());
}

// Creates the four goods inputs into g and hands each captioned cell to add, so each screen
// decides where they go. The button passes the catalogue combo to PickGoodsCatalogue, and values()
// reads the choice back through PickedCatalogueId.
void addGoodsInputs(TListScreen *screen, GoodsFilterInputs &g, const std::function<void(QWidget *)> &add)
{
    g.edtSelfCode = namedLineEdit(screen, QStringLiteral("edtSelfCode"), 50);
    g.edtGoodsName = namedLineEdit(screen, QStringLiteral("edtGoodsName"), 100);
    g.edtModel = namedLineEdit(screen, QStringLiteral("edtModel"), 100);
    g.cbMulu = combo(screen, QStringLiteral("cbMulu"));
    g.cbMulu->setEditable(true);
    auto *pick = new QToolButton(screen);
    pick->setObjectName(QStringLiteral("btnMulu"));
    pick->setText(QStringLiteral("..."));
    pick->setAccessibleName(QStringLiteral("选择商品类型"));
    QComboBox *box = g.cbMulu;
    QObject::connect(pick, &QToolButton::clicked, screen, [box] { PickGoodsCatalogue(box); });
    add(cell(screen, QStringLiteral("商品编号"), g.edtSelfCode));
    add(cell(screen, QStringLiteral("商品名称"), g.edtGoodsName));
    add(cell(screen, QStringLiteral("型号"), g.edtModel));
    add(cell(screen, QStringLiteral("商品类别"), g.cbMulu, pick));
}

namespace {

// Pairs captions with values up to the shorter list, each value with two decimals, joined by two
// spaces. {"数量：", "金额："} with 3 and 12.5 gives "数量：3.00  金额：12.50".
QString sumsText(const QStringList &captions, const QVector<Money> &values)
{
    QStringList parts;
    for (int i = 0; i < captions.size() && i < values.size(); ++i) parts << captions[i] + values[i].toString(2);
    return parts.join(QStringLiteral("  "));
}

// Field names are Latin-1 and captions UTF-8. Width defaults to 80 and kind to text.
GridColumn col(const char *field, const char *caption, int width = 80, ColumnKind kind = ColumnKind::Text)
{
    return {QString::fromLatin1(field), QString::fromUtf8(caption), width, kind};
}

} // namespace

// Text inputs are trimmed, so input of blanks only adds no condition.
GoodsFilter GoodsFilterInputs::values() const
{
    GoodsFilter g;
    g.selfCode = edtSelfCode->text().trimmed();
    g.goodsName = edtGoodsName->text().trimmed();
    g.model = edtModel->text().trimmed();
    g.muluId = PickedCatalogueId(cbMulu);
    return g;
}

// ---------------------------------------------------------------- 库房查询

TFrmStoreChaxun::TFrmStoreChaxun(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("TFrmStoreChaxun"));
    setWindowTitle(QStringLiteral("库房查询"));
    setScreenName(QStringLiteral("库房查询"));
    setGridSection(QStringLiteral("DBGrid1_StoreInfoCX"));
    setExportTitle(QStringLiteral("库房信息表"));
    // Nothing loads until the query button is pressed or the in-stock box is toggled. The
    // warehouse list itself is filled in prepareFirstShow.
    setQueryOnShow(false);
    setColumns({
        col("MuluName", "商品类别"), col("SelfCode", "商品编号", 90), col("ChucangCode", "出厂编码", 90), col("GoodsName", "商品名称", 140),
        col("Model", "型号"), col("Style", "规格"), col("Unit", "单位", 50), col("TypeName", "库房", 90),
        col("WHNumber", "数量", 70, ColumnKind::Money), col("WHAvePrice", "均价", 70, ColumnKind::Money),
        col("WHMoney", "金额", 80, ColumnKind::Money), col("BuyPrice", "采购价", 70, ColumnKind::Money),
        col("SalePrice", "销售价", 70, ColumnKind::Money),
        {QStringLiteral("RowKey"), QStringLiteral("RowKey"), 50, ColumnKind::Int, true, false, false},
    });
    // RowKey identifies a row for the grid, and rows sort by SelfCode first.
    setKey(QStringLiteral("RowKey"), {{QStringLiteral("SelfCode"), Qt::AscendingOrder}});
    addGoodsInputs(this, goods, [this](QWidget *w) { addFilterCell(w); });
    cbStore = combo(this, QStringLiteral("cbStore"));
    addFilterCell(cell(this, QStringLiteral("库房"), cbStore));
    chkInStock = new QCheckBox(QStringLiteral("只显示有库存商品"), this);
    chkInStock->setObjectName(QStringLiteral("chkInStock"));
    addFilterCell(chkInStock);
    // Toggling the box reruns the query at once, with the other inputs as they stand.
    connect(chkInStock, &QCheckBox::toggled, this, [this] { runQuery(); });
    addStandardButtons(QueryButton | SearchButton | ExportButton | CloseButton);
    addToolbarStretch();
    lblTotals = addStatusLabel(QStringLiteral("lblTotals"));
}

// A database error is reported under "FormShow". loadStores adds its blank entry before the
// select, so the combo then holds only that entry.
void TFrmStoreChaxun::prepareFirstShow()
{
    try {
        loadStores(cbStore);
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("FormShow"));
    }
}

void TFrmStoreChaxun::runQuery()
{
    // chosenId gives −1 for the blank warehouse entry, which keeps all warehouses.
    const Built b = stockQuery(appDatabase(), goods.values(), chosenId(cbStore), chkInStock->isChecked());
    // If the select does not open, the totals are skipped. The totals run their own SUM over the
    // same built select, so they cover every matching row, not only the rows the grid holds.
    if (!openQuery(b.sql, b.binds, QStringLiteral("btnQueryClick"))) return;
    attempt(QStringLiteral("btnQueryClick"), [&] {
        lblTotals->setText(sumsText({QStringLiteral("数量："), QStringLiteral("库存金额：")},
                                    totals(appDatabase(), b, {QStringLiteral("WHNumber"), QStringLiteral("WHMoney")})));
    });
}

// ---------------------------------------------------------------- 商品统计

TFrmStoreInOutSum::TFrmStoreInOutSum(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("TFrmStoreInOutSum"));
    setWindowTitle(QStringLiteral("商品统计"));
    setScreenName(QStringLiteral("商品统计"));
    setGridSection(QStringLiteral("DBGrid1_StoreInoutsum"));
    setExportTitle(QStringLiteral("商品统计表"));
    setQueryOnShow(false);
    setColumns({
        col("StoreName", "库房", 90), col("MuluName", "商品类别"), col("SelfCode", "商品编号", 90), col("GoodsName", "商品名称", 140),
        col("Model", "型号"), col("Style", "规格"), col("Unit", "单位", 50),
        col("RKAmount", "入库数量", 70, ColumnKind::Money), col("RKMoneyes", "入库金额", 80, ColumnKind::Money),
        col("CKAmount", "出库数量", 70, ColumnKind::Money), col("CKMoneyes", "出库金额", 80, ColumnKind::Money),
        col("CKCBMoneyes", "出库成本", 80, ColumnKind::Money), col("Maoli", "毛利", 80, ColumnKind::Money),
        col("MaoliLv", "毛利率(%)", 70, ColumnKind::Money), col("DQNumber", "当前库存", 70, ColumnKind::Money),
        col("DQAvePrice", "当前均价", 70, ColumnKind::Money), col("DQMoney", "库存金额", 80, ColumnKind::Money),
        {QStringLiteral("RowKey"), QStringLiteral("RowKey"), 50, ColumnKind::Int, true, false, false},
    });
    // Same key scheme as the stock query: RowKey packs goods and warehouse.
    setKey(QStringLiteral("RowKey"), {{QStringLiteral("SelfCode"), Qt::AscendingOrder}});
    dtFrom = dateEdit(this, QStringLiteral("dtFrom"));
    dtTo = dateEdit(this, QStringLiteral("dtTo"));
    addFilterCell(cell(this, QStringLiteral("审核日期"), dtFrom));
    addFilterCell(cell(this, QStringLiteral("至"), dtTo));
    cbStore = combo(this, QStringLiteral("cbStore"));
    cbClient = combo(this, QStringLiteral("cbClient"));
    cbDepart = combo(this, QStringLiteral("cbDepart"));
    addFilterCell(cell(this, QStringLiteral("库房"), cbStore));
    addFilterCell(cell(this, QStringLiteral("往来单位"), cbClient));
    addFilterCell(cell(this, QStringLiteral("部门"), cbDepart));
    addGoodsInputs(this, goods, [this](QWidget *w) { addFilterCell(w); });
    addStandardButtons(QueryButton | SearchButton | ExportButton | CloseButton);
    addToolbarStretch();
    lblTotals = addStatusLabel(QStringLiteral("lblTotals"));
}

void TFrmStoreInOutSum::prepareFirstShow()
{
    try {
        // Both dates start at the server's day, so the first query covers one day of audits.
        const QDate today = appDatabase().serverNow().date();
        dtFrom->setDate(today);
        dtTo->setDate(today);
        LoadLookupCombo(cbStore, 3, QStringLiteral(" "));
        LoadLookupCombo(cbClient, 1, QStringLiteral(" "));
        LoadLookupCombo(cbDepart, 2, QStringLiteral(" "));
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("FormShow"));
    }
}

void TFrmStoreInOutSum::runQuery()
{
    SummaryFilter s;
    s.goods = goods.values();
    s.from = dtFrom->date();
    s.to = dtTo->date();
    s.storeId = chosenId(cbStore);
    s.clientId = chosenId(cbClient);
    s.departId = chosenId(cbDepart);
    // Empty unless the operator is limited to their own documents, in which case only documents
    // they made are summed.
    s.ownDocsUser = ownDocsUser();
    const Built b = movementSummary(appDatabase(), s);
    if (!openQuery(b.sql, b.binds, QStringLiteral("btnQueryClick"))) return;
    attempt(QStringLiteral("btnQueryClick"), [&] {
        // The order of cols fixes the indices used below: t[3] is the outgoing amount and t[5] the
        // margin.
        const QStringList cols{QStringLiteral("RKAmount"), QStringLiteral("RKMoneyes"), QStringLiteral("CKCBMoneyes"),
                               QStringLiteral("CKMoneyes"), QStringLiteral("CKAmount"), QStringLiteral("Maoli")};
        const QVector<Money> t = totals(appDatabase(), b, cols);
        // The leading count is the model's row count at this point.
        QString text = QStringLiteral("合计:%1  ").arg(model()->rowCount())
                       + sumsText({QStringLiteral("入库数量:"), QStringLiteral("入库金额:"), QStringLiteral("出库成本:"),
                                   QStringLiteral("出库金额:"), QStringLiteral("出库数量:"), QStringLiteral("毛利:")},
                                  t);
        text += QStringLiteral("  毛利率(%):");
        // The rate is left blank when the outgoing amount is zero, which avoids dividing by zero.
        // It is computed in double from the summed figures, not from the MaoliLv column: margin 30
        // over outgoing 120 prints 25.00.
        if (!t[3].sameAs(Money())) text += QString::asprintf("%0.2f", t[5].toDouble() * 100.0 / t[3].toDouble());
        lblTotals->setText(text);
    });
}

// ---------------------------------------------------------------- 出入查询

TFrmGoodsCodeInoutChaXun::TFrmGoodsCodeInoutChaXun(int pickKind, QWidget *parent) : TListScreen(parent), m_pickKind(pickKind)
{
    setObjectName(QStringLiteral("TFrmGoodsCodeInoutChaXun"));
    setWindowTitle(QStringLiteral("出入查询"));
    setScreenName(QStringLiteral("出入库查询"));
    // Only the standalone screen (pickKind 0) logs its opening and closing; as a picker it sits
    // inside PickStockDocument's dialog.
    setLogOpenClose(pickKind == 0);
    setGridSection(QStringLiteral("DBGrid1_GoodsCodeInout"));
    setExportTitle(QStringLiteral("出入库信息表"));
    setQueryOnShow(false);
    setColumns({
        col("InOutDate", "制单日期", 120, ColumnKind::DateTime), col("InOutNo", "出入单号", 120), col("StoreName", "库房", 80),
        col("ClientName", "往来单位", 100), col("DepartName", "部门", 80), col("MuluName", "商品类别"), col("SelfCode", "商品编号", 90),
        col("ChucangCode", "出厂编码", 90), col("GoodsName", "商品名称", 140), col("Model", "型号"), col("Style", "规格"),
        col("Unit", "单位", 50), col("Amount", "数量", 60, ColumnKind::Money), col("SalePrice", "单价", 70, ColumnKind::Money),
        col("Moneyes", "金额", 80, ColumnKind::Money), col("SYmoneys", "已收付金额", 80, ColumnKind::Money),
        col("WSMoneys", "欠款", 80, ColumnKind::Money), col("NextSkDate", "下次收付款日期", 110, ColumnKind::Date),
        col("CBPrice", "成本价", 70, ColumnKind::Money), col("CBMoneyes", "成本金额", 80, ColumnKind::Money), col("Notes", "说明", 100),
        col("InOutTypeName", "单据类型", 80), col("InoutName", "单据状态", 110), col("ZDManName", "制单人", 70),
        col("SellManName", "销售员|责任人", 90), col("CustomCode", "客户编号", 80), col("UserName", "客户姓名", 80),
        col("UserTele", "客户电话", 100), col("UserAddress", "客户地址", 120), col("CheckManName", "审核人", 70),
        col("CheckDate", "审核日期", 110, ColumnKind::DateTime), col("PrintManName", "打印人", 70),
        col("PrintDate", "打印日期", 110, ColumnKind::DateTime), col("Note", "备注", 120),
        {QStringLiteral("MXRecNum"), QStringLiteral("明细ID"), 50, ColumnKind::Int, true, false, false},
    });
    // MXRecNum keys each document line, and the newest documents come first.
    setKey(QStringLiteral("MXRecNum"), {{QStringLiteral("InOutDate"), Qt::DescendingOrder}});
    const auto add = [this](QWidget *w) { addFilterCell(w); };
    addGoodsInputs(this, goods, add);
    cbStore = combo(this, QStringLiteral("cbStore"));
    cbClient = combo(this, QStringLiteral("cbClient"));
    cbDepart = combo(this, QStringLiteral("cbDepart"));
    add(cell(this, QStringLiteral("库房"), cbStore));
    add(cell(this, QStringLiteral("往来单位"), cbClient));
    add(cell(this, QStringLiteral("部门"), cbDepart));
    edtUserName = namedLineEdit(this, QStringLiteral("edtUserName"), 100);
    edtUserTele = namedLineEdit(this, QStringLiteral("edtUserTele"), 50);
    edtUserAddress = namedLineEdit(this, QStringLiteral("edtUserAddress"), 200);
    edtCustomCode = namedLineEdit(this, QStringLiteral("edtCustomCode"), 30);
    edtNote = namedLineEdit(this, QStringLiteral("edtNote"), 200);
    edtNotes = namedLineEdit(this, QStringLiteral("edtNotes"), 200);
    edtInOutNo = namedLineEdit(this, QStringLiteral("edtInOutNo"), 40);
    add(cell(this, QStringLiteral("客户姓名"), edtUserName));
    add(cell(this, QStringLiteral("客户电话"), edtUserTele));
    add(cell(this, QStringLiteral("客户地址"), edtUserAddress));
    add(cell(this, QStringLiteral("客户编号"), edtCustomCode));
    add(cell(this, QStringLiteral("备    注"), edtNote));
    add(cell(this, QStringLiteral("说    明"), edtNotes));
    add(cell(this, QStringLiteral("出入单号"), edtInOutNo));
    cbKind = combo(this, QStringLiteral("cbKind"), kindChoices());
    cbPrintState = combo(this, QStringLiteral("cbPrintState"), printStateChoices());
    cbDirection = combo(this, QStringLiteral("cbDirection"), {QString(), QStringLiteral("入库"), QStringLiteral("出库")});
    cbPayState = combo(this, QStringLiteral("cbPayState"), payStateChoices());
    add(cell(this, QStringLiteral("单据类型"), cbKind));
    add(cell(this, QStringLiteral("打印审核"), cbPrintState));
    add(cell(this, QStringLiteral("出入方向"), cbDirection));
    add(cell(this, QStringLiteral("收付状态"), cbPayState));
    cbRole = combo(this, QStringLiteral("cbRole"), personRoleChoices());
    cbPerson = combo(this, QStringLiteral("cbPerson"));
    add(cell(this, QStringLiteral("责 任 人"), cbRole, cbPerson));
    cbPerson->setAccessibleName(QStringLiteral("责任人姓名"));
    chkRange1 = new QCheckBox(QStringLiteral("日期1"), this);
    chkRange1->setObjectName(QStringLiteral("chkRange1"));
    chkRange2 = new QCheckBox(QStringLiteral("日期2"), this);
    chkRange2->setObjectName(QStringLiteral("chkRange2"));
    cbRange1 = combo(this, QStringLiteral("cbRange1"), dateColumnChoices());
    cbRange2 = combo(this, QStringLiteral("cbRange2"), dateColumnChoices());
    // Range 1 defaults to 制单日期 and range 2 to 审核日期. Both stay off until their checkbox is ticked.
    cbRange1->setCurrentIndex(0);
    cbRange2->setCurrentIndex(2);
    cbRange1->setAccessibleName(QStringLiteral("日期1类型"));
    cbRange2->setAccessibleName(QStringLiteral("日期2类型"));
    dtFrom1 = dateEdit(this, QStringLiteral("dtFrom1"));
    dtTo1 = dateEdit(this, QStringLiteral("dtTo1"));
    dtFrom2 = dateEdit(this, QStringLiteral("dtFrom2"));
    dtTo2 = dateEdit(this, QStringLiteral("dtTo2"));
    for (auto [d, name] : {std::pair{dtFrom1, "日期1从"}, std::pair{dtTo1, "日期1至"}, std::pair{dtFrom2, "日期2从"}, std::pair{dtTo2, "日期2至"}})
        d->setAccessibleName(QString::fromUtf8(name));
    // Each range is one row: checkbox, column choice, from date and to date.
    for (auto [chk, type, from, to] : {std::tuple{chkRange1, cbRange1, dtFrom1, dtTo1}, std::tuple{chkRange2, cbRange2, dtFrom2, dtTo2}}) {
        auto *w = new QWidget(this);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        for (QWidget *x : {static_cast<QWidget *>(chk), static_cast<QWidget *>(type), static_cast<QWidget *>(from), static_cast<QWidget *>(to)})
            l->addWidget(x);
        add(w);
    }

    addStandardButtons(QueryButton);
    addButton(QStringLiteral("btnDetail"), QStringLiteral("单据详情"), Stock::RightDocumentDetails, [this] { btnDetailClick(); });
    // Changing and settling documents open their own screens.
    addButton(QStringLiteral("btnEdit"), QStringLiteral("修改"), 0, [this] { btnEditClick(); });
    addButton(QStringLiteral("btnSettle"), QStringLiteral("余款处理"), 0, [this] { btnSettleClick(); });
    addButton(QStringLiteral("btnPrivilegedPrint"), QStringLiteral("特权打印"), Stock::RightPrivilegedPrint, [this] { btnPrivilegedPrintClick(); });
    // Only a picker gets the pick button, and only the standalone screen gets Close.
    if (pickKind > 0) addButton(QStringLiteral("btnPick"), QStringLiteral("选中返回"), 0, [this] { btnPickClick(); });
    addStandardButtons(SearchButton | ExportButton);
    addToolbarWidget(fullScreenButton(this));
    if (pickKind == 0) addStandardButtons(CloseButton);
    addToolbarStretch();
    lblTotals = addStatusLabel(QStringLiteral("lblTotals"));
    // As a picker the kind is fixed: combo index pickKind means InOutType pickKind − 1. Print
    // state 2 ("已打印") keeps only printed documents. Both combos are disabled so the operator
    // cannot widen the list, but PickStockDocument still sets the print state in code afterwards.
    if (pickKind > 0) {
        cbKind->setCurrentIndex(pickKind);
        cbPrintState->setCurrentIndex(2);
        cbKind->setEnabled(false);
        cbPrintState->setEnabled(false);
    }
    // Cost columns follow the operator's right from construction on.
    applyCostRight();
}

// Hides CBPrice and CBMoneyes unless the operator may see costs; with no data module they are
// hidden. A column the model lacks is skipped. runQuery applies this again after each query.
void TFrmGoodsCodeInoutChaXun::applyCostRight()
{
    const bool see = DM_data && DM_data->CanSeeCost;
    for (const char *c : {"CBPrice", "CBMoneyes"}) {
        const int i = model()->columnOfField(QString::fromLatin1(c));
        if (i >= 0) grid()->setColumnHidden(i, !see);
    }
}

void TFrmGoodsCodeInoutChaXun::prepareFirstShow()
{
    try {
        const QDate today = appDatabase().serverNow().date();
        // All four date inputs start at the server's day, whatever the client clock says.
        for (QDateEdit *d : {dtFrom1, dtTo1, dtFrom2, dtTo2}) d->setDate(today);
        loadStores(cbStore);
        LoadLookupCombo(cbClient, 1, QStringLiteral(" "));
        LoadLookupCombo(cbDepart, 2, QStringLiteral(" "));
        LoadStaffCombo(cbPerson, -1, {}, true, true);
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("FormShow"));
    }
}

MovementFilter TFrmGoodsCodeInoutChaXun::filter() const
{
    MovementFilter m;
    m.goods = goods.values();
    // An unchecked range keeps column −1, which movementQuery ignores along with its dates.
    if (chkRange1->isChecked()) {
        m.range1Column = cbRange1->currentIndex();
        m.from1 = dtFrom1->date();
        m.to1 = dtTo1->date();
    }
    if (chkRange2->isChecked()) {
        m.range2Column = cbRange2->currentIndex();
        m.from2 = dtFrom2->date();
        m.to2 = dtTo2->date();
    }
    m.storeId = chosenId(cbStore);
    m.clientId = chosenId(cbClient);
    m.departId = chosenId(cbDepart);
    m.userName = edtUserName->text().trimmed();
    m.userTele = edtUserTele->text().trimmed();
    m.userAddress = edtUserAddress->text().trimmed();
    m.inOutNo = edtInOutNo->text().trimmed();
    m.customCode = edtCustomCode->text().trimmed();
    m.note = edtNote->text().trimmed();
    m.lineNotes = edtNotes->text().trimmed();
    // qMax turns −1 (a combo with no current item) into 0, which means any.
    m.direction = qMax(0, cbDirection->currentIndex());
    m.printState = qMax(0, cbPrintState->currentIndex());
    m.payState = qMax(0, cbPayState->currentIndex());
    // Index 0 is the blank entry, and index i is InOutType i − 1, matching kindChoices().
    m.kind = cbKind->currentIndex() > 0 ? cbKind->currentIndex() - 1 : -1;
    m.personRole = qMax(0, cbRole->currentIndex());
    // Empty when no staff member is chosen; movementQuery adds a person condition only for a
    // non-empty code.
    m.personCode = cbPerson->currentData(ComboRole::StaffCode).toString();
    // A scope that fails isValidDepartScope is dropped, because movementQuery splices it into the
    // SQL text.
    const QString scope = DM_data ? GetDepartScopeFilter() : QString();
    if (isValidDepartScope(scope)) m.departScope = scope;
    m.ownDocsUser = ownDocsUser();
    return m;
}

void TFrmGoodsCodeInoutChaXun::runQuery()
{
    MovementFilter m = filter();
    Built b;
    // The server's day and system parameter 29 need the database, so they are read inside attempt.
    // If that fails, nothing is opened.
    const bool ok = attempt(QStringLiteral("btnQueryClick"), [&] {
        m.today = appDatabase().serverNow().date();
        m.payDaysAhead = GetSysParam(29);
        b = movementQuery(appDatabase(), m);
    });
    if (!ok || !openQuery(b.sql, b.binds, QStringLiteral("btnQueryClick"))) return;
    // Applied again so the cost columns stay hidden on the model that was just opened.
    applyCostRight();
    attempt(QStringLiteral("btnQueryClick"), [&] {
        lblTotals->setText(sumsText({QStringLiteral("数量："), QStringLiteral("金额：")},
                                    totals(appDatabase(), b, {QStringLiteral("Amount"), QStringLiteral("Moneyes")})));
    });
}

// The row-change connection is made after every query. UniqueConnection stops a selection model
// that is already connected from calling updateButtons twice.
void TFrmGoodsCodeInoutChaXun::afterQuery()
{
    TListScreen::afterQuery();
    if (grid()->selectionModel())
        connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TFrmGoodsCodeInoutChaXun::updateButtons,
                Qt::UniqueConnection);
    updateButtons();
}

// Returns an invalid QVariant when there is no current row; updateButtons reads that as nothing
// selected.
QVariant TFrmGoodsCodeInoutChaXun::current(const QString &field) const
{
    const int row = grid()->currentRow();
    if (row < 0 || row >= model()->rowCount()) return {};
    return model()->value(row, field);
}

void TFrmGoodsCodeInoutChaXun::updateButtons()
{
    TListScreen::updateButtons();
    // An invalid flags value means no current row, which disables every document button below.
    const QVariant flags = current(QStringLiteral("InOutFlags"));
    const bool row = flags.isValid();
    if (QPushButton *b = button(QStringLiteral("btnDetail"))) b->setEnabled(row && HasRight(Stock::RightDocumentDetails));
    // Privileged print needs a current row, a printed document and the right.
    if (QPushButton *b = button(QStringLiteral("btnPrivilegedPrint")))
        b->setEnabled(row && (flags.toLongLong() & Stock::FlagPrinted) && HasRight(Stock::RightPrivilegedPrint));
    const int kind = current(QStringLiteral("InOutType")).toInt();
    const qint64 f = flags.toLongLong();
    // 修改: documents not printed yet, of the kinds that have a screen
    // (transfers by their out row); 余款处理: audited purchases and sales.
    if (QPushButton *b = button(QStringLiteral("btnEdit")))
        b->setEnabled(row && !(f & Stock::FlagPrinted) && openerFor(kind, f) != nullptr);
    if (QPushButton *b = button(QStringLiteral("btnSettle"))) b->setEnabled(row && (f & Stock::FlagAudited) && kind <= Stock::SaleReturn && settler(kind));
}

// The handlers are static, so they serve every instance, pickers included. Edit and settle stay
// disabled until they are set.
void TFrmGoodsCodeInoutChaXun::setDocumentOpeners(DocumentOpener open, DocumentSettler settle)
{
    s_opener = std::move(open);
    s_settler = std::move(settle);
}

// Returns the address of the shared opener. It returns null when none is set, for a transfer row
// without FlagOut (its in row), and for kinds above SaleReturn other than Transfer.
TFrmGoodsCodeInoutChaXun::DocumentOpener *TFrmGoodsCodeInoutChaXun::openerFor(int kind, qint64 flags)
{
    if (!s_opener) return nullptr;
    if (kind == Stock::Transfer && !(flags & Stock::FlagOut)) return nullptr;
    return kind <= Stock::SaleReturn || kind == Stock::Transfer ? &s_opener : nullptr;
}

// True only when a settler is set and the kind is SaleReturn or below.
bool TFrmGoodsCodeInoutChaXun::settler(int kind) { return bool(s_settler) && kind <= Stock::SaleReturn; }

void TFrmGoodsCodeInoutChaXun::btnEditClick()
{
    const QVariant key = current(QStringLiteral("InOutRecnum"));
    // Nothing happens without a current row or a registered opener. The grid refreshes after the
    // opener returns, so its changes show.
    if (!key.isValid() || !s_opener) return;
    s_opener(current(QStringLiteral("InOutType")).toInt(), key.toLongLong(), this);
    refreshQuery(QStringLiteral("btnEditClick"));
}

void TFrmGoodsCodeInoutChaXun::btnSettleClick()
{
    const QVariant key = current(QStringLiteral("InOutRecnum"));
    // Same guard and refresh as btnEditClick, through the settler.
    if (!key.isValid() || !s_settler) return;
    s_settler(current(QStringLiteral("InOutType")).toInt(), key.toLongLong(), this);
    refreshQuery(QStringLiteral("btnSettleClick"));
}

// These stay empty until setDocumentOpeners runs.
TFrmGoodsCodeInoutChaXun::DocumentOpener TFrmGoodsCodeInoutChaXun::s_opener;
TFrmGoodsCodeInoutChaXun::DocumentSettler TFrmGoodsCodeInoutChaXun::s_settler;

// Activating a row picks it in picker mode; otherwise it opens the details, but only with the
// details right.
void TFrmGoodsCodeInoutChaXun::rowActivated(int row)
{
    if (row < 0) return;
    if (m_pickKind > 0) btnPickClick();
    else if (HasRight(Stock::RightDocumentDetails)) btnDetailClick();
}

void TFrmGoodsCodeInoutChaXun::btnDetailClick()
{
    const QVariant key = current(QStringLiteral("InOutRecnum"));
    if (key.isValid()) ShowStockDocument(key.toLongLong(), this);
}

void TFrmGoodsCodeInoutChaXun::btnPrivilegedPrintClick()
{
    const QVariant key = current(QStringLiteral("InOutRecnum"));
    if (!key.isValid()) return;
    const int kind = current(QStringLiteral("InOutType")).toInt();
    // The document's own template, filled as its screen fills it; the
    // reprint is counted once it reached the printer.
    PrintJob job;
    job.templateName = Stock::kindText(kind) + QStringLiteral(".rmf");
    attempt(QStringLiteral("btnPrivilegedPrintClick"), [&] {
        // Header values go into the job under their own column names. Lines follow in MXRecNum
        // order, with goods names joined.
        const auto head = Sql::rows(appDatabase(), QStringLiteral("SELECT * FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {key});
        // A document deleted since the query raises RuleError, which attempt reports.
        if (head.isEmpty()) throw RuleError(QStringLiteral("该单据已不存在，请刷新后再试!"));
        for (int i = 0; i < head[0].count(); ++i) job.header.insert(head[0].fieldName(i), head[0].value(i));
        for (const QSqlRecord &r : Sql::rows(appDatabase(), QStringLiteral("SELECT b.*, c.SelfCode, c.GoodsName, c.Model, c.Style, c.Unit "
                                                                           "FROM StoreGoodsInOutDetail b JOIN GoodsInfoList c ON c.GoodsCode = b.GoodsCode "
                                                                           "WHERE b.InOutRecnum = ? ORDER BY b.MXRecNum"),
                                             {key})) {
            QVariantMap line;
            for (int i = 0; i < r.count(); ++i) line.insert(r.fieldName(i), r.value(i));
            job.rows << line;
        }
        // The reprint is recorded with the operator's id only when PrintWithTemplate returns true.
        if (PrintWithTemplate(job, this)) StockDocuments::privilegedPrint(appDatabase(), key, userId());
    });
    // The refresh runs even when printing failed or was cancelled, so the grid shows the current
    // print state.
    refreshQuery(QStringLiteral("btnPrivilegedPrintClick"));
}

void TFrmGoodsCodeInoutChaXun::btnPickClick()
{
    // This needs a current row. The trimmed document number becomes pickedNumber(), and picked()
    // accepts PickStockDocument's dialog.
    const QVariant no = current(QStringLiteral("InOutNo"));
    if (!no.isValid()) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("请选择一张出库单！"), QMessageBox::Warning, this);
        return;
    }
    m_picked = no.toString().trimmed();
    emit picked();
}

// Modal picker: kindChoice fixes the document kind, and printState replaces the picker's default
// of 2. Returns the picked InOutNo, or an empty string when the dialog is closed or the screen
// asks to close.
QString PickStockDocument(int kindChoice, QWidget *parent, int printState)
{
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("FrmPickStockDocument"));
    dlg.setWindowTitle(QStringLiteral("出入查询"));
    auto *layout = new QVBoxLayout(&dlg);
    auto *list = new TFrmGoodsCodeInoutChaXun(kindChoice, &dlg);
    list->cbPrintState->setCurrentIndex(printState);
    layout->addWidget(list);
    QObject::connect(list, &TFrmGoodsCodeInoutChaXun::picked, &dlg, &QDialog::accept);
    QObject::connect(list, &TListScreen::closeRequested, &dlg, &QDialog::reject);
    dlg.resize(1100, 600);
    return dlg.exec() == QDialog::Accepted ? list->pickedNumber() : QString();
}

// ---------------------------------------------------------------- 单据详情

TFrmGoodscodeInoutInfo::TFrmGoodscodeInoutInfo(qint64 key, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrmGoodscodeInoutInfo"));
    setWindowTitle(QStringLiteral("单据详情"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QGridLayout;
    lay->addLayout(form);
    struct F {
        const char *name, *caption;
    };
    // Each entry's name serves as the edit's object name, which field() looks up, and as the
    // column read from the header select.
    const F fields[] = {{"InOutNo", "单 据 号"}, {"InOutDate", "制单日期"}, {"StoreName", "库房"}, {"ClientName", "往来单位"},
                        {"DepartName", "部门"}, {"SellManName", "责任人"}, {"UserName", "客户姓名"}, {"UserTele", "客户电话"},
                        {"UserAddress", "客户地址"}, {"YewuCode", "业务单号"}, {"Note", "备注"}, {"ZDManName", "制单人"},
                        {"CheckManName", "审核人"}, {"CheckDate", "审核日期"}};
    int i = 0;
    for (const F &f : fields) {
        auto *e = namedLineEdit(this, QString::fromLatin1(f.name));
        e->setReadOnly(true);
        // Three fields per grid row: entry 4 goes to row 1, with its label in column 2 and its
        // edit in column 3.
        form->addWidget(inputLabel(QString::fromUtf8(f.caption), e, this), i / 3, (i % 3) * 2);
        form->addWidget(e, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    lblKind = new QLabel(this);
    lblKind->setObjectName(QStringLiteral("lblKind"));
    lblState = new QLabel(this);
    lblState->setObjectName(QStringLiteral("lblState"));
    auto *top = new QHBoxLayout;
    top->addWidget(lblKind);
    top->addStretch();
    top->addWidget(lblState);
    // The kind and state labels go above the fields.
    lay->insertLayout(0, top);
    grid = new QTableWidget(0, 10, this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setAccessibleName(QStringLiteral("单据明细"));
    grid->setHorizontalHeaderLabels({QStringLiteral("商品编号"), QStringLiteral("出厂编码"), QStringLiteral("商品名称"), QStringLiteral("型号"),
                                     QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("单价"),
                                     QStringLiteral("金额"), QStringLiteral("说明")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(22);
    lay->addWidget(grid);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lay->addWidget(lblStatus);
    resize(860, 520);

    try {
        const Database db = appDatabase();
        const QString name = QStringLiteral("(SELECT p.C_name FROM DepartPeson p WHERE p.C_code = a.%1)");
        const auto head = Sql::rows(db, QStringLiteral("SELECT a.*, k.TypeName AS StoreName, cl.ClientName, d.DepartName, ")
                                            + name.arg(QStringLiteral("SellMan")) + QStringLiteral(" AS SellManName, ")
                                            + name.arg(QStringLiteral("ZDMan")) + QStringLiteral(" AS ZDManName, ")
                                            + name.arg(QStringLiteral("CheckMan")) + QStringLiteral(" AS CheckManName "
                                              "FROM StoreGoodsInOut a LEFT JOIN YansecimaKf k ON k.StoreID = a.StoreID "
                                              "LEFT JOIN ClientInfo cl ON cl.ClientID = a.ClientID LEFT JOIN Department d ON d.DepartID = a.DepartID "
                                              "WHERE a.InOutRecnum = ?"),
                                    {key});
        // A document deleted since the list was loaded shows this message with empty fields and
        // grid.
        if (head.isEmpty()) {
            lblState->setText(QStringLiteral("该单据已不存在，请刷新后再试!"));
            return;
        }
        const QSqlRecord &h = head[0];
        for (const F &f : fields) {
            const QVariant v = h.value(QString::fromLatin1(f.name));
            QString text = v.toString().trimmed();
            // The two dates get fixed formats instead of the raw value text. The creator falls
            // back to the raw ZDMan code when no staff name matches.
            if (QByteArray(f.name) == "InOutDate") text = Sql::toDateTime(v).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
            if (QByteArray(f.name) == "CheckDate") text = Sql::toDate(v).toString(QStringLiteral("yyyy-MM-dd"));
            if (QByteArray(f.name) == "ZDManName" && text.isEmpty()) text = h.value(QStringLiteral("ZDMan")).toString().trimmed();
            field(QString::fromLatin1(f.name))->setText(text);
        }
        const int type = h.value(QStringLiteral("InOutType")).toInt();
        const qint64 flags = h.value(QStringLiteral("InOutFlags")).toLongLong();
        // For a transfer, FlagOut decides whether this row is shown as the out side or the in
        // side.
        lblKind->setText(type == Stock::Transfer ? ((flags & Stock::FlagOut) ? QStringLiteral("调拨单-出库") : QStringLiteral("调拨单-入库"))
                                                 : Stock::kindText(type));
        // stateText gets a record that holds only CheckDate and PrintDate, the two values set
        // here.
        Record doc(&Stock::storeGoodsInOut());
        doc.setValue(QStringLiteral("CheckDate"), h.value(QStringLiteral("CheckDate")));
        doc.setValue(QStringLiteral("PrintDate"), h.value(QStringLiteral("PrintDate")));
        lblState->setText(Stock::stateText(doc));
        Money quantity, amount;
        for (const QSqlRecord &r : Sql::rows(db, QStringLiteral("SELECT c.SelfCode, c.ChucangCode, c.GoodsName, c.Model, c.Style, c.Unit, "
                                                                "b.Amount, b.SalePrice, b.Notes FROM StoreGoodsInOutDetail b "
                                                                "JOIN GoodsInfoList c ON c.GoodsCode = b.GoodsCode WHERE b.InOutRecnum = ? ORDER BY b.MXRecNum"),
                                             {key})) {
            const int row = grid->rowCount();
            grid->insertRow(row);
            // Line amounts are quantity × price in Money and are summed exactly for the status
            // line: 2 × 15.5 and 1 × 3 give quantity 3.00 and amount 34.00.
            const Money q = Money::fromVariant(r.value(6)), p = Money::fromVariant(r.value(7));
            quantity += q;
            amount += q * p;
            const QStringList cells{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                                    r.value(4).toString(), r.value(5).toString(), q.toString(2), p.toString(2), (q * p).toString(2),
                                    r.value(8).toString()};
            for (int c = 0; c < cells.size(); ++c) grid->setItem(row, c, new QTableWidgetItem(cells[c].trimmed()));
        }
        lblStatus->setText(QStringLiteral("记录数：%1  数量：%2  金额：%3").arg(grid->rowCount()).arg(quantity.toString(2), amount.toString(2)));
    } catch (const DbError &e) {
        // A database error shows a message; the dialog still opens with whatever was filled so
        // far.
        ShowMessage(QStringLiteral("提示"), e.message(), QMessageBox::Warning, this);
    }
}

// Finds the line edit by the object name given in the constructor; returns null for an unknown
// name.
QLineEdit *TFrmGoodscodeInoutInfo::field(const QString &name) const { return findChild<QLineEdit *>(name); }

// Modal; returns once the dialog closes.
void ShowStockDocument(qint64 inOutRecnum, QWidget *parent)
{
    TFrmGoodscodeInoutInfo dlg(inOutRecnum, parent);
    dlg.exec();
}

// Registers the three screens as tabs. The movement query is created with pickKind 0, as a
// standalone screen.
void registerStockQueryScreens()
{
    auto &r = ScreenRegistry::instance();
    r.add({QStringLiteral("TFrmStoreChaxun"), QStringLiteral("库存查询"), 800730, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmStoreChaxun(p); }});
    r.add({QStringLiteral("TFrmStoreInOutSum"), QStringLiteral("商品统计"), 800740, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmStoreInOutSum(p); }});
    r.add({QStringLiteral("TFrmGoodsCodeInoutChaXun"), QStringLiteral("出入库查询"), 800710, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmGoodsCodeInoutChaXun(0, p); }});
}
