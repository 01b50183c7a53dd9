/*
 * Runs one synchronisation of a data folder without a window and returns an exit code. run()
 * checks the arguments, opens and locks the folder, settles account, steps and session, then runs
 * the steps in order, stopping at the first that fails. Each step starts a call chain, and
 * waitFor() spins a local event loop until the chain ends; chainEnded() turns the ending into an
 * exit code. Steps leave their figures in Private, which printSummary() reports before the
 * database is closed and the lock released. cancel() works through a flag and the active chain.
 */
#include "sync/SyncRun.h"

#include "accounts/Accounts.h"
#include "accounts/AppKeyConfig.h"
#include "accounts/SessionKeys.h"
#include "api/ApiConfig.h"
#include "api/CallChain.h"
#include "api/Signing.h"
#include "matching/Formula.h"
#include "matching/MatchQuery.h"
#include "matching/MatchedRows.h"
#include "matching/MatchedView.h"
#include "plan/PlanSettings.h"
#include "source/SourceDownload.h"
#include "store/AppPaths.h"
#include "store/DataDirLock.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Settings.h"
#include "store/Version.h"
#include "store/ShellServices.h"
#include "sync/ConsoleReporter.h"
#include "target/TargetDownload.h"
#include "updates/RowUpdateChain.h"
#include "updates/StockUpload.h"
#include "updates/SyncGuard.h"
#include "updates/SyncHistory.h"
#include "updates/SyncOptions.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace yq {

QString NotLoggedInText(const QString &account)
{
    return QStringLiteral("帐号 ") + account
           + QStringLiteral(
               " 没有可用的登录会话(未保存或已被淘宝拒绝): 请在云鹊桌面程序中登录一次该帐号, 然后再运行 yunque-sync.");
}

namespace {

// The matched view of the run: the rows one reload delivers, in memory, as
// the desktop's list holds them; the upload's write-backs are counted.
class RunView : public MatchedViewAccess
{
public:
    RunView(Database &db, Prompter &prompter)
        : m_view(db, prompter)
    {
    }

    const MatchedRows &rows() const override { return m_rows; }
    void setChecked(int row, bool checked) override { m_rows.setChecked(row, checked); }
    void setText(int row, int column, const QString &text) override
    {
        // Only writes to the Quantity column count as uploaded. The count is of writes, not of
        // distinct rows.
        m_rows.setText(row, column, text);
        if (column == MatchedRows::Quantity)
            ++written;
    }
    void reloadView() override { reload(); }
    StockUpdateMode stockMode() const override { return settings.updateMode; }
    bool ignoreErrors() const override { return false; }
    void refreshQuota() override {}

    // Needs settings filled in first. Any status but Shown is false, and upload() then fails the
    // step instead of working on the rows.
    bool reload() { return m_view.reload(settings, m_rows).status == ReloadStatus::Shown; }

    MatchSettings settings;
    int written = 0;

private:
    MatchedView m_view;
    MatchedRows m_rows;
};

// The desktop's stock upload, counting the calls the marketplace refused.
class CountedStockUpload final : public StockUpload
{
public:
    using StockUpload::StockUpload;
    int refused = 0;

protected:
    void onRefused(const WorkItem &item, const QString &error) override
    {
        // Counts first, then passes the refusal on, so the base class still handles it as in the
        // desktop.
        ++refused;
        StockUpload::onRefused(item, error);
    }
};

// Tells a login the marketplace no longer accepts from other market errors, by the start of the
// error text. The comma is part of the match, so only the whole message "Invalid Session" or
// "Missing Session" counts. chainEnded() uses it to choose the exit code that asks for a new
// login.
bool IsSessionRefusal(const QString &errorText)
{
    // msg,sub_code,sub_msg of codes 26 and 27.
    return errorText.startsWith(QLatin1String("Invalid Session,"))
           || errorText.startsWith(QLatin1String("Missing Session,"));
}

// What the window lends a chain, without a window: one console panel for
// both sides, the account of the run, nothing to enable, show or open.
class ConsoleShell final : public ShellServices
{
public:
    ConsoleShell(ProgressDisplay &panel, const QString &account)
        : m_panel(panel)
        , m_account(account)
    {
    }
    // There are no controls to disable here, so a visible panel stands for a chain at work.
    bool busy() const override { return m_panel.isPanelVisible(); }
    void enableControls(bool) override {}
    QString currentAccount() const override { return m_account; }
    void refreshQuota() override {}
    void openUrl(const QUrl &) override {}
    void appendDebug(const QString &) override {}
    ProgressDisplay &progress(Side) override { return m_panel; }
    void placeProgress(Side) override {}

private:
    ProgressDisplay &m_panel;
    // A reference, because the shell is built before the account is known: runSteps() fills the
    // string later and currentAccount() then sees it. The string must outlive the shell.
    const QString &m_account;
};

// One line of a trial run's report, with the texts as the matched rows hold them, trimmed. An
// empty skuId is shown as "-" on the console and stays empty in the JSON.
struct Change {
    QString numIid;
    QString skuId;
    QString title;
    QString oldValue;
    QString newValue;
};

} // namespace

