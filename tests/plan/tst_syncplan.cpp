// The sync plan in the main window against the local marketplace: whole
// cycles with a shortened minute, the interval and its first run, the start
// checks, the continuation rules, the halted state, cancelling, and the
// settings dialog.

#include "PlanFixture.h"
#include "TestMain.h"

#include "widgets/ProgressPanel.h"
#include "plan/PlanStatusWindow.h"
#include "plan/SyncConfigDialog.h"
#include "source/SourceDownload.h"
#include "updates/StockUpload.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

using namespace yq;
using plantest::PlanFixture;
using State = SyncPlan::State;

namespace {

// The hint of a waiting plan, spelled out in full so a changed wording fails the tests. The shop
// name at its end is the one PlanFixture::seller() gives; the times of finished steps are appended
// to this text by the callers.
QString waiting(int interval)
{
    return QStringLiteral("同步计划状态:等待中...(间隔:%1分钟)-我的店").arg(interval);
}

// The one prompt a plan shows at its start. Tests compare the prompter's whole text list with it,
// so an extra message from a step makes them fail.
QString question()
{
    return QString::fromUtf8(kPlanQuestion);
}

// Waits until the plan has passed through `count` states.
bool waitForStates(QSignalSpy &spy, int count)
{
    // Counts recorded signals instead of looking at the current state, so a Running state that
    // passes quickly is still seen. The 20 seconds apply to each further signal, not to the whole
    // wait; a timeout returns false for the caller's QVERIFY to report.
    while (spy.count() < count) {
        if (!spy.wait(20000))
            return false;
    }
    return true;
}

// Takes the first argument of each recorded stateChanged signal, in the order they were emitted,
// so a test can compare the whole path and not just the last state.
QList<State> statesOf(const QSignalSpy &spy)
{
    QList<State> out;
    for (const auto &args : spy)
        out << args.first().value<State>();
    return out;
}

// Tells whether a start got as far as changing the window: an accepted start has this filter
// chosen at once, while a refused or declined one must leave it unchosen.
bool differingFilterChosen(const PlanFixture &f)
{
    return f.window->findChild<QRadioButton *>(QStringLiteral("_chkstock2"))->isChecked();
}

} // namespace

// Each test builds its own PlanFixture, starts the plan through the window's command and judges it
// by state signals, tray hints, prompts, requests the marketplace received and stored rows. A slot
// ending in _data fills the table for the slot of the same name, which Qt Test runs once per row.
class TestSyncPlan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wholeCycleDownloadsUploadsAndWaitsAgain_data();
    void wholeCycleDownloadsUploadsAndWaitsAgain();
    void firstRunComesOneIntervalAfterTheStart_data();
    void firstRunComesOneIntervalAfterTheStart();
    void startChecks_data();
    void startChecks();
    void downloadOnlyPlanWaitsAfterTheDownload();
    void finalFailureHaltsThePlan_data();
    void finalFailureHaltsThePlan();
    void cancelDuringTheDownloadLetsItFinishByHand();
    void planStaysReachableWithoutANotificationArea_data();
    void planStaysReachableWithoutANotificationArea();
    void settingsDialog();
    void safetyCheckHaltsThePlan();
};

// Both rows upload the same four differing SKUs and must end with the same quantities; they differ
// in the method called, the number of calls and so the progress hints between them.
void TestSyncPlan::wholeCycleDownloadsUploadsAndWaitsAgain_data()
{
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("calls");
    QTest::addColumn<QList<int>>("percents"); // of the hints while uploading
    // Four SKUs sent singly give hints after the first three calls: 1/4, 2/4 and 3/4. Two items
    // sent as batches give one, at 1/2. No 100 is expected, because the waiting hint follows the
    // last call.
    QTest::newRow("SKU by SKU") << false << "taobao.item.quantity.update" << 4 << QList<int>{25, 50, 75};
    QTest::newRow("one call per item") << true << "taobao.skus.quantity.update" << 2 << QList<int>{50};
}

