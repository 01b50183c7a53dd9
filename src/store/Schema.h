#pragma once

// The complete schema of the local database: the base tables a new database
// starts with, and the start-up migration that brings any older file up to
// the current layout. Other code names tables and columns only.
//
// Text columns are nvarchar(n), not null, default ''; key and name columns
// compare without regard to letter case (COLLATE NOCASE), as matching and
// the uniqueness tests expect. Numbers are not null with default 0, money
// holds decimals, datetime columns are nullable.

#include "store/Settings.h"

#include <QString>

namespace yq {

class Database;

// Relay address written as the default of _AppKey.IP when the migration adds
// that column; also the address used when no better one is known.
inline constexpr SettingKey kFallbackRelayAddress{"relay/fallback_address", "127.0.0.1"};

// Work tables of the source/target statistics, dropped and re-created by
// their owner each time the statistics are built.
inline constexpr const char *kCreateTmpSourceSql =
    "create table Tmp_Source (outer_id nvarchar(128) not null default '' collate nocase, "
    "num int not null default 0)";
inline constexpr const char *kCreateTmpObjectSql =
    "create table Tmp_Object (outer_id nvarchar(128) not null default '' collate nocase, "
    "num int not null default 0)";

// Creates each missing base table (_Parameter, _AppKey, _Account, TB_Groups,
// TB_URL, TB_Source, TB_Object, TB_Source_Stock) in the layout older files
// have, i.e. without
// the columns the migration adds, with the rows such a file comes with.
// Throws DbError.
void CreateBaseTables(Database &db);

// The ordered probe-and-alter steps; each runs only when its probe finds the
// object missing, so a current database is only read. Returns the option
// "hide rows whose association value is not unique" read from (or seeded
// into) parameter 200. A failing statement throws DbError; the steps done
// before it stay.
int RunMigration(Database &db);

// The relay address used as the IP column default: the setting when it is a
// dotted IPv4 address, else the compiled-in default.
QString FallbackRelayAddress();

} // namespace yq