// The state of one run. The order of the members matters: they are initialised as declared, so
// args comes before console, which reads args.json, and console, panel and account come before the
// objects that keep references to them.
struct SyncRun::Private {
    // With JSON asked for, ordinary console lines go to err and the terminal rewriting is off, so
    // out carries nothing but the JSON object. The conditions read args and not the parameter a,
    // which has been moved from by then.
    Private(SyncArguments a, std::FILE *out, std::FILE *err, bool terminal)
        : args(std::move(a))
        , stdoutFile(out)
        , console(args.json ? err : out, err, !args.json && terminal)
        , panel(console)
        , prompter(console)
        , shell(panel, account)
    {
    }

    int run();
    int fail(int code, const QString &text);
    int openFolder();
    int runSteps();
    int downloadSource();
    int downloadTarget();
    int upload();
    int chainEnded(CallChain &chain, std::optional<CallChain::EndReason> reason);
    std::optional<CallChain::EndReason> waitFor(CallChain &chain, const std::function<bool()> &start);
    MatchSettings matchSettings();
    qint64 targetRowCount();
    void printSummary(int code);

    SyncArguments args;
    std::FILE *stdoutFile;
    ConsoleOutput console;
    ConsoleProgress panel;
    ConsolePrompter prompter;
    // Empty until runSteps() has found the name in the account list; a run that fails earlier
    // reports an empty account.
    QString account;
    ConsoleShell shell;
    std::unique_ptr<DataDirLock> lock;
    // Borrowed from DataModule and null until openFolder() succeeds. It must not be used after
    // SyncRun::run() has closed the module.
    Database *db = nullptr;
    std::unique_ptr<ChainHost> host;
    QStringList steps;
    QString message; // what ended the run other than by completing
    // Set by cancel() and not reset, so no further step starts once it is true.
    bool cancelled = false;

    // The summary.
    qint64 sourceRows = -1;
    // Here and in the other row figures -1 means the count was not reached. The summary shows it
    // as "-" or JSON null, which keeps a real 0 distinct.
    qint64 targetRows = -1;
    qint64 matched = -1;
    qint64 checked = -1;
    int uploaded = 0;
    int refused = 0;
    QList<Change> changes;
};

SyncRun::SyncRun(SyncArguments arguments, std::FILE *out, std::FILE *err, bool terminal)
    : d(std::make_unique<Private>(std::move(arguments), out, err, terminal))
{
}

SyncRun::~SyncRun() = default;

// Prints the summary after failures too. The database is closed before the folder lock is
// released, so another program that gets the lock does not find the database still open here.
int SyncRun::run()
{
    const int code = d->run();
    d->printSummary(code);
    if (DataModule::instance().isOpen())
        DataModule::instance().close();
    if (d->lock)
        d->lock->unlock();
    return code;
}

// Does not stop the run by itself. With a chain active, its host is told to cancel it, and its end
// wakes the loop in waitFor(). Before the host exists, or between steps, the flag alone does the
// work: runSteps() reads it before the next step.
void SyncRun::cancel()
{
    d->cancelled = true;
    if (d->host)
        if (CallChain *chain = d->host->activeChain())
            d->host->cancel(chain->options().panel);
}