// Follows one run from the start command to the next wait and then cancels it. The hint list is
// compared as a whole, so a missing, repeated or reordered hint fails.
void TestSyncPlan::wholeCycleDownloadsUploadsAndWaitsAgain()
{
    QFETCH(bool, batch);
    QFETCH(QString, method);
    QFETCH(int, calls);
    QFETCH(QList<int>, percents);
    // Forty ticks of nominally 1 ms make a minute, so the five-minute interval is 200 ticks:
    // enough to look at the waiting plan before its first run, yet short for a test.
    PlanFixture f(40);
    // A stored 2 lies below the shortest interval a plan runs at, so the checks below expect 5.
    f.setSteps(QStringLiteral("2"), true, true);
    StoreParameter(*f.db, nm::BatchSkuUpdate, batch ? QStringLiteral("1") : QStringLiteral("0"), QString());
    SyncPlan &plan = f.plan();
    QSignalSpy states(&plan, &SyncPlan::stateChanged);
    // The two lists grow together: animated[i] tells whether the icon was moving when hints[i] was
    // set. The connection is made before the start so that the first waiting hint is caught too.
    QStringList hints;
    QList<bool> animated;
    connect(&plan.tray(), &PlanTray::hintChanged, this, [&](const QString &hint) {
        hints << hint;
        animated << plan.tray().isAnimating();
    });

    f.window->command(QStringLiteral("actRunPlan"))->trigger();
    // The start is complete when trigger() returns, so these checks need no waiting.
    QCOMPARE(plan.state(), State::Waiting);
    QCOMPARE(plan.interval(), 5);
    // 5 minutes of 40 ticks, 200 in all.
    QCOMPARE(plan.ticksPerRun(), 5 * 40);
    QVERIFY(f.window->isHidden());
    QVERIFY(plan.tray().isShown());
    QVERIFY(differingFilterChosen(f));
    QVERIFY(plan.timer()->isActive());
    // Starting sends nothing by itself; the first run comes after a full interval.
    QCOMPARE(f.market.received().size(), 0);

    // Three changes make one cycle: the wait after the start, the run, and the wait that follows
    // it.
    QVERIFY(waitForStates(states, 3));
    QCOMPARE(statesOf(states), (QList<State>{State::Waiting, State::Running, State::Waiting}));

    // Downloaded, then the four differing rows uploaded.
    QCOMPARE(f.calls(QStringLiteral("taobao.item.skus.get")), 1);
    QCOMPARE(f.calls(method), calls);
    // A single download request covers both items, so the totals are 1 + 4 or 1 + 2. Any other
    // request, such as an upload sent twice, breaks the sum.
    QCOMPARE(f.market.received().size(), 1 + calls);
    // The fixture gives each seller SKU quantity 1, so reaching 3, 100, 4 and 101 needs all four
    // rows uploaded.
    QCOMPARE(f.sellerQuantities(), PlanFixture::supplierQuantities());
    // The local rows must follow the marketplace. The inner select sorts by sku_id, which puts the
    // quantities in the order of sellerSkus().
    QCOMPARE(f.db->scalar(QStringLiteral("select group_concat(num) from (select num from TB_Object order by sku_id)"))
                 .toString(),
             QStringLiteral("3,100,4,101"));
    // The stored times are the moments the steps started, as the next two comparisons show, and
    // the same texts must appear in the hints.
    const QString downloaded = GetParameter(*f.db, nm::LastSourceDownload);
    const QString uploaded = GetParameter(*f.db, nm::LastTargetRun);
    QCOMPARE(downloaded, f.download().startTime());
    QCOMPARE(uploaded, f.upload().startTime());
    QVERIFY(!downloaded.isEmpty() && !uploaded.isEmpty());

    // arg() replaces %1 and leaves the last percent sign, so 25 gives "(25%)".
    const QString running = QStringLiteral("同步计划状态:执行中...(我的店)\r\n正在上传最新库存数量到目标店铺...(%1%)");
    // The order is: waiting, running, download finished with the upload starting, one hint for
    // each percentage, then waiting with both times. That makes seven hints SKU by SKU and five
    // with batches.
    QStringList expected{waiting(5), QStringLiteral("同步计划状态: 执行中...(我的店)"),
                         QStringLiteral("同步计划状态:(我的店)\r\n完成下载:") + downloaded
                             + QStringLiteral("\r\n正在上传...")};
    for (int percent : percents)
        expected << running.arg(percent);
    expected << waiting(5) + QStringLiteral("\r\n完成下载:") + downloaded + QStringLiteral("\r\n完成上传:") + uploaded;
    QCOMPARE(hints, expected);
    // Index 2 is the hint that announces the upload and index 3 the first percentage, so the icon
    // was moving during the upload.
    QVERIFY(animated.at(2) && animated.at(3));
    QCOMPARE(plan.tray().hint(), expected.last());
    QVERIFY(!plan.tray().isAnimating());
    QCOMPARE(plan.tray().frame(), 0);
    // Nothing asked or reported by the steps.
    QCOMPARE(f.prompter.texts(), QStringList{question()});
    // Waiting again, counting from the end of the upload.
    QVERIFY(plan.timer()->isActive());
    // The real timer goes on ticking before this line is reached, so the counter can't be expected
    // to be 0. Less than half of the 200 ticks still proves that it was restarted.
    QVERIFY(plan.secondCounter() < plan.ticksPerRun() / 2);
    QVERIFY(f.window->isHidden());

    // Cancelling is the way back to the window: the timer stops, the icon goes and the hidden
    // window returns.
    plan.tray().cancelAction()->trigger();
    QCOMPARE(plan.state(), State::Idle);
    QVERIFY(!plan.timer()->isActive());
    QVERIFY(!plan.tray().isShown());
    QVERIFY(f.window->isVisible());
}

