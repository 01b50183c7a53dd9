#pragma once

// A fresh data folder and a database with the current schema, for the tests
// of this folder.

#include "store/Database.h"
#include "store/Schema.h"
#include "store/Settings.h"

#include "TempDataDir.h"

#include <memory>

namespace yq::test {

struct AccountsFixture {
    TempDataDir dir;
    std::unique_ptr<Database> db;

    AccountsFixture()
    {
        db = Database::open(dir.filePath(QStringLiteral("TBData.db")));
        CreateBaseTables(*db);
        RunMigration(*db);
    }
    ~AccountsFixture() { Settings::instance().clearOverrides(); }
};

} // namespace yq::test
