/*
 * Shows one stock line-document kind (sales, returns, purchases or transfers) as a header form, a
 * line grid and two button bars. Opened with a key of −1 it browses the list of open documents;
 * with a key it shows only that document. m_lines holds the lines: showLines mirrors them into the
 * RowsModel and the status bar, and updateState enables controls from m_editing, the current row
 * and the user's rights. Buttons call LineDocumentService, re-reading state after each action.
 * Process-wide hooks can take over printing and the money dialog. The free functions at the end
 * open the window modally, run the collection or payment dialogs and register the screens.
 */
#include "trade/LineDocumentWindow.h"

#include "cash/CashDialogs.h"
#include "core/CommonServices.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "core/ErrorLog.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "printing/PrintDialogs.h"
#include "shell/ScreenRegistry.h"
#include "stock/LineImportDialog.h"
#include "stock/StockQueryScreens.h"
#include "stock/StockTables.h"
#include "stock/Transfer.h"
#include "trade/LineEntryDialog.h"
#include "core/ItemGridModel.h"
#include "core/RowsModel.h"
#include "ui/AskText.h"
#include "ui/Combos.h"
#include "ui/DataGrid.h"
#include "ui/GridColumns.h"
#include "ui/QuickLocate.h"
#include "ui/FormStyle.h"
#include "ui/Messages.h"
#include "ui/MoneyEdit.h"
#include "ui/Widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace LineDocumentService;
using Trade::GridLine;

namespace {

// Module name passed to error reports from this file.
const QString kUnit = QStringLiteral("LineDocumentWindow");
// The hooks are process-wide: set once, they replace printing or the money dialog for every
// window.
LineDocumentWindow::PrintHook g_printHook;
LineDocumentWindow::MoneyHook g_moneyHook;

// Without a data module the user id falls back to "ADMIN".
QString uid() { return DM_data ? DM_data->UserId : QStringLiteral("ADMIN"); }
// A non-positive MoneyDecimals falls back to two decimals.
int dec() { return MoneyDecimals > 0 ? MoneyDecimals : 2; }
QString money(const Money &m) { return m.toString(dec()); }

} // namespace

void LineDocumentWindow::setPrintHook(PrintHook hook) { g_printHook = std::move(hook); }
void LineDocumentWindow::setMoneyHook(MoneyHook hook) { g_moneyHook = std::move(hook); }

// m_listMode is fixed by key < 0 and never changes; m_openKey is the single document shown
// otherwise.
LineDocumentWindow::LineDocumentWindow(const Trade::LineDocumentKind &kind, qint64 key, bool edit, qint64 sourceKey, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_listMode(key < 0), m_openKey(key), m_openEdit(edit), m_openSource(sourceKey)
{
    setObjectName(kind.className);
    setWindowTitle(kind.caption);
    // The opening line is the kind's own ("进出调拨单"); the closing one is
    // "退出" + caption in every mode.
    m_log.setModule(kind.caption);
    // showEvent writes the opening line itself, with the kind's enterVerb.
    m_log.setLogOpening(false);
    // The outer layout must exist before buildButtons and buildHeader, which add their bars to
    // layout() in this order: buttons above the header, then the grid and the status bar.
    auto *outer = new QVBoxLayout(this);
    buildButtons();
    buildHeader();
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setAccessibleName(kind.caption + QStringLiteral("明细"));
    // Money columns use the configured display format, or "#0.00" when none is set.
    const QString moneyMask = MoneyDisplayFormat.isEmpty() ? QStringLiteral("#0.00") : MoneyDisplayFormat;
    // Money columns take the money mask and Float columns two decimals; a caller can override the
    // format afterwards, as the discount column does.
    auto col = [&](const char *field, const QString &caption, ColumnKind k = ColumnKind::Text, int width = 80) {
        GridColumn c{QString::fromLatin1(field), caption, width, k};
        if (k == ColumnKind::Money) c.format = moneyMask;
        if (k == ColumnKind::Float) c.format = QStringLiteral("#0.00");
        return c;
    };
    // This column order also fixes the model's fields, and showLines fills rows by those fields.
    QVector<GridColumn> cols{col("SelfCode", QStringLiteral("商品编号")), col("ChucangCode", QStringLiteral("出厂编码")),
                             col("GoodsName", QStringLiteral("商品名称"), ColumnKind::Text, 140), col("Model", QStringLiteral("型号")),
                             col("Style", QStringLiteral("规格")), col("Unit", QStringLiteral("单位"), ColumnKind::Text, 50),
                             col("Amount", kind.quantityCaption, ColumnKind::Float, 60)};
    // Only the list-price-and-discount kinds show original price and discount; the discount shows
    // four decimals.
    if (kind.prices == Trade::PricePair::ListDiscountPrice) {
        GridColumn discount = col("Discount", QStringLiteral("折扣"), ColumnKind::Float, 60);
        discount.format = QStringLiteral("#0.0000");
        cols << col("OldSalePrice", QStringLiteral("原价"), ColumnKind::Money) << discount;
    }
    // Transfers show out and in prices and amounts side by side; the other kinds show one price
    // and amount.
    if (kind.prices == Trade::PricePair::OutAndIn)
        cols << col("SalePrice", QStringLiteral("出库价格"), ColumnKind::Money) << col("Moneys", QStringLiteral("金额"), ColumnKind::Money)
             << col("InSalePrice", QStringLiteral("入库价格"), ColumnKind::Money) << col("InMoneys", QStringLiteral("入库金额"), ColumnKind::Money);
    else cols << col("SalePrice", QStringLiteral("价格"), ColumnKind::Money) << col("Moneys", QStringLiteral("金额"), ColumnKind::Money);
    cols << col("Notes", QStringLiteral("说明"), ColumnKind::Text, 140);
    // The model's fields are taken from the columns, so the model and view columns always match.
    QStringList fields;
    for (const GridColumn &c : cols) fields << c.field;
    m_rows = new RowsModel(fields, this);
    m_view = new ItemGridModel(this);
    m_view->setColumns(cols);
    m_view->setSourceModel(m_rows);
    m_grid->setGridModel(m_view);
    // A double click edits the current line only while editing; browsing ignores it.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_editing) editLine(false);
    });
    outer->addWidget(m_grid, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    outer->addWidget(m_status);
    InitFormStyle(this);
    // Combos are filled only after buildHeader has created them; a failure here marks the load as
    // failed.
    fillCombos();
}

QWidget *LineDocumentWindow::addInput(const QString &column, const QString &caption, QWidget *w, int row, int col)
{
    // The header grid is stored as a property by buildHeader, so addInput works only after
    // buildHeader has set it.
    auto *grid = static_cast<QGridLayout *>(property("headerGrid").value<QObject *>());
    w->setObjectName(column);
    // Each logical column takes two grid columns, label then widget: col 2 uses grid columns 4 and
    // 5.
    grid->addWidget(inputLabel(caption, w, this), row, col * 2);
    grid->addWidget(w, row, col * 2 + 1);
    // m_inputs is keyed by database column; showRecord, collectHeader and updateState walk it by
    // that name.
    m_inputs.insert(column, w);
    return w;
}

