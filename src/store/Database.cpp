/*
 * Wraps the SQLite C API in owning objects and turns failures to open, prepare, bind, step or
 * execute into DbError. Database owns the connection, Statement one prepared statement, and
 * Transaction a span that rolls back unless committed. A statement is prepared, bound by indexes
 * from 1, stepped, and read by columns from 0 while step() has returned true. Each Statement keeps
 * a pointer to its Database, which must therefore outlive it.
 */
#include "store/Database.h"

#include <sqlite3.h>

#include <QFile>

namespace yq {

DbError::DbError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Database &db, const QString &sql)
    : m_db(&db)
{
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        // The message is copied first, since later calls on the connection may replace it.
        const QString message = db.lastErrorText();
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw DbError(message);
    }
}

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement &&other) noexcept
    : m_db(other.m_db)
    , m_stmt(other.m_stmt)
{
    // The moved-from object keeps a null handle, which its destructor skips, so the statement is
    // finalized once.
    other.m_stmt = nullptr;
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        // Overwriting the old handle would leak its statement; the self-assignment test above
        // keeps the object from finalizing the one it is to keep.
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK)
        throw DbError(m_db->lastErrorText());
}

Statement &Statement::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is gone once this function
    // returns.
    check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

Statement &Statement::bind(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

Statement &Statement::bind(int index, const QVariant &value)
{
    if (value.isNull())
        return bindNull(index);
    // Picks the storage class from the variant's type: true is bound as the integer 1, 2.5 as a
    // real, and types not listed, dates for instance, as their text.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return bind(index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return bind(index, value.toDouble());
    default: return bind(index, value.toString());
    }
}

Statement &Statement::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index));
    return *this;
}

int Statement::parameterIndex(const char *name) const
{
    // The name includes its prefix, as in ":id"; SQLite answers 0 when the statement has no such
    // parameter.
    return sqlite3_bind_parameter_index(m_stmt, name);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString message = m_db->lastErrorText();
    // Resetting lets the statement be bound and run again after the failure.
    sqlite3_reset(m_stmt);
    throw DbError(message);
}

int Statement::exec()
{
    // Runs to the end and discards any rows. The count is that of the latest insert, update or
    // delete on the connection, so after another kind of statement it still tells the earlier
    // one's.
    while (step()) {}
    const int changed = sqlite3_changes(m_db->handle());
    sqlite3_reset(m_stmt);
    return changed;
}

void Statement::reset()
{
    // Bound values survive a reset; clearBindings() is what sets them back to null.
    sqlite3_reset(m_stmt);
}

