/*
 * Fetches the SKUs of the ticked source URL entries batch by batch and fills TB_Source with them,
 * as a call chain run by the base class. start() gathers the item numbers, empties the table and
 * prepares the row writer; buildRequest() and handleAnswer() then serve one batch at a time, and
 * finish() applies the replacement outer ids and reports. The loss counters are zeroed in start(),
 * grow with each answer, and end up in the stored parameters and the completion message.
 */
#include "source/SourceDownload.h"
#include "store/ObjectNames.h"

#include "store/ShellServices.h"

#include "api/HttpComponent.h"
#include "store/Database.h"
#include "store/Diagnostics.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Prompter.h"
#include "store/ProgressDisplay.h"

#include <QDateTime>

namespace yq {

namespace {

QString downloadCaption(int percent)
{
    return QStringLiteral("正在下载源宝贝库存数据...(") + QString::number(percent) + QStringLiteral("%)");
}

} // namespace

SourceDownload::SourceDownload(Database &db, ChainHost &host, QObject *parent)
    : CallChain(host,
                {QString::fromLatin1(kComponentSource), kPaceSourceMs, 1, QStringLiteral("下载失败."),
                 MarketErrorPolicy::Retry, TransportErrorPolicy::RetryCountdown, names::chain::Timer_Source},
                parent)
    , m_db(db)
{
}

void SourceDownload::start()
{
    if (!canStart())
        return;
    QStringList numIids;
    {
        // The inner block ends this read statement before the table is emptied and the writer
        // prepares its own.
        Statement st = m_db.prepare(QStringLiteral(
            "select num_iid from TB_URL where tag=0 and bcheck=1 and trim(num_iid)<>'' order by Uniqid"));
        while (st.step())
            numIids << st.text(0);
    }
    // 45 item numbers give batches of 20, 20 and 5. The empty test stands before the delete, so a
    // start with nothing ticked leaves the rows of the last download in place.
    const QList<WorkItem> batches = MakeBatches(numIids, 20);
    if (batches.isEmpty()) {
        prompter().warn(QString::fromUtf8(kNoSourceEntries), QStringLiteral("提示"));
        return;
    }
    m_db.exec(QStringLiteral("delete from TB_Source"));
    m_startTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    m_unsaved = 0;
    m_unread = 0;
    // Must follow the zeroing of both counters, because it stores them too: the parameters now
    // read -1, 0 and 0.
    recordFigures(-1);
    m_writer.emplace(SkuRowWriter::forSource(m_db));
    // Read once per run, so a change of the option takes effect at the next start; without the
    // hook, alias colours stay off.
    m_writer->setUseAlias(m_hooks.useAlias && m_hooks.useAlias());
    setWorkList(batches);
    if (m_shell)
        m_shell->placeProgress(ShellServices::Side::Source);
    begin(downloadCaption(0));
}

ApiRequest SourceDownload::buildRequest(const WorkItem &item)
{
    return BuildItemSkusGet(item.id);
}

CallChain::Step SourceDownload::handleAnswer(const WorkItem &item, const QString &answer)
{
    if (!m_writer)
        m_writer.emplace(SkuRowWriter::forSource(m_db));
    // A bad fragment ends this answer only, an unreadable answer is stored
    // not at all; the download goes on and the completion message counts
    // what was lost.
    const SkuSaveResult result = m_writer->ProcessXML_Save(answer, item.numIids);
    // Rows and items are counted apart: three SKUs that could not be stored add 3 here, while an
    // unreadable answer naming 20 items adds 20 to m_unread.
    m_unsaved += result.failed;
    m_unread += int(result.unreadItems.size());
    return Step::ItemDone;
}

QString SourceDownload::progressCaption(int percent) const
{
    return downloadCaption(percent);
}

void SourceDownload::captionShown(const QString &caption)
{
    const QString account = m_shell ? m_shell->currentAccount() : QString();
    m_trayHint = QStringLiteral("同步计划状态: 执行中...(") + account + QStringLiteral(")\r\n") + caption;
    Q_EMIT trayHintChanged(m_trayHint);
}

void SourceDownload::onTransportError()
{
    if (m_hooks.stopTrayAnimation)
        m_hooks.stopTrayAnimation();
}

// The row count comes from the caller but both loss figures come from the members, so these must
// be up to date before the call.
void SourceDownload::recordFigures(int stored)
{
    // Read by the safety check before an upload: -1 until the download completes.
    StoreParameter(m_db, nm::SourceStoredRows, QString::number(stored), QStringLiteral("源宝贝库存数据-保存SKU数"));
    StoreParameter(m_db, nm::SourceLostRows, QString::number(m_unsaved), QStringLiteral("源宝贝库存数据-未保存SKU数"));
    StoreParameter(m_db, nm::SourceUnreadItems, QString::number(m_unread),
                   QStringLiteral("源宝贝库存数据-返回无法读取的宝贝数"));
}

bool SourceDownload::finalPassStep(int n, int count)
{
    // The cancel button of the panel must be able to end the pass.
    m_finalPassPump([&] {
        panel().setCaption(QString::fromUtf8(kFinalPassCaption) + QString::number(n) + QLatin1Char('/')
                           + QString::number(count));
    });
    if (cancelRequested()) {
        // The cancel request is used up here: it ends the replacement pass only, and finish()
        // still reloads the views and reports completion.
        clearCancel();
        return false;
    }
    return true;
}

void SourceDownload::finish()
{
    // Lets go of the writer's prepared statements before the pass below updates TB_Source.
    m_writer.reset();
    try {
        SetParameter(m_db, nm::LastSourceDownload, m_startTime);
        // start() emptied the table, so its row count is what this run stored. The pass that
        // follows changes outer ids and adds no rows, so the figure holds even if that pass is
        // cancelled.
        recordFigures(int(m_db.scalar(QStringLiteral("select count(*) from TB_Source")).toLongLong()));
        setCaption(QString::fromUtf8(kFinalPassCaption));
        m_finalPassPump.restart();
        ApplyOuterIdReplacements(m_db, [this](int n, int count) { return finalPassStep(n, count); });
        hidePanel();
        if (m_hooks.reloadViews)
            m_hooks.reloadViews();
    } catch (const DbError &e) {
        Diagnostics::instance().append(e.text() + QStringLiteral("\r\n")
                                       + QStringLiteral("update TB_Source set outer_id=? where num_iid=?"));
        hidePanel();
        return;
    }
    if (m_planMode) {
        if (m_hooks.planContinuation)
            m_hooks.planContinuation();
    } else {
        prompter().inform(WithUnsavedSkuNote(QString::fromUtf8(kSourceDownloadDone), m_unsaved, m_unread),
                          QStringLiteral("提示"));
        if (m_shell)
            m_shell->refreshQuota();
    }
    Q_EMIT completed();
}

} // namespace yq