void LineDocumentWindow::buildButtons()
{
    auto *bar = new QHBoxLayout;
    static_cast<QVBoxLayout *>(layout())->addLayout(bar);
    // Every button is stored by object name in m_buttons so updateState can find it.
    auto add = [&](const char *name, const char *text, std::function<void()> fn) {
        QPushButton *b = namedButton(this, QString::fromLatin1(name), QString::fromUtf8(text));
        connect(b, &QPushButton::clicked, this, fn);
        bar->addWidget(b);
        m_buttons.insert(QString::fromLatin1(name), b);
        return b;
    };
    add("btnPrior", "上一条", [this] { movePrior(); });
    add("btnNext", "下一条", [this] { moveNext(); });
    add("btnAdd", "新增", [this] { addDocument(); });
    add("btnEdit", "修改", [this] { editDocument(); });
    add("btnDelete", "删除", [this] { deleteDocument(); });
    add("btnSave", "保存", [this] { saveDocument(); });
    add("btnCancel", "取消", [this] { cancelEdit(); });
    add("btnPrint", "打印", [this] { printDocument(); });
    QPushButton *audit = add("btnAudit", "审核", [this] { auditDocument(); });
    // Sales are audited by their save or print; purchases and transfers
    // have "审核" only while parameter 36 keeps the audit a step of its own.
    audit->setVisible(!m_kind.salesAudit && GetSysParam(m_kind.auditParam) != 0);
    // Only kinds with a source type get the source number box; typing Enter, "查询" and the picker
    // all go through loadSource, which ignores calls while not editing.
    if (m_kind.sourceType >= 0) {
        m_source = namedLineEdit(this, QStringLiteral("TuiInOutNo"), 40);
        bar->addWidget(inputLabel(m_kind.sourceCaption, m_source, this));
        bar->addWidget(m_source);
        add("btnQuery", "查询", [this] { loadSource(m_source->text()); });
        connect(m_source, &QLineEdit::returnPressed, this, [this] { loadSource(m_source->text()); });
        auto *pick = add("btnPickSource", "...", [this] {
            // The picker returns a number; an empty one means nothing was picked.
            const QString n = PickStockDocument(m_kind.pickKind, this, m_kind.pickPrintState);
            if (!n.isEmpty()) {
                m_source->setText(n);
                loadSource(n);
            }
        });
        pick->setAccessibleName(QStringLiteral("选择源单"));
    }
    bar->addStretch();
    add("btnClose", "关闭", [this] {
        // Closing from the button logs the exit, tells listeners, and also rejects the dialog when
        // the window is hosted in one.
        writeCloseLog();
        emit closeRequested();
        if (auto *d = qobject_cast<QDialog *>(window())) d->reject();
    });

    // Line-level buttons are enabled only while editing (see updateState).
    auto *lineBar = new QHBoxLayout;
    static_cast<QVBoxLayout *>(layout())->addLayout(lineBar);
    auto addLine = [&](const char *name, const char *text, std::function<void()> fn) {
        QPushButton *b = namedButton(this, QString::fromLatin1(name), QString::fromUtf8(text));
        connect(b, &QPushButton::clicked, this, fn);
        lineBar->addWidget(b);
        m_buttons.insert(QString::fromLatin1(name), b);
    };
    addLine("btnAddLine", "新增商品", [this] { editLine(true); });
    addLine("btnEditLine", "修改商品", [this] { editLine(false); });
    addLine("btnDeleteLine", "删除商品", [this] {
        // Deletion goes through currentLine, which maps the view row to the m_lines index and
        // returns −1 when no line is selected.
        const int r = currentLine();
        if (r < 0) return;
        m_lines.remove(r);
        showLines();
    });
    addLine("btnClearLines", "清空明细", [this] {
        m_lines.clear();
        showLines();
    });
    addLine("btnImport", "导入明细", [this] {
        QVector<DocumentLineImport::ImportedLine> imported;
        // Nothing is added when the import returns no lines or fails.
        if (ImportDocumentLines(&imported, m_kind.importKind, this) <= 0) return;
        for (const auto &i : imported) {
            GridLine g;
            g.line = i.line;
            g.selfCode = i.selfCode, g.goodsName = i.goodsName, g.model = i.model, g.style = i.style, g.unit = i.unit;
            g.chucangCode = i.chucangCode;
            // Imported lines without an in condition default to "完好".
            g.inGoodsState = i.inGoodsState.isEmpty() ? QStringLiteral("完好") : i.inGoodsState;
            g.inSalePrice = i.inSalePrice;
            m_lines << g;
        }
        showLines();
    });
    addLine("btnGridColumns", "列设置", [this] { editGridColumns(); });
    addLine("btnGridReset", "恢复列", [this] { resetGridColumns(); });
    addLine("btnLocate", "快速定位", [this] { quickLocate(); });
    // Only sales offer a discount over all lines.
    if (m_kind.prices == Trade::PricePair::ListDiscountPrice && m_kind.sign > 0)
        addLine("btnBatchDiscount", "批量折扣", [this] { batchDiscount(); });
    lineBar->addStretch();
}

void LineDocumentWindow::buildHeader()
{
    auto *grid = new QGridLayout;
    // Stored before the first addInput call, which reads it back.
    setProperty("headerGrid", QVariant::fromValue<QObject *>(grid));
    static_cast<QVBoxLayout *>(layout())->addLayout(grid);
    auto *no = new QLineEdit(this);
    no->setReadOnly(true);
    addInput(QStringLiteral("InOutNo"), QStringLiteral("单 据 号"), no, 0, 0);
    m_date = new QDateTimeEdit(this);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm"));
    addInput(QStringLiteral("InOutDate"), m_kind.dateCaption, m_date, 0, 1);
    // Two-row kinds label the main store as the out store; the in store follows on row 2.
    addInput(QStringLiteral("StoreID"), m_kind.twoRows ? QStringLiteral("出库库房") : QStringLiteral("库房名称"), new QComboBox(this), 0, 2);
    addInput(QStringLiteral("SellMan"), m_kind.manCaption, new QComboBox(this), 1, 0);
    // Partner, contact and customer inputs exist only for some kinds, so later code reaches them
    // through qobject_cast, or through static_cast only under the same kind test.
    if (m_kind.partnerLeixing >= 0) addInput(QStringLiteral("ClientID"), m_kind.partnerCaption, new QComboBox(this), 1, 1);
    addInput(QStringLiteral("DepartID"), QStringLiteral("部    门"), new QComboBox(this), 1, 2);
    if (m_kind.twoRows) addInput(QStringLiteral("InStoreID"), QStringLiteral("入库库房"), new QComboBox(this), 2, 0);
    if (m_kind.partnerLeixing >= 0) {
        const bool sale = m_kind.hasCustomer;
        addInput(QStringLiteral("UserName"), sale ? QStringLiteral("用户姓名") : QStringLiteral("联 系 人"), new QLineEdit(this), 2, 0);
        addInput(QStringLiteral("UserTele"), QStringLiteral("联系电话"), new QLineEdit(this), 2, 1);
        addInput(QStringLiteral("UserAddress"), sale ? QStringLiteral("用户地址") : QStringLiteral("联系地址"), new QLineEdit(this), 2, 2);
    }
    if (m_kind.hasCustomer) {
        addInput(QStringLiteral("SellMan2"), QStringLiteral("销售员二"), new QComboBox(this), 3, 0);
        auto *code = new QLineEdit(this);
        addInput(QStringLiteral("CustomCode"), QStringLiteral("客户编号"), code, 3, 1);
        // When the customer code is left while editing, a matching customer fills name, phone and
        // address and stores its id on the edit; collectHeader saves the code only when that id is
        // set. An unknown code returns without changing anything.
        connect(code, &QLineEdit::editingFinished, this, [this, code] {
            if (!m_editing || code->text().trimmed().isEmpty()) return;
            try {
                const auto rows = Sql::rows(appDatabase(), QStringLiteral("SELECT CustomID, CustomName, CustomTel, CustomAdder FROM CustomInfo WHERE CustomCode = ?"),
                                            {code->text().trimmed()});
                if (rows.isEmpty()) return;
                code->setProperty("customId", rows[0].value(0));
                static_cast<QLineEdit *>(input(QStringLiteral("UserName")))->setText(rows[0].value(1).toString().trimmed());
                static_cast<QLineEdit *>(input(QStringLiteral("UserTele")))->setText(rows[0].value(2).toString().trimmed());
                static_cast<QLineEdit *>(input(QStringLiteral("UserAddress")))->setText(rows[0].value(3).toString().trimmed());
            } catch (const DbError &e) {
                ReportError(e, kUnit, QStringLiteral("CustomCodeExit"), QStringLiteral("读取客户"));
            }
        });
        addInput(QStringLiteral("Invoice"), QStringLiteral("发 票 号"), new QLineEdit(this), 3, 2);
        auto *received = new TMoneyEdit(QStringLiteral("ReceMoneys"), m_kind.receivedCaption, this);
        // Negative received amounts are allowed.
        received->setAllowNegative(true);
        addInput(QStringLiteral("ReceMoneys"), m_kind.receivedCaption, received, 4, 0);
    }
    addInput(QStringLiteral("Note"), QStringLiteral("单据备注"), new QLineEdit(this), 5, 0);
}

