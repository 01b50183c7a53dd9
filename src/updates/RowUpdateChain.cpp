/*
 * Drives an update run over the checked rows of the matched view, one work item at a time.
 * startRun() settles refusals and questions first, then fixes the start time and row total and
 * hands over to begin(). From there currentItem() picks the next row from the view itself, so
 * unchecking or passing a row is what moves the run on. Accepted answers are stored through
 * applyAccepted(), refusals are logged by onRefused(), and completeRun() closes the run. Rows
 * travel as snapshots and are found again by Uniqid, because an index may be stale once an answer
 * arrives.
 */
#include "updates/RowUpdateChain.h"

#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Diagnostics.h"
#include "store/Prompter.h"
#include "updates/SyncOptions.h"

#include <QDateTime>

#include <algorithm>

namespace yq {

QString UpdateStartTime()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

// A stale hint costs only the fall-back search: with hint 7 in a list that now has 5 rows, the
// range test fails before uniqid() is asked for row 7.
int RowOfUniqid(const MatchedRows &rows, qint64 uniqid, int hint)
{
    if (hint >= 0 && hint < rows.rowCount() && rows.uniqid(hint) == uniqid)
        return hint;
    return rows.rowOfUniqid(uniqid);
}

RowUpdateChain::RowUpdateChain(ChainHost &host, Database &db, MatchedViewAccess &view, const PlanHooks &plan,
                               ChainOptions options, QObject *parent)
    : CallChain(host, std::move(options), parent)
    , m_db(db)
    , m_view(view)
    , m_plan(plan)
    , m_history(db)
{
}

StartResult RowUpdateChain::startRun(const QString &emptyWarning, bool warnInPlanMode, const QString &question,
                                     const QString &startCaption)
{
    if (!canStart())
        return StartResult::Refused;
    const int first = rows().firstChecked();
    if (first < 0) {
        if (warnInPlanMode || !planMode())
            prompter().warn(emptyWarning, QStringLiteral("提示"));
        foundNothing();
        return StartResult::NothingChecked;
    }
    if (!question.isEmpty() && !prompter().askYesNo(question, QStringLiteral("提示")))
        return StartResult::Declined;
    // State of the previous run is overwritten only from here on, so a declined question or an
    // empty selection leaves its start time, total and passed rows readable.
    m_startTime = UpdateStartTime();
    m_total = rows().checkedCount();
    m_lastEnd.reset();
    m_passed.clear();
    loadRunOptions();
    resetRun();
    const QString owner = rows().text(first, MatchedRows::Owner);
    if (!begin(QStringLiteral("店铺:") + owner + QStringLiteral("\r\n") + startCaption))
        return StartResult::Refused;
    return StartResult::Started;
}

std::optional<WorkItem> RowUpdateChain::currentItem()
{
    const MatchedRows &r = rows();
    int row = r.firstChecked();
    // Passed rows are still checked, so firstChecked() alone would return the same row again and
    // again. With rows 2, 3 and 6 checked and row 2 passed, the loop stops at 3.
    if (row >= 0 && !m_passed.isEmpty()) {
        // One pass from the first checked row; passed rows are looked up, not searched.
        while (row < r.rowCount() && (!r.isChecked(row) || m_passed.contains(r.uniqid(row))))
            ++row;
        if (row >= r.rowCount())
            row = -1;
    }
    if (row < 0)
        return std::nullopt;
    return snapshot(row);
}

// The texts are copied so that an answer can be settled against the values its request was built
// from. The two ids are trimmed because they serve as keys; the cells in extra stay as shown, and
// readers trim them where needed.
WorkItem RowUpdateChain::snapshot(int row) const
{
    const MatchedRows &r = rows();
    WorkItem item;
    item.row = row;
    item.id = QString::number(r.uniqid(row));
    item.numIid = r.text(row, MatchedRows::NumIid).trimmed();
    item.skuId = r.text(row, MatchedRows::SkuId).trimmed();
    item.extra.insert(QStringLiteral("owner"), r.text(row, MatchedRows::Owner));
    item.extra.insert(QStringLiteral("quantity"), r.text(row, MatchedRows::Quantity));
    item.extra.insert(QStringLiteral("newQuantity"), r.text(row, MatchedRows::NewQuantity));
    item.extra.insert(QStringLiteral("price"), r.text(row, MatchedRows::Price));
    item.extra.insert(QStringLiteral("newPrice"), r.text(row, MatchedRows::NewPrice));
    item.extra.insert(QStringLiteral("properties"), r.text(row, MatchedRows::SkuProperties));
    item.extra.insert(QStringLiteral("title"), r.text(row, MatchedRows::Title));
    item.extra.insert(QStringLiteral("outerId"), r.text(row, MatchedRows::OuterId));
    item.extra.insert(QStringLiteral("skuOuterId"), r.text(row, MatchedRows::SkuOuterId));
    item.extra.insert(QStringLiteral("state"), r.text(row, MatchedRows::State));
    return item;
}

// A missing history table or a database error switches the history off for this run instead of
// preventing the start.
void RowUpdateChain::loadRunOptions()
{
    try {
        m_historyOn = SyncOptions::load(m_db).history && m_db.tableExists(QStringLiteral("TB_SyncLog"));
    } catch (const DbError &) {
        m_historyOn = false;
    }
}

// Rows checked after the start can push the done count past the total; with a total of 3 and 4
// done the result is 0, not -1.
int RowUpdateChain::remainingCount() const
{
    // The percentage is done ÷ total counted at the start, whatever the user
    // ticks meanwhile.
    return std::max(0, m_total - progressDone());
}

bool RowUpdateChain::isPassed(qint64 uniqid) const
{
    return m_passed.contains(uniqid);
}

void RowUpdateChain::passRow(const WorkItem &item)
{
    m_passed.insert(item.id.toLongLong());
}

int RowUpdateChain::rowOf(const WorkItem &item) const
{
    return RowOfUniqid(rows(), item.id.toLongLong(), item.row);
}

int RowUpdateChain::uncheck(const WorkItem &item)
{
    const int row = rowOf(item);
    if (row >= 0)
        m_view.setChecked(row, false);
    return row;
}

// The commit is reached only when writeBack returns normally, so a DbError from one of its
// statements, the history row included, skips it.
CallChain::Step RowUpdateChain::applyAccepted(const std::function<void()> &writeBack)
{
    try {
        Transaction tx(m_db);
        writeBack();
        tx.commit();
    } catch (const DbError &e) {
        showFailure(options().failureText + QStringLiteral("\r\n错误原因: ") + e.text());
        hidePanel();
        return Step::Stop;
    }
    // The cancel is looked at after the commit, because the marketplace has already accepted the
    // change and the local data has to follow it.
    return cancelRequested() ? Step::Stop : Step::ItemDone;
}

namespace {

HistoryEntry entryOf(const WorkItem &item, const QString &runTime, bool plan)
{
    HistoryEntry e;
    e.runTime = runTime;
    e.account = item.extra.value(QStringLiteral("owner")).toString();
    e.numIid = item.numIid;
    e.skuId = item.skuId;
    e.outerId = item.extra.value(QStringLiteral("outerId")).toString();
    e.skuOuterId = item.extra.value(QStringLiteral("skuOuterId")).toString();
    e.title = item.extra.value(QStringLiteral("title")).toString();
    e.plan = plan;
    return e;
}

} // namespace

void RowUpdateChain::recordChange(const WorkItem &item, HistoryField field, const QString &oldValue,
                                  const QString &newValue)
{
    if (!m_historyOn)
        return;
    HistoryEntry e = entryOf(item, m_startTime, planMode());
    e.field = field;
    e.oldValue = oldValue.trimmed();
    e.newValue = newValue.trimmed();
    m_history.record(e);
}

void RowUpdateChain::onRefused(const WorkItem &item, const QString &error)
{
    if (!m_historyOn)
        return;
    HistoryEntry e = entryOf(item, m_startTime, planMode());
    // attemptedChange() fills the field and both values into the entry; a chain that does not
    // override it logs no refusals.
    if (!attemptedChange(item, e))
        return;
    e.accepted = false;
    e.error = error;
    try {
        m_history.record(e);
    } catch (const DbError &failure) {
        // The refusal itself is reported by the policy; a lost record of it
        // must not end the run.
        Diagnostics::instance().append(failure.text());
    }
}

bool RowUpdateChain::completeRun(const QString &caption)
{
    if (cancelRequested()) {
        hidePanel();
        return false;
    }
    // The stored time is that of the run's start, not of its completion.
    SetParameter(m_db, nm::LastTargetRun, m_startTime);
    setCaption(caption);
    m_view.refreshQuota();
    hidePanel();
    m_view.reloadView();
    return true;
}

} // namespace yq