void Statement::clearBindings()
{
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

bool Statement::isNull(int column) const
{
    // Ask this before text() or a number reader: SQLite leaves the type undefined once a read has
    // converted the value. It matters because int64() gives 0 for a NULL too.
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 Statement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QString Statement::text(int column) const
{
    // The text is fetched before its length, as this call may convert the value and change the
    // byte count.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    if (!data)
        return QString();
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

QVariant Statement::value(int column) const
{
    // The type of this row's value decides, not the column's declared one, so a column can give a
    // number in one row and text in the next.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER: return QVariant(int64(column));
    case SQLITE_FLOAT: return QVariant(real(column));
    case SQLITE_NULL: return QVariant();
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default: return QVariant(text(column));
    }
}

int Statement::columnIndex(const QString &name) const
{
    const int n = columnCount();
    for (int i = 0; i < n; ++i) {
        // The first match wins: with columns "id" and "ID", either name gives 0.
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// ----------------------------------------------------------------- Database

Database::Database(sqlite3 *db, QString path)
    : m_db(db)
    , m_path(std::move(path))
{
}

Database::~Database()
{
    // The v2 close waits for statements not yet finalized, where the plain one would refuse and
    // leave the connection open.
    if (m_db)
        sqlite3_close_v2(m_db);
}

std::unique_ptr<Database> Database::open(const QString &path)
{
    sqlite3 *handle = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // NOMUTEX drops SQLite's own locking of the connection, so two threads must not use it at the
    // same time.
    const int rc = sqlite3_open_v2(name.constData(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and has to be
        // closed; without one, the text comes from the result code.
        const QString message =
            handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        throw DbError(message + QStringLiteral(": ") + path);
    }
    std::unique_ptr<Database> db(new Database(handle, path));
    // One writer, one process: WAL keeps readers of the window cheap while a
    // chain stores answers, and NORMAL sync is crash-safe under WAL.
    db->exec(QStringLiteral("pragma journal_mode=WAL; pragma synchronous=NORMAL; pragma foreign_keys=OFF;"));
    return db;
}

std::unique_ptr<Database> Database::openMemory()
{
    // Each call makes a separate empty database that vanishes with its connection.
    sqlite3 *handle = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(handle);
        throw DbError(QString::fromUtf8(sqlite3_errstr(rc)));
    }
    return std::unique_ptr<Database>(new Database(handle, QStringLiteral(":memory:")));
}

QString Database::lastErrorText() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

void Database::exec(const QString &sql)
{
    char *error = nullptr;
    // The text may hold several statements. They run in order up to the first failure, and those
    // already done stay in effect unless a Transaction surrounds the call.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : lastErrorText();
        sqlite3_free(error);
        throw DbError(message);
    }
}

QVariant Database::scalar(const QString &sql)
{
    // No row and a NULL value both come back as an invalid QVariant, so a caller cannot tell them
    // apart.
    Statement st(*this, sql);
    if (!st.step())
        return QVariant();
    return st.value(0);
}

qint64 Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Database::changes() const
{
    return sqlite3_changes(m_db);
}

bool Database::tableExists(const QString &table)
{
    Statement st(*this, QStringLiteral("select 1 from sqlite_master where type='table' and name=?1 collate nocase"));
    st.bind(1, table);
    return st.step();
}

bool Database::columnExists(const QString &table, const QString &column)
{
    Statement st(*this, QStringLiteral("select 1 from pragma_table_info(?1) where name=?2 collate nocase"));
    st.bind(1, table).bind(2, column);
    return st.step();
}

bool Database::indexExists(const QString &index)
{
    Statement st(*this, QStringLiteral("select 1 from sqlite_master where type='index' and name=?1 collate nocase"));
    st.bind(1, index);
    return st.step();
}

int Database::traceCallback(unsigned type, void *context, void *p, void *)
{
    auto *self = static_cast<Database *>(context);
    if (type == SQLITE_TRACE_STMT && self->m_observer) {
        auto *stmt = static_cast<sqlite3_stmt *>(p);
        // This is the text as prepared, with placeholders such as ?1 in place of the bound values.
        const char *sql = sqlite3_sql(stmt);
        if (sql)
            self->m_observer(QString::fromUtf8(sql));
    }
    return 0;
}

void Database::setStatementObserver(std::function<void(const QString &)> observer)
{
    m_observer = std::move(observer);
    // SQLite keeps the this pointer as the callback's context; an empty observer switches tracing
    // off.
    if (m_observer)
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &Database::traceCallback, this);
    else
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

// -------------------------------------------------------------- Transaction

Transaction::Transaction(Database &db)
    : m_db(db)
{
    // "immediate" takes the write lock now rather than at the first write. SQLite does not nest
    // "begin", so a second Transaction on the same connection throws here.
    m_db.exec(QStringLiteral("begin immediate"));
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            m_db.exec(QStringLiteral("rollback"));
        } catch (const DbError &) {
            // Nothing sensible to do while unwinding; SQLite has already
            // rolled back when the error that got us here was fatal.
        }
    }
}

void Transaction::commit()
{
    m_db.exec(QStringLiteral("commit"));
    // Reached only when the commit succeeded; if it throws, m_open stays true and the destructor
    // rolls back.
    m_open = false;
}

} // namespace yq
