#include "matching/MatchedRows.h"

#include "matching/ListSort.h"

#include "store/CaptionPace.h"
#include "store/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace yq {

void MatchedRows::clear()
{
    m_arena.clear();
    m_cells.clear();
    m_rows.clear();
    m_uncheckedBelow = 0;
}

qint64 MatchedRows::heldBytes() const
{
    qint64 bytes = qint64(m_rows.capacity() * sizeof(Row) + m_cells.capacity() * sizeof(m_cells[0])
                          + m_arena.capacity() * sizeof(QByteArray));
    for (const auto &block : m_cells)
        bytes += qint64(block.capacity() * sizeof(Cell));
    for (const QByteArray &block : m_arena)
        bytes += block.capacity();
    return bytes;
}

qint64 MatchedRows::textBytes() const
{
    qint64 bytes = 0;
    for (int row = 0; row < rowCount(); ++row)
        for (int column = 0; column < ColumnCount; ++column)
            bytes += utf8(row, column).size();
    return bytes;
}

MatchedRows::Cell MatchedRows::store(const char *data, qsizetype length)
{
    if (length <= 0)
        return {0, 0};
    constexpr qsizetype block = qsizetype(1) << kBlockShift;
    if (m_arena.empty() || m_arena.back().size() + length > block) {
        // A text longer than a block gets one of its own.
        m_arena.emplace_back();
        m_arena.back().reserve(std::max(block, length));
    }
    QByteArray &last = m_arena.back();
    const Cell c{quint32((m_arena.size() - 1) << kBlockShift) | quint32(last.size()), quint32(length)};
    last.append(data, length);
    return c;
}

QByteArrayView MatchedRows::utf8(int row, int column) const
{
    const Cell &c = cell(row, column);
    if (c.length == 0)
        return {};
    const QByteArray &block = m_arena[c.offset >> kBlockShift];
    return QByteArrayView(block.constData() + (c.offset & ((1u << kBlockShift) - 1)), qsizetype(c.length));
}

QString MatchedRows::text(int row, int column) const
{
    const QByteArrayView bytes = utf8(row, column);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

void MatchedRows::setText(int row, int column, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    cell(row, column) = store(bytes.constData(), bytes.size());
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
    m_uncheckedBelow = checked ? 0 : m_rows.size();
}

int MatchedRows::checkedCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const Row &r) { return r.checked; }));
}

int MatchedRows::firstChecked() const
{
    size_t i = std::min(m_uncheckedBelow, m_rows.size());
    while (i < m_rows.size() && !m_rows[i].checked)
        ++i;
    m_uncheckedBelow = i;
    return i < m_rows.size() ? int(i) : -1;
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

void MatchedRows::appendCell(Cell c)
{
    if (m_cells.empty() || m_cells.back().size() == kBlockCells) {
        m_cells.emplace_back();
        m_cells.back().reserve(kBlockCells);
    }
    m_cells.back().push_back(c);
}

void MatchedRows::truncateCells(size_t rows)
{
    const size_t blocks = (rows + kRowsPerBlock - 1) / kRowsPerBlock;
    m_cells.resize(blocks);
    if (blocks > 0)
        m_cells.back().resize((rows - (blocks - 1) * kRowsPerBlock) * ColumnCount);
}

void MatchedRows::reorder(const std::vector<int> &order)
{
    // In place: a sorted view costs no second set of cells.
    Row keptRow;
    Cell keptCells[ColumnCount];
    PermuteInPlace(
        order,
        [&](size_t i) {
            keptRow = m_rows[i];
            std::copy_n(&cell(int(i), 0), ColumnCount, keptCells);
        },
        [&](size_t to, size_t from) {
            m_rows[to] = m_rows[from];
            std::copy_n(&cell(int(from), 0), ColumnCount, &cell(int(to), 0));
        },
        [&](size_t to) {
            m_rows[to] = keptRow;
            std::copy_n(keptCells, ColumnCount, &cell(int(to), 0));
        });
    m_uncheckedBelow = 0;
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
            for (int c = 0; c < ColumnCount; ++c)
                cell(int(kept), c) = cell(int(row), c);
        }
        ++kept;
    }
    m_rows.resize(kept);
    truncateCells(kept);
    m_uncheckedBelow = 0;
}

