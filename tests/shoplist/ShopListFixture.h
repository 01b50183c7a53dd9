#pragma once

// A migrated database, a scripted prompter and the local marketplace with the
// shop domains and item hosts pointed at it.

#include "Marketplace.h"
#include "ShopPages.h"
#include "TempDataDir.h"

#include "api/ApiConfig.h"
#include "source/ItemPageReader.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/ScriptedPrompter.h"
#include "store/Settings.h"

#include <QStringList>

#include <memory>

namespace shoplist {

inline std::unique_ptr<yq::Database> migratedDb()
{
    auto db = yq::Database::openMemory();
    yq::CreateBaseTables(*db);
    yq::RunMigration(*db);
    return db;
}

// Rows of a query, cells joined by "|".
inline QStringList rowsOf(yq::Database &db, const QString &sql)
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

inline qint64 addGroup(yq::Database &db, const QString &name, int tag)
{
    db.prepare(QStringLiteral("insert into TB_Groups (GroupName, Tag) values (?, ?)")).bindAll(name, qint64(tag)).exec();
    return db.lastInsertRowId();
}

struct Fixture {
    yq::test::TempDataDir dataDir;
    yq::sandbox::Marketplace market;
    std::unique_ptr<yq::Database> db = migratedDb();
    yq::ScriptedPrompter prompter;

    Fixture()
    {
        market.start();
        yq::Settings &s = yq::Settings::instance();
        // The shop pages live on 127.0.0.1 and the mall's on localhost, both on the sandbox's port.
        s.overrideValue(yq::kShopDomain, QStringLiteral("127.0.0.1:%1").arg(market.port()));
        s.overrideValue(yq::kMallDomain, QStringLiteral("localhost:%1").arg(market.port()));
        s.overrideValue(yq::kShopPageDelayMs, QStringLiteral("0"));
        s.overrideValue(yq::kShopPageNextMs, QStringLiteral("0"));
    }
    ~Fixture() { yq::Settings::instance().clearOverrides(); }

    QString shopAddress() const { return QStringLiteral("http://127.0.0.1:%1").arg(market.port()); }
    QString mallAddress() const { return QStringLiteral("http://localhost:%1").arg(market.port()); }
};

} // namespace shoplist
