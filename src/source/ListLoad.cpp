#include "source/ListLoad.h"

#include <QEventLoop>
#include <QTimer>

#include <sqlite3.h>

#include <atomic>
#include <exception>
#include <thread>

namespace yq {

namespace {

// A reader on the same file, or null when the statements must run on `db`:
// an in-memory database, or rows an open transaction has not committed yet.
std::unique_ptr<Database> openReader(Database &db)
{
    if (!QCoreApplication::instance() || !sqlite3_get_autocommit(db.handle()))
        return nullptr;
    const char *file = sqlite3_db_filename(db.handle(), "main");
    if (!file || !*file)
        return nullptr;
    try {
        return Database::open(QString::fromUtf8(file));
    } catch (const DbError &) {
        return nullptr; // read on `db` then, which says what is wrong itself
    }
}

// Program steps of a reader's statement between two turns (a few
// microseconds): a turn looks at the clock, the events run at their pace.
constexpr int kStepsPerTurn = 2000;

} // namespace

ListRead::ListRead(Database &db, const ListSelect &select, const std::function<bool()> &stopped)
{
    m_reader = openReader(db);
    if (!m_reader) {
        open(db, select);
        return;
    }
    // The statements run on the worker while this thread waits in a loop of
    // its own, looking at `stopped` at the events' pace.
    Database &reader = *m_reader;
    QEventLoop loop;
    QObject receiver;
    bool finished = false;
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            open(reader, select);
        } catch (...) {
            failure = std::current_exception(); // rethrown on this thread
        }
        QMetaObject::invokeMethod(
            &receiver,
            [&] {
                finished = true;
                loop.quit();
            },
            Qt::QueuedConnection);
    });
    const auto interrupt = [&] {
        stop = true;
        sqlite3_interrupt(reader.handle());
    };
    QTimer look;
    look.setInterval(int(PassPaces::current().eventsMs));
    QObject::connect(&look, &QTimer::timeout, &receiver, [&] {
        if (!stop && stopped())
            interrupt();
    });
    look.start();
    loop.exec();
    look.stop();
    // The loop ends early only when the application quits.
    if (!finished)
        interrupt();
    worker.join();
    if (stop) {
        m_statement.reset();
        m_cancelled = true;
        return;
    }
    if (failure)
        std::rethrow_exception(failure);
}

bool ListRead::step(const std::function<bool()> &turn)
{
    if (!m_reader)
        return m_hasRow = m_statement->step();
    if (m_turn != &turn) {
        m_turn = &turn;
        sqlite3_progress_handler(
            m_reader->handle(), kStepsPerTurn,
            [](void *context) {
                auto *read = static_cast<ListRead *>(context);
                if (!read->m_turnStopped && !(*read->m_turn)())
                    read->m_turnStopped = true;
                return read->m_turnStopped ? 1 : 0;
            },
            this);
    }
    try {
        m_hasRow = m_statement->step();
    } catch (const DbError &) {
        if (!m_turnStopped)
            throw;
        m_cancelled = true;
        m_hasRow = false;
    }
    return m_hasRow;
}

ListRead::~ListRead()
{
    if (m_reader)
        sqlite3_progress_handler(m_reader->handle(), 0, nullptr, nullptr);
    // The statement goes before its connection.
    m_statement.reset();
}

void ListRead::open(Database &db, const ListSelect &select)
{
    // One snapshot for the counts and the rows (a reader's own transaction).
    if (m_reader)
        db.exec(QStringLiteral("begin"));
    Statement count = db.prepare(QStringLiteral("select count(*)") + select.from);
    for (int i = 0; i < select.binds.size(); ++i)
        count.bind(i + 1, select.binds[i]);
    m_total = count.step() ? count.integer(0) : 0;
    for (const QString &sql : select.counts) {
        Statement st = db.prepare(sql);
        QList<qint64> values;
        if (st.step())
            for (int c = 0; c < st.columnCount(); ++c)
                values << st.int64(c);
        m_counts << values;
    }
    m_statement.emplace(db.prepare(QStringLiteral("select ") + select.columns + select.from + select.order));
    for (int i = 0; i < select.binds.size(); ++i)
        m_statement->bind(i + 1, select.binds[i]);
    m_hasRow = m_statement->step();
}

} // namespace yq
