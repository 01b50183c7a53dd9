/*
 * Sends a new price for each work item and, once it is accepted, writes it to the database, the
 * history and the view. buildRequest chooses between an item-level and an SKU-level request, the
 * latter with counts from CountPriceRows. Failures pass through ignoreErrors and showFailure,
 * which both look at the host's last error text to treat a missing price permission apart from
 * other errors.
 */
#include "updates/PriceUpdate.h"
#include "store/ObjectNames.h"

#include "store/Database.h"

#include <cmath>

namespace yq {

// For in-stock rows priced 19.90, 19.90 and 25.00 and a current price of "19.9", the result is 3
// in stock and 2 with the same price. The tolerance absorbs floating-point error without joining
// prices a cent apart.
PriceCounts CountPriceRows(Database &db, const QString &account, const QString &numIid, const QString &currentPrice)
{
    // Prices are money: equal to the cent.
    Statement st = db.prepare(
        QStringLiteral("select count(*), coalesce(sum(case when abs(price - ?) < 0.005 then 1 else 0 end), 0) "
                       "from TB_Object where num_iid = ? and UserID = ? and num <> 0"));
    // The order follows the placeholders: price, item, account. A price text that is not a number
    // is compared as 0.
    st.bindAll(currentPrice.trimmed().toDouble(), numIid, account);
    PriceCounts counts;
    if (st.step()) {
        counts.inStock = st.integer(0);
        counts.samePrice = st.integer(1);
    }
    return counts;
}

PriceUpdate::PriceUpdate(ChainHost &host, Database &db, MatchedViewAccess &view, const PlanHooks &plan, QObject *parent)
    : RowUpdateChain(host, db, view, plan,
                     {QString::fromLatin1(kComponentPriceUpdate), kPaceUpdateMs, 2, QStringLiteral("商品更新价格失败."),
                      MarketErrorPolicy::Skip, TransportErrorPolicy::SingleShot, names::chain::TimerUpdateSKUPrice},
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
    // Counted afresh for each request, so prices already changed in this run matter. If two rows
    // cost 20 and the first is accepted at 25, the second row then finds only one row at 20.
    const PriceCounts counts =
        CountPriceRows(db(), item.extra.value(QStringLiteral("owner")).toString(), item.numIid, price);
    return BuildItemSkuUpdate(item.numIid, properties, newPrice, counts.inStock, counts.samePrice, price);
}

CallChain::Step PriceUpdate::handleAnswer(const WorkItem &item, const QString &)
{
    const QString newPrice = item.extra.value(QStringLiteral("newPrice")).toString();
    return applyAccepted([&] {
        // Uniqid narrows the update to the row that was sent; other SKU rows of the item keep
        // their prices until their own calls are accepted.
        db().prepare(QStringLiteral("update TB_Object set price = ? where num_iid = ? and Uniqid = ?"))
            .bindAll(newPrice.trimmed().toDouble(), item.numIid, item.id.toLongLong())
            .exec();
        // The old price is taken from the work item, since the table already holds the new one.
        recordChange(item, HistoryField::Price, item.extra.value(QStringLiteral("price")).toString(), newPrice);
        const int row = rowOf(item);
        if (row >= 0) {
            view().setChecked(row, false);
            view().setText(row, MatchedRows::Price, newPrice);
        }
    });
}

namespace {

bool lacksPriceScope(const QString &errorText)
{
    // A substring match, so the phrase is found whatever text surrounds it, but its letter case
    // must agree.
    return errorText.contains(QLatin1String(kInsufficientPermissions));
}

} // namespace

bool PriceUpdate::attemptedChange(const WorkItem &item, HistoryEntry &entry) const
{
    entry.field = HistoryField::Price;
    entry.oldValue = item.extra.value(QStringLiteral("price")).toString().trimmed();
    entry.newValue = item.extra.value(QStringLiteral("newPrice")).toString().trimmed();
    return true;
}

bool PriceUpdate::ignoreErrors() const
{
    // Called while the error is handled, its text already read. A session
    // without the price scope fails every row alike: the run ends at the
    // first such answer, whatever _IgnoreError says, so the user sees one
    // message and no further call is sent in vain.
    if (lacksPriceScope(host().lastErrorText()))
        return false;
    return RowUpdateChain::ignoreErrors();
}

// Only the standard failure message for this very error is replaced by the permission text; any
// other message passes unchanged, even while the host still holds a permission error. The
// replacement already ends with the reason label, so the error is appended directly.
void PriceUpdate::showFailure(const QString &text)
{
    const QString error = host().lastErrorText();
    if (lacksPriceScope(error) && text == options().failureText + QStringLiteral("\r\n错误原因: ") + error) {
        RowUpdateChain::showFailure(QString::fromUtf8(kPricePermissionText) + error);
        return;
    }
    RowUpdateChain::showFailure(text);
}

// Each row has its own call, so a refusal concerns this row alone and nothing is remembered for
// others of the item.
void PriceUpdate::onSkipped(const WorkItem &item)
{
    uncheck(item);
}

void PriceUpdate::finish()
{
    completeRun(QStringLiteral("完成执行商品更新价格."));
}

} // namespace yq
