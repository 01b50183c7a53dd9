#include "matching/MatchedRows.h"

#include "store/Database.h"

#include <sqlite3.h>

#include <QElapsedTimer>

#include <algorithm>

namespace yq {

void MatchedRows::clear()
{
    m_arena.clear();
    m_cells.clear();
    m_rows.clear();
}

QByteArrayView MatchedRows::utf8(int row, int column) const
{
    const Cell &c = cell(row, column);
    return QByteArrayView(m_arena.constData() + c.offset, qsizetype(c.length));
}

QString MatchedRows::text(int row, int column) const
{
    const QByteArrayView bytes = utf8(row, column);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

void MatchedRows::setText(int row, int column, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    Cell &c = cell(row, column);
    c.offset = quint32(m_arena.size());
    c.length = quint32(bytes.size());
    m_arena.append(bytes);
    if (column == Uniqid)
        m_rows[size_t(row)].uniqid = text.toLongLong();
    refreshFlags(row);
}

void MatchedRows::refreshFlags(int row)
{
    Row &r = m_rows[size_t(row)];
    r.quantityDiffers = utf8(row, Quantity) != utf8(row, NewQuantity);
    r.priceDiffers = utf8(row, Price) != utf8(row, NewPrice);
}

void MatchedRows::setAllChecked(bool checked)
{
    for (Row &r : m_rows)
        r.checked = checked;
}

int MatchedRows::checkedCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const Row &r) { return r.checked; }));
}

int MatchedRows::firstChecked() const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].checked)
            return int(i);
    return -1;
}

int MatchedRows::quantityDifferenceCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const Row &r) { return r.quantityDiffers; }));
}

int MatchedRows::rowOfUniqid(qint64 uniqid) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].uniqid == uniqid)
            return int(i);
    return -1;
}

void MatchedRows::reorder(const std::vector<int> &order)
{
    std::vector<Cell> cells;
    std::vector<Row> rows;
    cells.reserve(m_cells.size());
    rows.reserve(m_rows.size());
    for (int old : order) {
        rows.push_back(m_rows[size_t(old)]);
        const auto first = m_cells.begin() + ptrdiff_t(old) * ColumnCount;
        cells.insert(cells.end(), first, first + ColumnCount);
    }
    m_cells.swap(cells);
    m_rows.swap(rows);
}

void MatchedRows::removeRows(QList<int> rows)
{
    // One compaction pass, so removing most of a large view stays linear.
    std::vector<bool> gone(m_rows.size(), false);
    for (int row : rows)
        if (row >= 0 && row < rowCount())
            gone[size_t(row)] = true;
    size_t kept = 0;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (gone[row])
            continue;
        if (kept != row) {
            m_rows[kept] = m_rows[row];
            std::copy_n(m_cells.begin() + ptrdiff_t(row) * ColumnCount, int(ColumnCount),
                        m_cells.begin() + ptrdiff_t(kept) * ColumnCount);
        }
        ++kept;
    }
    m_rows.resize(kept);
    m_cells.resize(kept * ColumnCount);
}

void MatchedRows::appendFrom(sqlite3_stmt *st, void (*progress)(void *, int), void *context)
{
    QElapsedTimer sinceReport;
    sinceReport.start();
    int read = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int column = 0; column < ColumnCount; ++column) {
            const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
            const int length = sqlite3_column_bytes(st, column);
            m_cells.push_back({quint32(m_arena.size()), quint32(length)});
            if (length > 0)
                m_arena.append(data, length);
        }
        Row r;
        r.uniqid = sqlite3_column_int64(st, Uniqid);
        r.image = quint8(sqlite3_column_int(st, ColumnCount));
        r.checked = sqlite3_column_int(st, ColumnCount + 1) != 0;
        r.quantityDiffers = sqlite3_column_int(st, ColumnCount + 2) != 0;
        r.priceDiffers = sqlite3_column_int(st, ColumnCount + 3) != 0;
        r.pending = sqlite3_column_int(st, ColumnCount + 4) != 0;
        m_rows.push_back(r);
        ++read;
        if (progress && (read & 0x3ff) == 0 && sinceReport.elapsed() >= 50) {
            progress(context, read);
            sinceReport.restart();
        }
    }
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st))));
    // Growth leaves up to half of each buffer unused; a view lives long.
    m_arena.squeeze();
    m_cells.shrink_to_fit();
    m_rows.shrink_to_fit();
}

} // namespace yq
