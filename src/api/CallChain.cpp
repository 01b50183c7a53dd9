#include "api/CallChain.h"
#include "store/ObjectNames.h"

#include "api/ApiAnswer.h"
#include "api/ApiConfig.h"
#include "store/Database.h"
#include "store/Diagnostics.h"
#include "store/ProgressDisplay.h"
#include "store/Prompter.h"

#include <cmath>

namespace yq {

WorkItem WorkItem::batch(const QStringList &numIids)
{
    WorkItem item;
    item.numIids = numIids;
    item.id = numIids.join(QLatin1Char(','));
    return item;
}

QList<WorkItem> MakeBatches(const QStringList &numIids, int size)
{
    QList<WorkItem> batches;
    QStringList current;
    for (const QString &raw : numIids) {
        const QString numIid = raw.trimmed();
        if (numIid.isEmpty())
            continue;
        current << numIid;
        if (current.size() == size) {
            batches << WorkItem::batch(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        batches << WorkItem::batch(current);
    return batches;
}

// ---------------------------------------------------------------------------

ChainHost::ChainHost(Prompter &prompter, ProgressDisplay &panel1, ProgressDisplay &panel2, QObject *parent)
    : QObject(parent)
    , m_prompter(prompter)
    , m_panel1(panel1)
    , m_panel2(panel2)
    , m_retryTimer(new QTimer(this))
{
    m_retryTimer->setObjectName(names::chain::TimerTry);
    connect(m_retryTimer, &QTimer::timeout, this, &ChainHost::countdownTick);
}

ChainHost::~ChainHost() = default;

ProgressDisplay &ChainHost::panel(int which) const
{
    return which == 2 ? m_panel2 : m_panel1;
}

bool ChainHost::anyPanelVisible() const
{
    return m_panel1.isPanelVisible() || m_panel2.isPanelVisible();
}

void ChainHost::setCancelRefresh(int panel, std::function<void()> refresh)
{
    (panel == 2 ? m_refresh2 : m_refresh1) = std::move(refresh);
}

void ChainHost::cancel(int which)
{
    m_cancelFlag = true;
    panel(which).hidePanel();
    // The flag is shared and cleared by the next start; the running chain also
    // remembers the cancel, so a chain started meanwhile cannot revive it.
    if (m_active && m_active->options().panel == which)
        m_active->markCancelled();
    const auto &refresh = which == 2 ? m_refresh2 : m_refresh1;
    if (refresh)
        refresh();
}

void ChainHost::hideBothPanels()
{
    m_panel1.hidePanel();
    m_panel2.hidePanel();
}

void ChainHost::startCountdown(CallChain *chain, const QString &prefix)
{
    m_retryChain = chain;
    m_retryPrefix = prefix;
    m_countdown = Settings::instance().intValue(kRetryCountdown);
    chain->panel().setRetryText(prefix + QStringLiteral("重试 = ") + QString::number(m_countdown));
    m_retryTimer->setInterval(Settings::instance().intValue(kRetryTickMs));
    m_retryTimer->start();
}

void ChainHost::countdownTick()
{
    CallChain *chain = m_retryChain.data();
    if (!chain) {
        m_retryTimer->stop();
        return;
    }
    --m_countdown;
    chain->panel().setRetryText(m_retryPrefix + QStringLiteral("重试 = ") + QString::number(m_countdown));
    if (m_countdown <= 0) {
        m_retryTimer->stop();
        m_retryChain.clear();
        chain->panel().hideRetry();
        chain->retryFinished();
    }
}

// ---------------------------------------------------------------------------

CallChain::CallChain(ChainHost &host, ChainOptions options, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_options(std::move(options))
    , m_pacing(new QTimer(this))
{
    m_pacing->setSingleShot(true);
    if (!m_options.timerName.isEmpty())
        m_pacing->setObjectName(m_options.timerName);
    connect(m_pacing, &QTimer::timeout, this, &CallChain::tick);
    makeComponent();
}

CallChain::~CallChain()
{
    if (m_component)
        m_component->abort();
}

ProgressDisplay &CallChain::panel() const
{
    return m_host.panel(m_options.panel);
}

Prompter &CallChain::prompter() const
{
    return m_host.prompter();
}

void CallChain::showPanel()
{
    panel().showPanel();
}

void CallChain::hidePanel()
{
    panel().hidePanel();
}

void CallChain::setCaption(const QString &caption)
{
    panel().setCaption(caption);
}

void CallChain::showFailure(const QString &text)
{
    prompter().error(text, QStringLiteral("提示"));
}

bool CallChain::canStart() const
{
    // A component still carrying the answer of a cancelled run would refuse
    // the first request and leave the new run hanging.
    return !m_host.anyPanelVisible() && !m_component->isBusy();
}

bool CallChain::cancelRequested() const
{
    return m_cancelLatched || (m_host.m_cancelFlag && m_host.m_active == this);
}

void CallChain::clearCancel()
{
    m_cancelLatched = false;
    if (m_host.m_active == this)
        m_host.m_cancelFlag = false;
}

void CallChain::setWorkList(const QList<WorkItem> &items)
{
    m_work = items;
}

std::optional<WorkItem> CallChain::currentItem()
{
    if (m_work.isEmpty())
        return std::nullopt;
    return m_work.first();
}

int CallChain::remainingCount() const
{
    return int(m_work.size());
}

int CallChain::percent() const
{
    const int done = progressDone();
    const int total = done + remainingCount();
    if (total <= 0)
        return 0;
    // Nearest integer, halves to even (the default rounding mode).
    return int(std::nearbyint(100.0 * done / total));
}

bool CallChain::begin(const QString &startCaption)
{
    if (!canStart())
        return false;
    // A cancelled chain may still be waiting for its retry countdown; the new
    // run takes the shared countdown over and that chain ends now.
    if (m_host.isCountingDown()) {
        m_host.m_retryTimer->stop();
        if (CallChain *waiting = m_host.m_retryChain.data()) {
            m_host.m_retryChain.clear();
            waiting->panel().hideRetry();
            waiting->end(EndReason::Cancelled);
        }
    }
    m_pacing->stop();
    m_host.m_cancelFlag = false;
    m_host.m_failureCounter = 0;
    m_host.m_lastErrorText.clear();
    m_host.m_active = this;
    m_cancelLatched = false;
    m_inFlight.reset();
    m_done = 0;
    m_state = State::Running;

    panel().hideRetry();
    setCaption(startCaption);
    showPanel();
    sendCurrent();
    return true;
}

void CallChain::sendCurrent()
{
    const std::optional<WorkItem> item = currentItem();
    if (!item) {
        complete();
        return;
    }
    if (m_component->isBusy()) {
        // Checked before prepareSend, which may record the item as handled.
        armPacing(); // still busy: try again at the next tick
        return;
    }
    ApiRequest request;
    try {
        if (!prepareSend(*item)) {
            itemFinished(*item, false);
            return;
        }
        request = buildRequest(*item);
    } catch (const DbError &e) {
        // A local read for the request failed (the price counts, the
        // listing total): nothing is sent and the run ends, its panel hidden,
        // instead of sitting in Running with nothing in flight.
        failLocally(e.text());
        return;
    } catch (const StopBeforeSend &stop) {
        failLocally(stop.reason);
        return;
    }
    if (!m_component->start(request)) {
        armPacing(); // still busy: try again at the next tick
        return;
    }
    m_inFlight = *item;
    m_inFlightMethod = request.method;
    Q_EMIT requestSent(request);
}

void CallChain::armPacing(bool afterCall)
{
    // Without a call there is nothing to pace; the zero timer still lets the
    // window run between settled items.
    m_pacing->setInterval(afterCall ? Settings::instance().intValue(m_options.pacing) : 0);
    m_pacing->start();
}

void CallChain::tick()
{
    m_pacing->stop();
    if (m_state != State::Running)
        return;
    if (cancelRequested()) {
        clearCancel();
        // The countdown shows the panel again when it ends; a cancelled run
        // must not leave it visible (it would refuse every later command).
        hidePanel();
        end(EndReason::Cancelled);
        return;
    }
    const QString caption = progressCaption(percent());
    setCaption(caption);
    captionShown(caption);
    sendCurrent();
}

void CallChain::onDone(const QByteArray &bytes)
{
    const std::optional<WorkItem> item = m_inFlight;
    m_inFlight.reset();
    const QString answer = ReceiveAnswer(bytes);
    m_host.m_lastErrorText.clear();
    if (m_state != State::Running || !item)
        return;
    if (IsErrorAnswer(answer)) {
        handleMarketError(*item, answer);
        return;
    }
    if (!IsCompleteSuccess(answer, m_inFlightMethod)) {
        oddAnswer(*item, answer);
        return;
    }
    switch (handleAnswer(*item, answer)) {
    case Step::Stop: end(EndReason::Stopped); return;
    case Step::Again: armPacing(); return;
    case Step::Unreadable: transportFailure(item); return;
    case Step::ItemDone: break;
    }
    itemFinished(*item);
}

void CallChain::oddAnswer(const WorkItem &item, const QString &answer)
{
    // A 200 that is no answer of this method (a proxy's sign-in page) or an
    // answer cut on the way: nothing of it is stored or counted as done.
    Diagnostics &diagnostics = Diagnostics::instance();
    if (diagnostics.active())
        diagnostics.append(QStringLiteral("未能识别的应答(") + m_inFlightMethod + QStringLiteral("): ")
                           + AnswerHead(answer));
    transportFailure(item);
}

void CallChain::itemFinished(const WorkItem &item, bool afterCall)
{
    for (qsizetype i = 0; i < m_work.size(); ++i) {
        if (m_work.at(i).id == item.id) {
            m_work.removeAt(i);
            break;
        }
    }
    ++m_done;
    if (m_state != State::Running)
        return;
    if (!currentItem())
        complete();
    else
        armPacing(afterCall);
}

void CallChain::handleMarketError(const WorkItem &item, const QString &answer)
{
    m_host.m_lastErrorText = ReadApiError(answer);
    onRefused(item, m_host.m_lastErrorText);
    const bool platformSide = IsPlatformSideError(answer);
    if (!platformSide && !cancelRequested() && settleRefusal(item)) {
        armPacing(); // the chain sends otherwise for the same work
        return;
    }
    switch (m_options.marketErrors) {
    case MarketErrorPolicy::Retry:
        if (apiConfig().retryOn && !cancelRequested() && platformSide) {
            if (m_host.m_failureCounter >= kMarketErrorRetryLimit) {
                showFailure(m_host.m_lastErrorText);
                m_host.hideBothPanels();
                end(EndReason::RetryLimit);
            } else {
                m_state = State::WaitingRetry;
                m_host.startCountdown(this, QString::fromUtf8(kMarketRetryPrefix));
            }
            return;
        }
        break;
    case MarketErrorPolicy::Skip:
        if (ignoreErrors() && !platformSide) {
            onSkipped(item);
            itemFinished(item);
            return;
        }
        break;
    case MarketErrorPolicy::Stop: break;
    }
    failWithText();
}

void CallChain::failWithText()
{
    showFailure(m_options.failureText + QStringLiteral("\r\n错误原因: ") + m_host.m_lastErrorText);
    hidePanel();
    end(EndReason::MarketError);
}

void CallChain::failLocally(const QString &error)
{
    showFailure(m_options.failureText + QStringLiteral("\r\n错误原因: ") + error);
    hidePanel();
    end(EndReason::Stopped);
}

void CallChain::onAnyError()
{
    const std::optional<WorkItem> item = m_inFlight;
    m_inFlight.reset();
    if (m_state != State::Running) {
        replaceComponent();
        return;
    }
    transportFailure(item);
}

void CallChain::transportFailure(const std::optional<WorkItem> &item)
{
    if (item)
        onSendFailed(*item);
    onTransportError();
    const QString text = QString::fromUtf8(kServerFailureText);
    switch (m_options.transportErrors) {
    case TransportErrorPolicy::RetryCountdown:
        replaceComponent();
        if (m_host.m_failureCounter >= kTransportErrorRetryLimit) {
            showFailure(text);
            m_host.hideBothPanels();
            end(EndReason::TransportError);
        } else {
            m_state = State::WaitingRetry;
            m_host.startCountdown(this, QString());
        }
        break;
    case TransportErrorPolicy::SingleShot:
        m_host.hideBothPanels();
        showFailure(text);
        replaceComponent();
        end(EndReason::TransportError);
        break;
    }
}

void CallChain::retryFinished()
{
    if (m_state != State::WaitingRetry)
        return;
    m_state = State::Running;
    ++m_host.m_failureCounter;
    if (!cancelRequested())
        showPanel();
    armPacing();
}

void CallChain::complete()
{
    m_state = State::Idle;
    m_pacing->stop();
    try {
        finish();
    } catch (const DbError &e) {
        // The time stamp or another local write of the completion failed: a
        // stop, so the panel goes and the sync plan does not wait for ever.
        failLocally(e.text());
        return;
    }
    m_cancelLatched = false;
    if (m_host.m_active == this) {
        m_host.m_active.clear();
        m_host.m_cancelFlag = false;
    }
    Q_EMIT ended(EndReason::Completed);
}

void CallChain::end(EndReason reason)
{
    m_state = State::Idle;
    m_pacing->stop();
    m_cancelLatched = false;
    if (m_host.m_active == this)
        m_host.m_active.clear();
    onEnded(reason);
    Q_EMIT ended(reason);
}

void CallChain::makeComponent()
{
    m_component = new HttpComponent(m_options.componentName, this);
    connect(m_component, &HttpComponent::done, this, &CallChain::onDone);
    connect(m_component, &HttpComponent::anyError, this, &CallChain::onAnyError);
}

void CallChain::replaceComponent()
{
    // A fresh client after a transport error, with the same handlers and the
    // configured time-out (an unset one could hang the chain for good).
    HttpComponent *old = m_component;
    old->disconnect(this);
    old->abort();
    old->deleteLater();
    makeComponent();
}

} // namespace yq