// Intervals below 5 and texts that are no number run as 5; from 5 on the stored value is used
// unchanged.
void TestSyncPlan::firstRunComesOneIntervalAfterTheStart_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("interval");
    QTest::newRow("2 runs as 5") << QStringLiteral("2") << 5;
    QTest::newRow("4 runs as 5") << QStringLiteral("4") << 5;
    QTest::newRow("5 as stored") << QStringLiteral("5") << 5;
    QTest::newRow("7 as stored") << QStringLiteral("7") << 7;
    QTest::newRow("not a number runs as 5") << QStringLiteral("x") << 5;
}

// Ticks the plan by hand to find the exact tick of the first run, and shows that the plan works
// with the settings it was started with.
void TestSyncPlan::firstRunComesOneIntervalAfterTheStart()
{
    QFETCH(QString, stored);
    QFETCH(int, interval);
    PlanFixture f(0); // ticked by hand, 60 ticks a minute
    // Upload only; nothing was downloaded, so nothing differs: rule C.
    f.setSteps(stored, false, true);
    // Both times lie far in the past. The download's must turn up in the hint as stored, while the
    // upload's can't be mistaken for the current time checked at the end.
    SetParameter(*f.db, nm::LastSourceDownload, QStringLiteral("2001/02/03 04:05:06"));
    SetParameter(*f.db, nm::LastTargetRun, QStringLiteral("2000/01/01 00:00:00"));
    SyncPlan &plan = f.plan();
    QSignalSpy states(&plan, &SyncPlan::stateChanged);

    f.window->command(QStringLiteral("actRunPlan"))->trigger();
    QCOMPARE(plan.interval(), interval);
    QCOMPARE(plan.tray().hint(), waiting(interval));
    // Settings changed while the plan is active count from its next start.
    SetParameter(*f.db, nm::PlanInterval, QStringLiteral("50"));
    // The plan was started without the download step; the missing download request and
    // downloadStep() below prove that this change doesn't reach the running plan.
    SetParameter(*f.db, nm::PlanDownload, QStringLiteral("1"));

    // Stops one tick short of the run. For interval 5 that is 299 ticks with the counter at 299,
    // and the next call is the 300th.
    for (int i = 1; i < interval * 60; ++i)
        plan.timerTick();
    QCOMPARE(plan.state(), State::Waiting);
    QCOMPARE(plan.secondCounter(), interval * 60 - 1);
    QCOMPARE(statesOf(states), QList<State>{State::Waiting});

    // The clock may move on to the next second during the tick, so the time is taken on both sides
    // of it and either text is accepted below.
    const QDateTime before = QDateTime::currentDateTime();
    plan.timerTick();
    const QDateTime after = QDateTime::currentDateTime();
    // With nothing to download or upload, the whole run passes inside the single timerTick() call,
    // and all three states are already recorded here.
    QCOMPARE(statesOf(states), (QList<State>{State::Waiting, State::Running, State::Waiting}));
    QCOMPARE(f.calls(QStringLiteral("taobao.item.skus.get")), 0);
    QCOMPARE(f.calls(QStringLiteral("taobao.item.quantity.update")), 0);
    QCOMPARE(plan.interval(), interval);
    QVERIFY(!plan.downloadStep());
    // The upload time of rule C is now, not the stored one.
    const QString prefix = waiting(interval) + QStringLiteral("\r\n完成下载:2001/02/03 04:05:06\r\n完成上传:");
    const QString hint = plan.tray().hint();
    QVERIFY2(hint.startsWith(prefix), qPrintable(hint));
    const QString time = hint.mid(prefix.size());
    QVERIFY2(time == PlanNowText(before) || time == PlanNowText(after), qPrintable(time));
    QCOMPARE(f.prompter.texts(), QStringList{question()});
    // No timer tick comes in between here, so the restarted counter can be checked for exactly 0.
    QCOMPARE(plan.secondCounter(), 0);
    QVERIFY(plan.timer()->isActive());
}

