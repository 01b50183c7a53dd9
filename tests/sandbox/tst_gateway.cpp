/*
 * Tests the sandbox gateway from the client's side, covering accepted requests, the error for each
 * kind of bad request, and the XML of item and SKU answers. Each test builds its own fixture, so
 * changed items, added sessions and switched-off checks end with it. Most tests send through the
 * fixture's call(), but the refusal test assembles its request itself because it must break it
 * before or after signing. Whole answers are compared as text once the request id, which differs
 * from call to call, is blanked.
 */
#include "Fixture.h"

#include <QTest>

#include "TestMain.h"

using namespace sbxtest;
using yq::sandbox::Marketplace;

class TestSandboxGateway : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void acceptsRequestSignedAsTheMarketplaceSigns()
    {
        // Signed by hand: sorted pairs, empty "banner" left out, UTF-8 of the Chinese q.
        Fixture f;
        // The request below carries a fixed timestamp that its signature covers. It can't be
        // refreshed without signing anew, so the clock check has to be off.
        f.market.setTimestampCheck(false);
        // The session text is part of the signed data too, so a known string is registered instead
        // of using an issued one.
        f.market.addSession(QStringLiteral("fixture-session"), Fixture::seller());
        // The sandbox's app key and secret must stay as they are for this signature to hold. The
        // encoded q is the word 连衣裙, which occurs in the dress title but not in the bag's 手提袋,
        // hence one result.
        const QByteArray fixture =
            "app_key=12345678&fields=num_iid%2Ctitle&format=xml&method=taobao.items.onsale.get&page_no=1&page_size=200"
            "&q=%E8%BF%9E%E8%A1%A3%E8%A3%99&session=fixture-session&sign_method=md5&timestamp=2024-05-01%2012%3A00%3A00"
            "&v=2.0&banner=&sign=20580ED7ABB9906C04A7B24BB62553B3";
        const QString expected = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?><items_onsale_get_response><items list=\"true\"><item>"
            "<num_iid>6100000000001</num_iid><title>碎花连衣裙</title></item></items>"
            "<total_results>1</total_results><request_id/></items_onsale_get_response>");
        const Reply byPost = post(f.nam, f.market.gatewayUrl(), fixture);
        QCOMPARE(byPost.status, 200);
        QCOMPARE(withoutRequestId(byPost.text()), expected);
        // The same parameters in the query string of a GET must lead to the same answer as in a
        // POST body.
        const Reply byGet = get(f.nam, f.market.gatewayUrl() + QLatin1Char('?') + QString::fromLatin1(fixture));
        QCOMPARE(withoutRequestId(byGet.text()), expected);
        // Recomputes the signature from the parameters as the gateway decoded them. A slip in
        // decoding the Chinese text or the spaces would change the digest. Both requests carried
        // the same parameters, so either record would do.
        QCOMPARE(yq::sandbox::signMd5(f.market.received().first().params, f.market.appSecret()),
                 QStringLiteral("20580ED7ABB9906C04A7B24BB62553B3"));
    }

    void refusesAsTheMarketplaceDoes_data()
    {
        // Says how to spoil an otherwise good request. "-name" removes a parameter and
        // "name=value" replaces one, both before signing, so the signature still fits and only the
        // intended check can fail. The exceptions are num_iids with a plain number, which is
        // swapped after signing, and the words secret, stale, lowercase, "sign=" and
        // "num_iids=many", which have their own handling.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("msg");
        // An empty value means that the answer has no sub_code text; element() doesn't tell a
        // missing element from an empty one.
        QTest::addColumn<QString>("subCode");
        QTest::newRow("changed value") << "num_iids=6100000000002"
                                       << "25"
                                       << "Invalid Signature"
                                       << "";
        QTest::newRow("wrong secret") << "secret"
                                      << "25"
                                      << "Invalid Signature"
                                      << "";
        // An empty signature is expected to give the same error as a wrong one; there is no
        // separate code for it here.
        QTest::newRow("no signature") << "sign="
                                      << "25"
                                      << "Invalid Signature"
                                      << "";
        QTest::newRow("lower-case signature") << "lowercase"
                                              << "25"
                                              << "Invalid Signature"
                                              << "";
        QTest::newRow("missing app key") << "-app_key"
                                         << "28"
                                         << "Missing App Key"
                                         << "";
        // The request is signed with the sandbox's real secret after the key is replaced, and the
        // answer must name the key, not the signature.
        QTest::newRow("unknown app key") << "app_key=99999999"
                                         << "29"
                                         << "Invalid App Key"
                                         << "";
        QTest::newRow("missing method") << "-method"
                                        << "21"
                                        << "Missing Method"
                                        << "";
        QTest::newRow("unknown method") << "method=taobao.item.get"
                                        << "22"
                                        << "Invalid Method"
                                        << "";
        QTest::newRow("missing timestamp") << "-timestamp"
                                           << "31"
                                           << "Missing Timestamp"
                                           << "";
        QTest::newRow("timestamp 11 minutes off") << "stale"
                                                  << "32"
                                                  << "Invalid Timestamp"
                                                  << "";
        QTest::newRow("timestamp in another form") << "timestamp=2024/05/01 12:00:00"
                                                   << "32"
                                                   << "Invalid Timestamp"
                                                   << "";
        QTest::newRow("unknown session") << "session=6100deadbeef"
                                         << "27"
                                         << "Invalid Session"
                                         << "";
        QTest::newRow("missing session") << "-session"
                                         << "26"
                                         << "Missing Session"
                                         << "";
        // The sub code ends with the name of the parameter at fault, so this row also checks that
        // the right one is reported.
        QTest::newRow("missing argument") << "-num_iids"
                                          << "40"
                                          << "Missing Required Arguments"
                                          << "isv.missing-parameter:num_iids";
        QTest::newRow("21 item numbers") << "num_iids=many"
                                         << "41"
                                         << "Invalid Arguments"
                                         << "isv.invalid-parameter:num_iids";
    }

    void refusesAsTheMarketplaceDoes()
    {
        QFETCH(QString, change);
        QFETCH(QString, code);
        QFETCH(QString, msg);
        QFETCH(QString, subCode);
        Fixture f;
        // Starts from a request that would succeed: the seller's own session, an existing item and
        // a current timestamp. Whatever error comes back is then due to the one change.
        Params p = common(QStringLiteral("taobao.items.seller.list.get"), f.market.appKey(), f.plainSession);
        p << Params{{QStringLiteral("fields"), QStringLiteral("num_iid,title")},
                    {QStringLiteral("num_iids"), QStringLiteral("6100000000001")}};
        // Overwrites a parameter that is already in the list and does nothing when the name is
        // absent. A new row that replaces a parameter not listed above would therefore send the
        // good request and fail at the error check.
        const auto set = [&](const QString &name, const QString &value) {
            for (auto &kv : p)
                if (kv.first == name)
                    kv.second = value;
        };
        QString secret = f.market.appSecret();
        bool signAfter = true;
        // The order of the branches matters. "num_iids=many" must be tested before the general
        // "num_iids=" prefix, or the word "many" itself would be sent as the value, and after
        // signing.
        if (change == QLatin1String("secret")) {
            secret = QStringLiteral("ffffffffffffffffffffffffffffffff");
        } else if (change == QLatin1String("stale")) {
            set(QStringLiteral("timestamp"), QDateTime::currentDateTimeUtc()
                                                 .toTimeZone(QTimeZone(8 * 3600))
                                                 .addSecs(-11 * 60)
                                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        } else if (change == QLatin1String("num_iids=many")) {
            // Gives 21 numbers, from 6100000000010 to 6100000000030. Counting from 10 keeps the
            // suffix at two digits, so each number has 13 digits like those in the fixture and
            // only their count is unusual.
            QStringList ids;
            for (int i = 0; i < 21; ++i)
                ids << QStringLiteral("61000000000%1").arg(i + 10);
            set(QStringLiteral("num_iids"), ids.join(QLatin1Char(',')));
        } else if (change.startsWith(QLatin1Char('-'))) {
            // The leading dash is cut off to get the name. Removing the pair before signing keeps
            // the signature right for what is sent.
            p.removeIf([&](const auto &kv) { return kv.first == change.mid(1); });
        } else if (change.startsWith(QLatin1String("num_iids="))) {
            signAfter = false; // the value changes after signing
        } else if (change != QLatin1String("sign=") && change != QLatin1String("lowercase")) {
            set(change.section(QLatin1Char('='), 0, 0), change.section(QLatin1Char('='), 1));
        }
        // Signs after the changes above, so those requests are consistent in themselves. Only the
        // rows about the signature may differ from this value.
        QString signature = sign(p, secret);
        // Puts in another existing item of the same seller once the signature is fixed. Nothing
        // but the signature check can object to it.
        if (!signAfter)
            set(QStringLiteral("num_iids"), change.section(QLatin1Char('='), 1));
        if (change == QLatin1String("sign="))
            signature.clear();
        // sign() gives upper-case hex, so this is the right digest in the wrong case; the gateway
        // is expected to compare the case as well.
        if (change == QLatin1String("lowercase"))
            signature = signature.toLower();
        // Appended by hand because signedBody() would compute a fitting signature and undo the
        // rows that spoil it.
        p.append({QStringLiteral("sign"), signature});

        const QString answer = post(f.nam, f.market.gatewayUrl(), formBody(p)).text();
        // Pins the declaration and the code as first child of the error. On failure the whole
        // answer is printed, which shows what the gateway said instead.
        QVERIFY2(answer.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"utf-8\" ?><error_response><code>")),
                 qPrintable(answer));
        QCOMPARE(element(answer, QStringLiteral("code")), code);
        QCOMPARE(element(answer, QStringLiteral("msg")), msg);
        QCOMPARE(element(answer, QStringLiteral("sub_code")), subCode);
        // The request id has to close the error, after any sub code. Its value varies, so only the
        // closing tags are compared.
        QVERIFY(answer.endsWith(QLatin1String("</request_id></error_response>")));
    }

    void skusAnswerShowsOuterIdsToTheOwnerOnly()
    {
        Fixture f;
        // The fields are asked for in mixed order, yet the answers list them by name. outer_id is
        // requested although the first caller may not see it, and change_prop although it yields
        // no element for these SKUs.
        const Params ask{
            {QStringLiteral("fields"),
             QStringLiteral("sku_id,num_iid,properties,quantity,price,properties_name,barcode,change_prop,outer_id")},
            {QStringLiteral("num_iids"), QStringLiteral("5200000000001")}};
        // Sent without a session, so the caller is not known as the owner. The answer leaves out
        // outer_id without reporting an error, and the sold-out SKU is still listed with quantity
        // 0.
        const QString foreign = withoutRequestId(f.call(QStringLiteral("taobao.item.skus.get"), ask).text());
        QCOMPARE(
            foreign,
            QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?><item_skus_get_response><skus list=\"true\">"
                           "<sku><barcode>A-BXL</barcode><num_iid>5200000000001</num_iid><price>100.00</price>"
                           "<properties>1627207:28341;20509:28383</"
                           "properties><properties_name>1627207:28341:颜色:黑色;20509:28383:尺码:XL</properties_name>"
                           "<quantity>4</quantity><sku_id>52000000000011</sku_id></sku>"
                           "<sku><barcode>A-WXL</barcode><num_iid>5200000000001</num_iid><price>100.00</price>"
                           "<properties>1627207:28320;20509:28383</"
                           "properties><properties_name>1627207:28320:颜色:白色;20509:28383:尺码:XL</properties_name>"
                           "<quantity>0</quantity><sku_id>52000000000012</sku_id></sku>"
                           "</skus><request_id/></item_skus_get_response>"));
        // The same question with a session of the supplier, whose shop holds the item.
        const QString owner =
            f.call(QStringLiteral("taobao.item.skus.get"), ask, f.market.issueSession(Fixture::supplier())).text();
        // outer_id now stands between num_iid and price, its place by name. Only the first SKU has
        // one to show.
        QVERIFY(owner.contains(QLatin1String("<num_iid>5200000000001</num_iid><outer_id>SUP-A-BXL</outer_id><price>")));
        // An item without SKUs gives no list at all.
        const QString none =
            withoutRequestId(f.call(QStringLiteral("taobao.item.skus.get"),
                                    {ask[0], {QStringLiteral("num_iids"), QStringLiteral("6100000000002")}})
                                 .text());
        // The bag has no SKUs, so even the enclosing skus element is absent, and a client must not
        // rely on finding it.
        QCOMPARE(none, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" "
                                      "?><item_skus_get_response><request_id/></item_skus_get_response>"));
    }

    void sellerListAnswerFollowsFieldNameOrder()
    {
        Fixture f;
        // Deliberately out of order, since the answer must sort by name. The "sku." fields move
        // into a nested skus list, which takes its own place between props_name and title, and are
        // sorted again within each SKU.
        const QString fields = QStringLiteral("nick,props_name,approve_status,title,num,price,property_alias,outer_id,"
                                              "num_iid,sku.sku_id,sku.properties_name,"
                                              "sku.properties,sku.quantity,sku.price,sku.outer_id,is_fenxiao");
        // The third number belongs to the supplier. The seller's session doesn't cover it, so it
        // is dropped silently while the other two are answered.
        const QString answer = withoutRequestId(
            f.call(QStringLiteral("taobao.items.seller.list.get"),
                   {{QStringLiteral("fields"), fields},
                    {QStringLiteral("num_iids"), QStringLiteral("6100000000001,6100000000002,5200000000001")}},
                   f.plainSession)
                .text());
        // The dress shows num 8, the sum of its SKU quantities 3 and 5. The bag has no outer id,
        // alias, properties or SKUs, so those elements are missing, not empty. An alias is
        // reported in property_alias only: the white SKU keeps 白色 in properties_name.
        QCOMPARE(
            answer,
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"utf-8\" ?><items_seller_list_get_response><items list=\"true\">"
                "<item><approve_status>onsale</approve_status><is_fenxiao>0</is_fenxiao><nick>我的店</nick><num>8</num>"
                "<num_iid>6100000000001</num_iid><outer_id>B-1</outer_id><price>100.00</price>"
                "<property_alias>1627207:28320:象牙白</property_alias><props_name>20000:1:品牌:X;13021751:2:货号:AB12</"
                "props_name>"
                "<skus list=\"true\">"
                "<sku><outer_id>A-BXL</outer_id><price>100.00</price><properties>1627207:28341;20509:28383</properties>"
                "<properties_name>1627207:28341:颜色:黑色;20509:28383:尺码:XL</properties_name><quantity>3</"
                "quantity><sku_id>61000000000011</sku_id></sku>"
                "<sku><outer_id>A-WXL</outer_id><price>100.00</price><properties>1627207:28320;20509:28383</properties>"
                "<properties_name>1627207:28320:颜色:白色;20509:28383:尺码:XL</properties_name><quantity>5</"
                "quantity><sku_id>61000000000012</sku_id></sku>"
                "</skus><title>碎花连衣裙</title></item>"
                "<item><approve_status>onsale</approve_status><is_fenxiao>0</is_fenxiao><nick>我的店</nick><num>7</num>"
                "<num_iid>6100000000002</num_iid><price>30.00</price><title>手提袋</title></item>"
                "</items><request_id/></items_seller_list_get_response>"));
    }

    // Texts as the seller typed them: references pass unescaped, control
    // characters always raw; otherwise "&" is escaped as usual.
    void textsAsEnteredKeepTheirReferences_data()
    {
        QTest::addColumn<bool>("asEntered");
        QTest::addColumn<QString>("title");
        // With the flag set, anything shaped like a reference passes through, even the unknown
        // "&f;". The ampersand before the e has no semicolon after its name, so it is still
        // escaped.
        QTest::newRow("as entered") << true << QStringLiteral("<title>a&nbsp;b&#11;c\x0Bd&amp;e&f;</title>");
        // With the flag off, each ampersand is escaped, including those that begin a reference.
        QTest::newRow("escaped") << false << QStringLiteral("<title>a&amp;nbsp;b&amp;#11;c\x0Bd&amp;e&amp;f;</title>");
    }
    void textsAsEnteredKeepTheirReferences()
    {
        QFETCH(bool, asEntered);
        QFETCH(QString, title);
        Fixture f;
        // Refers to the item held by the market itself, so both changes take effect in the next
        // answer.
        yq::sandbox::Item &item = *f.market.shop(Fixture::seller()).item(QStringLiteral("6100000000002"));
        item.title = QStringLiteral("a&nbsp;b&#11;c\x0Bd&e&f;");
        item.textsAsEntered = asEntered;
        const QString answer = f.call(QStringLiteral("taobao.items.seller.list.get"),
                                      {{QStringLiteral("fields"), QStringLiteral("title")},
                                       {QStringLiteral("num_iids"), QStringLiteral("6100000000002")}},
                                      f.plainSession)
                                   .text();
        // Compares the title element alone, as nothing else in the answer depends on the flag.
        QVERIFY2(answer.contains(title), qPrintable(answer));
    }

    void onsaleListIsPagedAndFiltered()
    {
        Fixture f;
        auto &shop = f.market.shop(Fixture::seller());
        // Pads the counter to 11 digits, so 7 becomes 6200000000007. With the fixture's two items
        // the shop then holds 252.
        for (int i = 0; i < 250; ++i)
            shop.addItem(QStringLiteral("62%1").arg(i, 11, 10, QLatin1Char('0')), QStringLiteral("袜子 %1").arg(i),
                         QStringLiteral("5.00"), 1);
        // Takes the bag off sale, which leaves 251 items in the onsale list and gives the
        // inventory list its only entry.
        shop.item(QStringLiteral("6100000000002"))->approveStatus = QStringLiteral("instock");
        // Asks for pages of 200 and adds q only when there is a filter, so the unfiltered calls
        // don't send an empty one.
        const auto page = [&](const QString &method, const QString &no, const QString &q) {
            Params p{{QStringLiteral("fields"), QStringLiteral("num_iid")},
                     {QStringLiteral("page_no"), no},
                     {QStringLiteral("page_size"), QStringLiteral("200")}};
            if (!q.isEmpty())
                p.append({QStringLiteral("q"), q});
            return f.call(method, p, f.plainSession).text();
        };
        const QString first = page(QStringLiteral("taobao.items.onsale.get"), QStringLiteral("1"), {});
        // The search text includes the closing bracket, so the enclosing items element isn't
        // counted.
        QCOMPARE(first.count(QLatin1String("<item>")), 200);
        // The total covers all pages: 200 on this one and the remaining 51 on the next.
        QCOMPARE(element(first, QStringLiteral("total_results")), QStringLiteral("251"));
        QCOMPARE(
            page(QStringLiteral("taobao.items.onsale.get"), QStringLiteral("2"), {}).count(QLatin1String("<item>")),
            51);
        // A page past the end is no error. The list element is missing, but the total is still
        // reported, so a client can tell this from an empty shop.
        const QString beyond = page(QStringLiteral("taobao.items.onsale.get"), QStringLiteral("3"), {});
        QVERIFY(!beyond.contains(QLatin1String("<items list")));
        QCOMPARE(element(beyond, QStringLiteral("total_results")), QStringLiteral("251"));
        // The added items are all titled 袜子 and a number, so the dress is the only match and the
        // first num_iid is the one to check.
        QCOMPARE(element(page(QStringLiteral("taobao.items.onsale.get"), QStringLiteral("1"), QStringLiteral("连衣裙")),
                         QStringLiteral("num_iid")),
                 QStringLiteral("6100000000001"));
        QCOMPARE(element(page(QStringLiteral("taobao.items.inventory.get"), QStringLiteral("1"), {}),
                         QStringLiteral("num_iid")),
                 QStringLiteral("6100000000002"));
        // One more than the size accepted above. The gateway must refuse it, not quietly cut it
        // down to 200.
        const QString tooBig = f.call(QStringLiteral("taobao.items.onsale.get"),
                                      {{QStringLiteral("fields"), QStringLiteral("num_iid")},
                                       {QStringLiteral("page_size"), QStringLiteral("201")}},
                                      f.plainSession)
                                   .text();
        QCOMPARE(element(tooBig, QStringLiteral("sub_code")), QStringLiteral("isv.invalid-parameter:page_size"));
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file,
// not a header; without it the class's meta-object code would not be linked.
YQ_REGISTER_TEST(TestSandboxGateway)
#include "tst_gateway.moc"
