/*
 * Sends the marketplace's write calls for stock, prices and listing state, and checks the answer
 * text as well as the item stored in the market. Each test run starts from a new Fixture, so table
 * rows do not build on one another and the expected numbers count from the same starting stock and
 * prices. Stock and listing calls use the plain session, while successful price changes use the
 * price session. Refused calls must name the right error and leave the stored values as they were.
 */
#include "Fixture.h"

#include <QTest>

#include "TestMain.h"

using namespace sbxtest;

class TestSandboxUpdates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void quantityUpdate_data()
    {
        QTest::addColumn<QString>("numIid");
        QTest::addColumn<QString>("skuId");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("skuAfter"); // -1: item without SKUs
        QTest::addColumn<int>("numAfter");
        // The item starts with 8 pieces, 5 of them in this SKU. Type 1 replaces the SKU's stock,
        // so it becomes 9 and the item total 8 - 5 + 9 = 12.
        QTest::newRow("sku overwrite") << "6100000000001"
                                       << "61000000000012"
                                       << "1"
                                       << "9" << 9 << 12;
        // Type 2 adds the quantity, which may be negative: the SKU goes from 5 to 3 and the item
        // total from 8 to 6.
        QTest::newRow("sku add negative") << "6100000000001"
                                          << "61000000000012"
                                          << "2"
                                          << "-2" << 3 << 6;
        // Leaving out the type means overwrite, so the item's 7 becomes 4; adding would have given
        // 11.
        QTest::newRow("item overwrite, no type") << "6100000000002"
                                                 << ""
                                                 << ""
                                                 << "4" << -1 << 4;
        // Added to the starting 7, this gives 10.
        QTest::newRow("item add") << "6100000000002"
                                  << ""
                                  << "2"
                                  << "3" << -1 << 10;
    }

    void quantityUpdate()
    {
        QFETCH(QString, numIid);
        QFETCH(QString, skuId);
        QFETCH(QString, type);
        QFETCH(QString, quantity);
        QFETCH(int, skuAfter);
        QFETCH(int, numAfter);
        Fixture f;
        Params p{{QStringLiteral("num_iid"), numIid}, {QStringLiteral("quantity"), quantity}};
        // An empty column means that the parameter is not sent at all, which differs from sending
        // it with an empty value.
        if (!type.isEmpty())
            p.append({QStringLiteral("type"), type});
        if (!skuId.isEmpty())
            p.append({QStringLiteral("sku_id"), skuId});
        const QString answer =
            withoutRequestId(f.call(QStringLiteral("taobao.item.quantity.update"), p, f.plainSession).text());
        // The time of the change varies from run to run, so it is matched by its form and replaced
        // with an empty element before the comparison. The request id is emptied beforehand for
        // the same reason.
        static const QRegularExpression modified(
            QStringLiteral("<modified>\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d</modified>"));
        // The first arg() fills both places marked %1, the second fills %2. The item id therefore
        // appears twice, as iid and as num_iid.
        QString expected =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?><item_quantity_update_response><item>"
                           "<iid>%1</iid><modified/><num>%2</num><num_iid>%1</num_iid>")
                .arg(numIid)
                .arg(numAfter);
        // Only an item with SKUs gets the skus block, and the block lists just the SKU that was
        // changed, not its siblings.
        if (skuAfter >= 0)
            expected +=
                QStringLiteral(
                    "<skus list=\"true\"><sku><modified/><quantity>%1</quantity><sku_id>%2</sku_id></sku></skus>")
                    .arg(skuAfter)
                    .arg(skuId);
        expected += QStringLiteral("</item><request_id/></item_quantity_update_response>");
        QCOMPARE(QString(answer).replace(modified, QStringLiteral("<modified/>")), expected);
        // The stored item is checked besides the answer, because a correct reply alone would not
        // show that the stock was really changed.
        auto &item = f.sellerItem(numIid.toLatin1().constData());
        QCOMPARE(item.num, numAfter);
        if (skuAfter >= 0)
            QCOMPARE(item.sku(skuId)->quantity, skuAfter);
    }

    void quantityUpdateRefusals_data()
    {
        QTest::addColumn<Params>("args");
        QTest::addColumn<QString>("subCode");
        // With SKUs present the item total follows from them, so the call has to say which SKU it
        // means.
        QTest::newRow("item with SKUs, no sku_id")
            << Params{{QStringLiteral("num_iid"), QStringLiteral("6100000000001")},
                      {QStringLiteral("quantity"), QStringLiteral("1")}}
            << "isv.item-has-sku";
        QTest::newRow("unknown sku") << Params{{QStringLiteral("num_iid"), QStringLiteral("6100000000001")},
                                               {QStringLiteral("quantity"), QStringLiteral("1")},
                                               {QStringLiteral("sku_id"), QStringLiteral("1")}}
                                     << "isv.sku-not-exist";
        // Adding -8 to a stock of 7 would give -1. The quantity itself is allowed for type 2; it
        // is the result that is refused.
        QTest::newRow("below zero") << Params{{QStringLiteral("num_iid"), QStringLiteral("6100000000002")},
                                              {QStringLiteral("quantity"), QStringLiteral("-8")},
                                              {QStringLiteral("type"), QStringLiteral("2")}}
                                    << "isv.item-quantity-negative";
        // With no type this is an overwrite, where a negative quantity is already refused as a
        // parameter, hence a different sub_code from the row above.
        QTest::newRow("negative overwrite") << Params{{QStringLiteral("num_iid"), QStringLiteral("6100000000002")},
                                                      {QStringLiteral("quantity"), QStringLiteral("-1")}}
                                            << "isv.invalid-parameter:quantity";
        QTest::newRow("type 3") << Params{{QStringLiteral("num_iid"), QStringLiteral("6100000000002")},
                                          {QStringLiteral("quantity"), QStringLiteral("1")},
                                          {QStringLiteral("type"), QStringLiteral("3")}}
                                << "isv.invalid-parameter:type";
        // The item and its SKU exist, but in the supplier's shop. The seller's session gets the
        // same answer as for an item that does not exist.
        QTest::newRow("another shop's item") << Params{{QStringLiteral("num_iid"), QStringLiteral("5200000000001")},
                                                       {QStringLiteral("quantity"), QStringLiteral("1")},
                                                       {QStringLiteral("sku_id"), QStringLiteral("52000000000011")}}
                                             << "isv.item-not-exist";
    }

    void quantityUpdateRefusals()
    {
        QFETCH(Params, args);
        QFETCH(QString, subCode);
        Fixture f;
        const QString answer = f.call(QStringLiteral("taobao.item.quantity.update"), args, f.plainSession).text();
        QVERIFY2(answer.contains(QLatin1String("<error_response>")), qPrintable(answer));
        QCOMPARE(element(answer, QStringLiteral("sub_code")), subCode);
        // Checked for every row, whichever item it names: both seller items and the supplier's
        // item keep their starting stock.
        QCOMPARE(f.sellerItem("6100000000001").num, 8);
        QCOMPARE(f.sellerItem("6100000000002").num, 7);
        QCOMPARE(f.market.shop(Fixture::supplier()).item(QStringLiteral("5200000000001"))->num, 4);
    }

    void skuPriceStaysWithinATenthOfTheItemPrice_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("itemPrice");
        QTest::addColumn<bool>("accepted");
        // The item costs 100.00, so SKU prices from 90.00 to 110.00 are accepted, both limits
        // included. That is why 110 passes and 110.01 does not.
        QTest::newRow("10% above") << "110"
                                   << "" << true;
        QTest::newRow("10% below") << "90.00"
                                   << "" << true;
        QTest::newRow("just above") << "110.01"
                                    << "" << false;
        QTest::newRow("far below") << "50"
                                   << "" << false;
        // A new item price sent in the same call becomes the base: for 50 the range is 45 to 55.
        // So 55 passes although it is far from the old price, and in the next row 100 fails
        // although it is the current one.
        QTest::newRow("near the new item price") << "55"
                                                 << "50" << true;
        QTest::newRow("far from the new item price") << "100"
                                                     << "50" << false;
    }

    void skuPriceStaysWithinATenthOfTheItemPrice()
    {
        QFETCH(QString, price);
        QFETCH(QString, itemPrice);
        QFETCH(bool, accepted);
        Fixture f;
        // The SKU is chosen by its property string instead of its id. The accepted answer must
        // then name SKU 61000000000012, which shows that the right one was found.
        Params p{{QStringLiteral("num_iid"), QStringLiteral("6100000000001")},
                 {QStringLiteral("properties"), QStringLiteral("1627207:28320;20509:28383")},
                 {QStringLiteral("price"), price}};
        if (!itemPrice.isEmpty())
            p.append({QStringLiteral("item_price"), itemPrice});
        const QString answer = f.call(QStringLiteral("taobao.item.sku.update"), p, f.priceSession).text();
        auto &item = f.sellerItem("6100000000001");
        if (accepted) {
            QVERIFY2(answer.contains(QLatin1String("<item_sku_update_response><sku><modified>")), qPrintable(answer));
            QVERIFY(answer.contains(
                QLatin1String("<num_iid>6100000000001</num_iid><sku_id>61000000000012</sku_id></sku><request_id>")));
            // Prices are stored as text with two decimals, so the 110 that was sent is expected as
            // 110.00.
            QCOMPARE(item.sku(QStringLiteral("61000000000012"))->price, QString::number(price.toDouble(), 'f', 2));
            // The item price changes only if the call carried one. The fixed 50.00 matches the one
            // accepted row that does, so a new row with another item price needs a change here.
            QCOMPARE(item.price, itemPrice.isEmpty() ? QStringLiteral("100.00") : QStringLiteral("50.00"));
        } else {
            QCOMPARE(element(answer, QStringLiteral("code")), QStringLiteral("15"));
            QCOMPARE(element(answer, QStringLiteral("sub_code")), QStringLiteral("isv.item-sku-price-out-of-range"));
            QCOMPARE(item.sku(QStringLiteral("61000000000012"))->price, QStringLiteral("100.00"));
            // Matters most for the row that sends item_price 50: a refused call must not leave the
            // item price changed while the SKU price stays.
            QCOMPARE(item.price, QStringLiteral("100.00"));
        }
    }

    void priceChangesNeedTheExtraScope_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<Params>("args");
        // 95 lies within a tenth of the item's 100.00, so the price range cannot be the reason for
        // a refusal and only the session decides.
        QTest::newRow("sku price") << "taobao.item.sku.update"
                                   << Params{
                                          {QStringLiteral("num_iid"), QStringLiteral("6100000000001")},
                                          {QStringLiteral("properties"), QStringLiteral("1627207:28341;20509:28383")},
                                          {QStringLiteral("price"), QStringLiteral("95")}};
        QTest::newRow("item price") << "taobao.item.price.update"
                                    << Params{{QStringLiteral("num_iid"), QStringLiteral("6100000000002")},
                                              {QStringLiteral("price"), QStringLiteral("32.5")}};
    }

    void priceChangesNeedTheExtraScope()
    {
        QFETCH(QString, method);
        QFETCH(Params, args);
        Fixture f;
        // The same arguments are sent twice and only the session differs. The refused call goes
        // first, while the prices still have their starting values and a wrongly applied change
        // would show.
        const QString refused = f.call(method, args, f.plainSession).text();
        QCOMPARE(element(refused, QStringLiteral("msg")), QStringLiteral("Insufficient session permissions"));
        QCOMPARE(f.sellerItem("6100000000001").skus[0].price, QStringLiteral("100.00"));
        QCOMPARE(f.sellerItem("6100000000002").price, QStringLiteral("30.00"));

        const QString done = f.call(method, args, f.priceSession).text();
        QVERIFY2(!done.contains(QLatin1String("<error_response>")), qPrintable(done));
        // Tells which of the two prices this row changes. The other one is checked as well, and it
        // must keep its starting value.
        const bool sku = method == QLatin1String("taobao.item.sku.update");
        QCOMPARE(f.sellerItem("6100000000001").skus[0].price, sku ? QStringLiteral("95.00") : QStringLiteral("100.00"));
        QCOMPARE(f.sellerItem("6100000000002").price, sku ? QStringLiteral("30.00") : QStringLiteral("32.50"));
    }

    void listingAndDelistingMoveTheItem()
    {
        Fixture f;
        const QString off =
            withoutRequestId(f.call(QStringLiteral("taobao.item.update.delisting"),
                                    {{QStringLiteral("num_iid"), QStringLiteral("6100000000002")}}, f.plainSession)
                                 .text());
        // The start and the end of the answer are compared separately because the modification
        // time between them varies.
        QVERIFY2(off.startsWith(QLatin1String(
                     "<?xml version=\"1.0\" encoding=\"utf-8\" ?><item_update_delisting_response><item><modified>")),
                 qPrintable(off));
        QVERIFY(off.endsWith(QLatin1String(
            "</modified><num_iid>6100000000002</num_iid></item><request_id/></item_update_delisting_response>")));
        QCOMPARE(f.sellerItem("6100000000002").approveStatus, QStringLiteral("instock"));

        // Continues with the item just taken off sale, so the order of the two calls matters.
        // Listing also sets the stock: num 5 replaces the 7 that delisting was not asked to
        // change.
        const QString on = f.call(QStringLiteral("taobao.item.update.listing"),
                                  {{QStringLiteral("num"), QStringLiteral("5")},
                                   {QStringLiteral("num_iid"), QStringLiteral("6100000000002")}},
                                  f.plainSession)
                               .text();
        QVERIFY2(on.contains(QLatin1String("<item_update_listing_response><item>")), qPrintable(on));
        QCOMPARE(f.sellerItem("6100000000002").approveStatus, QStringLiteral("onsale"));
        QCOMPARE(f.sellerItem("6100000000002").num, 5);
    }
};

YQ_REGISTER_TEST(TestSandboxUpdates)
#include "tst_updates.moc"
