// The updater's pieces on their own: version note, version order, size text,
// where its settings come from, and the atomic replacement of a file.

#include "UpdaterFixtures.h"

#include "updater/ElfVersionNote.h"
#include "updater/FileInstall.h"
#include "updater/UpdateRun.h"
#include "updater/UpdaterConfig.h"
#include "updater/VersionNumber.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestMain.h"

using namespace yq::updater;
using namespace yq::updater::test;

namespace {

// Replaces what the file held before and returns false on a short write. The file is closed on
// return, so the code under test can open it at once.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns an empty array when the file cannot be opened, which fails a comparison with expected
// contents.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Most of these tests come in pairs: the _data function fills a table and the function of the same
// name runs once per row. The note, version and size tests need no more than bytes or text in
// memory, while the settings and install tests work in a temporary folder of their own.
class TestUpdaterParts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheNoteYunqueEmbeds()
    {
        // This test program carries the same note object as Yunque.
        QCOMPARE(versionNoteTextOfFile(QCoreApplication::applicationFilePath()),
                 QStringLiteral(YQ_EMBEDDED_VERSION_TEXT));
    }

    void versionNote_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("version");
        // The damaged rows below are made from this valid file, so each differs from a readable
        // note in one respect.
        const QByteArray elf = elfWithVersion(QStringLiteral("2.5.0.10"));
        QTest::newRow("note segment") << elf << "2.5.0.10";
        // 4000000000 does not fit a signed 32-bit number and 65536 does not fit 16 bits, so a
        // reader using either type would fail here.
        QTest::newRow("large numbers") << elfWithVersion(QStringLiteral("4000000000.0.1.65536"))
                                       << "4000000000.0.1.65536";
        // The payload starts at byte 156, so cutting at 152 removes the fourth version number
        // while the headers still announce a note of 36 bytes.
        QTest::newRow("note cut off") << elf.left(elf.indexOf("program") - 4) << "0";
        // The new owner name has the same length, so all offsets stay right and the name alone
        // makes the note foreign. The copy is needed because replace changes the array in place.
        QTest::newRow("other owner") << QByteArray(elf).replace("Yunque", "Yunqu3") << "0";
        QTest::newRow("no ELF file") << QByteArray("MZ\x90\0 a Windows program") << "0";
        QTest::newRow("empty") << QByteArray() << "0";
    }
    void versionNote()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, version);
        QCOMPARE(versionNoteTextOf(bytes), version);
    }

    // Version "0" is lower than any real release, so a missing program simply counts as out of
    // date and needs no error path of its own.
    void missingFileHasVersionZero()
    {
        QCOMPARE(versionNoteTextOfFile(QStringLiteral("/nonexistent/yunque")), QStringLiteral("0"));
    }

    void versionOrder_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("newer");
        QTest::newRow("next build") << "2.5.0.6"
                                    << "2.5.0.7" << true;
        QTest::newRow("two-digit build") << "2.5.0.6"
                                         << "2.5.0.10" << true;
        QTest::newRow("back from two digits") << "2.5.0.10"
                                              << "2.5.0.6" << false;
        QTest::newRow("equal") << "2.5.0.6"
                               << "2.5.0.6" << false;
        // A version page may end in a line break, which must neither make the version invalid nor
        // make it look newer.
        QTest::newRow("equal with line break") << "2.5.0.6"
                                               << "2.5.0.6\r\n"
                                               << false;
        QTest::newRow("nothing installed") << "0"
                                           << "1.0" << true;
        // The first part that differs decides: 2 equals 2, then 4 is below 5, and the nines after
        // it no longer count.
        QTest::newRow("minor before build") << "2.4.9.9"
                                            << "2.5" << true;
    }
    void versionOrder()
    {
        QFETCH(QString, installed);
        QFETCH(QString, server);
        QFETCH(bool, newer);
        const auto i = parseVersion(installed), s = parseVersion(server);
        // Both versions must have parsed before they are dereferenced below.
        QVERIFY(i && s);
        QCOMPARE(*i < *s, newer);
    }

    void notAVersion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("page") << "<html>404</html>";
        // Four parts are the most a version may have; fewer are accepted, as "1.0" and "2.5" above
        // show.
        QTest::newRow("five parts") << "1.2.3.4.5";
        QTest::newRow("empty part") << "1..2";
        QTest::newRow("sign") << "1.-2";
        // 4294967296 is 2 to the power of 32, one more than a 32-bit part can hold. It must be
        // refused and not wrap round to 0.
        QTest::newRow("too large") << "1.4294967296";
    }
    void notAVersion()
    {
        QFETCH(QString, text);
        QVERIFY(!parseVersion(text));
    }

    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("500 KiB") << qint64(500 * 1024) << "(500.00KB)";
        QTest::newRow("3 MiB") << qint64(3 * 1048576) << "(3.00MB)";
        QTest::newRow("1 MiB") << qint64(1048576) << "(1.00MB)";
        // The unit is chosen from the byte count before rounding: 1048575 is below 1 MiB, so it
        // stays in KB, and 1023.999 is then rounded to 1024.00.
        QTest::newRow("1 MiB less one byte") << qint64(1048575) << "(1024.00KB)";
        QTest::newRow("nothing") << qint64(0) << "(0.00KB)";
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(downloadSizeText(bytes), text);
    }

    void settingsFile_data()
    {
        // The first argument is the program's own name, as on a real command line. An @ stands for
        // the temporary folder, whose path is not known until the test runs.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("portable");
        QTest::addColumn<QString>("folder"); // under the temporary folder
        QTest::newRow("per-user folder") << QStringList{QStringLiteral("yunque-update")} << false
                                         << QStringLiteral("user");
        QTest::newRow("portable install") << QStringList{QStringLiteral("yunque-update")} << true << "program/TBData";
        QTest::newRow("--data-dir over both")
            << QStringList{QStringLiteral("yunque-update"), QStringLiteral("--data-dir"), QStringLiteral("@/shop2")}
            << true << "shop2";
        QTest::newRow("--data-dir=") << QStringList{QStringLiteral("yunque-update"),
                                                    QStringLiteral("--data-dir=@/shop2")}
                                     << false << "shop2";
    }
    void settingsFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, portable);
        QFETCH(QString, folder);
        QTemporaryDir root;
        const QString program = root.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(program));
        // The mere presence of a TBData folder beside the program marks a portable install.
        if (portable)
            QVERIFY(QDir().mkpath(program + QStringLiteral("/TBData")));
        arguments.replaceInStrings(QStringLiteral("@"), root.path());
        // The "user" folder is never created, so the path has to be worked out without relying on
        // it being there.
        QCOMPARE(updaterSettingsFile(arguments, program, root.filePath(QStringLiteral("user"))),
                 root.filePath(folder + QStringLiteral("/yunque.ini")));
    }

    void settingsValues()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("yunque.ini"));
        QVERIFY(writeFile(ini, "[maker]\nbase_url=http://127.0.0.1:18086\n"
                               "[update]\npublic_key=00ff\nstatus_pause_ms=0\nread_timeout_ms=nonsense\n"
                               "max_download_bytes=5000000\n"));
        const UpdaterConfig c = loadUpdaterConfig(ini);
        QCOMPARE(c.baseUrl, QStringLiteral("http://127.0.0.1:18086"));
        QCOMPARE(c.publicKeyHex, QStringLiteral("00ff"));
        QCOMPARE(c.statusPauseMs, 0);
        // A value that is no number reads as 0, not as the default. An absent key does get its
        // default, as the start delay of 100 shows.
        QCOMPARE(c.readTimeoutMs, 0);
        QCOMPARE(c.startDelayMs, 100);
        QCOMPARE(c.maxDownloadBytes, 5000000);
        // A limit in the settings wins over the one derived from the installed size, which would
        // be 160 MiB here.
        QCOMPARE(downloadLimit(c, 40 * 1024 * 1024), 5000000);

        const UpdaterConfig none = loadUpdaterConfig(dir.filePath(QStringLiteral("missing.ini")));
        QCOMPARE(none.baseUrl, QStringLiteral("http://127.0.0.1"));
        QVERIFY(none.publicKeyHex.isEmpty());
        QCOMPARE(none.statusPauseMs, 500);
        // Without the setting: a few times the installed program, never below the floor.
        QCOMPARE(downloadLimit(none, 40 * 1024 * 1024), 160 * 1024 * 1024);
        // Four times 1 MiB would be 4 MiB, which is below the floor, so the floor applies. The
        // same holds for size 0, when no program is installed yet.
        QCOMPARE(downloadLimit(none, 1024 * 1024), kMinDownloadLimit);
        QCOMPARE(downloadLimit(none, 0), kMinDownloadLimit);
    }

    void installReplacesInOneStep()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("yunque"));
        const QString temp = dir.filePath(QStringLiteral("Yunque.tmp~"));
        QVERIFY(writeFile(target, "old"));
        // The old file is deliberately not executable, so the check below shows that the install
        // grants the right itself and does not just carry it over.
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // A leftover from an interrupted run must be overwritten completely: it is longer than the
        // new contents, so remains of it would show up in the target.
        QVERIFY(writeFile(temp, "an older download"));

        QVERIFY(installAtomically("new program", temp, target));
        QCOMPARE(readFile(target), QByteArray("new program"));
        QVERIFY(QFile::permissions(target) & QFileDevice::ExeOwner);
        QVERIFY(!QFile::exists(temp));
    }

    void failedInstallLeavesTheTarget()
    {
        QTemporaryDir dir;
        // A folder in the executable's place cannot be renamed over.
        const QString target = dir.filePath(QStringLiteral("yunque"));
        // The inner folder lets the test see afterwards that the target was not emptied or
        // replaced.
        QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
        const QString temp = dir.filePath(QStringLiteral("Yunque.tmp~"));
        QString why;
        QVERIFY(!installAtomically("new program", temp, target, &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(QFileInfo(target + QStringLiteral("/inside")).isDir());
        // A failed install has to remove its temporary file too, not just report the error.
        QVERIFY(!QFile::exists(temp));
    }
};

YQ_REGISTER_TEST(TestUpdaterParts)
#include "tst_updaterparts.moc"
