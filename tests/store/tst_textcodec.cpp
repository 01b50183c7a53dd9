/*
 * Checks the conversion between Unicode text and GBK bytes, with four-byte GB18030 sequences for
 * the rest, and the functions that read and write files as lists of lines. QTest runs a slot once
 * for each row that its _data partner adds. The file tests go through raw byte helpers, so the
 * bytes on disk are compared apart from the functions under test. The detection rows fix which
 * decoder a file without a mark gets.
 */
#include "store/TextCodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestMain.h"

using namespace yq;

namespace {

// An unreadable file gives the same empty array as an empty one; the caller compares with
// non-empty bytes, so a failed open still shows.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // These macros return from this helper only: after a failure the calling slot runs on, with
    // the failure recorded.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TestTextCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void encodesLikeGbk_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "abc,1;" << QByteArray("abc,1;");
        QTest::newRow("颜色") << "颜色" << QByteArray::fromHex("D1D5C9AB");
        // ASCII stays one byte among two-byte characters: BADA C9AB, then 4D for M, then C2EB.
        QTest::newRow("mixed") << "黑色M码" << QByteArray::fromHex("BADAC9AB4DC2EB");
        // Outside GBK: four-byte GB18030 sequences.
        QTest::newRow("emoji") << QString::fromUtf8("\xF0\x9F\x98\x80") << QByteArray::fromHex("9439FC36");
        QTest::newRow("𠀀") << QString::fromUtf8("\xF0\xA0\x80\x80") << QByteArray::fromHex("95328236");
        QTest::newRow("empty") << "" << QByteArray();
    }
    void encodesLikeGbk()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EncodeAnsi(text), bytes);
        QCOMPARE(DecodeAnsi(bytes), text);
    }

    void badBytesBecomeReplacements()
    {
        // A lone lead byte at the end, and 0xFF which starts no sequence.
        QCOMPARE(DecodeAnsi(QByteArray("a\xFF"
                                       "b\xD1")),
                 QStringLiteral("a\uFFFDb\uFFFD"));
        // A lone surrogate becomes '?', and the character after it must still come out whole.
        QCOMPARE(EncodeAnsi(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("颜")), QByteArray("a?\xD1\xD5"));
    }

    void largeBufferRoundTrip()
    {
        QString text;
        // The growing number gives lines of 17 to 21 encoded bytes, about 400 KB in all, so
        // multi-byte sequences fall at many different offsets.
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("%1,黑色,XL码,").arg(i) + QString::fromUtf8("\xF0\x9F\x98\x80") + QLatin1Char('\n');
        QCOMPARE(DecodeAnsi(EncodeAnsi(text)), text);
    }

    void writesCrLfAndReadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.csv"));
        // 45 old bytes against 23 new ones: without truncation a stale tail would follow the last
        // line.
        writeBytes(path, "old content that is longer than the new one\r\n");
        const QStringList lines{QStringLiteral("宝贝ID,颜色"), QString(), QString::fromUtf8("1,\xF0\xA0\x80\x80")};
        WriteAnsiLines(path, lines);
        // Each line gets its own CR LF, the last one too; the empty second line is the second pair
        // in a row.
        QCOMPARE(readBytes(path), QByteArray::fromHex("B1A6B1B449442CD1D5C9AB") + "\r\n\r\n1,"
                                      + QByteArray::fromHex("95328236") + "\r\n");
        QCOMPARE(ReadAnsiLines(path), lines);
    }

    void readsLineEndings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        // The final break ends the second line and adds no empty one after it.
        QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("CR LF, no final break")
            << QByteArray("a\r\n\r\nb") << QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")};
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\r\n")
                               << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("GBK") << QByteArray::fromHex("D1D5C9AB0D0A") << QStringList{QStringLiteral("颜色")};
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF\xE9\xA2\x9C\r\n")
                                         << QStringList{QStringLiteral("颜")};
        // No bytes means no lines at all, not one empty line.
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void readsLineEndings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.txt"));
        writeBytes(path, bytes);
        QCOMPARE(ReadAnsiLines(path), lines);
    }

    // UTF-8 is recognised by its bytes alone; anything that is not well-formed
    // UTF-8 is GBK (GB18030), whose text almost never is.
    void detectsUtf8WithoutMark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("lines");
        // Kept as int so that the column and QFETCH need no metatype for the enum.
        const int ascii = int(FileTextKind::Ascii), utf8 = int(FileTextKind::Utf8), ansi = int(FileTextKind::Ansi);
        QTest::newRow("ASCII") << QByteArray("A1,S,3\r\n") << ascii << QStringList{QStringLiteral("A1,S,3")};
        QTest::newRow("UTF-8") << QByteArray("A1,\xE9\xBB\x91\xE8\x89\xB2\n") << utf8
                               << QStringList{QStringLiteral("A1,黑色")};
        QTest::newRow("UTF-8, four bytes") << QByteArray("\xF0\x9F\x98\x80,\xF0\xA0\x80\x80") << utf8
                                           << QStringList{QString::fromUtf8("\xF0\x9F\x98\x80,\xF0\xA0\x80\x80")};
        // BA can continue a UTF-8 character but not start one, so the fourth byte already rules
        // UTF-8 out.
        QTest::newRow("GBK") << QByteArray::fromHex("41312CBADAC9AB0A") << ansi
                             << QStringList{QStringLiteral("A1,黑色")};
        // 联通 in GBK: the lead bytes look like UTF-8's but are overlong forms.
        QTest::newRow("GBK 联通") << QByteArray::fromHex("C1AACDA8") << ansi << QStringList{QStringLiteral("联通")};
        QTest::newRow("GBK, ends in a lead byte")
            << QByteArray::fromHex("C4E3BAC3E9") << ansi << QStringList{QStringLiteral("你好\uFFFD")};
        // D4 AA is 元 in GBK and, by chance, a two-byte UTF-8 character.
        QTest::newRow("GBK that reads as two-byte UTF-8")
            << QByteArray("12.5\xD4\xAA") << ansi << QStringList{QStringLiteral("12.5元")};
        // These are the first two bytes of E9 BB 91 (黑). The missing third rules out UTF-8, while
        // E9 BB is one whole GBK character.
        QTest::newRow("cut UTF-8 sequence") << QByteArray("\xE9\xBB") << ansi << QStringList{QStringLiteral("榛")};
        // Read as UTF-8 this would be U+D800. The expected text comes from DecodeAnsi itself, so
        // this row and the next check the choice of decoder, not the characters.
        QTest::newRow("UTF-8 surrogate") << QByteArray("\xED\xA0\x80") << ansi
                                         << QStringList{DecodeAnsi(QByteArray("\xED\xA0\x80"))};
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << ansi
                                         << QStringList{DecodeAnsi(QByteArray("\xF4\x90\x80\x80"))};
    }
    void detectsUtf8WithoutMark()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(QStringList, lines);
        // The detected kind is checked first, then the same bytes go through a file, so a wrong
        // guess is told apart from a wrong decoding.
        QCOMPARE(int(DetectFileText(bytes)), kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.txt"));
        writeBytes(path, bytes);
        QCOMPARE(ReadAnsiLines(path), lines);
    }

    void fileErrorsThrow()
    {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(FileError, ReadAnsiLines(dir.filePath(QStringLiteral("missing.csv"))));
        // WriteAnsiLines does not create missing directories.
        QVERIFY_THROWS_EXCEPTION(
            FileError, WriteAnsiLines(dir.filePath(QStringLiteral("no/such/dir/x.csv")), {QStringLiteral("a")}));
        // The macro gives no access to the exception, so the call is repeated to look at its text;
        // that it throws is settled above.
        try {
            ReadAnsiLines(dir.filePath(QStringLiteral("missing.csv")));
        } catch (const FileError &e) {
            QVERIFY(e.text().contains(QStringLiteral("missing.csv")));
        }
    }
};

YQ_REGISTER_TEST(TestTextCodec)
#include "tst_textcodec.moc"
