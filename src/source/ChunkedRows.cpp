/*
 * Keeps list rows as small fixed records whose texts lie in a shared PackedTexts store. Each
 * record holds a place in that store, so whatever replaces or removes text must update or release
 * the place and then let the store compact itself, which is handed the records as well. Sorting
 * moves records only.
 */
#include "source/ChunkedRows.h"

#include "matching/ListSort.h"

#include <sqlite3.h>

#include <QVarLengthArray>

#include <algorithm>

namespace yq {

void ChunkedRows::clear()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_texts.clear();
}

void ChunkedRows::reserve(int rows)
{
    m_rows.reserve(size_t(rows));
}

qint64 ChunkedRows::heldBytes() const
{
    static_assert(sizeof(Row) == 20);
    return qint64(m_rows.capacity() * sizeof(Row)) + m_texts.heldBytes();
}

qint64 ChunkedRows::textBytes() const
{
    qint64 bytes = 0;
    for (int row = 0; row < rowCount(); ++row)
        for (int cell = 0; cell < cellCount(); ++cell)
            bytes += utf8(row, cell).size();
    return bytes;
}

void ChunkedRows::append(sqlite3_stmt *st, quint32 tag)
{
    const int count = cellCount();
    QVarLengthArray<QByteArrayView, 16> cells(count);
    for (int i = 0; i < count; ++i) {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
        // A view into SQLite's own buffer ends with the next step of the statement, so the cells
        // go to the store before this method returns.
        cells[i] = text ? QByteArrayView(text, sqlite3_column_bytes(st, i)) : QByteArrayView();
    }
    Row row;
    const auto uniqid = quint64(sqlite3_column_int64(st, count));
    // The Uniqid is split into halves to keep the record free of eight-byte alignment: 4294967301
    // becomes low 5 and high 1.
    row.uniqidLow = quint32(uniqid);
    row.uniqidHigh = quint32(uniqid >> 32);
    row.tag = tag;
    row.place = m_texts.append(cells.constData());
    m_rows.push_back(row);
}

QString ChunkedRows::text(int rowIndex, int cell) const
{
    const QByteArrayView bytes = utf8(rowIndex, cell);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

void ChunkedRows::setText(int rowIndex, int cell, const QString &text)
{
    if (cell < 0 || cell >= cellCount())
        return;
    Row &row = m_rows[size_t(rowIndex)];
    row.place = m_texts.replace(row.place, cell, text.toUtf8());
    compactTexts();
}

void ChunkedRows::compactTexts()
{
    m_texts.compactRows(m_rows);
}

void ChunkedRows::removeRows(const QList<int> &rows)
{
    if (rows.isEmpty())
        return;
    // Marking first makes order and duplicates harmless. Removing {3, 1, 1} from five rows moves
    // old rows 0, 2 and 4 into slots 0, 1 and 2.
    std::vector<bool> drop(m_rows.size(), false);
    for (int r : rows) {
        if (r >= 0 && size_t(r) < m_rows.size())
            drop[size_t(r)] = true;
    }
    size_t out = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (drop[i]) {
            m_texts.release(m_rows[i].place);
            continue;
        }
        if (out != i)
            m_rows[out] = m_rows[i];
        ++out;
    }
    m_rows.resize(out);
    compactTexts();
}

void ChunkedRows::reorder(const std::vector<int> &order)
{
    // In place, and only the row records move: a sorted list costs no
    // second copy of anything.
    Row keptRow;
    PermuteInPlace(
        order, [&](size_t i) { keptRow = m_rows[i]; }, [&](size_t to, size_t from) { m_rows[to] = m_rows[from]; },
        [&](size_t to) { m_rows[to] = keptRow; });
}

} // namespace yq
