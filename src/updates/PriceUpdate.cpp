#include "updates/PriceUpdate.h"

#include "store/Database.h"

#include <cmath>

namespace yq {

PriceCounts CountPriceRows(Database &db, const QString &account, const QString &numIid,
                           const QString &currentPrice)
{
    // Prices are money: equal to the cent.
    Statement st = db.prepare(QStringLiteral(
        "select count(*), coalesce(sum(case when abs(price - ?) < 0.005 then 1 else 0 end), 0) "
        "from TB_Object where num_iid = ? and UserID = ? and num <> 0"));
    st.bindAll(currentPrice.trimmed().toDouble(), numIid, account);
    PriceCounts counts;
    if (st.step()) {
        counts.inStock = st.integer(0);
        counts.samePrice = st.integer(1);
    }
    return counts;
}

PriceUpdate::PriceUpdate(ChainHost &host, Database &db, MatchedViewAccess &view,
                         const PlanHooks &plan, QObject *parent)
    : RowUpdateChain(host, db, view, plan,
                     {QString::fromLatin1(kComponentPriceUpdate), kPaceUpdateMs, 2,
                      QStringLiteral("商品更新价格失败."), MarketErrorPolicy::Skip,
                      TransportErrorPolicy::SingleShot, QStringLiteral("_TimerUpdateSKUPrice")},
                     parent)
{
}

StartResult PriceUpdate::start()
{
    // The question is asked in plan mode too.
    return startRun(QString::fromUtf8(kPriceEmptyWarning), false, QString::fromUtf8(kPriceQuestion),
                    QStringLiteral("正在执行商品更新价格...(0%)"));
}

QString PriceUpdate::progressCaption(int percent) const
{
    return QStringLiteral("正在执行商品更新价格...(") + QString::number(percent) + QStringLiteral("%)");
}

ApiRequest PriceUpdate::buildRequest(const WorkItem &item)
{
    const QString properties = item.extra.value(QStringLiteral("properties")).toString().trimmed();
    const QString price = item.extra.value(QStringLiteral("price")).toString();
    const QString newPrice = item.extra.value(QStringLiteral("newPrice")).toString();
    if (properties.isEmpty())
        return BuildItemPriceUpdate(item.numIid, newPrice);
    const PriceCounts counts =
        CountPriceRows(db(), item.extra.value(QStringLiteral("owner")).toString(), item.numIid, price);
    return BuildItemSkuUpdate(item.numIid, properties, newPrice, counts.inStock, counts.samePrice, price);
}

CallChain::Step PriceUpdate::handleAnswer(const WorkItem &item, const QString &)
{
    const QString newPrice = item.extra.value(QStringLiteral("newPrice")).toString();
    return applyAccepted([&] {
        db().prepare(QStringLiteral("update TB_Object set price = ? where num_iid = ? and Uniqid = ?"))
            .bindAll(newPrice.trimmed().toDouble(), item.numIid, item.id.toLongLong())
            .exec();
        const int row = rowOf(item);
        if (row >= 0) {
            view().setChecked(row, false);
            view().setText(row, MatchedRows::Price, newPrice);
        }
    });
}

bool PriceUpdate::ignoreErrors() const
{
    // Called while the error is handled, its text already read: a session
    // without the price scope skips the row whatever _IgnoreError says.
    if (host().lastErrorText().contains(QLatin1String(kInsufficientPermissions)))
        return true;
    return RowUpdateChain::ignoreErrors();
}

void PriceUpdate::onSkipped(const WorkItem &item)
{
    const QString error = host().lastErrorText();
    if (error.contains(QLatin1String(kInsufficientPermissions)))
        showFailure(QString::fromUtf8(kPricePermissionText) + error);
    uncheck(item);
}

void PriceUpdate::finish()
{
    completeRun(QStringLiteral("完成执行商品更新价格."));
}

} // namespace yq
