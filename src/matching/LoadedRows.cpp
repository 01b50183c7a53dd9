#include "matching/LoadedRows.h"

#include "store/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <numeric>
#include <string_view>
#include <utility>
#include <vector>

namespace yq {

namespace {

// --- LIKE as SQLite's patternCompare() --------------------------------------

using Byte = unsigned char;

// The value bits of a UTF-8 lead byte 0xC0..0xFF, as SQLite reads it.
constexpr Byte leadBits(int byte)
{
    return Byte(byte < 0xE0   ? byte & 0x1F
                : byte < 0xF0 ? byte & 0x0F
                : byte < 0xF8 ? byte & 0x07
                : byte < 0xFC ? byte & 0x03
                : byte < 0xFE ? byte & 0x01
                              : 0);
}

// One character, decoded as SQLite does: any number of continuation bytes,
// a surrogate, an overlong form or U+FFFE/FFFF read as U+FFFD, a stray
// continuation byte as its own value. 0 at the end of the text.
char32_t nextChar(const Byte *&p, const Byte *end)
{
    if (p >= end)
        return 0;
    quint32 c = *p++;
    if (c >= 0xC0) {
        c = leadBits(int(c));
        while (p < end && (*p & 0xC0) == 0x80)
            c = (c << 6) + (0x3F & *p++);
        if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE)
            c = 0xFFFD;
    }
    return c;
}

constexpr quint32 asciiLower(quint32 c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}
constexpr quint32 asciiUpper(quint32 c)
{
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

// The shortest form of a character (a scalar value).
void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
    } else {
        if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
        }
        out += char(0x80 | ((c >> 6) & 0x3F));
    }
    out += char(0x80 | (c & 0x3F));
}

enum { Match, NoMatch, NoWildcardMatch };

// The same steps as SQLite's, so that every answer (and the early "no
// wildcard match" that keeps it from going exponential) is the same.
int compare(const Byte *p, const Byte *pEnd, const Byte *s, const Byte *sEnd, char32_t escape)
{
    const Byte *escaped = nullptr;
    char32_t c;
    while ((c = nextChar(p, pEnd)) != 0) {
        if (c == '%') {
            while ((c = nextChar(p, pEnd)) == '%' || c == '_') {
                if (c == '_' && nextChar(s, sEnd) == 0)
                    return NoWildcardMatch;
            }
            if (c == 0)
                return Match;
            if (c == escape) {
                c = nextChar(p, pEnd);
                if (c == 0)
                    return NoWildcardMatch;
            }
            if (c < 0x80) {
                const Byte upper = Byte(asciiUpper(c));
                const Byte lower = Byte(asciiLower(c));
                for (;;) {
                    while (s < sEnd && *s != upper && *s != lower)
                        ++s;
                    if (s >= sEnd)
                        break;
                    ++s;
                    const int result = compare(p, pEnd, s, sEnd, escape);
                    if (result != NoMatch)
                        return result;
                }
            } else {
                char32_t c2;
                while ((c2 = nextChar(s, sEnd)) != 0) {
                    if (c2 != c)
                        continue;
                    const int result = compare(p, pEnd, s, sEnd, escape);
                    if (result != NoMatch)
                        return result;
                }
            }
            return NoWildcardMatch;
        }
        if (c == escape) {
            c = nextChar(p, pEnd);
            if (c == 0)
                return NoMatch;
            escaped = p;
        }
        const char32_t c2 = nextChar(s, sEnd);
        if (c == c2)
            continue;
        if (c < 0x80 && c2 < 0x80 && asciiLower(c) == asciiLower(c2))
            continue;
        if (c == '_' && p != escaped && c2 != 0)
            continue;
        return NoMatch;
    }
    return s >= sEnd ? Match : NoMatch;
}

QByteArrayView untilNul(QByteArrayView text)
{
    const void *nul = text.isEmpty() ? nullptr : std::memchr(text.data(), 0, size_t(text.size()));
    return nul ? text.first(static_cast<const char *>(nul) - text.data()) : text;
}

