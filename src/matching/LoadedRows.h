#pragma once

// A search or a filter of the matched target view answered from the rows a
// reload has already read, wherever that answer is exactly the one a fresh
// reload would give: the same rows with the same texts and flags, in the
// query's order (by Uniqid, ties as the query gave them), with the query's
// check marks, whatever the user sorted or ticked meanwhile. Anything it
// cannot prove equal is left to a fresh reload.
//
// What is served, from a load under settings L, for wanted settings W that
// agree with L in everything but the search and the display filter (account,
// key and stock modes, formula, options, sub-filters):
//   - L read without keyword: any keyword search of W, contains or field
//     mode, told by LikeMatcher on the loaded texts (they are the column
//     values as SQLite converts them to text for LIKE). A pattern that
//     matches the empty text is served only where no searched cell is
//     empty, since the list keeps NULL and '' alike.
//   - L's keyword part of W's (contains mode both): W's keyword told on
//     the rows L found, which hold every row W finds.
//   - L's keyword and W's the same, W not what shows now (back from a part
//     of the load): the load again. What shows now, asked again (the
//     refresh command, the same search once more), is read afresh.
//   - L's filter "显示所有" in full stock mode, W's "仅显示有/无库存差异":
//     the quantity difference flag is the filters' text comparison ("无"
//     only where no quantity cell may be NULL). The price filters compare
//     numbers the list holds only as rounded texts, and the incremental
//     mode's filters compare bcheck, which the list holds only as a flag:
//     never served.
//   - In incremental mode the price filters add no condition: they show the
//     rows of "显示所有".
// While part of the load shows, the rest is kept aside, copying at most half
// of it: a small part is copied and the whole load waits; a large part is
// the load itself less the hidden rows, which are copied aside. Back to the
// load's own settings it shows whole again.
//
// The database must be as it was right after the load (DataGeneration), and
// no text of the rows written since (an upload's write-back).

#include "matching/MatchQuery.h"
#include "matching/MatchedRows.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace yq {

class Database;

// SQLite's built-in LIKE, answer for answer: ASCII letters match either
// case, every other character only itself; "_" takes one character as
// SQLite decodes UTF-8 (malformed bytes included); the pattern and the text
// both end at their first NUL byte, where SQLite stops reading them.
class LikeMatcher
{
public:
    // escape: the ESCAPE character, 0 for none.
    LikeMatcher(QByteArrayView pattern, char32_t escape);
    // A text value (not NULL) like the pattern.
    bool matches(QByteArrayView text) const;
    bool matchesEmpty() const { return matches({}); }
    // The same for a text known to be valid UTF-8 without a NUL byte.
    bool matchesPlain(QByteArrayView text) const;

private:
    void prepareSubstring();
    bool containsLiteral(QByteArrayView text) const;

    QByteArray m_pattern;
    char32_t m_escape;
    // "%literal%", the literal as UTF-8 with ASCII letters in lower case:
    // in a text of valid UTF-8 a plain byte search answers as SQLite does.
    QByteArray m_literal;
    bool m_substring = false;
    bool m_letters = false;
};

// What changes whenever the rows a reload reads may change: this
// connection's writes, other connections' commits, the schema, and texts
// written into the list's rows.
struct DataGeneration {
    qint64 changes = -1;
    qint64 dataVersion = -1;
    qint64 schemaVersion = -1;
    quint64 rowEdits = 0;
    bool operator==(const DataGeneration &other) const = default;
};
DataGeneration CurrentGeneration(Database &db, quint64 rowEdits);

class LoadedRows
{
public:
    enum class Answer {
        Fresh,  // a reload must run
        Whole,  // the rows of the load itself
        Subset, // part of the load
    };

    // A reload under `settings` has put `rowCount` rows into the list;
    // `generation` taken after it finished.
    void remember(Database &db, const MatchSettings &settings, const DataGeneration &generation, int rowCount);
    // The list shows something else now (emptied, or a reload started).
    void forget();

    // How `wanted` can be answered. `shown`: the rows the list holds.
    Answer answer(const MatchSettings &wanted, const DataGeneration &now, const MatchedRows &shown) const;
    // The rows to show for `wanted`, when answer() was not Fresh; `shown`
    // is what the list held (kept aside when it is the whole load).
    MatchedRows serve(const MatchSettings &wanted, MatchedRows &&shown);

    // Rows of the load are kept aside: what shows is part of it.
    bool keepsRowsAside() const { return m_aside; }

private:
    enum class FilterStep { Same, KeepDiffering, KeepEqual, Refused };
    struct Plan {
        Answer answer = Answer::Fresh;
        FilterStep filter = FilterStep::Same;
        bool search = false; // W's keyword is tested on the texts
    };
    Plan plan(const MatchSettings &wanted, const MatchedRows &shown) const;
    bool anyEmptyInLoad(const MatchedRows &shown, const std::vector<int> &columns) const;

    bool m_known = false;
    MatchSettings m_settings;      // the load's
    MatchSettings m_shownSettings; // what the list shows now
    DataGeneration m_generation;
    int m_shownCount = 0;
    // LIKE behaves as LikeMatcher does, and TB_Object.num has integer
    // affinity (see the quantity filters in LoadedRows.cpp).
    bool m_semantics = false;
    int m_patternLimit = 0;
    // While part of the load shows, the rest is kept aside: the whole load
    // (m_asideWhole) or the rows not shown.
    bool m_aside = false;
    bool m_asideWhole = false;
    MatchedRows m_load;
    // By ordinal: the row's searched texts are all valid UTF-8 without a
    // NUL byte (found out at the first search of a load).
    std::vector<bool> m_plain;
    void notePlainRows(const MatchedRows &load);
};

} // namespace yq
