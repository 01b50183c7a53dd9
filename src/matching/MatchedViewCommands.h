#pragma once

// The logic behind the commands around the matched target view: confirming
// a change of the association key or stock update mode, deleting selected
// rows and clearing the account's downloaded rows. The window binds the
// controls; reloads stay the caller's.

#include "matching/AssociationKey.h"
#include "matching/MatchQuery.h"

#include <QColor>
#include <QList>
#include <QString>

namespace yq {

class Database;
class MatchedRows;
class Prompter;

// Colour of the _Uniqid and _UpgradeStock combos for their confirmed value.
QColor ModeComboColor(int value);

// When selected differs from confirmed, asks the mode's question; on Yes
// writes the new mode (parameter 9999 / 9998) and returns true: the caller
// colours the combo and reloads. On No (or no change, or when the store
// refuses the new mode: its error is shown) returns false and the combo
// shows the confirmed value again.
bool ConfirmKeyModeChange(Database &db, Prompter &prompter, KeyMode confirmed, KeyMode selected);
bool ConfirmStockUpdateModeChange(Database &db, Prompter &prompter, StockUpdateMode confirmed,
                                  StockUpdateMode selected);

// "删除选中项(&D)": warns "请选择要删除的项" with no selection, else asks and
// deletes the TB_Object rows of the selected rows' identities (whatever their
// account) and removes them from rows. True when rows were deleted; a
// database error is shown and changes neither the store nor rows.
bool DeleteSelectedRows(Database &db, Prompter &prompter, MatchedRows &rows, const QList<int> &selected);

// "清空目标店铺当前用户所有已下载的数据": asks, deletes the current account's
// TB_Object rows, confirms and empties rows. True when cleared; a database
// error is shown and changes neither the store nor rows.
bool ClearAccountRows(Database &db, Prompter &prompter, const QString &account, MatchedRows &rows);

} // namespace yq
