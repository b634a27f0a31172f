// The stock ledger on a shop-sized database: saving and auditing sales one
// after the other (the checks lock and read the balance rows), and the
// stock and movement queries over many goods and document lines, opened as
// their screens open them. Prints times; asserts nothing.
//
//   bench_stock [goods] [documents]     defaults 5000 and 2000 (SQLite)
#include "BenchMemory.h"
#include "core/PagedQueryModel.h"
#include "db/Schema.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "stock/StockDocuments.h"
#include "stock/StockQueries.h"
#include "stock/StockTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Non-numeric arguments read as 0, the same way as in the other benches.
    const int goods = argc > 1 ? QByteArray(argv[1]).toInt() : 5000;
    const int documents = argc > 2 ? QByteArray(argv[2]).toInt() : 2000;
    using namespace BenchMemory;

    QTemporaryDir dir;
    DbConfig lite;
    lite.sqliteFile = QDir(dir.path()).filePath(QStringLiteral("bench.db"));
    Database db = Database::open(lite, QStringLiteral("bench_stock"));
    Schema::create(db, QString());

    QElapsedTimer t;
    t.start();
    qint64 store = 0;
    {
        TransactionGuard tx(db);
        // Only the first store's ID is kept; every document below uses it, and the second store is
        // never referenced again.
        store = Sql::insertId(db, QStringLiteral("INSERT INTO YansecimaKf (TypeCode, TypeName, ZTFlags, TypeFlags) VALUES ('K1', '总库', 0, 2)"), {},
                              QStringLiteral("StoreID"));
        Sql::exec(db, QStringLiteral("INSERT INTO YansecimaKf (TypeCode, TypeName, ZTFlags, TypeFlags) VALUES ('K2', '门店库', 0, 2)"));
        // SelfCode is zero-padded to six digits, so good 42 becomes SP000042.
        for (int i = 1; i <= goods; ++i)
            Sql::exec(db, QStringLiteral("INSERT INTO GoodsInfoList (GoodsCode, SelfCode, GoodsName, BuyPrice) VALUES (?, ?, ?, 10)"),
                      {i, QStringLiteral("SP%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i)});
        tx.commit();
    }
    std::printf("%d goods in %lld ms\n", goods, t.restart());

    // One head record, naming the first store, serves the receipt and every sale.
    Record head(&Stock::storeGoodsInOut());
    head.setValue(QStringLiteral("StoreID"), store);
    QVector<StockDocuments::Line> receipt;
    // The receipt brings in quantity "documents" for each of the first 200 goods. The sales then
    // take 3 × documents units spread over those goods: with the defaults that is 6000 units, or
    // 30 per good against 2000 received.
    for (int i = 1; i <= qMin(goods, 200); ++i) {
        StockDocuments::Line l;
        l.goodsCode = i;
        l.amount = Money::fromInt(documents);
        l.salePrice = Money::fromInt(10);
        receipt << l;
    }
    const QVariant key = StockDocuments::save(db, Stock::PurchaseReceipt, std::nullopt, head, receipt, QStringLiteral("ADMIN")).key;
    StockDocuments::print(db, Stock::PurchaseReceipt, key, QStringLiteral("ADMIN"), true);
    std::printf("receipt of %lld lines saved and audited in %lld ms\n", qint64(receipt.size()), t.restart());

    StockDocuments::SaveOptions now;
    now.auditNow = true;
    for (int d = 0; d < documents; ++d) {
        QVector<StockDocuments::Line> lines;
        for (int j = 0; j < 3; ++j) {
            StockDocuments::Line l;
            // The sales cycle through the received goods. For example, d = 70 and j = 2 give (212
            // mod 200) + 1, which is good 13.
            l.goodsCode = 1 + (d * 3 + j) % qMin(goods, 200);
            l.amount = Money::fromInt(1);
            l.salePrice = Money::fromInt(30);
            lines << l;
        }
        StockDocuments::save(db, Stock::Sale, std::nullopt, head, lines, QStringLiteral("ADMIN"), now);
    }
    const qint64 saleMs = t.restart();
    // qMax(1, documents) keeps the average from dividing by zero when no sales are run.
    std::printf("%d sales of 3 lines saved, checked and audited in %lld ms (%.2f ms each)\n", documents, saleMs,
                double(saleMs) / qMax(1, documents));

    // The peak is reset and a new baseline taken after all writing is done, so the memory line
    // reflects only the queries.
    resetPeak();
    const long before = rssKb();
    // One model serves both queries; each setQuery call replaces the one before it.
    PagedQueryModel model(db);
    model.setColumns({{QStringLiteral("SelfCode"), QStringLiteral("商品编号"), 80}, {QStringLiteral("WHNumber"), QStringLiteral("数量"), 60, ColumnKind::Money}});
    const StockQueries::Built stock = StockQueries::stockQuery(db, {});
    model.setQuery(stock.sql, stock.binds, QStringLiteral("RowKey"), {{QStringLiteral("SelfCode"), Qt::AscendingOrder}});
    // Asks for one cell, so the timing includes the first read of data, as a screen showing its
    // first row would.
    model.data(model.index(0, 1));
    std::printf("stock query opened (%d rows) in %lld ms\n", model.rowCount(), t.restart());
    // The totals are computed over the same built query and binds as the grid.
    StockQueries::totals(db, stock, {QStringLiteral("WHNumber"), QStringLiteral("WHMoney")});
    std::printf("stock query totals in %lld ms\n", t.restart());
    const StockQueries::Built moves = StockQueries::movementQuery(db, {});
    model.setQuery(moves.sql, moves.binds, QStringLiteral("MXRecNum"), {{QStringLiteral("InOutDate"), Qt::DescendingOrder}});
    model.data(model.index(0, 1));
    std::printf("movement query opened (%d rows) in %lld ms\n", model.rowCount(), t.restart());
    StockQueries::SummaryFilter s;
    // The range is a single day, the current date on the database server.
    s.from = s.to = db.serverNow().date();
    const StockQueries::Built summary = StockQueries::movementSummary(db, s);
    // Wrapping the summary's SQL as a subquery and passing the same binds counts its rows on the
    // server, without bringing the rows themselves into the program.
    const int summaryRows =
        Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM (") + summary.sql + QStringLiteral(") t"), summary.binds).toInt();
    std::printf("movement summary: %d rows in %lld ms\n", summaryRows, t.restart());
    std::printf("resident memory +%ld kB (peak %ld kB)\n", rssKb() - before, peakKb());
    db.close();
    return 0;
}
