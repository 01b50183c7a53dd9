#include "matching/ListSort.h"

#include "store/TextHelpers.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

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

namespace {

bool IsDecimalBytes(QByteArrayView text)
{
    // IsDecimalText on the UTF-8 form: any other character is not ASCII.
    if (text.isEmpty())
        return false;
    int dots = 0;
    for (const char ch : text) {
        if (ch == '.')
            ++dots;
        else if (ch < '0' || ch > '9')
            return false;
    }
    if (dots > 1 || text.front() == '.' || text.back() == '.')
        return false;
    if (dots == 1 && text.size() >= 2 && text[0] == '0' && text[1] == '0')
        return false;
    return true;
}

bool IsAscii(QByteArrayView text)
{
    for (const char ch : text)
        if (uchar(ch) >= 0x80)
            return false;
    return true;
}

double DecimalValue(QByteArrayView text, bool *ok)
{
    // Up to 15 digits every correctly rounding parser agrees; longer ones
    // (overflow included) go the way the texts always went.
    if (text.size() <= 15) {
        double value = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        *ok = result.ec == std::errc() && result.ptr == text.data() + text.size();
        return value;
    }
    return QString::fromLatin1(text).toDouble(ok);
}

} // namespace

namespace {

quint64 TextHash(QByteArrayView text, bool mayBeNumber)
{
    // Eight bytes at a time, multiplied and mixed: only to find equal texts.
    constexpr quint64 k = 0x9E3779B97F4A7C15ull;
    quint64 h = (quint64(text.size()) << 1 | (mayBeNumber ? 1 : 0)) * k;
    const char *p = text.data();
    qsizetype left = text.size();
    for (; left >= 8; left -= 8, p += 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        h = (h ^ (word * 0xFF51AFD7ED558CCDull)) * k;
        h ^= h >> 29;
    }
    if (left > 0) {
        quint64 word = 0;
        std::memcpy(&word, p, size_t(left));
        h = (h ^ (word * 0xFF51AFD7ED558CCDull)) * k;
    }
    h ^= h >> 32;
    return h * k;
}

} // namespace

ColumnSortKeys::ColumnSortKeys(TextRule rule, size_t rows)
    : m_rule(rule)
    , m_rows(rows)
{
    // Reserved, not touched: only what the texts fill costs pages.
    m_rowKey.reserve(rows);
    m_keys.reserve(rows);
    m_values.reserve(rows * 8);
    m_raw.reserve(rows * 16);
    // Grown with the distinct texts, so a column of few stays in the cache.
    m_table.assign(1024, 0);
}

bool ColumnSortKeys::sameText(const Key &key, QByteArrayView utf8, bool mayBeNumber) const
{
    return key.mayBeNumber == mayBeNumber && key.rawLength == quint32(utf8.size())
           && (utf8.isEmpty() || std::memcmp(m_raw.data() + key.raw, utf8.data(), size_t(utf8.size())) == 0);
}

void ColumnSortKeys::growTable()
{
    std::vector<quint64> table(m_table.size() * 2, 0);
    const size_t mask = table.size() - 1;
    for (const quint64 entry : m_table) {
        if (entry == 0)
            continue;
        size_t slot = size_t(m_keys[size_t(quint32(entry)) - 1].hash) & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = entry;
    }
    m_table.swap(table);
}

void ColumnSortKeys::append(QByteArrayView utf8, bool mayBeNumber)
{
    m_rowKey.push_back(keyOf(utf8, mayBeNumber));
}

void ColumnSortKeys::set(size_t row, QByteArrayView utf8, bool mayBeNumber)
{
    if (m_given == 0)
        m_rowKey.assign(m_rows, 0);
    m_rowKey[row] = keyOf(utf8, mayBeNumber);
}

