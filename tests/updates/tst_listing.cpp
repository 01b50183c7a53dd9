/*
 * Runs the listing and delisting commands against a sandbox market and checks that rows belonging
 * to one item are merged into a single call. Each test adds rows through the fixture, loads the
 * view, runs the command to its end and then compares the calls received, the shop's items, the
 * stored objects and the view. Both tests also note a row's state text at the moment a request is
 * sent, because a check made after the run could not tell when the row had changed.
 */
#include "UpdatesFixture.h"

#include <QTest>

#include "TestMain.h"

using namespace updtest;
using yq::CallChain;
using yq::MatchedRows;
using yq::sandbox::Fault;

class TestListing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The two cases mirror each other: the status one starts from is the status the other ends
    // with. stateText is what the view must show afterwards, and verb is spliced into the question
    // and the progress captions.
    void oneCallPerItem_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("stateText");
        QTest::addColumn<QString>("verb");
        QTest::newRow("listing") << "listing"
                                 << "instock"
                                 << "onsale"
                                 << "销售中"
                                 << "上架";
        QTest::newRow("delisting") << "delisting"
                                   << "onsale"
                                   << "instock"
                                   << "已下架"
                                   << "下架";
    }
    // Four rows of two items must give two calls, yet progress is counted in rows and the result
    // must reach all four rows.
    void oneCallPerItem()
    {
        QFETCH(QString, command);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, stateText);
        QFETCH(QString, verb);
        Fixture f;
        // Three SKU rows of item 920 (quantities 1, 2, 4), one row of item 921.
        QList<qint64> ids;
        // No smaller selection of 1, 2 and 4 adds up to 7, so the quantity checked below proves
        // that all three rows were summed.
        const QList<int> nums{1, 2, 4};
        for (int i = 0; i < 3; ++i) {
            Row r{QStringLiteral("920"), QString::number(9200 + i), QStringLiteral("1:%1").arg(i), nums[i], 0};
            r.state = before;
            ids << f.add(r);
        }
        Row other{QStringLiteral("921"), QString(), QString(), 5, 0};
        other.state = before;
        ids << f.add(other);
        f.view->load();
        // Loading leaves the four rows checked, so the run needs no separate selection step.
        QCOMPARE(f.view->store.checkedCount(), 4);
        QStringList stateOfFirstRowAtSend;
        // Row 2 is the third row of item 920, which sends no request of its own. The lambda adds
        // one entry per request, so the last entry shows that row as it stood when 921 was sent.
        connect(&f.chain(command), &CallChain::requestSent, this,
                [&] { stateOfFirstRowAtSend << f.view->store.text(2, MatchedRows::State); });

        QCOMPARE(f.run(command), CallChain::EndReason::Completed);

        QCOMPARE(f.prompter.texts(),
                 QStringList{QStringLiteral("是否要对目标店铺的勾选的宝贝执行商品") + verb + QStringLiteral("?")});
        const QString method = QStringLiteral("taobao.item.update.") + command;
        const auto calls = f.requests(method);
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].param(QStringLiteral("num_iid")), QStringLiteral("920"));
        QCOMPARE(calls[1].param(QStringLiteral("num_iid")), QStringLiteral("921"));
        // Listing has to say how many pieces go on sale: 1 + 2 + 4 = 7 for item 920 and 5 for item
        // 921. Delisting must leave the parameter out altogether.
        if (command == QLatin1String("listing")) {
            QCOMPARE(calls[0].param(QStringLiteral("num")), QStringLiteral("7"));
            QCOMPARE(calls[1].param(QStringLiteral("num")), QStringLiteral("5"));
        } else {
            QVERIFY(!calls[0].hasParam(QStringLiteral("num")));
        }
        // The later rows of item 920 took over its result before 921 was sent.
        QCOMPARE(stateOfFirstRowAtSend.last(), stateText);
        QCOMPARE(f.shopItem(QStringLiteral("920")).approveStatus, after);
        QCOMPARE(f.shopItem(QStringLiteral("921")).approveStatus, after);
        for (qint64 id : ids)
            QCOMPARE(f.objectValue(id, QStringLiteral("approve_status")).toString(), after);
        QCOMPARE(f.panel2.captions.first(),
                 QStringLiteral("店铺:shop1\r\n正在执行商品") + verb + QStringLiteral("...(0%)"));
        // Four rows make 25% each, and the merged rows advance the figure although they send
        // nothing. The closing caption stands where 100% would be.
        QCOMPARE(f.panel2.captions.mid(1),
                 (QStringList{QStringLiteral("正在执行商品") + verb + QStringLiteral("...(25%)"),
                              QStringLiteral("正在执行商品") + verb + QStringLiteral("...(50%)"),
                              QStringLiteral("正在执行商品") + verb + QStringLiteral("...(75%)"),
                              QStringLiteral("完成执行商品") + verb + QStringLiteral(".")}));
        // The recorded run time is the start of the chain, not its end.
        QCOMPARE(f.lastRun(), f.chain(command).startTime());
        // The view is reloaded once for the whole run, not once per item.
        QCOMPARE(f.view->reloads, 1);
        for (int row = 0; row < 4; ++row)
            QCOMPARE(f.view->store.text(row, MatchedRows::State), stateText);
    }

    // Items 930 (two rows) and 931; the call for 930 meets `fault`.
    void errorsAndSkipping_data()
    {
        // The enums travel through the table as int and are cast back in the test. Two calls mean
        // that 931 was still tried after 930 was refused; one call means the run stopped there.
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("calls");
        QTest::newRow("ordinary error skips the item with _IgnoreError")
            << int(Fault::BusinessError) << true << int(CallChain::EndReason::Completed) << 2;
        QTest::newRow("ordinary error ends without _IgnoreError")
            << int(Fault::BusinessError) << false << int(CallChain::EndReason::MarketError) << 1;
        QTest::newRow("isp. ends even with _IgnoreError")
            << int(Fault::IspError) << true << int(CallChain::EndReason::MarketError) << 1;
    }
    void errorsAndSkipping()
    {
        QFETCH(int, fault);
        QFETCH(bool, ignore);
        QFETCH(int, end);
        QFETCH(int, calls);
        Fixture f;
        f.view->ignore = ignore;
        const qint64 a1 = f.add({QStringLiteral("930"), QStringLiteral("9300"), QStringLiteral("1:0"), 1, 0});
        const qint64 a2 = f.add({QStringLiteral("930"), QStringLiteral("9301"), QStringLiteral("1:1"), 1, 0});
        const qint64 b = f.add({QStringLiteral("931"), QString(), QString(), 1, 0});
        f.view->load();
        f.market.injectFault(Fault(fault), QStringLiteral("taobao.item.update.delisting"));
        QStringList stateOfSecondRow;
        // Row 1 is the second row of item 930. Its text at the last send shows whether the refused
        // item was passed over unchanged.
        connect(&f.updates->delisting(), &CallChain::requestSent, this,
                [&] { stateOfSecondRow << f.view->store.text(1, MatchedRows::State); });

        QCOMPARE(f.run(QStringLiteral("delisting")), CallChain::EndReason(end));

        // The second row of 930 must not try the refused item again, so even the skipping case
        // makes two calls for three rows.
        QCOMPARE(f.requests(QStringLiteral("taobao.item.update.delisting")).size(), calls);
        // The refused item is not marked, neither its first row nor its second.
        QCOMPARE(f.shopItem(QStringLiteral("930")).approveStatus, QStringLiteral("onsale"));
        QCOMPARE(f.objectValue(a1, QStringLiteral("approve_status")).toString(), QStringLiteral("onsale"));
        QCOMPARE(f.objectValue(a2, QStringLiteral("approve_status")).toString(), QStringLiteral("onsale"));
        if (CallChain::EndReason(end) == CallChain::EndReason::Completed) {
            QCOMPARE(stateOfSecondRow.last(), QStringLiteral("销售中"));
            QCOMPARE(f.objectValue(b, QStringLiteral("approve_status")).toString(), QStringLiteral("instock"));
            QVERIFY(f.prompter.texts().size() == 1); // the question only
        } else {
            QVERIFY(
                f.prompter.lastText().startsWith(QStringLiteral("商品下架失败.\r\n错误原因: Remote service error,")));
            // A run that stops leaves all three rows checked, including the one for 931 that was
            // never sent.
            QCOMPARE(f.view->store.checkedCount(), 3);
            QCOMPARE(f.objectValue(b, QStringLiteral("approve_status")).toString(), QStringLiteral("onsale"));
        }
    }
};

YQ_REGISTER_TEST(TestListing)
#include "tst_listing.moc"