// Keeps the reason for the summary, writes it as an error and hands the code back, so that callers
// can end with "return fail(...)". The text is made one line first, as it appears in both places.
int SyncRun::Private::fail(int code, const QString &text)
{
    message = OneLine(text);
    if (code != kExitDone)
        console.errorLine(message);
    return code;
}

// Checks the arguments before touching the folder, so a wrong step name leaves no lock and no open
// database behind. A database error during the steps becomes a failed step with its text;
// openFolder() catches its own while opening.
int SyncRun::Private::run()
{
    if (args.dataDir.trimmed().isEmpty())
        return fail(kExitBadArguments, QStringLiteral("缺少 --data-dir DIR: 要同步的数据文件夹."));
    const QStringList known{QString::fromLatin1(kStepDownloadSource), QString::fromLatin1(kStepDownloadTarget),
                            QString::fromLatin1(kStepUpload)};
    for (const QString &step : std::as_const(args.steps))
        if (!known.contains(step))
            return fail(kExitBadArguments, QStringLiteral("未知的步骤 \"") + step + QStringLiteral("\": 可用的步骤是 ")
                                               + known.join(QLatin1Char(',')) + QLatin1Char('.'));
    // A --steps without any name is an error and does not fall back to the stored plan, which
    // might upload when nobody asked for it.
    if (args.stepsGiven && args.steps.isEmpty())
        return fail(kExitBadArguments, QStringLiteral("--steps 没有给出步骤: 可用的步骤是 ")
                                           + known.join(QLatin1Char(',')) + QLatin1Char('.'));
    const int opened = openFolder();
    if (opened != kExitDone)
        return opened;
    try {
        return runSteps();
    } catch (const DbError &e) {
        return fail(kExitStepFailed, e.text());
    }
}

// Makes the folder ready for the steps: path, settings, lock, database, chain host, in that order.
// On success db and host are set; on failure the returned code ends the run.
int SyncRun::Private::openFolder()
{
    const QFileInfo dir(args.dataDir);
    if (!dir.isDir())
        return fail(kExitBadArguments, QStringLiteral("数据文件夹 ") + QDir::toNativeSeparators(args.dataDir)
                                           + QStringLiteral(" 不存在."));
    const QString dataDir = dir.absoluteFilePath();
    // A mistyped folder must not become a fresh, empty one.
    const QString dbPath = QDir(dataDir).filePath(QStringLiteral("TBData.db"));
    if (!QFileInfo::exists(dbPath))
        return fail(kExitBadArguments, QStringLiteral("数据文件夹 ") + QDir::toNativeSeparators(dataDir)
                                           + QStringLiteral(" 中没有数据库 TBData.db: 请先用云鹊桌面程序打开它一次."));
    // Set before AppPaths::databasePath() is asked for below, which must name the file in this
    // folder.
    AppPaths::setDataDir(dataDir);
    Settings::instance().load(dataDir);

    // The lock is taken before the database is opened, so a folder in use elsewhere is refused
    // without opening its database. It is a member because it has to last for the whole run.
    lock = std::make_unique<DataDirLock>(dataDir);
    if (!lock->tryLock())
        return fail(kExitFolderBusy, lock->refusalText());

    try {
        if (!OpenDatabase(AppPaths::databasePath(), prompter))
            return fail(kExitBadArguments, prompter.problem());
    } catch (const DbError &e) {
        return fail(kExitBadArguments, e.text());
    }
    db = &DataModule::instance().db();
    // The same panel is given twice, since source and target side share the one console line.
    host = std::make_unique<ChainHost>(prompter, panel, panel);
    return kExitDone;
}

// Reads the settings afresh from the database, so account and db must be set. Formula problems are
// only warned about and do not stop the run.
MatchSettings SyncRun::Private::matchSettings()
{
    // What the desktop's matched view reads from the data folder when it
    // opens, with the display filter the plan selects ("仅显示有库存差异的宝贝").
    MatchSettings s;
    s.keyMode = LoadKeyMode(*db);
    s.updateMode = LoadStockUpdateMode(*db);
    s.filter = DisplayFilter::StockDiffers;
    s.uniqueKeysOnly = DataModule::instance().hideNonUniqueOption() == 1;
    s.account = account;
    QStringList problems;
    s.formula = LoadFormula(*db, &problems);
    if (!problems.isEmpty())
        prompter.warn(StoredFormulaWarning(problems), QStringLiteral("提示"));
    return s;
}

