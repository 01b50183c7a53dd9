// The target download against the local marketplace with what real answers
// hold: rows that arrive pending for the increment upload, texts with
// control characters and HTML entities, an answer that cannot be read.

#include "../updates/UpdatesFixture.h"
#include "TargetFixture.h"

#include "store/Diagnostics.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"

#include "TestMain.h"

using namespace yq;
using namespace targettest;

namespace {

const QString kDone = QStringLiteral("完成\"使用目标店铺配置下载目标店铺宝贝列表\",请确认.");

// The fixture's items ticked, each entry with the item's outer id "O<i>",
// so both modes give rows keyed by outer id, colour and size.
void tickWithOuterIds(TargetFixture &f)
{
    f.tickAll();
    for (int i = 0; i < f.numIids.size(); ++i)
        f.db->prepare(QStringLiteral("update TB_URL set outer_id=? where num_iid=?"))
            .bindAll(QStringLiteral("O%1").arg(i), f.numIids.at(i))
            .exec();
}

} // namespace

class TestTargetAnswers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Diagnostics::instance().setSink({}); }

    // Every downloaded row is pending, so the increment upload adds each
    // source quantity exactly once; a new download makes them pending again.
    void incrementAddsEachSourceQuantityOnce_data()
    {
        QTest::addColumn<bool>("simpleSku");
        QTest::newRow("simple SKU") << true;
        QTest::newRow("full item") << false;
    }
    void incrementAddsEachSourceQuantityOnce()
    {
        QFETCH(bool, simpleSku);
        TargetFixture f(2); // SKUs black XL (3) and white L (4) each
        f.simpleSku = simpleSku;
        Settings::instance().overrideValue(kPaceUpdateMs, QStringLiteral("0"));
        tickWithOuterIds(f);
        for (int i = 0; i < 2; ++i)
            f.db->prepare(QStringLiteral("insert into TB_Source (outer_id, color, sku, num, price, approve_status) "
                                         "values (?1,'黑色','XL',?2,10,'onsale'), (?1,'白色','L',?3,10,'onsale')"))
                .bindAll(QStringLiteral("O%1").arg(i), qint64(5 + i), qint64(-1))
                .exec();

        QVERIFY(f.run());
        QCOMPARE(rowsOf(*f.db, QStringLiteral("select count(*), sum(bcheck) from TB_Object where UserID='myshop'")),
                 QStringList{QStringLiteral("4|4")});

        updtest::TestView view(*f.db);
        view.settings.account = QStringLiteral("myshop");
        view.settings.updateMode = StockUpdateMode::Increment;
        view.load();
        QCOMPARE(view.store.rowCount(), 4);
        QCOMPARE(view.store.checkedCount(), 4);

        MarketUpdates updates(f.host, *f.db, view);
        QSignalSpy ended(&updates.stockUpload(), &CallChain::ended);
        QCOMPARE(updates.stockUpload().start(), StartResult::Started);
        QVERIFY(ended.wait(TargetFixture::kWait));
        QCOMPARE(ended.first().first().value<CallChain::EndReason>(), CallChain::EndReason::Completed);

        QList<int> quantities;
        for (const QString &numIid : std::as_const(f.numIids))
            for (const sandbox::Sku &sku : f.market.shop(TargetFixture::seller()).item(numIid)->skus)
                quantities << sku.quantity;
        QCOMPARE(quantities, QList<int>({3 + 5, 4 - 1, 3 + 6, 4 - 1}));
        // SKUs sent, one by one or several of an item in one call.
        const auto sentSkus = [&f] {
            qsizetype n = f.requests(QStringLiteral("taobao.item.quantity.update")).size();
            for (const auto &r : f.requests(QStringLiteral("taobao.skus.quantity.update")))
                n += r.param(QStringLiteral("skuid_quantities")).split(QLatin1Char(';')).size();
            return n;
        };
        QCOMPARE(sentSkus(), 4);
        QCOMPARE(
            rowsOf(*f.db, QStringLiteral("select num, bcheck from TB_Object order by Uniqid")),
            QStringList({QStringLiteral("8|0"), QStringLiteral("3|0"), QStringLiteral("9|0"), QStringLiteral("3|0")}));

        // Sent once: nothing is ticked any more, a second upload sends nothing.
        view.load();
        QCOMPARE(view.store.checkedCount(), 0);
        f.prompter.clear();
        QCOMPARE(updates.stockUpload().start(), StartResult::NothingChecked);
        QCOMPARE(f.prompter.texts(), QStringList{QStringLiteral("目标店铺没有勾选要更新新库存的宝贝.")});
        QCOMPARE(sentSkus(), 4);

        // A new download replaces the rows with pending ones of the new quantities.
        QVERIFY(f.run());
        QCOMPARE(
            rowsOf(*f.db, QStringLiteral("select num, bcheck from TB_Object order by Uniqid")),
            QStringList({QStringLiteral("8|1"), QStringLiteral("3|1"), QStringLiteral("9|1"), QStringLiteral("3|1")}));
    }

    // A vertical tab, "&#11;" or "&nbsp;" in one item's texts costs nothing:
    // every row of every batch is stored and the run completes unremarked.
    void damagedTextsCostNothing_data()
    {
        QTest::addColumn<bool>("simpleSku");
        QTest::addColumn<QString>("row"); // title|color|sku of the damaged item's first row
        QTest::newRow("simple SKU") << true << QStringLiteral("T6200000000003|黑\u00A0色|XL");
        QTest::newRow("full item") << false << QStringLiteral("连衣裙\u00A0夏|黑\u00A0色|XL");
    }
    void damagedTextsCostNothing()
    {
        QFETCH(bool, simpleSku);
        QFETCH(QString, row);
        TargetFixture f(25);
        f.simpleSku = simpleSku;
        sandbox::Item &damaged = *f.market.shop(TargetFixture::seller()).item(TargetFixture::numIidOf(3));
        damaged.textsAsEntered = true;
        damaged.title = QStringLiteral("连衣裙\x0B&#11;&nbsp;夏");
        damaged.skus[0].propertiesName =
            QStringLiteral("1627207:28341:颜色分类:黑&nbsp;色&#x0B;\x0B;20509:28383:尺码:XL");
        f.tickAll();

        QVERIFY(f.run());

        QCOMPARE(f.objectRows(QStringLiteral("myshop")), 50);
        QCOMPARE(rowsOf(*f.db, QStringLiteral("select title, color, sku from TB_Object where num_iid='%1' "
                                              "order by Uniqid limit 1")
                                   .arg(TargetFixture::numIidOf(3))),
                 QStringList{row});
        QCOMPARE(f.prompter.lastText(), kDone);
    }

    // An answer that cannot be read costs its own batch, named in the
    // diagnostic pane and counted in the completion message; the run goes on.
    void unreadableAnswerCostsItsBatchOnly_data()
    {
        QTest::addColumn<bool>("simpleSku");
        QTest::newRow("simple SKU") << true;
        QTest::newRow("full item") << false;
    }
    void unreadableAnswerCostsItsBatchOnly()
    {
        QFETCH(bool, simpleSku);
        TargetFixture f(45);
        f.simpleSku = simpleSku;
        f.tickAll();
        QStringList pane;
        Diagnostics::instance().setSink([&pane](const QString &line) { pane << line; });
        int sent = 0;
        connect(&f.download, &CallChain::requestSent, &f.download, [&] {
            if (++sent == 2) // the request leaves at the next event loop run
                f.market.injectFault(sandbox::Fault::MisnestedXml, methodOf(simpleSku));
        });

        QVERIFY(f.run());

        QCOMPARE(f.batchesReceived(methodOf(simpleSku)).size(), 3);
        QCOMPARE(f.objectRows(QStringLiteral("myshop")), 50);
        QCOMPARE(rowsOf(*f.db, QStringLiteral("select count(*) from TB_Object where num_iid in (%1)")
                                   .arg(f.numIids.mid(20, 20).join(QLatin1Char(',')))),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(f.prompter.lastText(),
                 kDone + QStringLiteral("\r\n(有 20 个宝贝的数据无法读取,未能保存,详情见调试信息.)"));
        const QStringList named = pane.filter(QStringLiteral("未能保存的宝贝(20): "));
        QCOMPARE(named.size(), 1);
        QVERIFY2(named.first().startsWith(QStringLiteral("Error:XML: ")), qPrintable(named.first()));
        QVERIFY(named.first().endsWith(f.numIids.mid(20, 20).join(QStringLiteral(", "))));
        QVERIFY(!GetParameter(*f.db, nm::LastTargetRun).isEmpty());
    }
};

YQ_REGISTER_TEST(TestTargetAnswers)
#include "tst_targetanswers.moc"
