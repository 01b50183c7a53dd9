/*
 * Runs the price command against a sandbox market and checks which method each row uses, when the
 * item's own price travels with a SKU price, and how errors end or skip a run. Rows come either
 * straight from the fixture or from a real target download, so the rules are also tried on data as
 * the program stores it. In each test the view is loaded before rows are checked by index, and the
 * run's result is then compared in the calls, the shop and the stored objects.
 */
#include "UpdatesFixture.h"

#include "target/TargetDownload.h"

#include <QTest>

#include "TestMain.h"

using namespace updtest;
using yq::CallChain;
using yq::MatchedRows;
using yq::sandbox::Fault;

Q_DECLARE_METATYPE(QList<double>)

class TestPriceUpdate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One item; row 0 is sent with the new price 10.5. The other rows decide
    // whether item_price goes along and which price it carries.
    void methodAndItemPrice_data()
    {
        // The expected item_price follows from the other SKUs that have stock. With stock 3 and 2
        // at 10 and 10, another SKU still sells at 10, so 10 is sent. At 10 and 10.8 none does, so
        // the new 10.5 is sent. With stock 3, 0 and 2 at 10, 10 and 10.8, the empty SKU cannot
        // hold the price at 10, and 10.5 is sent again. A single stocked SKU sends no item_price.
        QTest::addColumn<bool>("withSku");
        QTest::addColumn<QList<int>>("nums");
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<QString>("itemPrice"); // empty: not sent
        QTest::newRow("item without SKUs") << false << QList<int>{3} << QList<double>{10} << QString();
        QTest::newRow("one SKU with stock") << true << QList<int>{3, 0} << QList<double>{10, 10} << QString();
        QTest::newRow("two with stock, same price")
            << true << QList<int>{3, 2} << QList<double>{10, 10} << QStringLiteral("10");
        QTest::newRow("two with stock, other price")
            << true << QList<int>{3, 2} << QList<double>{10, 10.8} << QStringLiteral("10.5");
        QTest::newRow("empty SKU counts for neither")
            << true << QList<int>{3, 0, 2} << QList<double>{10, 10, 10.8} << QStringLiteral("10.5");
    }
    // Only row 0 is checked, so exactly one call is due, while the unchecked rows still take part
    // in choosing item_price.
    void methodAndItemPrice()
    {
        QFETCH(bool, withSku);
        QFETCH(QList<int>, nums);
        QFETCH(QList<double>, prices);
        QFETCH(QString, itemPrice);
        Fixture f;
        QList<qint64> ids;
        // The last two values are the current and the new price. Rows after the first get the same
        // figure twice, so row 0 is the one with a price to change.
        for (int i = 0; i < nums.size(); ++i)
            ids << f.add({QStringLiteral("900"), withSku ? QString::number(9000 + i) : QString(),
                          withSku ? QStringLiteral("1627207:%1").arg(i) : QString(), nums[i], nums[i], prices[i],
                          i == 0 ? 10.5 : prices[i]});
        f.view->load();
        f.checkOnly({0});

        QCOMPARE(f.run(QStringLiteral("price")), CallChain::EndReason::Completed);

        QCOMPARE(f.prompter.texts(), QStringList{QString::fromUtf8(yq::kPriceQuestion)});
        const QString method =
            withSku ? QStringLiteral("taobao.item.sku.update") : QStringLiteral("taobao.item.price.update");
        const auto calls = f.requests(method);
        QCOMPARE(calls.size(), 1);
        // Counting what the market received under any method shows that no second call, for
        // instance one for the item price, went out beside the expected one.
        QCOMPARE(f.market.received().size(), 1);
        QCOMPARE(calls[0].param(QStringLiteral("num_iid")), QStringLiteral("900"));
        QCOMPARE(calls[0].param(QStringLiteral("price")), QStringLiteral("10.5"));
        // Presence is checked apart from the value, because an empty expectation means the
        // parameter is absent, not sent empty.
        QCOMPARE(calls[0].hasParam(QStringLiteral("item_price")), !itemPrice.isEmpty());
        QCOMPARE(calls[0].param(QStringLiteral("item_price")), itemPrice);
        if (withSku) {
            QCOMPARE(calls[0].param(QStringLiteral("properties")), QStringLiteral("1627207:0"));
            // The price is sent as 10.5, while the shop keeps it with two decimals.
            QCOMPARE(f.shopItem(QStringLiteral("900")).sku(QStringLiteral("9000"))->price, QStringLiteral("10.50"));
        } else {
            QCOMPARE(f.shopItem(QStringLiteral("900")).price, QStringLiteral("10.50"));
        }
        QCOMPARE(f.objectValue(ids[0], QStringLiteral("price")).toDouble(), 10.5);
        // Sending one row must not touch the stored prices of its siblings, even when item_price
        // was sent along.
        for (int i = 1; i < ids.size(); ++i)
            QCOMPARE(f.objectValue(ids[i], QStringLiteral("price")).toDouble(), prices[i]);
        QCOMPARE(f.panel2.captions.last(), QStringLiteral("完成执行商品更新价格."));
        QCOMPARE(f.lastRun(), f.updates->priceUpdate().startTime());
        QCOMPARE(f.view->reloads, 1);
        // The row is found again by its id because the view was reloaded after the run.
        QCOMPARE(f.view->store.text(f.rowOf(ids[0]), MatchedRows::Price), QStringLiteral("10.5"));
    }

    // The seller's rows as the target download stores them, in either mode:
    // the black SKU of a two-SKU item (item price 10, black SKU 10) gets
    // 10.5, and (full item mode only; simple SKU mode stores no row for it)
    // an item without SKUs gets 32. The white SKU's price decides item_price.
    void downloadedRowsGoByTheirOwnMethod_data()
    {
        // Both modes run with the same two white prices. At 10.00 the white SKU still carries the
        // old item price, so item_price stays 10; at 10.80 it does not, so the black SKU's new
        // 10.5 becomes the item price.
        QTest::addColumn<bool>("simpleSku");
        QTest::addColumn<QString>("whitePrice");
        QTest::addColumn<QString>("itemPrice"); // sent and the item's price after
        QTest::newRow("simple SKU mode, same prices") << true << "10.00"
                                                      << "10";
        QTest::newRow("simple SKU mode, prices differ") << true << "10.80"
                                                        << "10.5";
        QTest::newRow("full item mode, same prices") << false << "10.00"
                                                     << "10";
        QTest::newRow("full item mode, prices differ") << false << "10.80"
                                                       << "10.5";
    }
    // Works in two phases: a download fills the target rows from the shop, then the price run
    // sends the black SKU and, in full item mode, the bag. What the first phase sent and asked is
    // cleared before the second is measured.
    void downloadedRowsGoByTheirOwnMethod()
    {
        QFETCH(bool, simpleSku);
        QFETCH(QString, whitePrice);
        QFETCH(QString, itemPrice);
        Fixture f;
        yq::sandbox::Shop &shop = f.market.shop(Fixture::seller());
        yq::sandbox::Item &dress = shop.addItem(QStringLiteral("920"), QStringLiteral("连衣裙"),
                                                QStringLiteral("10.00"), 0, QStringLiteral("OUT920"));
        dress.skus << yq::sandbox::Sku{QStringLiteral("9201"), QStringLiteral("1627207:28341;20509:28383"),
                                       QStringLiteral("1627207:28341:颜色分类:黑色;20509:28383:尺码:XL"), 3,
                                       QStringLiteral("10.00")}
                   << yq::sandbox::Sku{QStringLiteral("9202"), QStringLiteral("1627207:28320;20509:28383"),
                                       QStringLiteral("1627207:28320:颜色分类:白色;20509:28383:尺码:XL"), 4,
                                       whitePrice};
        // The dress was added with quantity 0 before it had SKUs, so this has to follow once both
        // are in place.
        dress.recount();
        shop.addItem(QStringLiteral("921"), QStringLiteral("手提袋"), QStringLiteral("30.00"), 5,
                     QStringLiteral("OUT921"));
        // Tag 1 marks entries of the target list and bCheck 1 marks them as ticked. The outer ids
        // match those given to the shop's items and to the supplier rows below.
        for (const auto &[numIid, outer] : {std::pair{"920", "OUT920"}, std::pair{"921", "OUT921"}})
            f.db->prepare(QStringLiteral("insert into TB_URL (Tag, num_iid, title, outer_id, bCheck) "
                                         "values (1,?,'',?,1)"))
                .bindAll(QString::fromLatin1(numIid), QString::fromLatin1(outer))
                .exec();
        // The black SKU's supplier asks 10.5; the white one and the bag stay put.
        f.db->prepare(QStringLiteral("insert into TB_Source (outer_id, color, sku, num, price, approve_status) values "
                                     "('OUT920','黑色','XL',3,10.5,'onsale'), ('OUT920','白色','XL',4,?,'onsale'), "
                                     "('OUT921','','',5,32,'onsale')"))
            .bindAll(whitePrice.toDouble())
            .exec();

        yq::TargetDownload download(*f.db, f.host);
        download.setAccountSource([] { return Fixture::seller(); });
        download.setSimpleSkuOption([simpleSku] { return simpleSku; });
        yq::test::shortenCalls({yq::kPaceTargetListMs, yq::kPaceUpdateMs});
        // startDownload() yields no result that run() could use, so the lambda derives one from
        // the state: a chain still idle after the call counts as refused.
        QCOMPARE(f.run(download,
                       [&] {
                           download.startDownload();
                           return download.state() == CallChain::State::Idle ? yq::StartResult::Refused
                                                                             : yq::StartResult::Started;
                       }),
                 CallChain::EndReason::Completed);
        // The two modes read the shop through different methods, so one call of the expected
        // method confirms that the option took effect.
        QCOMPARE(f.requests(simpleSku ? QStringLiteral("taobao.item.skus.get")
                                      : QStringLiteral("taobao.items.seller.list.get"))
                     .size(),
                 1);

        // Ids are assigned by the database during the download, so they have to be queried. Where
        // no row matches, the number comes out as 0, which the checks below treat as not stored.
        auto uniqidOf = [&](const QString &where) {
            return f.db->scalar(QStringLiteral("select Uniqid from TB_Object where ") + where).toLongLong();
        };
        const qint64 black = uniqidOf(QStringLiteral("sku_id = '9201'"));
        const qint64 white = uniqidOf(QStringLiteral("sku_id = '9202'"));
        const qint64 bag = uniqidOf(QStringLiteral("num_iid = '921'"));
        QVERIFY(black > 0 && white > 0);
        // Simple SKU mode must store no row for the bag, which has no SKUs; full item mode must
        // store one.
        QCOMPARE(bag > 0, !simpleSku);
        f.view->load();
        QList<int> rows{f.rowOf(black)};
        if (!simpleSku)
            rows << f.rowOf(bag);
        // A row number of -1 would mean that a stored object did not reach the view, and checking
        // it would select nothing useful.
        QVERIFY(!rows.contains(-1));
        f.checkOnly(rows);
        // The download's own calls and prompts would otherwise be counted in the totals below.
        f.market.clearReceived();
        f.prompter.clear();

        QCOMPARE(f.run(QStringLiteral("price")), CallChain::EndReason::Completed);

        QCOMPARE(f.prompter.texts(), QStringList{QString::fromUtf8(yq::kPriceQuestion)});
        const auto skuCalls = f.requests(QStringLiteral("taobao.item.sku.update"));
        QCOMPARE(skuCalls.size(), 1);
        QCOMPARE(skuCalls[0].param(QStringLiteral("num_iid")), QStringLiteral("920"));
        QCOMPARE(skuCalls[0].param(QStringLiteral("properties")), QStringLiteral("1627207:28341;20509:28383"));
        QCOMPARE(skuCalls[0].param(QStringLiteral("price")), QStringLiteral("10.5"));
        QCOMPARE(skuCalls[0].param(QStringLiteral("item_price")), itemPrice);
        const auto itemCalls = f.requests(QStringLiteral("taobao.item.price.update"));
        // The dress and the bag use different methods within one run: the row with a SKU goes by
        // the SKU method, the row without by the item method.
        QCOMPARE(itemCalls.size(), simpleSku ? 0 : 1);
        if (!simpleSku) {
            QCOMPARE(itemCalls[0].param(QStringLiteral("num_iid")), QStringLiteral("921"));
            QCOMPARE(itemCalls[0].param(QStringLiteral("price")), QStringLiteral("32"));
        }
        // One call per checked row: one in simple SKU mode, two in full item mode.
        QCOMPARE(f.market.received().size(), rows.size());

        QCOMPARE(dress.sku(QStringLiteral("9201"))->price, QStringLiteral("10.50"));
        QCOMPARE(dress.sku(QStringLiteral("9202"))->price, whitePrice);
        // Compared as numbers because the expectation is written as 10 where the shop may hold
        // 10.00.
        QCOMPARE(f.shopItem(QStringLiteral("920")).price.toDouble(), itemPrice.toDouble());
        // In simple SKU mode the bag keeps its 30.00, since it has no row that could be sent.
        QCOMPARE(f.shopItem(QStringLiteral("921")).price,
                 simpleSku ? QStringLiteral("30.00") : QStringLiteral("32.00"));
        QCOMPARE(f.objectValue(black, QStringLiteral("price")).toDouble(), 10.5);
        QCOMPARE(f.objectValue(white, QStringLiteral("price")).toDouble(), whitePrice.toDouble());
        if (!simpleSku)
            QCOMPARE(f.objectValue(bag, QStringLiteral("price")).toDouble(), 32.0);
    }

    // Two checked rows of two items; the first call meets `fault`.
    void errorsAndSkipping_data()
    {
        // secondPrice tells whether the run got past the first row: 11 if the second was sent, 10
        // if it was not. The first row is refused in all cases, so its price needs no column.
        QTest::addColumn<bool>("priceScope");
        QTest::addColumn<int>("fault"); // -1: none
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<int>("end");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<bool>("firstChecked");
        QTest::addColumn<double>("secondPrice");
        const QString permission =
            QString::fromUtf8(yq::kPricePermissionText) + QStringLiteral("Insufficient session permissions,,");
        const QString business = QStringLiteral("Remote service error,isv.item-not-exist,商品不存在");
        // Every row would be refused alike: one message, one call, the run
        // ends with the rows still checked, whatever _IgnoreError says.
        QTest::newRow("no price scope: one message, run ends")
            << false << -1 << false << int(CallChain::EndReason::MarketError) << QStringList{permission} << true
            << 10.0;
        QTest::newRow("no price scope with _IgnoreError: one message, run ends")
            << false << -1 << true << int(CallChain::EndReason::MarketError) << QStringList{permission} << true << 10.0;
        QTest::newRow("permission fault with _IgnoreError: one message, run ends")
            << true << int(Fault::InsufficientPermissions) << true << int(CallChain::EndReason::MarketError)
            << QStringList{permission} << true << 10.0;
        QTest::newRow("ordinary error skipped with _IgnoreError")
            << true << int(Fault::BusinessError) << true << int(CallChain::EndReason::Completed) << QStringList{}
            << false << 11.0;
        QTest::newRow("ordinary error ends without _IgnoreError")
            << true << int(Fault::BusinessError) << false << int(CallChain::EndReason::MarketError)
            << QStringList{QStringLiteral("商品更新价格失败.\r\n错误原因: ") + business} << true << 10.0;
        QTest::newRow("Limited ends even with _IgnoreError")
            << true << int(Fault::Limited) << true << int(CallChain::EndReason::MarketError)
            << QStringList{QStringLiteral(
                   "商品更新价格失败.\r\n错误原因: App Call Limited,"
                   "accesscontrol.limited-by-app-access-count,This ban will last for 1 more seconds")}
            << true << 10.0;
    }
    // Both rows ask to go from 10 to 11, so a price still at 10 afterwards belongs to a row that
    // was refused or never sent.
    void errorsAndSkipping()
    {
        QFETCH(bool, priceScope);
        QFETCH(int, fault);
        QFETCH(bool, ignore);
        QFETCH(int, end);
        QFETCH(QStringList, errors);
        QFETCH(bool, firstChecked);
        QFETCH(double, secondPrice);
        Fixture f;
        // Replaces the session key by one issued without the price scope, so the refusal comes
        // from the session itself and not from an injected fault.
        if (!priceScope)
            yq::apiConfig().sessionKey = f.market.issueSession(Fixture::seller());
        f.view->ignore = ignore;
        const qint64 first = f.add({QStringLiteral("910"), QString(), QString(), 1, 1, 10, 11});
        const qint64 second = f.add({QStringLiteral("911"), QString(), QString(), 1, 1, 10, 11});
        f.view->load();
        f.checkOnly({0, 1});
        // The value -1 stands for no fault and must not be cast to the enum.
        if (fault >= 0)
            f.market.injectFault(Fault(fault), QStringLiteral("taobao.item.price.update"));

        QCOMPARE(f.run(QStringLiteral("price")), CallChain::EndReason(end));

        QStringList shownErrors;
        // The question asked before the run is recorded too, so the list is narrowed to errors.
        // Comparing whole lists also catches a message shown twice.
        for (const auto &s : f.prompter.shown())
            if (s.kind == yq::Prompter::Kind::Error)
                shownErrors << s.text;
        QCOMPARE(shownErrors, errors);
        QCOMPARE(f.objectValue(first, QStringLiteral("price")).toDouble(), 10.0);
        QCOMPARE(f.objectValue(second, QStringLiteral("price")).toDouble(), secondPrice);
        QCOMPARE(f.shopItem(QStringLiteral("910")).price, QStringLiteral("10.00"));
        if (CallChain::EndReason(end) == CallChain::EndReason::Completed) {
            // Skipping means the second row still got its call, which makes two calls in total and
            // ends in a reload.
            QCOMPARE(f.market.received().size(), 2);
            QCOMPARE(f.view->reloads, 1);
        } else {
            // Not reloaded: the row that failed is still checked, the next never sent.
            QCOMPARE(f.view->reloads, 0);
            QCOMPARE(f.view->store.isChecked(0), firstChecked);
            QVERIFY(f.view->store.isChecked(1));
            QCOMPARE(f.market.received().size(), 1);
        }
    }
};

YQ_REGISTER_TEST(TestPriceUpdate)
#include "tst_priceupdate.moc"
