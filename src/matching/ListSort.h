#pragma once

// The column sort of the report lists: a click on a header sorts by that
// column in the list's current direction, then flips the direction (first
// click descending). Numbers compare by value once rounded; anything else
// compares as text, letter case ignored.

#include <QByteArrayView>
#include <QString>

#include <algorithm>

#include <vector>

namespace yq {

// A cell prepared for comparison, so sorting 200,000 rows converts each
// text once.
struct SortKey {
    QString folded;        // case-folded text
    bool number = false;   // a plain non-negative decimal number
    bool tooLarge = false; // rounded value above 2147483647: equal to every number
    qint64 value = 0;      // rounded to the nearest integer, ties to even
};

// captionColumn: the list's first column, which always compares as text.
SortKey MakeSortKey(const QString &text, bool captionColumn);
// -1, 0 or 1. Two numbers compare by value (equal when either is too large);
// any other pair compares by folded text.
int CompareSortKeys(const SortKey &a, const SortKey &b);

// The texts and numbers of one column, prepared once for a sort: one compact
// key per distinct text (rows with the same text share it) and the
// comparison values of those texts in one buffer, so the sort itself neither
// converts nor allocates. Compares exactly as the list's rule does on the
// cells' texts.
class ColumnSortKeys
{
public:
    enum class TextRule {
        Folded,          // CompareSortKeys: case-folded texts, compared unit by unit
        CaseInsensitive, // QString::compare(..., Qt::CaseInsensitive)
    };
    ColumnSortKeys(TextRule rule, size_t rows);

    // Appends the next row's cell. mayBeNumber: false for a caption column,
    // which always compares as text.
    void append(QByteArrayView utf8, bool mayBeNumber);
    // Gives row `row` (below the count given at construction) its cell, the
    // rows in any order, each once; instead of append(), never mixed with it.
    // The order changes nothing but the speed: cells read in the order they
    // lie in memory stream, and rows sharing a text there share its key at once.
    void set(size_t row, QByteArrayView utf8, bool mayBeNumber);
    size_t rowCount() const { return m_rowKey.size(); }

    // -1, 0 or 1. Folded: CompareSortKeys(MakeSortKey(a), MakeSortKey(b)).
    // CaseInsensitive: two numbers by their rounded value (a number that is
    // not finite or past 2147483647 equal to every number), anything else by
    // QString::compare(a, b, Qt::CaseInsensitive).
    int compare(size_t a, size_t b) const
    {
        const quint32 x = m_rowKey[a];
        const quint32 y = m_rowKey[b];
        return x == y ? 0 : compareKeys(m_keys[x], m_keys[y]);
    }

    // Whether compare() orders the rows totally: every cell a text, or every
    // cell a number (all of them ordered, or none). Then every stable sort by
    // compare() gives the same order, and rankedOrder() gives it fast.
    bool ordersTotally() const;
    // When ordersTotally(): the order of a stable sort of the rows by
    // compare(), descending by the reversed comparison (equal rows keep their
    // order either way); row i of the result is old row order[i]. The
    // distinct texts are ranked once (numbers by value, texts by a radix sort
    // on their values, three at a time), then the rows are placed by rank.
    std::vector<int> rankedOrder(bool descending) const;

private:
    enum Kind : quint8 { Text, Number, Unordered };
    struct Key {
        quint64 prefix = 0; // the first three values, 21 bits each
        quint32 offset = 0; // into m_values
        quint32 length = 0;
        qint32 value = 0;
        quint32 raw = 0; // the text as given, into m_raw
        quint32 rawLength = 0;
        quint32 hash = 0;
        Kind kind = Text;
        bool mayBeNumber = false;
    };
    int compareKeys(const Key &x, const Key &y) const
    {
        if (x.kind != Text && y.kind != Text) {
            if (x.kind == Unordered || y.kind == Unordered)
                return 0;
            return x.value < y.value ? -1 : (x.value > y.value ? 1 : 0);
        }
        if (x.prefix != y.prefix)
            return x.prefix < y.prefix ? -1 : 1;
        return compareTexts(x, y);
    }
    int compareTexts(const Key &x, const Key &y) const;
    bool sameText(const Key &key, QByteArrayView utf8, bool mayBeNumber) const;
    // The key of the next cell given, added when its text is new.
    quint32 keyOf(QByteArrayView utf8, bool mayBeNumber);
    void addKey(QByteArrayView utf8, bool mayBeNumber, quint32 hash);
    bool appendFoldedUnits(QByteArrayView utf8);
    void growTable();
    // The rank of every key in the order of compare(), equal keys sharing
    // one; returns the number of ranks.
    quint32 rankTexts(std::vector<quint32> &ranks) const;
    quint32 rankNumbers(std::vector<quint32> &ranks) const;