// Each row names a setup and the exact prompts it must cause. An empty list means that the start
// is turned down without a word.
void TestSyncPlan::startChecks_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("texts");
    const auto text = [](const char *t) { return QString::fromUtf8(t); };
    QTest::newRow("no step selected") << "no steps" << QStringList{text(kPlanNoSteps)};
    QTest::newRow("no ticked entry") << "untick" << QStringList{text(kPlanNoSource)};
    QTest::newRow("entry without item number") << "no num_iid" << QStringList{text(kPlanNoSource)};
    QTest::newRow("upload not authorised") << "no login" << QStringList{text(kPlanNoPermission)};
    QTest::newRow("no target rows") << "no target" << QStringList{text(kPlanNoTargetRows)};
    // Reaching the question is the proof here: had the start checked the upload's needs, one of
    // the warnings above would have come instead.
    QTest::newRow("download only needs neither, answered No") << "download only" << QStringList{question()};
    QTest::newRow("answered No") << "no" << QStringList{question()};
    QTest::newRow("a progress panel shows") << "panel" << QStringList{};
}

// In each row the plan must not start, through a failed check or the answer No, so the checks
// after the command are the same for all rows.
void TestSyncPlan::startChecks()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, texts);
    PlanFixture f(0);
    f.setSteps(QStringLiteral("10"), true, true);
    // Given for all rows, since those that pass the checks reach the question and would otherwise
    // start the plan.
    f.prompter.answerNo();
    if (setup == QLatin1String("no steps"))
        f.setSteps(QStringLiteral("10"), false, false);
    else if (setup == QLatin1String("untick"))
        f.db->exec(QStringLiteral("update TB_URL set bCheck=0"));
    else if (setup == QLatin1String("no num_iid"))
        f.db->exec(QStringLiteral("update TB_URL set num_iid='  '"));
    else if (setup == QLatin1String("no login"))
        f.window->command(QStringLiteral("_Upload"))->setEnabled(false);
    else if (setup == QLatin1String("no target"))
        f.db->exec(QStringLiteral("delete from TB_Object"));
    else if (setup == QLatin1String("download only")) {
        // Takes away both things that the upload step asks for, the enabled command and the target
        // rows, while the download step keeps its ticked entries.
        f.setSteps(QStringLiteral("10"), true, false);
        f.window->command(QStringLiteral("_Upload"))->setEnabled(false);
        f.db->exec(QStringLiteral("delete from TB_Object"));
    } else if (setup == QLatin1String("panel"))
        f.window->progressPanel2()->showPanel();

    f.window->command(QStringLiteral("actRunPlan"))->trigger();
    QCOMPARE(f.prompter.texts(), texts);
    for (const auto &shown : f.prompter.shown()) {
        QCOMPARE(shown.title, QStringLiteral("提示"));
        // A failed check is a warning to be read; the start itself is a question to be answered.
        QCOMPARE(shown.kind, shown.text == question() ? Prompter::Kind::Question : Prompter::Kind::Warning);
    }
    SyncPlan &plan = f.plan();
    QCOMPARE(plan.state(), State::Idle);
    QVERIFY(!plan.planMode());
    QVERIFY(!plan.tray().isShown());
    QVERIFY(!plan.timer()->isActive());
    QVERIFY(f.window->isVisible());
    // A start that is turned down must leave the window as it was, including the user's choice of
    // filter.
    QVERIFY(!differingFilterChosen(f));
}

// With the upload step off, the run must go straight from the finished download back to waiting.
void TestSyncPlan::downloadOnlyPlanWaitsAfterTheDownload()
{
    PlanFixture f(40);
    f.setSteps(QStringLiteral("5"), true, false);
    SyncPlan &plan = f.plan();
    QSignalSpy states(&plan, &SyncPlan::stateChanged);
    f.window->command(QStringLiteral("actRunPlan"))->trigger();
    QVERIFY(waitForStates(states, 3));
    QCOMPARE(statesOf(states), (QList<State>{State::Waiting, State::Running, State::Waiting}));

    const QString downloaded = GetParameter(*f.db, nm::LastSourceDownload);
    QCOMPARE(downloaded, f.download().startTime());
    // The hint names the download time and has no upload line, since no upload took place.
    QCOMPARE(plan.tray().hint(), waiting(5) + QStringLiteral("\r\n完成下载:") + downloaded);
    // Two items with two SKUs each give four source rows. The seller's quantities below stay at 1,
    // although all four now differ from the source.
    QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_Source")).toInt(), 4);
    QCOMPARE(f.calls(QStringLiteral("taobao.item.quantity.update")), 0);
    QCOMPARE(f.sellerQuantities(), (QList<int>{1, 1, 1, 1}));
    // No completion message in plan mode.
    QCOMPARE(f.prompter.texts(), QStringList{question()});
    QVERIFY(plan.timer()->isActive());
    QVERIFY(!plan.tray().isAnimating());
}