// Counts only this account's rows, bound by the exact spelling in account. upload() uses it as a
// precondition, downloadTarget() as the figure to report.
qint64 SyncRun::Private::targetRowCount()
{
    Statement st = db->prepare(QStringLiteral("select count(*) from TB_Object where UserID = ?"));
    st.bindAll(account);
    return st.step() ? st.int64(0) : 0;
}

int SyncRun::Private::runSteps()
{
    // The account: the one asked for, spelled as the account list has it,
    // else the one the desktop selected last.
    QString wanted = args.account.trimmed();
    if (wanted.isEmpty())
        wanted = GetParameter(*db, nm::SelectedAccount).trimmed();
    if (wanted.isEmpty())
        return fail(kExitBadArguments, QStringLiteral("没有指定帐号: 请用 --account NAME 指定要同步的帐号."));
    // The comparison ignores case and outer spaces, but the list's own spelling is kept: "shopa"
    // finds "ShopA" and the run goes on as "ShopA". Later queries bind this name as it stands.
    // With several matches the last one wins.
    for (const AccountRow &row : ListAccounts(*db))
        if (row.userName.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            account = row.userName.trimmed();
    if (account.isEmpty())
        return fail(kExitBadArguments,
                    QStringLiteral("帐号 ") + wanted + QStringLiteral(" 不在这个数据文件夹的帐号列表中."));

    if (args.stepsGiven) {
        // Walks the fixed order, not the order given, so downloads come before the upload and a
        // step named twice runs once. With kStepUpload given before kStepDownloadSource, the
        // download still runs first.
        for (const char *name : {kStepDownloadSource, kStepDownloadTarget, kStepUpload})
            if (args.steps.contains(QString::fromLatin1(name)))
                steps << QString::fromLatin1(name);
    } else {
        // The plan's download part stands for the source only. The target download runs just when
        // --steps names it.
        const PlanSettings plan = ReadPlanSettings(*db);
        if (plan.download)
            steps << QString::fromLatin1(kStepDownloadSource);
        if (plan.upload)
            steps << QString::fromLatin1(kStepUpload);
        if (steps.isEmpty())
            return fail(
                kExitBadArguments,
                QStringLiteral("同步计划没有选择同步项: 请在桌面程序的\"设置同步计划\"中选择, 或用 --steps 指定."));
    }

    LoadApiConfig(*db, &prompter);
    ApiConfig &config = apiConfig();
    config.accountName = account;
    // Anything but "0" counts as on, including a parameter that is empty. downloadTarget() applies
    // the same rule, so both agree.
    const bool simpleSku = GetParameter(*db, nm::SimpleSku).trimmed() != QLatin1String("0");
    config.relaySuffix = BuildRelaySuffix(account, FileVersionText(), !simpleSku);

    // The source's SKUs are public: a run that only downloads them needs no login.
    const bool needsSession =
        steps.contains(QString::fromLatin1(kStepDownloadTarget)) || steps.contains(QString::fromLatin1(kStepUpload));
    // A saved key is used even when the steps could do without one; its absence ends the run only
    // if a step needs the login, and then before any step has started.
    if (const std::optional<QString> key = SavedSessionKey(*db, account))
        config.sessionKey = *key;
    else if (needsSession)
        return fail(kExitNotLoggedIn, NotLoggedInText(account));

    // The history keeps its retention here too: a folder synced only by
    // timers may never see the desktop's start-up.
    if (db->tableExists(QStringLiteral("TB_SyncLog")))
        PruneHistory(*db, SyncOptions::load(*db).retentionDays, QDateTime::currentDateTime());

    console.line(QStringLiteral("yunque-sync ") + FileVersionText() + QStringLiteral(": 数据文件夹 ")
                 + QDir::toNativeSeparators(AppPaths::dataDir()) + QStringLiteral(", 帐号 ") + account
                 + QStringLiteral(", 步骤 ") + steps.join(QLatin1Char(','))
                 + (args.dryRun ? QStringLiteral(" (试运行)") : QString()));

    // The first step that does not succeed ends the run, so an upload does not follow a failed
    // download and work from incomplete data.
    for (const QString &step : std::as_const(steps)) {
        if (cancelled)
            return fail(kExitStepFailed, QStringLiteral("已取消."));
        int code = kExitDone;
        // steps holds only the three known names by now, so the last branch can only mean the
        // upload.
        if (step == QLatin1String(kStepDownloadSource))
            code = downloadSource();
        else if (step == QLatin1String(kStepDownloadTarget))
            code = downloadTarget();
        else
            code = upload();
        if (code != kExitDone)
            return code;
    }
    return kExitDone;
}

// Makes an asynchronous chain look like a call that blocks. start must return true if the chain is
// under way. The result is empty if it did not start, else the reason it ended; the prompter then
// holds the last warning or error from this chain alone.
std::optional<CallChain::EndReason> SyncRun::Private::waitFor(CallChain &chain, const std::function<bool()> &start)
{
    std::optional<CallChain::EndReason> reason;
    QEventLoop loop;
    // Connected before start() is called, or an end signalled inside the start would be missed and
    // the loop below would wait for good.
    const QMetaObject::Connection connection =
        QObject::connect(&chain, &CallChain::ended, &loop, [&](CallChain::EndReason r) {
            reason = r;
            loop.quit();
        });
    prompter.clearProblem();
    // A chain may end inside its start (a value it refuses to send).
    if (!start() && !reason) {
        QObject::disconnect(connection);
        return std::nullopt;
    }
    // If the chain has already ended, its quit() came before exec() and had no effect, so entering
    // the loop now would not return.
    if (!reason)
        loop.exec();
    QObject::disconnect(connection);
    return reason;
}

// An empty reason matches none of the reasons below and becomes a failed step. A refused session
// is tested before the cancel flag and so wins over it. A chain that completes after a cancel
// still counts as cancelled.
int SyncRun::Private::chainEnded(CallChain &chain, std::optional<CallChain::EndReason> reason)
{
    if (reason == CallChain::EndReason::Completed && !cancelled)
        return kExitDone;
    if (reason == CallChain::EndReason::MarketError && IsSessionRefusal(chain.host().lastErrorText()))
        return fail(kExitNotLoggedIn,
                    NotLoggedInText(account) + QStringLiteral(" (") + chain.host().lastErrorText() + QLatin1Char(')'));
    if (cancelled)
        return fail(kExitStepFailed, QStringLiteral("已取消."));
    QString text = prompter.problem();
    if (text.isEmpty())
        text = QStringLiteral("步骤未能完成.");
    return fail(kExitStepFailed, text);
}

int SyncRun::Private::downloadSource()
{
    SourceDownload download(*db, *host);
    download.setShell(&shell);
    // As under the plan: no completion message, nothing asked.
    download.setPlanMode(true);
    // Success is judged by the state after start(). A chain that ended inside start() may be Idle
    // again, giving false, but waitFor() has its reason by then and returns that.
    const auto reason = waitFor(download, [&] {
        download.start();
        return download.state() != CallChain::State::Idle;
    });
    const int code = chainEnded(download, reason);
    if (code != kExitDone)
        return code;
    // Counted only after success, so a failed download leaves the figure at -1. It is the size of
    // the whole table, not the number of rows just fetched.
    sourceRows = db->scalar(QStringLiteral("select count(*) from TB_Source")).toLongLong();
    console.line(QStringLiteral("下载源宝贝库存数据完成: ") + QString::number(sourceRows) + QStringLiteral(" 行."));
    return kExitDone;
}

int SyncRun::Private::downloadTarget()
{
    TargetDownload download(*db, *host);
    // Account and options are handed over as functions, which read the run's values when called.
    // They capture this, and the chain is a local, so it does not outlive them.
    download.setAccountSource([this] { return account; });
    download.setSimpleSkuOption([this] { return GetParameter(*db, nm::SimpleSku).trimmed() != QLatin1String("0"); });
    download.setNoOuterIdOption([] { return false; });
    const auto reason = waitFor(download, [&] {
        download.startDownload();
        return download.state() != CallChain::State::Idle;
    });
    const int code = chainEnded(download, reason);
    if (code != kExitDone)
        return code;
    targetRows = targetRowCount();
    console.line(QStringLiteral("下载目标店铺宝贝数据完成: ") + QString::number(targetRows) + QStringLiteral(" 行."));
    return kExitDone;
}

// Loads the matched rows, then either reports what would change or starts the upload on the
// checked ones. An account without target rows is turned away first, with the missing step named,
// as there would be nothing to match.
int SyncRun::Private::upload()
{
    if (targetRowCount() == 0)
        return fail(
            kExitStepFailed,
            QStringLiteral("帐号 ") + account
                + QStringLiteral(" 还没有目标店铺宝贝数据: 请先在桌面程序中\"下载目标店铺宝贝数据\", 或加上步骤 ")
                + QString::fromLatin1(kStepDownloadTarget) + QLatin1Char('.'));
    RunView view(*db, prompter);
    view.settings = matchSettings();
    // Comes after matchSettings(), whose formula warning would otherwise be given as the reason if
    // the reload fails.
    prompter.clearProblem();
    if (!view.reload())
        return fail(kExitStepFailed,
                    prompter.problem().isEmpty() ? QStringLiteral("匹配列表未能载入.") : prompter.problem());
    matched = CountMatched(*db, view.settings);
    const MatchedRows &rows = view.rows();
    checked = rows.checkedCount();
    const bool increment = view.settings.updateMode == StockUpdateMode::Increment;

    if (args.dryRun) {
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (!rows.isChecked(row))
                continue;
            Change c;
            c.numIid = rows.text(row, MatchedRows::NumIid).trimmed();
            c.skuId = rows.text(row, MatchedRows::SkuId).trimmed();
            c.title = rows.text(row, MatchedRows::Title).trimmed();
            c.oldValue = rows.text(row, MatchedRows::Quantity).trimmed();
            const QString amount = rows.text(row, MatchedRows::NewQuantity).trimmed();
            // In increment mode the new quantity is an amount to add: old "12" and amount "-3"
            // give "9". Otherwise it already is the final stock. Text that is no number counts as
            // 0 in the sum.
            c.newValue = increment ? QString::number(c.oldValue.toLongLong() + amount.toLongLong()) : amount;
            changes << c;
            console.line(QStringLiteral("将上传: 商品 ") + c.numIid + QStringLiteral(" SKU ")
                         + (c.skuId.isEmpty() ? QStringLiteral("-") : c.skuId) + QLatin1Char(' ') + c.title
                         + QStringLiteral(": ") + c.oldValue + QStringLiteral(" → ") + c.newValue);
        }
        // The safety check as the upload would run it, so a trial shows a stop too.
        const SyncOptions options = SyncOptions::load(*db);
        // Runs after the changes are collected, so a stopped trial still lists them in its summary
        // and ends with the same exit code as a stopped upload.
        if (options.guard) {
            GuardFigures figures = ReadSourceFigures(*db);
            figures.zeroing = CountZeroing(rows, view.settings.updateMode);
            figures.matched = int(matched);
            figures.sharePercent = options.zeroSharePercent;
            const QStringList reasons = GuardReasons(figures);
            if (!reasons.isEmpty())
                return fail(kExitGuardStopped, GuardText(reasons));
        }
        console.line(QStringLiteral("试运行: 未上传任何数据."));
        return kExitDone;
    }

    PlanHooks hooks;
    // Filled by the hook through a reference. Like view and hooks, it is declared before stock and
    // so destroyed after it.
    QString guardText;
    hooks.planMode = [] { return true; };
    hooks.uploadGuarded = [&guardText](const QString &text) { guardText = text; };
    CountedStockUpload stock(*host, *db, view, hooks);
    const MatchSettings settings = view.settings;
    stock.setMatchSettings([settings] { return settings; });
    // Kept outside the lambda because waitFor() returns the same empty reason for every start that
    // failed, while the branches below must tell guarded, nothing checked and refused apart.
    StartResult started = StartResult::Refused;
    const auto reason = waitFor(stock, [&] {
        started = stock.start();
        return started == StartResult::Started;
    });
    // Taken before the result is looked at, so an upload that breaks off halfway still reports
    // what it had written.
    uploaded = view.written;
    refused = stock.refused;
    if (started == StartResult::Guarded)
        return fail(kExitGuardStopped, guardText.isEmpty() ? stock.guardText() : guardText);
    // Having nothing to upload is a success, so a timer's run with equal stocks exits with
    // kExitDone.
    if (started == StartResult::NothingChecked) {
        console.line(QStringLiteral("没有库存差异, 无需上传."));
        return kExitDone;
    }
    if (started != StartResult::Started)
        return fail(kExitStepFailed,
                    prompter.problem().isEmpty() ? QStringLiteral("上传未能开始.") : prompter.problem());
    const int code = chainEnded(stock, reason);
    if (code != kExitDone)
        return code;
    console.line(QStringLiteral("上传库存完成: ") + QString::number(uploaded) + QStringLiteral(" 个SKU."));
    return kExitDone;
}

