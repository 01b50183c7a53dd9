#include "matching/MatchedView.h"

#include "store/DataModule.h"
#include "store/Database.h"
#include "store/Diagnostics.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Prompter.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace yq {

namespace {

// How long a connection of the reload waits for the other one's write lock.
constexpr int kReaderBusyTimeoutMs = 10000;
// Program steps of the worker's statements between two looks at the cancel flag.
constexpr int kCancelCheckSteps = 1000;

// Appends a value so that two values land on the same bytes exactly when
// NOCASE calls them equal: same length, and the same bytes with ASCII
// letters folded up to the first NUL (NOCASE stops comparing there).
// NULL is a value of its own, as in a GROUP BY.
void appendNocaseValue(std::string &out, sqlite3_stmt *st, int column)
{
    if (sqlite3_column_type(st, column) == SQLITE_NULL) {
        out += 'n';
        return;
    }
    const auto *text = sqlite3_column_text(st, column);
    const int length = sqlite3_column_bytes(st, column);
    out += 't';
    out.append(reinterpret_cast<const char *>(&length), sizeof length);
    for (int i = 0; i < length; ++i) {
        const unsigned char c = text[i];
        out += char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        if (c == 0)
            break;
    }
}

} // namespace

int CountDuplicateKeys(Database &db, const MatchSettings &settings)
{
    // Grouped here, in one pass over the rows and a sort of fixed-size
    // entries: a GROUP BY on the joined key text sorts a temporary b-tree,
    // and the key indexes cannot serve it ("A"+"BC" and "AB"+"C" are one
    // joined key).
    Statement st = DuplicateKeySql(settings).prepare(db);
    sqlite3_stmt *handle = st.handle();
    const int columns = sqlite3_column_count(handle);
    struct Entry {
        size_t hash;
        size_t offset;
        quint32 length;
    };
    std::string keys;
    std::vector<Entry> entries;
    std::string key;
    int rc;
    while ((rc = sqlite3_step(handle)) == SQLITE_ROW) {
        key.clear();
        for (int c = 0; c < columns; ++c)
            appendNocaseValue(key, handle, c);
        entries.push_back({std::hash<std::string_view>()(key), keys.size(), quint32(key.size())});
        keys += key;
    }
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(handle))));
    const auto text = [&](const Entry &e) { return std::string_view(keys.data() + e.offset, e.length); };
    std::sort(entries.begin(), entries.end(),
              [&](const Entry &x, const Entry &y) { return x.hash != y.hash ? x.hash < y.hash : text(x) < text(y); });
    int duplicated = 0;
    for (size_t i = 0; i < entries.size();) {
        size_t j = i + 1;
        while (j < entries.size() && entries[j].hash == entries[i].hash && text(entries[j]) == text(entries[i]))
            ++j;
        if (j - i > 1 && ++duplicated > kDuplicateKeyLimit)
            break;
        i = j;
    }
    return duplicated;
}

void FillUniqueKeyTables(Database &db, const MatchSettings &settings)
{
    Transaction tx(db);
    for (const SqlText &statement : UniqueKeySql(settings))
        statement.prepare(db).exec();
    tx.commit();
}

void LoadMatchedRows(Database &db, const MatchSettings &settings, MatchedRows &rows,
                     const std::function<void(int)> &progress)
{
    rows.clear();
    Statement st = MatchedViewSql(settings).prepare(db);
    auto report = [](void *context, int read) { (*static_cast<const std::function<void(int)> *>(context))(read); };
    rows.appendFrom(st.handle(), CheckedRule(settings), progress ? +report : nullptr,
                    const_cast<std::function<void(int)> *>(&progress));
}

QString TotalsLine(const MatchedRows &rows, DisplayFilter filter)
{
    const int n = rows.rowCount();
    if (filter != DisplayFilter::All)
        return QStringLiteral(" 当前显示共 %1 项").arg(n);
    const int d = rows.quantityDifferenceCount();
    return QStringLiteral(" 共 %1 项,其中有库存差异宝贝 %2 项,无库存差异宝贝 %3 项").arg(n).arg(d).arg(n - d);
}

