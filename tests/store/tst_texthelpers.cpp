/*
 * Checks string helpers, the flattening of XML answers into lines, a six-bit text encoding, a
 * blocking HTTP GET and a key filter that moves the focus on Enter. Most slots are tables of rows
 * fed to one function. The flattening tests also join these parts: an answer is flattened, split
 * at its item headings and searched for a value. The HTTP tests talk to a small server in the same
 * thread, so it can answer only while the function under test lets events run.
 */
#include "store/TextHelpers.h"
#include "api/HttpFetch.h"
#include "widgets/EnterAsTab.h"

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "TempDataDir.h"
#include "TestMain.h"

#include <memory>

using namespace yq;

namespace {

// A one-request-per-connection HTTP server: /echo answers the request target,
// /go redirects to /echo, /missing is 404, /silent accepts and never answers.
class TinyHttpServer : public QTcpServer
{
public:
    TinyHttpServer()
    {
        // The server lives in the test's own thread, so this runs only when an event loop does.
        // HttpGetText must therefore process events while it waits, or even /echo would time out.
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Takes every connection that is waiting, in case more than one is queued.
            while (QTcpSocket *s = nextPendingConnection()) {
                // A request may arrive in several pieces, so each connection collects its own. The
                // lambda holds the buffer, which is freed when the socket and its connections go.
                auto request = std::make_shared<QByteArray>();
                connect(s, &QTcpSocket::readyRead, s, [s, request] { answer(s, *request); });
                // The sockets are children of the server; this frees each one once it is closed
                // instead of when the server goes.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // With no port given the system picks a free one, so parallel runs do not clash; base()
        // reads it back.
        listen(QHostAddress::LocalHost);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

private:
    static void answer(QTcpSocket *s, QByteArray &request)
    {
        request += s->readAll();
        // The blank line ends the headers and a GET has no body, so the request is complete here;
        // until then wait for the next readyRead.
        if (!request.contains("\r\n\r\n"))
            return;
        // "GET /echo?a=1 HTTP/1.1" split at spaces has the target at index 1. For a line without
        // spaces value(1) gives an empty array, which ends up in the /silent branch.
        const QByteArray target = request.split(' ').value(1);
        QByteArray reply;
        if (target.startsWith("/echo")) {
            const QByteArray body = QByteArray("颜色 ") + target;
            // The length counts bytes, not characters: "颜色 /echo?" has 9 characters but 13 bytes
            // in UTF-8. A smaller number would cut the body short.
            reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
                    + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        } else if (target.startsWith("/go")) {
            // The new address is relative and has its own query, so the client must resolve it
            // against the first one, and the query it sent is gone: q=1 becomes moved=1.
            reply = "HTTP/1.1 302 Found\r\nLocation: /echo?moved=1\r\nContent-Length: 0\r\n"
                    "Connection: close\r\n\r\n";
        } else if (target.startsWith("/missing")) {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            // The socket stays open without a reply, so only the client's own time-out ends the
            // wait.
            return; // /silent
        }
        s->write(reply);
        // Closes only after the written reply has gone out.
        s->disconnectFromHost();
    }
};

} // namespace

class TestTextHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textBetween_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("expected");
        QTest::newRow("element") << "<a><msg>x</msg></a>"
                                 << "<msg>"
                                 << "</msg>"
                                 << "x";
        QTest::newRow("start missing") << "<msg>x</msg>"
                                       << "<sub_msg>"
                                       << "</sub_msg>"
                                       << "";
        // An empty value gives the same result as a missing start or end; callers cannot tell
        // these cases apart.
        QTest::newRow("nothing between") << "<msg></msg>"
                                         << "<msg>"
                                         << "</msg>"
                                         << "";
        QTest::newRow("end missing") << "<msg>x"
                                     << "<msg>"
                                     << "</msg>"
                                     << "";
        // The end is looked for behind the start. Its only match here is at position 0, before the
        // start at 6, so it does not count.
        QTest::newRow("end only before start") << "</msg><msg>x"
                                               << "<msg>"
                                               << "</msg>"
                                               << "";
        // An empty start means from the beginning of the text.
        QTest::newRow("empty start") << "abc:d"
                                     << ""
                                     << ":"
                                     << "abc";
        // An empty end means up to the end of the text, line breaks included.
        QTest::newRow("empty end") << "<n>=v\r\nw"
                                   << "<n>="
                                   << ""
                                   << "v\r\nw";
        QTest::newRow("first of many") << "<t>1</t><t>2</t>"
                                       << "<t>"
                                       << "</t>"
                                       << "1";
        QTest::newRow("flattened value") << "<a>=1\r\n<num>=25\r\n"
                                         << "<num>="
                                         << "\r\n"
                                         << "25";
    }
    void textBetween()
    {
        QFETCH(QString, text);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, expected);
        QCOMPARE(TextBetween(text, start, end), expected);
    }

    void splitText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // A separator at the end is followed by one more, empty piece: two commas give three
        // pieces.
        QTest::newRow("trailing separator")
            << "a,b," << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("")};
        QTest::newRow("empty piece inside")
            << "a,,b" << QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")};
        // Even an empty text has one piece, so the list here is not empty.
        QTest::newRow("empty text") << "" << QStringList{QStringLiteral("")};
        QTest::newRow("no separator") << "颜色" << QStringList{QStringLiteral("颜色")};
    }
    void splitText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(SplitText(text, QLatin1Char(',')), expected);
    }

    void splitTextLimited_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("unlimited") << "a--b--c"
                                   << "--" << 99999
                                   << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        // A limit of 0 does not mean no splitting.
        QTest::newRow("zero is unlimited")
            << "a--b--"
            << "--" << 0 << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("")};
        // The limit counts the cuts, not the pieces: one cut gives two pieces, and the second
        // keeps its separator.
        QTest::newRow("limit keeps remainder") << "a--b--c"
                                               << "--" << 1 << QStringList{QStringLiteral("a"), QStringLiteral("b--c")};
        QTest::newRow("leading separator") << "--a"
                                           << "--" << 99999 << QStringList{QStringLiteral(""), QStringLiteral("a")};
        QTest::newRow("not found") << "abc"
                                   << "--" << 99999 << QStringList{QStringLiteral("abc")};
        // An empty separator matches nothing, so the text comes back as one piece.
        QTest::newRow("empty separator") << "abc"
                                         << "" << 99999 << QStringList{QStringLiteral("abc")};
        // After the match at positions 1 and 2 the search goes on at 3, where a single dash is
        // left and stays in the text.
        QTest::newRow("no overlap") << "a---b"
                                    << "--" << 99999 << QStringList{QStringLiteral("a"), QStringLiteral("-b")};
    }
    void splitTextLimited()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        QCOMPARE(SplitTextLimited(text, separator, limit), expected);
    }

    void splitTextLimitedLargeAnswer()
    {
        // A flattened answer of a few hundred kilobytes split at item separators.
        const QString sep = FlattenSeparator(QStringLiteral("item"));
        QString text;
        for (int i = 0; i < 5000; ++i)
            text += sep + QStringLiteral("\r\n<num_iid>=%1\r\n<title>=宝贝标题 %1\r\n").arg(i);
        const QStringList blocks = SplitTextLimited(text, sep, 99999);
        // Each item begins with the separator, so an empty block comes before the first one: 5000
        // items give 5001 blocks, and item i is in block i + 1. Block 4321 therefore holds number
        // 4320.
        QCOMPARE(blocks.size(), 5001);
        QCOMPARE(blocks.first(), QString());
        QCOMPARE(TextBetween(blocks.at(4321), QStringLiteral("<num_iid>="), QStringLiteral("\r\n")),
                 QStringLiteral("4320"));
    }

    void countOccurrences_data()
    {
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        // Matches may overlap: "aa" is found at 0, 1 and 2, so the search moves on by one
        // character and not by the length of the match.
        QTest::newRow("overlapping") << "aa"
                                     << "aaaa" << 3;
        QTest::newRow("separate") << ":"
                                  << "1:2:颜色:黑色" << 3;
        QTest::newRow("none") << "x"
                              << "abc" << 0;
        // An empty search text counts as not found.
        QTest::newRow("empty sub") << ""
                                   << "abc" << 0;
        QTest::newRow("longer than text") << "abcd"
                                          << "abc" << 0;
    }
    void countOccurrences()
    {
        QFETCH(QString, sub);
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(CountOccurrences(sub, text), expected);
    }

    void nthCharPosition_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        // Positions count from 1 and in characters, not bytes: the colons stand at 2, 4 and 7, the
        // last one behind two Chinese characters.
        QTest::newRow("second colon") << 2 << "1:2:颜色:黑色" << 4;
        QTest::newRow("third colon") << 3 << "1:2:颜色:黑色" << 7;
        QTest::newRow("fewer") << 4 << "1:2:颜色:黑色" << 0;
        // A match on the first character gives 1, which leaves 0 free to mean not found.
        QTest::newRow("first at start") << 1 << ":x" << 1;
        QTest::newRow("n zero") << 0 << "1:2" << 0;
        QTest::newRow("empty") << 1 << "" << 0;
    }
    void nthCharPosition()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(NthCharPosition(n, QLatin1Char(':'), text), expected);
    }

    void isDecimalText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("12.5") << "12.5" << true;
        QTest::newRow("12") << "12" << true;
        QTest::newRow("0.5") << "0.5" << true;
        QTest::newRow("10.5") << "10.5" << true;
        QTest::newRow("100.5 zeros inside") << "100.5" << true;
        QTest::newRow("2000.25") << "2000.25" << true;
        // Leading zeros are refused only in front of a decimal point: 007 passes and 00.5 does
        // not, while the single zero of 0.5 is fine.
        QTest::newRow("007 without point") << "007" << true;
        QTest::newRow("00.5 leading zeros") << "00.5" << false;
        QTest::newRow("000.5") << "000.5" << false;
        // A point needs digits on both sides, so this and the next row fail.
        QTest::newRow(".5") << ".5" << false;
        QTest::newRow("5.") << "5." << false;
        QTest::newRow("1.2.3") << "1.2.3" << false;
        QTest::newRow("1,5") << "1,5" << false;
        QTest::newRow("sign") << "-1" << false;
        QTest::newRow("space") << "1 " << false;
        // This is U+FF11, which Unicode also classes as a digit, so a check with QChar::isDigit
        // would let it through. Only 0 to 9 count.
        QTest::newRow("full-width digit") << "１" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isDecimalText()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(IsDecimalText(text), expected);
    }

    void urlEncodeForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A space becomes '+', as in form data, and '~' is escaped although many URL encoders keep
        // it.
        QTest::newRow("space, & and ~") << "a b&c~"
                                        << "a+b%26c%7E";
        QTest::newRow("kept characters") << "!$'()*-.@_AZaz09"
                                         << "!$'()*-.@_AZaz09";
        // The text is turned into GBK first and each byte is escaped: D1D5 C9AB gives four
        // escapes, where UTF-8 would give six.
        QTest::newRow("two Chinese characters as GBK") << "颜色"
                                                       << "%D1%D5%C9%AB";
        // A real '+' must become %2B, since a bare one stands for a space, and '%' must become
        // %25, since it starts an escape.
        QTest::newRow("other ASCII and controls") << "/?=+%\t\""
                                                  << "%2F%3F%3D%2B%25%09%22";
        QTest::newRow("empty") << ""
                               << "";
    }
    void urlEncodeForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(UrlEncodeForm(text), expected);
    }

    void pumpWaitRunsPendingEvents()
    {
        bool ran = false;
        // A timer of 0 fires only from an event loop, so the flag shows that PumpWait handles
        // events and does not just sleep.
        QTimer::singleShot(0, this, [&ran] { ran = true; });
        PumpWait(20);
        QVERIFY(ran);
    }

    void flattenTwoItems()
    {
        const QString xml =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                           "<items_list_get_response><items>"
                           "<item><num_iid>11</num_iid><title>黑 &amp; 白</title>"
                           "<skus><sku><sku_id>7</sku_id><quantity>3</quantity></sku></skus></item>\n  "
                           "<item><num_iid>12</num_iid><title><![CDATA[a<b]]></title><outer_id></outer_id></item>"
                           "</items><total_results>2</total_results></items_list_get_response>");
        // The heading is built by hand, not with FlattenSeparator, so that its 54 dashes are fixed
        // here on their own.
        const QString dashes(54, QLatin1Char('-'));
        // Lines follow the order of the document. The repeated elements item and sku give a
        // heading, and elements with plain text give "<name>=text"; the containers around them
        // give no line here. An empty element such as outer_id still gets its line, with nothing
        // after the sign.
        const QStringList expected{
            QStringLiteral("item") + dashes, QStringLiteral("<num_iid>=11"),      QStringLiteral("<title>=黑 & 白"),
            QStringLiteral("sku") + dashes,  QStringLiteral("<sku_id>=7"),        QStringLiteral("<quantity>=3"),
            QStringLiteral("item") + dashes, QStringLiteral("<num_iid>=12"),      QStringLiteral("<title>=a<b"),
            QStringLiteral("<outer_id>="),   QStringLiteral("<total_results>=2"),
        };
        // Filled beforehand to show that a successful call clears an old message.
        QString error = QStringLiteral("stale");
        QCOMPARE(FlattenResponseXml(xml, &error), expected);
        QVERIFY(error.isEmpty());
        // Blank text before the declaration (a relay page may start with a
        // line break) is not a reason to lose the answer.
        QCOMPARE(FlattenResponseXml(QStringLiteral("\r\n \t") + xml, &error), expected);
        QVERIFY(error.isEmpty());

        // Joined form, read the way the downloads read it.
        const QStringList blocks =
            SplitTextLimited(FlattenResponseXmlText(xml), FlattenSeparator(QStringLiteral("item")), 99999);
        // The first block is the empty text before the first heading, so the second item is at
        // index 2. A block runs up to the next heading: the sku lines belong to block 1, and the
        // total_results line falls into block 2.
        QCOMPARE(blocks.size(), 3);
        QCOMPARE(TextBetween(blocks.at(2), QStringLiteral("<num_iid>="), QStringLiteral("\r\n")), QStringLiteral("12"));
    }

    // What the marketplace really puts into sellers' texts costs nothing:
    // the text is read without what XML forbids, entities decoded, and the
    // rest of the answer still follows.
    void damagedTextsAreReadWhole_data()
    {
        QTest::addColumn<QString>("title"); // as it stands in the answer
        QTest::addColumn<QString>("read");
        QTest::newRow("raw vertical tab") << QStringLiteral("连衣\x0B裙") << QStringLiteral("连衣裙");
        // The literal is split before "b" because a hex escape takes in all hex digits that
        // follow, and "\x1Fb" would be one character.
        QTest::newRow("other raw controls") << QStringLiteral("a\x01\x08\x0C\x1F"
                                                              "b")
                                            << QStringLiteral("ab");
        // &#11; is the same vertical tab as above, written in decimal. It must be dropped as a
        // reference too, or the parser would reject the whole answer.
        QTest::newRow("reference to a control character") << QStringLiteral("连衣&#11;裙") << QStringLiteral("连衣裙");
        QTest::newRow("hex references, NUL") << QStringLiteral("a&#x0B;&#X1f;&#0;b") << QStringLiteral("ab");
        // 1114112 is 0x110000, one past the last code point; D800 is a surrogate; the last number
        // does not fit into 32 bits and must not wrap round to a valid character.
        QTest::newRow("out of range references")
            << QStringLiteral("a&#1114112;&#xD800;&#99999999999;b") << QStringLiteral("ab");
        QTest::newRow("U+FFFE, U+FFFF, lone surrogates")
            << QStringLiteral("a") + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00)
            << QStringLiteral("ab");
        QTest::newRow("non-breaking space") << QStringLiteral("夏季&nbsp;新款") << QStringLiteral("夏季\u00A0新款");
        QTest::newRow("HTML named entities")
            << QStringLiteral("&eacute;&copy;&mdash;&hellip;&yen;&Omega;&thetasym;") << QStringLiteral("é©—…¥Ω\u03D1");
        // The decoded "<b>" is text and must not be taken for a tag.
        QTest::newRow("XML's own entities")
            << QStringLiteral("&lt;b&gt; &amp; &quot;&apos;") << QStringLiteral("<b> & \"'");
        // The last reference lies above U+FFFF and takes two QChars, a surrogate pair.
        QTest::newRow("legal references")
            << QStringLiteral("&#65;&#x4E2D;&#x1F600;") << QStringLiteral("A中") + QString::fromUcs4(U"\U0001F600");
        QTest::newRow("a lone &") << QStringLiteral("AT&T & co&") << QStringLiteral("AT&T & co&");
        // Names need the closing semicolon and the right case: "&nbsp " and "&NBSP;" stay as they
        // are, as do references without valid digits.
        QTest::newRow("no entity: as written") << QStringLiteral("&foo; &nbsp &NBSP; &#; &#xZ; &toolongname;")
                                               << QStringLiteral("&foo; &nbsp &NBSP; &#; &#xZ; &toolongname;");
        QTest::newRow("tab and line feed stay") << QStringLiteral("a\tb\nc") << QStringLiteral("a\tb\nc");
        // The same entity stays literal inside the CDATA section and is decoded right after it, so
        // the cleaning has to know where such a section begins and ends.
        QTest::newRow("CDATA as written")
            << QStringLiteral("<![CDATA[a&nbsp;<b&]]>&nbsp;") << QStringLiteral("a&nbsp;<b&\u00A0");
        // The comment drops out of the value, and the "&" and "<" in it must not be taken for an
        // entity or a tag.
        QTest::newRow("comment as written") << QStringLiteral("a<!-- & < -->&amp;") << QStringLiteral("a&");
    }
    void damagedTextsAreReadWhole()
    {
        QFETCH(QString, title);
        QFETCH(QString, read);
        // The title comes before num_iid, so the num_iid line in the result shows that reading
        // went on past the damaged text.
        const QString xml = QStringLiteral("\r\n<?xml version=\"1.0\" encoding=\"utf-8\" ?><items_list_get_response>"
                                           "<items list=\"true\"><item><title>")
                            + title
                            + QStringLiteral("</title><num_iid>12</num_iid></item></items></items_list_get_response>");
        QString error = QStringLiteral("stale");
        QCOMPARE(FlattenResponseXml(xml, &error),
                 QStringList({FlattenSeparator(QStringLiteral("item")), QStringLiteral("<title>=") + read,
                              QStringLiteral("<num_iid>=12")}));
        QCOMPARE(error, QString());
    }

    // An answer with nothing to clean is passed on as it is, not copied.
    void cleanAnswerIsNotCopied()
    {
        const QString xml = QString::fromUtf8("<?xml version=\"1.0\"?><a>x &amp; &#65; y</a>");
        // Sharing means both strings use the same buffer. &amp; and &#65; are legal XML and can be
        // left to the parser, so nothing has to be rewritten.
        QVERIFY(XmlAnswerText(xml).isSharedWith(xml));
        // Blank text in front is cut off, so here only the content is compared.
        QCOMPARE(XmlAnswerText(QStringLiteral(" \r\n") + xml), xml);
    }

    void flattenWrapperElementHasNoText()
    {
        const QStringList lines = FlattenResponseXml(
            QStringLiteral("<item_get_response>\n  <item>\n    <num>5</num>\n  </item>\n</item_get_response>"));
        // The outer element gets a line here, with its blank text left out and without the 5 of
        // its child. In flattenTwoItems, where the first child follows the opening tag directly,
        // it gets none.
        const QStringList expected{QStringLiteral("<item_get_response>="), FlattenSeparator(QStringLiteral("item")),
                                   QStringLiteral("<num>=5")};
        QCOMPARE(lines, expected);
    }

    void flattenMalformedGivesNothing()
    {
        QString error;
        // The num_iid element is complete, but the answer breaks off after it. Nothing is
        // returned, so a cut answer cannot pass for a short list.
        QVERIFY(FlattenResponseXml(QStringLiteral("<items><item><num_iid>1</num_iid>"), &error).isEmpty());
        QVERIFY(!error.isEmpty());
        QVERIFY(FlattenResponseXml(QStringLiteral("<a><b></a>"), &error).isEmpty());
    }

    void text6RoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Each character carries six bits and there is no padding, so n bytes need 8n / 6
        // characters, rounded up: 4 bytes are 32 bits and take 6.
        QTest::addColumn<int>("encodedLength");
        QTest::newRow("0") << QByteArray() << 0;
        QTest::newRow("1") << QByteArray("\xFF") << 2;
        // The length is given because the first byte is NUL; without it the array would end there
        // and be empty.
        QTest::newRow("2") << QByteArray("\x00\x80", 2) << 3;
        QTest::newRow("3") << QByteArray("\x01\xFE\x7F") << 4;
        QTest::newRow("4") << QByteArray("pass") << 6;
        QTest::newRow("5") << QByteArray("\xE9\xA2\x9C\xE8\x89") << 7;
    }
    void text6RoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encodedLength);
        const QString encoded = EncodeText6(bytes);
        QCOMPARE(encoded.size(), encodedLength);
        for (const QChar ch : encoded)
            QVERIFY(QByteArray(kText6Alphabet).contains(char(ch.unicode())));
        // Spare bits at the end must not become a byte: two characters carry 12 bits, which is one
        // byte and four bits to drop.
        QCOMPARE(DecodeText6(encoded), bytes);
    }

    void text6BitOrderAndStop()
    {
        // Most significant bit first; the last character takes the rest shifted high.
        QCOMPARE(EncodeText6(QByteArray("\x00\x00\x00", 3)), QStringLiteral("0000"));
        // The first six bits give index 63, '_'. The two bits left over move to the top of the
        // next group, 110000, which is index 48, 'm'.
        QCOMPARE(EncodeText6(QByteArray("\xFF")), QStringLiteral("_m")); // 111111 110000
        QCOMPARE(EncodeText6(QByteArray("\xFF\xFF\xFF")), QStringLiteral("____"));
        // Decoding stops at the first character outside the alphabet.
        QCOMPARE(DecodeText6(QStringLiteral("____!____")), QByteArray("\xFF\xFF\xFF"));
        // Two characters before the stop give one byte, and the four bits left over are dropped.
        QCOMPARE(DecodeText6(QStringLiteral("__颜____")), QByteArray("\xFF"));
    }

    void alphabetIsDistinctPrintable()
    {
        const QByteArray alphabet(kText6Alphabet);
        // One character for each value of six bits; a repeated one could not be decoded to a
        // single value.
        QCOMPARE(alphabet.size(), 64);
        for (const char c : alphabet) {
            QVERIFY(c > ' ' && c < 127);
            QCOMPARE(alphabet.count(c), 1);
        }
    }

    void httpGetText_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        // The query is sent as given: its escapes reach the server unchanged and are not escaped a
        // second time.
        QTest::newRow("body with query") << "/echo"
                                         << "a=1&b=%D1%D5"
                                         << "颜色 /echo?a=1&b=%D1%D5";
        // The "?" is added even when there is nothing to put after it.
        QTest::newRow("empty query keeps ?") << "/echo"
                                             << ""
                                             << "颜色 /echo?";
        QTest::newRow("redirect followed") << "/go"
                                           << "q=1"
                                           << "颜色 /echo?moved=1";
        // Failures do not throw; they come back as text that starts with this prefix.
        QTest::newRow("http error") << "/missing"
                                    << ""
                                    << "error2:";
        QTest::newRow("read time-out") << "/silent"
                                       << ""
                                       << "error2:";
    }
    void httpGetText()
    {
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        test::TempDataDir data;
        // Shortens the wait for the /silent row, which ends only by time-out.
        Settings::instance().overrideValue(kHttpGetTimeoutMs, QStringLiteral("300"));
        TinyHttpServer server;
        QVERIFY(server.isListening());
        const QString url = server.base() + path;
        const QString got = HttpGetText(url, query);
        // Cleared before the checks, because a failed check returns at once and would leave the
        // short time-out in place for later tests.
        Settings::instance().clearOverrides();
        if (expected == QLatin1String("error2:")) {
            QVERIFY2(got.startsWith(expected), qPrintable(got));
            // The text between prefix and address depends on the failure and is not compared. The
            // last line is the address as passed in, without "?" and the query.
            QVERIFY(got.endsWith(QLatin1String("\r\n") + url));
        } else {
            QCOMPARE(got, expected);
        }
    }

    void httpGetTextUnreachable()
    {
        // Listening and closing again yields a port that was free a moment ago, so a connection to
        // it should be refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(probe.serverPort());
        probe.close();
        QNetworkAccessManager client;
        // Here the caller passes its own network manager; the other test leaves that argument out.
        const QString got = HttpGetText(url, QStringLiteral("a=1"), &client);
        QVERIFY2(got.startsWith(QLatin1String("error2:")), qPrintable(got));
        QVERIFY(got.endsWith(QLatin1String("\r\n") + url));
    }

    // The one charset rule of the page fetch: the named charset, else UTF-8
    // when the bytes are UTF-8, else GBK.
    void decodeHttpText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("expected");
        // The same two characters in both encodings, four bytes here and six below.
        const QByteArray gbk("\xd1\xd5\xc9\xab"); // 颜色
        const QByteArray utf8("\xe9\xa2\x9c\xe8\x89\xb2");
        QTest::newRow("named utf-8") << utf8 << "text/html; charset=utf-8"
                                     << "颜色";
        QTest::newRow("named gbk") << gbk << "text/html; charset=GBK"
                                   << "颜色";
        QTest::newRow("named gb2312 quoted") << gbk << "text/html; charset=\"gb2312\""
                                             << "颜色";
        // E9 is é in Latin-1 but only a cut-off lead byte in UTF-8 and GBK, so this row passes
        // only if the named charset is used.
        QTest::newRow("named latin-1") << QByteArray("caf\xe9") << "text/plain; charset=ISO-8859-1"
                                       << "café";
        QTest::newRow("none, utf-8 bytes") << utf8 << "text/html"
                                           << "颜色";
        QTest::newRow("none, gbk bytes") << gbk << "text/html"
                                         << "颜色";
        // An unknown name is treated like a missing one: the bytes are not UTF-8, since D5 cannot
        // follow D1 there, so GBK is used.
        QTest::newRow("unknown charset, gbk bytes") << gbk << "text/html; charset=x-none"
                                                    << "颜色";
        QTest::newRow("empty") << QByteArray() << ""
                               << "";
    }
    void decodeHttpText()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, contentType);
        QFETCH(QString, expected);
        QCOMPARE(DecodeHttpText(body, contentType), expected);
    }

    void enterMovesToNextField()
    {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *first = new QLineEdit;
        auto *second = new QLineEdit;
        // The layout makes the form the parent of both fields, so they are deleted with it. The
        // order in which they are added puts the second field next in the focus chain.
        layout->addWidget(first);
        layout->addWidget(second);
        EnterAsTabFilter filter;
        first->installEventFilter(&filter);
        form.show();
        // A widget has the focus only in an active window, and activation comes from the window
        // system with a delay, hence the waits before any key is sent.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());

        // An ordinary key must pass through the filter and reach the field.
        QTest::keyClick(first, Qt::Key_A);
        QTest::keyClick(first, Qt::Key_Return);
        QTRY_VERIFY(second->hasFocus());
        // Only the letter arrived; Return moved the focus and left the text alone.
        QCOMPARE(first->text(), QStringLiteral("a"));

        // Called directly with events of its own, the function returns false for another key and
        // for Enter with Ctrl, so these are left to the widget.
        QKeyEvent other(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
        QVERIFY(!EnterAsTab(&other, second));
        QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Enter, Qt::ControlModifier);
        QVERIFY(!EnterAsTab(&ctrlEnter, second));
    }
};

YQ_REGISTER_TEST(TestTextHelpers)
#include "tst_texthelpers.moc"
