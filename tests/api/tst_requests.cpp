// Signature, relay suffix, request building and answer reading, without a peer.

#include "api/ApiAnswer.h"
#include "api/ApiConfig.h"
#include "api/ApiRequest.h"
#include "api/Signing.h"
#include "store/Diagnostics.h"

#include "Marketplace.h"
#include "TestMain.h"

#include <QTest>

using namespace yq;

namespace {

// Converts from UTF-8 so that Chinese literals survive. Order and duplicates are kept as written,
// which lets callers hand over deliberately unsorted lists.
ParamList pairs(std::initializer_list<std::pair<const char *, const char *>> list)
{
    ParamList out;
    for (const auto &p : list)
        out << qMakePair(QString::fromUtf8(p.first), QString::fromUtf8(p.second));
    return out;
}

// Puts the shared configuration into a known state, wiping whatever an earlier test left. Tests
// call it before building, because the builders read keys, addresses and the relay switch from
// there.
void configure(bool relayOn, const QString &session)
{
    ApiConfig &c = apiConfig();
    c = ApiConfig();
    c.appKey = QStringLiteral("12345678");
    c.appSecret = QStringLiteral("s3cr3t-value");
    c.sessionKey = session;
    c.apiUrl = QStringLiteral("http://gw.example/router/rest");
    c.apiBase = QStringLiteral("http://gw.example");
    c.relayOn = relayOn;
    // Set even when relayOn is false, so the tests with the relay off also show that the switch,
    // and not an empty suffix, keeps it out of the body.
    c.relaySuffix = BuildRelaySuffix(QStringLiteral("店 主"), QStringLiteral("1.0.0.1"), true);
    // Left over on purpose: a test can then see that building a request clears it.
    c.lastAnswer = QStringLiteral("old answer");
}

} // namespace

