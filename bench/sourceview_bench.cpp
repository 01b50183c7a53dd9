// The source list over 500,000 TB_Source rows: time to fill the view (one
// load with the "显示所有" filter, the model shown in a QTableView), the
// longest stretch without window events during the fill (the list must stay
// responsive), the bytes the list's store holds against its texts' bytes,
// the time of column sorts, and the peak resident memory.
//
//     sourceview_bench [rows=500000] [runs=3]

#include "BenchReport.h"

#include "source/SourceView.h"
#include "store/AppPaths.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "FakeShell.h"
#include "RecordingPanel.h"
#include "ScriptedPrompter.h"
#include "store/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace yq;

namespace {

// Records when the load let the window's events run (each count caption).
struct TimingPanel : test::RecordingPanel {
    // Restarted by main before each load, so the marks are nanoseconds since that load began. main
    // empties marks at the same time; otherwise figures of two runs would mix.
    QElapsedTimer clock;
    std::vector<qint64> marks;
    TimingPanel()
    {
        // The callback keeps the address of this panel, so the object must stay where it was
        // built: a copy's callback would still write into the original's marks.
        onCaption = [this](const QString &) { marks.push_back(clock.nsecsElapsed()); };
    }
};

// Twenty consecutive rows form one item with the same title, outer_id, num_iid and oldcode. Within
// an item the four colours and five sizes give twenty different pairs. Row 45 becomes item A2,
// 颜色1, 尺码0, outer_id_sku A2-5.
void fill(Database &db, int rows)
{
    // One transaction spans all the inserts, so the rows are committed together and not one at a
    // time.
    Transaction tx(db);
    Statement insert = db.prepare(
        QStringLiteral("insert into TB_Source (title, outer_id, color, sku, num, price, outer_id_sku, num_iid, sku_id, "
                       "approve_status, nick, oldcode) values (?, ?, ?, ?, ?, ?, ?, ?, ?, 'onsale', '供货商', ?)"));
    for (int i = 0; i < rows; ++i) {
        // The previous round ran this statement, so it is taken back to its start before new
        // values are bound.
        insert.reset();
        insert.bindAll(QStringLiteral("春季新款宝贝名称 %1").arg(i / 20), QStringLiteral("A%1").arg(i / 20),
                       QStringLiteral("颜色%1").arg(i % 4), QStringLiteral("尺码%1").arg(i % 5), i % 50,
                       10.5 + (i % 100), QStringLiteral("A%1-%2").arg(i / 20).arg(i % 20),
                       QString::number(520000000000LL + i / 20), QString::number(3100000000000LL + i),
                       QStringLiteral("H%1").arg(i / 20));
        insert.exec();
    }
    tx.commit();
}

// A high-water mark for the whole process: it never falls, so each later figure also covers
// everything that ran earlier. Linux gives ru_maxrss in kilobytes, hence the division by 1024.
long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    benchreport::prepareWindowEnvironment();
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : benchreport::size(500000, 50000);
    // At least one run is kept even for 0 or text that is no number, because the medians below
    // index into the collected times.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    // Declared before the database, so it is destroyed after it: the folder is removed only once
    // the database object is gone.
    QTemporaryDir dir;
    AppPaths::setDataDir(dir.path());
    Settings::instance().load(dir.path());
    auto db = Database::open(dir.filePath(QStringLiteral("TBData.db")));
    CreateBaseTables(*db);
    RunMigration(*db);
    QElapsedTimer clock;
    clock.start();
    fill(*db, rows);
    std::printf("filled %d TB_Source rows in %.0f ms; peak RSS before the view %ld MB\n", rows,
                clock.nsecsElapsed() / 1e6, peakRssMb());

    ScriptedPrompter prompter;
    TimingPanel panel;
    SourceView view(*db, prompter, panel);
    test::FakeShell shell(panel);
    view.setShell(&shell);
    // Declared after the view, so the table goes away before the model it shows.
    QTableView table;
    table.setModel(&view.model());
    table.resize(1000, 300);
    table.show();
    // Lets the empty table appear first, so that opening the window is not timed as part of the
    // first load.
    QApplication::processEvents();

