#include "store/TextCodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestMain.h"

using namespace yq;

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TestTextCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodesLikeGbk_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "abc,1;" << QByteArray("abc,1;");
        QTest::newRow("颜色") << "颜色" << QByteArray::fromHex("D1D5C9AB");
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
        QCOMPARE(DecodeAnsi(QByteArray("a\xFF" "b\xD1")), QStringLiteral("a\uFFFDb\uFFFD"));
        QCOMPARE(EncodeAnsi(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("颜")),
                 QByteArray("a?\xD1\xD5"));
    }

    void largeBufferRoundTrip()
    {
        QString text;
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("%1,黑色,XL码,").arg(i) + QString::fromUtf8("\xF0\x9F\x98\x80") + '\n';
        QCOMPARE(DecodeAnsi(EncodeAnsi(text)), text);
    }

    void writesCrLfAndReadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.csv"));
        writeBytes(path, "old content that is longer than the new one\r\n");
        const QStringList lines{QStringLiteral("宝贝ID,颜色"), QString(), QString::fromUtf8("1,\xF0\xA0\x80\x80")};
        WriteAnsiLines(path, lines);
        QCOMPARE(readBytes(path),
                 QByteArray::fromHex("B1A6B1B449442CD1D5C9AB") + "\r\n\r\n1," + QByteArray::fromHex("95328236")
                     + "\r\n");
        QCOMPARE(ReadAnsiLines(path), lines);
    }

    void readsLineEndings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("CR LF, no final break") << QByteArray("a\r\n\r\nb") << QStringList{"a", "", "b"};
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\r\n") << QStringList{"a", "b", "c"};
        QTest::newRow("GBK") << QByteArray::fromHex("D1D5C9AB0D0A") << QStringList{"颜色"};
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF\xE9\xA2\x9C\r\n") << QStringList{"颜"};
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

    void fileErrorsThrow()
    {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(FileError, ReadAnsiLines(dir.filePath(QStringLiteral("missing.csv"))));
        QVERIFY_THROWS_EXCEPTION(FileError,
                                 WriteAnsiLines(dir.filePath(QStringLiteral("no/such/dir/x.csv")), {"a"}));
        try {
            ReadAnsiLines(dir.filePath(QStringLiteral("missing.csv")));
        } catch (const FileError &e) {
            QVERIFY(e.text().contains(QStringLiteral("missing.csv")));
        }
    }
};

YQ_REGISTER_TEST(TestTextCodec)
#include "tst_textcodec.moc"
