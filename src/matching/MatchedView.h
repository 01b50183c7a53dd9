#pragma once

// One reload of the matched target view, without a window: the duplicate key
// check, the unique-key scratch tables, the query and the loading of its rows,
// then the totals line. The window disables its controls and shows progress
// panel 2 around it, and refuses the reload while a panel is showing.
//
// The window reads off its own thread (setReadsOffThread): the statements run
// on a worker thread over a connection of their own to the same file (WAL lets
// it read the last committed rows and fill the scratch tables while the
// window's connection stays idle), and the caller's thread runs its event loop
// until the worker is done. Everything that talks to the user, the parameters
// and the diagnostic pane stays on the caller's thread. reload() returns when
// the reload is over either way.

#include "matching/MatchQuery.h"
#include "matching/MatchedRows.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

struct sqlite3;

namespace yq {

class Database;
class Prompter;

enum class ReloadStatus {
    Shown,                // the rows are loaded
    TooManyDuplicateKeys, // warned; the list is empty
    BadFormula,           // a formula value its box cannot hold; warned, the list is empty
    Failed,               // a statement failed and was reported; the list is empty
    Cancelled,            // stopped by cancel(); nothing told, the list is empty
};

struct ReloadOutcome {
    ReloadStatus status = ReloadStatus::Shown;
    // The line under the list; empty when the reload stopped early.
    QString totalsLine;
};

class MatchedView
{
public:
    // Captions of progress panel 2 while the reload runs.
    using CaptionSink = std::function<void(const QString &)>;

    MatchedView(Database &db, Prompter &prompter);
    ~MatchedView();
    MatchedView(const MatchedView &) = delete;
    MatchedView &operator=(const MatchedView &) = delete;

    // Rebuilds rows from the database. Statements go to the diagnostic pane
    // before they run. On success writes the unique-key option into
    // parameter 200 (and the data module's copy). Captions, messages and the
    // pane are served on the caller's thread.
    ReloadOutcome reload(const MatchSettings &settings, MatchedRows &rows, const CaptionSink &caption = {});

    // Off (the default): the statements run on the caller's thread and
    // connection. On: a database file is read on a worker thread while the
    // caller's event loop runs; an in-memory database, or a connection inside
    // a transaction (whose rows another connection cannot see), is still read
    // here.
    void setReadsOffThread(bool on) { m_offThread = on; }
    // True while a reload's statements run on the worker.
    bool isReadingOffThread() const { return m_onWorker; }
    // Stops the running reload at its next step (ReloadStatus::Cancelled); a
    // statement in progress is interrupted. Called on the caller's thread,
    // from an event the reload's loop delivers.
    void cancel();
    // Test seam: runs on the worker thread with its connection before the
    // first statement.
    void setWorkerHook(std::function<void(sqlite3 *)> hook) { m_workerHook = std::move(hook); }

    // The statements of the last reload, as shown in the diagnostic pane.
    const QStringList &lastStatements() const { return m_statements; }

private:
    enum class StepsEnd { Loaded, TooManyDuplicateKeys, Cancelled };
    struct Steps;
    StepsEnd runSteps(Database &db, const MatchSettings &settings, MatchedRows &rows, const Steps &steps) const;
    std::unique_ptr<Database> openReader() const;
    StepsEnd runOnWorker(std::unique_ptr<Database> reader, const MatchSettings &settings, MatchedRows &rows,
                         const CaptionSink &caption);
    void note(const QString &diagnosticText);

    Database &m_db;
    Prompter &m_prompter;
    QStringList m_statements;
    bool m_offThread = false;
    bool m_onWorker = false;
    std::atomic<bool> m_cancel{false};
    // The worker's connection while it runs, for sqlite3_interrupt.
    std::mutex m_readerMutex;
    sqlite3 *m_reader = nullptr;
    std::function<void(sqlite3 *)> m_workerHook;
};

// Number of key values shared by several target rows, up to limit + 1.
int CountDuplicateKeys(Database &db, const MatchSettings &settings);
// Refills TB_Source_Tmp and TB_Object_Tmp.
void FillUniqueKeyTables(Database &db, const MatchSettings &settings);
// Runs the reload query into rows (cleared first).
void LoadMatchedRows(Database &db, const MatchSettings &settings, MatchedRows &rows,
                     const std::function<void(int)> &progress = {});

// " 当前显示共 N 项", or with the "显示所有" filter
// " 共 N 项,其中有库存差异宝贝 D 项,无库存差异宝贝 N-D 项".
QString TotalsLine(const MatchedRows &rows, DisplayFilter filter);
// "目标店铺更新时间:" + parameter 2.
QString TargetUpdateLabel(Database &db);

} // namespace yq
