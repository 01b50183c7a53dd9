/*
 * Puts items on sale or takes them off, with one class serving both directions: m_kind selects the
 * texts, the status value and the request. For each work item prepareSend decides whether a call
 * is needed, buildRequest forms it, and handleAnswer or onSkipped settles the row. The sets
 * m_handled and m_refused carry an item's outcome from its first row to its later ones, so they
 * hold for one run only.
 */
#include "updates/ListingUpdate.h"
#include "store/ObjectNames.h"

#include "store/Database.h"

namespace yq {

namespace {

ChainOptions listingOptions(ListingUpdate::Kind kind)
{
    const bool listing = kind == ListingUpdate::Kind::Listing;
    return {QString::fromLatin1(listing ? kComponentListing : kComponentDelisting),
            kPaceUpdateMs,
            2,
            listing ? QStringLiteral("商品上架失败.") : QStringLiteral("商品下架失败."),
            MarketErrorPolicy::Skip,
            TransportErrorPolicy::SingleShot,
            listing ? names::chain::TimerListing : names::chain::TimerDelisting};
}

} // namespace

ListingUpdate::ListingUpdate(Kind kind, ChainHost &host, Database &db, MatchedViewAccess &view, const PlanHooks &plan,
                             QObject *parent)
    : RowUpdateChain(host, db, view, plan, listingOptions(kind), parent)
    , m_kind(kind)
{
}

QString ListingUpdate::verb() const
{
    return m_kind == Kind::Listing ? QStringLiteral("上架") : QStringLiteral("下架");
}

QString ListingUpdate::stateText() const
{
    return m_kind == Kind::Listing ? QStringLiteral("销售中") : QStringLiteral("已下架");
}

QString ListingUpdate::approveStatus() const
{
    return m_kind == Kind::Listing ? QStringLiteral("onsale") : QStringLiteral("instock");
}

qint64 ListingUpdate::ItemTotal(Database &db, const QString &numIid)
{
    // A sum over no rows is null in SQL; coalesce turns it into 0.
    Statement st = db.prepare(QStringLiteral("select coalesce(sum(num), 0) from TB_Object where num_iid = ?"));
    st.bindAll(numIid);
    return st.step() ? st.int64(0) : 0;
}

StartResult ListingUpdate::start()
{
    // In plan mode the question is left empty, so the run starts without asking the user.
    const QString question =
        planMode() ? QString() : QStringLiteral("是否要对目标店铺的勾选的宝贝执行商品") + verb() + QStringLiteral("?");
    return startRun(QStringLiteral("目标店铺没有勾选要") + verb() + QStringLiteral("的宝贝."), false, question,
                    QStringLiteral("正在执行商品") + verb() + QStringLiteral("...(0%)"));
}

void ListingUpdate::resetRun()
{
    // Keys left from an earlier run would make prepareSend treat those items as done and send
    // nothing for them.
    m_handled.clear();
    m_refused.clear();
}

QString ListingUpdate::progressCaption(int percent) const
{
    return QStringLiteral("正在执行商品") + verb() + QStringLiteral("...(") + QString::number(percent)
           + QStringLiteral("%)");
}

QString ListingUpdate::itemKey(const WorkItem &item)
{
    return item.extra.value(QStringLiteral("owner")).toString() + item.numIid;
}

// The table update reaches every row of the item, whatever its account, while the view changes
// only in this work item's own row, and not at all when rowOf finds none.
void ListingUpdate::markRow(const WorkItem &item)
{
    db().prepare(QStringLiteral("update TB_Object set approve_status = ? where num_iid = ?"))
        .bindAll(approveStatus(), item.numIid)
        .exec();
    const int row = rowOf(item);
    if (row >= 0) {
        view().setChecked(row, false);
        view().setText(row, MatchedRows::State, stateText());
    }
}

// Returns true only for the first row of an item. With three checked rows of one item, the first
// is sent; after an accepted call the other two are marked here, after a refused one they are
// merely unchecked.
bool ListingUpdate::prepareSend(const WorkItem &item)
{
    const QString key = itemKey(item);
    if (!m_handled.contains(key)) {
        m_handled.insert(key);
        return true;
    }
    // Another row of an item handled in this run: it takes over the result.
    if (m_refused.contains(key)) {
        uncheck(item);
        return false;
    }
    try {
        markRow(item);
    } catch (const DbError &e) {
        // Reported; the row is left unchecked so the run goes on without it.
        showFailure(options().failureText + QStringLiteral("\r\n错误原因: ") + e.text());
        uncheck(item);
    }
    return false;
}

ApiRequest ListingUpdate::buildRequest(const WorkItem &item)
{
    if (m_kind == Kind::Listing)
        return BuildItemUpdateListing(item.numIid, ItemTotal(db(), item.numIid));
    return BuildItemUpdateDelisting(item.numIid);
}

CallChain::Step ListingUpdate::handleAnswer(const WorkItem &item, const QString &)
{
    return applyAccepted([&] {
        markRow(item);
        // The old state comes from the work item, because markRow may already have overwritten the
        // cell in the view.
        recordChange(item, HistoryField::Listing, item.extra.value(QStringLiteral("state")).toString(), stateText());
    });
}

bool ListingUpdate::attemptedChange(const WorkItem &item, HistoryEntry &entry) const
{
    entry.field = HistoryField::Listing;
    entry.oldValue = item.extra.value(QStringLiteral("state")).toString().trimmed();
    entry.newValue = stateText();
    return true;
}

void ListingUpdate::onSkipped(const WorkItem &item)
{
    // Remembered by item, not by row, so that prepareSend does not mark the later rows as changed.
    m_refused.insert(itemKey(item));
    uncheck(item);
}

void ListingUpdate::finish()
{
    completeRun(QStringLiteral("完成执行商品") + verb() + QStringLiteral("."));
}

} // namespace yq