// --- What a wanted view shares with the load ----------------------------------

bool sameFormula(const FormulaSettings &a, const FormulaSettings &b)
{
    return a.quantity.enabled == b.quantity.enabled && a.quantity.multiplierText == b.quantity.multiplierText
           && a.quantity.addendText == b.quantity.addendText && a.quantity.rounding == b.quantity.rounding
           && a.price.enabled == b.price.enabled && a.price.multiplierText == b.price.multiplierText
           && a.price.addendText == b.price.addendText && a.price.rounding == b.price.rounding;
}

// Everything of the query and of the reload's checks but the keyword and the
// display filter.
bool sameQuery(const MatchSettings &a, const MatchSettings &b)
{
    return a.account == b.account && a.keyMode == b.keyMode && a.updateMode == b.updateMode
           && a.priceSubFilter == b.priceSubFilter && a.stockSubFilter == b.stockSubFilter
           && a.uniqueKeysOnly == b.uniqueKeysOnly && a.ignoreKeyCheck == b.ignoreKeyCheck
           && a.noOuterIdDownload == b.noOuterIdDownload && sameFormula(a.formula, b.formula);
}

// The filter whose rows these settings show: in incremental mode the price
// filters add no condition to "显示所有".
DisplayFilter rowsOfFilter(const MatchSettings &s)
{
    if (s.updateMode == StockUpdateMode::Increment
        && (s.filter == DisplayFilter::SourcePriceAbove || s.filter == DisplayFilter::SourcePriceBelow))
        return DisplayFilter::All;
    return s.filter;
}

// The search condition of the query: none, the keyword in any of the
// contains columns, or the user's pattern on one column.
struct SearchKey {
    int kind = 0; // 0 none, 1 contains, 2 field
    int field = 0;
    QString keyword;
    bool operator==(const SearchKey &other) const
    {
        return kind == other.kind && field == other.field && keyword == other.keyword;
    }
};

SearchKey searchKey(const MatchSettings &s)
{
    if (s.searchInField) {
        const int field = int(s.searchField);
        return {2, field >= 0 && field < 7 ? field : 6, s.keyword};
    }
    if (s.keyword.isEmpty())
        return {};
    return {1, 0, s.keyword};
}

// Whether every row the wanted contains search finds, the loaded one found
// too: the loaded keyword is part of the wanted one. Both are valid UTF-16
// without NUL, so in UTF-8 the one is a run of whole characters of the
// other, and a text with characters matching the longer keyword's has a
// run of them matching the shorter one's, in the same column.
bool refines(const SearchKey &loaded, const SearchKey &wanted)
{
    const auto plain = [](const QString &keyword) {
        return !keyword.isEmpty() && !keyword.contains(QChar(0)) && keyword.isValidUtf16();
    };
    return loaded.kind == 1 && wanted.kind == 1 && plain(loaded.keyword) && plain(wanted.keyword)
           && wanted.keyword.contains(loaded.keyword);
}

// The list columns holding the values the search's LIKE reads.
std::vector<int> searchedColumns(const MatchSettings &s)
{
    if (s.searchInField) {
        static const int fields[] = {MatchedRows::Title,  MatchedRows::OuterId,    MatchedRows::Color,
                                     MatchedRows::Sku,    MatchedRows::SkuOuterId, MatchedRows::NumIid,
                                     MatchedRows::OldCode};
        return {fields[searchKey(s).field]};
    }
    return {MatchedRows::Title, MatchedRows::OuterId, MatchedRows::Color,
            MatchedRows::Sku,   MatchedRows::NumIid,  MatchedRows::SkuId};
}

// Every column a search reads.
const int kSearchColumns[] = {MatchedRows::Title,      MatchedRows::OuterId, MatchedRows::Color, MatchedRows::Sku,
                              MatchedRows::SkuOuterId, MatchedRows::NumIid,  MatchedRows::SkuId, MatchedRows::OldCode};

