// The programs themselves, as the README has a user try them: yunque-sandbox
// publishes a newer build of yunque, yunque-update (run unattended) installs
// it, and the installed yunque reports the new version; a build whose
// signature does not verify is refused and the old program stays.

#include "UpdaterFixtures.h"

#include "Marketplace.h"
#include "UpdaterPages.h"
#include "updater/ElfVersionNote.h"
#include "updater/Signature.h"
#include "updater/UpdateRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "TestMain.h"

using yq::sandbox::Marketplace;
using yq::sandbox::UpdaterPages;
using yq::updater::downloadSizeText;
using yq::updater::UpdateRun;

namespace {

// These strings come from macros that must be defined when the test is compiled. kBuiltVersion has
// to be the version the program at kYunque carries, because the tests compare it with what that
// program prints.
const QString kYunque = QStringLiteral(YQ_YUNQUE_PROGRAM);
const QString kUpdater = QStringLiteral(YQ_UPDATER_PROGRAM);
const QString kSandbox = QStringLiteral(YQ_SANDBOX_PROGRAM);
const QString kBuiltVersion = QStringLiteral(YQ_EMBEDDED_VERSION_TEXT);
// The limit counts per wait, not per test: runProgram spends it on one whole program run, while
// the sandbox loop below starts it again after each piece of output.
constexpr int kProgramWaitMs = 180000;

QString nextBuild(const QString &version)
{
    QStringList parts = version.split(QLatin1Char('.'));
    parts.last() = QString::number(parts.last().toUInt() + 1);
    return parts.join(QLatin1Char('.'));
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same to
// the caller.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An exit code of -1 stands for a program that did not start, ran out of time or crashed. In the
// first two cases out holds a message instead of the program's output.
struct Finished {
    int exitCode = -1;
    QString out;
};

// Runs a program to its end while this process keeps answering (the
// in-process marketplace serves from this event loop).
Finished runProgram(const QString &program, const QStringList &arguments)
{
    QProcess p;
    // Error output goes straight to the test's own, so out holds standard output alone and can be
    // compared word for word.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(program, arguments);
    // QSignalSpy::wait runs an event loop. QProcess::waitForFinished would block it, and an
    // updater asking the in-process marketplace would then get no answer until the time ran out.
    if (!p.waitForStarted() || !finished.wait(kProgramWaitMs)) {
        p.kill();
        p.waitForFinished();
        return {-1, QStringLiteral("did not finish: ") + program};
    }
    // QProcess gives no valid exit code after a crash, so a crash is turned into -1 here.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput())};
}

// A program folder as a user has it: yunque and yunque-update side by side,
// and a data folder whose settings point at the maker's server.
struct ProgramFolder {
    // The folder and all that was copied or installed into it go away with this member, so every
    // test starts from a fresh one.
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }
    QString yunque() const { return path(QFileInfo(kYunque).fileName()); }
    QString dataDir() const { return path(QStringLiteral("data")); }
    // Call this once per folder: QFile::copy does not overwrite and mkdir fails on an existing
    // folder. The copies keep the permissions of the built programs and can therefore be run.
    bool install() const
    {
        return QFile::copy(kYunque, yunque()) && QFile::copy(kUpdater, path(QFileInfo(kUpdater).fileName()))
               && QDir(dir.path()).mkdir(QStringLiteral("data"));
    }
    // The given settings, with the updater's pause after its first status text off.
    bool configure(const QByteArray &ini) const
    {
        const QString file = QDir(dataDir()).filePath(QStringLiteral("yunque.ini"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(ini) != ini.size())
            return false;
        // The file is closed first so that QSettings, which opens it by name, finds the complete
        // text and adds its key to it.
        f.close();
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("update/status_pause_ms"), 0);
        // The sync writes the file now; without it the status below would say nothing about the
        // write, and the updater could start on the old contents.
        settings.sync();
        return settings.status() == QSettings::NoError;
    }
    Finished update() const
    {
        return runProgram(path(QFileInfo(kUpdater).fileName()),
                          {QStringLiteral("--unattended"), QStringLiteral("--data-dir"), dataDir()});
    }
    // Runs the copy in the folder, not the build it came from, so after an update it shows what
    // was really put in place.
    Finished installedVersion() const { return runProgram(yunque(), {QStringLiteral("--version")}); }
};

} // namespace