void LineDocumentWindow::fillCombos()
{
    // Any failure marks the load as failed, which keeps Save and Edit disabled.
    try {
        LoadLookupCombo(static_cast<QComboBox *>(input(QStringLiteral("StoreID"))), 3);
        // Optional combos are filled only when the kind created them.
        if (auto *c = qobject_cast<QComboBox *>(input(QStringLiteral("InStoreID")))) LoadLookupCombo(c, 3);
        if (auto *c = qobject_cast<QComboBox *>(input(QStringLiteral("ClientID")))) {
            LookupFilter f;
            f.leixingFlag = m_kind.partnerLeixing;
            LoadLookupCombo(c, 1, {}, f);
        }
        LoadLookupCombo(static_cast<QComboBox *>(input(QStringLiteral("DepartID"))), 2, QStringLiteral(" "));
        LoadStaffCombo(static_cast<QComboBox *>(input(QStringLiteral("SellMan"))), m_kind.manRole);
        if (auto *c = qobject_cast<QComboBox *>(input(QStringLiteral("SellMan2")))) LoadStaffCombo(c, m_kind.manRole, {}, true);
    } catch (const std::exception &e) {
        m_loadFailed = true;
        ReportError(e, kUnit, QStringLiteral("FormCreate"), QStringLiteral("读取下拉列表"));
    }
}

void LineDocumentWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Everything below runs on the first show only.
    if (m_shown) return;
    m_shown = true;
    write_sys_log(uid(), m_kind.caption, m_kind.enterVerb + m_kind.caption);
    LoadGridColumns(m_grid, m_kind.gridKey);
    // Column widths and column order are stored under separate keys, the order under gridKey +
    // "_sx".
    LoadGridColumnOrder(m_grid, m_kind.gridKey + QStringLiteral("_sx"));
    if (m_listMode) {
        // List mode loads the list, then starts a new document at once.
        requery();
        addDocument();
        // When opened with a source document, its number is loaded into the new document as a
        // return source.
        if (m_openSource > 0) {
            const QString n = Sql::scalar(appDatabase(), QStringLiteral("SELECT InOutNo FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {m_openSource}).toString();
            loadSource(n);
        }
    } else {
        // Single mode shows just the given key, and opens it for editing when asked.
        m_keys = {m_openKey};
        showDocument(0);
        if (m_openEdit) editDocument();
    }
}

int LineDocumentWindow::currentLine() const
{
    // Rows past the data rows, or view rows whose source row is outside m_lines, count as no line.
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_view->dataRowCount()) return -1;
    const int line = m_view->sourceRow(row);
    return line >= 0 && line < m_lines.size() ? line : -1;
}

void LineDocumentWindow::editGridColumns()
{
    // Grid tools work only while editing.
    if (m_editing) ShowGridColumnDialog(m_grid, m_kind.gridKey, this);
}

void LineDocumentWindow::resetGridColumns()
{
    if (m_editing) ResetGridColumns(m_kind.gridKey);
}

void LineDocumentWindow::quickLocate()
{
    if (!m_editing) return;
    QuickLocate(m_grid, m_grid->currentColumn() >= 0 ? m_grid->currentColumn() : m_grid->logicalAt(0), this);
}

bool LineDocumentWindow::batchDiscount()
{
    if (!m_editing) return false;
    // The answer is a factor, such as 0.9 for ninety percent.
    const QString answer = AskText(QStringLiteral("批量折扣"), QStringLiteral("提示:请输入折扣(如9折输入0.9)..."), {}, this).trimmed();
    bool ok = false;
    const Money factor = Money::parse(answer, &ok);
    // An empty or unparsable answer cancels without a message.
    if (answer.isEmpty() || !ok) return false;
    // The discount is applied to a copy, so an InputError leaves m_lines untouched.
    QVector<GridLine> lines = m_lines;
    try {
        Trade::applyDiscount(lines, factor);
    } catch (const InputError &e) {
        ShowMessage(QStringLiteral("系统提示"), e.message(), QMessageBox::Warning, this);
        return false;
    }
    setLines(lines);   // the totals once, after every line changed
    return true;
}

void LineDocumentWindow::closeEvent(QCloseEvent *e)
{
    writeCloseLog();
    QWidget::closeEvent(e);
}

void LineDocumentWindow::requery(const QVariant &goTo)
{
    // Single mode just re-shows its one key; list mode rebuilds m_keys from the database.
    m_keys.clear();
    if (!m_listMode) {
        m_keys = {m_openKey};
        showDocument(0);
        return;
    }
    try {
        // Audited documents leave the list; for the kinds that check both salesAudit and a
        // positive sign, hidden documents leave it too.
        const qint64 hidden = m_kind.salesAudit && m_kind.sign > 0 ? (Stock::FlagAudited | Stock::FlagHidden) : Stock::FlagAudited;
        QString sql = QStringLiteral("SELECT InOutRecnum FROM StoreGoodsInOut WHERE (InOutFlags & ?) = 0 AND InOutType = ?");
        QVariantList binds{hidden, m_kind.inOutType};
        // Transfers list only their out rows, with bit 1 set; the in row is reached through
        // secondRowOf.
        if (m_kind.twoRows) sql += QStringLiteral(" AND (InOutFlags & 1) = 1");
        // The department scope is the session's own SQL fragment; documents without a department
        // stay visible.
        if (isValidDepartScope(DepartScopeFilter)) sql += QStringLiteral(" AND (") + DepartScopeFilter + QStringLiteral(" OR DepartID IS NULL)");
        if (DM_data && DM_data->OwnDocsOnly) {
            sql += QStringLiteral(" AND ZDMan = ?");
            binds << uid();
        }
        // Keys are kept in ascending order, so the newest document is last.
        for (const auto &r : Sql::rows(appDatabase(), sql + QStringLiteral(" ORDER BY InOutRecnum"), binds)) m_keys << r.value(0).toLongLong();
    } catch (const DbError &e) {
        m_loadFailed = true;
        ReportError(e, kUnit, QStringLiteral("FormShow"), QStringLiteral("读取单据列表"));
    }
    // After a refresh the window shows goTo when it is still listed, otherwise the last document,
    // otherwise an empty form.
    const int at = goTo.isValid() ? int(m_keys.indexOf(goTo.toLongLong())) : -1;
    if (at >= 0) showDocument(at);
    else if (!m_keys.isEmpty()) showDocument(int(m_keys.size()) - 1);
    else showRecord(std::nullopt);
}

