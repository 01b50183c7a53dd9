/*
 * Gives a test its own database file in a temporary directory and writes rows straight into it
 * with bound SQL, so the code under test finds them as stored data. Source, stock list and target
 * rows share one Row shape, which lets a test put equal keys on several sides.
 */
#pragma once

// A fresh database with the full schema and helpers to add source, stock
// list, target and URL list rows, for the check tool tests.

#include "store/Database.h"
#include "store/Schema.h"
#include "ScriptedPrompter.h"

#include "TempDataDir.h"

#include <memory>

namespace yq::test {

// Tests fill this by position, so changing the order of the fields would silently move values into
// other columns.
struct Row {
    QString outerId;
    QString color;
    QString sku;
    QString skuOuterId;
    QString oldcode;
};

class ToolsFixture
{
public:
    ToolsFixture()
    {
        // The tables have to exist before the migration runs on them.
        db = Database::open(dir.filePath(QStringLiteral("TBData.db")));
        CreateBaseTables(*db);
        RunMigration(*db);
    }

    void addSource(const Row &r)
    {
        db->prepare(QStringLiteral("insert into TB_Source (outer_id, color, sku, outer_id_sku, oldcode) "
                                   "values (?,?,?,?,?)"))
            .bindAll(r.outerId, r.color, r.sku, r.skuOuterId, r.oldcode)
            .exec();
    }
    void addStock(const Row &r)
    {
        db->prepare(QStringLiteral("insert into TB_Source_Stock (outer_id, color, sku, outer_id_sku, oldcode) "
                                   "values (?,?,?,?,?)"))
            .bindAll(r.outerId, r.color, r.sku, r.skuOuterId, r.oldcode)
            .exec();
    }
    // num_iid and sku_id are the same for each row added here, so rows are told apart by the other
    // columns or by the returned row id.
    qint64 addTarget(const Row &r, const QString &user = QStringLiteral("shop1"),
                     const QString &title = QStringLiteral("宝贝"), const QString &status = QStringLiteral("onsale"),
                     qint64 num = 1, double price = 10)
    {
        db->prepare(
              QStringLiteral("insert into TB_Object (UserID, title, outer_id, color, sku, outer_id_sku, oldcode, "
                             "approve_status, num, price, num_iid, sku_id) values (?,?,?,?,?,?,?,?,?,?,'100','200')"))
            .bindAll(user, title, r.outerId, r.color, r.sku, r.skuOuterId, r.oldcode, status, num, price)
            .exec();
        return db->lastInsertRowId();
    }
    // Tag 1 marks a target list entry.
    void addUrl(const QString &outerId, const QString &numIid, int tag)
    {
        db->prepare(QStringLiteral("insert into TB_URL (outer_id, num_iid, Tag) values (?,?,?)"))
            .bindAll(outerId, numIid, tag)
            .exec();
    }
    qint64 targetCount() { return db->scalar(QStringLiteral("select count(*) from TB_Object")).toLongLong(); }

    // Declared before db, so db is destroyed first and the directory object outlives the database
    // in it.
    TempDataDir dir;
    std::unique_ptr<Database> db;
    ScriptedPrompter prompter;
};

} // namespace yq::test
