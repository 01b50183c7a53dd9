#pragma once

// The insert statement of the shop fixtures the list benchmarks fill: a
// target row of account shop1 (on sale, bcheck 0) or a source row (on sale);
// bound in order: title, outer_id, color, sku, num, price, outer_id_sku,
// num_iid, sku_id, sku_properties, oldcode.

#include "store/Database.h"

namespace benchshop {

inline yq::Statement prepareSkuInsert(yq::Database &db, bool target)
{
    return db.prepare(
        target ? QStringLiteral("insert into TB_Object (UserID, title, outer_id, color, sku, num, price, outer_id_sku, "
                                "num_iid, sku_id, approve_status, sku_properties, oldcode, bcheck) "
                                "values ('shop1',?,?,?,?,?,?,?,?,?,'onsale',?,?,0)")
               : QStringLiteral(
                   "insert into TB_Source (title, outer_id, color, sku, num, price, outer_id_sku, num_iid, "
                   "sku_id, approve_status, sku_properties, oldcode) values (?,?,?,?,?,?,?,?,?,'onsale',?,?)"));
}

} // namespace benchshop
