/*
 * Holds the list's rows as packed UTF-8 texts plus one small record per row, and fills them from
 * the reload statement. appendFrom() turns a result row into cells, packs them into m_texts and
 * keeps the returned place in the record, through which later reads find the texts. Sorting moves
 * records alone, so list order and text order drift apart. Replacing or removing texts leaves
 * unused bytes behind, which compactTexts() can give back. The check methods share
 * m_uncheckedBelow, a lower bound for the first checked row that must never exceed that row's
 * index.
 */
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
    m_texts.clear();
    m_rows.clear();
    // clear() on a vector keeps its capacity, which heldBytes() would go on counting.
    m_rows.shrink_to_fit();
    m_uncheckedBelow = 0;
}

qint64 MatchedRows::heldBytes() const
{
    // The record a row costs beside its texts; it grows only on purpose.
    static_assert(sizeof(Row) == 24);
    return qint64(m_rows.capacity() * sizeof(Row)) + m_texts.heldBytes();
}

qint64 MatchedRows::textBytes() const
{
    qint64 bytes = 0;
    for (int row = 0; row < rowCount(); ++row)
        for (int column = 0; column < ColumnCount; ++column)
            bytes += utf8(row, column).size();
    return bytes;
}

std::vector<quint32> MatchedRows::rowsInStorageOrder() const
{
    std::vector<PackedTexts::Place> places(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        places[i] = m_rows[i].place;
    return PackedTexts::storageOrder(places);
}

QString MatchedRows::text(int row, int column) const
{
    const QByteArrayView bytes = utf8(row, column);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

void MatchedRows::setText(int row, int column, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    Row &r = m_rows[size_t(row)];
    // The replaced row may lie elsewhere afterwards, so the new place is stored before
    // refreshFlags() reads the cells through it. Compaction comes last because it can move texts
    // again.
    r.place = m_texts.replace(r.place, column, bytes);
    if (column == Uniqid)
        r.uniqid = text.toLongLong();
    refreshFlags(row);
    compactTexts();
}

void MatchedRows::compactTexts()
{
    m_texts.compactRows(m_rows);
}

void MatchedRows::appendCopy(const MatchedRows &from, int row, bool checked)
{
    // The row's texts are copied in one piece.
    Row r = from.m_rows[size_t(row)];
    r.place = m_texts.appendCopy(from.m_texts, r.place);
    r.checked = checked;
    // Runs before the push, while the size is still the new row's index. With 5 unchecked rows the
    // bound may be 5, and a checked copy at index 5 is still found.
    m_uncheckedBelow = std::min(m_uncheckedBelow, m_rows.size());
    m_rows.push_back(r);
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
    // With nothing checked the bound is the row count, so firstChecked() answers -1 without a
    // scan.
    m_uncheckedBelow = checked ? 0 : m_rows.size();
}

int MatchedRows::checkedCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const Row &r) { return r.checked; }));
}

int MatchedRows::firstChecked() const
{
    // With the bound at 2 and row 4 the first checked one, the scan passes 2 and 3, returns 4 and
    // keeps 4 as the next start. The bound is written even though the method is const, so
    // concurrent calls on one object need a lock.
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

void MatchedRows::reorder(const std::vector<int> &order)
{
    // In place, and only the row records move: a sorted view costs no
    // second copy of anything.
    Row keptRow;
    // The callbacks set one record aside, move a record between places and put the kept one down.
    // Texts stay where they are, since a record carries its place along.
    PermuteInPlace(
        order, [&](size_t i) { keptRow = m_rows[i]; }, [&](size_t to, size_t from) { m_rows[to] = m_rows[from]; },
        [&](size_t to) { m_rows[to] = keptRow; });
    // A checked row may have moved to a lower index, so the old bound no longer holds.
    m_uncheckedBelow = 0;
}

void MatchedRows::removeRows(QList<int> rows)
{
    // One compaction pass, so removing most of a large view stays linear.
    std::vector<bool> gone(m_rows.size(), false);
    // Marking first makes order and duplicates irrelevant, and indexes out of range are skipped.
    // Removing {3, 1, 3} from 5 rows marks 1 and 3, and old rows 0, 2 and 4 become 0, 1 and 2.
    for (int row : rows)
        if (row >= 0 && row < rowCount())
            gone[size_t(row)] = true;
    size_t kept = 0;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (gone[row]) {
            // The record is still intact here: kept never runs ahead of row, so no survivor has
            // been written over it yet.
            m_texts.release(m_rows[row].place);
            continue;
        }
        if (kept != row)
            m_rows[kept] = m_rows[row];
        ++kept;
    }
    m_rows.resize(kept);
    m_uncheckedBelow = 0;
    // Follows the resize so that compaction no longer meets records whose texts were released.
    compactTexts();
}

