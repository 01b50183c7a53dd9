/*
 * Replaces an account's stored shop rows with freshly downloaded ones. startDownload checks the
 * inputs, asks the user, deletes the old rows and starts the chain; buildRequest and handleAnswer
 * then serve each batch, and finish applies the closing database steps and reports. The mode
 * chosen at the start decides both the request form and which of the two row writers exists, so
 * these must stay in step. Counters of lost SKUs and items gather across the answers and are read
 * once, for the completion message.
 */
#include "target/TargetDownload.h"
#include "store/ObjectNames.h"

#include "api/ApiRequest.h"
#include "store/CaptionPace.h"
#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/ProgressDisplay.h"
#include "store/Prompter.h"

#include <QCoreApplication>
#include <QDateTime>

namespace yq {

namespace {

ChainOptions targetListOptions()
{
    return {QString::fromLatin1(kComponentTargetList),
            kPaceTargetListMs,
            2,
            QStringLiteral("下载失败."),
            MarketErrorPolicy::Retry,
            TransportErrorPolicy::RetryCountdown,
            names::chain::Timer_Object3};
}

} // namespace

QStringList TargetDownloadItems(Database &db)
{
    QStringList numIids;
    auto st = db.prepare(QStringLiteral("select num_iid from TB_URL where Tag=1 and bCheck=1 and trim(num_iid)<>'' "
                                        "order by Uniqid"));
    while (st.step())
        numIids << st.text(0).trimmed();
    return numIids;
}

TargetDownload::TargetDownload(Database &db, ChainHost &host, QObject *parent)
    : CallChain(host, targetListOptions(), parent)
    , m_db(db)
{
}

void TargetDownload::startDownload()
{
    if (!canStart())
        return;
    // A source that was never set reads as an empty account and ends in the same warning as an
    // empty box.
    const QString account = m_accountSource ? m_accountSource() : QString();
    if (account.trimmed().isEmpty()) {
        prompter().warn(QStringLiteral("请选择登录帐号."), QStringLiteral("提示"));
        return;
    }
    try {
        // Whatever can refuse the run comes before the delete below: with no ticked entries, or a
        // "no" to the question, the old rows are untouched.
        const QStringList numIids = TargetDownloadItems(m_db);
        if (numIids.isEmpty()) {
            prompter().warn(QStringLiteral("没有配置目标店铺下载源,请进入<配置目标店铺下载源>进行配置勾选"),
                            QStringLiteral("提示"));
            return;
        }
        if (!prompter().askYesNo(QStringLiteral("是否 “使用[目标店铺配置]下载目标店铺宝贝列表”?"),
                                 QStringLiteral("提示"), Prompter::Kind::Question))
            return;
        // 45 ticked numbers, for example, make three batches of 20, 20 and 5.
        setWorkList(MakeBatches(numIids, 20));

        // Account and mode are copied once, so changing the window's controls during the run
        // cannot mix two accounts or two answer formats. The outer id option is not copied:
        // noOuterId() asks for it anew at each use.
        m_account = account;
        m_simpleMode = m_simpleSku && m_simpleSku();
        m_unsavedSkus = 0;
        m_unreadItems = 0;
        // Both are dropped first and one is rebuilt for this account. handleAnswer dereferences
        // the one that m_simpleMode selects without checking it, so mode and writer must be set
        // together.
        m_skuWriter.reset();
        m_itemBuilder.reset();
        if (m_simpleMode) {
            m_skuWriter.emplace(SkuRowWriter::forTarget(m_db, account));
            m_skuWriter->setUseAlias(false);
        } else {
            m_itemBuilder.emplace(m_db, account);
        }
        // Takes effect before the first request, so a run that is stopped later does not bring the
        // old rows back.
        m_db.prepare(QStringLiteral("delete from TB_Object where UserID=?1")).bind(1, account).exec();
    } catch (const DbError &e) {
        prompter().error(e.text(), QStringLiteral("错误"));
        return;
    }
    // Only held here; it reaches the database in applyCompletionSteps, so a run that ends early
    // leaves the stored time stamp alone.
    m_startTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    Q_EMIT viewClearRequested();
    begin(QStringLiteral("店铺:") + account + QStringLiteral("\r\n正在下载中...(0%)"));
}

ApiRequest TargetDownload::buildRequest(const WorkItem &item)
{
    return m_simpleMode ? BuildItemSkusGet(item.id) : BuildItemsSellerListGet(item.id);
}

void TargetDownload::reportStorageError(const QString &text)
{
    hidePanel();
    prompter().error(options().failureText + QStringLiteral("\r\n错误原因: ") + text, QStringLiteral("提示"));
}

CallChain::Step TargetDownload::handleAnswer(const WorkItem &item, const QString &answer)
{
    if (m_simpleMode) {
        // A bad SKU skips the rest of its answer, an unreadable answer is
        // stored not at all; the run goes on and the completion message
        // counts what was not stored.
        const SkuSaveResult saved = m_skuWriter->ProcessXML_Save(answer, item.numIids);
        m_unsavedSkus += saved.failed;
        m_unreadItems += int(saved.unreadItems.size());
        return Step::ItemDone;
    }
    // The batch's item numbers go along so that an unreadable answer can still be counted item by
    // item.
    const TargetRowsResult result = m_itemBuilder->build(answer, noOuterId(), item.numIids);
    switch (result.outcome) {
    case TargetRowsResult::Outcome::Stored: return Step::ItemDone;
    case TargetRowsResult::Outcome::Unreadable:
        // One unreadable answer costs its batch, not the rest of the run.
        m_unreadItems += int(result.unreadItems.size());
        return Step::ItemDone;
    case TargetRowsResult::Outcome::SellerMismatch:
        hidePanel();
        prompter().warn(result.message, QStringLiteral("提示"));
        return Step::Stop;
    case TargetRowsResult::Outcome::StorageFailure:
        // Said and ended, rather than a panel left showing with nothing said.
        reportStorageError(result.message);
        return Step::Stop;
    }
    return Step::Stop;
}

QString TargetDownload::progressCaption(int percent) const
{
    return QStringLiteral("正在下载目标店铺宝贝数据...(") + QString::number(percent) + QStringLiteral("%)");
}

void TargetDownload::applyCompletionSteps()
{
    const QString closing = QString::fromUtf8(kTargetClosingCaption);
    // All or nothing: a failure leaves the time stamp and the outer ids as
    // they were.
    Transaction tx(m_db);
    SetParameter(m_db, nm::LastTargetRun, m_startTime);
    setCaption(closing);
    // Blanking comes before the overrides, so an outer id set by hand in the URL list survives
    // even when the option for no outer ids is on.
    if (noOuterId())
        m_db.prepare(QStringLiteral("update TB_Object set outer_id='' where UserID=?1")).bind(1, m_account).exec();

    struct Override {
        QString numIid;
        QString outerId;
    };
    // Read completely before the first update, so the select is closed by the time the rows are
    // written. In outer_id2 the word "null" asks for an empty outer id: " A12 " sets A12, "null"
    // clears, and a blank entry is not selected at all. If an item is listed twice, the entry with
    // the higher Uniqid is applied last and wins.
    QList<Override> overrides;
    {
        auto st = m_db.prepare(QStringLiteral("select num_iid, outer_id2 from TB_URL where Tag=1 "
                                              "and trim(outer_id2)<>'' order by Uniqid"));
        while (st.step()) {
            const QString value = st.text(1).trimmed();
            overrides.append({st.text(0).trimmed(), value == QLatin1String("null") ? QString() : value});
        }
    }
    auto update = m_db.prepare(QStringLiteral("update TB_Object set outer_id=?1 where UserID=?2 and num_iid=?3"));
    // Painting only: the panel is showing, so no command may start.
    PassPump pump(true, QEventLoop::ExcludeUserInputEvents);
    for (qsizetype i = 0; i < overrides.size(); ++i) {
        pump([&] {
            setCaption(closing + QString::number(i + 1) + QLatin1Char('/') + QString::number(overrides.size()));
        });
        update.reset();
        update.bind(1, overrides.at(i).outerId).bind(2, m_account).bind(3, overrides.at(i).numIid);
        update.exec();
    }
    update.reset();
    tx.commit();
}

void TargetDownload::finish()
{
    try {
        applyCompletionSteps();
    } catch (const DbError &e) {
        // The closing steps were rolled back but the downloaded rows are still stored, so the view
        // is reloaded here too. The completion message and the quota refresh are left out.
        hidePanel();
        prompter().error(e.text(), QStringLiteral("错误"));
        Q_EMIT viewReloadRequested();
        return;
    }
    hidePanel();
    Q_EMIT viewReloadRequested();
    prompter().inform(WithUnsavedSkuNote(QString::fromUtf8(kTargetDownloadDoneText), m_unsavedSkus, m_unreadItems),
                      QStringLiteral("提示"));
    Q_EMIT quotaRefreshRequested();
}

} // namespace yq