QVariant LineDocumentWindow::currentKey() const { return m_loaded ? m_loaded->key() : QVariant(); }

void LineDocumentWindow::showDocument(int row)
{
    // m_row is set even when out of range, so cancelEdit and the move buttons work from it.
    m_row = row;
    std::optional<Record> doc;
    if (row >= 0 && row < m_keys.size()) {
        try {
            doc = RecordStore(appDatabase(), Stock::storeGoodsInOut()).load(m_keys[row]);
            // Transfers read the in row too, so its conditions and prices pair with the out lines.
            m_lines = doc ? readLines(appDatabase(), doc->key(), m_kind.twoRows ? secondRowOf(appDatabase(), *doc) : QVariant())
                          : QVector<GridLine>();
            m_loadFailed = false;
        } catch (const std::exception &e) {
            m_loadFailed = true;
            ReportError(e, kUnit, QStringLiteral("ShowDocument"), QStringLiteral("读取单据"));
            // A failed read shows an empty form and keeps m_loadFailed set, which blocks Save and
            // Edit.
            doc.reset();
        }
    }
    showRecord(doc);
}

void LineDocumentWindow::showRecord(const std::optional<Record> &doc)
{
    // Showing any record leaves edit mode; callers that want editing set m_editing again
    // afterwards.
    m_loaded = doc;
    m_editing = false;
    if (!doc) m_lines.clear();
    auto text = [&](const QString &c) { return doc ? doc->text(c).trimmed() : QString(); };
    for (auto it = m_inputs.cbegin(); it != m_inputs.cend(); ++it) {
        const QString &c = it.key();
        if (auto *e = qobject_cast<TMoneyEdit *>(it.value())) {
            if (doc && !doc->isNull(c)) e->setValue(Money::fromVariant(doc->value(c)), dec());
            else e->clear();
        } else if (auto *e = qobject_cast<QLineEdit *>(it.value())) {
            e->setText(text(c));
        } else if (auto *cb = qobject_cast<QComboBox *>(it.value())) {
            // Staff combos are chosen by the stored staff code; the other combos by numeric id.
            if (c == QLatin1String("SellMan") || c == QLatin1String("SellMan2")) {
                cb->setCurrentIndex(-1);
                if (!text(c).isEmpty()) ComboSelectByCode(cb, text(c));
            } else if (c == QLatin1String("InStoreID")) {
                // The in store is not a column of the out row; it is read from the in row.
                qint64 in = 0;
                if (doc) {
                    const QVariant k = secondRowOf(appDatabase(), *doc);
                    if (k.isValid()) in = Sql::scalar(appDatabase(), QStringLiteral("SELECT StoreID FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {k}).toLongLong();
                }
                // An id of 0 clears the selection, shown as index −1.
                cb->setCurrentIndex(in ? ComboIndexOfId(cb, int(in)) : -1);
            } else {
                const qint64 id = doc ? doc->integer(c) : 0;
                cb->setCurrentIndex(id ? ComboIndexOfId(cb, int(id)) : -1);
            }
        }
    }
    if (m_source) m_source->setText(text(QStringLiteral("TuiInOutNo")));
    // A new document starts at the server's time, not the workstation's.
    m_date->setDateTime(doc ? doc->value(QStringLiteral("InOutDate")).toDateTime() : GetServerDateTime());
    showLines();
    updateState();
}

void LineDocumentWindow::setLines(const QVector<GridLine> &lines)
{
    m_lines = lines;
    showLines();
}

void LineDocumentWindow::showLines()
{
    const bool transfer = m_kind.prices == Trade::PricePair::OutAndIn;
    QVector<QVariantList> rows;
    rows.reserve(m_lines.size());
    for (const GridLine &g : m_lines) {
        // Every possible field is filled, and only those in the model's fields are kept, so
        // columns this kind does not show are dropped.
        QVariantMap v{{QStringLiteral("SelfCode"), g.selfCode},
                      {QStringLiteral("ChucangCode"), g.chucangCode},
                      {QStringLiteral("GoodsName"), g.goodsName},
                      {QStringLiteral("Model"), g.model},
                      {QStringLiteral("Style"), g.style},
                      {QStringLiteral("Unit"), g.unit},
                      {QStringLiteral("Amount"), QVariant::fromValue(g.line.amount)},
                      {QStringLiteral("OldSalePrice"), g.line.oldSalePrice},
                      {QStringLiteral("Discount"), g.line.discount},
                      {QStringLiteral("SalePrice"), QVariant::fromValue(g.line.salePrice)},
                      {QStringLiteral("Moneys"), QVariant::fromValue(g.moneys())},
                      {QStringLiteral("InSalePrice"), QVariant::fromValue(g.inSalePrice)},
                      {QStringLiteral("InMoneys"), QVariant::fromValue(g.inMoneys())},
                      {QStringLiteral("Notes"), g.line.notes}};
        QVariantList row;
        for (const QString &f : m_rows->fields()) row << v.value(f);
        rows << row;
    }
    m_rows->setRows(std::move(rows));
    const Trade::Totals t = Trade::totalsOf(m_lines);
    // The maker is the loaded document's ZDMan, or the current user for a new one; when no staff
    // name is found the raw code is shown.
    QString maker = m_loaded ? GetStaffName(m_loaded->text(QStringLiteral("ZDMan")).trimmed()) : (DM_data ? DM_data->UserName : QString());
    if (maker.isEmpty() && m_loaded) maker = m_loaded->text(QStringLiteral("ZDMan")).trimmed();
    QString state;
    if (m_loaded) {
        state = Stock::stateText(*m_loaded);
        // On sales returns the state text is cleared while InOutFlags has none of the bits in 6.
        if (m_kind.inOutType == Stock::SaleReturn && (m_loaded->integer(QStringLiteral("InOutFlags")) & 6) == 0) state.clear();
    }
    QString s = QStringLiteral("%1条  数量：%2  ").arg(t.count).arg(t.quantity.toString(2));
    s += transfer ? QStringLiteral("出库金额：%1  入库金额：%2").arg(t.amount.toString(2), t.inAmount.toString(2))
                  : QStringLiteral("金额：%1").arg(t.amount.toString(2));
    s += QStringLiteral("  制单：%1  单据状态：%2").arg(maker, state);
    m_status->setText(s);
}

void LineDocumentWindow::updateState()
{
    // Edit, Delete, Print and Audit need a saved document, shown by its number, as well as the
    // matching right.
    const bool numbered = m_loaded && !m_loaded->text(QStringLiteral("InOutNo")).trimmed().isEmpty();
    const bool browse = !m_editing;
    auto set = [this](const char *name, bool on) {
        // Names missing from m_buttons, such as buttons a kind never created, are skipped.
        if (QPushButton *b = m_buttons.value(QString::fromLatin1(name))) b->setEnabled(on);
    };
    set("btnPrior", browse && m_row > 0);
    set("btnNext", browse && m_row >= 0 && m_row < m_keys.size() - 1);
    set("btnAdd", browse && m_listMode);
    set("btnEdit", browse && numbered && HasRight(m_kind.rightChange));
    set("btnDelete", browse && numbered && HasRight(m_kind.rightRemove));
    set("btnPrint", browse && numbered && HasRight(m_kind.rightPrint));
    set("btnAudit", browse && numbered && HasRight(m_kind.rightAudit));
    set("btnSave", m_editing && !m_loadFailed);
    set("btnCancel", m_editing);
    // Buttons a kind lacks (btnQuery, btnPickSource, btnBatchDiscount) fall through set
    // harmlessly.
    for (const char *n : {"btnAddLine", "btnEditLine", "btnDeleteLine", "btnClearLines", "btnImport", "btnQuery", "btnPickSource",
                          "btnGridColumns", "btnGridReset", "btnLocate", "btnBatchDiscount"})
        set(n, m_editing);
    if (m_source) m_source->setEnabled(m_editing);
    for (auto it = m_inputs.cbegin(); it != m_inputs.cend(); ++it)
        it.value()->setEnabled(m_editing && it.key() != QLatin1String("InOutNo"));
    // The date can be changed only while system parameter 26 is non-zero.
    m_date->setEnabled(m_editing && GetSysParam(26) != 0);
}

void LineDocumentWindow::addDocument()
{
    // m_row −1 marks a new document; cancelling then returns to the last listed one.
    m_row = -1;
    // showRecord clears the form and turns editing off, so editing is switched on only after it.
    showRecord(std::nullopt);
    m_editing = true;
    m_date->setDateTime(GetServerDateTime());
    updateState();
    input(QStringLiteral("StoreID"))->setFocus();
}

bool LineDocumentWindow::editDocument()
{
    // Editing needs a loaded document and a successful load.
    if (!m_loaded || m_loadFailed) return false;
    m_editing = true;
    updateState();
    return true;
}

void LineDocumentWindow::cancelEdit()
{
    // Cancelling re-reads the document from the database, discarding every edit.
    if (m_row >= 0) showDocument(m_row);
    else if (!m_keys.isEmpty()) showDocument(int(m_keys.size()) - 1);
    else showRecord(std::nullopt);
}

void LineDocumentWindow::movePrior()
{
    if (m_row > 0) showDocument(m_row - 1);
}

void LineDocumentWindow::moveNext()
{
    if (m_row >= 0 && m_row < m_keys.size() - 1) showDocument(m_row + 1);
}

QVariant LineDocumentWindow::selectedId(const QString &column) const
{
    auto *cb = qobject_cast<QComboBox *>(input(column));
    if (!cb) return {};
    // Ids of zero or less, or a missing combo, count as not chosen: validate refuses them.
    const int id = ComboSelectedId(cb);
    return id > 0 ? QVariant(id) : QVariant();
}

Record LineDocumentWindow::collectHeader() const
{
    Record r(&Stock::storeGoodsInOut());
    // Starting from the loaded record carries columns the form does not show (number, flags,
    // maker) into the save.
    if (m_loaded) r = *m_loaded;
    r.setValue(QStringLiteral("InOutDate"), m_date->dateTime());
    r.setValue(QStringLiteral("StoreID"), selectedId(QStringLiteral("StoreID")));
    r.setValue(QStringLiteral("DepartID"), selectedId(QStringLiteral("DepartID")));
    if (m_kind.partnerLeixing >= 0) r.setValue(QStringLiteral("ClientID"), selectedId(QStringLiteral("ClientID")));
    auto staff = [this](const QString &c) {
        auto *cb = qobject_cast<QComboBox *>(input(c));
        // The staff column stores the staff code held in the combo, or NULL when none is chosen.
        const QString code = cb && cb->currentIndex() >= 0 ? cb->currentData(ComboRole::StaffCode).toString() : QString();
        return code.isEmpty() ? QVariant() : QVariant(code);
    };
    r.setValue(QStringLiteral("SellMan"), staff(QStringLiteral("SellMan")));
    for (const char *c : {"UserName", "UserTele", "UserAddress", "Invoice", "Note"})
        if (auto *e = qobject_cast<QLineEdit *>(input(QString::fromLatin1(c)))) r.setValue(QString::fromLatin1(c), e->text().trimmed());
    if (m_kind.hasCustomer) {
        r.setValue(QStringLiteral("SellMan2"), staff(QStringLiteral("SellMan2")));
        auto *code = static_cast<QLineEdit *>(input(QStringLiteral("CustomCode")));
        const QVariant id = code->property("customId");
        // The customer is saved only when a code is typed and a lookup found its id; otherwise
        // both columns become NULL.
        const bool found = !code->text().trimmed().isEmpty() && id.isValid();
        r.setValue(QStringLiteral("CustomCode"), found ? QVariant(code->text().trimmed()) : QVariant());
        r.setValue(QStringLiteral("CustomID"), found ? id : QVariant());
        const auto received = static_cast<TMoneyEdit *>(input(QStringLiteral("ReceMoneys")))->value();
        // An empty received amount defaults to the total of the lines.
        r.setValue(QStringLiteral("ReceMoneys"), QVariant::fromValue(received ? *received : Trade::totalsOf(m_lines).amount));
    }
    if (m_source) r.setValue(QStringLiteral("TuiInOutNo"), m_source->text().trimmed());
    return r;
}

bool LineDocumentWindow::validate()
{
    // Each refusal shows its message, moves focus to the field at fault and returns false.
    auto refuse = [this](const QString &text, const QString &column, const QString &caption = QStringLiteral("系统提示")) {
        ShowMessage(caption, text, QMessageBox::Warning, this);
        if (QWidget *w = input(column)) w->setFocus();
        return false;
    };
    // Checks run in the order the operator is expected to fill the form; the first failure stops.
    if (!selectedId(QStringLiteral("StoreID")).isValid())
        return refuse(m_kind.twoRows ? QStringLiteral("请选择出库库房！") : QStringLiteral("请选择库房！"), QStringLiteral("StoreID"));
    if (m_kind.twoRows) {
        if (!selectedId(QStringLiteral("InStoreID")).isValid()) return refuse(QStringLiteral("请选择入库库房！"), QStringLiteral("InStoreID"));
        // A transfer into the store it leaves is refused.
        if (selectedId(QStringLiteral("InStoreID")) == selectedId(QStringLiteral("StoreID")))
            return refuse(QStringLiteral("出库和入库库房不能相同！"), QStringLiteral("InStoreID"), QStringLiteral("系统列表"));
    }
    auto *man = static_cast<QComboBox *>(input(QStringLiteral("SellMan")));
    // Sales ask for the salesperson before the store; purchases for the
    // responsible person before the supplier.
    if (man->currentIndex() < 0) return refuse(m_kind.manMissing, QStringLiteral("SellMan"));
    if (m_kind.partnerLeixing >= 0 && !selectedId(QStringLiteral("ClientID")).isValid())
        return refuse(m_kind.partnerMissing, QStringLiteral("ClientID"));
    // A document without lines is refused.
    if (m_lines.isEmpty()) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("商品列表不能为空！"), QMessageBox::Warning, this);
        return false;
    }
    return true;
}

