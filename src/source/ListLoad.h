#pragma once

// What the lean lists (the source list, the custom price and stock lists) do
// alike: reading their rows with the load's progress on panel 1, and deleting
// rows once the user has said yes.

#include "source/ProgressPump.h"
#include "store/Database.h"
#include "store/ProgressDisplay.h"
#include "store/Prompter.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace yq {

// The statement of a list's rows.
struct ListSelect {
    QString columns;   // the select list, as the row store's append reads it
    QString from;      // " from <table> a" with the where clause
    QString order;     // " order by ..."
    QStringList binds; // the where clause's ?1, ?2, ...
};

// The start of a load: "读取数据中..." on the shown panel, the model emptied,
// and the window repainted.
template<typename Model> void BeginListLoad(ProgressDisplay &panel, Model &model)
{
    panel.setCaption(QStringLiteral("读取数据中..."));
    panel.showPanel();
    model.clear();
    QCoreApplication::processEvents();
}

// Counts the rows, then reads them into `rows` in one pass and gives them to
// the model. Every 256 rows, when kCaptionIntervalMs have passed, the panel
// shows "读取数据中...(n/total)" and the window's events run; the load stops
// after the rows so far when the panel was hidden meanwhile (its cancel
// button) or cancelRequested() says so, and returns true then. A database
// error hides the panel, leaves the rows read so far in the model and passes
// on. append(rows, statement, n) stores the statement's current row n
// (counted from 1).
template<typename Model, typename Rows, typename Append, typename Cancelled>
bool ReadListRows(Database &db, ProgressDisplay &panel, Model &model, const ListSelect &select, Rows rows,
                  Append append, Cancelled cancelRequested)
{
    bool cancelled = false;
    try {
        Statement count = db.prepare(QStringLiteral("select count(*)") + select.from);
        for (int i = 0; i < select.binds.size(); ++i)
            count.bind(i + 1, select.binds[i]);
        const int total = count.step() ? count.integer(0) : 0;
        Statement st = db.prepare(QStringLiteral("select ") + select.columns + select.from + select.order);
        for (int i = 0; i < select.binds.size(); ++i)
            st.bind(i + 1, select.binds[i]);
        rows.reserve(total);
        const QString countText = QLatin1Char('/') + QString::number(total) + QLatin1Char(')');
        CaptionPace pace;
        int n = 0;
        while (st.step()) {
            ++n;
            if ((n & 255) == 1 && pace.due()) {
                const bool shown =
                    PumpProgress(panel, QStringLiteral("读取数据中...(") + QString::number(n) + countText);
                if (!shown || cancelRequested()) {
                    cancelled = true;
                    break;
                }
            }
            append(rows, st.handle(), n);
        }
    } catch (const DbError &) {
        panel.hidePanel();
        model.setRows(std::move(rows));
        throw;
    }
    model.setRows(std::move(rows));
    return cancelled;
}

enum class ListDeletion { NothingFocused, Kept, Deleted };

// The selected rows (model rows), or the focused one when none is selected,
// deleted from `table` by their Uniqid in one transaction and then from the
// model, after the user's yes to "是否要删除:" + rowName(row) (one row) or
// "是否要删除选中的 N 条记录". Nothing focused (-1): a warning. A database
// error is shown and every row stays.
template<typename Model, typename RowName>
ListDeletion DeleteListRows(Database &db, Prompter &prompter, Model &model, const QString &table,
                            const QList<int> &selected, int focusedRow, RowName rowName)
{
    if (focusedRow < 0 || focusedRow >= model.rowCount()) {
        prompter.warn(QStringLiteral("请选择要删除的项"), QStringLiteral("提示"));
        return ListDeletion::NothingFocused;
    }
    const QList<int> rows = selected.isEmpty() ? QList<int>{focusedRow} : selected;
    const QString question = rows.size() == 1 ? QStringLiteral("是否要删除:") + rowName(rows.first())
                                              : QStringLiteral("是否要删除选中的 ") + QString::number(rows.size())
                                                    + QStringLiteral(" 条记录");
    if (!prompter.askYesNo(question, QStringLiteral("提示"), Prompter::Kind::Question))
        return ListDeletion::Kept;
    try {
        Transaction tx(db);
        Statement del = db.prepare(QStringLiteral("delete from ") + table + QStringLiteral(" where Uniqid=?"));
        for (int row : rows) {
            del.reset();
            del.bind(1, model.rows().uniqid(row));
            del.exec();
        }
        tx.commit();
    } catch (const DbError &e) {
        prompter.error(e.text(), QStringLiteral("提示"));
        return ListDeletion::Kept;
    }
    model.removeRows(rows);
    return ListDeletion::Deleted;
}

} // namespace yq
