#pragma once

// The options of "高级选项" that change how a sync runs, kept in the
// parameter store (keys in ParameterKeys.h). A missing row reads as its
// default, so a database from before these options syncs as it always did,
// with the safety check and the history on.

#include <QString>

namespace yq {

class Database;

inline constexpr char kGuardCaption[] = "同步前安全检查";
inline constexpr char kHistoryCaption[] = "同步记录";
inline constexpr char kBatchCaption[] = "按宝贝批量更新SKU库存";

struct SyncOptions {
    bool guard = true;         // "同步前安全检查"
    int zeroSharePercent = 30; // share of matched SKUs an upload may set to 0
    bool history = true;       // "同步记录"
    int retentionDays = 90;    // history rows older than this are pruned at start-up
    bool batchSkus = true;     // "按宝贝批量更新SKU库存"

    // Reads every option; a missing or unreadable value gives the default.
    static SyncOptions load(Database &db);
    // Writes every option (rows are created when missing).
    void save(Database &db) const;
};

} // namespace yq
