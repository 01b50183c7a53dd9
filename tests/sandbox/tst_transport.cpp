/*
 * Exercises the sandbox market over real HTTP: injected faults, the relay address and the plain
 * web pages. Each test builds its own Fixture, so faults, pages and quotas set in one do not reach
 * another. A fault is queued on the market first and then met by a later request that matches it;
 * the tests look at what the client gets, and several also at what the market recorded or changed.
 * The applied-then-dropped call uses a bare socket, the others go through the network access
 * manager.
 */
#include "Fixture.h"

#include <QTcpSocket>
#include <QXmlStreamReader>
#include <QTest>

#include "TestMain.h"

using namespace sbxtest;
using yq::sandbox::Fault;

// Lets a Fault be stored in a QVariant, which is how QTest keeps the values of a data column until
// QFETCH takes them out.
Q_DECLARE_METATYPE(yq::sandbox::Fault)

namespace {

// Reads to the end and reports whether the parser stayed free of errors. atEnd() also turns true
// after an error, so the loop stops on broken input. Text that ends too early, or is empty, counts
// as an error as well.
bool wellFormed(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        r.readNext();
    return !r.hasError();
}

const Params kSkusGet{{QStringLiteral("fields"), QStringLiteral("sku_id,quantity")},
                      {QStringLiteral("num_iids"), QStringLiteral("6100000000001")}};

} // namespace