// Builders are checked by their parameters and encoded body, with sandbox::signMd5 and
// sandbox::decodeForm as a second implementation to compare against. Every test that builds a
// request calls configure() first, since the configuration is global.
class TestRequests : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A test's sink may capture its local variables by reference. Qt Test runs cleanup() even
    // after a failed check, so the sink is gone before a later diagnostic line could reach dead
    // variables.
    void cleanup() { Diagnostics::instance().setSink({}); }

    void signatureMatchesIndependentDigest()
    {
        // md5("abc" "app_key12345678" "methodtaobao.item.skus.get" "num_iids1,2" "q连衣裙" "abc"),
        // the empty session taking no part.
        const ParamList params = pairs({{"app_key", "12345678"},
                                        {"method", "taobao.item.skus.get"},
                                        {"num_iids", "1,2"},
                                        {"q", "连衣裙"},
                                        {"session", ""}});
        // The expected digest is a fixed value in upper-case hex, so an error shared by both
        // implementations would still be noticed.
        QCOMPARE(SignParameters(params, QStringLiteral("abc")), QStringLiteral("377FFF5B28DC5FE1CDC689CF977B462C"));
        // The gateway's own rule agrees.
        QCOMPARE(SignParameters(params, QStringLiteral("abc")), sandbox::signMd5(params, QStringLiteral("abc")));
    }

    // The same business parameters in opposite order must give identical requests, because sorting
    // comes before signing.
    void signatureIgnoresBuilderOrder()
    {
        configure(false, QStringLiteral("sess"));
        const ParamList forward = pairs({{"num_iid", "1"}, {"quantity", "5"}, {"type", "1"}});
        ParamList backward = forward;
        std::reverse(backward.begin(), backward.end());
        // Each build stamps its own time in whole seconds, and the timestamp is signed. Two
        // requests are only comparable when the stamps agree, so a pair that straddles a second is
        // built again, up to three times.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const ApiRequest a =
                BuildSignedRequest(QStringLiteral("taobao.item.quantity.update"), forward, SessionRule::Always);
            const ApiRequest b =
                BuildSignedRequest(QStringLiteral("taobao.item.quantity.update"), backward, SessionRule::Always);
            if (a.param(QStringLiteral("timestamp")) != b.param(QStringLiteral("timestamp")))
                continue; // built across a second boundary
            QCOMPARE(a.params, b.params);
            QCOMPARE(a.body, b.body);
            return;
        }
        QFAIL("timestamps never matched");
    }

    void requestIsSortedSignedAndEncoded()
    {
        configure(false, QStringLiteral("sess+1"));
        // Spaces, Chinese and an ampersand in the title, plus the "+" in the session, exercise
        // trimming and escaping in one request.
        const ApiRequest r = BuildItemsOnsaleGet(true, QStringLiteral(" 连衣裙 a&b "), 2);
        // The names are in ASCII order except for sign, which is appended last because it is
        // computed over all the others.
        QCOMPARE(r.paramNames(),
                 QStringList({QStringLiteral("app_key"), QStringLiteral("fields"), QStringLiteral("format"),
                              QStringLiteral("method"), QStringLiteral("page_no"), QStringLiteral("page_size"),
                              QStringLiteral("q"), QStringLiteral("session"), QStringLiteral("sign_method"),
                              QStringLiteral("timestamp"), QStringLiteral("v"), QStringLiteral("sign")}));
        QCOMPARE(r.url, QStringLiteral("http://gw.example/router/rest"));
        QCOMPARE(r.referer, QStringLiteral("http://gw.example"));
        // configure() had put "old answer" there; building a request starts a new, empty answer.
        QVERIFY(apiConfig().lastAnswer.isEmpty());
        QVERIFY(QDateTime::fromString(r.param(QStringLiteral("timestamp")), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    .isValid());
        // Dropping the last entry, sign, leaves exactly what was signed. The values in params are
        // unescaped, so the signature covers the plain text and not the percent-encoded form.
        ParamList signedPart = r.params;
        signedPart.removeLast();
        QCOMPARE(r.param(QStringLiteral("sign")), sandbox::signMd5(signedPart, QStringLiteral("s3cr3t-value")));
        // The body decodes to exactly the parameters, in order, sign last.
        QCOMPARE(sandbox::decodeForm(r.body), r.params);
        // The outer spaces are gone, the inner one is %20 rather than "+", and the ampersand is
        // %26, so the title stays a single value.
        QVERIFY(r.body.contains("q=%E8%BF%9E%E8%A1%A3%E8%A3%99%20a%26b&"));
        // A bare "+" in a form body decodes to a space and would change the session key, so it
        // must be sent as %2B.
        QVERIFY(r.body.contains("session=sess%2B1&"));
        // The secret takes part in the digest but must never travel itself.
        QVERIFY(!r.body.contains("s3cr3t"));
    }

    void bodyEnding_data()
    {
        QTest::addColumn<bool>("relayOn");
        QTest::addColumn<QString>("ending");
        // An empty ending means that the signature closes the body, even though configure() has
        // stored a suffix.
        QTest::newRow("relay off: the signature") << false << QString();
        QTest::newRow("relay on: the suffix")
            << true << QStringLiteral("&codeid=%E5%BA%97%20%E4%B8%BB&qzversion=1.0.0.1&t=data");
    }
    // The suffix comes after sign, so it is not covered by the signature and is not one of the
    // request's params either.
    void bodyEnding()
    {
        QFETCH(bool, relayOn);
        QFETCH(QString, ending);
        configure(relayOn, QString());
        const ApiRequest r = BuildItemSkusGet(QStringLiteral("1,2"));
        const QString expected = QStringLiteral("&sign=") + r.param(QStringLiteral("sign")) + ending;
        // The body is passed as the failure message, so a mismatch shows what was really built.
        QVERIFY2(QString::fromUtf8(r.body).endsWith(expected), r.body.constData());
    }

    void relaySuffix_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("dataMarker");
        QTest::addColumn<QString>("suffix");
        // Outer spaces are trimmed before escaping: " a b+c " becomes "a b+c" and then
        // "a%20b%2Bc". The true flag adds the closing "&t=data".
        QTest::newRow("space and plus") << QStringLiteral(" a b+c ") << true
                                        << QStringLiteral("&codeid=a%20b%2Bc&qzversion=2.1.0.7&t=data");
        // The ampersands and equals signs of the name are escaped, so the only real qzversion is
        // the one that BuildRelaySuffix adds. With the flag false, no real t parameter follows.
        QTest::newRow("cannot add a parameter")
            << QStringLiteral("x&t=data&qzversion=9") << false
            << QStringLiteral("&codeid=x%26t%3Ddata%26qzversion%3D9&qzversion=2.1.0.7");
        // The percent sign becomes %25, so "50%" cannot be read as the start of an escape.
        QTest::newRow("percent, hash, star")
            << QStringLiteral("50%#*<>") << false << QStringLiteral("&codeid=50%25%23%2A%3C%3E&qzversion=2.1.0.7");
        // Each of the two characters takes three bytes in UTF-8, which gives six escapes.
        QTest::newRow("chinese") << QStringLiteral("小店") << false
                                 << QStringLiteral("&codeid=%E5%B0%8F%E5%BA%97&qzversion=2.1.0.7");
    }
    void relaySuffix()
    {
        QFETCH(QString, account);
        QFETCH(bool, dataMarker);
        QFETCH(QString, suffix);
        QCOMPARE(BuildRelaySuffix(account, QStringLiteral("2.1.0.7"), dataMarker), suffix);
    }

    void builders_data()
    {
        // The number selects a case in the switch of builders(), where the arguments are. A new
        // row needs its matching case there, and the two must be kept in step.
        QTest::addColumn<int>("builder");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("business"); // name=value, in ASCII order
        QTest::addColumn<bool>("withSession");

        // Taken from the constant the code itself offers, so these rows check that the list is
        // passed on, not what it contains.
        const QString skuFields = QString::fromLatin1(kSkuFields);
        const QString k = QStringLiteral("key");
        QTest::newRow("skus.get with session")
            << 0 << k << "taobao.item.skus.get"
            << QStringList{QStringLiteral("fields=") + skuFields, QStringLiteral("num_iids=11,12")} << true;
        // With no session key, this call leaves the parameter out altogether instead of sending it
        // empty.
        QTest::newRow("skus.get without session")
            << 0 << QString() << "taobao.item.skus.get"
            << QStringList{QStringLiteral("fields=") + skuFields, QStringLiteral("num_iids=11,12")} << false;
        // The title passed is two spaces, which trims to nothing, so no q parameter may appear.
        QTest::newRow("onsale, no title")
            << 1 << k << "taobao.items.onsale.get"
            << QStringList{QStringLiteral("fields=nick,approve_status,title,outer_id,num_iid"),
                           QStringLiteral("page_no=3"), QStringLiteral("page_size=200")}
            << true;
        // The false flag switches the method from onsale to inventory, and " 裙 " is trimmed to
        // "裙".
        QTest::newRow("inventory with title")
            << 2 << QString() << "taobao.items.inventory.get"
            << QStringList{QStringLiteral("fields=nick,approve_status,title,outer_id,num_iid"),
                           QStringLiteral("page_no=1"), QStringLiteral("page_size=200"), QStringLiteral("q=裙")}
            << false;
        QTest::newRow("seller list")
            << 3 << k << "taobao.items.seller.list.get"
            << QStringList{QStringLiteral("fields=nick,props_name,approve_status,title,num,price,property_alias,"
                                          "outer_id,num_iid,sku.sku_id,sku.properties_name,sku.properties,"
                                          "sku.quantity,sku.price,sku.outer_id,is_fenxiao"),
                           QStringLiteral("num_iids=11,12")}
            << true;
        // Case 4 passes a third argument of 1, which goes out as type=2, one higher. The quantity
        // -2 is passed on with its sign.
        QTest::newRow("quantity, sku row") << 4 << k << "taobao.item.quantity.update"
                                           << QStringList{QStringLiteral("num_iid=11"), QStringLiteral("quantity=-2"),
                                                          QStringLiteral("sku_id=99"), QStringLiteral("type=2")}
                                           << true;
        // A third argument of 0 goes out as type=1, and the empty SKU id is left out. Unlike
        // skus.get, this call sends the session even when it is empty.
        QTest::newRow("quantity, item row, empty session sent")
            << 5 << QString() << "taobao.item.quantity.update"
            << QStringList{QStringLiteral("num_iid=11"), QStringLiteral("quantity=7"), QStringLiteral("type=1")}
            << true;
        // Case 6 passes the counts 1 and 5 with an item price of 8. With the first count at 1,
        // item_price is left out and the 8 is not used.
        QTest::newRow("sku price, one in stock")
            << 6 << k << "taobao.item.sku.update"
            << QStringList{QStringLiteral("num_iid=11"), QStringLiteral("price=9.5"),
                           QStringLiteral("properties=1:2;3:4")}
            << true;
        // Counts of 2 and 2 keep the item price that was passed, so item_price is 8.
        QTest::newRow("sku price, same price twice")
            << 7 << k << "taobao.item.sku.update"
            << QStringList{QStringLiteral("item_price=8"), QStringLiteral("num_iid=11"), QStringLiteral("price=9.5"),
                           QStringLiteral("properties=1:2;3:4")}
            << true;
        // Counts of 3 and 1 replace the passed 8 with the SKU's own price, so item_price and price
        // are both 9.5.
        QTest::newRow("sku price, prices differ")
            << 8 << k << "taobao.item.sku.update"
            << QStringList{QStringLiteral("item_price=9.5"), QStringLiteral("num_iid=11"), QStringLiteral("price=9.5"),
                           QStringLiteral("properties=1:2;3:4")}
            << true;
        QTest::newRow("item price") << 9 << k << "taobao.item.price.update"
                                    << QStringList{QStringLiteral("num_iid=11"), QStringLiteral("price=30")} << true;
        QTest::newRow("delisting") << 10 << k << "taobao.item.update.delisting"
                                   << QStringList{QStringLiteral("num_iid=11")} << true;
        QTest::newRow("listing") << 11 << k << "taobao.item.update.listing"
                                 << QStringList{QStringLiteral("num=4"), QStringLiteral("num_iid=11")} << true;
    }
    void builders()
    {
        QFETCH(int, builder);
        QFETCH(QString, session);
        QFETCH(QString, method);
        QFETCH(QStringList, business);
        QFETCH(bool, withSession);
        // Must come before the switch, because the builders read the session from the shared
        // configuration as they run.
        configure(false, session);

        const QString ids = QStringLiteral("11,12");
        const QString num = QStringLiteral("11");
        ApiRequest r;
        switch (builder) {
        case 0: r = BuildItemSkusGet(ids); break;
        case 1: r = BuildItemsOnsaleGet(true, QStringLiteral("  "), 3); break;
        case 2: r = BuildItemsOnsaleGet(false, QStringLiteral(" 裙 "), 1); break;
        case 3: r = BuildItemsSellerListGet(ids); break;
        case 4: r = BuildItemQuantityUpdate(num, -2, 1, QStringLiteral("99")); break;
        case 5: r = BuildItemQuantityUpdate(num, 7, 0, QString()); break;
        case 6:
            r = BuildItemSkuUpdate(num, QStringLiteral("1:2;3:4"), QStringLiteral("9.5"), 1, 5, QStringLiteral("8"));
            break;
        case 7:
            r = BuildItemSkuUpdate(num, QStringLiteral("1:2;3:4"), QStringLiteral("9.5"), 2, 2, QStringLiteral("8"));
            break;
        case 8:
            r = BuildItemSkuUpdate(num, QStringLiteral("1:2;3:4"), QStringLiteral("9.5"), 3, 1, QStringLiteral("8"));
            break;
        case 9: r = BuildItemPriceUpdate(num, QStringLiteral("30")); break;
        case 10: r = BuildItemUpdateDelisting(num); break;
        case 11: r = BuildItemUpdateListing(num, 4); break;
        }

        // These names belong to every call and are checked separately below; sign is listed
        // because its value changes with the timestamp. What remains are the business parameters
        // of the row.
        static const QStringList common{QStringLiteral("app_key"),     QStringLiteral("format"),
                                        QStringLiteral("method"),      QStringLiteral("session"),
                                        QStringLiteral("sign_method"), QStringLiteral("timestamp"),
                                        QStringLiteral("v"),           QStringLiteral("sign")};
        QStringList got;
        for (const auto &p : r.params)
            if (!common.contains(p.first))
                got << p.first + QLatin1Char('=') + p.second;
        // Compared as an ordered list, so a missing, extra or misplaced parameter fails as well as
        // a wrong value.
        QCOMPARE(got, business);
        QCOMPARE(r.method, method);
        QCOMPARE(r.param(QStringLiteral("method")), method);
        QCOMPARE(r.param(QStringLiteral("format")), QStringLiteral("xml"));
        QCOMPARE(r.param(QStringLiteral("v")), QStringLiteral("2.0"));
        QCOMPARE(r.param(QStringLiteral("sign_method")), QStringLiteral("md5"));
        QCOMPARE(r.param(QStringLiteral("app_key")), QStringLiteral("12345678"));
        // Presence is checked apart from the value, because an absent session and one sent empty
        // both read as an empty string. Only hasParam tells the skus.get row without a session
        // from the quantity row with an empty one.
        QCOMPARE(r.hasParam(QStringLiteral("session")), withSession);
        QCOMPARE(r.param(QStringLiteral("session")), withSession ? session : QString());
    }

    void diagnosticLineMasksSession()
    {
        // The key contains "+", "/" and "=", which look different once escaped, so masking has to
        // work in the request line as well as in a raw answer.
        configure(false, QStringLiteral("6100abc+/="));
        QStringList lines;
        Diagnostics::instance().setSink([&](const QString &line) { lines << line; });
        const ApiRequest r = BuildItemUpdateDelisting(QStringLiteral("11"));
        // Building alone writes the line, exactly one per request; nothing has been sent here.
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].startsWith(QStringLiteral("http://gw.example/router/rest?")));
        // In sorted order the session stands between num_iid and sign_method, hence an ampersand
        // on both sides of the mask.
        QVERIFY(lines[0].contains(QStringLiteral("&session=****&")));
        // Letters and digits are the same in plain and escaped form, so searching for this part
        // finds a leak of either kind.
        QVERIFY(!lines[0].contains(QStringLiteral("6100abc")));
        QVERIFY(!lines[0].contains(QStringLiteral("s3cr3t")));
        // The line closes with the signature because the relay is off.
        QVERIFY(lines[0].endsWith(r.param(QStringLiteral("sign"))));

        // An answer echoing the key is masked too.
        ReceiveAnswer(QByteArrayLiteral("<top_session>6100abc+/=</top_session>"));
        QCOMPARE(lines.last(), QStringLiteral("<top_session>****</top_session>"));
    }

    // The emoji takes four bytes in UTF-8 and two code units in a QString, so it would be damaged
    // by a conversion through a narrower character set.
    void answerIsKeptAsUnicode()
    {
        configure(false, QString());
        // configure() leaves "old answer" behind, and ReceiveAnswer appends, so the text has to be
        // emptied first.
        apiConfig().lastAnswer.clear();
        const QByteArray bytes = QStringLiteral("<title>裙子 😀 ₩</title>").toUtf8();
        QCOMPARE(ReceiveAnswer(bytes), QStringLiteral("<title>裙子 😀 ₩</title>"));
        ReceiveAnswer(QByteArrayLiteral("<x/>"));
        // The second answer is added to the first and does not replace it. The return value above,
        // in contrast, is compared with a single answer.
        QCOMPARE(apiConfig().lastAnswer, QStringLiteral("<title>裙子 😀 ₩</title><x/>"));
    }

    // The error text is msg, sub_code and sub_msg joined by commas; the numeric code does not
    // appear in it. The last column tells faults of the platform from those of the request or the
    // shop.
    void readApiError_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("platformSide");
        QTest::newRow("limited") << QStringLiteral(
            "<error_response><code>7</code><msg>App Call Limited</msg>"
            "<sub_code>accesscontrol.limited-by-app-access-count</sub_code>"
            "<sub_msg>This ban will last for 1 more seconds</sub_msg></error_response>")
                                 << QStringLiteral("App Call Limited,accesscontrol.limited-by-app-access-count,"
                                                   "This ban will last for 1 more seconds")
                                 << true;
        // The missing sub_msg still keeps its place, which explains the trailing comma.
        QTest::newRow("isp") << QStringLiteral(
            "<error_response><code>15</code><msg>Remote service error</msg>"
            "<sub_code>isp.top-remote-connection-timeout</sub_code></error_response>")
                             << QStringLiteral("Remote service error,isp.top-remote-connection-timeout,") << true;
        // Both sub fields are missing, leaving two commas, and the error still counts as
        // platform-side without any sub_code to go by.
        QTest::newRow("invalid method") << QStringLiteral(
            "<error_response><code>22</code><msg>Invalid method</msg></error_response>")
                                        << QStringLiteral("Invalid method,,") << true;
        // Code and msg equal those of the "isp" row, yet the outcome is the opposite, so the
        // sub_code must decide between them.
        QTest::newRow("business") << QStringLiteral(
            "<error_response><code>15</code><msg>Remote service error</msg>"
            "<sub_code>isv.item-not-exist</sub_code><sub_msg>商品不存在</sub_msg></error_response>")
                                  << QStringLiteral("Remote service error,isv.item-not-exist,商品不存在") << false;
        // Has the same shape as "invalid method" with no sub_code, so here the code or the message
        // has to make the difference.
        QTest::newRow("session") << QStringLiteral(
            "<error_response><code>27</code><msg>Invalid session</msg></error_response>")
                                 << QStringLiteral("Invalid session,,") << false;
    }
    // Every row must first be recognised as an error answer, including those without sub fields;
    // the text and the classification are then read independently from the same raw answer.
    void readApiError()
    {
        QFETCH(QString, answer);
        QFETCH(QString, error);
        QFETCH(bool, platformSide);
        QVERIFY(IsErrorAnswer(answer));
        QCOMPARE(ReadApiError(answer), error);
        QCOMPARE(IsPlatformSideError(answer), platformSide);
    }
};

YQ_REGISTER_TEST(TestRequests)
#include "tst_requests.moc"
