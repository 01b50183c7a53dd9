/*
 * Runs the download and upload steps in turn from one timer and reports progress through the tray
 * object. start validates and copies the settings, timerTick counts up to the interval, and the
 * hooks installed in the constructor carry control from one step to the next or back to waiting.
 * m_state, m_step and m_planMode together decide whether a callback still belongs to the plan,
 * because steps may finish after a cancel or have been started by hand. They are therefore updated
 * before a step is started, and rearm or halt closes each run.
 */
#include "plan/SyncPlan.h"
#include "store/ObjectNames.h"

#include "api/CallChain.h"
#include "plan/PlanSettings.h"
#include "plan/PlanTray.h"
#include "plan/SyncConfigDialog.h"
#include "source/SourceDownload.h"
#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Prompter.h"
#include "updates/MarketUpdates.h"

#include <QDateTime>
#include <QLocale>
#include <QWidget>

#include <algorithm>

namespace yq {

QString PlanNowText(const QDateTime &moment)
{
    const QLocale locale = QLocale::system();
    return locale.toString(moment.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(moment.time(), QLocale::LongFormat);
}

SyncPlan::SyncPlan(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_tray(new PlanTray(this))
    , m_timer(new QTimer(this))
{
    setObjectName(names::plan::SyncPlan);
    m_timer->setObjectName(names::plan::TimerSync);
    connect(m_timer, &QTimer::timeout, this, &SyncPlan::timerTick);
    connect(m_tray, &PlanTray::cancelRequested, this, &SyncPlan::cancel);

    if (SourceDownload *download = m_parts.download) {
        // The hooks are copied, changed and set back as a whole, so the ones the plan does not use
        // keep their values.
        SourceDownload::Hooks hooks = download->hooks();
        hooks.planContinuation = [this] { afterDownload(); };
        hooks.stopTrayAnimation = [this] { m_tray->stopAnimation(); };
        download->setHooks(std::move(hooks));
        connect(download, &SourceDownload::trayHintChanged, this, &SyncPlan::stepProgress);
        connect(download, &CallChain::ended, this,
                [this](CallChain::EndReason reason) { stepEnded(Step::Download, int(reason)); });
    }
    if (MarketUpdates *updates = m_parts.updates) {
        // This is a reference, so the assignments below take effect directly, with no call to set
        // them back.
        PlanHooks &hooks = updates->planHooks();
        hooks.planMode = [this] { return m_planMode; };
        hooks.uploadProgress = [this](const QString &caption) {
            stepProgress(QStringLiteral("同步计划状态:执行中...(") + account() + QStringLiteral(")\r\n") + caption);
        };
        hooks.uploadTransportError = [this] { m_tray->stopAnimation(); };
        hooks.uploadFinished = [this] { afterUpload(); };
        hooks.uploadFoundNothing = [this] { afterEmptyUpload(); };
        // The safety check stopped the upload: the plan halts and says why.
        hooks.uploadGuarded = [this](const QString &text) {
            // Only the text is set here; startUpload or stepEnded changes the state, and halt
            // leaves the hint alone, so the reason stays readable.
            m_tray->setHint(QStringLiteral("同步计划状态:已停止(") + account() + QStringLiteral(")\r\n") + text);
        };
        connect(&updates->stockUpload(), &CallChain::ended, this,
                [this](CallChain::EndReason reason) { stepEnded(Step::Upload, int(reason)); });
    }
}

SyncPlan::~SyncPlan() = default;

QString SyncPlan::account() const
{
    return m_parts.account ? m_parts.account() : QString();
}

int SyncPlan::ticksPerRun() const
{
    const int tick = std::max(1, Settings::instance().intValue(kPlanTickMs));
    // With the defaults, 60000 / 1000 gives 60 ticks a minute, so an interval of 10 needs 600
    // ticks. The division drops any remainder, and a tick longer than a minute still counts as one
    // tick per minute.
    const int perMinute = std::max(1, Settings::instance().intValue(kPlanMinuteMs) / tick);
    return m_interval * perMinute;
}

QString SyncPlan::waitingHint() const
{
    return QStringLiteral("同步计划状态:等待中...(间隔:") + QString::number(m_interval) + QStringLiteral("分钟)-")
           + account();
}

void SyncPlan::setState(State state)
{
    // Listeners hear of real changes only; setting the same state again emits nothing.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void SyncPlan::openSettings()
{
    if (m_parts.host->anyPanelVisible())
        return;
    // The dialog is kept for later calls. The QPointer becomes null if the parent window deletes
    // it, and a new one is then made.
    if (!m_dialog)
        m_dialog = new SyncConfigDialog(*m_parts.db, *m_parts.prompter, m_parts.window);
    m_dialog->load();
    m_dialog->exec();
}

void SyncPlan::start()
{
    // An active plan is cancelled first (its window is hidden meanwhile).
    // The chains clear the shared cancel flag when they begin.
    if (m_state != State::Idle || m_parts.host->anyPanelVisible())
        return;
    Database &db = *m_parts.db;
    Prompter &prompter = *m_parts.prompter;
    // Read afresh at each start, so changes saved in the dialog apply from the next start and not
    // to a plan already active.
    const PlanSettings settings = ReadPlanSettings(db);
    const QString caption = QStringLiteral("提示");

    if (!settings.download && !settings.upload) {
        prompter.warn(QString::fromUtf8(kPlanNoSteps), caption);
        return;
    }
    // Whether any row exists, not how many: a count reads the whole table.
    if (db.scalar(QStringLiteral("select exists(select 1 from TB_URL where bcheck=1 and trim(ifnull(num_iid,''))<>'')"))
            .toLongLong()
        == 0) {
        prompter.warn(QString::fromUtf8(kPlanNoSource), caption);
        return;
    }
    if (settings.upload) {
        // A missing uploadEnabled callback counts as not permitted.
        if (!(m_parts.uploadEnabled && m_parts.uploadEnabled())) {
            prompter.warn(QString::fromUtf8(kPlanNoPermission), caption);
            return;
        }
        if (db.scalar(QStringLiteral("select exists(select 1 from TB_Object)")).toLongLong() == 0) {
            prompter.warn(QString::fromUtf8(kPlanNoTargetRows), caption);
            return;
        }
    }
    // Asked after every check has passed; up to this point a refusal leaves window, tray and plan
    // state untouched.
    if (!prompter.askYesNo(QString::fromUtf8(kPlanQuestion), caption, Prompter::Kind::Question))
        return;

    // A stored 2 becomes 5 here. The three copies stay fixed until the next start.
    m_interval = settings.effectiveInterval();
    m_downloadStep = settings.download;
    m_uploadStep = settings.upload;

    if (m_parts.showDifferingRows)
        m_parts.showDifferingRows();

    m_tray->stopAnimation();
    // The tray is shown before the window goes, so the cancel command is in place once the window
    // is out of reach.
    m_tray->setShown(true);
    hideWindow();
    m_planMode = true;
    if (m_parts.download)
        m_parts.download->setPlanMode(true);
    m_tray->setHint(waitingHint());
    m_step = Step::None;
    m_counter = 0;
    setState(State::Waiting);
    // The first run comes one full interval from now.
    m_timer->start(std::max(1, Settings::instance().intValue(kPlanTickMs)));
}

void SyncPlan::cancel()
{
    // Works from any state. With the mode off and the step cleared, a step that finishes later
    // finds afterDownload and afterUpload returning early, and its end signal no longer halts
    // anything.
    m_timer->stop();
    m_counter = 0;
    restoreWindow();
    m_planMode = false;
    // A step still running ends as one started by hand.
    if (m_parts.download)
        m_parts.download->setPlanMode(false);
    m_tray->stopAnimation();
    m_tray->setShown(false);
    m_step = Step::None;
    setState(State::Idle);
}

void SyncPlan::timerTick()
{
    // Ticks count only while waiting; a tick in any other state, or after a cancel, stops the
    // timer.
    if (!m_planMode || m_state != State::Waiting) {
        m_timer->stop();
        return;
    }
    // With 300 ticks per run, the first 299 return here and the 300th starts the run.
    if (++m_counter < ticksPerRun())
        return;
    m_counter = 0;
    // The timer rests during the run, so runs cannot overlap and the next interval is counted from
    // the end of this one.
    m_timer->stop();
    // Set before the step starts, because stepProgress, stepEnded and the start checks act only in
    // this state.
    setState(State::Running);
    m_tray->setHint(QStringLiteral("同步计划状态: 执行中...(") + account() + QLatin1Char(')'));
    m_tray->startAnimation();
    if (m_downloadStep)
        startDownload();
    else
        startUpload();
}

void SyncPlan::startDownload()
{
    // Set before start, so that a callback arriving during that call already sees the right step.
    m_step = Step::Download;
    SourceDownload *download = m_parts.download;
    if (!download) {
        halt();
        return;
    }
    // If the download completes within this call, afterDownload has already moved m_step to Upload
    // or None, and the test below does not halt the plan.
    download->start();
    // Refused (a panel shows) or nothing to download (the download warned):
    // the run cannot go on.
    if (m_state == State::Running && m_step == Step::Download && download->state() == CallChain::State::Idle)
        halt();
}

void SyncPlan::startUpload()
{
    m_step = Step::Upload;
    if (!m_parts.updates) {
        halt();
        return;
    }
    // The result alone is not enough to halt: the state and step are compared too, in case a
    // callback has already moved the plan on during the call.
    const StartResult result = m_parts.updates->stockUpload().start();
    // NothingChecked has re-armed through rule C already.
    if ((result == StartResult::Refused || result == StartResult::Declined || result == StartResult::Guarded)
        && m_state == State::Running && m_step == Step::Upload)
        halt();
}

void SyncPlan::afterDownload()
{
    // The plan was cancelled while the download ran, so no upload follows.
    if (!m_planMode)
        return;
    const QString done = QStringLiteral("\r\n完成下载:") + GetParameter(*m_parts.db, nm::LastSourceDownload);
    if (m_uploadStep) {
        // The hint is set before the upload starts, since the upload's own progress texts then
        // replace it.
        m_tray->setHint(QStringLiteral("同步计划状态:(") + account() + QLatin1Char(')') + done
                        + QStringLiteral("\r\n正在上传..."));
        startUpload();
    } else {
        m_tray->setHint(waitingHint() + done);
        rearm();
    }
}

void SyncPlan::afterUpload()
{
    if (!m_planMode)
        return;
    QString hint = waitingHint();
    // Only steps this plan includes get a completion line, each with its stored time.
    if (m_downloadStep)
        hint += QStringLiteral("\r\n完成下载:") + GetParameter(*m_parts.db, nm::LastSourceDownload);
    if (m_uploadStep)
        hint += QStringLiteral("\r\n完成上传:") + GetParameter(*m_parts.db, nm::LastTargetRun);
    m_tray->setHint(hint);
    rearm();
}

void SyncPlan::afterEmptyUpload()
{
    // Nothing was uploaded, so the time shown is now, not the stored one.
    m_tray->setHint(waitingHint() + QStringLiteral("\r\n完成下载:") + GetParameter(*m_parts.db, nm::LastSourceDownload)
                    + QStringLiteral("\r\n完成上传:") + PlanNowText(QDateTime::currentDateTime()));
    // No plan mode test is made in this method; rearm makes it before touching the timer.
    rearm();
}

void SyncPlan::rearm()
{
    m_tray->stopAnimation();
    // Counting from zero gives a full interval between the end of one run and the start of the
    // next.
    m_counter = 0;
    m_step = Step::None;
    // Outside plan mode the timer would stop at its first tick: not started.
    if (!m_planMode)
        return;
    setState(State::Waiting);
    m_timer->start(std::max(1, Settings::instance().intValue(kPlanTickMs)));
}

void SyncPlan::halt()
{
    // Plan mode stays on and the tray stays visible, so cancel remains available; start refuses
    // until then because the state is not Idle.
    m_timer->stop();
    m_counter = 0;
    m_tray->stopAnimation();
    m_step = Step::None;
    setState(State::Halted);
}

void SyncPlan::stepProgress(const QString &hint)
{
    // The text is passed on in any state, but the animation restarts only during a run.
    m_tray->setHint(hint);
    // After a transport error's countdown the step runs again.
    if (m_state == State::Running && !m_tray->isAnimating())
        m_tray->startAnimation();
}

// The step is compared because Running alone is ambiguous: once a finished download has led to the
// upload, the state is still Running but m_step is Upload, so the download's end signal is passed
// over.
void SyncPlan::stepEnded(Step step, int)
{
    // A continuation rule has moved the plan on already when the step
    // completed; any other end of the running step halts the plan (its
    // message has been shown by the step).
    if (m_state == State::Running && m_step == step)
        halt();
}

void SyncPlan::hideWindow()
{
    if (QWidget *w = m_parts.window) {
        // Hiding in addition to minimising also removes the task bar entry, which is why it
        // depends on the tray icon.
        w->showMinimized();
        // Without a notification area the task bar entry is the way back.
        if (m_tray->hasNotificationArea())
            w->hide();
    }
}

void SyncPlan::restoreWindow()
{
    if (QWidget *w = m_parts.window) {
        // showNormal undoes both the hiding and the minimising; raise and activateWindow then
        // bring the window to the front with focus.
        w->showNormal();
        w->raise();
        w->activateWindow();
    }
}

} // namespace yq
