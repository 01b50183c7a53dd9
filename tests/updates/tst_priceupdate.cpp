#include "UpdatesFixture.h"

#include <QTest>

#include "TestMain.h"

using namespace updtest;
using yq::CallChain;
using yq::MatchedRows;
using yq::sandbox::Fault;

Q_DECLARE_METATYPE(QList<double>)

class TestPriceUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One item; row 0 is sent with the new price 10.5. The other rows decide
    // whether item_price goes along and which price it carries.
    void methodAndItemPrice_data()
    {
        QTest::addColumn<bool>("withSku");
        QTest::addColumn<QList<int>>("nums");
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<QString>("itemPrice"); // empty: not sent
        QTest::newRow("item without SKUs") << false << QList<int>{3} << QList<double>{10} << QString();
        QTest::newRow("one SKU with stock") << true << QList<int>{3, 0} << QList<double>{10, 10} << QString();
        QTest::newRow("two with stock, same price") << true << QList<int>{3, 2} << QList<double>{10, 10}
                                                    << QStringLiteral("10");
        QTest::newRow("two with stock, other price") << true << QList<int>{3, 2} << QList<double>{10, 10.8}
                                                     << QStringLiteral("10.5");
        QTest::newRow("empty SKU counts for neither") << true << QList<int>{3, 0, 2} << QList<double>{10, 10, 10.8}
                                                      << QStringLiteral("10.5");
    }
    void methodAndItemPrice()
    {
        QFETCH(bool, withSku);
        QFETCH(QList<int>, nums);
        QFETCH(QList<double>, prices);
        QFETCH(QString, itemPrice);
        Fixture f;
        QList<qint64> ids;
        for (int i = 0; i < nums.size(); ++i)
            ids << f.add({QStringLiteral("900"), withSku ? QString::number(9000 + i) : QString(),
                          withSku ? QStringLiteral("1627207:%1").arg(i) : QString(), nums[i], nums[i], prices[i],
                          i == 0 ? 10.5 : prices[i]});
        f.view->load();
        f.checkOnly({0});

        QCOMPARE(f.run(QStringLiteral("price")), CallChain::EndReason::Completed);

        QCOMPARE(f.prompter.texts(), QStringList{QString::fromUtf8(yq::kPriceQuestion)});
        const QString method = withSku ? QStringLiteral("taobao.item.sku.update") : QStringLiteral("taobao.item.price.update");
        const auto calls = f.requests(method);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(f.market.received().size(), 1);
        QCOMPARE(calls[0].param(QStringLiteral("num_iid")), QStringLiteral("900"));
        QCOMPARE(calls[0].param(QStringLiteral("price")), QStringLiteral("10.5"));
        QCOMPARE(calls[0].hasParam(QStringLiteral("item_price")), !itemPrice.isEmpty());
        QCOMPARE(calls[0].param(QStringLiteral("item_price")), itemPrice);
        if (withSku) {
            QCOMPARE(calls[0].param(QStringLiteral("properties")), QStringLiteral("1627207:0"));
            QCOMPARE(f.shopItem(QStringLiteral("900")).sku(QStringLiteral("9000"))->price, QStringLiteral("10.50"));
        } else {
            QCOMPARE(f.shopItem(QStringLiteral("900")).price, QStringLiteral("10.50"));
        }
        QCOMPARE(f.objectValue(ids[0], QStringLiteral("price")).toDouble(), 10.5);
        for (int i = 1; i < ids.size(); ++i)
            QCOMPARE(f.objectValue(ids[i], QStringLiteral("price")).toDouble(), prices[i]);
        QCOMPARE(f.panel2.captions.last(), QStringLiteral("完成执行商品更新价格."));
        QCOMPARE(f.lastRun(), f.updates->priceUpdate().startTime());
        QCOMPARE(f.view->reloads, 1);
        QCOMPARE(f.view->store.text(f.rowOf(ids[0]), MatchedRows::Price), QStringLiteral("10.5"));
    }

    // Two checked rows of two items; the first call meets `fault`.
    void errorsAndSkipping_data()
    {
        QTest::addColumn<bool>("priceScope");
        QTest::addColumn<int>("fault"); // -1: none
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<int>("end");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<bool>("firstChecked");
        QTest::addColumn<double>("secondPrice");
        const QString permission = QString::fromUtf8(yq::kPricePermissionText)
                                   + QStringLiteral("Insufficient session permissions,,");
        const QString business = QStringLiteral("Remote service error,isv.item-not-exist,商品不存在");
        // Every row would be refused alike: one message, one call, the run
        // ends with the rows still checked, whatever _IgnoreError says.
        QTest::newRow("no price scope: one message, run ends")
            << false << -1 << false << int(CallChain::EndReason::MarketError) << QStringList{permission} << true
            << 10.0;
        QTest::newRow("no price scope with _IgnoreError: one message, run ends")
            << false << -1 << true << int(CallChain::EndReason::MarketError) << QStringList{permission} << true
            << 10.0;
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
            << QStringList{QStringLiteral("商品更新价格失败.\r\n错误原因: App Call Limited,"
                                          "accesscontrol.limited-by-app-access-count,This ban will last for 1 more seconds")}
            << true << 10.0;
    }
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
        if (!priceScope)
            yq::apiConfig().sessionKey = f.market.issueSession(Fixture::seller());
        f.view->ignore = ignore;
        const qint64 first = f.add({QStringLiteral("910"), QString(), QString(), 1, 1, 10, 11});
        const qint64 second = f.add({QStringLiteral("911"), QString(), QString(), 1, 1, 10, 11});
        f.view->load();
        f.checkOnly({0, 1});
        if (fault >= 0)
            f.market.injectFault(Fault(fault), QStringLiteral("taobao.item.price.update"));

        QCOMPARE(f.run(QStringLiteral("price")), CallChain::EndReason(end));

        QStringList shownErrors;
        for (const auto &s : f.prompter.shown())
            if (s.kind == yq::Prompter::Kind::Error)
                shownErrors << s.text;
        QCOMPARE(shownErrors, errors);
        QCOMPARE(f.objectValue(first, QStringLiteral("price")).toDouble(), 10.0);
        QCOMPARE(f.objectValue(second, QStringLiteral("price")).toDouble(), secondPrice);
        QCOMPARE(f.shopItem(QStringLiteral("910")).price, QStringLiteral("10.00"));
        if (CallChain::EndReason(end) == CallChain::EndReason::Completed) {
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