// Reports the figures the steps left behind. The JSON object is written for every exit code, so a
// calling program can rely on finding one; the text form stays silent if the run was refused at
// the start.
void SyncRun::Private::printSummary(int code)
{
    const char *outcome = "done";
    switch (code) {
    case kExitDone: outcome = "done"; break;
    case kExitStepFailed: outcome = "failed"; break;
    case kExitGuardStopped: outcome = "guard-stopped"; break;
    case kExitNotLoggedIn: outcome = "not-logged-in"; break;
    case kExitBadArguments: outcome = "bad-arguments"; break;
    case kExitFolderBusy: outcome = "folder-busy"; break;
    default: break;
    }
    if (args.json) {
        QJsonObject o;
        o.insert(QStringLiteral("exit_code"), code);
        o.insert(QStringLiteral("outcome"), QString::fromLatin1(outcome));
        o.insert(QStringLiteral("data_dir"), args.dataDir);
        o.insert(QStringLiteral("account"), account);
        o.insert(QStringLiteral("steps"), QJsonArray::fromStringList(steps));
        o.insert(QStringLiteral("dry_run"), args.dryRun);
        o.insert(QStringLiteral("source_rows"), sourceRows < 0 ? QJsonValue() : QJsonValue(sourceRows));
        o.insert(QStringLiteral("target_rows"), targetRows < 0 ? QJsonValue() : QJsonValue(targetRows));
        o.insert(QStringLiteral("matched"), matched < 0 ? QJsonValue() : QJsonValue(matched));
        o.insert(QStringLiteral("to_upload"), checked < 0 ? QJsonValue() : QJsonValue(checked));
        o.insert(QStringLiteral("uploaded"), uploaded);
        o.insert(QStringLiteral("refused"), refused);
        // The list is present in every trial run, even when empty, and absent from a real one.
        if (args.dryRun) {
            QJsonArray list;
            for (const Change &c : std::as_const(changes))
                list.append(QJsonObject{{QStringLiteral("num_iid"), c.numIid},
                                        {QStringLiteral("sku_id"), c.skuId},
                                        {QStringLiteral("title"), c.title},
                                        {QStringLiteral("old"), c.oldValue},
                                        {QStringLiteral("new"), c.newValue}});
            o.insert(QStringLiteral("changes"), list);
        }
        o.insert(QStringLiteral("message"), message);
        const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
        // Written straight to stdoutFile, as the console writes its lines to the error stream in
        // this mode. Compact form plus a newline makes it one line.
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdoutFile);
        std::fflush(stdoutFile);
        return;
    }
    // Nothing ran: the reason said is all there is to say.
    if (code == kExitBadArguments || code == kExitFolderBusy)
        return;
    const auto figure = [](qint64 n) { return n < 0 ? QStringLiteral("-") : QString::number(n); };
    console.line(QStringLiteral("汇总: 下载源 ") + figure(sourceRows) + QStringLiteral(" 行, 下载目标 ")
                 + figure(targetRows) + QStringLiteral(" 行, 匹配 ") + figure(matched) + QStringLiteral(" 个, 待上传 ")
                 + figure(checked) + QStringLiteral(" 个, 已上传 ") + QString::number(uploaded)
                 + QStringLiteral(" 个, 被拒绝 ") + QString::number(refused) + QStringLiteral(" 次; 结果 ")
                 + QString::fromLatin1(outcome) + QStringLiteral(" (退出码 ") + QString::number(code)
                 + QLatin1Char(')'));
}

} // namespace yq
