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
    m_ends.clear();
    m_ends.shrink_to_fit();
    m_chunks.clear();
    m_chunks.shrink_to_fit();
}

void ChunkedRows::reserve(int rows)
{
    m_rows.reserve(size_t(rows));
    m_ends.reserve(size_t(rows) * size_t(m_cells));
}

qint64 ChunkedRows::heldBytes() const
{
    qint64 bytes = qint64(m_rows.capacity() * sizeof(Row) + m_ends.capacity() * sizeof(quint32)
                          + m_chunks.capacity() * sizeof(QByteArray));
    for (const QByteArray &chunk : m_chunks)
        bytes += chunk.capacity();
    return bytes;
}

qint64 ChunkedRows::textBytes() const
{
    qint64 bytes = 0;
    for (int row = 0; row < rowCount(); ++row)
        for (int cell = 0; cell < m_cells; ++cell)
            bytes += utf8(row, cell).size();
    return bytes;
}

void ChunkedRows::store(size_t rowIndex, const QByteArrayView *cells)
{
    Row &row = m_rows[rowIndex];
    quint32 *ends = m_ends.data() + rowIndex * size_t(m_cells);
    qsizetype total = 0;
    for (int i = 0; i < m_cells; ++i)
        total += cells[i].size();
    if (m_chunks.empty() || m_chunks.back().size() + total > m_chunks.back().capacity()) {
        m_chunks.emplace_back();
        m_chunks.back().reserve(std::max(kChunkBytes, total));
    }
    QByteArray &chunk = m_chunks.back();
    row.chunk = quint32(m_chunks.size() - 1);
    row.start = quint32(chunk.size());
    for (int i = 0; i < m_cells; ++i) {
        if (!cells[i].isEmpty())
            chunk.append(cells[i]);
        ends[i] = quint32(chunk.size() - row.start);
    }
}

void ChunkedRows::append(sqlite3_stmt *st, quint32 tag)
{
    QVarLengthArray<QByteArrayView, 16> cells(m_cells);
    for (int i = 0; i < m_cells; ++i) {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
        cells[i] = text ? QByteArrayView(text, sqlite3_column_bytes(st, i)) : QByteArrayView();
    }
    Row row;
    row.uniqid = sqlite3_column_int64(st, m_cells);
    row.tag = tag;
    m_rows.push_back(row);
    m_ends.resize(m_ends.size() + size_t(m_cells));
    store(m_rows.size() - 1, cells.constData());
}

QByteArrayView ChunkedRows::utf8(int rowIndex, int cell) const
{
    if (cell < 0 || cell >= m_cells)
        return {};
    const Row &row = m_rows[size_t(rowIndex)];
    const quint32 *ends = m_ends.data() + size_t(rowIndex) * size_t(m_cells);
    const quint32 begin = cell == 0 ? 0 : ends[cell - 1];
    const quint32 end = ends[cell];
    return QByteArrayView(m_chunks[row.chunk].constData() + row.start + begin, qsizetype(end - begin));
}

QString ChunkedRows::text(int rowIndex, int cell) const
{
    const QByteArrayView bytes = utf8(rowIndex, cell);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

void ChunkedRows::setText(int rowIndex, int cell, const QString &text)
{
    if (cell < 0 || cell >= m_cells)
        return;
    QVarLengthArray<QByteArray, 16> copies(m_cells);
    QVarLengthArray<QByteArrayView, 16> cells(m_cells);
    for (int i = 0; i < m_cells; ++i) {
        copies[i] = (i == cell ? text : this->text(rowIndex, i)).toUtf8();
        cells[i] = copies[i];
    }
    store(size_t(rowIndex), cells.constData());
}

void ChunkedRows::removeRows(const QList<int> &rows)
{
    if (rows.isEmpty())
        return;
    std::vector<bool> drop(m_rows.size(), false);
    for (int r : rows) {
        if (r >= 0 && size_t(r) < m_rows.size())
            drop[size_t(r)] = true;
    }
    const size_t cells = size_t(m_cells);
    size_t out = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (drop[i])
            continue;
        if (out != i) {
            m_rows[out] = m_rows[i];
            std::copy_n(m_ends.begin() + ptrdiff_t(i * cells), cells, m_ends.begin() + ptrdiff_t(out * cells));
        }
        ++out;
    }
    m_rows.resize(out);
    m_ends.resize(out * cells);
}

void ChunkedRows::reorder(const std::vector<int> &order)
{
    // In place: a sorted list costs no second copy of its rows.
    const size_t cells = size_t(m_cells);
    Row keptRow;
    QVarLengthArray<quint32, 16> keptEnds(m_cells);
    quint32 *ends = m_ends.data();
    PermuteInPlace(
        order,
        [&](size_t i) {
            keptRow = m_rows[i];
            std::copy_n(ends + i * cells, cells, keptEnds.data());
        },
        [&](size_t to, size_t from) {
            m_rows[to] = m_rows[from];
            std::copy_n(ends + from * cells, cells, ends + to * cells);
        },
        [&](size_t to) {
            m_rows[to] = keptRow;
            std::copy_n(keptEnds.constData(), cells, ends + to * cells);
        });
}

} // namespace yq
