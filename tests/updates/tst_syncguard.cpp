// The safety check before a stock upload against the local marketplace:
// each trigger stops the upload with its figures (nothing is sent unless the
// user goes on), a normal sync passes untouched, the share limit and the
// option itself.

#include "UpdatesFixture.h"

#include "updates/SyncGuard.h"
#include "updates/SyncOptions.h"

#include <QTest>

#include "TestMain.h"

using namespace updtest;
using yq::CallChain;
using yq::StartResult;

namespace {

// Wraps a reason in the full text of the warning. The tests compare the whole prompt, so a change
// to the wording has to be made here as well.
QString guardQuestion(const QString &reason)
{
    return QStringLiteral("同步前安全检查发现异常,已停止上传:\r\n") + reason
           + QStringLiteral("\r\n\r\n是否仍要继续上传?");
}

// Figures of a completed download that stored `stored` rows.
void recordDownload(yq::Database &db, const QString &stored, const QString &lost, const QString &failed)
{
    // The figures are stored as text under three separate parameters. Writing all three together
    // keeps a test from mixing its own figure with one it did not set.
    yq::StoreParameter(db, yq::nm::SourceStoredRows, stored, QString());
    yq::StoreParameter(db, yq::nm::SourceLostRows, lost, QString());
    yq::StoreParameter(db, yq::nm::SourceUnreadItems, failed, QString());
}

} // namespace

