#pragma once

// The sync plan (同步计划): at a fixed interval, without questions, the source
// download and then the stock upload of the rows that differ. The plan owns
// no marketplace call; it is a start command with its checks, a plan timer
// (_TimerSync) counting seconds, a tray icon, a cancel command and the
// continuation rules the two steps apply when they finish:
//
//   A  download done: with the upload step, upload at once; else wait again.
//   B  upload done (NM 2 written, view reloaded): wait again.
//   C  upload found nothing checked: wait again (also outside plan mode, where
//      the re-armed timer stops at its first tick).
//
// States: Idle → (start) Waiting → (interval × 60 ticks) Running → Waiting;
// a step that ends other than by completing (final error, retry limit,
// cancel of its panel, refused start) leaves the plan Halted, still showing
// its tray icon, until the plan is cancelled. Cancelling restores the window;
// a running step finishes as if started by hand.
//
// A "second" of the plan timer and a "minute" of the interval are settings,
// so that tests run a whole cycle quickly.

#include "plan/SyncConfigDialog.h"
#include "store/Settings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QDateTime;
class QWidget;

namespace yq {

class ChainHost;
class Database;
class MarketUpdates;
class PlanTray;
class Prompter;
class SourceDownload;

// The period of the plan timer, and the length of one interval minute.
inline constexpr SettingKey kPlanTickMs{"plan/tick_ms", "1000"};
inline constexpr SettingKey kPlanMinuteMs{"plan/minute_ms", "60000"};

inline constexpr char kPlanNoSteps[] = "请至\"设置同步计划\",选择同步项.";
inline constexpr char kPlanNoSource[] = "没有配置下载源,请进入<配置源下载源>进行配置勾选";
inline constexpr char kPlanNoPermission[] = "由于上传目标店铺最新库存数量,需要有店铺的管理权限,请先\"登录\"店铺帐号.";
inline constexpr char kPlanNoTargetRows[] = "请先通过\"下载目标店铺宝贝数据\"进行初始化目标店铺宝贝数据.";
inline constexpr char kPlanQuestion[] = "执行计划同步,软件会最小化缩到右下角任务栏上,你是否继续?";

// Now as the system writes a moment: short date, long time (the hint of rule C).
QString PlanNowText(const QDateTime &moment);

class SyncPlan : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Waiting, Running, Halted };
    Q_ENUM(State)
    enum class Step { None, Download, Upload };
    Q_ENUM(Step)

    // What the plan drives. window may be null (nothing is hidden then).
    struct Parts {
        QWidget *window = nullptr;
        Database *db = nullptr;
        Prompter *prompter = nullptr;
        ChainHost *host = nullptr;
        SourceDownload *download = nullptr;
        MarketUpdates *updates = nullptr;
        std::function<QString()> account;        // the text of _users
        std::function<bool()> uploadEnabled;     // the command "上传库存到目标店铺" is enabled
        std::function<void()> showDifferingRows; // select "仅显示有库存差异的宝贝" and reload
    };

    explicit SyncPlan(Parts parts, QObject *parent = nullptr);
    ~SyncPlan() override;

    // "设置同步计划(&P)...": the settings dialog, modal; nothing while a
    // progress panel shows.
    void openSettings();
    // "执行同步计划(&G)": the checks, the question, then Waiting.
    void start();
    // "取消执行同步计划".
    void cancel();
    // One tick of the plan timer (public so tests can count exactly).
    void timerTick();

    State state() const { return m_state; }
    Step step() const { return m_step; }
    bool planMode() const { return m_planMode; }
    // The values copied when the plan started.
    int interval() const { return m_interval; }
    bool downloadStep() const { return m_downloadStep; }
    bool uploadStep() const { return m_uploadStep; }
    int secondCounter() const { return m_counter; }
    // Ticks from arming to the next run: interval × the ticks of a minute.
    int ticksPerRun() const;

    // "同步计划状态:等待中...(间隔:" + interval + "分钟)-" + account.
    QString waitingHint() const;

    PlanTray &tray() const { return *m_tray; }
    QTimer *timer() const { return m_timer; }
    // Created on first use.
    SyncConfigDialog *settingsDialog() const { return m_dialog; }

Q_SIGNALS:
    void stateChanged(yq::SyncPlan::State state);

private:
    QString account() const;
    void setState(State state);
    void rearm();
    void halt();
    void startDownload();
    void startUpload();
    void afterDownload();    // rule A
    void afterUpload();      // rule B
    void afterEmptyUpload(); // rule C
    void stepProgress(const QString &hint);
    void stepEnded(Step step, int reason);
    void hideWindow();
    void restoreWindow();

    Parts m_parts;
    PlanTray *m_tray;
    QTimer *m_timer;
    QPointer<SyncConfigDialog> m_dialog;
    State m_state = State::Idle;
    Step m_step = Step::None;
    bool m_planMode = false;
    int m_interval = 0;
    bool m_downloadStep = false;
    bool m_uploadStep = false;
    int m_counter = 0;
};

} // namespace yq