// Each row makes a step fail for good. An empty message means that the start question stays the
// only prompt.
void TestSyncPlan::finalFailureHaltsThePlan_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message"); // the start of the step's message; empty: none
    QTest::newRow("transport failure limit of the download") << "transport" << QString::fromUtf8(kServerFailureText);
    QTest::newRow("upload error without retry") << "market" << QStringLiteral("上传库存失败.\r\n错误原因: ");
    QTest::newRow("upload refused while a panel shows") << "panel" << QString();
    // The start counts ticked entries of either side, the download only the source's.
    QTest::newRow("download finds no source entry") << "target entries" << QString::fromUtf8(kNoSourceEntries);
}

// After a final failure the plan must stop in Halted instead of waiting for another run, and stay
// there until it is cancelled.
void TestSyncPlan::finalFailureHaltsThePlan()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    PlanFixture f(40);
    SyncPlan &plan = f.plan();
    QStringList hints;
    connect(&plan.tray(), &PlanTray::hintChanged, this, [&](const QString &hint) { hints << hint; });
    if (failure == QLatin1String("transport")) {
        f.setSteps(QStringLiteral("5"), true, false);
        // Ten refusals are more than the download's six attempts, so no request gets through
        // before it gives up.
        f.market.injectFault(sandbox::Fault::Refuse, QStringLiteral("taobao.item.skus.get"), 10);
    } else if (failure == QLatin1String("market")) {
        f.setSteps(QStringLiteral("5"), true, true);
        // With retries off, the refused SKU ends the upload at once instead of being sent again.
        apiConfig().retryOn = false;
        // The item's batch is refused, then the first SKU sent on its own.
        f.market.injectFault(sandbox::Fault::BusinessError, QStringLiteral("taobao.skus.quantity.update"));
        f.market.injectFault(sandbox::Fault::BusinessError, QStringLiteral("taobao.item.quantity.update"));
    } else if (failure == QLatin1String("target entries")) {
        f.setSteps(QStringLiteral("5"), true, true);
        // The fixture's entries carry Tag 0. With Tag 1 they still pass the start check, and the
        // failure comes only when the download looks for its own entries.
        f.db->exec(QStringLiteral("update TB_URL set Tag=1"));
    } else {
        // Upload only, so that the upload is the first step of the run and meets the panel shown
        // below.
        f.setSteps(QStringLiteral("5"), false, true);
    }
    QSignalSpy states(&plan, &SyncPlan::stateChanged);
    f.window->command(QStringLiteral("actRunPlan"))->trigger();
    // The panel has to come after the start: shown earlier, it would keep the plan from starting
    // at all, as startChecks shows.
    if (failure == QLatin1String("panel"))
        f.window->progressPanel1()->showPanel();
    QVERIFY(waitForStates(states, 3));
    QCOMPARE(statesOf(states), (QList<State>{State::Waiting, State::Running, State::Halted}));

    const QStringList texts = f.prompter.texts();
    // The start question, and the failed step's message where there is one.
    QCOMPARE(texts.size(), message.isEmpty() ? 1 : 2);
    if (!message.isEmpty())
        QVERIFY2(texts.last().startsWith(message), qPrintable(texts.last()));
    if (failure == QLatin1String("transport")) {
        QCOMPARE(f.calls(QStringLiteral("taobao.item.skus.get")), 6);
        // Each retry of the batch writes its progress into the hint.
        QVERIFY(hints.contains(QStringLiteral("同步计划状态: 执行中...(我的店)\r\n正在下载源宝贝库存数据...(0%)")));
    }
    // The first SKU's refusal ends the upload; the remaining SKUs are not sent.
    if (failure == QLatin1String("market"))
        QCOMPARE(f.calls(QStringLiteral("taobao.item.quantity.update")), 1);

    // Halted: still in plan mode, icon shown and still, nothing re-armed.
    QVERIFY(plan.planMode());
    QVERIFY(plan.tray().isShown());
    QVERIFY(!plan.tray().isAnimating());
    QCOMPARE(plan.tray().frame(), 0);
    QVERIFY(!plan.timer()->isActive());
    QVERIFY(f.window->isHidden());
    // The timer is stopped, so the ticks are given by hand: even then a halted plan must not begin
    // another run.
    for (int i = 0; i < 3; ++i)
        plan.timerTick();
    QCOMPARE(plan.state(), State::Halted);

    // A halted plan keeps the window hidden, so the cancel entry must still work and bring it
    // back.
    plan.tray().cancelAction()->trigger();
    QCOMPARE(plan.state(), State::Idle);
    QVERIFY(!plan.planMode());
    QVERIFY(!plan.tray().isShown());
    QVERIFY(f.window->isVisible());
}

