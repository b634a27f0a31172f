/*
 * Builds and checks one line of a line document. The constructor lays out the goods number with
 * its picker, the condition combo(s), quantity, the kind's price inputs and remark, wires them,
 * and fills them from an existing line when one is given. lookUpGoods() resolves the typed number
 * into m_line's goods fields, suggests prices and sets m_found. readStock() then shows the
 * warehouse figures. take() validates the inputs in a fixed order and writes them into m_line, and
 * both save buttons close the dialog only when it succeeds.
 */
#include "trade/LineEntryDialog.h"

#include "core/CommonServices.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "stock/GoodsScreens.h"
#include "stock/StockLedger.h"
#include "core/ErrorLog.h"
#include "ui/FormStyle.h"
#include "ui/Messages.h"
#include "ui/MoneyEdit.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>

namespace {
// Returns nothing for blank or unparseable text, so callers can tell "not a number" apart from a
// real zero.
std::optional<Money> parsed(const QString &t)
{
    bool ok = false;
    const Money v = Money::parse(t.trimmed(), &ok);
    return ok && !t.trimmed().isEmpty() ? std::optional<Money>(v) : std::nullopt;
}
const QString kIntact = QStringLiteral("完好");
// Money's display precision, falling back to 2 places when MoneyDecimals is zero or negative.
int decimals() { return MoneyDecimals > 0 ? MoneyDecimals : 2; }
}

