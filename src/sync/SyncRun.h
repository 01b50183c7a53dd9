#pragma once

// One unattended sync of a data folder, as yunque-sync runs it: the steps of
// the sync plan (source download, target download, stock upload) through the
// desktop's own chains, a console in place of the panels and message boxes,
// the safety check and the sync history as the plan has them, then a summary
// and an exit code.

#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace yq {

// The exit codes, for the scheduler and the scripts around it.
enum SyncExit {
    kExitDone = 0,
    kExitStepFailed = 1,   // a step ended with an error (its text is said)
    kExitGuardStopped = 2, // the safety check stopped the upload (its reasons are said)
    kExitNotLoggedIn = 3,  // no saved session, or the marketplace refused it
    kExitBadArguments = 4, // bad arguments, no such data folder, account or database
    kExitFolderBusy = 5,   // another run or the desktop program holds the data folder
};

// Step names of --steps, in the order they run whatever the order given.
inline constexpr char kStepDownloadSource[] = "download-source";
inline constexpr char kStepDownloadTarget[] = "download-target";
inline constexpr char kStepUpload[] = "upload";

struct SyncArguments {
    QString dataDir;
    QString account;   // empty: the account selected last in the desktop program
    QStringList steps; // empty: the sync plan's steps
    bool stepsGiven = false;
    bool dryRun = false;
    bool json = false;
};

// "帐号 X 没有可用的登录会话..." : what exit 3 says.
QString NotLoggedInText(const QString &account);

class SyncRun
{
public:
    // Output goes to out (the summary, progress) and err (problems); with
    // --json only the JSON object goes to out, the rest to err.
    SyncRun(SyncArguments arguments, std::FILE *out, std::FILE *err, bool terminal);
    ~SyncRun();

    // Runs everything; the exit code.
    int run();
    // Ends the running step as its panel's cancel would (SIGTERM, Ctrl+C).
    void cancel();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace yq
