// Start-up on an empty database and on one with 500,000 source SKU rows
// (50,000 in a quick run). Start-up shows the source pane collapsed, so the
// large table should cost no more than the empty one. Prints the median and
// the best run of:
// - the real program, `yunque --startup-probe` started as a process on a
//   prepared data folder: from starting the process to its main window's
//   first exposure (the probe prints the time from main() as well, so what
//   loading the program costs before main() shows too). The splash's delay
//   and the tips fetch are set off in the folder's settings: the work
//   counts, not the waits;
// - the same on a folder whose account holds 200,000 target rows (20,000 in
//   a quick run), each with its partner among the source rows: until the
//   window shows, and until the matched list is filled (the probe's second
//   line: the start-up tick has run and no progress panel shows);
// - in this process, from creating the main window to the end of its
//   start-up fills (the _TimerShow tick: the window's thread is busy until
//   then), and until the source totals line shows.
//
//     startup_bench [rows=500000] [runs=5] [target rows=200000]

#include "BenchReport.h"

#include "app/MainWindow.h"
#include "app/ShellSettings.h"
#include "store/AppPaths.h"
#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Schema.h"
#include "ScriptedPrompter.h"
#include "store/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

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

// The account "shop1", selected, with `rows` target rows: the keys of the
// first source rows, so each has one partner.
void addTargetRows(Database &db, int rows)
{
    Transaction tx(db);
    db.exec(QStringLiteral("insert into _Account (UserName) values ('shop1')"));
    db.exec(QStringLiteral("update _Parameter set ParaValue='shop1' where NM=%1").arg(nm::SelectedAccount));
    Statement insert = db.prepare(
        QStringLiteral("insert into TB_Object (UserID, title, outer_id, color, sku, num, price, outer_id_sku, "
                       "num_iid, sku_id, approve_status) select 'shop1', title, outer_id, color, sku, num + (Uniqid "
                       "% 4 = 0), price, outer_id_sku, num_iid, sku_id, 'onsale' from TB_Source order by Uniqid "
                       "limit ?"));
    insert.bind(1, rows);
    insert.exec();
    tx.commit();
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

struct ProcessStart {
    double exposedMs = -1; // process started until the probe's line arrived
    double mainMs = -1;    // main() until the exposure, as the program tells it
    double filledMs = -1;  // process started until the list-filled line arrived
    int listRows = -1;     // the rows the matched list held then
};

double sinceMs(const timespec &start)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1e3 + (now.tv_nsec - start.tv_nsec) / 1e6;
}

