/*
 * Checks that FileVersionOf reads the version from the ELF note embedded in an executable, and
 * gives "0" where no such note can be read. The test program is its own specimen: tests read its
 * bytes, alter them in memory, write them to a temporary folder and pass on the path. noteHead()
 * supplies the pattern for both finding the note and renaming its owner.
 */
#include "store/Version.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "TestMain.h"

using namespace yq;

namespace {

QByteArray ownExecutable()
{
    QFile f(QCoreApplication::applicationFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

// The note's header and owner as they sit in a little-endian file.
QByteArray noteHead()
{
    // Name size 7, descriptor size 16 and type 1, then "Yunque" with its terminator, padded to 8
    // bytes. The explicit length keeps the zeros, which a plain C string would lose.
    return QByteArray::fromHex("07000000"
                               "10000000"
                               "01000000")
           + QByteArray("Yunque\0\0", 8);
}

void putU64(QByteArray &b, int at, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        b[at + i] = char(v >> (8 * i));
}

} // namespace

class TestVersion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void runningProgramCarriesProjectVersion()
    {
        QCOMPARE(FileVersionText(), QStringLiteral(YQ_EMBEDDED_VERSION_TEXT));
        QCOMPARE(FileVersionOf(QCoreApplication::applicationFilePath()), QStringLiteral(YQ_EMBEDDED_VERSION_TEXT));
        QCOMPARE(FileVersionText().split(QLatin1Char('.')).size(), 4);
    }

    void noteIsAProperNote()
    {
        const QByteArray exe = ownExecutable();
        // The pattern is assembled at run time from hex text, so this test's own constants don't
        // add a second match.
        QCOMPARE(exe.count(noteHead()), 1);
        const qsizetype at = exe.indexOf(noteHead());
        QCOMPARE(at % 4, 0);
        QStringList numbers;
        for (int i = 0; i < 4; ++i) {
            // The 20 skips 12 bytes of header and 8 of owner; joining bytes by shifts works
            // whatever the host's byte order or the alignment.
            const auto *p = reinterpret_cast<const uchar *>(exe.constData() + at + 20 + 4 * i);
            numbers << QString::number(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
        }
        QCOMPARE(numbers.join(QLatin1Char('.')), QStringLiteral(YQ_EMBEDDED_VERSION_TEXT));
    }

    void filesWithoutNoteGiveZero_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray exe = ownExecutable();
        QVERIFY(exe.size() > 4096);

        QByteArray renamed = exe; // a whole ELF file whose note has another owner
        // Both owners fill 8 bytes, so nothing moves and the ELF offsets stay valid.
        renamed.replace(noteHead(), QByteArray::fromHex("07000000"
                                                        "10000000"
                                                        "01000000")
                                        + QByteArray("Other\0\0\0", 8));
        QTest::newRow("no note") << renamed;

        QByteArray wildOffsets = exe; // section and program headers far beyond the end
        putU64(wildOffsets, 32, quint64(1) << 62);
        // This is 2^64 - 9: adding a 64-byte header size wraps round to 55, so a plain sum would
        // seem to lie inside the file.
        putU64(wildOffsets, 40, ~quint64(0) - 8);
        QTest::newRow("header offsets past the end") << wildOffsets;

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("magic only") << exe.left(4);
        // 40 bytes stop just before e_shoff; the 64 of the next row hold the whole ELF header but
        // none of the tables it points to.
        QTest::newRow("half a header") << exe.left(40);
        QTest::newRow("header only") << exe.left(64);
        QTest::newRow("text file") << QByteArray("1.0.0.1\r\nYunque\r\n");

        QByteArray garbage(64 * 1024, Qt::Uninitialized);
        QRandomGenerator random(20240601);
        for (char &c : garbage)
            c = char(random.bounded(256));
        // The literal is split because the E would otherwise be read as a further hex digit of
        // \x7f.
        garbage.replace(0, 6,
                        QByteArray("\x7f"
                                   "ELF\x02\x01"));
        QTest::newRow("garbage behind an ELF ident") << garbage;
    }
    void filesWithoutNoteGiveZero()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("program"), bytes);
        // A missing file gives "0" too, so a failed write would otherwise pass unnoticed.
        QVERIFY(!path.isEmpty());
        QCOMPARE(FileVersionOf(path), QStringLiteral("0"));
    }

    void readsProgramHeadersWhenSectionsAreGone()
    {
        // Some strippers drop the section headers; the PT_NOTE segment remains.
        QByteArray exe = ownExecutable();
        putU64(exe, 40, 0); // e_shoff
        QTemporaryDir dir;
        QCOMPARE(FileVersionOf(writeFile(dir, QStringLiteral("stripped"), exe)),
                 QStringLiteral(YQ_EMBEDDED_VERSION_TEXT));
    }

    void missingFileGivesZero() { QCOMPARE(FileVersionOf(QStringLiteral("/nonexistent/Yunque")), QStringLiteral("0")); }
};

YQ_REGISTER_TEST(TestVersion)
#include "tst_version.moc"
