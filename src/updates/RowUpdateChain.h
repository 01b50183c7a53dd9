#pragma once

// The common ground of the four marketplace updates (stock upload, price
// update, listing, delisting): they walk the checked rows of the matched
// target view, one call per row, and write the accepted result back into the
// row and into TB_Object.
//
// The list is the work queue: the next row is always the first checked row
// at that moment, so a run stopped part-way resumes with the rows still
// checked (a row settled but left checked on purpose is stepped past until
// the next start). A request is built from a snapshot of its row (WorkItem: Uniqid in
// id, num_iid, sku_id and the cells in extra); its answer is applied to the
// row holding that Uniqid now, wherever it stands after a reload, and to the
// TB_Object rows of that Uniqid / num_iid. An answer that arrives after a
// cancel is applied that way and then ends the run.

#include "api/CallChain.h"
#include "matching/MatchQuery.h"
#include "matching/MatchedRows.h"
#include "updates/SyncHistory.h"

#include <QSet>
#include <QString>

#include <functional>

namespace yq {

class Database;

// What the updates need of the matched target view. The main window
// implements it over its list model; tests implement it over a bare row store.
class MatchedViewAccess
{
public:
    virtual ~MatchedViewAccess() = default;
    // The rows the list shows now.
    virtual const MatchedRows &rows() const = 0;
    // Changes of one row, repainted by the view.
    virtual void setChecked(int row, bool checked) = 0;
    virtual void setText(int row, int column, const QString &text) = 0;
    // Reload the matched view without keyword (called after the panel is hidden).
    virtual void reloadView() = 0;
    // The confirmed stock update mode (_UpgradeStock).
    virtual StockUpdateMode stockMode() const = 0;
    // "_IgnoreError" "执行失败时,跳过错误".
    virtual bool ignoreErrors() const = 0;
    // The API quota display (after a completed run).
    virtual void refreshQuota() = 0;
};

// What the sync plan hooks into. Every member may be empty.
struct PlanHooks {
    // The plan mode flag: while true, the upload and (de)listing ask nothing
    // and give no empty-selection warning; the price update gives no warning.
    std::function<bool()> planMode;
    // Each pacing caption of the stock upload (the tray hint), in or out of plan mode.
    std::function<void(const QString &caption)> uploadProgress;
    // A transport error reached the stock upload (the tray animation stops).
    std::function<void()> uploadTransportError;
    // The stock upload completed; called in plan mode only, after NM 2 was
    // written and the view reloaded (continuation rule B).
    std::function<void()> uploadFinished;
    // The stock upload found no checked row; called in and out of plan mode
    // (continuation rule C).
    std::function<void()> uploadFoundNothing;
    // The safety check stopped the stock upload in plan mode (its text).
    std::function<void(const QString &text)> uploadGuarded;
};

// What a start command did.
enum class StartResult {
    Started,
    Refused,        // a progress panel is showing (or the component is still busy)
    NothingChecked, // no checked row (warned outside plan mode)
    Declined,       // the user answered No
    Guarded,        // the safety check stopped it (plan mode, or the user answered No)
};

// "yyyy/MM/dd hh:mm:ss" of now: the start time written into NM 2.
QString UpdateStartTime();

// Index of the row holding this Uniqid, -1 when the view no longer shows it;
// `hint` is tried first.
int RowOfUniqid(const MatchedRows &rows, qint64 uniqid, int hint = -1);

class RowUpdateChain : public CallChain
{
    Q_OBJECT
public:
    RowUpdateChain(ChainHost &host, Database &db, MatchedViewAccess &view, const PlanHooks &plan, ChainOptions options,
                   QObject *parent = nullptr);

    // Rows checked when the run started (the percentage's base).
    int totalAtStart() const { return m_total; }
    // The start time of the current or last run (written into NM 2 at completion).
    QString startTime() const { return m_startTime; }
    // The run ended other than by completion, and how.
    std::optional<EndReason> lastEnd() const { return m_lastEnd; }

protected:
    bool planMode() const { return m_plan.planMode && m_plan.planMode(); }
    Database &db() const { return m_db; }
    MatchedViewAccess &view() const { return m_view; }
    const MatchedRows &rows() const { return m_view.rows(); }
    const PlanHooks &plan() const { return m_plan; }

    // The common start: refused while a panel shows; warns `emptyWarning`
    // (outside plan mode unless `warnInPlanMode`) when nothing is checked;
    // asks `question` when it is not empty; then records the start time and
    // the total and begins with "店铺:" + owner + CR LF + startCaption.
    StartResult startRun(const QString &emptyWarning, bool warnInPlanMode, const QString &question,
                         const QString &startCaption);
    // Called by startRun() when nothing is checked (after the warning).
    virtual void foundNothing() {}
    // Called by startRun() right before the first request.
    virtual void resetRun() {}
    // Reads the options a run keeps from its start (the history's on/off);
    // called by startRun() before resetRun().
    void loadRunOptions();

    // Settles `item` for this run while its row stays checked: the queue
    // steps past it until the next start.
    void passRow(const WorkItem &item);
    bool isPassed(qint64 uniqid) const;
    // The work item of `row` as it reads now (Uniqid, num_iid, sku_id, cells).
    WorkItem snapshot(int row) const;

    // The current row of `item` (its Uniqid), -1 when no longer shown.
    int rowOf(const WorkItem &item) const;
    // Unchecks the row of `item`; the row index or -1.
    int uncheck(const WorkItem &item);
    // Runs the local write-back of an accepted call in one transaction (with its
    // history row). A database error ends
    // the run with the failure text and the error (the row stays checked):
    // Stop. Otherwise ItemDone, or Stop when a cancel came meanwhile (the
    // answer of a cancelled run ends it).
    Step applyAccepted(const std::function<void()> &writeBack);
    // Records an accepted change of `item` in the sync history when it is on;
    // called inside the write-back, so it shares its transaction. Throws DbError.
    void recordChange(const WorkItem &item, HistoryField field, const QString &oldValue, const QString &newValue);
    // The change a call for `item` attempts (field, old and new value), for
    // the history of refused calls; false records nothing.
    virtual bool attemptedChange([[maybe_unused]] const WorkItem &item, [[maybe_unused]] HistoryEntry &entry) const
    {
        return false;
    }
    void onRefused(const WorkItem &item, const QString &error) override;

    // The closing steps of a completed run: NM 2, caption, quota, hide the
    // panel, reload the view. False (and nothing but the panel hidden) when
    // the run was cancelled: its last answer came after the cancel's reload.
    bool completeRun(const QString &caption);

    std::optional<WorkItem> currentItem() override;
    int remainingCount() const override;
    bool ignoreErrors() const override { return m_view.ignoreErrors(); }
    void onEnded(EndReason reason) override { m_lastEnd = reason; }

private:
    Database &m_db;
    MatchedViewAccess &m_view;
    const PlanHooks &m_plan;
    int m_total = 0;
    QString m_startTime;
    std::optional<EndReason> m_lastEnd;
    QSet<qint64> m_passed;    // checked rows this run leaves alone (by Uniqid)
    bool m_historyOn = false; // read at each start
    HistoryWriter m_history;
};

} // namespace yq