bool LineDocumentWindow::saveDocument()
{
    if (!m_editing || m_loadFailed || !validate()) return false;
    const Record header = collectHeader();
    // Whether this save also audits depends on the kind and its audit parameter.
    const bool auditNow = Trade::auditsAtSave(m_kind, GetSysParam(m_kind.auditParam));
    SaveResult r;
    try {
        std::optional<SecondRow> second;
        if (m_kind.twoRows) {
            // The in row reuses the stored in row when there is one, otherwise a fresh record. It
            // copies date, department, salesperson and note from the header, and takes its store
            // from the in-store combo; save adds the number.
            SecondRow s;
            if (m_loaded) {
                const QVariant k = secondRowOf(appDatabase(), *m_loaded);
                if (k.isValid()) s.loaded = RecordStore(appDatabase(), Stock::storeGoodsInOut()).load(k);
            }
            s.header = s.loaded ? *s.loaded : Record(&Stock::storeGoodsInOut());
            for (const char *c : {"InOutDate", "DepartID", "SellMan", "Note"}) s.header.setValue(QString::fromLatin1(c), header.value(QString::fromLatin1(c)));
            s.header.setValue(QStringLiteral("StoreID"), selectedId(QStringLiteral("InStoreID")));
            second = s;
        }
        r = save(appDatabase(), m_kind, m_loaded, header, m_lines, uid(), auditNow, second);
    } catch (const InputError &e) {
        ShowMessage(QStringLiteral("系统提示"), e.message(), QMessageBox::Warning, this);
        if (QWidget *w = input(e.field())) w->setFocus();
        return false;
    } catch (const RuleError &e) {
        ShowMessage(QStringLiteral("系统提示"), e.message(), QMessageBox::Warning, this);
        return false;   // what the operator typed stays on the screen
    } catch (const std::exception &e) {
        // Unexpected errors are logged and shown only as a generic save failure.
        LogError(e, kUnit, QStringLiteral("btnSaveClick"), m_kind.caption);
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("数据保存出错！"), QMessageBox::Critical, this);
        return false;
    }
    // A save that audited a kind with a journal goes straight on to the money dialog; marking and
    // audit are already done, so nothing extra runs with the money.
    if (auditNow && m_kind.journalKind) runMoneyStep(r.key, false);
    ShowMessage(QStringLiteral("系统提示"), QStringLiteral("数据保存成功！"), QMessageBox::Information, this);
    // Single mode switches to the saved key so requery shows the new document.
    if (!m_listMode) m_openKey = r.key.toLongLong();
    requery(r.key);
    if (!m_loaded || m_loaded->key() != r.key) {
        // Audited at save: the document left the list; show it anyway.
        m_keys << r.key.toLongLong();
        showDocument(int(m_keys.size()) - 1);
    }
    return true;
}