QString TargetUpdateLabel(Database &db)
{
    return QStringLiteral("目标店铺更新时间:") + GetParameter(db, nm::LastTargetRun);
}

MatchedView::MatchedView(Database &db, Prompter &prompter)
    : m_db(db)
    , m_prompter(prompter)
{
}

// reload() joins its worker before it returns, so none outlives this object.
MatchedView::~MatchedView() = default;

// What the statements tell while they run: the text each one shows in the
// diagnostic pane before it runs, and panel 2's captions.
struct MatchedView::Steps {
    std::function<void(const QString &)> note;
    std::function<void(const QString &)> caption;
};

void MatchedView::note(const QString &diagnosticText)
{
    m_statements << diagnosticText;
    if (Diagnostics::instance().active())
        Diagnostics::instance().append(diagnosticText);
}

void MatchedView::cancel()
{
    m_cancel = true;
    std::lock_guard lock(m_readerMutex);
    if (m_reader)
        sqlite3_interrupt(m_reader);
}

MatchedView::StepsEnd MatchedView::runSteps(Database &db, const MatchSettings &settings, MatchedRows &rows,
                                            const Steps &steps) const
{
    if (m_cancel)
        return StepsEnd::Cancelled;
    if (RunsDuplicateKeyCheck(settings)) {
        steps.caption(QStringLiteral("读取数据中...(检查关联值)"));
        steps.note(DuplicateKeySql(settings).diagnosticText());
        if (CountDuplicateKeys(db, settings) > kDuplicateKeyLimit)
            return StepsEnd::TooManyDuplicateKeys;
        if (m_cancel)
            return StepsEnd::Cancelled;
    }
    if (settings.uniqueKeysOnly) {
        for (const SqlText &statement : UniqueKeySql(settings))
            steps.note(statement.diagnosticText());
        FillUniqueKeyTables(db, settings);
        if (m_cancel)
            return StepsEnd::Cancelled;
    }
    steps.caption(QStringLiteral("读取数据中..."));
    steps.note(MatchedViewSql(settings).diagnosticText());
    LoadMatchedRows(db, settings, rows,
                    [&](int read) { steps.caption(QStringLiteral("读取数据中...(%1)").arg(read)); });
    return StepsEnd::Loaded;
}

std::unique_ptr<Database> MatchedView::openReader() const
{
    if (!m_offThread || !QCoreApplication::instance())
        return nullptr;
    const char *file = sqlite3_db_filename(m_db.handle(), "main");
    if (!file || !*file)
        return nullptr;
    // Rows written in an open transaction are visible to this connection
    // only, and its write lock would hold up the scratch tables.
    if (!sqlite3_get_autocommit(m_db.handle()))
        return nullptr;
    try {
        std::unique_ptr<Database> reader = Database::open(QString::fromUtf8(file));
        sqlite3_busy_timeout(reader->handle(), kReaderBusyTimeoutMs);
        return reader;
    } catch (const DbError &) {
        // Read on this connection then, which reports what is wrong itself.
        return nullptr;
    }
}

