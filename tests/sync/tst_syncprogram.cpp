// yunque-sync run as a process on a data folder, against the local
// marketplace: what it changes in the shop, what it says and its exit code.

#include "SyncFixture.h"
#include "TestMain.h"

#include "accounts/PasswordCipher.h"
#include "accounts/SecretStore.h"
#include "source/SourceDownload.h"
#include "store/DataDirLock.h"
#include "sync/SyncRun.h"
#include "updates/SyncGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

using namespace yq;
using synctest::Fixture;

namespace {

// The step list is one comma-separated argument, so a test can append further options with +. Runs
// that need a single step pass their own --steps instead.
const QStringList kFullSync{QStringLiteral("--steps"), QStringLiteral("download-source,download-target,upload")};

// What outcomes() does to the fixture before the program starts. None and UnknownAccount both
// leave it as built; for the latter the wrong name comes with the row's arguments.
enum class Setup {
    None,
    NoSession,
    RevokedSession,
    SessionInDataFiles,
    RefusedUpload,
    NoSourceEntries,
    MissingFolder,
    UnknownAccount
};

} // namespace
// QTest::addColumn and QFETCH carry Setup through the meta-type system. The macro specialises a Qt
// template, so it has to stand at global scope, after the anonymous namespace is closed.
Q_DECLARE_METATYPE(Setup)

class SyncProgramTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Reads the shop's quantities before and after a real run and derives the expected counts from
    // those lists, so the program's summary is checked against figures it did not produce itself.
    void fullSyncSetsTheShopsQuantities()
    {
        Fixture f;
        const QStringList wanted = f.supplierQuantitiesForSeller();
        const QStringList before = f.sellerQuantities();
        // Preconditions of the test: if the shop already matched the supplier, every check below
        // would hold without a single upload.
        QCOMPARE(wanted.size(), 30);
        QVERIFY(before != wanted);

        const synctest::Result r = f.run(kFullSync + QStringList{QStringLiteral("--json")});
        QVERIFY2(r.exitCode == kExitDone, qPrintable(r.err));
        QCOMPARE(f.sellerQuantities(), wanted);

        // One JSON object on standard output, the progress on standard error.
        const QJsonObject summary = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(summary.value(QStringLiteral("outcome")).toString(), QStringLiteral("done"));
        QCOMPARE(summary.value(QStringLiteral("account")).toString(), Fixture::seller());
        // The source holds more rows than the target, and the matched figure equals the target's
        // 30, so surplus source rows must not raise it.
        QCOMPARE(summary.value(QStringLiteral("source_rows")).toInt(), 36);
        QCOMPARE(summary.value(QStringLiteral("target_rows")).toInt(), 30);
        QCOMPARE(summary.value(QStringLiteral("matched")).toInt(), 30);
        // Compares position by position, which needs both lists in the same SKU order and of equal
        // length. Entries end in "=quantity", so a SKU going from "=3" to "=17" adds 1 and an
        // unchanged one adds 0.
        int differing = 0;
        for (int i = 0; i < wanted.size(); ++i)
            differing += before.at(i) != wanted.at(i) ? 1 : 0;
        // With nothing refused, the planned and the sent figures must agree, and SKUs already at
        // the right quantity appear in neither.
        QCOMPARE(summary.value(QStringLiteral("uploaded")).toInt(), differing);
        QCOMPARE(summary.value(QStringLiteral("to_upload")).toInt(), differing);
        QCOMPARE(summary.value(QStringLiteral("refused")).toInt(), 0);

        // Every change is in the sync history as the plan's.
        QCOMPARE(
            f.db->scalar(QStringLiteral("select count(*) from TB_SyncLog where RunMode = '计划' and Result = '成功'"))
                .toInt(),
            differing);

        // A second run finds nothing left to change and sends no update.
        f.market.clearReceived();
        // Nothing is downloaded here, so the upload has to find its own earlier changes in the
        // stored target rows. The request log was emptied first; otherwise the first run's updates
        // would be counted below.
        const synctest::Result again = f.run({QStringLiteral("--steps"), QStringLiteral("upload")});
        QCOMPARE(again.exitCode, int(kExitDone));
        QVERIFY(again.out.contains(QStringLiteral("没有库存差异, 无需上传.")));
        // An upload can use either update method, so both counts are added; the sum is 0 only if
        // neither was called.
        QCOMPARE(f.gatewayCalls(QStringLiteral("taobao.skus.quantity.update"))
                     + f.gatewayCalls(QStringLiteral("taobao.item.quantity.update")),
                 0);
    }

    // Both downloads really run and fill the database; only the upload is held back. That is
    // checked in four places: the shop, the gateway calls, the sync history and the stored target
    // rows.
    void dryRunPrintsTheChangesAndSendsNothing()
    {
        Fixture f;
        const QStringList before = f.sellerQuantities();
        const synctest::Result r = f.run(kFullSync + QStringList{QStringLiteral("--dry-run")});
        QVERIFY2(r.exitCode == kExitDone, qPrintable(r.err));
        QCOMPARE(f.sellerQuantities(), before);
        QCOMPARE(f.gatewayCalls(QStringLiteral("taobao.skus.quantity.update"))
                     + f.gatewayCalls(QStringLiteral("taobao.item.quantity.update")),
                 0);
        // Counts without a filter on mode or result, so a trial run may not leave a history row of
        // any kind.
        QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_SyncLog")).toInt(), 0);

        // Item 2, black S: 3 in the shop, 17 at the supplier.
        QVERIFY2(r.out.contains(QStringLiteral("将上传: 商品 6100000000002 SKU 61000000000021 修身牛仔长裤: 3 → 17\n")),
                 qPrintable(r.out));
        // One line per SKU whose quantity differs from the supplier's.
        const QStringList wanted = f.supplierQuantitiesForSeller();
        // Worked out from the shop's state before the run, then compared with the number of
        // printed change lines: a missing line or one for an unchanged SKU both break the
        // equality.
        int differing = 0;
        for (int i = 0; i < wanted.size(); ++i)
            differing += before.at(i) != wanted.at(i) ? 1 : 0;
        QCOMPARE(r.out.count(QStringLiteral("将上传: ")), differing);
        QVERIFY(r.out.contains(QStringLiteral("试运行: 未上传任何数据.")));
        // The target rows keep their quantities too.
        QCOMPARE(f.db->scalar(QStringLiteral("select num from TB_Object where sku_id = '61000000000021'")).toInt(), 3);
    }

    // The test process takes the lock itself and the program runs as a second process, so the two
    // really compete for the folder.
    void heldLockStopsTheRun()
    {
        Fixture f;
        DataDirLock held(f.dir.path());
        QVERIFY(held.tryLock());
        const QStringList before = f.sellerQuantities();

        const synctest::Result r = f.run(kFullSync);
        QCOMPARE(r.exitCode, int(kExitFolderBusy));
        // The expected text must describe this test process, since it took the lock. The time
        // comes from the lock file, so it is read while the lock is still held.
        DataDirLockHolder holder;
        holder.pid = QCoreApplication::applicationPid();
        holder.program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        holder.host = QSysInfo::machineHostName();
        holder.since = QFileInfo(held.filePath()).lastModified();
        QCOMPARE(r.lastError(), DataDirBusyText(QFileInfo(f.dir.path()).absoluteFilePath(), holder));
        // Not even a download request may leave: the lock has to be checked before the first step,
        // not just before the upload.
        QCOMPARE(f.market.received().size(), 0);
        QCOMPARE(f.sellerQuantities(), before);

        // Once it is free the run goes ahead, and leaves it free.
        held.unlock();
        // The exit code shows that the run could take the lock, and the tryLock() after it that
        // the run gave it back.
        QCOMPARE(f.run({QStringLiteral("--steps"), QStringLiteral("download-source")}).exitCode, int(kExitDone));
        QVERIFY(held.tryLock());
    }

    // The same refusal as with a lock held by the test, but here the real desktop program holds
    // the folder, so both programs must agree on the lock file and its contents.
    void openDesktopHoldsTheFolder()
    {
        Fixture f;
        QProcess desktop;
        desktop.setProgram(QStringLiteral(YQ_YUNQUE_PROGRAM));
        desktop.setArguments({QStringLiteral("--data-dir"), f.dir.path()});
        desktop.start();
        QVERIFY(desktop.waitForStarted(10000));
        // Only reads the lock file and never takes the lock, so polling cannot get in the
        // desktop's way. Until the file names this very process the result is empty, which keeps
        // the wait below going.
        const auto holder = [&] {
            QLockFile lock(QDir(f.dir.path()).filePath(QString::fromLatin1(kDataDirLockName)));
            qint64 pid = 0;
            QString host;
            QString program;
            return lock.getLockInfo(&pid, &host, &program) && pid == desktop.processId() ? program : QString();
        };
        // A started process has not necessarily locked the folder yet. Without this wait the sync
        // run could get there first and finish normally.
        QTRY_COMPARE_WITH_TIMEOUT(holder(), QStringLiteral("yunque"), 30000);

        const synctest::Result r = f.run(kFullSync);
        QCOMPARE(r.exitCode, int(kExitFolderBusy));
        QVERIFY2(r.lastError().contains(QStringLiteral(" 正在被 yunque (进程 ") + QString::number(desktop.processId())),
                 qPrintable(r.lastError()));
        // The desktop is running against the same marketplace, so the log need not be empty; only
        // calls to the gateway path are ruled out.
        for (const sandbox::ReceivedRequest &request : f.market.received())
            QVERIFY2(request.path != QLatin1String("/router/rest"),
                     qPrintable(request.param(QStringLiteral("method"))));

        // A desktop that died leaves its lock behind; the next run takes it over.
        desktop.kill();
        // A killed process cannot clean up, so its lock file stays. The wait makes sure the
        // process is gone, because a lock whose owner still lives is not stale.
        QVERIFY(desktop.waitForFinished(10000));
        QCOMPARE(f.run({QStringLiteral("--steps"), QStringLiteral("download-source")}).exitCode, int(kExitDone));
    }

    // Cancels in the middle of a request, so the program has to abandon a call that is still
    // waiting for its answer and then skip the remaining steps.
    void terminateCancelsTheRunningStep()
    {
        Fixture f;
        // The first source batch hangs until the transport time-out.
        f.market.injectFault(sandbox::Fault::Stall, QStringLiteral("taobao.item.skus.get"));
        // Started directly because f.run() hands back a finished result, while this test has to
        // act during the run.
        QProcess p;
        p.setProgram(f.program());
        p.setArguments(QStringList{QStringLiteral("--data-dir"), f.dir.path()} + kFullSync);
        // Set up before start(), so that the signal cannot be missed.
        QSignalSpy finished(&p, &QProcess::finished);
        p.start();
        // Waits until the stalled call has reached the marketplace. Terminating earlier would hit
        // the program's start-up instead of a running step.
        QTRY_COMPARE_WITH_TIMEOUT(f.gatewayCalls(QStringLiteral("taobao.item.skus.get")), 1, 20000);
        p.terminate();
        QVERIFY(finished.wait(30000));
        // A process that dies from the signal reports CrashExit; NormalExit means the program
        // handled the request and ended by itself.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), int(kExitStepFailed));
        // Empty parts are skipped so that the closing newline does not count as the last line.
        // With no output at all, value(-1) gives an empty string and the comparison fails instead
        // of asserting.
        const QStringList errors =
            QString::fromUtf8(p.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(errors.value(errors.size() - 1), QStringLiteral("已取消."));
        // Nothing after the cancelled step ran.
        QCOMPARE(f.gatewayCalls(QStringLiteral("taobao.item.skus.get")), 1);
        QCOMPARE(f.gatewayCalls(QStringLiteral("taobao.items.seller.list.get")), 0);
    }

    void guardStopsAnUploadThatEmptiesTheShop()
    {
        Fixture f;
        // The supplier's feed says 0 for everything.
        for (sandbox::Item &item : f.market.shop(Fixture::supplier()).items)
            for (sandbox::Sku &sku : item.skus)
                sku.quantity = 0;
        const QStringList before = f.sellerQuantities();
        // Counts the SKUs the upload would newly set to 0. An entry ending in "=3" or "=10"
        // counts; one already at "=0" does not, as nothing would change for it.
        int zeroing = 0;
        for (const QString &entry : before)
            zeroing += entry.endsWith(QLatin1String("=0")) ? 0 : 1;

        const synctest::Result r = f.run(kFullSync);
        QCOMPARE(r.exitCode, int(kExitGuardStopped));
        QCOMPARE(f.sellerQuantities(), before);
        // Rebuilds the figures the guard judged: the source part is read from the database after
        // the run has stored its download, the other two are known here. The non-empty check keeps
        // the text comparison from passing on figures that raise no reason.
        GuardFigures figures = ReadSourceFigures(*f.db);
        figures.zeroing = zeroing;
        figures.matched = 30;
        QVERIFY(!GuardReasons(figures).isEmpty());
        // The guard's text has several lines, while the console writes a message as one line with
        // each line break turned into a space.
        QCOMPARE(r.lastError(), GuardText(GuardReasons(figures)).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        // A trial run stops the same way.
        QCOMPARE(f.run({QStringLiteral("--steps"), QStringLiteral("upload"), QStringLiteral("--dry-run")}).exitCode,
                 int(kExitGuardStopped));
    }

    // Each row gives the setup, the arguments, the exit code and the last line of standard error;
    // an empty message is not compared. Rows must leave the shop's quantities alone, because
    // outcomes() checks that for all of them.
    void outcomes_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString seller = Fixture::seller();
        const QString notLoggedIn = NotLoggedInText(seller);
        QTest::newRow("no session kept") << Setup::NoSession << kFullSync << int(kExitNotLoggedIn) << notLoggedIn;
        // Same exit code as with no key at all, but the marketplace's own answer follows in
        // brackets, which shows that the kept key was really tried.
        QTest::newRow("session refused") << Setup::RevokedSession << kFullSync + QStringList{QStringLiteral("--json")}
                                         << int(kExitNotLoggedIn)
                                         << notLoggedIn + QStringLiteral(" (Invalid Session,,)");
        // The target download needs a login, so success here means the program could read the
        // enciphered key back.
        QTest::newRow("session kept without a secret store")
            << Setup::SessionInDataFiles << QStringList{QStringLiteral("--steps"), QStringLiteral("download-target")}
            << int(kExitDone) << QString();
        // The same setup as the first row, yet it succeeds: a missing login only matters when a
        // chosen step needs one.
        QTest::newRow("source alone needs no login")
            << Setup::NoSession << QStringList{QStringLiteral("--steps"), QStringLiteral("download-source")}
            << int(kExitDone) << QString();
        QTest::newRow("refused upload")
            << Setup::RefusedUpload << kFullSync + QStringList{QStringLiteral("--json")} << int(kExitStepFailed)
            << QStringLiteral("上传库存失败. 错误原因: Remote service error,isv.item-not-exist,商品不存在");
        QTest::newRow("no source entries")
            << Setup::NoSourceEntries << kFullSync << int(kExitStepFailed) << QString::fromUtf8(kNoSourceEntries);
        // One wrong name rejects the whole list, although "upload" alone would be valid.
        QTest::newRow("unknown step")
            << Setup::None << QStringList{QStringLiteral("--steps"), QStringLiteral("upload,price")}
            << int(kExitBadArguments)
            << QStringLiteral("未知的步骤 \"price\": 可用的步骤是 download-source,download-target,upload.");
        QTest::newRow("unknown option") << Setup::None << QStringList{QStringLiteral("--now")} << int(kExitBadArguments)
                                        << QStringLiteral("Unknown option 'now'.");
        QTest::newRow("missing folder") << Setup::MissingFolder << kFullSync << int(kExitBadArguments)
                                        << QStringLiteral("数据文件夹 /nonexistent/yunque 不存在.");
        QTest::newRow("unknown account") << Setup::UnknownAccount
                                         << kFullSync
                                                + QStringList{QStringLiteral("--account"), QStringLiteral("别人的店")}
                                         << int(kExitBadArguments)
                                         << QStringLiteral("帐号 别人的店 不在这个数据文件夹的帐号列表中.");
    }

    void outcomes()
    {
        QFETCH(Setup, setup);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        Fixture f;
        // Only MissingFolder sets this; the other rows pass it on unset and run on the fixture's
        // own folder.
        QString dataDir;
        switch (setup) {
        case Setup::NoSession: ForgetSessionKey(*f.db, Fixture::seller()); break;
        // The key is kept before it is revoked, so the program finds a login locally and learns
        // only from the marketplace that it has ended.
        case Setup::RevokedSession: {
            // A login the marketplace has ended since.
            const QString key = f.market.issueSession(Fixture::seller());
            f.keepSession(key);
            f.market.revokeSession(key);
            break;
        }
        // The setting has to change before keepSession(), as it decides where the key goes; the
        // check on the stored mark confirms that the database received it.
        case Setup::SessionInDataFiles: {
            // A machine without a secret service (a server): the key is
            // enciphered into the database, under the key parts of yunque.ini.
            Settings::instance().setValue(kUseSystemSecretStore, QStringLiteral("0"));
            f.keepSession(f.market.issueSession(Fixture::seller()));
            QVERIFY(f.db->scalar(QStringLiteral("select Session from _Session"))
                        .toString()
                        .startsWith(QLatin1String(kCheckedCipherMark)));
            break;
        }
        // Both update methods are made to fail, so no item can slip through by way of the other
        // one.
        case Setup::RefusedUpload:
            f.market.injectFault(sandbox::Fault::BusinessError, QStringLiteral("taobao.skus.quantity.update"), 100);
            f.market.injectFault(sandbox::Fault::BusinessError, QStringLiteral("taobao.item.quantity.update"), 100);
            break;
        case Setup::NoSourceEntries: f.db->exec(QStringLiteral("update TB_URL set bCheck = 0 where Tag = 0")); break;
        case Setup::MissingFolder: dataDir = QStringLiteral("/nonexistent/yunque"); break;
        case Setup::None:
        case Setup::UnknownAccount: break;
        }
        // Read after the setup, so the comparison below covers the program's run alone.
        const QStringList before = f.sellerQuantities();
        const synctest::Result r = f.run(args, dataDir);
        // Prints both streams on a mismatch, since with --json the summary on standard output
        // carries the reason too.
        QVERIFY2(r.exitCode == exitCode, qPrintable(r.out + r.err));
        if (!message.isEmpty())
            QCOMPARE(r.lastError(), message);
        // Holds for the successful rows as well, because they only download.
        QCOMPARE(f.sellerQuantities(), before);
        if (args.contains(QStringLiteral("--json"))) {
            // The summary says the same, and counts the refused calls: the
            // item's batch, then its first SKU on its own.
            const QJsonObject summary = QJsonDocument::fromJson(r.out.toUtf8()).object();
            // A failed run must still print a complete summary, with the same code and text as the
            // process itself gives.
            QCOMPARE(summary.value(QStringLiteral("exit_code")).toInt(), exitCode);
            QCOMPARE(summary.value(QStringLiteral("message")).toString(), message);
            QCOMPARE(summary.value(QStringLiteral("refused")).toInt(), setup == Setup::RefusedUpload ? 2 : 0);
            QCOMPARE(summary.value(QStringLiteral("uploaded")).toInt(), 0);
        }
    }
};

YQ_REGISTER_TEST(SyncProgramTest)
#include "tst_syncprogram.moc"
