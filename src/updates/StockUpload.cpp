#include "updates/StockUpload.h"

#include "store/Database.h"

namespace yq {

StockUpload::StockUpload(ChainHost &host, Database &db, MatchedViewAccess &view,
                         const PlanHooks &plan, QObject *parent)
    : RowUpdateChain(host, db, view, plan,
                     {QString::fromLatin1(kComponentUpload), kPaceUpdateMs, 2,
                      QStringLiteral("上传库存失败."), MarketErrorPolicy::Retry,
                      TransportErrorPolicy::RetryCountdown, QStringLiteral("_TimerUpload")},
                     parent)
{
}

QString StockUpload::progressText(int percent)
{
    return QStringLiteral("正在上传最新库存数量到目标店铺...(") + QString::number(percent)
           + QStringLiteral("%)");
}

StartResult StockUpload::start()
{
    const bool quiet = planMode();
    return startRun(QString::fromUtf8(kUploadEmptyWarning), false,
                    quiet ? QString() : QString::fromUtf8(kUploadQuestion),
                    QStringLiteral("正在上传最新库存...(0%)"));
}

void StockUpload::resetRun()
{
    m_mode = view().stockMode();
}

void StockUpload::foundNothing()
{
    if (plan().uploadFoundNothing)
        plan().uploadFoundNothing();
}

ApiRequest StockUpload::buildRequest(const WorkItem &item)
{
    const qint64 quantity = item.extra.value(QStringLiteral("newQuantity")).toString().trimmed().toLongLong();
    return BuildItemQuantityUpdate(item.numIid, quantity, int(m_mode), item.skuId);
}

CallChain::Step StockUpload::handleAnswer(const WorkItem &item, const QString &)
{
    // The values the request was built from, not the row's texts now: after
    // a reload the row may show other numbers.
    const qint64 sent = item.extra.value(QStringLiteral("newQuantity")).toString().trimmed().toLongLong();
    const qint64 before = item.extra.value(QStringLiteral("quantity")).toString().trimmed().toLongLong();
    const bool increment = m_mode == StockUpdateMode::Increment;
    const qint64 quantity = increment ? before + sent : sent;

    return applyAccepted([&] {
        const qint64 uniqid = item.id.toLongLong();
        if (increment)
            db().prepare(QStringLiteral("update TB_Object set num = ?, bcheck = 0 where Uniqid = ?"))
                .bindAll(quantity, uniqid)
                .exec();
        else
            db().prepare(QStringLiteral("update TB_Object set num = ? where Uniqid = ?"))
                .bindAll(quantity, uniqid)
                .exec();
        const int row = rowOf(item);
        if (row >= 0) {
            view().setChecked(row, false);
            view().setText(row, MatchedRows::Quantity, QString::number(quantity));
        }
    });
}

void StockUpload::captionShown(const QString &caption)
{
    if (plan().uploadProgress)
        plan().uploadProgress(caption);
}

void StockUpload::onTransportError()
{
    if (plan().uploadTransportError)
        plan().uploadTransportError();
}

void StockUpload::finish()
{
    if (completeRun(QString::fromUtf8(kUploadDoneCaption)) && planMode() && plan().uploadFinished)
        plan().uploadFinished();
}

} // namespace yq
