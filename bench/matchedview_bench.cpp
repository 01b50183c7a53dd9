// Memory of a 200,000-row matched target list: the rows loaded by one reload
// into the list's model, shown in a table view, then the whole process's
// peak resident size. The budget is 200 MB for the process, and the rows'
// store at most 1.5 times the bytes of its texts.
//
// Usage: matchedview_bench [--window]   (offscreen unless told otherwise)
//   --window  the whole main window at start-up instead of a bare table view

#include "BenchReport.h"
#include "ShopRows.h"

#include "accounts/Accounts.h"
#include "app/MainWindow.h"
#include "app/ShellSettings.h"
#include "matching/MatchedRowsModel.h"
#include "matching/MatchedViewController.h"
#include "matching/MatchedView.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/AppPaths.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "ScriptedPrompter.h"
#include "store/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace yq;

namespace {

// Read from the environment before main starts. A quick run has 5,000 items, 20,000 rows on each
// side. Both the fill and the window's row check depend on this value.
const int kItems = benchreport::size(50000, 5000); // x 4 SKUs = 200,000 rows on each side

// Called once for each side with the same outer ids, colours and sizes. Each key occurs once per
// side, so every target row joins exactly one source row and the list has kItems * 4 rows.
void fill(Database &db, bool target)
{
    // One transaction for the whole side; otherwise each insert would be a commit of its own.
    Transaction tx(db);
    Statement st = benchshop::prepareSkuInsert(db, target);
    const char *const colors[] = {"黑色", "米白色"};
    const char *const sizes[] = {"M", "XL"};
    for (int i = 0; i < kItems; ++i) {
        const QString outer = QStringLiteral("HX-%1").arg(i, 6, 10, QLatin1Char('0'));
        const QString title = QStringLiteral("2024新款女装宽松针织开衫外套 %1").arg(i);
        for (int k = 0; k < 4; ++k) {
            const QString size = QString::fromLatin1(sizes[k % 2]);
            // k / 2 picks the colour and k % 2 the size, giving four distinct SKUs per item. The
            // target's fourth SKU has one piece more than the source: for i = 10, k = 3 it is 73 %
            // 50 = 23 in the source and 24 in the target, so a quarter of the rows differ in
            // quantity.
            st.bindAll(title, outer, QString::fromUtf8(colors[k / 2]), size, (i * 7 + k) % 50 + (target && k == 3),
                       59.0 + (i % 40), outer + QStringLiteral("-%1").arg(k), QString::number(520000000000LL + i),
                       QString::number(3100000000000LL + qint64(i) * 4 + k),
                       QStringLiteral("1627207:28320;20509:28380:尺码:%1").arg(size),
                       QStringLiteral("HH%1").arg(i, 6, 10, QLatin1Char('0')));
            st.exec();
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            st.reset();
        }
    }
    tx.commit();
}

// The memory resident now, which can fall again, unlike peakKb. The number is the first word after
// the "VmRSS:" label, in kB; -1 means the file or the line was not found.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Processor time of all threads of the process, without time spent waiting. Only the difference of
// two calls is of use.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The floor of a reload: the same join with the same columns, unformatted,
// every value read as text and dropped.
double bareJoinCpuMs(Database &db)
{
    const double start = cpuMs();
    // Twenty columns, the number the reading loop counts to; change both together.
    Statement st = db.prepare(QStringLiteral(
        "select a.UserID, a.title, a.outer_id, a.color, a.sku, a.num, b.num, a.price, b.price, a.outer_id_sku, "
        "a.num_iid, a.sku_id, a.approve_status, a.sku_properties, a.oldcode, '', b.approve_status, a.Uniqid, "
        "a.is_fenxiao, a.bcheck from TB_Object a join TB_Source b on a.outer_id=b.outer_id and a.color=b.color "
        "and a.sku=b.sku and a.outer_id<>'' where a.UserID in ('shop1') order by a.Uniqid"));
    sqlite3_stmt *handle = st.handle();
    qint64 bytes = 0;
    while (sqlite3_step(handle) == SQLITE_ROW)
        for (int c = 0; c < 20; ++c) {
            // Asking for text makes SQLite convert numbers too. The length is asked for
            // afterwards, so that it is the length of that text.
            sqlite3_column_text(handle, c);
            bytes += sqlite3_column_bytes(handle, c);
        }
    const double ms = cpuMs() - start;
    // A join that found nothing gives -1 rather than a very short time. The smallest value in main
    // then becomes -1, and the table shows a ratio of 0.00.
    return bytes > 0 ? ms : -1;
}

// The highest resident size since the process started, so it includes generating the data and
// never falls.
long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    benchreport::prepareWindowEnvironment();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    auto db = Database::open(dir.filePath(QStringLiteral("TBData.db")));
    CreateBaseTables(*db);
    RunMigration(*db);
    fill(*db, true);
    fill(*db, false);
    // Peak so far is the data generation; measure the view from here.
    const long beforeKb = residentKb();
    std::printf("after generating the data: resident %.1f MB, peak %.1f MB\n", beforeKb / 1024.0, peakKb() / 1024.0);

