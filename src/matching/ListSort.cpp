#include "matching/ListSort.h"

#include "store/TextHelpers.h"

#include <charconv>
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

ColumnSortKeys::ColumnSortKeys(TextRule rule, size_t rows)
    : m_rule(rule)
{
    m_keys.reserve(rows);
    m_values.reserve(rows * 8);
}

void ColumnSortKeys::append(QByteArrayView utf8, bool mayBeNumber)
{
    Key key;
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
    key.offset = quint32(m_values.size());
    if (IsAscii(utf8)) {
        // Folding and the case-insensitive comparison agree on ASCII: A-Z as a-z.
        for (const char ch : utf8)
            m_values.push_back(char32_t(ch >= 'A' && ch <= 'Z' ? ch + ('a' - 'A') : ch));
    } else if (m_rule == TextRule::Folded) {
        const QString folded = QString::fromUtf8(utf8).toCaseFolded();
        for (const QChar ch : folded)
            m_values.push_back(ch.unicode());
    } else if (!appendFoldedUnits(utf8)) {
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
    // The case-insensitive values straight from well-formed UTF-8 without
    // characters past the first plane (anything else goes through QString),
    // folded through a table of that plane built once.
    static const std::vector<char32_t> folds = [] {
        std::vector<char32_t> table(0x10000);
        for (char32_t ch = 0; ch < 0x10000; ++ch)
            table[ch] = QChar::toCaseFolded(ch);
        return table;
    }();
    const size_t start = m_values.size();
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
        m_values.push_back(folds[ch]);
    }
    if (p == end)
        return true;
    m_values.resize(start);
    return false;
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

} // namespace yq
