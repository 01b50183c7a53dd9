// yunque-sync: one unattended sync of a data folder, for the system's own
// scheduler (a systemd timer, cron, the Windows task scheduler). No window:
// it runs on a server without a display.

#include "store/Version.h"
#include "sync/SyncRun.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#else
#include <io.h>
#endif

using namespace yq;

namespace {

#ifdef Q_OS_UNIX
// The notifier in main reads from index 0 and the signal handler writes to index 1. The pair is
// global because a handler is passed no context of its own. Both stay -1 until main has made the
// pair, and the handlers are installed only after that.
int g_signalPipe[2] = {-1, -1};

// Only wakes the event loop: the byte's value carries nothing, and both signals lead to the same
// cancel().
void onSignal(int)
{
    const char byte = 1;
    // Nothing else is safe in a signal handler; the event loop does the rest.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}
#endif

// isatty answers exactly 1 for a terminal while _isatty answers some nonzero value, hence the two
// different comparisons.
bool stdoutIsTerminal()
{
#ifdef Q_OS_UNIX
    return isatty(STDOUT_FILENO) == 1;
#else
    return _isatty(_fileno(stdout)) != 0;
#endif
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("yunque-sync"));
    QCoreApplication::setApplicationVersion(FileVersionText());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "运行一次数据文件夹的同步计划(下载源宝贝库存数据, 上传库存到目标店铺), 供 systemd 定时器或 cron 调用.\n"
        "退出码: 0 完成, 1 某一步失败, 2 同步前安全检查停止了上传, 3 未登录(请在桌面程序中登录一次),\n"
        "4 参数或数据文件夹有误, 5 数据文件夹正被另一个同步或桌面程序使用."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("要同步的数据文件夹 (含 TBData.db)."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption account(QStringLiteral("account"),
                                     QStringLiteral("目标店铺帐号 (默认: 桌面程序最后选择的帐号)."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption steps(QStringLiteral("steps"),
                                   QStringLiteral("要运行的步骤, 用逗号分隔: download-source,download-target,upload "
                                                  "(默认: 同步计划的设置)."),
                                   QStringLiteral("LIST"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("只列出将要上传的变更 (商品, SKU, 原数量 → 新数量), 不上传."));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("结束时把汇总作为一个 JSON 对象写到标准输出."));
    parser.addOptions({dataDir, account, steps, dryRun, json});
    // parse() and not process(): process() would end the program itself with code 1 on an unknown
    // option, which here means a failed step. The price is that help and version must be handled
    // by hand below.
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return kExitBadArguments;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", qPrintable(parser.helpText()));
        return kExitDone;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("yunque-sync %s\n", qPrintable(FileVersionText()));
        return kExitDone;
    }
    // No positional arguments exist. A blank after a comma ends up here: "--steps download-source,
    // upload" leaves "upload" as a stray word and exits with 4.
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(QStringLiteral("多余的参数: ") + parser.positionalArguments().join(QLatin1Char(' '))));
        return kExitBadArguments;
    }

    SyncArguments args;
    args.dataDir = parser.value(dataDir);
    args.account = parser.value(account);
    // Kept apart from the list, because "--steps ," sets the option and still yields no names.
    args.stepsGiven = parser.isSet(steps);
    // The option may be repeated and its lists are joined: "--steps upload,,download-source
    // --steps upload" gives upload, download-source, upload. Order and duplicates are kept here.
    for (const QString &step : parser.values(steps))
        for (const QString &name : step.split(QLatin1Char(','), Qt::SkipEmptyParts))
            args.steps << name.trimmed();
    args.dryRun = parser.isSet(dryRun);
    args.json = parser.isSet(json);

    SyncRun run(args, stdout, stderr, stdoutIsTerminal());

#ifdef Q_OS_UNIX
    // SIGTERM (systemctl stop, a time-out) and Ctrl+C end the running step
    // as its cancel button would: the answer in flight is still written back.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&run] {
            char byte = 0;
            // Takes one byte per activation; the notifier fires again while more are waiting, so a
            // second signal gives a second cancel().
            [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
            run.cancel();
        });
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        // Restartable system calls that a signal interrupts carry on instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        // Installed last, once the pipe and its reader exist. A signal before this point has its
        // default effect and ends the process.
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }
#endif
    return run.run();
}
