#pragma once

// A migrated database, a scripted prompter and the local marketplace with the
// shop domains and item hosts pointed at it.

#include "ShopPages.h"

#include "source/ItemPageReader.h"

#include "MarketFixture.h"

namespace shoplist {

using yq::test::migratedDb;
using yq::test::rowsOf;

inline qint64 addGroup(yq::Database &db, const QString &name, int tag)
{
    db.prepare(QStringLiteral("insert into TB_Groups (GroupName, Tag) values (?, ?)"))
        .bindAll(name, qint64(tag))
        .exec();
    return db.lastInsertRowId();
}

struct Fixture : yq::test::MarketFixture {
    std::unique_ptr<yq::Database> db = migratedDb();

    Fixture()
    {
        yq::Settings &s = yq::Settings::instance();
        // The shop pages live on 127.0.0.1 and the mall's on localhost, both on the sandbox's port.
        s.overrideValue(yq::kShopDomain, QStringLiteral("127.0.0.1:%1").arg(market.port()));
        s.overrideValue(yq::kMallDomain, QStringLiteral("localhost:%1").arg(market.port()));
        s.overrideValue(yq::kShopPageDelayMs, QStringLiteral("0"));
        s.overrideValue(yq::kShopPageNextMs, QStringLiteral("0"));
    }

    QString shopAddress() const { return QStringLiteral("http://127.0.0.1:%1").arg(market.port()); }
    QString mallAddress() const { return QStringLiteral("http://localhost:%1").arg(market.port()); }
};

} // namespace shoplist