LikeMatcher matcherFor(const MatchSettings &s)
{
    return LikeMatcher(SearchPattern(s).toUtf8(), s.searchInField ? 0 : U'\\');
}

// An empty cell may hold NULL or '': the list keeps them alike.
bool anyEmpty(const MatchedRows &rows, const std::vector<int> &columns)
{
    for (int row = 0; row < rows.rowCount(); ++row)
        for (int column : columns)
            if (rows.utf8(row, column).isEmpty())
                return true;
    return false;
}

bool freshMark(const MatchedRows &rows, int row, MatchedRows::CheckedWhen rule)
{
    switch (rule) {
    case MatchedRows::CheckedWhen::QuantityDiffers: return rows.quantityDiffers(row);
    case MatchedRows::CheckedWhen::PriceDiffers: return rows.priceDiffers(row);
    case MatchedRows::CheckedWhen::Pending: return rows.pendingMark(row);
    }
    return false;
}

// The rows in the order the query gave them: by Uniqid, ties in the order
// they were read.
std::vector<int> queryOrder(const MatchedRows &rows)
{
    const int n = rows.rowCount();
    std::vector<int> order(static_cast<size_t>(n));
    quint32 last = 0;
    for (int row = 0; row < n; ++row)
        last = std::max(last, rows.ordinal(row));
    std::vector<int> at(n > 0 ? size_t(last) + 1 : 0, -1);
    bool unique = true;
    for (int row = 0; row < n && unique; ++row) {
        int &slot = at[rows.ordinal(row)];
        unique = slot < 0;
        slot = row;
    }
    if (unique) {
        size_t i = 0;
        for (int row : at)
            if (row >= 0)
                order[i++] = row;
    } else {
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rows.ordinal(a) < rows.ordinal(b); });
    }
    const auto byUniqid = [&](int a, int b) { return rows.uniqid(a) < rows.uniqid(b); };
    if (!std::is_sorted(order.begin(), order.end(), byUniqid))
        std::stable_sort(order.begin(), order.end(), byUniqid);
    return order;
}

// TB_Object.num has integer (or numeric) affinity, so a stored value that
// equals 0 is the integer 0, whose text is "0" (see plan()).
bool quantityHasNumericAffinity(Database &db)
{
    const QString type =
        db.scalar(QStringLiteral("select type from pragma_table_info('TB_Object') where name = 'num' collate nocase"))
            .toString()
            .toUpper();
    if (type.contains(QLatin1String("INT")))
        return true;
    return !type.contains(QLatin1String("CHAR")) && !type.contains(QLatin1String("CLOB"))
           && !type.contains(QLatin1String("TEXT")) && !type.contains(QLatin1String("BLOB")) && !type.isEmpty()
           && !type.contains(QLatin1String("REAL")) && !type.contains(QLatin1String("FLOA"))
           && !type.contains(QLatin1String("DOUB"));
}

// This connection's LIKE answers as LikeMatcher (no ICU, no case-sensitive
// LIKE): probed on the cases where another LIKE would differ.
bool likeAsMatcher(Database &db)
{
    const struct {
        const char *text;
        const char *pattern;
        bool escape;
    } probes[] = {
        {"a", "A", false},    {"\xC3\xA9", "\xC3\x89", false}, {"x\xC3\xA9", "X_", false}, {"ab", "a\\_", true},
        {"a_", "a\\_", true}, {"\xC3\x89", "\xC3\xA9", false}, {"a\\b", "a\\b", false},    {"aB%", "%b\\%", true}};
    for (const auto &probe : probes) {
        Statement st = db.prepare(probe.escape ? QStringLiteral("select ? like ? escape '\\'")
                                               : QStringLiteral("select ? like ?"));
        st.bindAll(QString::fromUtf8(probe.text), QString::fromUtf8(probe.pattern));
        if (!st.step())
            return false;
        const LikeMatcher matcher(probe.pattern, probe.escape ? U'\\' : 0);
        if ((st.int64(0) != 0) != matcher.matches(probe.text))
            return false;
    }
    return true;
}

} // namespace

