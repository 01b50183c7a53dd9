/*
 * Carries out the user commands that need a confirmation: changing the key or stock update mode,
 * deleting selected rows and clearing accounts. They share one order: question, database write,
 * then the in-memory rows where there are any. True means the change is stored; a declined
 * question or a DbError, which is shown here and not passed on, gives false.
 */
#include "matching/MatchedViewCommands.h"

#include "matching/MatchedRows.h"
#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Prompter.h"
#include "store/TextHelpers.h"

namespace yq {

QColor ModeComboColor(int value)
{
    return value == 0 ? QColor(237, 128, 128) : QColor(252, 247, 186);
}

bool ConfirmKeyModeChange(Database &db, Prompter &prompter, KeyMode confirmed, KeyMode selected)
{
    // Choosing the mode already in force asks nothing and writes nothing, and the false tells the
    // caller that there is no change to apply.
    if (selected == confirmed)
        return false;
    if (!prompter.askYesNo(QStringLiteral("是否要更改\"关联值设定\"?\r\n\r\n(提示:关联值是作为同步的唯一识别标志,"
                                          "如源与目标不一致,将不能同步到数据)"),
                           QStringLiteral("提示")))
        return false;
    // Refused by the store, the change is not in force: the caller shows the
    // confirmed mode again.
    try {
        SetParameter(db, nm::AssociationKey, KeyModeText(selected));
    } catch (const DbError &e) {
        prompter.error(e.text(), QStringLiteral("错误"));
        return false;
    }
    return true;
}

bool ConfirmStockUpdateModeChange(Database &db, Prompter &prompter, StockUpdateMode confirmed, StockUpdateMode selected)
{
    if (selected == confirmed)
        return false;
    if (!prompter.askYesNo(QStringLiteral("是否要更改 \"库存更新方式\"?\r\n\r\n(提示:1.全量:是指源库存数量直接覆盖更新"
                                          "目标库存数量\r\n      2.增量:是指源库存数量累加到目标库存数量并更新\r\n"
                                          "             (如果减少库存,源库存数量填负数)"),
                           QStringLiteral("提示")))
        return false;
    try {
        // Stored as the enum's number, so renumbering StockUpdateMode would change the meaning of
        // saved settings.
        SetParameter(db, nm::StockUpdateMode, QString::number(int(selected)));
    } catch (const DbError &e) {
        prompter.error(e.text(), QStringLiteral("错误"));
        return false;
    }
    return true;
}

bool DeleteSelectedRows(Database &db, Prompter &prompter, MatchedRows &rows, const QList<int> &selected)
{
    // Drops row numbers outside the list and repeats: with 5 rows, a selection of 3, 3, 9, -1
    // leaves just 3, and the question then names that row instead of giving a count.
    QList<int> valid;
    for (int row : selected)
        if (row >= 0 && row < rows.rowCount() && !valid.contains(row))
            valid << row;
    if (valid.isEmpty()) {
        prompter.warn(QStringLiteral("请选择要删除的项"), QStringLiteral("提示"));
        return false;
    }
    const QString question = valid.size() == 1 ? QStringLiteral("是否要删除:") + rows.text(valid[0], MatchedRows::Title)
                                                     + QLatin1Char('.') + rows.text(valid[0], MatchedRows::Owner)
                                               : QStringLiteral("是否要删除选中的 %1 条记录").arg(valid.size());
    if (!prompter.askYesNo(question, QStringLiteral("提示")))
        return false;
    // A refused delete is shown here, inside the command: the rows and the
    // store stay as they were and the view's reset is still closed.
    try {
        Transaction tx(db);
        Statement st = db.prepare(QStringLiteral("delete from TB_Object where Uniqid=?"));
        for (int row : valid) {
            // The database row is found by its Uniqid, because row numbers change with sorting.
            st.bind(1, rows.uniqid(row));
            st.exec();
            // SQLite refuses new bindings on a statement that has been stepped until it is reset.
            st.reset();
        }
        tx.commit();
    } catch (const DbError &e) {
        prompter.error(e.text(), QStringLiteral("错误"));
        return false;
    }
    // The list follows only after the commit. The numbers in valid still fit, as no row was
    // removed during the loop.
    rows.removeRows(valid);
    return true;
}

bool ClearAccountRows(Database &db, Prompter &prompter, const QString &account, MatchedRows &rows)
{
    if (!prompter.askYesNo(QStringLiteral("是否要清空目标店铺所有已下载数据?"), QStringLiteral("提示")))
        return false;
    try {
        Transaction tx(db);
        Statement st = db.prepare(QStringLiteral("delete from TB_Object where UserID=?"));
        // The account may be several names joined by commas: "a,b" runs the delete once for a and
        // once for b, in one transaction.
        for (const QString &name : SplitText(account, QLatin1Char(','))) {
            st.bind(1, name);
            st.exec();
            st.reset();
        }
        tx.commit();
    } catch (const DbError &e) {
        prompter.error(e.text(), QStringLiteral("错误"));
        return false;
    }
    prompter.inform(QStringLiteral("完成清空目标店铺所有已下载数据，请确认."), QStringLiteral("提示"));
    // Empties the whole list, whichever accounts were named. Until the message above returns, the
    // old rows are still in place.
    rows.clear();
    return true;
}

} // namespace yq