// Cancelling ends the plan but not the request chain under way: the download goes on as if started
// by hand and reports its own completion.
void TestSyncPlan::cancelDuringTheDownloadLetsItFinishByHand()
{
    PlanFixture f(40);
    f.setSteps(QStringLiteral("5"), true, true);
    SyncPlan &plan = f.plan();
    // Later requests would enter the handler again; the flag limits the cancelling to the first
    // one and shows afterwards that it took place.
    bool cancelled = false;
    // Cancelled from the tray menu while the first batch is in flight.
    connect(&f.download(), &CallChain::requestSent, this, [&] {
        if (!cancelled) {
            cancelled = true;
            // A failing QCOMPARE in here leaves just the handler, so the plan would not be
            // cancelled and the check of the flag or of the prompts fails as well.
            QCOMPARE(plan.state(), State::Running);
            QCOMPARE(plan.tray().menu()->actions().size(), 1);
            QCOMPARE(plan.tray().menu()->actions().first()->text(), QString::fromUtf8(kCancelPlanCaption));
            plan.tray().menu()->actions().first()->trigger();
        }
    });
    // Set up before the start, so the end of the download can't be missed.
    QSignalSpy ended(&f.download(), &CallChain::ended);
    f.window->command(QStringLiteral("actRunPlan"))->trigger();
    QVERIFY(ended.wait(20000));
    QVERIFY(cancelled);
    QCOMPARE(ended.first().first().value<CallChain::EndReason>(), CallChain::EndReason::Completed);

    // The ordinary completion message, and no upload after it.
    QCOMPARE(f.prompter.texts(), (QStringList{question(), QString::fromUtf8(kSourceDownloadDone)}));
    QCOMPARE(f.calls(QStringLiteral("taobao.item.quantity.update")), 0);
    // The plan would have started the upload when the download ended; an idle chain shows that the
    // cancelled plan no longer reacts to that.
    QCOMPARE(f.upload().state(), CallChain::State::Idle);
    QCOMPARE(plan.state(), State::Idle);
    // The download has left plan mode too, which is why it showed its completion message.
    QVERIFY(!f.download().planMode());
    QVERIFY(!plan.tray().isShown());
    QVERIFY(!plan.timer()->isActive());
    QVERIFY(f.window->isVisible());
}

void TestSyncPlan::planStaysReachableWithoutANotificationArea_data()
{
    QTest::addColumn<bool>("notificationArea");
    QTest::newRow("tray") << true;
    QTest::newRow("no tray") << false;
}

