// One call per item: the checked SKU rows of one item go as one
// taobao.skus.quantity.update, answered rows are written back by Uniqid,
// a refused batch goes on SKU by SKU, a lost increment batch is read back
// before anything is resent, and the option turns it off.

#include "UpdatesFixture.h"

#include "updates/SyncOptions.h"

#include <QTest>

#include "TestMain.h"

using namespace updtest;
using yq::CallChain;
using yq::MatchedRows;

namespace {

// Item 900 with three SKUs (1, 2, 3 in the shop), item 901 with one SKU
// (4), item 902 without SKUs (5); the source values in `source`.
QList<qint64> addItems(Fixture &f, const QList<int> &source)
{
    QList<qint64> ids;
    for (int i = 0; i < 3; ++i)
        ids << f.add(
            {QStringLiteral("900"), QString::number(9000 + i), QStringLiteral("1627207:%1").arg(i), i + 1, source[i]});
    ids << f.add({QStringLiteral("901"), QStringLiteral("9010"), QStringLiteral("1627207:9"), 4, source[3]});
    ids << f.add({QStringLiteral("902"), QString(), QString(), 5, source[4]});
    f.view->load();
    return ids;
}

} // namespace

class TestBatchUpload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void oneCallPerItem_data()
    {
        QTest::addColumn<bool>("increment");
        QTest::addColumn<QList<int>>("source");
        QTest::addColumn<QString>("pairs");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("full") << false << QList<int>{7, 8, 9, 10, 11} << "9000:7;9001:8;9002:9"
                              << QList<int>{7, 8, 9, 10, 11};
        QTest::newRow("increment") << true << QList<int>{1, -1, 2, 3, -5} << "9000:1;9001:-1;9002:2"
                                   << QList<int>{2, 1, 5, 7, 0};
    }
    void oneCallPerItem()
    {
        QFETCH(bool, increment);
        QFETCH(QList<int>, source);
        QFETCH(QString, pairs);
        QFETCH(QList<int>, after);
        Fixture f;
        if (increment)
            f.view->settings.updateMode = yq::StockUpdateMode::Increment;
        const QList<qint64> ids = addItems(f, source);
        QCOMPARE(f.view->store.checkedCount(), 5);

        QCOMPARE(f.run(QStringLiteral("upload")), CallChain::EndReason::Completed);

        const auto batches = f.requests(QStringLiteral("taobao.skus.quantity.update"));
        QCOMPARE(batches.size(), 1);
        QCOMPARE(batches[0].param(QStringLiteral("num_iid")), QStringLiteral("900"));
        QCOMPARE(batches[0].param(QStringLiteral("skuid_quantities")), pairs);
        QCOMPARE(batches[0].param(QStringLiteral("type")), increment ? QStringLiteral("2") : QStringLiteral("1"));
        // The single SKU and the item without SKUs go as before.
        const auto singles = f.requests(QStringLiteral("taobao.item.quantity.update"));
        QCOMPARE(singles.size(), 2);
        QCOMPARE(singles[0].param(QStringLiteral("sku_id")), QStringLiteral("9010"));
        QVERIFY(!singles[1].hasParam(QStringLiteral("sku_id")));
        QCOMPARE(f.market.received().size(), 3);

        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.skuQuantity(QStringLiteral("900"), QString::number(9000 + i)), after[i]);
            QCOMPARE(f.objectValue(ids[i], QStringLiteral("num")).toInt(), after[i]);
        }
        QCOMPARE(f.skuQuantity(QStringLiteral("901"), QStringLiteral("9010")), after[3]);
        QCOMPARE(f.shopItem(QStringLiteral("902")).num, after[4]);
        QCOMPARE(f.objectValue(ids[4], QStringLiteral("num")).toInt(), after[4]);
        if (increment)
            QCOMPARE(f.db->scalar(QStringLiteral("select sum(bcheck) from TB_Object")).toInt(), 0);
        QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_SyncLog where Result='成功'")).toInt(), 5);
        // Percentages count rows: three rows with the first call.
        QCOMPARE(f.panel2.captions,
                 (QStringList{QStringLiteral("店铺:shop1\r\n正在上传最新库存...(0%)"),
                              QStringLiteral("正在上传最新库存数量到目标店铺...(60%)"),
                              QStringLiteral("正在上传最新库存数量到目标店铺...(80%)"), QStringLiteral("上传完成.")}));
        QCOMPARE(f.view->store.checkedCount(), 0);
    }

    // The shop refuses the batch (a SKU it no longer knows is not among
    // them here: the fault stands for any refusal): the item goes SKU by SKU.
    void refusedBatchGoesSkuBySku()
    {
        Fixture f;
        const QList<qint64> ids = addItems(f, {7, 8, 9, 10, 11});
        f.market.injectFault(yq::sandbox::Fault::BusinessError, QStringLiteral("taobao.skus.quantity.update"));

        QCOMPARE(f.run(QStringLiteral("upload")), CallChain::EndReason::Completed);

        QCOMPARE(f.requests(QStringLiteral("taobao.skus.quantity.update")).size(), 1);
        const auto singles = f.requests(QStringLiteral("taobao.item.quantity.update"));
        QCOMPARE(singles.size(), 5);
        QStringList skuIds;
        for (const auto &r : singles)
            skuIds << r.param(QStringLiteral("sku_id"));
        QCOMPARE(skuIds, (QStringList{QStringLiteral("9000"), QStringLiteral("9001"), QStringLiteral("9002"),
                                      QStringLiteral("9010"), QStringLiteral("")}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f.skuQuantity(QStringLiteral("900"), QString::number(9000 + i)), 7 + i);
        QCOMPARE(f.objectValue(ids[2], QStringLiteral("num")).toInt(), 9);
        QCOMPARE(f.prompter.texts(), QStringList{QString::fromUtf8(yq::kUploadQuestion)});
        // No refusal recorded for the batch; every SKU's own call is.
        QCOMPARE(f.db->scalar(QStringLiteral("select group_concat(Result) from TB_SyncLog")).toString(),
                 QStringLiteral("成功,成功,成功,成功,成功"));
    }

    // A batch of increments carried out but its answer lost: each SKU is
    // read back and found added, so nothing is added twice.
    void lostIncrementBatchIsReadBack()
    {
        Fixture f;
        f.view->settings.updateMode = yq::StockUpdateMode::Increment;
        const QList<qint64> ids = addItems(f, {1, -1, 2, 3, -5});
        f.market.injectFault(yq::sandbox::Fault::ApplyThenDrop, QStringLiteral("taobao.skus.quantity.update"));

        QCOMPARE(f.run(QStringLiteral("upload")), CallChain::EndReason::Completed);

        QCOMPARE(f.requests(QStringLiteral("taobao.skus.quantity.update")).size(), 1);
        QCOMPARE(f.requests(QStringLiteral("taobao.item.skus.get")).size(), 3);
        const QList<int> added{2, 1, 5};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.skuQuantity(QStringLiteral("900"), QString::number(9000 + i)), added[i]);
            QCOMPARE(f.objectValue(ids[i], QStringLiteral("num")).toInt(), added[i]);
        }
        QCOMPARE(f.requests(QStringLiteral("taobao.item.quantity.update")).size(), 2); // 901 and 902 only
        QCOMPARE(f.view->store.checkedCount(), 0);
    }

    void optionOffSendsSkuBySku()
    {
        Fixture f;
        yq::SyncOptions options;
        options.batchSkus = false;
        options.save(*f.db);
        addItems(f, {7, 8, 9, 10, 11});
        QCOMPARE(f.run(QStringLiteral("upload")), CallChain::EndReason::Completed);
        QCOMPARE(f.requests(QStringLiteral("taobao.skus.quantity.update")).size(), 0);
        QCOMPARE(f.requests(QStringLiteral("taobao.item.quantity.update")).size(), 5);
        QCOMPARE(f.skuQuantity(QStringLiteral("900"), QStringLiteral("9002")), 9);
    }

    void answerQuantities()
    {
        const QString answer = QStringLiteral(
            "<skus_quantity_update_response><item><modified>x</modified><num>9</num><num_iid>1</num_iid>"
            "<skus list=\"true\"><sku><modified>x</modified><quantity>4</quantity><sku_id>11</sku_id></sku>"
            "<sku><quantity>abc</quantity><sku_id>12</sku_id></sku>"
            "<sku><quantity>5</quantity><sku_id>13</sku_id></sku></skus></item></skus_quantity_update_response>");
        const QHash<QString, qint64> q = yq::AnswerSkuQuantities(answer);
        QCOMPARE(q.size(), 2);
        QCOMPARE(q.value(QStringLiteral("11")), 4);
        QCOMPARE(q.value(QStringLiteral("13")), 5);
    }
};

YQ_REGISTER_TEST(TestBatchUpload)
#include "tst_batchupload.moc"
