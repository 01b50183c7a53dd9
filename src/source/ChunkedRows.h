#pragma once

// The lean row store under the source list and the custom lists: a fixed
// number of UTF-8 text cells per row, kept in chunks of about a megabyte
// with only offsets per row, so half a million rows cost tens of megabytes
// and no widget item. Each row also keeps its Uniqid and one 32-bit tag the
// owning list gives a meaning of its own.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <vector>

struct sqlite3_stmt;

namespace yq {

class ChunkedRows
{
public:
    explicit ChunkedRows(int cells = 0)
        : m_cells(cells)
    {
    }

    int cellCount() const { return m_cells; }
    int rowCount() const { return int(m_rows.size()); }
    void clear();
    void reserve(int rows);
    // The bytes the store holds (texts, cell places and row records, as
    // allocated) and the bytes of the texts alone: the memory budget is the
    // ratio of the two.
    qint64 heldBytes() const;
    qint64 textBytes() const;
    // Appends the current row of a statement: columns 0..cellCount()-1 are
    // the texts (null reads as empty), the next one the Uniqid.
    void append(sqlite3_stmt *statement, quint32 tag);

    // Cell `cell` (0..cellCount()-1) of a row; empty outside that range.
    QString text(int row, int cell) const;
    // The same cell as it is held, in UTF-8.
    QByteArrayView utf8(int row, int cell) const;
    // The row's cells are written again with the new one; the old bytes stay
    // unused in their chunk. Ignored outside 0..cellCount()-1.
    void setText(int row, int cell, const QString &text);
    qint64 uniqid(int row) const { return m_rows[size_t(row)].uniqid; }
    quint32 tag(int row) const { return m_rows[size_t(row)].tag; }

    // Removes the given rows (any order, duplicates ignored).
    void removeRows(const QList<int> &rows);
    // Puts the rows in this order: order[i] is the old index of new row i
    // (a permutation of 0..rowCount()-1).
    void reorder(const std::vector<int> &order);

private:
    // Texts live in chunks of about a megabyte, each row's cells together in
    // one chunk, so growing the store never copies what it holds.
    static constexpr qsizetype kChunkBytes = 1 << 20;
    struct Row {
        qint64 uniqid = 0;
        quint32 chunk = 0;
        quint32 start = 0; // the row's cells lie together from here
        quint32 tag = 0;
    };
    void store(size_t row, const QByteArrayView *cells);

    int m_cells;
    std::vector<Row> m_rows;
    // Row i's m_cells cell ends, relative to its start, from i * m_cells: kept
    // in row order so reading the rows in order reads their ends in order.
    std::vector<quint32> m_ends;
    std::vector<QByteArray> m_chunks;
};

} // namespace yq
