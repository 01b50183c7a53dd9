/*
 * Opens an in-memory database, fills its target, source, stock and price tables through short
 * insert helpers, and loads the matched list from them. A test adds its rows and adjusts settings
 * first, then calls reload(), which leaves the list in rows for the test to inspect or pass on.
 * The one prompter serves both the reload and the commands a test runs afterwards, so its record
 * of messages covers both.
 */
#pragma once

// A fresh database with the full schema and helpers to add target and source
// rows, for the matching tests.

#include "matching/MatchedView.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "ScriptedPrompter.h"

#include "TempDataDir.h"

#include <memory>

namespace yq::test {

// One record describes a target, source or stock row alike, and each helper binds the fields its
// table has: addStock() leaves out price.
struct Sku {
    QString outerId;
    QString color;
    QString sku;
    QString skuOuterId;
    QString oldcode;
    qint64 num = 0;
    double price = 0;
};

class MatchingFixture
{
public:
    MatchingFixture()
    {
        db = Database::openMemory();
        CreateBaseTables(*db);
        RunMigration(*db);
        settings.account = QStringLiteral("shop1");
    }

    qint64 addTarget(const Sku &s, const QString &user = QStringLiteral("shop1"), bool bcheck = false,
                     const QString &title = QStringLiteral("宝贝"))
    {
        // Values bind by position, so their order must follow the column list. The literals give
        // all target rows the same num_iid 100 and sku_id 200.
        auto st = db->prepare(QStringLiteral(
            "insert into TB_Object (UserID, title, outer_id, color, sku, outer_id_sku, oldcode, num, price, bcheck, "
            "approve_status, num_iid, sku_id) values (?,?,?,?,?,?,?,?,?,?,'onsale','100','200')"));
        st.bindAll(user, title, s.outerId, s.color, s.sku, s.skuOuterId, s.oldcode, s.num, s.price, bcheck ? 1 : 0);
        st.exec();
        return db->lastInsertRowId();
    }

    void addSource(const Sku &s, const QString &status = QStringLiteral("onsale"))
    {
        auto st = db->prepare(QStringLiteral(
            "insert into TB_Source (outer_id, color, sku, outer_id_sku, oldcode, num, price, approve_status) "
            "values (?,?,?,?,?,?,?,?)"));
        st.bindAll(s.outerId, s.color, s.sku, s.skuOuterId, s.oldcode, s.num, s.price, status);
        st.exec();
    }

    void addStock(const Sku &s)
    {
        auto st = db->prepare(QStringLiteral(
            "insert into TB_Source_Stock (outer_id, color, sku, outer_id_sku, oldcode, num) values (?,?,?,?,?,?)"));
        st.bindAll(s.outerId, s.color, s.sku, s.skuOuterId, s.oldcode, s.num);
        st.exec();
    }

    void addPrice(const QString &key, double price)
    {
        db->prepare(QStringLiteral("insert into TB_Source_Price (outer_id, Price) values (?,?)"))
            .bindAll(key, price)
            .exec();
    }

    ReloadOutcome reload()
    {
        // The view lasts for this call alone; what it loads stays in rows, which outlives it.
        MatchedView view(*db, prompter);
        return view.reload(settings, rows);
    }

    // Column texts of one row, caption first.
    QStringList rowTexts(int row) const
    {
        QStringList texts;
        for (int c = 0; c < MatchedRows::ColumnCount; ++c)
            texts << rows.text(row, c);
        return texts;
    }

    // Declared first, so it is destroyed last, after db has closed.
    TempDataDir dataDir;
    std::unique_ptr<Database> db;
    ScriptedPrompter prompter;
    MatchSettings settings;
    MatchedRows rows;
};

} // namespace yq::test
