#pragma once

// The lean row store under the source list and the custom lists: a fixed
// number of UTF-8 text cells per row, each row's cells together with a length
// byte per cell (PackedTexts), so half a million rows cost their texts and
// about 32 bytes a row, and no widget item. Each row also keeps its Uniqid and
// one 32-bit tag the owning list gives a meaning of its own.

#include "matching/PackedTexts.h"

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
        : m_texts(cells)
    {
    }

    int cellCount() const { return m_texts.cellCount(); }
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
    // The same cell as it is held, in UTF-8; valid until the rows next change.
    QByteArrayView utf8(int row, int cell) const
    {
        if (cell < 0 || cell >= cellCount())
            return {};
        return m_texts.cell(m_rows[size_t(row)].place, cell);
    }
    // Replaces one cell. Ignored outside 0..cellCount()-1.
    void setText(int row, int cell, const QString &text);
    qint64 uniqid(int row) const
    {
        return qint64(quint64(m_rows[size_t(row)].uniqidHigh) << 32 | m_rows[size_t(row)].uniqidLow);
    }
    quint32 tag(int row) const { return m_rows[size_t(row)].tag; }

    // Removes the given rows (any order, duplicates ignored).
    void removeRows(const QList<int> &rows);
    // Puts the rows in this order: order[i] is the old index of new row i
    // (a permutation of 0..rowCount()-1).
    void reorder(const std::vector<int> &order);

private:
    // Four-byte fields only, so the record takes 20 bytes.
    struct Row {
        quint32 uniqidLow = 0;
        quint32 uniqidHigh = 0;
        PackedTexts::Place place;
        quint32 tag = 0;
    };
    // Gives back the bytes of replaced and removed rows once enough lie unused.
    void compactTexts();

    PackedTexts m_texts;
    std::vector<Row> m_rows;
};

} // namespace yq