// The money step after an audit (or with it): the dialog's transaction
// runs `also` (marking and auditing, when not done yet) and adds the
// amount to the document. Returns true when the money was saved.
bool LineDocumentWindow::runMoneyStep(const QVariant &key, bool markPrintedToo)
{
    // Money taken at print time also marks and audits inside the money dialog's transaction, so a
    // refused collection undoes the print mark too.
    const bool auditToo = markPrintedToo;
    AlsoDo also;
    if (markPrintedToo)
        also = [this, auditToo](const Database &d, const Record &doc) { markPrinted(d, m_kind, doc.key(), uid(), auditToo); };
    // A money hook replaces the dialogs; journal kind 12 collects a sale, any other journal kind
    // pays a supplier.
    if (g_moneyHook) return g_moneyHook(key, also);
    if (m_kind.journalKind == 12) return CollectSale(key.toLongLong(), 12, {}, {}, this, also);
    return PaySupplier(key.toLongLong(), 11, {}, {}, this, also);
}

bool LineDocumentWindow::printOut(const Record &doc)
{
    // A print hook replaces template printing and receives the lines as shown.
    if (g_printHook) return g_printHook(doc, m_lines);
    PrintJob job;
    job.templateName = m_kind.caption + QStringLiteral(".rmf");
    // Every value travels as a value: a quote in a remark prints as typed.
    for (const QString &c : doc.columns()) job.header.insert(c, doc.value(c));
    // Names are taken from the combos as shown; a kind without that combo prints an empty name.
    auto shown = [this](const QString &c) {
        auto *cb = qobject_cast<QComboBox *>(input(c));
        return cb ? cb->currentText() : QString();
    };
    job.header.insert(QStringLiteral("StoreName"), shown(QStringLiteral("StoreID")));
    job.header.insert(QStringLiteral("ClientName"), shown(QStringLiteral("ClientID")));
    job.header.insert(QStringLiteral("DepartName"), shown(QStringLiteral("DepartID")));
    job.header.insert(QStringLiteral("SellManName"), shown(QStringLiteral("SellMan")));
    // Only the date part of the document date is printed.
    job.header.insert(QStringLiteral("InOutDate"), doc.value(QStringLiteral("InOutDate")).toDate().toString(QStringLiteral("yyyy-MM-dd")));
    const Trade::Totals t = Trade::totalsOf(m_lines);
    job.header.insert(QStringLiteral("SumAmount"), t.quantity.toString(2));
    job.header.insert(QStringLiteral("SumMoneys"), t.amount.toString(2));
    if (m_kind.twoRows) {
        job.header.insert(QStringLiteral("InStoreName"), shown(QStringLiteral("InStoreID")));
        job.header.insert(QStringLiteral("SumInMoneys"), t.inAmount.toString(2));
    }
    job.header.insert(QStringLiteral("ZDName"), DM_data ? DM_data->UserName : QString());
    // Line values are preformatted text: quantities with two decimals, money with the configured
    // decimals.
    for (const GridLine &g : m_lines)
        job.rows << QVariantMap{{QStringLiteral("SelfCode"), g.selfCode},    {QStringLiteral("GoodsName"), g.goodsName},
                                {QStringLiteral("Model"), g.model},          {QStringLiteral("Style"), g.style},
                                {QStringLiteral("Unit"), g.unit},            {QStringLiteral("Amount"), g.line.amount.toString(2)},
                                {QStringLiteral("SalePrice"), money(g.line.salePrice)}, {QStringLiteral("Moneys"), money(g.moneys())},
                                {QStringLiteral("Notes"), g.line.notes},
                                {QStringLiteral("InSalePrice"), money(g.inSalePrice)}, {QStringLiteral("InMoneys"), money(g.inMoneys())}};
    return PrintWithTemplate(job, this);
}

bool LineDocumentWindow::printDocument()
{
    // Printing needs a saved document and browse mode.
    if (!m_loaded || m_editing) return false;
    const QVariant key = m_loaded->key();
    const bool auditToo = Trade::auditsAtPrint(m_kind, GetSysParam(m_kind.auditParam));
    std::optional<Record> doc;
    try {
        // The flags are re-read from the database, so a print done meanwhile on another
        // workstation is refused here.
        doc = RecordStore(appDatabase(), Stock::storeGoodsInOut()).load(key);
        if (!doc) throw RuleError(Documents::goneMessage());
        if (doc->integer(QStringLiteral("InOutFlags")) & Stock::FlagPrinted) throw RuleError(QStringLiteral("该单已经打印,只能特权打印!"));
        // When printing also audits, the stock check runs before anything is printed, so a
        // document that would fail its audit never prints.
        if (auditToo && m_kind.checkedOnSave()) checkAuditable(appDatabase(), m_kind, key);
    } catch (const RuleError &e) {
        ShowMessage(QStringLiteral("系统提示"), e.message(), QMessageBox::Warning, this);
        return false;
    } catch (const std::exception &e) {
        LogError(e, kUnit, QStringLiteral("btnPrintClick"), m_kind.caption);
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("打印出错！"), QMessageBox::Critical, this);
        return false;
    }
    // Print first: a print that fails changes nothing and may be tried again.
    bool printed = false;
    try {
        printed = printOut(*doc);
    } catch (const std::exception &e) {
        LogError(e, kUnit, QStringLiteral("btnPrintClick"), m_kind.caption);
    }
    if (!printed) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("打印出错！"), QMessageBox::Critical, this);
        return false;
    }
    bool done = false;
    // done is true only when the money dialog saved; its `also` has then already marked the
    // document.
    if (auditToo && m_kind.journalKind) done = runMoneyStep(key, true);
    if (!done) {
        // No money step, or the money was not taken now: printed (and
        // audited) all the same; the money can be taken later.
        try {
            markPrinted(appDatabase(), m_kind, key, uid(), auditToo);
        } catch (const RuleError &e) {
            ShowMessage(QStringLiteral("系统提示"), e.message(), QMessageBox::Warning, this);
            // A refusal while marking shows the document's current state.
            requery(key);
            return false;
        } catch (const std::exception &e) {
            LogError(e, kUnit, QStringLiteral("btnPrintClick"), m_kind.caption);
            ShowMessage(QStringLiteral("系统提示"), QStringLiteral("打印出错！"), QMessageBox::Critical, this);
            return false;
        }
    }
    requery(key);
    return true;
}

