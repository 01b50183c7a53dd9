#pragma once

// The column sort of the report lists: a click on a header sorts by that
// column in the list's current direction, then flips the direction (first
// click descending). Numbers compare by value once rounded; anything else
// compares as text, letter case ignored.

#include <QString>

#include <functional>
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

// The new row order: a stable merge sort of 0..count-1 by compare(a, b),
// reversed when descending. The comparison need not be a strict order (mixed
// numbers and texts); the sort stays within bounds whatever it answers.
std::vector<int> SortedRowOrder(int count, const std::function<int(int, int)> &compare, bool descending);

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
