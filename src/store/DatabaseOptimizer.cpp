/*
 * Asks the user once, then walks a fixed table of thirteen index definitions in order and creates
 * those whose names the database lacks. Each name is probed just before its own create statement
 * and no transaction spans the loop, so a run after a failure skips what was already made. The
 * closing message appears only when the loop ends without an exception.
 */
#include "store/DatabaseOptimizer.h"

#include "store/Database.h"
#include "store/Prompter.h"

namespace yq {

namespace {

struct OptimizerIndex {
    const char *name;
    const char *table;
    // Pasted as is between the parentheses. The order is the key order, so "outer_id,color,sku"
    // can seek on outer_id alone.
    const char *columns;
};

// In creation order. The start-up migration already makes IX_Object_06 and
// IX_Object_07 on other columns; those are left as they are.
const OptimizerIndex kIndexes[] = {
    {"IX_TB_Source_Price_01", "TB_Source_Price", "outer_id"},
    {"IX_Source_01", "TB_Source", "outer_id,color,sku"},
    {"IX_Source_02", "TB_Source", "sku"},
    {"IX_Source_03", "TB_Source", "outer_id,color,sku,outer_id_sku"},
    {"IX_Source_04", "TB_Source", "outer_id,outer_id_sku"},
    {"IX_Source_05", "TB_Source", "outer_id,color,outer_id_sku"},
    {"IX_Object_01", "TB_Object", "outer_id,color,sku"},
    {"IX_Object_02", "TB_Object", "sku"},
    {"IX_Object_03", "TB_Object", "outer_id,color,sku,outer_id_sku"},
    {"IX_Object_04", "TB_Object", "outer_id,outer_id_sku"},
    {"IX_Object_05", "TB_Object", "outer_id,color,outer_id_sku"},
    {"IX_Object_06", "TB_Object", "outer_id"},
    {"IX_Object_07", "TB_Object", "outer_id_sku"},
};

} // namespace

void OptimizeDatabase(Database &db, Prompter &prompter)
{
    if (!prompter.askYesNo(QStringLiteral("是否对本机数据库进行优化?"), QStringLiteral("提示"),
                           Prompter::Kind::Question))
        return;
    for (const OptimizerIndex &index : kIndexes) {
        if (db.indexExists(QString::fromLatin1(index.name)))
            continue;
        db.exec(QStringLiteral("create index %1 on %2 (%3)")
                    .arg(QString::fromLatin1(index.name), QString::fromLatin1(index.table),
                         QString::fromLatin1(index.columns)));
    }
    prompter.inform(QStringLiteral("完成对本机数据库优化"), QStringLiteral("提示"));
}

} // namespace yq