bool LineDocumentWindow::auditDocument()
{
    if (!m_loaded || m_editing) return false;
    const QVariant key = m_loaded->key();
    try {
        // A missing row reads as flags 0 and is refused as not printed.
        const qint64 flags = Sql::scalar(appDatabase(), QStringLiteral("SELECT InOutFlags FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {key}).toLongLong();
        if (!(flags & Stock::FlagPrinted)) throw RuleError(QStringLiteral("该单未打印!"));
        if (flags & Stock::FlagAudited) throw RuleError(QStringLiteral("该单已审核，不需再审核!"));
        bool paid = false;
        if (m_kind.journalKind) {
            // For journal kinds the audit runs inside the payment dialog's transaction; if the
            // dialog saves nothing, the document is audited on its own below.
            const AlsoDo also = [this](const Database &d, const Record &doc) { LineDocumentService::audit(d, m_kind, doc.key(), uid()); };
            paid = g_moneyHook ? g_moneyHook(key, also) : PaySupplier(key.toLongLong(), 11, {}, {}, this, also);
        }
        if (!paid) LineDocumentService::audit(appDatabase(), m_kind, key, uid());
    } catch (const RuleError &e) {
        ShowMessage(QStringLiteral("系统提示"), e.message(), QMessageBox::Warning, this);
        return false;
    } catch (const std::exception &e) {
        LogError(e, kUnit, QStringLiteral("btnAuditClick"), m_kind.caption);
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("审核出错！"), QMessageBox::Critical, this);
        return false;
    }
    ShowMessage(QStringLiteral("系统提示"), QStringLiteral("审核成功!"), QMessageBox::Information, this);
    // Audited documents drop out of the list, so the window moves to the last remaining one.
    requery();
    return true;
}

bool LineDocumentWindow::deleteDocument()
{
    if (!m_loaded || m_editing) return false;
    // Deleting always asks for confirmation first.
    if (!AskConfirm(QStringLiteral("确定要删除该单据吗？"), this)) return false;
    try {
        remove(appDatabase(), m_kind, m_loaded->key(), uid());
    } catch (const RuleError &e) {
        ShowMessage(QStringLiteral("系统提示"), e.message(), QMessageBox::Warning, this);
        return false;
    } catch (const std::exception &e) {
        LogError(e, kUnit, QStringLiteral("btnDeleteClick"), m_kind.caption);
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("删除出错！"), QMessageBox::Critical, this);
        return false;
    }
    if (!m_listMode) {
        // Single mode closes its hosting dialog once the document is deleted.
        if (auto *d = qobject_cast<QDialog *>(window())) d->accept();
        return true;
    }
    requery();
    return true;
}

bool LineDocumentWindow::loadSource(const QString &number)
{
    if (!m_editing || number.trimmed().isEmpty()) return false;
    try {
        // The same department scope and own-documents rule as the list limit which sources can be
        // found.
        const auto key = findSource(appDatabase(), m_kind, number, isValidDepartScope(DepartScopeFilter) ? DepartScopeFilter : QString(),
                                    DM_data && DM_data->OwnDocsOnly ? uid() : QString());
        if (!key) {
            ShowMessage(QStringLiteral("提示"), noSourceMessage(), QMessageBox::Warning, this);
            return false;
        }
        const std::optional<Record> src = RecordStore(appDatabase(), Stock::storeGoodsInOut()).load(*key);
        // With lines already entered, answering yes replaces them; answering no appends the
        // source's lines to them.
        if (!m_lines.isEmpty() && AskConfirm(QStringLiteral("商品列表已录入数据是否清除，不清除将新增添加？"), this)) m_lines.clear();
        // The header of the source, without its number, state or amounts.
        Record keep = m_loaded ? *m_loaded : Record(&Stock::storeGoodsInOut());
        const std::optional<Record> was = m_loaded;
        QVector<GridLine> lines = m_lines;
        // The form is filled from the source record, then m_loaded is put back, so saving updates
        // the current document, not the source, and keeps its own number.
        Record shown = *src;
        showRecord(shown);
        m_loaded = was;
        static_cast<QLineEdit *>(input(QStringLiteral("InOutNo")))->setText(was ? was->text(QStringLiteral("InOutNo")).trimmed() : QString());
        // The received amount is cleared, and the customer id is copied so collectHeader keeps the
        // source's customer.
        if (auto *e = qobject_cast<TMoneyEdit *>(input(QStringLiteral("ReceMoneys")))) e->clear();
        if (auto *e = qobject_cast<QLineEdit *>(input(QStringLiteral("CustomCode")))) e->setProperty("customId", src->value(QStringLiteral("CustomID")));
        m_source->setText(src->text(QStringLiteral("InOutNo")).trimmed());
        // The negated source lines are added after any kept lines.
        lines += negatedLines(appDatabase(), *key);
        m_lines = lines;
        // showRecord turned editing off; it is switched back on and the date reset to server time.
        m_editing = true;
        m_date->setDateTime(GetServerDateTime());
        showLines();
        updateState();
        Q_UNUSED(keep);
    } catch (const std::exception &e) {
        ReportError(e, kUnit, QStringLiteral("btnQueryClick"), QStringLiteral("读取源单"));
        return false;
    }
    return true;
}

void LineDocumentWindow::editLine(bool add)
{
    if (!m_editing) return;
    // Line entry needs the stores, and for the sales kinds the shop, chosen first, because the
    // entry dialog works against them.
    const QVariant store = selectedId(QStringLiteral("StoreID"));
    if (!store.isValid()) {
        ShowMessage(QStringLiteral("系统提示"), m_kind.twoRows ? QStringLiteral("请选择出库库房!") : QStringLiteral("请选择库房!"),
                    QMessageBox::Warning, this);
        return;
    }
    if (m_kind.twoRows && !selectedId(QStringLiteral("InStoreID")).isValid()) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("请选择入库库房!"), QMessageBox::Warning, this);
        return;
    }
    if (m_kind.salesAudit && m_kind.sign > 0 && !selectedId(QStringLiteral("ClientID")).isValid()) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("请选择销售门店!"), QMessageBox::Warning, this);
        return;
    }
    const int row = currentLine();
    // Editing needs a selected line; adding does not.
    if (!add && row < 0) return;
    const qint64 inStore = m_kind.twoRows ? selectedId(QStringLiteral("InStoreID")).toLongLong() : 0;
    for (;;) {
        LineEntryDialog dlg(m_kind, store.toLongLong(), add ? std::nullopt : std::optional<GridLine>(m_lines[row]), this, inStore);
        const int r = dlg.exec();
        if (r == QDialog::Rejected) break;
        if (add) m_lines << dlg.line();
        else m_lines[row] = dlg.line();
        showLines();
        // While adding, a dialog result of 2 opens a fresh dialog for the next line; any other
        // result, or an edit, ends the loop.
        if (r != 2 || !add) break;
    }
}