// Runs the same plan with and without a tray. In both cases the user must have a way to cancel it
// and get the window back.
void TestSyncPlan::planStaysReachableWithoutANotificationArea()
{
    QFETCH(bool, notificationArea);
    // The fixture sets the tray's availability before it creates the window, so the plan's tray
    // already finds the wanted answer. No tick comes by itself, which keeps the plan waiting.
    PlanFixture f(0, notificationArea);
    f.setSteps(QStringLiteral("5"), true, true);
    SyncPlan &plan = f.plan();
    PlanTray &tray = plan.tray();
    QCOMPARE(tray.hasNotificationArea(), notificationArea);

    f.window->command(QStringLiteral("actRunPlan"))->trigger();
    QCOMPARE(plan.state(), State::Waiting);
    QVERIFY(tray.isShown());
    // True in both cases; with a tray the minimized window is hidden as well.
    QVERIFY(f.window->isMinimized());
    if (notificationArea) {
        QVERIFY(tray.systemIcon());
        QVERIFY(!tray.statusWindow());
        QVERIFY(f.window->isHidden());
        tray.cancelAction()->trigger();
    } else {
        // The task bar keeps the main window; the status window shows the
        // plan's hint and its cancel command.
        QVERIFY(!tray.systemIcon());
        PlanStatusWindow *status = tray.statusWindow();
        QVERIFY(status);
        QVERIFY(f.window->isVisible());
        QVERIFY(status->isVisible());
        QVERIFY(status->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(status->hint(), waiting(5));
        tray.setHint(waiting(5) + QStringLiteral("\r\n完成下载:x"));
        // The status window shows the hint with plain line feeds in place of the carriage return
        // pairs.
        QCOMPARE(status->hint(), waiting(5) + QStringLiteral("\n完成下载:x"));
        QCOMPARE(status->cancelButton()->text(), QString::fromUtf8(kCancelPlanCaption));
        // Closing the window leaves the plan and its window alone.
        QVERIFY(!status->close());
        QVERIFY(status->isVisible());
        QCOMPARE(plan.state(), State::Waiting);
        // The button must do what the tray's cancel entry does; both branches meet in the checks
        // below.
        QTest::mouseClick(status->cancelButton(), Qt::LeftButton);
        QVERIFY(!status->isVisible());
    }
    QCOMPARE(plan.state(), State::Idle);
    QVERIFY(!plan.planMode());
    QVERIFY(!tray.isShown());
    QVERIFY(f.window->isVisible());
    QVERIFY(!f.window->isMinimized());
}

// Opens the dialog four times: with missing rows, with stored ones, with a write that fails and
// with a progress panel in the way.
void TestSyncPlan::settingsDialog()
{
    PlanFixture f(0);
    f.db->exec(QStringLiteral("delete from _Parameter where NM in (100, 101, 102)"));
    SyncPlan &plan = f.plan();

    // Runs `act` on the modal dialog once the command has opened it.
    QString seen;
    // Call this before the command that opens the dialog. The dialog is modal, so the command
    // returns only after it closes, and the zero timer fires inside its event loop. For the same
    // reason `act` has to close the dialog, or the test would hang.
    const auto onDialog = [&](std::function<void(SyncConfigDialog &)> act) {
        // `act` is copied because onDialog() has returned by the time the timer fires; `seen`
        // outlives the timer and can be held by reference.
        QTimer::singleShot(0, this, [&seen, act] {
            auto *dialog = qobject_cast<SyncConfigDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                seen = QStringLiteral("no dialog");
                return;
            }
            // Recorded before `act` changes anything, so it holds what the dialog opened with:
            // title, minutes, then 1 or 0 for each step, as in "10 1 1".
            seen = QStringLiteral("%1 %2 %3 %4")
                       .arg(dialog->windowTitle())
                       .arg(dialog->minuteBox()->value())
                       .arg(dialog->downloadBox()->isChecked())
                       .arg(dialog->uploadBox()->isChecked());
            act(*dialog);
        });
    };

    // Missing rows: created with the defaults, which the dialog shows; 取消
    // saves nothing else.
    onDialog([](SyncConfigDialog &d) {
        d.minuteBox()->setValue(50);
        d.cancelButton()->click();
    });
    f.window->command(QStringLiteral("actPlanSettings"))->trigger();
    QCOMPARE(seen, QStringLiteral("设置同步计划 10 1 1"));
    // Still the default 10: the 50 set before cancelling was dropped.
    QCOMPARE(GetParameter(*f.db, nm::PlanInterval), QStringLiteral("10"));
    QCOMPARE(GetParameter(*f.db, nm::PlanDownload), QStringLiteral("1"));
    QCOMPARE(GetParameter(*f.db, nm::PlanUpload), QStringLiteral("1"));
    QVERIFY(f.prompter.texts().isEmpty());
    // Kept to show further down that the next opening uses the same dialog again.
    SyncConfigDialog *first = plan.settingsDialog();
    QVERIFY(first);
    // The box takes values from 2, although a plan runs an interval below 5 as 5.
    QCOMPARE(first->minuteBox()->minimum(), 2);
    QCOMPARE(first->minuteBox()->maximum(), 99999);

    // Stored rows are shown; 确定 (here from the option bar's button) saves.
    f.setSteps(QStringLiteral("3"), false, true);
    onDialog([](SyncConfigDialog &d) {
        d.minuteBox()->setValue(25);
        d.downloadBox()->setChecked(true);
        d.uploadBox()->setChecked(false);
        d.okButton()->click();
    });
    f.window->findChild<QPushButton *>(QStringLiteral("_btnSyncConfig"))->click();
    // The reused dialog has read the stored rows again: neither the cancelled 50 nor the earlier
    // defaults remain.
    QCOMPARE(seen, QStringLiteral("设置同步计划 3 0 1"));
    QCOMPARE(plan.settingsDialog(), first);
    QCOMPARE(GetParameter(*f.db, nm::PlanInterval), QStringLiteral("25"));
    QCOMPARE(GetParameter(*f.db, nm::PlanDownload), QStringLiteral("1"));
    QCOMPARE(GetParameter(*f.db, nm::PlanUpload), QStringLiteral("0"));
    QCOMPARE(f.prompter.texts(), QStringList{QString::fromUtf8(kPlanSettingsSaved)});
    QCOMPARE(f.prompter.shown().first().kind, Prompter::Kind::Information);
    QCOMPARE(f.prompter.shown().first().title, QStringLiteral("提示"));

    // A write the database refuses is said; nothing is stored (the interval
    // written before the refused row goes back too) and the dialog stays open.
    f.db->exec(QStringLiteral("create trigger refuse_plan before update on _Parameter when new.NM = %1 "
                              "begin select raise(abort, 'disk full'); end")
                   .arg(nm::PlanDownload));
    bool stillOpen = false;
    // Removes the message of the successful save, so that the list below holds just the refusal.
    f.prompter.clear();
    onDialog([&stillOpen](SyncConfigDialog &d) {
        d.minuteBox()->setValue(40);
        d.downloadBox()->setChecked(false);
        d.okButton()->click();
        // Has to be read between the two clicks: the cancel that follows closes the dialog so that
        // the command can return.
        stillOpen = d.isVisible();
        d.cancelButton()->click();
    });
    f.window->command(QStringLiteral("actPlanSettings"))->trigger();
    QCOMPARE(seen, QStringLiteral("设置同步计划 25 1 0"));
    QVERIFY(stillOpen);
    QCOMPARE(f.prompter.texts(), QStringList{QStringLiteral("disk full")});
    QCOMPARE(f.prompter.shown().first().title, QStringLiteral("错误"));
    // 25 and not 40: the interval's update was undone together with the refused one.
    QCOMPARE(GetParameter(*f.db, nm::PlanInterval), QStringLiteral("25"));
    QCOMPARE(GetParameter(*f.db, nm::PlanDownload), QStringLiteral("1"));
    f.db->exec(QStringLiteral("drop trigger refuse_plan"));

    // Nothing opens while a progress panel shows.
    f.window->progressPanel1()->showPanel();
    seen.clear();
    // Should the dialog open after all, this closes it, and the test fails on `seen` instead of
    // hanging.
    onDialog([](SyncConfigDialog &d) { d.cancelButton()->click(); });
    f.window->command(QStringLiteral("actPlanSettings"))->trigger();
    // No dialog runs an event loop this time, so the timer is still pending when the command
    // returns; QTRY_COMPARE processes events until it has fired.
    QTRY_COMPARE(seen, QStringLiteral("no dialog"));
}

