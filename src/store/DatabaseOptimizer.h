#pragma once

// "对本机数据库进行优化...": makes sure the indexes the matching queries rely
// on exist, creating each missing one. Nothing is rebuilt, compacted or
// dropped; an index counts as present by its name alone.

namespace yq {

class Database;
class Prompter;

// Asks first; No does nothing. A failing statement throws DbError and the
// indexes created before it stay.
void OptimizeDatabase(Database &db, Prompter &prompter);

} // namespace yq
