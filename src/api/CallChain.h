#pragma once

// The paced call chain: the one engine behind every long marketplace
// operation (source download, target list download, stock upload, price
// update, listing, delisting, shop item lists).
//
// A chain walks a work list, one request in flight at a time. Each answer is
// handled, the finished item leaves the list and a short pacing timer sends
// the next one; the chain's progress panel shows the percentage and offers
// cancel. Errors follow the chain's policies:
//
//   marketplace error ("<error_response>")
//     Retry — retry option on, not cancelled, platform-side error: a retry
//             countdown ("淘宝错误重试 = 30"), then the same item again; after
//             30 retries the error text alone ends the chain. Otherwise the
//             failure text ends the chain.
//     Skip  — when ignoreErrors() and the error is not platform-side the item
//             is skipped (onSkipped) and the chain goes on; otherwise the
//             failure text ends the chain.
//     Stop  — the failure text ends the chain.
//     The failure text reads failureText + "\r\n错误原因: " + msg,sub_code,sub_msg.
//   transport error (unreachable, time-out, cut connection, HTTP status,
//   and an answer that is neither an error nor the method's complete success
//   answer: a proxy's page, an answer cut on the way; its start goes to the
//   diagnostic pane)
//     RetryCountdown — a fresh component, then a countdown ("重试 = 30") and
//             the same item again; after 5 retries
//             "由于淘宝服务器原因,调用淘宝接口失败,请稍候重试." ends the chain.
//     SingleShot — both panels hidden, the same message, a fresh component;
//             the chain ends.
//   local database error (DbError) while building a request or finishing,
//   or a value the chain refuses to send (StopBeforeSend)
//     the failure text + "\r\n错误原因: " + the error ends the chain (Stopped).
//
// One chain runs at a time. The cancel flag, the failure counter, the retry
// countdown (_TimerTry), the last error text and both progress panels are
// shared and live in the ChainHost (the main window owns one).
//
// Writing a chain:
//
//     class SourceDownload : public yq::CallChain {
//     public:
//         SourceDownload(yq::ChainHost &host)
//             : CallChain(host, {kComponentSource, kPaceSourceMs, 1, "下载失败.",
//                                MarketErrorPolicy::Retry, TransportErrorPolicy::RetryCountdown,
//                                "_Timer_Source"}) {}
//         void startDownload() {
//             if (!canStart()) return;              // a panel is visible: do nothing
//             ... checks, questions, delete old rows ...
//             QList<WorkItem> batches;             // e.g. WorkItem::batch("1,2,3")
//             setWorkList(batches);
//             begin("正在下载源宝贝库存数据...(0%)"); // shows panel 1, sends the first request
//         }
//     protected:
//         ApiRequest buildRequest(const WorkItem &w) override { return BuildItemSkusGet(w.id); }
//         Step handleAnswer(const WorkItem &w, const QString &answer) override {
//             ... store the answer ...; return Step::ItemDone;
//         }
//         QString progressCaption(int percent) const override {
//             return "正在下载源宝贝库存数据...(" + QString::number(percent) + "%)";
//         }
//         void finish() override { ... write NM 1, hidePanel(), reload, inform ... }
//     };
//
// Chains whose queue is a list view ("first checked row") override
// currentItem() and remainingCount() instead of calling setWorkList().
// handleAnswer() always receives the item its request was built for, even when
// the list was reloaded or cancelled meanwhile, so it must apply the answer to
// that item's identity (Uniqid, num_iid), never to "the current row".

#include "api/ApiRequest.h"
#include "api/HttpComponent.h"
#include "store/Settings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace yq {

class Prompter;
class ProgressDisplay;
class CallChain;

// Pacing intervals (between an answer and the next request).
inline constexpr SettingKey kPaceSourceMs{"api/pace_source_ms", "200"};
inline constexpr SettingKey kPaceTargetListMs{"api/pace_target_list_ms", "100"};
inline constexpr SettingKey kPaceUpdateMs{"api/pace_update_ms", "200"}; // upload, price, (de)listing
inline constexpr SettingKey kPaceSaleMs{"api/pace_sale_ms", "1000"};
// The retry countdown: its tick and its length in ticks (seconds).
inline constexpr SettingKey kRetryTickMs{"api/retry_tick_ms", "1000"};
inline constexpr SettingKey kRetryCountdown{"api/retry_countdown", "30"};

inline constexpr int kMarketErrorRetryLimit = 30;
inline constexpr int kTransportErrorRetryLimit = 5;