    SourceQuery query;
    query.outerId = SourceQuery::OuterIdFilter::All;
    std::vector<double> times, gaps;
    for (int run = 0; run < runs; ++run) {
        panel.marks.clear();
        panel.clock.start();
        view.GetData_TB_Source(query);
        // Taken before the paint below: the stall is measured up to the load's return, while the
        // total also includes the events processed after it.
        const qint64 end = panel.clock.nsecsElapsed();
        QApplication::processEvents(); // the view paints its first rows
        const double total = panel.clock.nsecsElapsed() / 1e6;
        // The longest distance between neighbouring marks, with the load's end as the last point.
        // Marks at 10, 30 and 90 ms and an end at 100 ms give 20, 60 and 10, so the gap is 60 ms.
        qint64 gap = 0;
        for (size_t i = 1; i < panel.marks.size(); ++i)
            gap = std::max(gap, panel.marks[i] - panel.marks[i - 1]);
        if (!panel.marks.empty())
            gap = std::max(gap, end - panel.marks.back());
        times.push_back(total);
        gaps.push_back(gap / 1e6);
        std::printf("run %d: %d rows shown in %.0f ms, %zu caption updates, longest gap without events %.1f ms, "
                    "peak RSS %ld MB\n",
                    run + 1, view.model().rowCount(), total, panel.marks.size(), gap / 1e6, peakRssMb());
    }
    std::sort(times.begin(), times.end());
    // With three runs the median is element 1 of the sorted times. The gap is the worst of all
    // runs, since one long stall is enough to be noticed.
    std::printf("fill median %.0f ms, best %.0f ms; longest gap %.1f ms\n", times[times.size() / 2], times.front(),
                *std::max_element(gaps.begin(), gaps.end()));

    // The floor of the fill: the same rows stepped through by a bare query.
    std::vector<double> bare;
    for (int run = 0; run < runs; ++run) {
        // Restarted before the prepare, so the floor pays for preparing, ordering and reading
        // every column as text.
        clock.restart();
        Statement st = db->prepare(QStringLiteral("select ") + SourceViewRows::selectList()
                                   + QStringLiteral(" from TB_Source a order by a.outer_id, a.color, a.sku, a.Uniqid"));
        qint64 bytes = 0;
        while (st.step())
            for (int c = 0; c < st.columnCount(); ++c)
                bytes += st.text(c).size();
        bare.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(bare.begin(), bare.end());
    const QString rowsText = QStringLiteral("%1 rows").arg(rows);
    benchreport::row(qPrintable(QStringLiteral("source list fill, ") + rowsText), times[times.size() / 2],
                     "bare query, texts read", bare[bare.size() / 2]);
    benchreport::row(qPrintable(QStringLiteral("source list fill, longest stall, ") + rowsText),
                     *std::max_element(gaps.begin(), gaps.end()), "budget", 50);

    // The list's store against the bytes of the texts it holds.
    const SourceViewRows &stored = view.model().rows();
    // Read after the last load and before the sorts, so the figures describe the store as loading
    // left it.
    const double heldMb = stored.heldBytes() / 1048576.0;
    const double textMb = stored.textBytes() / 1048576.0;
    std::printf("store: %.1f MB held for %.1f MB of text (%.1f and %.1f bytes per row), ratio %.2f\n", heldMb, textMb,
                stored.heldBytes() / double(rows), stored.textBytes() / double(rows), heldMb / textMb);
    // The limit is one and a half times the text: 100 MB of text allows 150 MB held. This row
    // passes its unit because it compares sizes, not times.
    benchreport::row(qPrintable(QStringLiteral("source list store, ") + rowsText), heldMb, "its texts x 1.5",
                     textMb * 1.5, "MB");

    // Each sort starts from the order the previous one left, so the sequence of the calls below is
    // part of what is measured.
    const auto timedSort = [&view, &clock](int column) {
        clock.restart();
        view.sortByColumn(column);
        return clock.nsecsElapsed() / 1e6;
    };
    const double sortQuantity = timedSort(SourceViewRows::Quantity); // first click: descending
    std::printf("sort by 数量: %.0f ms\n", sortQuantity);
    const double sortTitle = timedSort(SourceViewRows::Title); // ascending
    std::printf("sort by 宝贝名称: %.0f ms\n", sortTitle);
    // Sorting the same column again turns the direction round, so no other sort may come between
    // this call and the one before.
    const double sortTitleBack = timedSort(SourceViewRows::Title); // descending
    std::printf("sort by 宝贝名称 again (descending): %.0f ms\n", sortTitleBack);
    // Texts that are all distinct and share their first character.
    const double sortSkuOuterId = timedSort(SourceViewRows::SkuOuterId);
    std::printf("sort by SKU商家编码 (all distinct): %.0f ms\n", sortSkuOuterId);
    benchreport::row(qPrintable(QStringLiteral("source list sort by quantity, ") + rowsText), sortQuantity, "budget",
                     100);
    benchreport::row(qPrintable(QStringLiteral("source list sort by title, ") + rowsText), sortTitle, "budget", 100);
    benchreport::row(qPrintable(QStringLiteral("source list sort by title descending, ") + rowsText), sortTitleBack,
                     "budget", 100);
    benchreport::row(qPrintable(QStringLiteral("source list sort by distinct SKU outer ids, ") + rowsText),
                     sortSkuOuterId, "budget", 100);
    std::printf("peak RSS %ld MB\n", peakRssMb());
    // The budgets are only reported: main returns 0 even when a figure exceeds its limit.
    return 0;
}
