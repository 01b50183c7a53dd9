// Whole runs of the updater against the maker's pages of the local
// marketplace: what is installed, what is refused, and what the user sees.

#include "UpdaterFixtures.h"

#include "Marketplace.h"
#include "UpdaterPages.h"
#include "updater/ElfVersionNote.h"
#include "updater/UpdateRun.h"
#include "updater/UpdateWindow.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "TestMain.h"

using namespace yq::updater;
using namespace yq::updater::test;
using yq::sandbox::Marketplace;
using yq::sandbox::UpdaterPages;

namespace {

// Used for both the text in the window and the box shown to the user, which must agree.
const QString kUpToDate = QStringLiteral("您的计算机的\"云鹊\"软件及组件都是最新的，没有可升级文件．");

// An unreadable file gives an empty array, so comparing with the old program also catches a
// program that has vanished.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Overwrites an existing file and reports a short write as failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Gives the requests in the order they arrived, as "METHOD /path", so a test can check both what
// was asked for and what was not.
QStringList requestsSeen(const Marketplace &market)
{
    QStringList seen;
    for (const auto &r : market.received())
        seen << r.method + QLatin1Char(' ') + r.path;
    return seen;
}

// A program folder, the maker's server and a run wired to both.
struct Setup {
    // Stands for the program folder: the installed executable and the temporary download both end
    // up in it.
    QTemporaryDir folder;
    Marketplace market;
    RecordingPrompter prompter;
    // Filled by the launcher passed to the run, so a test sees which program would be started
    // without starting it.
    QStringList launched;
    // Tests change these settings before they call makeRun, which hands them to the run.
    UpdaterConfig config;

    Setup()
    {
        // The server has to be started first, because its address goes into the settings below.
        market.start();
        config.baseUrl = market.baseUrl();
        // The run trusts this marketplace's own key, so whatever its pages sign is accepted until
        // a test spoils something.
        config.publicKeyHex = pages().publicKeyHex();
        config.startDelayMs = 0;
        config.statusPauseMs = 0;
    }
    UpdaterPages &pages() { return UpdaterPages::of(market); }
    QString installed() const { return folder.filePath(installedExecutableName()); }
    // The launcher captures this Setup, which therefore has to outlive the run. The tests declare
    // the run after the Setup, so it is destroyed first.
    std::unique_ptr<UpdateRun> makeRun()
    {
        return std::make_unique<UpdateRun>(config, folder.path(), prompter, [this](const QString &program) {
            launched << program;
            return true;
        });
    }
};

} // namespace