LikeMatcher::LikeMatcher(QByteArrayView pattern, char32_t escape)
    : m_pattern(untilNul(pattern).toByteArray())
    , m_escape(escape)
{
    prepareSubstring();
}

void LikeMatcher::prepareSubstring()
{
    // For "%" c1..ck "%" (k >= 1, no "_", escapes resolved) SQLite answers
    // whether k consecutive characters of the text match c1..ck, each the
    // same character or ASCII letters alike. In valid UTF-8 characters are
    // their shortest byte forms, so that is a byte search once ASCII letters
    // are folded; U+FFFD..U+FFFF are left out, since SQLite reads malformed
    // bytes and the two non-characters as U+FFFD.
    const auto *p = reinterpret_cast<const Byte *>(m_pattern.constData());
    const Byte *end = p + m_pattern.size();
    char32_t c = nextChar(p, end);
    if (c != '%')
        return;
    while ((c = nextChar(p, end)) == '%') {}
    QByteArray literal;
    bool letters = false;
    while (c != 0 && c != '%') {
        if (c == '_')
            return;
        if (c == m_escape && (c = nextChar(p, end)) == 0)
            return;
        if ((c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFFFD && c <= 0xFFFF) || c > 0x10FFFF)
            return;
        if (c < 0x80) {
            letters = letters || asciiLower(c) != asciiUpper(c);
            literal += char(asciiLower(c));
        } else {
            appendUtf8(literal, c);
        }
        c = nextChar(p, end);
    }
    if (c != '%')
        return;
    while ((c = nextChar(p, end)) == '%') {}
    if (c != 0)
        return;
    m_literal = literal;
    m_letters = letters;
    m_substring = true;
}

bool LikeMatcher::containsLiteral(QByteArrayView text) const
{
    const std::string_view s(text.data(), size_t(text.size()));
    const std::string_view literal(m_literal.constData(), size_t(m_literal.size()));
    if (!m_letters)
#if defined(__GLIBC__)
        return !s.empty() && memmem(s.data(), s.size(), literal.data(), literal.size()) != nullptr;
#else
        return s.find(literal) != std::string_view::npos;
#endif
    const size_t k = literal.size();
    for (size_t i = 0; i + k <= s.size(); ++i) {
        size_t j = 0;
        while (j < k && char(asciiLower(Byte(s[i + j]))) == literal[j])
            ++j;
        if (j == k)
            return true;
    }
    return false;
}

bool LikeMatcher::matchesPlain(QByteArrayView text) const
{
    if (m_substring)
        return containsLiteral(text);
    const auto *p = reinterpret_cast<const Byte *>(m_pattern.constData());
    const auto *t = reinterpret_cast<const Byte *>(text.data());
    return compare(p, p + m_pattern.size(), t, t + text.size(), m_escape) == Match;
}

bool LikeMatcher::matches(QByteArrayView text) const
{
    const QByteArrayView s = untilNul(text);
    if (m_substring && s.isValidUtf8())
        return containsLiteral(s);
    const auto *p = reinterpret_cast<const Byte *>(m_pattern.constData());
    const auto *t = reinterpret_cast<const Byte *>(s.data());
    return compare(p, p + m_pattern.size(), t, t + s.size(), m_escape) == Match;
}

DataGeneration CurrentGeneration(Database &db, quint64 rowEdits)
{
    DataGeneration g;
    g.changes = sqlite3_total_changes64(db.handle());
    g.dataVersion = db.scalar(QStringLiteral("pragma data_version")).toLongLong();
    g.schemaVersion = db.scalar(QStringLiteral("pragma schema_version")).toLongLong();
    g.rowEdits = rowEdits;
    return g;
}

