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

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace yq {

// The statement of a list's rows.
struct ListSelect {
    QString columns;   // the select list, as the row store's append reads it
    QString from;      // " from <table> a" with the where clause
    QString order;     // " order by ..."
    QStringList binds; // the where clause's ?1, ?2, ...
    // Statements of other counts the load needs (no binds), taken with the
    // rows' count in the same snapshot as the rows.
    QStringList counts;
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

// The statements of a load up to its first row: the count of its rows, the
// other counts, the first step of the ordered statement (a sort of every row
// when no index gives the order). When `db` is a file and no transaction is
// open on it, they run on a read connection of their own in one snapshot,
// off the window's thread, while the window's events run; the rows are then
// stepped through on that connection (WAL lets it read while the window's
// connection goes on). Otherwise, or when the reader cannot be opened, they
// run on `db` itself.
class ListRead
{
public:
    // stopped() is asked at the events' pace while the statements run; a
    // true answer interrupts them and the load ends as cancelled.
    ListRead(Database &db, const ListSelect &select, const std::function<bool()> &stopped);
    ~ListRead();
    ListRead(const ListRead &) = delete;
    ListRead &operator=(const ListRead &) = delete;

    bool cancelled() const { return m_cancelled; }
    int total() const { return m_total; }
    // The first row of each of select.counts, its columns as integers.
    const QList<QList<qint64>> &counts() const { return m_counts; }
    // Whether the statement stands on a row (the first one after opening).
    bool hasRow() const { return m_hasRow; }
    sqlite3_stmt *handle() const { return m_statement ? m_statement->handle() : nullptr; }
    // To the next row. On a connection of its own, a step that runs long
    // (rows the filter skips) has turn() called every few thousand of its
    // program's steps; turn() may let the window's events run (they use
    // other connections) and returns false to stop the read: the load is
    // then cancelled and this returns false.
    bool step(const std::function<bool()> &turn);
    // Whether the statements ran on a connection of their own.
    bool ownConnection() const { return m_reader != nullptr; }

private:
    void open(Database &db, const ListSelect &select);

    std::unique_ptr<Database> m_reader;
    std::optional<Statement> m_statement;
    const std::function<bool()> *m_turn = nullptr; // the steps' turn, while they run
    bool m_turnStopped = false;
    QList<QList<qint64>> m_counts;
    int m_total = 0;
    bool m_hasRow = false;
    bool m_cancelled = false;
};

// What a list's load ends with.
struct ListReadEnd {
    bool cancelled = false;
    QList<QList<qint64>> counts; // of ListSelect::counts (empty when cancelled before them)
};

// Counts the rows, then reads them into `rows` in one pass and gives them to
// the model. Every 256 rows the pass's pump looks at the clock: the window's
// events run at their pace, and the panel shows "读取数据中...(n/total)" at
// the caption's. The load stops after the rows so far when the panel was
// hidden meanwhile (its cancel button) or cancelRequested() says so; it is
// then cancelled. A database error hides the panel, leaves the rows read so
// far in the model and passes on. append(rows, statement, n) stores the
// statement's current row n (counted from 1).
template<typename Model, typename Rows, typename Append, typename Cancelled>
ListReadEnd ReadListRows(Database &db, ProgressDisplay &panel, Model &model, const ListSelect &select, Rows rows,
                         Append append, Cancelled cancelRequested)
{
    ListReadEnd end;
    try {
        ListRead read(db, select, [&] { return !panel.isPanelVisible() || cancelRequested(); });
        end.cancelled = read.cancelled();
        end.counts = read.counts();
        if (!end.cancelled) {
            rows.reserve(read.total());
            const QString countText = QLatin1Char('/') + QString::number(read.total()) + QLatin1Char(')');
            ProgressPump pump(panel);
            int n = 0;
            // A turn between rows, and within a step that runs long.
            const std::function<bool()> turn = [&] {
                const bool shown =
                    pump.step([&] { return QStringLiteral("读取数据中...(") + QString::number(n) + countText; });
                return shown && !cancelRequested();
            };
            for (bool row = read.hasRow(); row; row = read.step(turn)) {
                ++n;
                if ((n & 255) == 1 && !turn()) {
                    end.cancelled = true;
                    break;
                }
                append(rows, read.handle(), n);
            }
            end.cancelled = end.cancelled || read.cancelled();
        }
    } catch (const DbError &) {
        panel.hidePanel();
        model.setRows(std::move(rows));
        throw;
    }
    model.setRows(std::move(rows));
    return end;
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