    TextRule m_rule;
    std::vector<Key> m_keys;
    std::vector<quint32> m_rowKey; // per row, its key
    size_t m_rows;                 // the count given at construction
    size_t m_given = 0;            // cells given so far
    quint32 m_lastKey = 0;         // the key of the last one
    // Per key, the values its characters compare by.
    std::vector<char32_t> m_values;
    std::vector<char> m_raw;
    // Open addressing over the keys: hash << 32 | key + 1, 0 when free;
    // empty once the texts proved mostly distinct.
    std::vector<quint64> m_table;
    size_t m_kinds[3] = {0, 0, 0}; // keys of each kind
};

// The new row order: a stable merge sort of 0..count-1 by compare(a, b)
// (-1, 0 or 1), reversed when descending. The comparison need not be a strict
// order (mixed numbers and texts); the sort stays within bounds whatever it
// answers, and the same answers give the same order.
template<typename Compare> std::vector<int> SortedRowOrder(int count, const Compare &compare, bool descending)
{
    std::vector<int> order(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    std::vector<int> buffer(order.size());
    // Bottom-up merge: every index stays inside its run whatever compare says.
    for (size_t width = 1; width < order.size(); width *= 2) {
        for (size_t left = 0; left < order.size(); left += 2 * width) {
            const size_t mid = std::min(left + width, order.size());
            const size_t right = std::min(left + 2 * width, order.size());
            size_t i = left, j = mid, out = left;
            while (i < mid && j < right) {
                int c = compare(order[j], order[i]);
                if (descending)
                    c = -c;
                // Take from the right run only when it is strictly first: stable.
                buffer[out++] = c < 0 ? order[j++] : order[i++];
            }
            while (i < mid)
                buffer[out++] = order[i++];
            while (j < right)
                buffer[out++] = order[j++];
        }
        order.swap(buffer);
    }
    return order;
}

// Puts rows in a new order where they lie: row i becomes old row order[i]
// (a permutation). Follows the permutation's cycles, so only one row is held
// aside at a time: save(i) keeps row i, move(to, from) copies row from over
// row to, restore(to) writes the kept row there.
template<typename Save, typename Move, typename Restore>
void PermuteInPlace(const std::vector<int> &order, Save save, Move move, Restore restore)
{
    std::vector<bool> done(order.size(), false);
    for (size_t start = 0; start < order.size(); ++start) {
        if (done[start])
            continue;
        done[start] = true;
        if (size_t(order[start]) == start)
            continue;
        save(start);
        size_t to = start;
        for (;;) {
            const size_t from = size_t(order[to]);
            if (from == start) {
                restore(to);
                break;
            }
            move(to, from);
            done[from] = true;
            to = from;
        }
    }
}

// The direction flag of one list.
class SortDirection
{
public:
    // The direction for this click; the next click gets the other one.
    bool takeDescending()
    {
        const bool descending = m_descending;
        m_descending = !m_descending;
        return descending;
    }

private:
    bool m_descending = true;
};

} // namespace yq