class TestSandboxTransport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void faultsAsAPlainClientSeesThem_data()
    {
        // The last two columns select one of three outcomes. With networkError true, the reply
        // must carry an error. With it false and no code, a 200 answer must fail to parse. With a
        // code, the 200 answer must parse and hold that code, such as 7 for "limited". The 500 row
        // belongs to the first group because QNetworkReply reports such a status as an error.
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("networkError");
        QTest::addColumn<QString>("errorCode"); // of a 200 answer with an error_response; empty: bad XML
        QTest::newRow("refuse") << Fault::Refuse << true << "";
        QTest::newRow("stall") << Fault::Stall << true << "";
        QTest::newRow("reset") << Fault::ResetMidAnswer << true << "";
        QTest::newRow("500") << Fault::Http500 << true << "";
        QTest::newRow("truncated") << Fault::TruncatedXml << false << "";
        QTest::newRow("malformed") << Fault::MalformedXml << false << "";
        QTest::newRow("proxy page") << Fault::HtmlPage << false << "";
        QTest::newRow("cut inside a SKU") << Fault::CutInSku << false << "";
        QTest::newRow("misnested") << Fault::MisnestedXml << false << "";
        QTest::newRow("limited") << Fault::Limited << false << "7";
        QTest::newRow("isp") << Fault::IspError << false << "15";
        QTest::newRow("business") << Fault::BusinessError << false << "15";
        QTest::newRow("permissions") << Fault::InsufficientPermissions << false << "27";
    }

    void faultsAsAPlainClientSeesThem()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, networkError);
        QFETCH(QString, errorCode);
        Fixture f;
        // The fault is tied to the method called below and is used up by one request, which is why
        // the second post can expect a normal answer.
        f.market.injectFault(fault, QStringLiteral("taobao.item.skus.get"));
        const QByteArray body = signedBody(common(QStringLiteral("taobao.item.skus.get"), f.market.appKey()) + kSkusGet,
                                           f.market.appSecret());
        const Reply hit = post(f.nam, f.market.gatewayUrl(), body, 300);
        // The count is taken before the second post. It must be 1 in the network error rows too,
        // so even a refused request is on record.
        QCOMPARE(f.market.received().size(), 1); // no resend by the HTTP library
        if (networkError) {
            QVERIFY(hit.error != QNetworkReply::NoError);
        } else {
            QCOMPARE(hit.error, QNetworkReply::NoError);
            QCOMPARE(hit.status, 200);
            // Works in both directions: a row with a code needs well-formed XML, and a row without
            // one needs XML that the parser rejects.
            QCOMPARE(wellFormed(hit.body), !errorCode.isEmpty());
            // Shows that this body was not cut short, so the parse error must come from the
            // nesting inside it.
            if (fault == Fault::MisnestedXml) // whole, its root closes
                QVERIFY(hit.text().endsWith(QLatin1String("</request_id></item_skus_get_response>")));
            if (!errorCode.isEmpty())
                QCOMPARE(element(hit.text(), QStringLiteral("code")), errorCode);
        }
        // One request met the fault; the next is answered.
        const Reply next = post(f.nam, f.market.gatewayUrl(), body);
        QCOMPARE(next.error, QNetworkReply::NoError);
        QVERIFY2(next.text().contains(QLatin1String("<item_skus_get_response><skus list=\"true\">")),
                 qPrintable(next.text()));
    }

    // The call is carried out, then the connection closes before a byte of
    // the answer. Posted on a bare socket: an HTTP library may resend by itself.
    void applyThenDropCarriesTheCallOutAndAnswersNothing()
    {
        Fixture f;
        f.market.injectFault(Fault::ApplyThenDrop, QStringLiteral("taobao.item.quantity.update"));
        const QByteArray body =
            signedBody(common(QStringLiteral("taobao.item.quantity.update"), f.market.appKey(), f.plainSession)
                           + Params{{QStringLiteral("num_iid"), QStringLiteral("6100000000002")},
                                    {QStringLiteral("quantity"), QStringLiteral("3")},
                                    {QStringLiteral("type"), QStringLiteral("2")}},
                       f.market.appSecret());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, f.market.port());
        QVERIFY(socket.waitForConnected(3000));
        // Content-Length is the size of the encoded body in bytes, and the blank line ends the
        // headers. A wrong length would leave the server waiting or make it read a shortened body.
        socket.write(
            "POST /router/rest HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            "Content-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QByteArray answer;
        // The comma expression first collects what has arrived, then tests whether the connection
        // is closed. QTest repeats it with the event loop running, for up to 5000 ms.
        QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll(), socket.state() == QAbstractSocket::UnconnectedState),
                                 5000);
        // Picks up bytes that came in between the last read and the change of state, so that a
        // late answer cannot go unnoticed.
        answer += socket.readAll();
        QCOMPARE(answer, QByteArray());
        // Type 2 adds to the stock: 7 + 3 = 10. A call dropped before being applied would leave 7,
        // and one applied twice would give 13.
        QCOMPARE(f.sellerItem("6100000000002").num, 10);
        QCOMPARE(f.market.received().size(), 1);
    }

    void cutInSkuEndsInsideTheMiddleSku()
    {
        Fixture f;
        f.market.injectFault(Fault::CutInSku);
        const Reply hit = f.call(QStringLiteral("taobao.item.skus.get"),
                                 {{QStringLiteral("fields"), QStringLiteral("sku_id,quantity,properties")},
                                  {QStringLiteral("num_iids"), QStringLiteral("5200000000001")}});
        QCOMPARE(hit.status, 200);
        const QString text = hit.text();
        // Two opening tags and one closing tag place the cut inside the second SKU. The next check
        // makes sure that something of that SKU follows its opening tag.
        QCOMPARE(text.count(QStringLiteral("<sku>")), 2);
        QCOMPARE(text.count(QStringLiteral("</sku>")), 1);
        QVERIFY(!text.endsWith(QStringLiteral("<sku>")));
        QVERIFY(!text.contains(QStringLiteral("</item_skus_get_response>")));
    }

    void errorFaultsCarryTheMarketplaceTexts()
    {
        Fixture f;
        // The three faults wait in a queue and are met in the order they were injected, one per
        // call. The list compared at the end depends on that order.
        f.market.injectFault(Fault::Limited);
        f.market.injectFault(Fault::IspError);
        f.market.injectFault(Fault::BusinessError);
        QStringList seen;
        for (int i = 0; i < 3; ++i) {
            const QString a = f.call(QStringLiteral("taobao.item.skus.get"), kSkusGet).text();
            seen << element(a, QStringLiteral("msg")) + QLatin1Char(',') + element(a, QStringLiteral("sub_code"));
        }
        // The second and third answers share their msg, so only the sub_code tells them apart.
        QCOMPARE(seen, (QStringList{QStringLiteral("App Call Limited,accesscontrol.limited-by-app-access-count"),
                                    QStringLiteral("Remote service error,isp.top-remote-connection-timeout"),
                                    QStringLiteral("Remote service error,isv.item-not-exist")}));
    }

    void faultsMatchTheirMethodOrAnyRequest()
    {
        Fixture f;
        // The fault is limited to the update method and lasts for two requests. The page and the
        // SKU query pass without using it up, the next two updates get 500, and the third is
        // carried out.
        f.market.injectFault(Fault::Http500, QStringLiteral("taobao.item.quantity.update"), 2);
        QCOMPARE(get(f.nam, f.market.baseUrl() + QStringLiteral("/remoteip.htm")).status, 200);
        QCOMPARE(f.call(QStringLiteral("taobao.item.skus.get"), kSkusGet).status, 200);
        const Params update{{QStringLiteral("num_iid"), QStringLiteral("6100000000002")},
                            {QStringLiteral("quantity"), QStringLiteral("1")}};
        QCOMPARE(f.call(QStringLiteral("taobao.item.quantity.update"), update, f.plainSession).status, 500);
        QCOMPARE(f.call(QStringLiteral("taobao.item.quantity.update"), update, f.plainSession).status, 500);
        QCOMPARE(f.sellerItem("6100000000002").num, 7); // a 500 changes nothing
        QCOMPARE(f.call(QStringLiteral("taobao.item.quantity.update"), update, f.plainSession).status, 200);
        QCOMPARE(f.sellerItem("6100000000002").num, 1);

        // Without a method name the fault also applies to a plain page request, and without a
        // count it is spent after one.
        f.market.injectFault(Fault::Http500);
        QCOMPARE(get(f.nam, f.market.baseUrl() + QStringLiteral("/YQTIPS.asp")).status, 500);
        QCOMPARE(get(f.nam, f.market.baseUrl() + QStringLiteral("/YQTIPS.asp")).status, 200);
    }

    void relayStripsItsFieldsAndAnswersAsTheGateway()
    {
        Fixture f;
        // The name contains a space, non-ASCII text and the characters &, = and +, which have a
        // meaning in a form body. It can only come back unchanged if it is percent-encoded here
        // and decoded once on the other side.
        const QString account = QStringLiteral("店 a&b=c+d");
        // The relay's three fields are appended after signing, so the signature does not cover
        // them. They have to be removed before the gateway checks the signature.
        const QByteArray body = signedBody(common(QStringLiteral("taobao.item.skus.get"), f.market.appKey()) + kSkusGet,
                                           f.market.appSecret())
                                + "&codeid=" + QUrl::toPercentEncoding(account) + "&qzversion=1.0.0.1&t=data";
        const Reply r = post(f.nam, f.market.relayUrl(), body);
        QVERIFY2(
            r.text().contains(QLatin1String("<item_skus_get_response><skus list=\"true\"><sku><quantity>3</quantity>")),
            qPrintable(r.text()));
        const auto got = f.market.received().last();
        QCOMPARE(got.path, QStringLiteral("/openapi/getdata.aspx"));
        QCOMPARE(got.param(QStringLiteral("codeid")), account);
        QCOMPARE(got.param(QStringLiteral("qzversion")), QStringLiteral("1.0.0.1"));
        QCOMPARE(got.param(QStringLiteral("t")), QStringLiteral("data"));
        // The record keeps the body exactly as posted, relay fields included, although the
        // gateway's answer was worked out without them.
        QCOMPARE(got.body, body);
        QCOMPARE(got.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    }

    void makersPagesAndQuota()
    {
        Fixture f;
        const QString base = f.market.baseUrl();
        const Reply ip = get(f.nam, base + QStringLiteral("/remoteip.htm"));
        QVERIFY(ip.text().contains(QStringLiteral("<remoteip>127.0.0.1:%1</remoteip>").arg(f.market.port())));
        QVERIFY(!get(f.nam, base + QStringLiteral("/YQTIPS.asp")).body.isEmpty());
        QCOMPARE(get(f.nam, base + QStringLiteral("/nowhere.htm")).status, 404);

        // Replaces what the path serves while the market is running; the request before it got the
        // built-in page with the caller's address and the market's port.
        f.market.setPage(QStringLiteral("/remoteip.htm"), "<remoteip>10.0.0.9</remoteip>");
        QCOMPARE(get(f.nam, base + QStringLiteral("/remoteip.htm")).body, QByteArray("<remoteip>10.0.0.9</remoteip>"));

        f.market.setQuota(QStringLiteral("我的店"), QStringLiteral("9500"));
        // The escaped codeid is the UTF-8 form of the name given to setQuota, so it must be
        // decoded before the lookup.
        QCOMPARE(get(f.nam, base + QStringLiteral("/YunquePDR/getflow.asp?codeid=%E6%88%91%E7%9A%84%E5%BA%97")).body,
                 QByteArray("9500"));
        // An account with no quota set gets status 200 and an empty body, unlike an unknown path,
        // which gets 404.
        const Reply unknown = get(f.nam, base + QStringLiteral("/YunquePDR/getflow.asp?codeid=other"));
        QCOMPARE(unknown.status, 200);
        QVERIFY(unknown.body.isEmpty());
    }
};

YQ_REGISTER_TEST(TestSandboxTransport)
#include "tst_transport.moc"
