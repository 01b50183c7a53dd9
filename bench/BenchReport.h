#pragma once

// What every benchmark shares: the reduced sizes of a quick run
// (YQ_BENCH_QUICK set by `scripts/bench.sh --quick`), the environment a
// window needs (offscreen, and the login browser's sandbox off as root), the
// peak memory of a child process, and the "@row" lines that bench.sh gathers
// into its one table: operation, program, floor or peer, ratio.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

extern char **environ;

namespace benchreport {

inline bool quick()
{
    const char *value = std::getenv("YQ_BENCH_QUICK");
    return value && *value && *value != '0';
}

// The full size, or the reduced one in a quick run.
inline int size(int full, int reduced)
{
    return quick() ? reduced : full;
}

// Before a QApplication exists.
inline void prepareWindowEnvironment()
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The main window holds the login browser, whose sandbox cannot run as root.
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
}

// One line of the table. `floorName` says what the program is compared with
// (a bare statement, the sqlite3 shell, the empty case, a budget).
inline void row(const char *operation, double program, const char *floorName, double floor, const char *unit = "ms")
{
    std::printf("@row\t%s\t%.2f %s\t%s: %.2f %s\t%.2f\n", operation, program, unit, floorName, floor, unit,
                floor > 0 ? program / floor : 0.0);
    std::fflush(stdout);
}

inline long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct ChildRun {
    int status = -1; // exit code; -1 when it did not end normally
    double wallMs = 0;
    long peakRssKb = 0; // the child's own high-water mark
};

// Runs a program to its end with its output discarded (stdout kept when
// `keepOutput`), and reports its wall time and its peak resident memory.
inline ChildRun runChild(const QStringList &arguments, bool keepOutput = false)
{
    std::vector<QByteArray> bytes;
    for (const QString &a : arguments)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!keepOutput)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    ChildRun run;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return run;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    clock_gettime(CLOCK_MONOTONIC, &end);
    run.wallMs = (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
    run.peakRssKb = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace benchreport