void MatchedRows::appendCopy(const MatchedRows &from, int row, bool checked)
{
    QByteArrayView texts[ColumnCount];
    qsizetype total = 0;
    for (int column = 0; column < ColumnCount; ++column) {
        texts[column] = from.utf8(row, column);
        total += texts[column].size();
    }
    constexpr qsizetype block = qsizetype(1) << kBlockShift;
    if (total > block) {
        for (const QByteArrayView &text : texts)
            appendCell(store(text.data(), text.size()));
    } else {
        // The row's texts in one piece of the last block: one append, not
        // one per cell.
        if (m_arena.empty() || m_arena.back().size() + total > block) {
            m_arena.emplace_back();
            m_arena.back().reserve(block);
        }
        QByteArray &last = m_arena.back();
        const qsizetype start = last.size();
        last.resize(start + total);
        char *out = last.data() + start;
        const quint32 first = quint32((m_arena.size() - 1) << kBlockShift) | quint32(start);
        quint32 at = 0;
        for (const QByteArrayView &text : texts) {
            if (text.isEmpty()) {
                appendCell({0, 0});
                continue;
            }
            std::memcpy(out + at, text.data(), size_t(text.size()));
            appendCell({first + at, quint32(text.size())});
            at += quint32(text.size());
        }
    }
    Row r = from.m_rows[size_t(row)];
    r.checked = checked;
    m_uncheckedBelow = std::min(m_uncheckedBelow, m_rows.size());
    m_rows.push_back(r);
}

int MatchedRows::QuantityText(sqlite3_stmt *st, int column, char *buffer, const char **text)
{
    *text = buffer;
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_NULL: return -1;
    case SQLITE_INTEGER: {
        const auto end = std::to_chars(buffer, buffer + 32, sqlite3_column_int64(st, column)).ptr;
        return int(end - buffer);
    }
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(st, column);
        if (value == std::round(value)) {
            sqlite3_snprintf(64, buffer, "%.0f", value);
            return int(std::strlen(buffer));
        }
        break;
    }
    default: break;
    }
    *text = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
    return sqlite3_column_bytes(st, column);
}

int MatchedRows::PriceText(sqlite3_stmt *st, int column, char *buffer)
{
    // What printf('%.15g', x) gives, with its own formatter; a whole number
    // below 1e15 (the common price) prints the same digits directly.
    const double value = sqlite3_column_double(st, column);
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        const auto end = std::to_chars(buffer, buffer + 32, qint64(value)).ptr;
        return int(end - buffer);
    }
    sqlite3_snprintf(64, buffer, "%.15g", value);
    return int(std::strlen(buffer));
}

void MatchedRows::appendFrom(sqlite3_stmt *st, CheckedWhen checkedWhen, void (*progress)(void *, int), void *context)
{
    m_uncheckedBelow = std::min(m_uncheckedBelow, m_rows.size());
    CaptionPace pace(false);
    int read = 0;
    int rc;
    char quantity[64];
    char newQuantity[64];
    char price[64];
    char newPrice[64];
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char *quantityText = nullptr;
        const char *newQuantityText = nullptr;
        const int quantityLength = QuantityText(st, Quantity, quantity, &quantityText);
        const int newQuantityLength = QuantityText(st, NewQuantity, newQuantity, &newQuantityText);
        const int priceLength = PriceText(st, Price, price);
        const int newPriceLength = PriceText(st, NewPrice, newPrice);
        for (int column = 0; column < ColumnCount; ++column) {
            switch (column) {
            case Quantity: appendCell(store(quantityText, quantityLength)); break;
            case NewQuantity: appendCell(store(newQuantityText, newQuantityLength)); break;
            case Price: appendCell(store(price, priceLength)); break;
            case NewPrice: appendCell(store(newPrice, newPriceLength)); break;
            default: {
                const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
                const int length = sqlite3_column_bytes(st, column);
                appendCell(store(data, length));
                break;
            }
            }
        }
        Row r;
        r.uniqid = sqlite3_column_int64(st, Uniqid);
        r.ordinal = quint32(m_rows.size());
        r.image = sqlite3_column_int(st, ColumnCount) != 0 ? 1 : 0;
        r.pending = sqlite3_column_int(st, ColumnCount + 1) != 0;
        // A missing quantity compares as unknown: neither differs nor equals.
        r.quantityDiffers =
            quantityLength >= 0 && newQuantityLength >= 0
            && QByteArrayView(quantityText, quantityLength) != QByteArrayView(newQuantityText, newQuantityLength);
        r.priceDiffers = QByteArrayView(price, priceLength) != QByteArrayView(newPrice, newPriceLength);
        switch (checkedWhen) {
        case CheckedWhen::QuantityDiffers: r.checked = r.quantityDiffers; break;
        case CheckedWhen::PriceDiffers: r.checked = r.priceDiffers; break;
        case CheckedWhen::Pending: r.checked = r.pending; break;
        }
        m_rows.push_back(r);
        ++read;
        if (progress && (read & 0x3ff) == 0 && pace.due())
            progress(context, read);
    }
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st))));
    m_rows.shrink_to_fit();
}

} // namespace yq