// The supplier's feed reports three of the four SKUs sold out: the download
// completes, the upload would set 75% of the matched SKUs to 0, so the plan
// halts, says why in its hint and sends no update.
void TestSyncPlan::safetyCheckHaltsThePlan()
{
    PlanFixture f(40);
    f.setSteps(QStringLiteral("2"), true, true);
    // i = 0, 1, 2 picks SKU 1 and SKU 2 of the first item and SKU 1 of the second. The fourth SKU
    // keeps its 101.
    for (int i = 0; i < 3; ++i) {
        const QString numIid = QString::number(5200000000000LL + i / 2);
        f.market.shop(PlanFixture::supplier()).item(numIid)->sku(numIid + QString::number(i % 2 + 1))->quantity = 0;
    }
    SyncPlan &plan = f.plan();
    QSignalSpy states(&plan, &SyncPlan::stateChanged);

    f.window->command(QStringLiteral("actRunPlan"))->trigger();
    QVERIFY(waitForStates(states, 3));

    QCOMPARE(statesOf(states), (QList<State>{State::Waiting, State::Running, State::Halted}));
    QCOMPARE(f.calls(QStringLiteral("taobao.item.skus.get")), 1);
    QCOMPARE(f.calls(QStringLiteral("taobao.item.quantity.update")), 0);
    // The fourth SKU's change to 101 is held back as well: the check stops the upload as a whole,
    // not just the rows going to 0.
    QCOMPARE(f.sellerQuantities(), (QList<int>{1, 1, 1, 1}));
    // The seller has 1 of each SKU, so three of four matched ones would go from non-zero to 0: 3 /
    // 4 = 75%, above the limit of 30%.
    QCOMPARE(plan.tray().hint(),
             QStringLiteral("同步计划状态:已停止(我的店)\r\n同步前安全检查发现异常,已停止上传:\r\n"
                            "本次上传将把 3 个SKU的库存由非零改为0,占已匹配的 4 个SKU的 75%,超过上限 30%."));
    QVERIFY(!plan.tray().isAnimating());
    // The reason stands in the hint alone; no message box is shown for it.
    QCOMPARE(f.prompter.texts(), QStringList{question()});
    plan.tray().cancelAction()->trigger();
    QCOMPARE(plan.state(), State::Idle);
}

YQ_REGISTER_TEST(TestSyncPlan)
#include "tst_syncplan.moc"