    if (app.arguments().contains(QStringLiteral("--window"))) {
        // The directory and the settings are in place before the window is built. The address set
        // here is this machine's own, so requests made with it do not leave the host.
        AppPaths::setDataDir(dir.path());
        Settings::instance().load(dir.path());
        Settings::instance().overrideValue(kMakerBaseUrl, QStringLiteral("http://127.0.0.1:1"));
        ScriptedPrompter prompter;
        // The fixture's target rows belong to shop1, so that account is created and selected
        // before the window opens.
        AccountEditor editor(*db, prompter);
        editor.beginNew();
        editor.save(QStringLiteral("shop1"), QStringLiteral("pw"), QString());
        SetParameter(*db, nm::SelectedAccount, QStringLiteral("shop1"));
        QElapsedTimer clock;
        clock.start();
        MainWindow window(*db, prompter);
        window.show();
        // Waits until the totals label begins with the expected row count, for at most 120
        // seconds. After a timeout the figures are still printed, and the model's row count
        // decides the exit code.
        while (!window.targetTotalLabel()->text().startsWith(QStringLiteral(" 共 %1").arg(kItems * 4))
               && clock.elapsed() < 120000)
            app.processEvents(QEventLoop::WaitForMoreEvents, 50);
        std::printf("window: %s after %lld ms\n", qPrintable(window.targetTotalLabel()->text()),
                    qint64(clock.elapsed()));
        std::printf("resident before the window %.1f MB, with it %.1f MB, process peak %.1f MB (budget 200 MB)\n",
                    beforeKb / 1024.0, residentKb() / 1024.0, peakKb() / 1024.0);
        benchreport::row("process with the window, peak memory", peakKb() / 1024.0, "budget", 200, "MB");
        return window.matchedView().model().rowCount() == kItems * 4 ? 0 : 1;
    }

    // The view is attached and shown before the load, so the timings include its reaction to new
    // rows. beforeKb was taken earlier, so the view's own memory counts in the growth reported
    // below.
    QTableView view;
    MatchedRowsModel model;
    view.setModel(&model);
    view.resize(1024, 600);
    view.show();
    app.processEvents();

    ScriptedPrompter prompter;
    MatchedView matched(*db, prompter);
    MatchSettings settings;
    settings.account = QStringLiteral("shop1");
    QElapsedTimer timer;
    timer.start();
    MatchedRows rows;
    const ReloadOutcome outcome = matched.reload(settings, rows);
    // Both sizes are read before the rows are moved into the model, after which this object can't
    // be relied on to hold them.
    const qint64 textBytes = rows.textBytes();
    const qint64 heldBytes = rows.heldBytes();
    const long loadedKb = residentKb();
    // The argument 0 reads SQLite's high-water mark without resetting it.
    std::printf("peak after the query %.1f MB; sqlite now %.1f MB, its high water %.1f MB\n", peakKb() / 1024.0,
                sqlite3_memory_used() / 1048576.0, sqlite3_memory_highwater(0) / 1048576.0);
    model.replaceRows(std::move(rows));
    app.processEvents();
    // Covers the query, the model's change and the events that follow; the scroll to the bottom
    // comes after it and is in none of the times.
    const qint64 loadMs = timer.elapsed();
    view.scrollToBottom();
    app.processEvents();
    // Pending events are handled before each sort time is read, so the view's repaint is part of
    // it.
    timer.restart();
    model.sortByColumn(MatchedRows::Quantity, true);
    app.processEvents();
    const qint64 sortMs = timer.elapsed();
    timer.restart();
    model.sortByColumn(MatchedRows::Title, false);
    app.processEvents();
    const qint64 sortTitleMs = timer.elapsed();