int MatchedRows::QuantityText(sqlite3_stmt *st, int column, char *buffer, const char **text)
{
    *text = buffer;
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_NULL: return -1;
    case SQLITE_INTEGER: {
        // to_chars() writes no terminating zero, so the returned length is what delimits the text.
        // The longest 64-bit integer takes 20 characters.
        const auto end = std::to_chars(buffer, buffer + 32, sqlite3_column_int64(st, column)).ptr;
        return int(end - buffer);
    }
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(st, column);
        // A REAL 5.0 gives "5", as the integer 5 does, so the two compare equal as texts; 2.5 goes
        // on to the database's own text.
        if (value == std::round(value)) {
            sqlite3_snprintf(64, buffer, "%.0f", value);
            return int(std::strlen(buffer));
        }
        break;
    }
    default: break;
    }
    *text = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
    // Asked after sqlite3_column_text(), so that it counts the bytes of the UTF-8 form. The text
    // belongs to SQLite here, not to buffer, and lasts no longer than the current row.
    return sqlite3_column_bytes(st, column);
}

int MatchedRows::PriceText(sqlite3_stmt *st, int column, char *buffer)
{
    // What printf('%.15g', x) gives, with its own formatter; a whole number
    // below 1e15 (the common price) prints the same digits directly.
    const double value = sqlite3_column_double(st, column);
    // 12.0 gives "12" here and 12.5 goes to the formatter. The bound is where "%.15g" changes to
    // exponent form: 1e15 prints as "1e+15". A null price reads as 0 and gives "0", unlike a
    // missing quantity.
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
    // Four buffers, because the cells point into them until append() has packed the whole row.
    char quantity[64];
    char newQuantity[64];
    char price[64];
    char newPrice[64];
    QByteArrayView cells[ColumnCount];
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char *quantityText = nullptr;
        const char *newQuantityText = nullptr;
        const int quantityLength = QuantityText(st, Quantity, quantity, &quantityText);
        const int newQuantityLength = QuantityText(st, NewQuantity, newQuantity, &newQuantityText);
        const int priceLength = PriceText(st, Price, price);
        const int newPriceLength = PriceText(st, NewPrice, newPrice);
        for (int column = 0; column < ColumnCount; ++column) {
            switch (column) {
            // A missing quantity has length -1, which becomes an empty cell; the -1 itself is
            // still needed for the difference flag below.
            case Quantity: cells[column] = QByteArrayView(quantityText, std::max(quantityLength, 0)); break;
            case NewQuantity: cells[column] = QByteArrayView(newQuantityText, std::max(newQuantityLength, 0)); break;
            case Price: cells[column] = QByteArrayView(price, priceLength); break;
            case NewPrice: cells[column] = QByteArrayView(newPrice, newPriceLength); break;
            default: {
                const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
                cells[column] = QByteArrayView(data, data ? sqlite3_column_bytes(st, column) : 0);
                break;
            }
            }
        }
        Row r;
        // Has to happen before the next sqlite3_step(), which invalidates the column texts the
        // cells point to.
        r.place = m_texts.append(cells);
        r.ordinal = quint32(m_rows.size());
        r.uniqid = sqlite3_column_int64(st, Uniqid);
        // image is a single bit, so the value is reduced to 0 or 1 first; a stored 2 would
        // otherwise end up as 0.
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
        // The pace is asked once per 1024 rows, which keeps its cost out of the other steps.
        if (progress && (read & 0x3ff) == 0 && pace.due())
            progress(context, read);
    }
    // The loop also ends on an error. The exception then leaves the rows read so far in place, so
    // a caller that catches it holds a partial list.
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st))));
    m_rows.shrink_to_fit();
}

} // namespace yq