// The check sits inside start(), before the first request. A stopped upload therefore shows as a
// start result and not as the end of a run, and the tests either answer its question or make sure
// that it is not asked.
class TestSyncGuard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void triggerStopsTheUpload_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("lost");
        QTest::addColumn<QString>("failed");
        // The first four cases use 7, 8 and 9, which bring no quantity to 0, so the download
        // figures alone can set off the check.
        QTest::addColumn<QList<int>>("newQuantities"); // of three rows holding 1, 2, 3
        QTest::addColumn<QString>("reason");
        QTest::newRow("download stored nothing")
            << "0"
            << "0"
            << "0" << QList<int>{7, 8, 9} << QStringLiteral("最近一次下载源宝贝库存数据没有保存任何SKU.");
        // A stored count of -1 stands for a download that did not complete, which gets a different
        // reason from a completed one that stored 0.
        QTest::newRow("download did not complete")
            << "-1"
            << "0"
            << "0" << QList<int>{7, 8, 9} << QStringLiteral("最近一次下载源宝贝库存数据未完成.");
        QTest::newRow("download lost SKUs")
            << "40"
            << "2"
            << "0" << QList<int>{7, 8, 9} << QStringLiteral("最近一次下载源宝贝库存数据有 2 个SKU未能保存.");
        QTest::newRow("download could not read an answer")
            << "40"
            << "0"
            << "1" << QList<int>{7, 8, 9} << QStringLiteral("最近一次下载源宝贝库存数据有 1 个宝贝的返回数据无法读取.");
        // The download figures are in order here. 1 and 2 become 0 while 3 becomes 9, so 2 of 3 is
        // 66.7, shown as 67%, and above the limit of 30%.
        QTest::newRow("two of three SKUs to 0")
            << "40"
            << "0"
            << "0" << QList<int>{0, 0, 9}
            << QStringLiteral("本次上传将把 2 个SKU的库存由非零改为0,占已匹配的 3 个SKU的 67%,超过上限 30%.");
    }
    void triggerStopsTheUpload()
    {
        QFETCH(QString, stored);
        QFETCH(QString, lost);
        QFETCH(QString, failed);
        QFETCH(QList<int>, newQuantities);
        QFETCH(QString, reason);
        Fixture f;
        recordDownload(*f.db, stored, lost, failed);
        for (int i = 0; i < 3; ++i)
            f.add({QString::number(600 + i), QString::number(6000 + i), QStringLiteral("1627207:%1").arg(i), i + 1,
                   newQuantities[i]});
        f.view->load();
        // The answer is set up before start(), which asks the question while it runs.
        f.prompter.answerNo();

        QCOMPARE(f.updates->stockUpload().start(), StartResult::Guarded);

        // Comparing the whole list of prompts also shows that the usual upload question does not
        // follow once the user has said no.
        QCOMPARE(f.prompter.texts(), QStringList{guardQuestion(reason)});
        QCOMPARE(f.prompter.shown().first().kind, yq::Prompter::Kind::Warning);
        QCOMPARE(f.requests(QStringLiteral("taobao.item.quantity.update")).size(), 0);
        // Stopping leaves the queue as it was, so the user can start again with the same rows
        // checked.
        QCOMPARE(f.view->store.checkedCount(), 3);
        QVERIFY(!f.panel2.visible);
        QCOMPARE(f.lastRun(), QStringLiteral("2000/01/01 00:00:00"));
    }

    // Going on after the question uploads without asking the usual question.
    void userMayGoOn()
    {
        Fixture f;
        recordDownload(*f.db, QStringLiteral("40"), QStringLiteral("3"), QStringLiteral("0"));
        f.addThree();
        f.prompter.answerYes();

        QCOMPARE(f.run(f.updates->stockUpload(), [&] { return f.updates->stockUpload().start(); }),
                 CallChain::EndReason::Completed);

        // The warning takes the place of the usual question: a single yes is enough, and the three
        // rows are then uploaded.
        QCOMPARE(f.prompter.texts(),
                 QStringList{guardQuestion(QStringLiteral("最近一次下载源宝贝库存数据有 3 个SKU未能保存."))});
        QCOMPARE(f.requests(QStringLiteral("taobao.item.quantity.update")).size(), 3);
        QCOMPARE(f.skuQuantity(QStringLiteral("602"), QStringLiteral("6002")), 9);
    }

    // Nothing to find: the upload runs as without the check.
    void normalSyncPassesUntouched_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("zeroed"); // of ten rows holding 5
        QTest::addColumn<bool>("guardOn");
        // With no figures stored the check has nothing to object to. Missing figures must not be
        // read as 0 stored rows, or a first upload would be stopped.
        QTest::newRow("no download recorded yet") << QString() << 0 << true;
        QTest::newRow("complete download, no SKU to 0") << QStringLiteral("10") << 0 << true;
        // 3 of 10 is exactly 30%. The limit itself is allowed, and a share has to be above it to
        // stop the upload.
        QTest::newRow("3 of 10 to 0 is the limit") << QStringLiteral("10") << 3 << true;
        // Both a download of 0 rows and ten of ten quantities going to 0 would stop the upload;
        // with the option off neither does.
        QTest::newRow("option off") << QStringLiteral("0") << 10 << false;
    }
    void normalSyncPassesUntouched()
    {
        QFETCH(QString, stored);
        QFETCH(int, zeroed);
        QFETCH(bool, guardOn);
        Fixture f;
        if (!stored.isEmpty())
            recordDownload(*f.db, stored, QStringLiteral("0"), QStringLiteral("0"));
        yq::SyncOptions options;
        options.guard = guardOn;
        // The option is written to the database before start(), so the upload has to pick it up
        // from there.
        options.save(*f.db);
        // Rows not going to 0 change from 5 to 6. All ten differ from the shop and are checked,
        // which gives the ten requests counted below.
        for (int i = 0; i < 10; ++i)
            f.add({QString::number(700 + i), QString::number(7000 + i), QStringLiteral("1:%1").arg(i), 5,
                   i < zeroed ? 0 : 6});
        f.view->load();

        QCOMPARE(f.run(f.updates->stockUpload(), [&] { return f.updates->stockUpload().start(); }),
                 CallChain::EndReason::Completed);

        QCOMPARE(f.prompter.texts(), QStringList{QString::fromUtf8(yq::kUploadQuestion)});
        QVERIFY(f.updates->stockUpload().guardText().isEmpty());
        QCOMPARE(f.requests(QStringLiteral("taobao.item.quantity.update")).size(), 10);
        QCOMPARE(f.skuQuantity(QStringLiteral("700"), QStringLiteral("7000")), zeroed > 0 ? 0 : 6);
    }

    // The share counts every matched SKU, not only the rows the view shows
    // (the plan shows the differing rows only).
    void shareCountsEveryMatchedSku()
    {
        Fixture f;
        for (int i = 0; i < 10; ++i)
            f.add(
                {QString::number(700 + i), QString::number(7000 + i), QStringLiteral("1:%1").arg(i), 5, i < 3 ? 0 : 5});
        // The filter must be set before load() to take effect. Seven rows have 5 on both sides and
        // drop out, leaving the three that go to 0.
        f.view->settings.filter = yq::DisplayFilter::StockDiffers;
        f.view->load();
        QCOMPARE(f.view->store.rowCount(), 3);
        TestView *view = f.view.get();
        // Given the match settings, the check can count all ten matched SKUs: 3 of 10 is 30% and
        // passes. The lambda holds a plain pointer to the view, so the view has to outlive its use
        // by the upload.
        f.updates->stockUpload().setMatchSettings([view] { return view->settings; });

        QCOMPARE(f.run(f.updates->stockUpload(), [&] { return f.updates->stockUpload().start(); }),
                 CallChain::EndReason::Completed);
        QCOMPARE(f.prompter.texts(), QStringList{QString::fromUtf8(yq::kUploadQuestion)});
        QCOMPARE(f.requests(QStringLiteral("taobao.item.quantity.update")).size(), 3);

        // Without the count of all matched SKUs the three rows shown are 100%.
        Fixture g;
        for (int i = 0; i < 10; ++i)
            g.add(
                {QString::number(700 + i), QString::number(7000 + i), QStringLiteral("1:%1").arg(i), 5, i < 3 ? 0 : 5});
        g.view->settings.filter = yq::DisplayFilter::StockDiffers;
        g.view->load();
        g.prompter.answerNo();
        // The same rows without the settings: the check has just the three rows shown to count,
        // and 3 of 3 is above the limit.
        QCOMPARE(g.updates->stockUpload().start(), StartResult::Guarded);
    }

    void increments()
    {
        Fixture f;
        f.view->settings.updateMode = yq::StockUpdateMode::Increment;
        // 4 + -4 = 0 and 2 + -1 = 1: one of two to 0.
        f.add({QStringLiteral("800"), QStringLiteral("8001"), QStringLiteral("1:1"), 4, -4});
        f.add({QStringLiteral("801"), QStringLiteral("8011"), QStringLiteral("1:2"), 2, -1});
        f.view->load();
        // The same list counted in both modes. As amounts, -4 brings 4 to 0 and -1 leaves 1. As
        // target quantities -4 and -1 are not 0, so full mode counts none. Passing the wrong mode
        // would miss the zeroed SKU.
        QCOMPARE(yq::CountZeroing(f.view->store, yq::StockUpdateMode::Increment), 1);
        QCOMPARE(yq::CountZeroing(f.view->store, yq::StockUpdateMode::Full), 0);
        f.prompter.answerNo();
        QCOMPARE(f.updates->stockUpload().start(), StartResult::Guarded);
        QCOMPARE(f.prompter.texts(),
                 QStringList{guardQuestion(
                     QStringLiteral("本次上传将把 1 个SKU的库存由非零改为0,占已匹配的 2 个SKU的 50%,超过上限 30%."))});
    }
};

YQ_REGISTER_TEST(TestSyncGuard)
#include "tst_syncguard.moc"