    std::printf("rows %d (%s)\n", model.rowCount(), qPrintable(outcome.totalsLine));
    std::printf("reload and fill %lld ms, sort by quantity %lld ms, by title %lld ms\n", qint64(loadMs), qint64(sortMs),
                qint64(sortTitleMs));
    std::printf("store: %.1f MB held for %.1f MB of text (%.1f and %.1f bytes per row), ratio %.2f; resident after "
                "the query %.1f MB\n",
                heldBytes / 1048576.0, textBytes / 1048576.0, heldBytes / double(model.rowCount()),
                textBytes / double(model.rowCount()), double(heldBytes) / double(textBytes), loadedKb / 1024.0);
    std::printf("resident before load %.1f MB, after %.1f MB, process peak %.1f MB (budget 200 MB)\n",
                beforeKb / 1024.0, residentKb() / 1024.0, peakKb() / 1024.0);
    const QString rowsText = QStringLiteral("%1 rows").arg(model.rowCount());
    benchreport::row(qPrintable(QStringLiteral("matched list memory, ") + rowsText), (residentKb() - beforeKb) / 1024.0,
                     "its texts", textBytes / 1048576.0, "MB");
    // The limit is 1.5 times the text. With 48 MB held for 40 MB of text the floor is 60 MB and
    // the ratio 0.80; above 1.00 the budget is exceeded.
    benchreport::row(qPrintable(QStringLiteral("matched list store, ") + rowsText), heldBytes / 1048576.0,
                     "its texts x 1.5", textBytes * 1.5 / 1048576.0, "MB");
    benchreport::row(qPrintable(QStringLiteral("matched reload and fill, ") + rowsText), loadMs, "budget", 1000);
    benchreport::row(qPrintable(QStringLiteral("matched list sort by quantity, ") + rowsText), sortMs, "budget", 100);
    benchreport::row(qPrintable(QStringLiteral("matched list sort by title, ") + rowsText), sortTitleMs, "budget", 100);

    // After the memory figures: best of three, the duplicate key check
    // included, against the bare join.
    double reloadCpu = 1e18;
    double floorCpu = 1e18;
    double checkCpu = 1e18;
    // Each smallest time is kept on its own, so the three figures may come from different rounds.
    for (int run = 0; run < 3; ++run) {
        MatchedRows scratch;
        const double start = cpuMs();
        matched.reload(settings, scratch);
        // The clock is read while scratch still holds its rows, so freeing them is not counted.
        reloadCpu = std::min(reloadCpu, cpuMs() - start);
        floorCpu = std::min(floorCpu, bareJoinCpuMs(*db));
        const double checkStart = cpuMs();
        // The count is dropped; only its time matters, to show how much of the reload is the
        // duplicate check.
        CountDuplicateKeys(*db, settings);
        checkCpu = std::min(checkCpu, cpuMs() - checkStart);
    }
    std::printf("reload incl. duplicate key check %.0f ms cpu (the check alone %.0f ms), bare join with the same "
                "columns %.0f ms cpu\n",
                reloadCpu, checkCpu, floorCpu);
    benchreport::row(qPrintable(QStringLiteral("matched reload incl. duplicate check (cpu), ") + rowsText), reloadCpu,
                     "bare join, same columns", floorCpu);
    // Depends only on the first reload's status. A figure over its budget shows in the table but
    // does not fail the run.
    return outcome.status == ReloadStatus::Shown ? 0 : 1;
}
