#include "matching/ListSort.h"

#include "store/TextHelpers.h"

#include <cmath>
#include <limits>

namespace yq {

SortKey MakeSortKey(const QString &text, bool captionColumn)
{
    SortKey key;
    key.folded = text.toCaseFolded();
    if (captionColumn || !IsDecimalText(text))
        return key;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        return key;
    key.number = true;
    const double rounded = std::nearbyint(value); // the default mode: ties to even
    if (rounded > double(std::numeric_limits<qint32>::max()))
        key.tooLarge = true;
    else
        key.value = qint64(rounded);
    return key;
}

int CompareSortKeys(const SortKey &a, const SortKey &b)
{
    if (a.number && b.number) {
        if (a.tooLarge || b.tooLarge)
            return 0;
        return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
    }
    const int c = QString::compare(a.folded, b.folded, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::vector<int> SortedRowOrder(int count, const std::function<int(int, int)> &compare, bool descending)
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

} // namespace yq