inline constexpr char kServerFailureText[] = "由于淘宝服务器原因,调用淘宝接口失败,请稍候重试.";
inline constexpr char kMarketRetryPrefix[] = "淘宝错误";

// One unit of work with its identity. Batch chains put the comma-joined item
// numbers into id (and numIids); row chains put the row's Uniqid into id and
// fill numIid / skuId / row. extra holds whatever else the chain needs.
struct WorkItem {
    QString id;
    QStringList numIids;
    QString numIid;
    QString skuId;
    int row = -1; // the row index when the item was taken; a hint only
    QVariantMap extra;

    static WorkItem batch(const QStringList &numIids);
};

// Up to `size` item numbers per batch, in order, trimmed, empty ones left out.
QList<WorkItem> MakeBatches(const QStringList &numIids, int size = 20);

// Thrown by prepareSend() / buildRequest() when the item must not be sent
// (a value out of range): nothing is sent and the chain ends with the failure
// text + "\r\n错误原因: " + reason.
struct StopBeforeSend {
    QString reason;
};

enum class MarketErrorPolicy { Retry, Skip, Stop };
enum class TransportErrorPolicy { RetryCountdown, SingleShot };

struct ChainOptions {
    QString componentName;             // kComponentSource, ...
    SettingKey pacing = kPaceUpdateMs; // kPaceSourceMs, ...
    int panel = 1;                     // 1: source panel, 2: target panel
    QString failureText;               // "下载失败.", "上传库存失败.", ...
    MarketErrorPolicy marketErrors = MarketErrorPolicy::Stop;
    TransportErrorPolicy transportErrors = TransportErrorPolicy::SingleShot;
    QString timerName; // object name of the pacing timer ("_Timer_Source")
};

// The shared state of all chains and the two progress panels.
class ChainHost : public QObject
{
    Q_OBJECT
public:
    ChainHost(Prompter &prompter, ProgressDisplay &panel1, ProgressDisplay &panel2, QObject *parent = nullptr);
    ~ChainHost() override;

    Prompter &prompter() const { return m_prompter; }
    ProgressDisplay &panel(int which) const; // 1 or 2
    bool anyPanelVisible() const;

    // Cancel button of panel 1 or 2: sets the cancel flag, hides the panel and
    // runs the refresh set for that panel. The running chain ends at its next
    // pacing tick (an answer in flight is still handled).
    void cancel(int panel);
    void setCancelRefresh(int panel, std::function<void()> refresh);

    bool cancelFlag() const { return m_cancelFlag; }
    int failureCounter() const { return m_failureCounter; }
    QString lastErrorText() const { return m_lastErrorText; }
    QString retryPrefix() const { return m_retryPrefix; }
    int countdown() const { return m_countdown; }
    bool isCountingDown() const { return m_retryTimer->isActive(); }
    CallChain *activeChain() const { return m_active; }
    CallChain *retryChain() const { return m_retryChain; }

private:
    friend class CallChain;
    void startCountdown(CallChain *chain, const QString &prefix);
    void countdownTick();
    void hideBothPanels();

    Prompter &m_prompter;
    ProgressDisplay &m_panel1;
    ProgressDisplay &m_panel2;
    std::function<void()> m_refresh1;
    std::function<void()> m_refresh2;
    QTimer *m_retryTimer; // _TimerTry
    bool m_cancelFlag = false;
    int m_failureCounter = 0;
    QString m_lastErrorText;
    QString m_retryPrefix;
    int m_countdown = 0;
    QPointer<CallChain> m_active;
    QPointer<CallChain> m_retryChain;
};

class CallChain : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Running, WaitingRetry };
    enum class Step {
        ItemDone,   // the item is finished: count it, go on with the next or finish
        Stop,       // end the chain here; panels stay as the handler left them
        Again,      // the item is not finished: send for it again at the next tick
        Unreadable, // the answer cannot be used: a transport failure (the policy)
    };
    enum class EndReason { Completed, Cancelled, MarketError, RetryLimit, TransportError, Stopped };
    Q_ENUM(EndReason)

    CallChain(ChainHost &host, ChainOptions options, QObject *parent = nullptr);
    ~CallChain() override;

    // No progress panel is visible and the component is idle. Every start
    // command checks this first and does nothing when it is false.
    bool canStart() const;
    // Sets the work list of the default currentItem() / remainingCount().
    void setWorkList(const QList<WorkItem> &items);
    const QList<WorkItem> &workList() const { return m_work; }
    // The engine's part of a start, after the chain's own checks: clears the
    // cancel flag and the failure counter, done := 0, shows the chain's panel
    // with the caption and sends the first request. False when refused.
    bool begin(const QString &startCaption);

    State state() const { return m_state; }
    int doneCount() const { return m_done; }
    const ChainOptions &options() const { return m_options; }
    ChainHost &host() const { return m_host; }
    HttpComponent *component() const { return m_component; }
    QTimer *pacingTimer() const { return m_pacing; }
    ProgressDisplay &panel() const;
    // Cancel was pressed for this run (for loops of the finish step).
    bool cancelRequested() const;
    void clearCancel();