LineEntryDialog::LineEntryDialog(const Trade::LineDocumentKind &kind, qint64 storeId, const std::optional<Trade::GridLine> &line,
                                 QWidget *parent, qint64 inStoreId)
    : QDialog(parent), m_kind(kind), m_storeId(storeId), m_inStoreId(inStoreId)
{
    setObjectName(kind.lineClass);
    setWindowTitle(kind.lineCaption + (line ? QStringLiteral("修改") : QStringLiteral("添加")));
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    int row = 0;
    // Puts a caption and its input side by side on the next grid row and advances the shared row
    // counter.
    auto pair = [&](const QString &caption, QWidget *w) {
        grid->addWidget(inputLabel(caption, w, this), row, 0);
        grid->addWidget(w, row++, 1);
    };
    goodsNumber = namedLineEdit(this, QStringLiteral("SelfCode"), 30);
    auto *pick = namedButton(this, QStringLiteral("btnSelectGoods"), QStringLiteral("..."));
    pick->setAccessibleName(QStringLiteral("选择商品"));
    auto *goodsRow = new QWidget(this);
    auto *gl = new QHBoxLayout(goodsRow);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->addWidget(goodsNumber);
    gl->addWidget(pick);
    grid->addWidget(inputLabel(QStringLiteral("商品编号"), goodsNumber, this), row, 0);
    grid->addWidget(goodsRow, row++, 1);
    // Only the OutAndIn price pair has the in-side inputs (inState and inPrice); every later "if
    // (inState)" or "if (inPrice)" relies on this.
    const bool transfer = kind.prices == Trade::PricePair::OutAndIn;
    auto stateCombo = [&](const QString &name, const QString &caption) {
        auto *c = new QComboBox(this);
        c->setObjectName(name);
        c->addItems({kIntact, QStringLiteral("破损"), QStringLiteral("其他")});
        // A kind with fixedIntact shows the combo but locks it, and take() stores "完好" whatever it
        // shows.
        c->setEnabled(!kind.fixedIntact);
        pair(caption, c);
        return c;
    };
    state = stateCombo(QStringLiteral("GoodsState"), transfer ? QStringLiteral("出库状态") : QStringLiteral("商品状态"));
    if (transfer) inState = stateCombo(QStringLiteral("InGoodsState"), QStringLiteral("入库状态"));
    quantity = namedLineEdit(this, QStringLiteral("Amount"), 20);
    pair(QStringLiteral("商品数量"), quantity);
    price = new TMoneyEdit(QStringLiteral("SalePrice"), transfer ? QStringLiteral("出库单价") : QStringLiteral("商品单价"), this);
    pair(price->caption(), price);
    // Only the list/discount/price kinds get listPrice and discount. The three are kept consistent
    // in both directions by the handlers below.
    if (kind.prices == Trade::PricePair::ListDiscountPrice) {
        listPrice = new TMoneyEdit(QStringLiteral("OldSalePrice"), QStringLiteral("原    价"), this);
        pair(QStringLiteral("原    价"), listPrice);
        discount = namedLineEdit(this, QStringLiteral("Discount"), 12);
        discount->setText(QStringLiteral("1"));
        pair(QStringLiteral("折    扣"), discount);
        connect(price, &QLineEdit::editingFinished, this, [this] {
            const auto p = price->value(), l = listPrice->value();
            // Editing the price recomputes the discount as price divided by list price to 4
            // places, for example 8 over 10 gives 0.8000. A missing or zero list price resets the
            // discount to 1 instead of dividing.
            discount->setText(p && l && !l->isZero() ? p->dividedBy(*l).toString(4) : QStringLiteral("1"));
        });
        auto reprice = [this] {
            const auto l = listPrice->value();
            const std::optional<Money> d = parsed(discount->text());
            // The list price times the discount, rounded to 4 places and shown with the money
            // precision, for example 10 × 0.85 = 8.5. When either is missing, the list price text
            // is copied unchanged into the price.
            if (l && d) price->setValue((*l * *d).rounded(4), decimals());
            else price->setText(listPrice->text());
        };
        connect(listPrice, &QLineEdit::textEdited, this, reprice);
        connect(discount, &QLineEdit::editingFinished, this, reprice);
    }
    if (transfer) {
        inPrice = new TMoneyEdit(QStringLiteral("InSalePrice"), QStringLiteral("入库单价"), this);
        pair(QStringLiteral("入库单价"), inPrice);
    }
    notes = namedLineEdit(this, QStringLiteral("Notes"), 200);
    pair(QStringLiteral("说明"), notes);
    goodsInfo = new QLabel(this);
    goodsInfo->setObjectName(QStringLiteral("lblGoods"));
    stockInfo = new QLabel(this);
    stockInfo->setObjectName(QStringLiteral("lblStock"));
    grid->addWidget(goodsInfo, row++, 0, 1, 2);
    grid->addWidget(stockInfo, row++, 0, 1, 2);
    for (auto *w : {price, listPrice, inPrice})
        if (w) w->setAllowNegative(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *bSave = namedButton(this, QStringLiteral("btnSaveClose"), QStringLiteral("保存|关闭"));
    auto *bNext = namedButton(this, QStringLiteral("btnSaveNew"), QStringLiteral("保存|新添"));
    auto *bClose = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    for (auto *b : {bSave, bNext, bClose}) buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(bSave, &QPushButton::clicked, this, [this] {
        if (take()) accept();
    });
    // "保存|新添": the caller takes the line and opens the entry again.
    connect(bNext, &QPushButton::clicked, this, [this] {
        // Result code 2 is neither Accepted nor Rejected, which lets the caller tell "save and add
        // another" apart from "save and close".
        if (take()) done(2);
    });
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(pick, &QPushButton::clicked, this, [this] {
        const QString code = SelectGoods(this);
        if (code.isEmpty()) return;
        goodsNumber->setText(code);
        lookUpGoods();
    });
    connect(goodsNumber, &QLineEdit::editingFinished, this, [this] {
        // Re-running the lookup when the code hasn't changed since the last successful one would
        // overwrite the prices the operator already adjusted, so it only runs on a new code.
        if (!goodsNumber->text().trimmed().isEmpty() && goodsNumber->text().trimmed() != m_line.selfCode) lookUpGoods();
    });
    connect(state, &QComboBox::currentTextChanged, this, [this] { readStock(); });
    if (inState) connect(inState, &QComboBox::currentTextChanged, this, [this] { readStock(); });

    // Editing an existing line: the goods count as found without a lookup, so the stored prices
    // are kept rather than replaced by suggestions.
    if (line) {
        m_line = *line;
        m_found = true;
        goodsNumber->setText(line->selfCode);
        state->setCurrentText(line->line.goodsState);
        if (inState) inState->setCurrentText(line->inGoodsState);
        // The stored amount carries the kind's sign, so it is multiplied back for display. With
        // sign -1 a stored -5 shows as 5, and take() reverses this.
        quantity->setText((line->line.amount * qint64(kind.sign)).toPlainString());
        price->setValue(line->line.salePrice, decimals());
        if (listPrice && line->line.oldSalePrice.isValid()) listPrice->setValue(Money::fromVariant(line->line.oldSalePrice), decimals());
        if (discount && line->line.discount.isValid()) discount->setText(Money::fromVariant(line->line.discount).toString(4));
        if (inPrice) inPrice->setValue(line->inSalePrice, decimals());
        notes->setText(line->line.notes);
        goodsInfo->setText(line->goodsName + QLatin1Char(' ') + line->model);
        readStock();
    }
    InitFormStyle(this);
}

bool LineEntryDialog::lookUpGoods()
{
    const QString code = goodsNumber->text().trimmed();
    QVector<QSqlRecord> rows;
    try {
        // Goods with bit 1 of GoodsFlag set are excluded from the lookup.
        rows = Sql::rows(appDatabase(), QStringLiteral("SELECT GoodsCode, SelfCode, GoodsName, Model, Style, Unit, ChucangCode, BuyPrice, SalePrice "
                                                       "FROM GoodsInfoList WHERE (COALESCE(GoodsFlag, 0) & 1) = 0 AND SelfCode = ?"),
                         {code});
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("LineEntryDialog"), QStringLiteral("edtSelfCodeExit"), QStringLiteral("读取商品"));
        return false;
    }
    // Both an unknown code and a code matching more than one goods row are refused. m_found is
    // cleared, so take() also refuses until a valid lookup happens.
    if (rows.size() != 1) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("输入的商品编号错误!"), QMessageBox::Warning, this);
        goodsNumber->setFocus();
        goodsNumber->selectAll();
        m_found = false;
        return false;
    }
    const QSqlRecord &r = rows.first();
    m_line.line.goodsCode = r.value(0).toLongLong();
    m_line.selfCode = r.value(1).toString().trimmed();
    m_line.goodsName = r.value(2).toString().trimmed();
    m_line.model = r.value(3).toString().trimmed();
    m_line.style = r.value(4).toString().trimmed();
    m_line.unit = r.value(5).toString().trimmed();
    m_line.chucangCode = r.value(6).toString().trimmed();
    const Money buy = Money::fromVariant(r.value(7)), sale = Money::fromVariant(r.value(8));
    // List/discount kinds start from the goods' sale price and all other kinds from the buy price.
    // The discount restarts at 1, and a transfer's in price also starts at the buy price.
    const Money suggested = m_kind.prices == Trade::PricePair::ListDiscountPrice ? sale : buy;
    price->setValue(suggested, decimals());
    if (listPrice) listPrice->setValue(suggested, decimals());
    if (discount) discount->setText(QStringLiteral("1"));
    if (inPrice) inPrice->setValue(buy, decimals());
    goodsInfo->setText(QStringLiteral("%1 %2  销 售 价：%3  最新购价：%4").arg(m_line.goodsName, m_line.model, sale.toString(decimals()),
                                                                       buy.toString(decimals())));
    m_found = true;
    readStock();
    return true;
}

