#include "TestDb.h"

#include "core/DataModule.h"
#include "core/PagedQueryModel.h"
#include "finance/ApprovableScreens.h"

#include <QtTest>

// The lists open and query on the real schema; the edit windows carry the
// kind's caption.
class TestFinanceScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::homeDir(); }

    void listsQuery()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        std::unique_ptr<TApprovableList> lists[] = {std::make_unique<TFrmFyShenqing>(), std::make_unique<TFrmFyBaoxiao>(),
                                                    std::make_unique<TFrmShouRu>(), std::make_unique<TFrmFeiyong>()};
        for (auto &l : lists) {
            l->show();
            l->runQuery();
            QVERIFY2(l->model()->isOpen(), qPrintable(l->objectName()));
        }
        TApprovableEdit edit(Approvable::reimbursement());
        edit.openDocument({});
        QCOMPARE(edit.windowTitle(), QStringLiteral("费用报销添加"));
    }
};

QTEST_MAIN(TestFinanceScreens)
#include "tst_financescreens.moc"