MatchedView::StepsEnd MatchedView::runOnWorker(std::unique_ptr<Database> reader, const MatchSettings &settings,
                                               MatchedRows &rows, const CaptionSink &caption)
{
    // The worker's reports are queued to this object, so they run on this
    // thread in the order sent, the last one ending the loop.
    QObject receiver;
    QEventLoop loop;
    bool finished = false;
    StepsEnd end = StepsEnd::Cancelled;
    std::exception_ptr failure;
    const auto post = [&receiver](std::function<void()> report) {
        QMetaObject::invokeMethod(&receiver, std::move(report), Qt::QueuedConnection);
    };
    const Steps steps{[this, post](const QString &text) { post([this, text] { note(text); }); },
                      [post, &caption](const QString &text) {
                          post([&caption, text] {
                              if (caption)
                                  caption(text);
                          });
                      }};
    // Once cancel() is called a statement of the worker gives way within a
    // thousand steps of its program, however long the statement runs.
    sqlite3_progress_handler(
        reader->handle(), kCancelCheckSteps,
        [](void *flag) { return static_cast<std::atomic<bool> *>(flag)->load(std::memory_order_relaxed) ? 1 : 0; },
        &m_cancel);
    // The worker may fill the scratch tables: a write of this connection
    // meanwhile (an answer still in flight) waits for it instead of failing.
    const bool writes = settings.uniqueKeysOnly;
    if (writes)
        sqlite3_busy_timeout(m_db.handle(), kReaderBusyTimeoutMs);
    {
        std::lock_guard lock(m_readerMutex);
        m_reader = reader->handle();
    }
    m_onWorker = true;
    Database &db = *reader;
    std::thread worker([&, settings] {
        try {
            if (m_workerHook)
                m_workerHook(db.handle());
            end = runSteps(db, settings, rows, steps);
        } catch (...) {
            // Rethrown on the caller's thread, as if it had run there.
            failure = std::current_exception();
        }
        post([&] {
            finished = true;
            loop.quit();
        });
    });
    loop.exec();
    // The loop ends early only when the application quits: stop the worker.
    if (!finished)
        cancel();
    worker.join();
    {
        std::lock_guard lock(m_readerMutex);
        m_reader = nullptr;
    }
    reader.reset();
    if (writes)
        sqlite3_busy_timeout(m_db.handle(), 0);
    m_onWorker = false;
    // Reports the loop did not get to still reach the pane.
    QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
    if (failure)
        std::rethrow_exception(failure);
    return end;
}

ReloadOutcome MatchedView::reload(const MatchSettings &settings, MatchedRows &rows, const CaptionSink &caption)
{
    m_statements.clear();
    m_cancel = false;
    rows.clear();
    ReloadOutcome outcome;
    if (AppliesFormula(settings)) {
        // New values from a number the formula boxes cannot show are never
        // offered for upload.
        const QStringList problems = FormulaProblems(settings.formula);
        if (!problems.isEmpty()) {
            m_prompter.warn(QStringLiteral("自定义公式有误,列表未载入:\r\n") + problems.join(QStringLiteral("\r\n")),
                            QStringLiteral("提示"));
            outcome.status = ReloadStatus::BadFormula;
            return outcome;
        }
    }
    try {
        std::unique_ptr<Database> reader = openReader();
        const StepsEnd end = reader ? runOnWorker(std::move(reader), settings, rows, caption)
                                    : runSteps(m_db, settings, rows,
                                               {[this](const QString &text) { note(text); },
                                                [&caption](const QString &text) {
                                                    if (caption)
                                                        caption(text);
                                                }});
        // A cancel that came after the last row still leaves the list empty.
        if (end == StepsEnd::Cancelled || m_cancel) {
            rows.clear();
            outcome.status = ReloadStatus::Cancelled;
            return outcome;
        }
        if (end == StepsEnd::TooManyDuplicateKeys) {
            m_prompter.warn(kDuplicateKeyWarning, QStringLiteral("提示"));
            outcome.status = ReloadStatus::TooManyDuplicateKeys;
            return outcome;
        }
        outcome.totalsLine = TotalsLine(rows, settings.filter);
        const int option = settings.uniqueKeysOnly ? 1 : 0;
        SetParameter(m_db, nm::HideNonUnique, QString::number(option));
        DataModule::instance().setHideNonUniqueOption(option);
    } catch (const DbError &e) {
        rows.clear();
        outcome.totalsLine.clear();
        // An interrupted statement is the cancel's doing, not a fault.
        if (m_cancel) {
            outcome.status = ReloadStatus::Cancelled;
            return outcome;
        }
        m_prompter.error(e.text(), QStringLiteral("错误"));
        outcome.status = ReloadStatus::Failed;
    }
    return outcome;
}

} // namespace yq
