// A request that must not be repeated travels on a connection of its own:
// the answer forms a server may use arrive whole, every cut ends in anyError()
// and nothing is ever sent a second time.

#include "api/ApiRequest.h"
#include "api/HttpComponent.h"

#include "TestMain.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace yq;

namespace {

// Answers every request on a connection with `answer`, then closes.
struct OneAnswerServer {
    // Left to default construction and given its port by listen() in the constructor. Connected
    // sockets become its children, so destroying the struct also takes down those still open.
    QTcpServer server;
    QByteArray answer;
    QList<QByteArray> requests;
    // Counted on accept, separately from the requests, so a second connection shows up even if it
    // never delivers a complete request.
    int connections = 0;

    // No port is given to listen(), so the system picks a free one and url() reads it back. The
    // handler captures this, so the object has to stay where it was built.
    explicit OneAnswerServer(QByteArray a)
        : answer(std::move(a))
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                ++connections;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // TCP may deliver the request in several pieces. The bytes read so far are
                    // kept in a dynamic property of the socket, which gives each connection its
                    // own buffer.
                    QByteArray buffer = s->property("buffer").toByteArray() + s->readAll();
                    s->setProperty("buffer", buffer);
                    // The request counts as complete once the blank line has arrived and the rest
                    // ends in "&b=2", the last four bytes of the test body. Content-Length is not
                    // consulted, so a test body with another ending would never be answered.
                    const qsizetype end = buffer.indexOf("\r\n\r\n");
                    if (end < 0 || !buffer.mid(end + 4).endsWith("&b=2"))
                        return;
                    requests << buffer;
                    s->write(answer);
                    // Pending bytes are still written before the socket closes. This close is what
                    // ends the "until close" body and what cuts the incomplete answers short.
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/router/rest").arg(server.serverPort()); }
};

} // namespace

// Each data row plays one raw HTTP answer to a fresh component and checks the outcome, the number
// of connections and the bytes sent. The last test covers a peer that never answers.
class TestOneShotPost : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The whole column says whether done() or anyError() must come. The body column is compared
    // only for rows that succeed, so it stays empty in the others.
    void answerForms_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello") << true
                                << QByteArray("hello");
        // Two chunks of 3 and 4 bytes join to the 7 bytes "abcdefg". The ";x=1" after the second
        // size is a chunk extension, which must not end up in the body or upset the size.
        QTest::newRow("chunks") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                              "3\r\nabc\r\n4;x=1\r\ndefg\r\n0\r\n\r\n")
                                << true << QByteArray("abcdefg");
        // With neither a length nor chunks, the closing of the connection is the only end mark, so
        // here a close means success.
        QTest::newRow("until close") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<a/>") << true
                                     << QByteArray("<a/>");
        QTest::newRow("interim answer first")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok") << true
            << QByteArray("ok");
        QTest::newRow("closed before a byte") << QByteArray() << false << QByteArray();
        // Fifty bytes are announced and four arrive, so the close is a cut and the partial "half"
        // must not be handed out.
        QTest::newRow("body shorter than its length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nhalf") << false << QByteArray();
        // The data chunk is complete, but the closing chunk of size 0 never comes, so the answer
        // may not pass as whole.
        QTest::newRow("last chunk missing")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n") << false << QByteArray();
        // The message itself is complete; the status alone turns it into an error.
        QTest::newRow("status 500") << QByteArray("HTTP/1.1 500 Oops\r\nContent-Length: 2\r\n\r\nno") << false
                                    << QByteArray();
    }
    void answerForms()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, whole);
        QFETCH(QByteArray, body);
        OneAnswerServer server(answer);
        HttpComponent component(QStringLiteral("WinHTTPUpload"));
        // Both spies are attached before start(), so no signal can slip past them.
        QSignalSpy done(&component, &HttpComponent::done);
        QSignalSpy failed(&component, &HttpComponent::anyError);
        ApiRequest request;
        request.url = server.url();
        request.referer = QStringLiteral("http://127.0.0.1");
        request.body = "a=1&b=2";
        request.repeatable = false;

        QVERIFY(component.start(request));
        QVERIFY(component.isBusy());
        // A second start() during a running request is refused. The counts of one connection and
        // one request below also show that the refused call sent nothing.
        QVERIFY(!component.start(request));
        // Waiting for the sum lets either outcome end the wait. With a total of 1, the check of
        // done alone also settles whether anyError() came.
        QTRY_COMPARE_WITH_TIMEOUT(done.count() + failed.count(), 1, 5000);
        QCOMPARE(done.count(), whole ? 1 : 0);
        if (whole)
            QCOMPARE(done.first().first().toByteArray(), body);
        QVERIFY(!component.isBusy());
        // Give a resend every chance to happen: there must be none.
        QTest::qWait(200);
        QCOMPARE(server.connections, 1);
        QCOMPARE(server.requests.size(), 1);
        const QByteArray sent = server.requests.first();
        QVERIFY(sent.startsWith("POST /router/rest HTTP/1.1\r\n"));
        QVERIFY(sent.contains("\r\nConnection: close\r\n"));
        // "a=1&b=2" is 7 bytes long.
        QVERIFY(sent.contains("\r\nContent-Length: 7\r\n"));
        QVERIFY(sent.contains("\r\nContent-Type: application/x-www-form-urlencoded\r\n"));
        QVERIFY(sent.contains("\r\nUser-Agent: " + QByteArray(kApiUserAgent) + "\r\n"));
        QVERIFY(sent.contains("\r\nReferer: http://127.0.0.1\r\n"));
    }

    // The server listens, so the connection succeeds, but nothing reads the request or writes an
    // answer. Only the component's own timeout can end the wait.
    void stalledAnswerTimesOut()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // The override is in force only while the component is constructed, so the test relies on
        // the timeout being taken there and not in start(). At 200 ms it ends well inside the 5
        // seconds allowed below.
        Settings::instance().overrideValue(kTransportTimeoutMs, QStringLiteral("200"));
        HttpComponent component(QStringLiteral("WinHTTPUpload"));
        Settings::instance().clearOverrides();
        QSignalSpy failed(&component, &HttpComponent::anyError);
        ApiRequest request;
        request.url = QStringLiteral("http://127.0.0.1:%1/router/rest").arg(silent.serverPort());
        request.body = "a=1";
        request.repeatable = false;
        QVERIFY(component.start(request));
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 5000);
        QVERIFY(!component.isBusy());
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated moc code must be included after it
// for the slots to be found.
YQ_REGISTER_TEST(TestOneShotPost)
#include "tst_oneshotpost.moc"