Q_SIGNALS:
    void requestSent(const yq::ApiRequest &request);
    void ended(yq::CallChain::EndReason reason);

protected:
    // The item to send next; nullopt when the work is done. Default: the head
    // of the work list.
    virtual std::optional<WorkItem> currentItem();
    // Items not yet finished, for the percentage. Default: the work list's size.
    virtual int remainingCount() const;
    // Before a request: false when the item was settled without a call (it is
    // then counted as done, as after ItemDone, and the next item follows
    // without the pacing wait: no call was made).
    virtual bool prepareSend([[maybe_unused]] const WorkItem &item) { return true; }
    virtual ApiRequest buildRequest(const WorkItem &item) = 0;
    // A non-error answer to the request built for `item`.
    virtual Step handleAnswer(const WorkItem &item, const QString &answer) = 0;
    // Caption shown at each pacing tick; percent = done ÷ (done + remaining).
    virtual QString progressCaption(int percent) const = 0;
    // Called after the caption was set at a tick (tray hint under the plan).
    virtual void captionShown([[maybe_unused]] const QString &caption) {}
    // All work done: the completion steps (time stamp, closing caption,
    // hidePanel(), reloads, messages).
    virtual void finish() = 0;
    // Skip policy: whether "_IgnoreError" is ticked; what a skipped item changes.
    virtual bool ignoreErrors() const { return false; }
    virtual void onSkipped([[maybe_unused]] const WorkItem &item) {}
    // The marketplace refused the request built for `item` with `error`
    // (msg,sub_code,sub_msg), before the policy runs.
    virtual void onRefused([[maybe_unused]] const WorkItem &item, [[maybe_unused]] const QString &error) {}
    // A refusal that is not platform-side: true when the chain has settled it
    // itself (e.g. by sending the same work another way at the next tick);
    // the policy then does not run.
    virtual bool settleRefusal([[maybe_unused]] const WorkItem &item) { return false; }
    // Units done for the percentage; default the finished items.
    virtual int progressDone() const { return m_done; }
    // A transport error arrived (before the policy runs).
    virtual void onTransportError() {}
    // The request built for `item` failed on the way (before onTransportError
    // and the policy). It may have been carried out all the same: its answer
    // was lost, cut or replaced by some other page.
    virtual void onSendFailed([[maybe_unused]] const WorkItem &item) {}
    // The chain ended other than by finish() (cancel, errors, Stop).
    virtual void onEnded([[maybe_unused]] EndReason reason) {}
    // Every message of the policies; default: prompter().error(text, "提示").
    virtual void showFailure(const QString &text);

    Prompter &prompter() const;
    void showPanel();
    void hidePanel();
    void setCaption(const QString &caption);

private:
    void sendCurrent();
    void tick();
    void armPacing(bool afterCall = true);
    void onDone(const QByteArray &bytes);
    void onAnyError();
    void transportFailure(const std::optional<WorkItem> &item);
    void oddAnswer(const WorkItem &item, const QString &answer);
    void itemFinished(const WorkItem &item, bool afterCall = true);
    void handleMarketError(const WorkItem &item, const QString &answer);
    void failWithText();
    void failLocally(const QString &error); // a local database error ends the run
    void end(EndReason reason);
    void complete();
    void makeComponent();
    void replaceComponent();
    void retryFinished(); // countdown reached 0
    void markCancelled() { m_cancelLatched = true; }
    int percent() const;

    friend class ChainHost;

    ChainHost &m_host;
    ChainOptions m_options;
    HttpComponent *m_component = nullptr;
    QTimer *m_pacing;
    QList<WorkItem> m_work;
    std::optional<WorkItem> m_inFlight;
    QString m_inFlightMethod; // the success root of its answer follows from it
    State m_state = State::Idle;
    int m_done = 0;
    bool m_cancelLatched = false;
};

} // namespace yq