quint32 ColumnSortKeys::keyOf(QByteArrayView utf8, bool mayBeNumber)
{
    // Cells sharing a text share its key: a list's SKUs of one item repeat
    // its title, and most columns hold few distinct values. Which rows share
    // a key changes no comparison, only the work: equal texts compare equal
    // either way.
    const size_t seen = m_given++;
    if (seen > 0 && sameText(m_keys[m_lastKey], utf8, mayBeNumber))
        return m_lastKey;
    // Mostly distinct texts (item numbers, SKU codes): once nine cells in ten
    // have brought a text of their own (checked at 65536 cells, then each
    // time the cells double), looking them up costs more than it saves; rows
    // of equal texts still rank equal.
    if (!m_table.empty() && seen >= 65536 && (seen & (seen - 1)) == 0 && m_keys.size() * 10 > seen * 9) {
        m_table.clear();
        m_table.shrink_to_fit();
    }
    m_lastKey = quint32(m_keys.size());
    if (m_table.empty()) {
        addKey(utf8, mayBeNumber, 0);
        return m_lastKey;
    }
    const quint32 hash = quint32(TextHash(utf8, mayBeNumber) >> 32);
    const size_t mask = m_table.size() - 1;
    size_t slot = size_t(hash) & mask;
    for (; m_table[slot] != 0; slot = (slot + 1) & mask) {
        const quint64 entry = m_table[slot];
        if (quint32(entry >> 32) != hash)
            continue;
        const quint32 key = quint32(entry) - 1;
        if (sameText(m_keys[key], utf8, mayBeNumber)) {
            m_lastKey = key;
            return key;
        }
    }
    m_table[slot] = (quint64(hash) << 32) | quint64(m_keys.size() + 1);
    addKey(utf8, mayBeNumber, hash);
    if (m_keys.size() * 2 > m_table.size())
        growTable();
    return m_lastKey;
}

void ColumnSortKeys::addKey(QByteArrayView utf8, bool mayBeNumber, quint32 hash)
{
    Key key;
    key.hash = hash;
    key.mayBeNumber = mayBeNumber;
    key.raw = quint32(m_raw.size());
    key.rawLength = quint32(utf8.size());
    m_raw.insert(m_raw.end(), utf8.begin(), utf8.end());
    if (mayBeNumber && IsDecimalBytes(utf8)) {
        bool ok = false;
        const double rounded = std::nearbyint(DecimalValue(utf8, &ok)); // ties to even
        if (m_rule == TextRule::Folded) {
            if (ok)
                key.kind = rounded > double(std::numeric_limits<qint32>::max()) ? Unordered : Number;
        } else {
            key.kind = !ok || !std::isfinite(rounded) || rounded > double(std::numeric_limits<qint32>::max())
                           ? Unordered
                           : Number;
        }
        if (key.kind == Number)
            key.value = qint32(rounded);
    }
    ++m_kinds[key.kind];
    key.offset = quint32(m_values.size());
    if (IsAscii(utf8)) {
        // Folding and the case-insensitive comparison agree on ASCII: A-Z as a-z.
        m_values.resize(m_values.size() + size_t(utf8.size()));
        char32_t *out = m_values.data() + key.offset;
        for (const char ch : utf8)
            *out++ = char32_t(ch >= 'A' && ch <= 'Z' ? ch + ('a' - 'A') : ch);
    } else if (appendFoldedUnits(utf8)) {
        // Within the first plane both rules fold character by character
        // through the same table: QString::toCaseFolded folds each of those
        // characters as QChar::toCaseFolded does.
    } else if (m_rule == TextRule::Folded) {
        const QString folded = QString::fromUtf8(utf8).toCaseFolded();
        for (const QChar ch : folded)
            m_values.push_back(ch.unicode());
    } else {
        // Unit by unit as the comparison folds them: a low surrogate after a
        // high one by the folded code point of the pair.
        const QString text = QString::fromUtf8(utf8);
        char16_t last = 0;
        for (const QChar qch : text) {
            const char16_t ch = qch.unicode();
            char32_t ucs4 = ch;
            if (QChar::isLowSurrogate(ch) && QChar::isHighSurrogate(last))
                ucs4 = QChar::surrogateToUcs4(last, ch);
            last = ch;
            m_values.push_back(QChar::toCaseFolded(ucs4));
        }
    }
    key.length = quint32(m_values.size() - key.offset);
    for (quint32 i = 0; i < 3; ++i)
        key.prefix = (key.prefix << 21) | (i < key.length ? quint64(m_values[key.offset + i]) : 0);
    m_keys.push_back(key);
}

