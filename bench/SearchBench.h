#pragma once

// A keyword search of the matched target view timed both ways: the fresh
// reload with the keyword (what every search cost before), and the answer
// from the rows a reload without keyword has already loaded (LoadedRows),
// including the check that the data is unchanged and the totals line. Other
// benchmarks call TimeKeywordSearch on data of their own.

#include "matching/LoadedRows.h"
#include "matching/MatchedView.h"
#include "store/Database.h"
#include "ScriptedPrompter.h"

#include <QElapsedTimer>

#include <algorithm>
#include <utility>

namespace searchbench {

struct SearchTiming {
    double freshMs = 0;    // a reload with the keyword
    double servedMs = 0;   // the same rows from the loaded ones
    double firstMs = 0;    // the first such search of a load (it notes which texts are plain UTF-8)
    double restoreMs = 0;  // back to no keyword: the whole load again
    int loadedRows = 0;    // rows without keyword
    int matchedRows = 0;   // rows with it
    bool sameRows = false; // both ways gave the same rows, texts and marks
};

inline bool sameRows(const yq::MatchedRows &a, const yq::MatchedRows &b)
{
    if (a.rowCount() != b.rowCount())
        return false;
    for (int r = 0; r < a.rowCount(); ++r) {
        if (a.uniqid(r) != b.uniqid(r) || a.isChecked(r) != b.isChecked(r))
            return false;
        for (int c = 0; c < yq::MatchedRows::ColumnCount; ++c)
            if (a.utf8(r, c) != b.utf8(r, c))
                return false;
    }
    return true;
}

// Best of `runs` for each way. `settings` is the view without keyword (its
// account and modes); the keyword is searched in contains mode.
inline SearchTiming TimeKeywordSearch(yq::Database &db, const yq::MatchSettings &settings, const QString &keyword,
                                      int runs = 3)
{
    using namespace yq;
    ScriptedPrompter prompter;
    MatchedView view(db, prompter);
    MatchSettings wanted = settings;
    wanted.keyword = keyword;
    SearchTiming t;
    t.freshMs = t.servedMs = t.restoreMs = 1e18;
    MatchedRows fresh;
    QElapsedTimer clock;
    for (int i = 0; i < runs; ++i) {
        clock.start();
        view.reload(wanted, fresh);
        (void)TotalsLine(fresh, wanted.filter);
        t.freshMs = std::min(t.freshMs, clock.nsecsElapsed() / 1e6);
    }
    MatchedRows shown;
    view.reload(settings, shown);
    t.loadedRows = shown.rowCount();
    LoadedRows loaded;
    loaded.remember(db, settings, CurrentGeneration(db, 0), shown.rowCount());
    for (int i = 0; i < runs; ++i) {
        clock.start();
        if (loaded.answer(wanted, CurrentGeneration(db, 0), shown) == LoadedRows::Answer::Fresh)
            return t;
        shown = loaded.serve(wanted, std::move(shown));
        (void)TotalsLine(shown, wanted.filter);
        const double ms = clock.nsecsElapsed() / 1e6;
        t.servedMs = std::min(t.servedMs, ms);
        if (i == 0)
            t.firstMs = ms;
        t.matchedRows = shown.rowCount();
        t.sameRows = sameRows(shown, fresh);

        clock.start();
        if (loaded.answer(settings, CurrentGeneration(db, 0), shown) != LoadedRows::Answer::Whole)
            return t;
        shown = loaded.serve(settings, std::move(shown));
        (void)TotalsLine(shown, settings.filter);
        t.restoreMs = std::min(t.restoreMs, clock.nsecsElapsed() / 1e6);
    }
    return t;
}

} // namespace searchbench
