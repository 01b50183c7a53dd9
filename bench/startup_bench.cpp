// Time from creating the main window to the end of its start-up fills (the
// _TimerShow tick: the window's thread is busy until then), and until the
// source totals line shows, on an empty database and on one with 500,000
// source SKU rows (50,000 in a quick run). Start-up shows the source pane
// collapsed, so the large table should cost no more than the empty one.
// Prints the median and the best run.
//
//     startup_bench [rows=500000] [runs=5]

#include "BenchReport.h"

#include "app/MainWindow.h"
#include "app/ShellSettings.h"
#include "store/AppPaths.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "ScriptedPrompter.h"
#include "store/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace yq;

namespace {

std::unique_ptr<Database> makeDatabase(const QString &path, int rows)
{
    auto db = Database::open(path);
    CreateBaseTables(*db);
    RunMigration(*db);
    Transaction tx(*db);
    Statement insert = db->prepare(QStringLiteral("insert into TB_Source (title, outer_id, color, sku, num, price, "
                                                  "outer_id_sku, num_iid, sku_id, approve_status, nick)"
                                                  " values (?, ?, ?, ?, ?, ?, ?, ?, ?, 'onsale', '供货商')"));
    for (int i = 0; i < rows; ++i) {
        const QString item = QString::number(520000000000LL + i / 20);
        insert.reset();
        insert.bindAll(QStringLiteral("宝贝 %1").arg(i / 20), QStringLiteral("A%1").arg(i / 20),
                       QStringLiteral("颜色%1").arg(i % 4), QStringLiteral("尺码%1").arg(i % 5), i % 50,
                       10.0 + (i % 100), QStringLiteral("A%1-%2").arg(i / 20).arg(i % 20), item,
                       QString::number(3100000000000LL + i));
        insert.exec();
    }
    tx.commit();
    return db;
}

struct Startup {
    double tickMs = 0;   // construction until the start-up tick has run
    double totalsMs = 0; // construction until the source totals line shows
};

Startup timeStartup(Database &db)
{
    ScriptedPrompter prompter;
    QElapsedTimer clock;
    clock.start();
    MainWindow window(db, prompter);
    // The tick waits 200 ms on purpose; count the work, not the wait.
    auto *timerShow = window.findChild<QTimer *>(QStringLiteral("_TimerShow"));
    timerShow->setInterval(0);
    window.show();
    while (timerShow->isActive())
        QApplication::processEvents();
    QApplication::processEvents();
    Startup times;
    times.tickMs = clock.nsecsElapsed() / 1e6;
    while (!window.sourceTotalLabel()->text().contains(QStringLiteral("其中有商家编码")) && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    times.totalsMs = clock.nsecsElapsed() / 1e6;
    return times;
}

double report(const QString &name, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("%-44s median %8.1f ms   best %8.1f ms\n", qPrintable(name), times[times.size() / 2], times.front());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    benchreport::prepareWindowEnvironment();
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : benchreport::size(500000, 50000);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : benchreport::size(5, 3);

    QTemporaryDir dir;
    AppPaths::setDataDir(dir.path());
    Settings::instance().load(dir.path());
    // No tips fetch during the measurement.
    Settings::instance().overrideValue(kTipsDelayMs, QStringLiteral("3600000"));

    auto empty = makeDatabase(dir.filePath(QStringLiteral("empty.db")), 0);
    QElapsedTimer fill;
    fill.start();
    auto large = makeDatabase(dir.filePath(QStringLiteral("large.db")), rows);
    std::printf("filled %d TB_Source rows in %.0f ms\n", rows, fill.nsecsElapsed() / 1e6);

    std::vector<double> emptyTick, largeTick, emptyTotals, largeTotals;
    for (int i = 0; i < runs; ++i) {
        const Startup e = timeStartup(*empty);
        const Startup l = timeStartup(*large);
        emptyTick.push_back(e.tickMs);
        emptyTotals.push_back(e.totalsMs);
        largeTick.push_back(l.tickMs);
        largeTotals.push_back(l.totalsMs);
    }
    const QString large_ = QStringLiteral("%1 source rows").arg(rows);
    const double et = report(QStringLiteral("empty database: start-up tick done"), emptyTick);
    const double lt = report(large_ + QStringLiteral(": start-up tick done"), largeTick);
    const double eT = report(QStringLiteral("empty database: source totals shown"), emptyTotals);
    const double lT = report(large_ + QStringLiteral(": source totals shown"), largeTotals);
    benchreport::row(qPrintable(QStringLiteral("start-up, window thread, %1 source rows").arg(rows)), lt,
                     "empty database", et);
    benchreport::row(qPrintable(QStringLiteral("start-up, source totals shown, %1 rows").arg(rows)), lT,
                     "empty database", eT);
    return 0;
}