void LoadedRows::remember(Database &db, const MatchSettings &settings, const DataGeneration &generation, int rowCount)
{
    forget();
    m_settings = settings;
    m_shownSettings = settings;
    m_generation = generation;
    m_shownCount = rowCount;
    m_patternLimit = sqlite3_limit(db.handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
    try {
        m_semantics = likeAsMatcher(db) && quantityHasNumericAffinity(db);
    } catch (const DbError &) {
        m_semantics = false;
    }
    // The probes read only; a generation that moved anyway serves nothing.
    m_known = m_semantics && CurrentGeneration(db, generation.rowEdits) == generation;
}

void LoadedRows::forget()
{
    m_known = false;
    m_aside = false;
    m_asideWhole = false;
    m_load = MatchedRows();
    m_plain = std::vector<bool>();
}

void LoadedRows::notePlainRows(const MatchedRows &load)
{
    if (!m_plain.empty() || load.isEmpty())
        return;
    quint32 last = 0;
    for (int row = 0; row < load.rowCount(); ++row)
        last = std::max(last, load.ordinal(row));
    m_plain.assign(size_t(last) + 1, false);
    for (int row = 0; row < load.rowCount(); ++row)
        m_plain[load.ordinal(row)] = std::all_of(std::begin(kSearchColumns), std::end(kSearchColumns), [&](int c) {
            const QByteArrayView text = load.utf8(row, c);
            return text.isValidUtf8() && !text.contains('\0');
        });
}

bool LoadedRows::anyEmptyInLoad(const MatchedRows &shown, const std::vector<int> &columns) const
{
    if (!m_aside)
        return anyEmpty(shown, columns);
    if (m_asideWhole)
        return anyEmpty(m_load, columns);
    return anyEmpty(shown, columns) || anyEmpty(m_load, columns);
}

LoadedRows::Plan LoadedRows::plan(const MatchSettings &wanted, const MatchedRows &shown) const
{
    Plan p;
    if (!sameQuery(m_settings, wanted))
        return p;
    const DisplayFilter loaded = rowsOfFilter(m_settings);
    const DisplayFilter wantedRows = rowsOfFilter(wanted);
    if (loaded == wantedRows) {
        p.filter = FilterStep::Same;
    } else if (loaded == DisplayFilter::All && wanted.updateMode == StockUpdateMode::Full
               && (wantedRows == DisplayFilter::StockDiffers || wantedRows == DisplayFilter::StockEqual)) {
        // "有库存差异" is the quantity texts differing (both texts as the
        // list shows them, compared as bytes) and not "源数量 is '0' while
        // num = 0": num = 0 holds only for the integer 0 in a column of
        // numeric affinity, whose text is "0", so then the texts are equal
        // and the second condition never removes a row the first keeps. A
        // NULL on either side keeps the row out, as the difference flag
        // does (appendFrom tells NULL from ''). "无库存差异" is the texts
        // equal, a NULL again keeping the row out: the flag cannot say that,
        // and the list keeps NULL and '' alike, so no cell may be empty.
        p.filter = wantedRows == DisplayFilter::StockDiffers ? FilterStep::KeepDiffering : FilterStep::KeepEqual;
        if (p.filter == FilterStep::KeepEqual
            && anyEmptyInLoad(shown, {MatchedRows::Quantity, MatchedRows::NewQuantity}))
            return p;
    } else {
        return p;
    }
    const SearchKey loadedSearch = searchKey(m_settings);
    const SearchKey wantedSearch = searchKey(wanted);
    if (!(loadedSearch == wantedSearch)) {
        if (loadedSearch.kind != 0 && !refines(loadedSearch, wantedSearch))
            return p;
        p.search = true;
        if (SearchPattern(wanted).toUtf8().size() > m_patternLimit)
            return p; // SQLite refuses it: the reload reports that
        if (matcherFor(wanted).matchesEmpty() && anyEmptyInLoad(shown, searchedColumns(wanted)))
            return p;
    }
    p.answer = p.search || p.filter != FilterStep::Same ? Answer::Subset : Answer::Whole;
    return p;
}

LoadedRows::Answer LoadedRows::answer(const MatchSettings &wanted, const DataGeneration &now,
                                      const MatchedRows &shown) const
{
    if (!m_known || !(now == m_generation) || shown.rowCount() != m_shownCount)
        return Answer::Fresh;
    // Asked again for what shows (the refresh command, the same search
    // once more): the user means the database to be read again.
    if (sameQuery(m_shownSettings, wanted) && searchKey(m_shownSettings) == searchKey(wanted)
        && m_shownSettings.filter == wanted.filter)
        return Answer::Fresh;
    return plan(wanted, shown).answer;
}

MatchedRows LoadedRows::serve(const MatchSettings &wanted, MatchedRows &&shown)
{
    const Plan p = plan(wanted, shown);
    if (p.answer == Answer::Fresh)
        return std::move(shown);
    const MatchedRows::CheckedWhen rule = CheckedRule(wanted);

    // The whole load in one store again, in the query's order.
    MatchedRows load;
    if (!m_aside) {
        load = std::move(shown);
    } else if (m_asideWhole) {
        load = std::exchange(m_load, MatchedRows());
    } else {
        load = std::move(shown);
        for (int row = 0; row < m_load.rowCount(); ++row)
            load.appendCopy(m_load, row, false);
        m_load = MatchedRows();
    }
    m_aside = false;
    const std::vector<int> order = queryOrder(load);
    bool inOrder = true;
    for (size_t i = 0; i < order.size() && inOrder; ++i)
        inOrder = order[i] == int(i);
    if (!inOrder)
        load.reorder(order);

    const int n = load.rowCount();
    std::vector<bool> keep(size_t(n), true);
    int kept = n;
    if (p.answer == Answer::Subset) {
        if (p.search)
            notePlainRows(load);
        const std::vector<int> columns = searchedColumns(wanted);
        const LikeMatcher matcher = matcherFor(wanted);
        for (int row = 0; row < n; ++row) {
            bool shows = true;
            if (p.filter == FilterStep::KeepDiffering)
                shows = load.quantityDiffers(row);
            else if (p.filter == FilterStep::KeepEqual)
                shows = !load.quantityDiffers(row);
            if (shows && p.search) {
                const quint32 ordinal = load.ordinal(row);
                const bool plain = ordinal < m_plain.size() && m_plain[ordinal];
                shows = std::any_of(columns.begin(), columns.end(), [&](int column) {
                    const QByteArrayView text = load.utf8(row, column);
                    return plain ? matcher.matchesPlain(text) : matcher.matches(text);
                });
            }
            keep[size_t(row)] = shows;
            kept -= shows ? 0 : 1;
        }
    }

    // At most half the load is copied: the rows shown when they are few
    // (the load waits whole), else the rows hidden (the load, less them,
    // is shown).
    MatchedRows rows;
    if (kept == n) {
        rows = std::move(load);
    } else if (kept <= n / 2) {
        for (int row = 0; row < n; ++row)
            if (keep[size_t(row)])
                rows.appendCopy(load, row, freshMark(load, row, rule));
        m_load = std::move(load);
        m_aside = true;
        m_asideWhole = true;
    } else {
        QList<int> hidden;
        hidden.reserve(n - kept);
        for (int row = 0; row < n; ++row) {
            if (!keep[size_t(row)]) {
                m_load.appendCopy(load, row, false);
                hidden << row;
            }
        }
        load.removeRows(hidden);
        rows = std::move(load);
        m_aside = true;
        m_asideWhole = false;
    }
    if (!m_aside || !m_asideWhole)
        for (int row = 0; row < rows.rowCount(); ++row)
            rows.setChecked(row, freshMark(rows, row, rule));
    m_shownCount = rows.rowCount();
    m_shownSettings = wanted;
    return rows;
}

} // namespace yq
