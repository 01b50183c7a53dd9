#include "UpdatesFixture.h"

#include <QTest>

#include "TestMain.h"

using namespace updtest;
using yq::CallChain;
using yq::MatchedRows;
using yq::StartResult;

class TestStockUpload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fullModeThreeRows()
    {
        Fixture f;
        const QList<qint64> ids = f.addThree();
        yq::StockUpload &upload = f.updates->stockUpload();
        // What the list shows when each later request goes out.
        QList<int> checkedAtSend;
        QStringList firstRowAtSend;
        connect(&upload, &CallChain::requestSent, this, [&] {
            checkedAtSend << f.view->store.checkedCount();
            firstRowAtSend << f.view->store.text(0, MatchedRows::Quantity);
        });

        QCOMPARE(f.run(upload, [&] { return upload.start(); }), CallChain::EndReason::Completed);

        QCOMPARE(f.prompter.texts().first(), QStringLiteral("是否要上传更新目标店铺的宝贝库存数量?"));
        const auto calls = f.requests(QStringLiteral("taobao.item.quantity.update"));
        QCOMPARE(calls.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(calls[i].param(QStringLiteral("type")), QStringLiteral("1"));
            QCOMPARE(calls[i].param(QStringLiteral("num_iid")), QString::number(600 + i));
            QCOMPARE(calls[i].param(QStringLiteral("sku_id")), QString::number(6000 + i));
            QCOMPARE(calls[i].param(QStringLiteral("quantity")), QString::number(i + 7));
            QCOMPARE(f.skuQuantity(QString::number(600 + i), QString::number(6000 + i)), i + 7);
            QCOMPARE(f.objectValue(ids[i], QStringLiteral("num")).toInt(), i + 7);
        }
        QCOMPARE(checkedAtSend, (QList<int>{3, 2, 1}));
        QCOMPARE(firstRowAtSend, (QStringList{"1", "7", "7"}));
        QCOMPARE(f.panel2.captions,
                 (QStringList{QStringLiteral("店铺:shop1\r\n正在上传最新库存...(0%)"),
                              QStringLiteral("正在上传最新库存数量到目标店铺...(33%)"),
                              QStringLiteral("正在上传最新库存数量到目标店铺...(67%)"), QStringLiteral("上传完成.")}));
        QVERIFY(!f.panel2.visible);
        QCOMPARE(f.lastRun(), upload.startTime());
        QVERIFY(QDateTime::fromString(f.lastRun(), QStringLiteral("yyyy/MM/dd HH:mm:ss")).isValid());
        QCOMPARE(f.view->reloads, 1);
        QCOMPARE(f.view->quotaRefreshes, 1);
        // The reload shows the rows equal now, unchecked.
        QCOMPARE(f.view->store.rowCount(), 3);
        QCOMPARE(f.view->store.checkedCount(), 0);
    }

    void incrementAddsAndClearsMark()
    {
        Fixture f;
        f.view->settings.updateMode = yq::StockUpdateMode::Increment;
        const qint64 id = f.add({QStringLiteral("700"), QStringLiteral("7001"), QStringLiteral("1:1"), 5, -2});
        f.view->load();
        QVERIFY(f.view->store.isChecked(0)); // bcheck 1

        QCOMPARE(f.run(f.updates->stockUpload(), [&] { return f.updates->stockUpload().start(); }),
                 CallChain::EndReason::Completed);

        const auto calls = f.requests(QStringLiteral("taobao.item.quantity.update"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].param(QStringLiteral("quantity")), QStringLiteral("-2"));
        QCOMPARE(calls[0].param(QStringLiteral("type")), QStringLiteral("2"));
        QCOMPARE(f.skuQuantity(QStringLiteral("700"), QStringLiteral("7001")), 3);
        QCOMPARE(f.objectValue(id, QStringLiteral("num")).toInt(), 3);
        QCOMPARE(f.objectValue(id, QStringLiteral("bcheck")).toInt(), 0);
        QCOMPARE(f.view->changed, (QList<int>{0, 0}));
        QCOMPARE(f.view->store.text(0, MatchedRows::Quantity), QStringLiteral("3"));
        QVERIFY(!f.view->store.isChecked(0));
    }

    void itemWithoutSku()
    {
        Fixture f;
        const qint64 id = f.add({QStringLiteral("800"), QString(), QString(), 2, 6});
        f.view->load();
        QCOMPARE(f.run(f.updates->stockUpload(), [&] { return f.updates->stockUpload().start(); }),
                 CallChain::EndReason::Completed);
        const auto calls = f.requests(QStringLiteral("taobao.item.quantity.update"));
        QCOMPARE(calls.size(), 1);
        QVERIFY(!calls[0].hasParam(QStringLiteral("sku_id")));
        QCOMPARE(f.shopItem(QStringLiteral("800")).num, 6);
        QCOMPARE(f.objectValue(id, QStringLiteral("num")).toInt(), 6);
    }

    // A refused second row with the retry option off: the first stays done,
    // the second and third stay checked for the next start, NM 2 and the view
    // are left alone.
    void errorOnSecondRow_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("retryOn");
        QTest::newRow("business error") << int(yq::sandbox::Fault::BusinessError) << true;
        QTest::newRow("platform error, retry off") << int(yq::sandbox::Fault::IspError) << false;
    }
    void errorOnSecondRow()
    {
        QFETCH(int, fault);
        QFETCH(bool, retryOn);
        Fixture f;
        yq::apiConfig().retryOn = retryOn;
        const QList<qint64> ids = f.addThree();
        yq::StockUpload &upload = f.updates->stockUpload();
        connect(&upload, &CallChain::requestSent, this, [&] {
            if (f.requests(QStringLiteral("taobao.item.quantity.update")).size() == 1)
                f.market.injectFault(yq::sandbox::Fault(fault), QStringLiteral("taobao.item.quantity.update"));
        });

        QCOMPARE(f.run(upload, [&] { return upload.start(); }), CallChain::EndReason::MarketError);

        QVERIFY(f.prompter.lastText().startsWith(QStringLiteral("上传库存失败.\r\n错误原因: Remote service error,")));
        QCOMPARE(f.prompter.shown().last().kind, yq::Prompter::Kind::Error);
        QCOMPARE(f.requests(QStringLiteral("taobao.item.quantity.update")).size(), 2);
        const MatchedRows &rows = f.view->store;
        QVERIFY(!rows.isChecked(0));
        QCOMPARE(rows.text(0, MatchedRows::Quantity), QStringLiteral("7"));
        QVERIFY(rows.isChecked(1));
        QVERIFY(rows.isChecked(2));
        QCOMPARE(f.objectValue(ids[0], QStringLiteral("num")).toInt(), 7);
        QCOMPARE(f.objectValue(ids[1], QStringLiteral("num")).toInt(), 2);
        QCOMPARE(f.skuQuantity(QStringLiteral("601"), QStringLiteral("6001")), 2);
        QCOMPARE(f.lastRun(), QStringLiteral("2000/01/01 00:00:00"));
        QCOMPARE(f.view->reloads, 0);
        QVERIFY(!f.panel2.visible);

        // Starting again resumes with the rows still checked.
        QCOMPARE(f.run(upload, [&] { return upload.start(); }), CallChain::EndReason::Completed);
        const auto calls = f.requests(QStringLiteral("taobao.item.quantity.update"));
        QCOMPARE(calls.size(), 4);
        QCOMPARE(calls[2].param(QStringLiteral("num_iid")), QStringLiteral("601"));
        QCOMPARE(f.skuQuantity(QStringLiteral("602"), QStringLiteral("6002")), 9);
    }

    void platformErrorIsRetried()
    {
        Fixture f;
        yq::apiConfig().retryOn = true;
        yq::Settings::instance().overrideValue(yq::kRetryCountdown, QStringLiteral("1"));
        f.addThree();
        f.market.injectFault(yq::sandbox::Fault::Limited, QStringLiteral("taobao.item.quantity.update"));
        f.market.injectFault(yq::sandbox::Fault::Refuse, QStringLiteral("taobao.item.quantity.update"));
        int transportErrors = 0;
        f.updates->planHooks().uploadTransportError = [&] { ++transportErrors; };
        yq::StockUpload &upload = f.updates->stockUpload();
        QCOMPARE(f.run(upload, [&] { return upload.start(); }), CallChain::EndReason::Completed);
        const auto calls = f.requests(QStringLiteral("taobao.item.quantity.update"));
        QCOMPARE(calls.size(), 5);
        QCOMPARE(calls[2].param(QStringLiteral("num_iid")), QStringLiteral("600"));
        QCOMPARE(transportErrors, 1);
        QCOMPARE(f.skuQuantity(QStringLiteral("600"), QStringLiteral("6000")), 7);
        QCOMPARE(f.prompter.texts().size(), 1); // the question only
    }

    void nothingChecked_data()
    {
        QTest::addColumn<bool>("planMode");
        QTest::newRow("by hand") << false;
        QTest::newRow("plan") << true;
    }
    void nothingChecked()
    {
        QFETCH(bool, planMode);
        Fixture f;
        f.add({QStringLiteral("600"), QStringLiteral("6000"), QStringLiteral("1:1"), 4, 4});
        f.view->load();
        int ruleC = 0;
        f.updates->planHooks().planMode = [&] { return planMode; };
        f.updates->planHooks().uploadFoundNothing = [&] { ++ruleC; };
        QCOMPARE(f.updates->stockUpload().start(), StartResult::NothingChecked);
        QCOMPARE(ruleC, 1);
        QCOMPARE(f.market.received().size(), 0);
        QCOMPARE(f.prompter.texts(), planMode ? QStringList()
                                              : QStringList{QStringLiteral("目标店铺没有勾选要更新新库存的宝贝.")});
    }

    void planModeAsksNothingAndContinues()
    {
        Fixture f;
        f.addThree();
        QStringList hints;
        int ruleB = 0;
        QString lastRunAtRuleB;
        yq::PlanHooks &plan = f.updates->planHooks();
        plan.planMode = [] { return true; };
        plan.uploadProgress = [&](const QString &caption) { hints << caption; };
        plan.uploadFinished = [&] {
            ++ruleB;
            lastRunAtRuleB = f.lastRun();
            QCOMPARE(f.view->reloads, 1);
        };
        yq::StockUpload &upload = f.updates->stockUpload();
        QCOMPARE(f.run(upload, [&] { return upload.start(); }), CallChain::EndReason::Completed);
        QVERIFY(f.prompter.texts().isEmpty());
        QCOMPARE(ruleB, 1);
        QCOMPARE(lastRunAtRuleB, upload.startTime());
        QCOMPARE(hints, (QStringList{yq::StockUpload::progressText(33), yq::StockUpload::progressText(67)}));
    }

    void declinedOrRefused()
    {
        Fixture f;
        f.addThree();
        f.prompter.answerNo();
        QCOMPARE(f.updates->stockUpload().start(), StartResult::Declined);
        f.panel1.visible = true;
        QCOMPARE(f.updates->stockUpload().start(), StartResult::Refused);
        QCOMPARE(f.market.received().size(), 0);
        QCOMPARE(f.prompter.texts().size(), 1);
    }
};

YQ_REGISTER_TEST(TestStockUpload)
#include "tst_stockupload.moc"