bool ColumnSortKeys::appendFoldedUnits(QByteArrayView utf8)
{
    // The folded values straight from well-formed UTF-8 without characters
    // past the first plane (anything else goes through QString), folded
    // through a table of that plane built once.
    static const std::vector<char32_t> folds = [] {
        std::vector<char32_t> table(0x10000);
        for (char32_t ch = 0; ch < 0x10000; ++ch)
            table[ch] = QChar::toCaseFolded(ch);
        return table;
    }();
    const size_t start = m_values.size();
    // A character takes at least one byte: room for them all, trimmed after.
    m_values.resize(start + size_t(utf8.size()));
    char32_t *out = m_values.data() + start;
    const auto *p = reinterpret_cast<const uchar *>(utf8.data());
    const auto *end = p + utf8.size();
    while (p < end) {
        char32_t ch = *p;
        if (ch < 0x80) {
            ++p;
        } else if ((ch & 0xE0) == 0xC0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            ch = ((ch & 0x1F) << 6) | (p[1] & 0x3F);
            if (ch < 0x80)
                break;
            p += 2;
        } else if ((ch & 0xF0) == 0xE0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            ch = ((ch & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            if (ch < 0x800 || (ch >= 0xD800 && ch <= 0xDFFF))
                break;
            p += 3;
        } else {
            break;
        }
        *out++ = folds[ch];
    }
    m_values.resize(p == end ? size_t(out - m_values.data()) : start);
    return p == end;
}

int ColumnSortKeys::compareTexts(const Key &x, const Key &y) const
{
    // Equal prefixes: the first three values (or the shorter text padded
    // with zeros) agree, so start there.
    const char32_t *a = m_values.data() + x.offset;
    const char32_t *b = m_values.data() + y.offset;
    const quint32 common = std::min(x.length, y.length);
    for (quint32 i = std::min(common, 3u); i < common; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return x.length < y.length ? -1 : (x.length > y.length ? 1 : 0);
}

bool ColumnSortKeys::ordersTotally() const
{
    const bool texts = m_kinds[Text] > 0;
    const bool numbers = m_kinds[Number] > 0;
    const bool unordered = m_kinds[Unordered] > 0;
    // A text compares with a number as text, and an unordered number equals
    // every number: either mix breaks transitivity.
    return !(texts && (numbers || unordered)) && !(numbers && unordered);
}

quint32 ColumnSortKeys::rankNumbers(std::vector<quint32> &ranks) const
{
    // Numbers only, all ordered or all unordered (then all equal).
    std::vector<quint32> keys(m_keys.size());
    std::iota(keys.begin(), keys.end(), 0u);
    std::sort(keys.begin(), keys.end(), [this](quint32 a, quint32 b) { return m_keys[a].value < m_keys[b].value; });
    quint32 rank = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0 && compareKeys(m_keys[keys[i - 1]], m_keys[keys[i]]) != 0)
            ++rank;
        ranks[keys[i]] = rank;
    }
    return keys.empty() ? 0 : rank + 1;
}

quint32 ColumnSortKeys::rankTexts(std::vector<quint32> &ranks) const
{
    // A radix sort on the values from the front, several at a time. Each
    // value is packed as its distance from the smallest one plus 1 (0 stands
    // past the end, so a shorter text comes first), as many as fit in 64
    // bits: four characters of Chinese titles, nine of codes and numbers. At
    // each depth the keys of one group (equal so far) are sorted by their
    // next pack, and each run of equal packs becomes a group one pack
    // further on, until its texts end. A long common start costs a pass per
    // pack, not a long comparison per pair. Groups are taken first to last,
    // so ranks are handed out in order.
    struct Item {
        quint64 pack;
        quint32 key;
    };
    struct Group {
        size_t begin, end;
        quint32 depth;
        bool equal; // the texts are equal: one rank
    };
    char32_t smallest = 0;
    char32_t largest = 0;
    if (!m_values.empty()) {
        const auto [low, high] = std::minmax_element(m_values.begin(), m_values.end());
        smallest = *low;
        largest = *high;
    }
    const int bits = int(std::bit_width(quint32(largest - smallest) + 1));
    const quint32 perPack = quint32(64 / bits);
    const quint64 lastSymbol = (quint64(1) << bits) - 1;
    const auto packAt = [this, smallest, bits, perPack](quint32 k, quint32 depth) {
        const Key &key = m_keys[k];
        const char32_t *values = m_values.data() + key.offset;
        quint64 pack = 0;
        for (quint32 i = depth; i < depth + perPack; ++i)
            pack = (pack << bits) | (i < key.length ? quint64(values[i] - smallest) + 1 : 0);
        return pack;
    };
    // Small groups by comparison, from the depth where they are known equal.
    const auto compareFrom = [this](quint32 a, quint32 b, quint32 depth) {
        const Key &x = m_keys[a];
        const Key &y = m_keys[b];
        const char32_t *p = m_values.data() + x.offset;
        const char32_t *q = m_values.data() + y.offset;
        const quint32 common = std::min(x.length, y.length);
        for (quint32 i = depth; i < common; ++i)
            if (p[i] != q[i])
                return p[i] < q[i] ? -1 : 1;
        return x.length < y.length ? -1 : (x.length > y.length ? 1 : 0);
    };
    constexpr size_t kSmall = 16;

    std::vector<Item> items(m_keys.size());
    for (quint32 k = 0; k < items.size(); ++k)
        items[k] = {0, k};
    std::vector<Group> groups;
    if (!items.empty())
        groups.push_back({0, items.size(), 0, false});
    quint32 rank = 0;
    while (!groups.empty()) {
        const Group g = groups.back();
        groups.pop_back();
        Item *first = items.data() + g.begin;
        Item *last = items.data() + g.end;
        if (g.equal || g.end - g.begin == 1) {
            for (Item *it = first; it != last; ++it)
                ranks[it->key] = rank;
            ++rank;
            continue;
        }
        if (g.end - g.begin <= kSmall) {
            for (Item *it = first + 1; it != last; ++it)
                for (Item *at = it; at != first && compareFrom(at[-1].key, at->key, g.depth) > 0; --at)
                    std::swap(at[-1], at[0]);
            for (Item *it = first; it != last; ++it) {
                if (it != first && compareFrom(it[-1].key, it->key, g.depth) != 0)
                    ++rank;
                ranks[it->key] = rank;
            }
            ++rank;
            continue;
        }
        for (Item *it = first; it != last; ++it)
            it->pack = packAt(it->key, g.depth);
        const auto byPack = [](const Item &a, const Item &b) { return a.pack < b.pack; };
        if (!std::is_sorted(first, last, byPack))
            std::sort(first, last, byPack);
        // The runs, pushed last first so the first is taken next.
        for (size_t end = g.end; end > g.begin;) {
            size_t begin = end - 1;
            const quint64 pack = items[begin].pack;
            while (begin > g.begin && items[begin - 1].pack == pack)
                --begin;
            // The last symbol past the end: the texts of the run end here.
            const bool ended = (pack & lastSymbol) == 0;
            groups.push_back({begin, end, g.depth + perPack, ended});
            end = begin;
        }
    }
    return rank;
}

std::vector<int> ColumnSortKeys::rankedOrder(bool descending) const
{
    // Rows in order already (sorted by this column or a related one) stay.
    const size_t rows = m_rowKey.size();
    size_t inOrder = 1;
    for (; inOrder < rows; ++inOrder) {
        const int c = compare(inOrder - 1, inOrder);
        if (descending ? c < 0 : c > 0)
            break;
    }
    if (inOrder >= rows) {
        std::vector<int> order(rows);
        std::iota(order.begin(), order.end(), 0);
        return order;
    }
    std::vector<quint32> ranks(m_keys.size());
    const quint32 rankCount = m_kinds[Text] > 0 ? rankTexts(ranks) : rankNumbers(ranks);
    if (descending)
        for (quint32 &rank : ranks)
            rank = rankCount - 1 - rank;
    // Rows placed by rank, each rank's rows in their order (a stable sort).
    std::vector<quint32> start(size_t(rankCount) + 1, 0);
    for (const quint32 key : m_rowKey)
        ++start[ranks[key] + 1];
    for (size_t r = 1; r < start.size(); ++r)
        start[r] += start[r - 1];
    std::vector<int> order(m_rowKey.size());
    for (size_t row = 0; row < m_rowKey.size(); ++row)
        order[start[ranks[m_rowKey[row]]]++] = int(row);
    return order;
}

} // namespace yq
