#pragma once

// The one connection to the local database, and the few things every caller
// needs on top of the SQLite C API: prepared statements with typed binds, row
// iteration and transactions. Errors are thrown as DbError with SQLite's text.

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace yq {

class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message);
    QString text() const { return QString::fromUtf8(what()); }
};

class Database;

class Statement
{
public:
    Statement(Database &db, const QString &sql);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Parameters are numbered from 1, as in SQLite.
    Statement &bind(int index, const QString &value);
    Statement &bind(int index, const char *value) { return bind(index, QString::fromUtf8(value)); }
    Statement &bind(int index, qint64 value);
    Statement &bind(int index, int value) { return bind(index, static_cast<qint64>(value)); }
    Statement &bind(int index, double value);
    Statement &bind(int index, const QVariant &value);
    Statement &bindNull(int index);
    int parameterIndex(const char *name) const;

    // Binds every argument in order, starting at parameter 1.
    template<typename... Args> Statement &bindAll(const Args &...args)
    {
        int i = 1;
        (bind(i++, args), ...);
        return *this;
    }

    // Advances to the next row; false when the statement is done.
    bool step();
    // Runs the statement to its end and returns the number of changed rows.
    int exec();
    // Makes the statement ready to run again; bindings stay unless cleared.
    void reset();
    void clearBindings();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    int integer(int column) const { return static_cast<int>(int64(column)); }
    double real(int column) const;
    QString text(int column) const;
    QVariant value(int column) const;
    // Column of the current row by name (case-insensitive); -1 when absent.
    int columnIndex(const QString &name) const;

    sqlite3_stmt *handle() const { return m_stmt; }

private:
    void check(int rc) const;

    Database *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

class Database
{
public:
    // Opens (creating when missing) the database file. Throws DbError.
    static std::unique_ptr<Database> open(const QString &path);
    // A private in-memory database, for tests and scratch work.
    static std::unique_ptr<Database> openMemory();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Runs one or more statements that take no parameters.
    void exec(const QString &sql);
    Statement prepare(const QString &sql) { return Statement(*this, sql); }
    // First column of the first row, or a null QVariant when there is none.
    QVariant scalar(const QString &sql);

    qint64 lastInsertRowId() const;
    int changes() const;

    // Catalogue probes; names are always program literals.
    bool tableExists(const QString &table);
    bool columnExists(const QString &table, const QString &column);
    bool indexExists(const QString &index);

    // Called with the text of every statement run on this connection (schema
    // probes included); used by the diagnostic pane and by tests that check
    // what a step really ran.
    void setStatementObserver(std::function<void(const QString &)> observer);

    QString path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }
    QString lastErrorText() const;

private:
    Database(sqlite3 *db, QString path);
    static int traceCallback(unsigned type, void *context, void *p, void *x);

    sqlite3 *m_db = nullptr;
    QString m_path;
    std::function<void(const QString &)> m_observer;
};

// Rolls back unless commit() was called.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &m_db;
    bool m_open = true;
};

} // namespace yq