// Each test prepares a Setup, publishes a build, spoils something where refusal is the point, and
// then makes the run. The marketplace lives in the same thread and answers from the event loop
// while run() is working. Afterwards the tests compare the executable on disk, the final screen,
// the recorded boxes and the requests the server saw.
class TestUpdateRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newerVersionIsInstalled_data()
    {
        QTest::addColumn<QString>("installed"); // empty: no executable yet
        QTest::addColumn<QString>("server");
        QTest::newRow("next build") << "2.5.0.6"
                                    << "2.5.0.7";
        QTest::newRow("two-digit build") << "2.5.0.6"
                                         << "2.5.0.10";
        // An empty version means that no file is written, so the run has to treat the missing
        // program as older than anything published.
        QTest::newRow("no executable yet") << ""
                                           << "1.0.0.1";
    }
    void newerVersionIsInstalled()
    {
        QFETCH(QString, installed);
        QFETCH(QString, server);
        Setup s;
        if (!installed.isEmpty()) {
            // The old payload differs from the new one, so the comparison of contents below cannot
            // pass on the file that was there before.
            QVERIFY(writeFile(s.installed(), elfWithVersion(installed, "old program")));
            QVERIFY(QFile::setPermissions(s.installed(),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }
        // The payload of 204800 bytes follows 156 bytes of headers and note, 204956 in all. It is
        // large enough for the progress to be reported more than once.
        const QByteArray published = elfWithVersion(server, QByteArray(200 * 1024, 'x'));
        s.pages().publish(server.toLatin1(), published);
        auto run = s.makeRun();
        // The bar follows the download of the executable up to its full size.
        QList<qint64> positions, maxima;
        // The screen is sampled at each change, but only while its state says that the download is
        // running, so the hiding of the bar at the end does not get into the lists.
        connect(run.get(), &UpdateRun::changed, this, [&] {
            if (run->screen().downloadState == QStringLiteral("下载中(HTTP)...")) {
                positions << run->screen().progressValue;
                maxima << run->screen().progressMaximum;
            }
        });

        run->run();

        QCOMPARE(run->screen().downloadState, QStringLiteral("完成"));
        QCOMPARE(readFile(s.installed()), published);
        QCOMPARE(versionNoteTextOfFile(s.installed()), server);
        // This must hold in the row without an old program too, where there are no permissions to
        // take over.
        QVERIFY(QFile::permissions(s.installed()) & QFileDevice::ExeOwner);
        QVERIFY(!QFile::exists(run->tempPath()));
        // At least two reports are needed, one at 0 and one at the full size; how many lie between
        // them depends on how the data arrives.
        QVERIFY(positions.size() >= 2);
        QCOMPARE(positions.first(), qint64(0));
        QCOMPARE(positions.last(), qint64(published.size()));
        // The expected list repeats the full size once per sample, so the maximum must be right
        // from the first report on and never change.
        QCOMPARE(maxima, QList<qint64>(maxima.size(), published.size()));

        const UpdateScreen &screen = run->screen();
        // 204956 bytes divided by 1024 are 200.152, shown as 200.15.
        QCOMPARE(screen.download, QStringLiteral("云鹊 ") + server + QStringLiteral(" 文件大小:(200.15KB)"));
        QCOMPARE(screen.downloadState, QStringLiteral("完成"));
        QCOMPARE(screen.title, QStringLiteral("执行在线升级完毕."));
        QCOMPARE(screen.message, QStringLiteral("执行在线升级完毕."));
        QCOMPARE(screen.cancelCaption, QStringLiteral("完成"));
        QVERIFY(!screen.progressVisible);
        // A successful run shows no box by itself; the question whether to start the program
        // belongs to closing.
        QVERIFY(s.prompter.shown.isEmpty());

        // The order matters: the version decides whether to go on, the HEAD request gives the size
        // before anything is downloaded, and the signature is fetched once the file is there.
        QCOMPARE(requestsSeen(s.market),
                 (QStringList{QStringLiteral("GET /Yunque/versioninfo.asp"), QStringLiteral("HEAD /Yunque/Yunque.exe"),
                              QStringLiteral("GET /Yunque/Yunque.exe"), QStringLiteral("GET /Yunque/Yunque.exe.sig")}));
        // The headers are checked on all four requests, so a request built in a different way
        // would be noticed.
        for (const auto &r : s.market.received()) {
            QCOMPARE(r.header("User-Agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
            QCOMPARE(r.header("Accept"), QByteArray("text/html, */*"));
        }

        // Closing offers to start the new program.
        s.prompter.answers << true;
        // The answer has to be queued before this call, since the prompter says No when its list
        // is empty.
        run->closing();
        QCOMPARE(s.prompter.shown,
                 QStringList{RecordingPrompter::line("ask", QStringLiteral("在线升级完成，是否现在运行\"云鹊\"?"))});
        QCOMPARE(s.launched, QStringList{s.installed()});
    }

    void refusedDownloadLeavesTheProgram_data()
    {
        // The first column names what is spoiled, the second is the text expected as the final
        // state, and the third says whether the same text is also shown in a warning box.
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("warned");
        QTest::newRow("forged signature") << "forged" << UpdateRun::kBadSignature << true;
        QTest::newRow("signature of another file") << "other file" << UpdateRun::kBadSignature << true;
        QTest::newRow("another maker's key") << "other key" << UpdateRun::kBadSignature << true;
        QTest::newRow("no key set") << "no key" << UpdateRun::kNoPublicKey << true;
        QTest::newRow("malformed key") << "bad key" << UpdateRun::kNoPublicKey << true;
        QTest::newRow("signed older release")
            << "older" << UpdateRun::notNewerText(QStringLiteral("2.5.0.5"), QStringLiteral("2.5.0.6")) << true;
        QTest::newRow("signed same release")
            << "same" << UpdateRun::notNewerText(QStringLiteral("2.5.0.6"), QStringLiteral("2.5.0.6")) << true;
        // Failures of the network end in a status text without a box, whereas a file or setting
        // that is refused does warn the user.
        QTest::newRow("no signature published") << "unsigned" << UpdateRun::kNetworkFailure << false;
        QTest::newRow("download cut off") << "reset" << UpdateRun::kNetworkFailure << false;
        QTest::newRow("download stalls") << "stall" << UpdateRun::kNetworkFailure << false;
        QTest::newRow("announced larger than the limit") << "large" << UpdateRun::tooLargeText(1000) << true;
        QTest::newRow("sends more than announced") << "grows" << UpdateRun::tooLargeText(1000) << true;
    }
    void refusedDownloadLeavesTheProgram()
    {
        QFETCH(QString, spoil);
        QFETCH(QString, state);
        QFETCH(bool, warned);
        Setup s;
        // These bytes must still be there, unchanged, at the end of every row.
        const QByteArray old = elfWithVersion(QStringLiteral("2.5.0.6"), "old program");
        QVERIFY(writeFile(s.installed(), old));
        QByteArray file = elfWithVersion(QStringLiteral("2.5.0.7"), "new program");
        if (spoil == QLatin1String("older"))
            file = elfWithVersion(QStringLiteral("2.5.0.5"), "old release");
        if (spoil == QLatin1String("same"))
            file = elfWithVersion(QStringLiteral("2.5.0.6"), "rebuilt");
        if (spoil == QLatin1String("large") || spoil == QLatin1String("grows")) {
            // The limit of 1000 lies far below the file of 4156 bytes, which is 4000 bytes of
            // payload and 156 of headers and note.
            s.config.maxDownloadBytes = 1000;
            file = elfWithVersion(QStringLiteral("2.5.0.7"), QByteArray(4000, 'x'));
        }
        // Publishing comes before the spoiling below, which replaces or removes parts of what was
        // published.
        s.pages().publish("2.5.0.7", file);
        if (spoil == QLatin1String("grows")) {
            // The size asked first is within the limit; the download is not.
            s.market.setPageHandler(QLatin1String(UpdaterPages::kExecutablePath),
                                    [file](const yq::sandbox::ReceivedRequest &r) {
                                        yq::sandbox::PageAnswer a;
                                        a.contentType = "application/octet-stream";
                                        // HEAD answers with 500 bytes, within the limit of 1000,
                                        // and GET with all 4156. The run therefore passes the
                                        // first size check and has to stop during the download
                                        // itself.
                                        a.body = r.method == QLatin1String("HEAD") ? file.left(500) : file;
                                        return a;
                                    });
        }
        if (spoil == QLatin1String("forged"))
            s.pages().setSignature(QByteArray(64, 'x'));
        // The signature is genuine and made with the right key, but for contents that are one byte
        // longer.
        if (spoil == QLatin1String("other file"))
            s.pages().setSignature(s.pages().sign(file + "!"));
        if (spoil == QLatin1String("other key")) {
            // A second marketplace has a key of its own. The settings keep its text, so the
            // marketplace itself is needed no longer than this block.
            Marketplace otherMaker;
            s.config.publicKeyHex = UpdaterPages::of(otherMaker).publicKeyHex();
        }
        if (spoil == QLatin1String("no key"))
            s.config.publicKeyHex.clear();
        // Text that cannot be read as a key must be treated like no key at all, not as a reason to
        // skip the check.
        if (spoil == QLatin1String("bad key"))
            s.config.publicKeyHex = QStringLiteral("not a key");
        if (spoil == QLatin1String("unsigned"))
            s.pages().removeSignature();
        if (spoil == QLatin1String("reset") || spoil == QLatin1String("stall")) {
            const auto fault =
                spoil == QLatin1String("reset") ? yq::sandbox::Fault::ResetMidAnswer : yq::sandbox::Fault::Stall;
            // A short limit ends the stalled download after 50 ms and not after the usual waiting
            // time.
            s.config.readTimeoutMs = 50;
            // The fault is set when the GET for the executable arrives. Setting it before the run
            // would hit the version page, and the run would end as if there were nothing to
            // update.
            connect(&s.market, &Marketplace::requestReceived, this, [&s, fault](const yq::sandbox::ReceivedRequest &r) {
                if (r.method == QLatin1String("GET") && r.path == QLatin1String(UpdaterPages::kExecutablePath))
                    s.market.injectFault(fault);
            });
        }
        auto run = s.makeRun();

        run->run();

        QCOMPARE(readFile(s.installed()), old);
        // Whatever part of the file had arrived must be gone, even when the connection broke
        // halfway.
        QVERIFY(!QFile::exists(run->tempPath()));
        QCOMPARE(run->screen().downloadState, state);
        QCOMPARE(run->screen().title, QStringLiteral("执行在线升级完毕."));
        QCOMPARE(run->screen().cancelCaption, QStringLiteral("完成"));
        // The whole list is compared, so a second box or one of another kind would fail as well.
        QCOMPARE(s.prompter.shown, warned ? QStringList{RecordingPrompter::line("warn", state)} : QStringList{});
        // Without a key nothing is downloaded that could not be checked.
        if (spoil == QLatin1String("no key") || spoil == QLatin1String("bad key") || spoil == QLatin1String("large"))
            QVERIFY(!requestsSeen(s.market).contains(QStringLiteral("GET /Yunque/Yunque.exe")));
    }

    void nothingToUpdate_data()
    {
        // The name ends in an underscore because case is a keyword. An empty value means that
        // nothing but the version page sets the row apart.
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QByteArray>("page"); // the version page; empty: none published
        QTest::newRow("same version") << "" << QByteArray("2.5.0.6");
        QTest::newRow("same version, line break") << "" << QByteArray("2.5.0.6\r\n");
        QTest::newRow("server older") << "" << QByteArray("2.5.0.5");
        QTest::newRow("two-digit build installed") << "" << QByteArray("2.5.0.9");
        QTest::newRow("page is no version") << "" << QByteArray("<html>维护中</html>");
        QTest::newRow("no version page") << "" << QByteArray();
        // This row and the two after it offer a newer version, so they end without an update only
        // because of the trouble named in the first column.
        QTest::newRow("server error") << "500" << QByteArray("2.5.0.7");
        QTest::newRow("no executable published") << "no executable" << QByteArray("2.5.0.7");
        QTest::newRow("server unreachable") << "unreachable" << QByteArray("2.5.0.7");
    }
    void nothingToUpdate()
    {
        QFETCH(QString, case_);
        QFETCH(QByteArray, page);
        Setup s;
        const QByteArray old =
            elfWithVersion(page.startsWith("2.5.0.9") ? QStringLiteral("2.5.0.10") : QStringLiteral("2.5.0.6"));
        QVERIFY(writeFile(s.installed(), old));
        if (!page.isEmpty())
            s.pages().publish(page, elfWithVersion(QStringLiteral("2.5.0.7")));
        // The fault is set before the run starts, so it meets the first request, the one for the
        // version page.
        if (case_ == QLatin1String("500"))
            s.market.injectFault(yq::sandbox::Fault::Http500);
        if (case_ == QLatin1String("no executable"))
            s.pages().removeExecutable();
        if (case_ == QLatin1String("unreachable")) {
            // Listening yields a port that was free a moment ago, and leaving the block closes it
            // again, so a connection to it is refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            s.config.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        }
        auto run = s.makeRun();
        // The spy has to be in place before the run, because the request to close is made while
        // run() is still working.
        QSignalSpy closes(run.get(), &UpdateRun::closeRequested);

        run->run();

        QCOMPARE(readFile(s.installed()), old);
        QCOMPARE(run->screen().title, QStringLiteral("感谢使用云鹊-在线升级．"));
        QCOMPARE(run->screen().message, kUpToDate);
        QCOMPARE(run->screen().cancelCaption, QStringLiteral("完成"));
        QVERIFY(!run->screen().progressVisible);
        // A server that fails or cannot be reached gives the user the same message as an equal
        // version, with no warning.
        QCOMPARE(s.prompter.shown, QStringList{RecordingPrompter::line("inform", kUpToDate)});
        QCOMPARE(closes.count(), 1);
        QVERIFY(!requestsSeen(s.market).contains(QStringLiteral("GET /Yunque/Yunque.exe")));

        // The window then closes, which still offers to start Yunque.
        run->closing();
        // The message from the run is still first in the list, so the question is looked for at
        // the end.
        QCOMPARE(s.prompter.shown.last(),
                 RecordingPrompter::line("ask", QStringLiteral("在线升级完成，是否现在运行\"云鹊\"?")));
        // No answer was queued, so the prompter said No and the launcher must not have been
        // called.
        QVERIFY(s.launched.isEmpty());
    }

    void closingDuringDownloadInstallsNothing()
    {
        Setup s;
        const QByteArray old = elfWithVersion(QStringLiteral("2.5.0.6"));
        QVERIFY(writeFile(s.installed(), old));
        s.pages().publish("2.5.0.7", elfWithVersion(QStringLiteral("2.5.0.7")));
        auto run = s.makeRun();
        // The download hangs until the window is closed.
        connect(&s.market, &Marketplace::requestReceived, this, [&](const yq::sandbox::ReceivedRequest &r) {
            if (r.method == QLatin1String("GET") && r.path == QLatin1String(UpdaterPages::kExecutablePath)) {
                s.market.injectFault(yq::sandbox::Fault::Stall);
                // The call is queued so that it runs from the event loop after the server has
                // finished with this signal. Calling it directly would end the run from inside the
                // server's handling of its request.
                QMetaObject::invokeMethod(run.get(), &UpdateRun::closing, Qt::QueuedConnection);
            }
        });

        // This returns although the server never answers, because closing ends the wait; the read
        // time-out plays no part.
        run->run();

        QCOMPARE(readFile(s.installed()), old);
        QVERIFY(!QFile::exists(run->tempPath()));
        // The screen stays as it was during the download: a cancelled run shows neither a finished
        // state nor an error.
        QCOMPARE(run->screen().downloadState, QStringLiteral("下载中(HTTP)..."));
        QCOMPARE(run->screen().cancelCaption, QStringLiteral("取消"));
        // Closing in the middle of a run does not offer to start the program, unlike closing after
        // it has ended.
        QVERIFY(s.prompter.shown.isEmpty());
        QVERIFY(s.launched.isEmpty());
    }

    void windowShowsTheRun()
    {
        Setup s;
        QVERIFY(writeFile(s.installed(), elfWithVersion(QStringLiteral("2.5.0.6"))));
        // The payload is exactly 3 MiB; the 156 bytes before it vanish in the rounding to 3.00MB.
        const QByteArray published = elfWithVersion(QStringLiteral("2.5.0.7"), QByteArray(3 * 1048576, 'x'));
        s.pages().publish("2.5.0.7", published);
        auto run = s.makeRun();
        // The window is given the run by reference and is declared after it, so it is destroyed
        // first.
        UpdateWindow window(*run);
        // The parts are found by object name, so renaming one in the window breaks this test.
        // findChild returns null for an unknown name, hence the check before they are used.
        auto *title = window.findChild<QLabel *>(QStringLiteral("_Title"));
        auto *message = window.findChild<QLabel *>(QStringLiteral("_MsgCaption"));
        auto *grid = window.findChild<QTableWidget *>(QStringLiteral("_StringGrid"));
        auto *cancel = window.findChild<QPushButton *>(QStringLiteral("_Cancel"));
        auto *bar = window.findChild<QProgressBar *>(QStringLiteral("_ProgressBar"));
        QVERIFY(title && message && grid && cancel && bar);
        QCOMPARE(window.windowTitle(), QStringLiteral("云鹊-在线升级"));
        // These are the texts before the run has started, so the window must take them from the
        // run when it is created and not wait for a first change.
        QCOMPARE(title->text(), QStringLiteral("正在等待执行更新"));
        QCOMPARE(message->text(), QStringLiteral("正在更新"));
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("下载内容"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("状态"));
        QCOMPARE(cancel->text(), QStringLiteral("取消"));

        window.show();
        // The other tests call run() and wait for it to return. Here the run is started and
        // QTRY_COMPARE keeps the event loop going until the button's text changes or its time is
        // up.
        run->start();
        QTRY_COMPARE(cancel->text(), QStringLiteral("完成"));
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("云鹊 2.5.0.7 文件大小:(3.00MB)"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("完成"));
        QCOMPARE(title->text(), QStringLiteral("执行在线升级完毕."));
        // isHidden tells whether the bar itself was hidden, whatever the state of the window
        // around it.
        QVERIFY(bar->isHidden());
        QVERIFY(window.isVisible()); // the window stays open after an update
        QCOMPARE(readFile(s.installed()), published);

        s.prompter.answers << true;
        // After the run the button closes the window, and closing it asks the question; the Yes
        // queued above then leads to the launch.
        cancel->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(s.prompter.shown,
                 QStringList{RecordingPrompter::line("ask", QStringLiteral("在线升级完成，是否现在运行\"云鹊\"?"))});
        QCOMPARE(s.launched, QStringList{s.installed()});
    }
};

YQ_REGISTER_TEST(TestUpdateRun)
#include "tst_updaterun.moc"
