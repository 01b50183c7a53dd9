/*
 * Runs the stock upload against a local marketplace and checks the requests it received, the
 * shop's quantities, the stored object values and the list the user sees. Checked rows leave the
 * list as one update request at a time; an accepted answer unchecks the row and writes its new
 * quantity back before the next request goes out. Each test builds its own Fixture, so shop,
 * stored values and list start from known figures. Modes, hooks, faults and signal handlers must
 * be in place before the send they are meant to affect, because run() comes back with the reason
 * the chain ended.
 */
#include "UpdatesFixture.h"

#include <QTest>

#include <utility>

#include "TestMain.h"

using namespace updtest;
using yq::CallChain;
using yq::MatchedRows;
using yq::StartResult;

// Qt Test calls the private slots by itself. A slot whose name ends in _data fills a table, and
// the slot of the same name without that ending then runs once for each row of it.
class TestStockUpload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows hold 1, 2 and 3 and are to become 7, 8 and 9. No mode is set here: the fixture
    // starts in full mode, which sends the target quantity itself with type 1.
    void fullModeThreeRows()
    {
        Fixture f;
        const QList<qint64> ids = f.addThree();
        yq::StockUpload &upload = f.updates->stockUpload();
        // What the list shows when each later request goes out.
        QList<int> checkedAtSend;
        QStringList firstRowAtSend;
        // Sampling at the send shows the order of the steps between two calls. If the row were
        // settled only at the end of the run, the samples would stay at 3 checked rows and the old
        // quantity.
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
        // One row fewer is checked at each send, so a row is unchecked after its own answer and
        // before the next call. Row 0 reads 1 at the first send and already 7 at the second.
        QCOMPARE(checkedAtSend, (QList<int>{3, 2, 1}));
        QCOMPARE(firstRowAtSend, (QStringList{QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("7")}));
        // The percentage is rows done out of rows checked at the start, rounded: 0 of 3 is 0%, 1
        // of 3 is 33%, 2 of 3 is 66.7 and shows as 67%. The closing text takes the place of a 100%
        // caption.
        QCOMPARE(f.panel2.captions,
                 (QStringList{QStringLiteral("店铺:shop1\r\n正在上传最新库存...(0%)"),
                              QStringLiteral("正在上传最新库存数量到目标店铺...(33%)"),
                              QStringLiteral("正在上传最新库存数量到目标店铺...(67%)"), QStringLiteral("上传完成.")}));
        QVERIFY(!f.panel2.visible);
        // The stored last run is the time the upload started, not the time it ended. The next
        // check fixes its text format, since a string in another format would give an invalid
        // QDateTime.
        QCOMPARE(f.lastRun(), upload.startTime());
        QVERIFY(QDateTime::fromString(f.lastRun(), QStringLiteral("yyyy/MM/dd HH:mm:ss")).isValid());
        // Reload and quota refresh belong to the completion of the run, so three rows still cause
        // one of each.
        QCOMPARE(f.view->reloads, 1);
        QCOMPARE(f.view->quotaRefreshes, 1);
        // The reload shows the rows equal now, unchecked.
        QCOMPARE(f.view->store.rowCount(), 3);
        QCOMPARE(f.view->store.checkedCount(), 0);
    }

    // The list is the work queue: what the user ticks or unticks while the
    // run goes on decides the next call, a row above the current one included.
    void ticksDuringTheRunAreHonoured()
    {
        Fixture f;
        f.addThree();
        // With row 0 unticked the first call goes to row 1, which puts row 0 above the current row
        // when it is ticked again.
        f.view->setChecked(0, false);
        yq::StockUpload &upload = f.updates->stockUpload();
        bool first = true;
        connect(&upload, &CallChain::requestSent, this, [&] {
            // std::exchange hands back the old value while storing false, so the ticks change
            // during the first send and later sends leave them alone.
            if (!std::exchange(first, false))
                return;
            f.view->setChecked(0, true);
            f.view->setChecked(2, false);
        });
        QCOMPARE(f.run(upload, [&] { return upload.start(); }), CallChain::EndReason::Completed);
        QStringList sent;
        for (const auto &call : f.requests(QStringLiteral("taobao.item.quantity.update")))
            sent << call.param(QStringLiteral("num_iid"));
        // Row 1 (601) goes first. By the time it is answered row 0 is ticked and row 2 is not, so
        // the search has to find 600 above it. A search that moved only downwards, or a list of
        // rows copied at the start, would fail here.
        QCOMPARE(sent, (QStringList{QStringLiteral("601"), QStringLiteral("600")}));
        // The shop still holds the 3 that row 2 began with, so the untick made during the run kept
        // its quantity from being sent.
        QCOMPARE(f.skuQuantity(QStringLiteral("602"), QStringLiteral("6002")), 3);
    }

    // In increment mode the new quantity is an amount to add. The row holds 5 with an amount of
    // -2, so shop, stored value and list must all end at 3.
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
        // The amount travels as it is, sign included, and type 2 tells the marketplace to add it.
        // Sending the sum 3 with this type would leave the shop at 8.
        QCOMPARE(calls[0].param(QStringLiteral("quantity")), QStringLiteral("-2"));
        QCOMPARE(calls[0].param(QStringLiteral("type")), QStringLiteral("2"));
        QCOMPARE(f.skuQuantity(QStringLiteral("700"), QStringLiteral("7001")), 3);
        QCOMPARE(f.objectValue(id, QStringLiteral("num")).toInt(), 3);
        // Clearing the stored mark matters more here than in full mode: a row that stayed marked
        // would be checked again on loading, and the next upload would add the same amount a
        // second time.
        QCOMPARE(f.objectValue(id, QStringLiteral("bcheck")).toInt(), 0);
        QCOMPARE(f.view->changed, (QList<int>{0, 0}));
        QCOMPARE(f.view->store.text(0, MatchedRows::Quantity), QStringLiteral("3"));
        QVERIFY(!f.view->store.isChecked(0));
    }

    // An increment of 0 is settled without a call and still counts in the percentage.
    void incrementOfZeroSendsNothing()
    {
        Fixture f;
        f.view->settings.updateMode = yq::StockUpdateMode::Increment;
        QList<qint64> ids;
        // Three rows of 5 with these amounts end at 9, 5 and 4. The 0 sits in the middle so that
        // the run has to step over it and still reach the last row.
        const QList<qint64> amounts{4, 0, -1};
        for (int i = 0; i < 3; ++i)
            ids << f.add(
                {QString::number(710 + i), QString::number(7100 + i), QStringLiteral("1:%1").arg(i), 5, amounts[i]});
        f.view->load();
        // The row with amount 0 is checked like the others after loading, so it is the upload that
        // settles it and not the load.
        QCOMPARE(f.view->store.checkedCount(), 3);

        QCOMPARE(f.run(QStringLiteral("upload")), CallChain::EndReason::Completed);

        const auto calls = f.requests(QStringLiteral("taobao.item.quantity.update"));
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].param(QStringLiteral("num_iid")), QStringLiteral("710"));
        QCOMPARE(calls[1].param(QStringLiteral("num_iid")), QStringLiteral("712"));
        QCOMPARE(f.skuQuantity(QStringLiteral("711"), QStringLiteral("7101")), 5);
        const QList<int> expected{9, 5, 4};
        // The row that was never sent is closed like the sent ones: its stored quantity stays 5
        // and its mark is cleared, so it does not come back in the next run.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.objectValue(ids[i], QStringLiteral("num")).toInt(), expected[i]);
            QCOMPARE(f.objectValue(ids[i], QStringLiteral("bcheck")).toInt(), 0);
        }
        // Two calls still give the steps of three rows: 33% after 710, then 67% once 711 is
        // settled without a call. Counting calls instead would show 50%.
        QCOMPARE(f.panel2.captions,
                 (QStringList{QStringLiteral("店铺:shop1\r\n正在上传最新库存...(0%)"),
                              QStringLiteral("正在上传最新库存数量到目标店铺...(33%)"),
                              QStringLiteral("正在上传最新库存数量到目标店铺...(67%)"), QStringLiteral("上传完成.")}));
        QCOMPARE(f.view->store.checkedCount(), 0);
    }

    void itemWithoutSku()
    {
        Fixture f;
        // Empty SKU ID and properties make this a row for the item as a whole. In the default full
        // mode its quantity goes from 2 to 6.
        const qint64 id = f.add({QStringLiteral("800"), QString(), QString(), 2, 6});
        f.view->load();
        QCOMPARE(f.run(f.updates->stockUpload(), [&] { return f.updates->stockUpload().start(); }),
                 CallChain::EndReason::Completed);
        const auto calls = f.requests(QStringLiteral("taobao.item.quantity.update"));
        QCOMPARE(calls.size(), 1);
        // The parameter has to be absent, not sent with an empty value. The quantity then lands on
        // the item itself, which is why the shop is read through shopItem and not skuQuantity.
        QVERIFY(!calls[0].hasParam(QStringLiteral("sku_id")));
        QCOMPARE(f.shopItem(QStringLiteral("800")).num, 6);
        QCOMPARE(f.objectValue(id, QStringLiteral("num")).toInt(), 6);
    }

    // A refused second row with the retry option off: the first stays done,
    // the second and third stay checked for the next start, NM 2 and the view
    // are left alone.
    void errorOnSecondRow_data()
    {
        // The fault travels as an int, a type Qt Test columns take without a metatype declaration,
        // and is cast back where it is injected.
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("retryOn");
        // A business error ends the run even with the retry option on. The platform error of the
        // next row ends it because the option is off; platformErrorIsRetried covers the same kind
        // of trouble with the option on.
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
        // At the first send no update has been received yet, so the count is 0 and the first row
        // passes. At the second send it is 1 and the fault is set for that call. In the resumed
        // run the count is already 2 or more, so no further fault is set.
        connect(&upload, &CallChain::requestSent, this, [&] {
            if (f.requests(QStringLiteral("taobao.item.quantity.update")).size() == 1)
                f.market.injectFault(yq::sandbox::Fault(fault), QStringLiteral("taobao.item.quantity.update"));
        });

        QCOMPARE(f.run(upload, [&] { return upload.start(); }), CallChain::EndReason::MarketError);

        QVERIFY(f.prompter.lastText().startsWith(QStringLiteral("上传库存失败.\r\n错误原因: Remote service error,")));
        QCOMPARE(f.prompter.shown().last().kind, yq::Prompter::Kind::Error);
        // 600 and the refused 601. A third request would mean that the refusal was retried or that
        // the run went on to 602.
        QCOMPARE(f.requests(QStringLiteral("taobao.item.quantity.update")).size(), 2);
        const MatchedRows &rows = f.view->store;
        QVERIFY(!rows.isChecked(0));
        QCOMPARE(rows.text(0, MatchedRows::Quantity), QStringLiteral("7"));
        QVERIFY(rows.isChecked(1));
        QVERIFY(rows.isChecked(2));
        QCOMPARE(f.objectValue(ids[0], QStringLiteral("num")).toInt(), 7);
        QCOMPARE(f.objectValue(ids[1], QStringLiteral("num")).toInt(), 2);
        QCOMPARE(f.skuQuantity(QStringLiteral("601"), QStringLiteral("6001")), 2);
        // This is the date the fixture starts with. A run that ends in an error must not move it,
        // or the stored time would claim an upload that did not complete.
        QCOMPARE(f.lastRun(), QStringLiteral("2000/01/01 00:00:00"));
        QCOMPARE(f.view->reloads, 0);
        QVERIFY(!f.panel2.visible);

        // Starting again resumes with the rows still checked.
        QCOMPARE(f.run(upload, [&] { return upload.start(); }), CallChain::EndReason::Completed);
        const auto calls = f.requests(QStringLiteral("taobao.item.quantity.update"));
        // The requests add up over both runs: 600 and the refused 601, then 601 again and 602.
        // Index 2 is therefore the first call of the second run, and 600 is not sent twice.
        QCOMPARE(calls.size(), 4);
        QCOMPARE(calls[2].param(QStringLiteral("num_iid")), QStringLiteral("601"));
        QCOMPARE(f.skuQuantity(QStringLiteral("602"), QStringLiteral("6002")), 9);
    }

    void platformErrorIsRetried()
    {
        Fixture f;
        yq::apiConfig().retryOn = true;
        // The countdown before a retry is cut to 1 to keep the wait short. It has to be set before
        // the run reaches its first retry.
        yq::Settings::instance().overrideValue(yq::kRetryCountdown, QStringLiteral("1"));
        f.addThree();
        // Each injected fault is used up by one request, in the order given. Row 600 is answered
        // with a limit error, then its connection is refused, and its third attempt succeeds.
        f.market.injectFault(yq::sandbox::Fault::Limited, QStringLiteral("taobao.item.quantity.update"));
        f.market.injectFault(yq::sandbox::Fault::Refuse, QStringLiteral("taobao.item.quantity.update"));
        int transportErrors = 0;
        // The hook counts transport failures. A limit error is an answer from the marketplace, so
        // of the two faults the refused connection alone raises the count.
        f.updates->planHooks().uploadTransportError = [&] { ++transportErrors; };
        yq::StockUpload &upload = f.updates->stockUpload();
        QCOMPARE(f.run(upload, [&] { return upload.start(); }), CallChain::EndReason::Completed);
        const auto calls = f.requests(QStringLiteral("taobao.item.quantity.update"));
        // Three attempts for 600 plus one each for 601 and 602. Index 2 is still 600, so the run
        // does not move on to another row between retries.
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
        // Held and new quantity are both 4, so loading leaves the row unchecked and the upload
        // finds no work.
        f.add({QStringLiteral("600"), QStringLiteral("6000"), QStringLiteral("1:1"), 4, 4});
        f.view->load();
        int ruleC = 0;
        f.updates->planHooks().planMode = [&] { return planMode; };
        f.updates->planHooks().uploadFoundNothing = [&] { ++ruleC; };
        // start() gives this result at once and no chain runs, so there is no end to wait for. The
        // hook is called in both modes; the mode decides just whether the user is told.
        QCOMPARE(f.updates->stockUpload().start(), StartResult::NothingChecked);
        QCOMPARE(ruleC, 1);
        QCOMPARE(f.market.received().size(), 0);
        QCOMPARE(f.prompter.texts(),
                 planMode ? QStringList() : QStringList{QStringLiteral("目标店铺没有勾选要更新新库存的宝贝.")});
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
        // The hook has to come last: a plan may go on to its next step from here, so the stored
        // time and the reload must already be done. Both are read inside the hook, since checks
        // after the run could not tell the order.
        plan.uploadFinished = [&] {
            ++ruleB;
            lastRunAtRuleB = f.lastRun();
            // A failing QCOMPARE inside a lambda leaves the lambda and not the test. The failure
            // is still recorded, and the count above it is already raised.
            QCOMPARE(f.view->reloads, 1);
        };
        yq::StockUpload &upload = f.updates->stockUpload();
        QCOMPARE(f.run(upload, [&] { return upload.start(); }), CallChain::EndReason::Completed);
        QVERIFY(f.prompter.texts().isEmpty());
        QCOMPARE(ruleB, 1);
        QCOMPARE(lastRunAtRuleB, upload.startTime());
        // The hook receives the steps between rows. The 0% caption at the start and the closing
        // text are not passed to it.
        QCOMPARE(hints, (QStringList{yq::StockUpload::progressText(33), yq::StockUpload::progressText(67)}));
    }

    // The increment's answer is lost, cut or replaced: the marketplace may
    // have added it already. The row's quantity is read back before anything
    // is sent again, so the shop gains the amount exactly once, and no layer
    // below resends the call by itself.
    void incrementAppliedOnceWhenTheAnswerIsLost_data()
    {
        // carriedOut says whether the marketplace adds the amount before the answer is lost, and
        // readBack names the method that must be used to find out. An empty skuId makes the row an
        // item without SKUs.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("skuId");
        QTest::addColumn<bool>("carriedOut");
        QTest::addColumn<QString>("readBack");
        const QString skus = QStringLiteral("taobao.item.skus.get");
        // An item without SKUs has no SKU row to read, so its quantity is read back from the item
        // through this method.
        const QString items = QStringLiteral("taobao.items.seller.list.get");
        QTest::newRow("applied, connection dropped")
            << int(yq::sandbox::Fault::ApplyThenDrop) << "7001" << true << skus;
        QTest::newRow("applied, item without SKUs") << int(yq::sandbox::Fault::ApplyThenDrop) << "" << true << items;
        QTest::newRow("applied, answer cut") << int(yq::sandbox::Fault::CutInSku) << "7001" << true << skus;
        QTest::newRow("applied, reset mid answer") << int(yq::sandbox::Fault::ResetMidAnswer) << "7001" << true << skus;
        QTest::newRow("proxy page") << int(yq::sandbox::Fault::HtmlPage) << "7001" << false << skus;
        QTest::newRow("refused, item without SKUs") << int(yq::sandbox::Fault::Refuse) << "" << false << items;
    }
    void incrementAppliedOnceWhenTheAnswerIsLost()
    {
        QFETCH(int, fault);
        QFETCH(QString, skuId);
        QFETCH(bool, carriedOut);
        QFETCH(QString, readBack);
        Fixture f;
        yq::Settings::instance().overrideValue(yq::kRetryCountdown, QStringLiteral("1"));
        f.view->settings.updateMode = yq::StockUpdateMode::Increment;
        const qint64 id =
            f.add({QStringLiteral("700"), skuId, skuId.isEmpty() ? QString() : QStringLiteral("1:1"), 5, 4});
        // A second row shows that the run goes on by itself once the first is cleared up.
        const qint64 next = f.add({QStringLiteral("701"), QStringLiteral("7011"), QStringLiteral("1:2"), 1, 2});
        f.view->load();
        f.market.injectFault(yq::sandbox::Fault(fault), QStringLiteral("taobao.item.quantity.update"));
        const auto shopQuantity = [&] {
            return skuId.isEmpty() ? f.shopItem(QStringLiteral("700")).num
                                   : f.skuQuantity(QStringLiteral("700"), skuId);
        };

        QCOMPARE(f.run(f.updates->stockUpload(), [&] { return f.updates->stockUpload().start(); }),
                 CallChain::EndReason::Completed);

        // 5 plus 4 in every case of the table. An amount added twice would give 13, and one given
        // up after the lost answer would leave 5 where the call was not carried out.
        QCOMPARE(shopQuantity(), 9);
        QStringList sent;
        // All received requests are listed, so an unexpected call of another method fails too. The
        // update names its item in num_iid and the read-backs in num_iids; the one not used adds
        // nothing to the text.
        for (const auto &r : f.market.received())
            sent << r.param(QStringLiteral("method")) + QLatin1Char(' ') + r.param(QStringLiteral("num_iid"))
                        + r.param(QStringLiteral("num_iids"));
        const QString update = QStringLiteral("taobao.item.quantity.update 700");
        QStringList expected{update, readBack + QStringLiteral(" 700")};
        // If the read-back shows 9 the amount has arrived and the run goes on to 701. If it still
        // shows 5 the call had no effect, and the same increment is sent once more.
        if (!carriedOut)
            expected << update;
        expected << QStringLiteral("taobao.item.quantity.update 701");
        QCOMPARE(sent, expected);
        QCOMPARE(f.objectValue(id, QStringLiteral("num")).toInt(), 9);
        QCOMPARE(f.objectValue(id, QStringLiteral("bcheck")).toInt(), 0);
        QCOMPARE(f.objectValue(next, QStringLiteral("num")).toInt(), 3);
        QCOMPARE(f.prompter.texts().size(), 1); // the question only
        QCOMPARE(f.view->store.checkedCount(), 0);
    }

    // The read-back shows neither the quantity before nor that plus the
    // amount: the shop's stock moved meanwhile. Nothing more is sent for the
    // row; it stays checked, the run goes on and names it at the end.
    void incrementLeftAloneWhenStockMoved()
    {
        Fixture f;
        yq::Settings::instance().overrideValue(yq::kRetryCountdown, QStringLiteral("1"));
        f.view->settings.updateMode = yq::StockUpdateMode::Increment;
        const qint64 moved = f.add({QStringLiteral("700"), QStringLiteral("7001"), QStringLiteral("1:1"), 5, 4});
        const qint64 next = f.add({QStringLiteral("701"), QStringLiteral("7011"), QStringLiteral("1:2"), 1, 2});
        f.view->load();
        f.market.injectFault(yq::sandbox::Fault::ApplyThenDrop, QStringLiteral("taobao.item.quantity.update"));
        // A buyer takes one piece while the call is on its way.
        connect(&f.market, &yq::sandbox::Marketplace::requestReceived, this,
                [&](const yq::sandbox::ReceivedRequest &r) {
                    if (r.param(QStringLiteral("method")) == QLatin1String("taobao.item.quantity.update")
                        && r.param(QStringLiteral("num_iid")) == QLatin1String("700"))
                        f.shopItem(QStringLiteral("700")).sku(QStringLiteral("7001"))->quantity -= 1;
                });

        QCOMPARE(f.run(f.updates->stockUpload(), [&] { return f.updates->stockUpload().start(); }),
                 CallChain::EndReason::Completed);

        // One call for 700 and one for 701. With 5 held and 4 sent the read-back would have to
        // show 5 or 9; it shows 8, which proves neither outcome, so sending again could add the
        // amount twice.
        QCOMPARE(f.requests(QStringLiteral("taobao.item.quantity.update")).size(), 2);
        QCOMPARE(f.requests(QStringLiteral("taobao.item.skus.get")).size(), 1);
        QCOMPARE(f.skuQuantity(QStringLiteral("700"), QStringLiteral("7001")), 8);
        // The stored row keeps its old quantity and its mark. Writing 9 would be wrong for the
        // shop, and clearing the mark would hide a row that the user has to decide on.
        QCOMPARE(f.objectValue(moved, QStringLiteral("num")).toInt(), 5);
        QCOMPARE(f.objectValue(moved, QStringLiteral("bcheck")).toInt(), 1);
        QCOMPARE(f.skuQuantity(QStringLiteral("701"), QStringLiteral("7011")), 3);
        QCOMPARE(f.objectValue(next, QStringLiteral("bcheck")).toInt(), 0);
        QCOMPARE(f.prompter.lastText(),
                 QString::fromUtf8(yq::kUploadUnsureHead) + QStringLiteral("\r\n商品数字ID 700 SKUID 7001"));
        QCOMPARE(f.prompter.shown().last().kind, yq::Prompter::Kind::Warning);
        // A row left in doubt does not make the run a failure: it ends as completed, with a
        // warning in place of an error, and the start time is stored as usual.
        QCOMPARE(f.lastRun(), f.updates->stockUpload().startTime());
        // Still checked after the completion's reload.
        QVERIFY(f.view->store.isChecked(f.rowOf(moved)));
        QVERIFY(!f.view->store.isChecked(f.rowOf(next)));
    }

    // The answer was lost and the read-backs fail until the run ends: the
    // next run reads back first instead of sending the increment again.
    void incrementStillInDoubtIsReadBackNextRun()
    {
        Fixture f;
        yq::Settings::instance().overrideValue(yq::kRetryCountdown, QStringLiteral("1"));
        f.view->settings.updateMode = yq::StockUpdateMode::Increment;
        const qint64 id = f.add({QStringLiteral("700"), QStringLiteral("7001"), QStringLiteral("1:1"), 5, 4});
        f.view->load();
        f.market.injectFault(yq::sandbox::Fault::ApplyThenDrop, QStringLiteral("taobao.item.quantity.update"));
        // Five failures match the number of read-backs a run makes before it gives up, so the
        // first run ends without learning whether the amount arrived. The sixth read-back, in the
        // second run, gets a real answer.
        f.market.injectFault(yq::sandbox::Fault::Http500, QStringLiteral("taobao.item.skus.get"), 5);
        yq::StockUpload &upload = f.updates->stockUpload();
        QCOMPARE(f.run(upload, [&] { return upload.start(); }), CallChain::EndReason::TransportError);
        QCOMPARE(f.prompter.lastText(), QString::fromUtf8(yq::kServerFailureText));
        QCOMPARE(f.requests(QStringLiteral("taobao.item.skus.get")).size(), 5);
        // The shop has added the amount although the run ended with an error. Sending the
        // increment again from here would give 13.
        QCOMPARE(f.skuQuantity(QStringLiteral("700"), QStringLiteral("7001")), 9);

        QCOMPARE(f.run(upload, [&] { return upload.start(); }), CallChain::EndReason::Completed);
        // Counts cover both runs. The update stays at one, and the single further read-back shows
        // 9, which is enough to close the row.
        QCOMPARE(f.requests(QStringLiteral("taobao.item.quantity.update")).size(), 1);
        QCOMPARE(f.requests(QStringLiteral("taobao.item.skus.get")).size(), 6);
        QCOMPARE(f.skuQuantity(QStringLiteral("700"), QStringLiteral("7001")), 9);
        QCOMPARE(f.objectValue(id, QStringLiteral("num")).toInt(), 9);
        QCOMPARE(f.objectValue(id, QStringLiteral("bcheck")).toInt(), 0);
    }

    // A full-mode call sets a value: after a lost answer it is simply sent again.
    void fullModeResendsAfterALostAnswer()
    {
        Fixture f;
        yq::Settings::instance().overrideValue(yq::kRetryCountdown, QStringLiteral("1"));
        const QList<qint64> ids = f.addThree();
        f.market.injectFault(yq::sandbox::Fault::ApplyThenDrop, QStringLiteral("taobao.item.quantity.update"));
        QCOMPARE(f.run(f.updates->stockUpload(), [&] { return f.updates->stockUpload().start(); }),
                 CallChain::EndReason::Completed);
        // Setting 7 twice leaves 7, so full mode needs no read-back before it repeats the call.
        QCOMPARE(f.requests(QStringLiteral("taobao.item.skus.get")).size(), 0);
        QCOMPARE(f.skuQuantity(QStringLiteral("600"), QStringLiteral("6000")), 7);
        QCOMPARE(f.objectValue(ids[0], QStringLiteral("num")).toInt(), 7);
        QCOMPARE(f.view->store.checkedCount(), 0);
    }

    // A 200 page that is not the method's answer is no success: the row is
    // not unchecked or written back, and the call is retried.
    void proxyPageIsNotSuccess()
    {
        Fixture f;
        yq::Settings::instance().overrideValue(yq::kRetryCountdown, QStringLiteral("1"));
        const QList<qint64> ids = f.addThree();
        f.market.injectFault(yq::sandbox::Fault::HtmlPage, QStringLiteral("taobao.item.quantity.update"));
        QList<bool> firstCheckedAtSend;
        yq::StockUpload &upload = f.updates->stockUpload();
        connect(&upload, &CallChain::requestSent, this, [&] { firstCheckedAtSend << f.view->store.isChecked(0); });
        QCOMPARE(f.run(upload, [&] { return upload.start(); }), CallChain::EndReason::Completed);
        QCOMPARE(f.requests(QStringLiteral("taobao.item.quantity.update")).size(), 4);
        // Row 0 is still checked at the second send, which is its own retry, and unchecked once
        // the real answer is in. Taking the page for a success would give true, false, false.
        QCOMPARE(firstCheckedAtSend, (QList<bool>{true, true, false, false}));
        // The panel counts down from the overridden value 1 to 0 before the call is repeated.
        QCOMPARE(f.panel2.retryTexts, (QStringList{QStringLiteral("重试 = 1"), QStringLiteral("重试 = 0")}));
        QCOMPARE(f.skuQuantity(QStringLiteral("600"), QStringLiteral("6000")), 7);
        QCOMPARE(f.objectValue(ids[0], QStringLiteral("num")).toInt(), 7);
    }

    // A new quantity that is not a whole number in range is never sent (and
    // never becomes 0): the run stops naming the row and the text.
    void refusesQuantityThatIsNotWhole_data()
    {
        QTest::addColumn<bool>("increment");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("range");
        const QString full = QStringLiteral("0 到 999999999");
        const QString plusMinus = QStringLiteral("-999999999 到 999999999");
        QTest::newRow("e-notation") << false << "9.22337203685478e+18" << full;
        QTest::newRow("letters") << false << "abc" << full;
        QTest::newRow("decimal") << false << "1.5" << full;
        // An empty or unreadable text converts to 0 with QString's number functions. Without a
        // check of the conversion such a row would empty the shop's stock.
        QTest::newRow("empty") << false << "" << full;
        QTest::newRow("negative, full mode") << false << "-3" << full;
        // One above the upper limit, as -1000000000 below is one under the lower limit for
        // increments.
        QTest::newRow("too large") << false << "1000000000" << full;
        // The text is judged, not its value: 2.0 equals a whole number but is refused because of
        // the decimal point.
        QTest::newRow("decimal, increment") << true << "2.0" << plusMinus;
        QTest::newRow("too small, increment") << true << "-1000000000" << plusMinus;
    }
    void refusesQuantityThatIsNotWhole()
    {
        QFETCH(bool, increment);
        QFETCH(QString, text);
        QFETCH(QString, range);
        Fixture f;
        if (increment)
            f.view->settings.updateMode = yq::StockUpdateMode::Increment;
        const QList<qint64> ids = f.addThree();
        // The text goes straight into the list, which is where the upload takes the quantity from.
        // The tick is then set again so that the row is sure to be in the queue.
        f.view->store.setText(1, MatchedRows::NewQuantity, text);
        f.view->store.setChecked(1, true);

        QCOMPARE(f.run(f.updates->stockUpload(), [&] { return f.updates->stockUpload().start(); }),
                 CallChain::EndReason::Stopped);

        QCOMPARE(f.prompter.lastText(),
                 QStringLiteral("上传库存失败.\r\n错误原因: 商品数字ID 601 SKUID 6001 的源数量 \"") + text
                     + QStringLiteral("\" 不是 ") + range + QStringLiteral(" 之间的整数,未上传."));
        const auto calls = f.requests(QStringLiteral("taobao.item.quantity.update"));
        // A quantity is checked when its row's turn comes, not for the whole list beforehand. Row
        // 600 has therefore been uploaded when 601 stops the run, and 602 is not reached.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].param(QStringLiteral("num_iid")), QStringLiteral("600"));
        QCOMPARE(f.skuQuantity(QStringLiteral("601"), QStringLiteral("6001")), 2);
        QCOMPARE(f.objectValue(ids[1], QStringLiteral("num")).toInt(), 2);
        QVERIFY(f.view->store.isChecked(1));
        QVERIFY(f.view->store.isChecked(2));
        QVERIFY(!f.panel2.visible);
        QCOMPARE(f.lastRun(), QStringLiteral("2000/01/01 00:00:00"));
    }

    void declinedOrRefused()
    {
        Fixture f;
        f.addThree();
        f.prompter.answerNo();
        QCOMPARE(f.updates->stockUpload().start(), StartResult::Declined);
        // A visible panel1 makes start() refuse before it asks anything. That is why the count of
        // questions below stays at 1, from the declined start.
        f.panel1.visible = true;
        QCOMPARE(f.updates->stockUpload().start(), StartResult::Refused);
        QCOMPARE(f.market.received().size(), 0);
        QCOMPARE(f.prompter.texts().size(), 1);
    }
};

// The moc file is included below because a class with Q_OBJECT is defined in this source file; its
// meta-object code needs the full class definition.
YQ_REGISTER_TEST(TestStockUpload)
#include "tst_stockupload.moc"