// The tests go from the inside out. The first publishes into an in-process marketplace and reads
// the pages back with the updater's own functions. The second runs sandbox, updater and yunque as
// three separate processes. The third keeps the marketplace in this process, where the signature
// can be spoiled, and runs the real updater against it.
class TestUpdateProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The sandbox raises the version a build carries as the updater reads it:
    // in the note sections of a real build, in the note segment of a bare one.
    void publishedBuildCarriesTheRaisedVersion_data()
    {
        QTest::addColumn<QByteArray>("build");
        QTest::addColumn<QString>("version");   // asked for; empty: the next build
        QTest::addColumn<QString>("published"); // empty: nothing published
        QFile yunque(kYunque);
        QVERIFY(yunque.open(QIODevice::ReadOnly));
        const QByteArray real = yunque.readAll();
        QTest::newRow("yunque, next build") << real << QString() << nextBuild(kBuiltVersion);
        QTest::newRow("bare note, next build")
            << yq::updater::test::elfWithVersion(QStringLiteral("2.5.0.9")) << QString() << QStringLiteral("2.5.0.10");
        QTest::newRow("bare note, given version") << yq::updater::test::elfWithVersion(QStringLiteral("2.5.0.9"))
                                                  << QStringLiteral("3.0.0.0") << QStringLiteral("3.0.0.0");
        // Publishing wants all four numbers, although parseVersion accepts shorter versions such
        // as "2.5" from the server.
        QTest::newRow("version not four numbers") << real << QStringLiteral("2.0") << QString();
        QTest::newRow("no version note") << QByteArray("#!/bin/sh\necho hi\n") << QString() << QString();
    }
    void publishedBuildCarriesTheRaisedVersion()
    {
        QFETCH(QByteArray, build);
        QFETCH(QString, version);
        QFETCH(QString, published);
        Marketplace market;
        UpdaterPages &pages = UpdaterPages::of(market);
        // The key is chosen before publishing, because the signature fetched at the end is checked
        // against the test key.
        pages.useTestKey();
        QCOMPARE(pages.publishBuild(build, version), published);
        QVERIFY(market.start());
        QNetworkAccessManager http;
        const auto get = [&](const char *path) {
            QNetworkReply *reply = http.get(QNetworkRequest(QUrl(market.baseUrl() + QLatin1String(path))));
            QSignalSpy done(reply, &QNetworkReply::finished);
            done.wait();
            // Deletion waits for the event loop, so the reply can still be read in the return
            // statement below.
            reply->deleteLater();
            return std::make_pair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll());
        };
        const auto [pageStatus, page] = get(UpdaterPages::kVersionPath);
        // A refused build must leave no version page behind, or updaters would be told of a
        // version they cannot fetch.
        if (published.isEmpty()) {
            QCOMPARE(pageStatus, 404);
            return;
        }
        QCOMPARE(page, published.toLatin1());
        const QByteArray file = get(UpdaterPages::kExecutablePath).second;
        QCOMPARE(yq::updater::versionNoteTextOf(file), published);
        QCOMPARE(file.size(), build.size());
        // Signed with the key the printed settings name.
        const auto key = yq::updater::parsePublicKeyHex(QLatin1String(UpdaterPages::kTestPublicKeyHex));
        // This check has to come before the key is dereferenced in the next one.
        QVERIFY(key);
        // The signature must cover the file as served, with the raised version, and not the build
        // that was handed in.
        QVERIFY(yq::updater::signatureValid(*key, file, get(UpdaterPages::kSignaturePath).second));
    }

    void sandboxPublishesABuildTheUpdaterInstalls()
    {
        ProgramFolder folder;
        QVERIFY(folder.install());
        QCOMPARE(folder.installedVersion().out, kBuiltVersion + QLatin1Char('\n'));
        const QString next = nextBuild(kBuiltVersion);

        QProcess sandbox;
        sandbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Port 0 lets the system choose a free port, so the real number has to be read from the
        // sandbox's output.
        sandbox.start(kSandbox,
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--publish-update"), kYunque});
        QString said;
        const QRegularExpression serving(QStringLiteral("serving http://127\\.0\\.0\\.1:(\\d+)"));
        QRegularExpressionMatch match;
        // Output may arrive in pieces, so it is collected and searched again after each one. The
        // loop ends on a match, or when the sandbox exits or stays silent for the whole wait.
        while (!(match = serving.match(said)).hasMatch() && sandbox.waitForReadyRead(kProgramWaitMs))
            said += QString::fromUtf8(sandbox.readAllStandardOutput());
        QVERIFY2(match.hasMatch(), qPrintable(said));
        QVERIFY(said.startsWith(QStringLiteral("yunque-sandbox: publishing %1 as version %2 (signed with the sandbox's "
                                               "test key)\n")
                                    .arg(kYunque, next)));

        // A second, short run of the sandbox prints the settings for the port the first one is
        // serving on, just as a user would copy them.
        const Finished config =
            runProgram(kSandbox, {QStringLiteral("--print-config"), QStringLiteral("--port"), match.captured(1)});
        QCOMPARE(config.exitCode, 0);
        QVERIFY(config.out.contains(QStringLiteral("\n[update]\n")));
        QVERIFY(config.out.contains(
            QStringLiteral("\npublic_key=%1\n").arg(QLatin1String(UpdaterPages::kTestPublicKeyHex))));
        QVERIFY(folder.configure(config.out.toUtf8()));

        const Finished update = folder.update();
        // The size of the original build can stand for the published one, since raising the
        // version does not change the length.
        QCOMPARE(update.out,
                 QStringLiteral("云鹊 %1 文件大小:%2\n完成\n").arg(next, downloadSizeText(QFileInfo(kYunque).size())));
        QCOMPARE(update.exitCode, 0);
        QCOMPARE(folder.installedVersion().out, next + QLatin1Char('\n'));
        QVERIFY(!QFile::exists(folder.path(QStringLiteral("Yunque.tmp~"))));

        // The sandbox serves until it is killed. If a check above fails first, the destructor of
        // QProcess kills it instead.
        sandbox.kill();
        sandbox.waitForFinished();
    }

    void unverifiedBuildIsRefused_data()
    {
        QTest::addColumn<bool>("testKey"); // the marketplace signs with the test key
        // In this row the key is right but the signature belongs to other bytes; in the next the
        // bytes are right but the key is not the one in the settings.
        QTest::newRow("signed before the version was raised") << true;
        QTest::newRow("signed with another key") << false;
    }
    void unverifiedBuildIsRefused()
    {
        QFETCH(bool, testKey);
        ProgramFolder folder;
        QVERIFY(folder.install());
        // These bytes serve twice: as the build to publish with a raised version, and as the
        // reference for the unchanged program at the end.
        const QByteArray installed = readFile(folder.yunque());
        Marketplace market;
        QVERIFY(market.start());
        UpdaterPages &pages = UpdaterPages::of(market);
        if (testKey)
            pages.useTestKey();
        const QString next = pages.publishBuild(installed);
        QCOMPARE(next, nextBuild(kBuiltVersion));
        // This replaces the valid signature made by publishBuild with one over the build before
        // its version was raised.
        if (testKey)
            pages.setSignature(pages.sign(installed));
        QVERIFY(folder.configure(QStringLiteral("[maker]\nbase_url=%1\n[update]\npublic_key=%2\n")
                                     .arg(market.baseUrl(), QLatin1String(UpdaterPages::kTestPublicKeyHex))
                                     .toUtf8()));

        const Finished update = folder.update();
        // The refusal text appears twice: first as the warning box printed with its title, then as
        // the final status after the download line.
        QCOMPARE(update.out, QStringLiteral("在线升级: %1\n云鹊 %2 文件大小:%3\n%1\n")
                                 .arg(UpdateRun::kBadSignature, next, downloadSizeText(installed.size())));
        QCOMPARE(update.exitCode, 1);
        QVERIFY(readFile(folder.yunque()) == installed);
        QCOMPARE(folder.installedVersion().out, kBuiltVersion + QLatin1Char('\n'));
        QVERIFY(!QFile::exists(folder.path(QStringLiteral("Yunque.tmp~"))));
    }
};

YQ_REGISTER_TEST(TestUpdateProgram)
#include "tst_updateprogram.moc"