void LineEntryDialog::readStock()
{
    // No goods resolved yet, or no warehouse on the document: there is nothing to query, and the
    // label keeps its previous text.
    if (!m_found || m_storeId <= 0) return;
    try {
        const Database db = appDatabase();
        QString text = (inState ? QStringLiteral("出库库存：") : QStringLiteral("当前库存："))
                       + StockLedger::fn_StoreNumber_DQ(db, m_storeId, m_line.line.goodsCode, state->currentText()).toString(2);
        if (m_kind.showsOpenQuantity)
            text += QStringLiteral("  开单数：")
                    + StockLedger::fn_StoreNumber_KD(db, m_storeId, m_line.line.goodsCode, state->currentText(), 1).toString(2);
        // The in-warehouse figure is shown only for transfers, and only when a target warehouse
        // was passed in.
        if (inState && m_inStoreId > 0)
            text += QStringLiteral("  入库库存：")
                    + StockLedger::fn_StoreNumber_DQ(db, m_inStoreId, m_line.line.goodsCode, inState->currentText()).toString(2);
        stockInfo->setText(text);
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("LineEntryDialog"), QStringLiteral("cbStateChange"), QStringLiteral("读取库存"));
    }
}

bool LineEntryDialog::take()
{
    auto refuse = [this](const QString &text, QWidget *focus) {
        ShowMessage(QStringLiteral("系统提示"), text, QMessageBox::Warning, this);
        focus->setFocus();
        return false;
    };
    // Blank or invalid discount and list price are normalised first (to 1 and to the price text),
    // so the checks below only refuse values the operator actually mistyped.
    if (discount && !parsed(discount->text())) discount->setText(QStringLiteral("1"));
    if (listPrice && !listPrice->value()) listPrice->setText(price->text());
    // The number in the box must still be the one last looked up. A code typed in without a lookup
    // is refused even when it is a valid goods number.
    if (!m_found || goodsNumber->text().trimmed() != m_line.selfCode) return refuse(QStringLiteral("请选择商品！"), goodsNumber);
    const std::optional<Money> q = parsed(quantity->text());
    if (!q) return refuse(QStringLiteral("商品数量输入错误！"), quantity);
    if (q->isZero()) return refuse(QStringLiteral("商品数量不能为零！"), quantity);
    const bool transfer = m_kind.prices == Trade::PricePair::OutAndIn;
    const std::optional<Money> p = price->value();
    if (!p) return refuse(transfer ? QStringLiteral("出库单价输入错误！") : QStringLiteral("商品单价输入错误！"), price);
    // A zero price is allowed, but only after confirmation. Declining leaves the dialog open
    // without moving focus.
    if (p->isZero() && !AskConfirm(transfer ? QStringLiteral("出库单价为零,是否继续?") : QStringLiteral("商品单价为零,是否继续?"), this))
        return false;
    if (transfer) {
        const std::optional<Money> ip = inPrice->value();
        if (!ip) return refuse(QStringLiteral("入库单价输入错误！"), inPrice);
        if (ip->isZero() && !AskConfirm(QStringLiteral("入库单价为零,是否继续?"), this)) return false;
        // The prices are compared by their trimmed text, and the operator confirms any difference
        // before the line is kept.
        if (price->text().trimmed() != inPrice->text().trimmed() && !AskConfirm(QStringLiteral("出库单价和入库单价不一致,是否继续?"), this))
            return false;
        m_line.inSalePrice = *ip;
        m_line.inGoodsState = m_kind.fixedIntact ? kIntact : inState->currentText();
    }
    if (discount) {
        const std::optional<Money> d = parsed(discount->text());
        if (!d) return refuse(QStringLiteral("折扣输入错误！"), discount);
        const std::optional<Money> l = listPrice->value();
        if (!l) return refuse(QStringLiteral("原价输入错误！"), listPrice);
        m_line.line.discount = QVariant::fromValue(*d);
        m_line.line.oldSalePrice = QVariant::fromValue(*l);
    }
    // The quantity is stored with the kind's sign, for example 5 entered on a sign -1 kind is kept
    // as -5. Fields are written only after every check has passed.
    m_line.line.amount = *q * qint64(m_kind.sign);
    m_line.line.salePrice = *p;
    m_line.line.goodsState = m_kind.fixedIntact ? kIntact : state->currentText();
    m_line.line.notes = notes->text().trimmed();
    return true;
}
