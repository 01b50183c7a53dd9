#include "updates/RowUpdateChain.h"

#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Prompter.h"

#include <QDateTime>

#include <algorithm>

namespace yq {

QString UpdateStartTime()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

int RowOfUniqid(const MatchedRows &rows, qint64 uniqid, int hint)
{
    if (hint >= 0 && hint < rows.rowCount() && rows.uniqid(hint) == uniqid)
        return hint;
    return rows.rowOfUniqid(uniqid);
}

RowUpdateChain::RowUpdateChain(ChainHost &host, Database &db, MatchedViewAccess &view,
                               const PlanHooks &plan, ChainOptions options, QObject *parent)
    : CallChain(host, std::move(options), parent)
    , m_db(db)
    , m_view(view)
    , m_plan(plan)
{
}

StartResult RowUpdateChain::startRun(const QString &emptyWarning, bool warnInPlanMode,
                                     const QString &question, const QString &startCaption)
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
    m_startTime = UpdateStartTime();
    m_total = rows().checkedCount();
    m_lastEnd.reset();
    m_passed.clear();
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
    if (row >= 0 && !m_passed.isEmpty()) {
        // One pass from the first checked row; passed rows are looked up, not searched.
        while (row < r.rowCount() && (!r.isChecked(row) || m_passed.contains(r.uniqid(row))))
            ++row;
        if (row >= r.rowCount())
            row = -1;
    }
    if (row < 0)
        return std::nullopt;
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
    return item;
}

int RowUpdateChain::remainingCount() const
{
    // The percentage is done ÷ total counted at the start, whatever the user
    // ticks meanwhile.
    return std::max(0, m_total - doneCount());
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

CallChain::Step RowUpdateChain::applyAccepted(const std::function<void()> &writeBack)
{
    try {
        writeBack();
    } catch (const DbError &e) {
        showFailure(options().failureText + QStringLiteral("\r\n错误原因: ") + e.text());
        hidePanel();
        return Step::Stop;
    }
    return cancelRequested() ? Step::Stop : Step::ItemDone;
}

bool RowUpdateChain::completeRun(const QString &caption)
{
    if (cancelRequested()) {
        hidePanel();
        return false;
    }
    SetParameter(m_db, nm::LastTargetRun, m_startTime);
    setCaption(caption);
    m_view.refreshQuota();
    hidePanel();
    m_view.reloadView();
    return true;
}

} // namespace yq
