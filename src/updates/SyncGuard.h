#pragma once

// "同步前安全检查": before a stock upload, by hand or under the sync plan, the
// figures that betray a bad source feed. The upload stops when
//   - the latest source download stored no SKU row, did not complete, lost
//     SKUs it received (rows that could not be stored) or got answers it
//     could not read (figures the download records; none before the first),
//   - the checked rows would set more than a share of the matched SKUs
//     (SyncOptions::zeroSharePercent) from non-zero to 0.
// By hand the user may go on after a question; the plan halts with the
// reasons as its hint and uploads nothing. Logic only: the texts go through
// the Prompter or the plan's hint.

#include "matching/MatchQuery.h"

#include <QString>
#include <QStringList>

namespace yq {

class Database;
class MatchedRows;

inline constexpr char kGuardHead[] = "同步前安全检查发现异常,已停止上传:";
inline constexpr char kGuardGoOnQuestion[] = "是否仍要继续上传?";

// What the check looks at.
struct GuardFigures {
    int downloadStored = -2;     // NM 302: -1 incomplete, -2 never recorded
    int downloadLost = 0;        // NM 303
    int downloadUnreadItems = 0; // NM 304
    int zeroing = 0;             // checked rows going from non-zero to 0
    int matched = 0;             // matched SKUs of the account, whatever the view shows
    int sharePercent = 30;       // the limit
};

// The reasons to stop, one line each; none when the upload may go on.
QStringList GuardReasons(const GuardFigures &figures);

// Checked rows of `rows` whose upload sets "数量" from non-zero to 0 (in
// increment mode "源数量" is the amount added).
int CountZeroing(const MatchedRows &rows, StockUpdateMode mode);

// The matched SKUs of `settings`' account under every display filter.
int CountMatched(Database &db, MatchSettings settings);

// The source download's figures from the database (NM 302 to 304).
GuardFigures ReadSourceFigures(Database &db);

// head + CR LF + the reasons joined by CR LF.
QString GuardText(const QStringList &reasons);

} // namespace yq