// ---------------------------------------------------------------- openers

void OpenLineDocument(int inOutType, qint64 key, bool edit, qint64 sourceKey, QWidget *parent)
{
    const auto &kind = Trade::lineDocumentKind(inOutType);
    // The window is hosted in a modal dialog, so the caller resumes only after it closes.
    QDialog dlg(parent);
    dlg.setWindowTitle(kind.caption);
    auto *l = new QVBoxLayout(&dlg);
    // A key of zero or less opens the window in list mode.
    auto *w = new LineDocumentWindow(kind, key > 0 ? key : -1, edit, sourceKey, &dlg);
    l->addWidget(w);
    dlg.resize(1000, 640);
    dlg.exec();
    // The exit line is written once the dialog has closed.
    w->writeCloseLog();
}

void OpenSalesDocument(qint64 key, bool edit, QWidget *parent) { OpenLineDocument(Stock::Sale, key, edit, 0, parent); }
// Returns can be opened with a source document already loaded.
void OpenSalesReturn(qint64 key, bool edit, qint64 sourceKey, QWidget *parent) { OpenLineDocument(Stock::SaleReturn, key, edit, sourceKey, parent); }
void OpenPurchaseReceipt(qint64 key, bool edit, QWidget *parent) { OpenLineDocument(Stock::PurchaseReceipt, key, edit, 0, parent); }
void OpenPurchaseReturn(qint64 key, bool edit, qint64 sourceKey, QWidget *parent) { OpenLineDocument(Stock::PurchaseReturn, key, edit, sourceKey, parent); }

bool OpenTransfer(const QString &number, bool edit, bool fromOtherScreen, QWidget *parent)
{
    Q_UNUSED(fromOtherScreen);   // the modal mode is always the caller's: it re-reads its own list afterwards
    std::optional<qint64> key;
    try {
        // A transfer is found by number; failures are reported and nothing opens.
        key = Transfer::findOpen(appDatabase(), number);
    } catch (const std::exception &e) {
        ReportError(e, kUnit, QStringLiteral("OpenTransfer"), QStringLiteral("读取调拨单"));
        return false;
    }
    if (!key) {
        ShowMessage(QStringLiteral("系统提示"), Documents::goneMessage(), QMessageBox::Warning, parent);
        return false;
    }
    // Returns true once the dialog has closed, whether or not anything changed.
    OpenLineDocument(Stock::Transfer, *key, edit, 0, parent);
    return true;
}

// ---------------------------------------------------------------- money

static bool takeMoney(bool payment, qint64 key, int syType, const QString &title, const Money &preset, QWidget *parent,
                      const AlsoDo &also)
{
    ReceiptRequest req;
    req.businessKey = key;
    req.syType = syType;
    // An empty title falls back to the purchase-payment or sales-collection caption.
    req.title = title.isEmpty() ? (payment ? QStringLiteral("采购付款") : QStringLiteral("销售收款")) : title;
    req.numberKind = payment ? CashJournal::PurchaseNumber : CashJournal::SaleNumber;
    // A zero preset leaves the request's preset unset.
    if (!preset.isZero()) req.preset = preset;
    std::optional<Owed> o;
    if (key > 0) {
        try {
            // Payments look up the balance among types 0 and 1, collections among types 2 and 3;
            // no match leaves the business details empty.
            o = owed(appDatabase(), key, payment ? QVector<int>{0, 1} : QVector<int>{2, 3});
        } catch (const std::exception &e) {
            ReportError(e, kUnit, QStringLiteral("FormShow"), req.title);
            return false;
        }
        if (o) req.business = CashJournal::BusinessInfo{o->number, o->customCode, o->clientName, o->departId};
    }
    // Runs inside the journal entry's transaction. `also` goes first, with a record that carries
    // only the key, then the amount is added to the document; an over-collection throws and so
    // undoes the marking as well.
    req.change.before = [also, key](const Database &d, CashJournal::JournalEntry &e) {
        if (also && key > 0) {
            Record doc(&Stock::storeGoodsInOut());
            doc.setValue(QStringLiteral("InOutRecnum"), key);
            also(d, doc);
        }
        if (key > 0 && e.amount) addCollected(d, key, *e.amount);
        e.clientId = 0;
    };
    std::unique_ptr<TFrmEntryDialog> dlg;
    if (payment) dlg = std::make_unique<TFrmFinFkInfo>(req, parent);
    else dlg = std::make_unique<TFrmFinSyInfo>(req, parent);
    dlg->setWindowTitle(req.title);
    if (o && preset.isZero()) {
        // Without a preset, the amount field starts at the balance still owed.
        if (auto *amount = dlg->field<TMoneyEdit>("SumMoneys")) amount->setValue(o->amount, dec());
    }
    dlg->exec();
    // Reports whether the entry was saved.
    return dlg->result().saved;
}

bool CollectSale(qint64 key, int syType, const QString &title, const Money &preset, QWidget *parent, const AlsoDo &also)
{
    return takeMoney(false, key, syType, title, preset, parent, also);
}

bool PaySupplier(qint64 key, int syType, const QString &title, const Money &preset, QWidget *parent, const AlsoDo &also)
{
    return takeMoney(true, key, syType, title, preset, parent, also);
}

void registerTradeScreens()
{
    // The query screen opens documents for editing and routes money by type: types up to
    // PurchaseReturn pay, the rest collect.
    TFrmGoodsCodeInoutChaXun::setDocumentOpeners(
        [](int type, qint64 key, QWidget *parent) {
            if (type == Stock::Transfer) {
                // By the transfer's number: the open out row of that number.
                const QString number = Sql::scalar(appDatabase(), QStringLiteral("SELECT InOutNo FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {key}).toString();
                OpenTransfer(number.trimmed(), true, true, parent);
            } else OpenLineDocument(type, key, true, 0, parent);
        },
        [](int type, qint64 key, QWidget *parent) {
            if (type <= Stock::PurchaseReturn) PaySupplier(key, 11, {}, {}, parent);
            else CollectSale(key, 12, {}, {}, parent);
        });
    for (int t : {int(Stock::PurchaseReceipt), int(Stock::PurchaseReturn), int(Stock::Sale), int(Stock::SaleReturn), int(Stock::Transfer)}) {
        const auto &kind = Trade::lineDocumentKind(t);
        const int right = t == Stock::Sale            ? 800100
                          : t == Stock::SaleReturn    ? 800200
                          : t == Stock::PurchaseReceipt ? 800300
                          : t == Stock::PurchaseReturn  ? 800400
                                                        : 800500;
        // Each kind becomes a tab screen in list mode, guarded by its own right number.
        ScreenRegistry::instance().add({kind.className, kind.caption, right, ScreenKind::Tab,
                                        [t](QWidget *parent) -> QWidget * { return new LineDocumentWindow(Trade::lineDocumentKind(t), -1, false, 0, parent); }});
    }
}
