#pragma once

// Databases for tests: the full schema, migrated, in memory or in a file, and
// a query's rows as text.

#include "store/Database.h"
#include "store/Schema.h"

#include <QStringList>

#include <memory>

namespace yq::test {

// In memory when `path` is empty.
inline std::unique_ptr<Database> migratedDb(const QString &path = QString())
{
    auto db = path.isEmpty() ? Database::openMemory() : Database::open(path);
    CreateBaseTables(*db);
    RunMigration(*db);
    return db;
}

// Rows of a query, cells joined by "|".
inline QStringList rowsOf(Database &db, const QString &sql)
{
    QStringList out;
    auto st = db.prepare(sql);
    while (st.step()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i)
            cells << st.text(i);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace yq::test