// Starts the program on `dataDir` and reads its probe line from a pipe.
ProcessStart timeProcess(const QString &program, const QString &dataDir)
{
    int out[2];
    ProcessStart result;
    if (pipe(out) != 0)
        return result;
    const QByteArray programBytes = program.toLocal8Bit();
    const QByteArray dirBytes = dataDir.toLocal8Bit();
    char *argv[] = {const_cast<char *>(programBytes.constData()), const_cast<char *>("--data-dir"),
                    const_cast<char *>(dirBytes.constData()), const_cast<char *>("--startup-probe"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return result;
    }
    QByteArray text;
    char buffer[512];
    ssize_t n = 0;
    double exposedMs = -1;
    double filledMs = -1;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, n);
        if (exposedMs < 0 && text.count('\n') >= 1)
            exposedMs = sinceMs(start);
        if (filledMs < 0 && text.count('\n') >= 2)
            filledMs = sinceMs(start);
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // "main window exposed 123.456 ms after main()"
    // "matched list filled 234.567 ms after main(), 200000 rows"
    const QList<QByteArray> lines = text.trimmed().split('\n');
    const QList<QByteArray> words = lines.value(0).split(' ');
    if (!text.startsWith("main window exposed") || words.size() < 4 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return result;
    result.exposedMs = exposedMs;
    result.mainMs = words[3].toDouble();
    const QList<QByteArray> filled = lines.value(1).split(' ');
    if (lines.value(1).startsWith("matched list filled") && filled.size() >= 8) {
        result.filledMs = filledMs;
        result.listRows = filled[7].toInt();
    }
    return result;
}

// A data folder for the program: the database and settings without waits.
void prepareDataDir(const QString &dir, int rows, int targetRows = 0)
{
    QDir().mkpath(dir);
    auto db = makeDatabase(QDir(dir).filePath(QStringLiteral("TBData.db")), rows);
    if (targetRows > 0)
        addTargetRows(*db, targetRows);
    QSettings ini(QDir(dir).filePath(QStringLiteral("yunque.ini")), QSettings::IniFormat);
    ini.setValue(QLatin1String(kSplashDelayMs.name), 0);
    ini.setValue(QLatin1String(kTipsDelayMs.name), 3600000);
    ini.setValue(QLatin1String(kMakerBaseUrl.name), QStringLiteral("http://127.0.0.1:1"));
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
    const int targetRows = std::min(rows, argc > 3 ? std::atoi(argv[3]) : benchreport::size(200000, 20000));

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

    // The real program, from its start to its main window's first exposure.
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/app/yunque"));
    const QString emptyDir = dir.filePath(QStringLiteral("empty-folder"));
    const QString largeDir = dir.filePath(QStringLiteral("large-folder"));
    prepareDataDir(emptyDir, 0);
    prepareDataDir(largeDir, rows);
    std::vector<double> emptyExposed, largeExposed, emptyMain, largeMain;
    for (int i = 0; i < runs; ++i) {
        const ProcessStart e = timeProcess(program, emptyDir);
        const ProcessStart l = timeProcess(program, largeDir);
        if (e.exposedMs < 0 || l.exposedMs < 0) {
            std::fprintf(stderr, "%s --startup-probe failed\n", qPrintable(program));
            return 1;
        }
        emptyExposed.push_back(e.exposedMs);
        emptyMain.push_back(e.mainMs);
        largeExposed.push_back(l.exposedMs);
        largeMain.push_back(l.mainMs);
    }
    const QString largeFolder = QStringLiteral("%1 source rows").arg(rows);
    const double ee = report(QStringLiteral("empty database: process start to window exposed"), emptyExposed);
    const double le = report(largeFolder + QStringLiteral(": process start to window exposed"), largeExposed);
    report(QStringLiteral("empty database: main() to window exposed"), emptyMain);
    report(largeFolder + QStringLiteral(": main() to window exposed"), largeMain);
    benchreport::row(qPrintable(QStringLiteral("start-up, process start to window shown, %1 source rows").arg(rows)),
                     le, "empty database", ee);

    // The window opened on an account's target rows: shown, then its list filled.
    const QString targetDir = dir.filePath(QStringLiteral("target-folder"));
    prepareDataDir(targetDir, rows, targetRows);
    std::vector<double> emptyFilled, targetExposed, targetFilled;
    for (int i = 0; i < runs; ++i) {
        const ProcessStart e = timeProcess(program, emptyDir);
        const ProcessStart t = timeProcess(program, targetDir);
        if (e.filledMs < 0 || t.filledMs < 0 || t.exposedMs < 0) {
            std::fprintf(stderr, "%s --startup-probe failed on the target rows\n", qPrintable(program));
            return 1;
        }
        if (t.listRows != targetRows) {
            std::fprintf(stderr, "the matched list held %d rows when told filled, not %d\n", t.listRows, targetRows);
            return 1;
        }
        emptyFilled.push_back(e.filledMs);
        targetExposed.push_back(t.exposedMs);
        targetFilled.push_back(t.filledMs);
    }
    const QString targetFolder = QStringLiteral("%1 target x %2 source rows").arg(targetRows).arg(rows);
    const double eF = report(QStringLiteral("empty database: process start to list filled"), emptyFilled);
    const double tE = report(targetFolder + QStringLiteral(": process start to window exposed"), targetExposed);
    const double tF = report(targetFolder + QStringLiteral(": process start to list filled"), targetFilled);
    benchreport::row(
        qPrintable(QStringLiteral("window opening, process start to window shown, %1 target rows").arg(targetRows)), tE,
        "empty database", ee);
    benchreport::row(
        qPrintable(
            QStringLiteral("window opening, process start to matched list filled, %1 target rows").arg(targetRows)),
        tF, "empty database", eF);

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
