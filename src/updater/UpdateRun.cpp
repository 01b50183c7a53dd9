/*
 * Carries out an update as one straight sequence in run(): compare versions, ask the size,
 * download, check signature and version, install. Its waits run nested event loops, so closing()
 * can arrive in the middle of it; run() therefore checks for that after the pause and after each
 * request, before going on. It finishes through upToDate(), which also asks the window to close,
 * or through ended(), which leaves the result on the screen. Both set the caption that finished()
 * tests.
 */
#include "updater/UpdateRun.h"

#include "updater/ElfVersionNote.h"
#include "updater/FileInstall.h"
#include "updater/Signature.h"
#include "updater/UpdaterPrompter.h"
#include "updater/VersionNumber.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QTimer>

namespace yq::updater {

const QString UpdateRun::kCaption = QStringLiteral("在线升级");
const QString UpdateRun::kNetworkFailure = QStringLiteral("失败-HTTP 网络出错或源文件不存在.");
const QString UpdateRun::kNoPublicKey =
    QStringLiteral("失败-没有设置有效的升级公钥(update/public_key),不能验证更新文件,未安装.");
const QString UpdateRun::kBadSignature = QStringLiteral("失败-更新文件的签名无效,未安装.");
const QString UpdateRun::kReplaceFailed = QStringLiteral("失败-不能替换云鹊程序文件,原文件未改动.");

QString UpdateRun::notNewerText(const QString &fileVersion, const QString &installedVersion)
{
    return QStringLiteral("失败-更新文件的版本 %1 不比已安装的版本 %2 新,未安装.").arg(fileVersion, installedVersion);
}

QString UpdateRun::tooLargeText(qint64 limit)
{
    return QStringLiteral("失败-更新文件超过下载大小上限%1,未下载.").arg(downloadSizeText(limit));
}

namespace {
// The version page and the signature are a few bytes.
constexpr qint64 kSmallPageLimit = 64 * 1024;
} // namespace

// The number is padded to eight places, so the opening bracket is added only after trimming:
// 512000 bytes give "500.00KB)" with two leading blanks, then "(500.00KB)". From 1048576 bytes on,
// the unit is MB.
QString downloadSizeText(qint64 bytes)
{
    const QString size = bytes < 1048576
                             ? QString::asprintf("%8.2f", double(bytes) / 1024) + QStringLiteral("KB)")
                             : QString::asprintf("%8.2f", double(bytes) / 1024 / 1024) + QStringLiteral("MB)");
    return QLatin1Char('(') + size.trimmed();
}

UpdateRun::UpdateRun(const UpdaterConfig &config, const QString &programDir, UpdaterPrompter &prompter,
                     Launcher launcher, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_programDir(programDir)
    , m_prompter(prompter)
    , m_launch(std::move(launcher))
    , m_http(config.readTimeoutMs)
{
    // The update server's requests: always the same headers, never a proxy.
    m_http.setRequestHeaders(
        {{QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)")},
         {QByteArrayLiteral("Accept"), QByteArrayLiteral("text/html, */*")},
         {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/html")}});
    m_http.client().setProxy(QNetworkProxy::NoProxy);
    // Signals from the version page, size and signature requests are dropped, so only the
    // executable moves the bar. Without a known total, the maximum set by run() stays.
    connect(&m_http, &BlockingHttp::progress, this, [this](qint64 received, qint64 total) {
        if (!m_transferring)
            return;
        if (total > 0)
            m_screen.progressMaximum = total;
        m_screen.progressValue = received;
        Q_EMIT changed();
    });
}

QString UpdateRun::installedPath() const
{
    return QDir(m_programDir).filePath(installedExecutableName());
}

QString UpdateRun::tempPath() const
{
    return QDir(m_programDir).filePath(downloadTempName());
}

// Trailing slashes go because each path brings its own leading one.
QUrl UpdateRun::serverUrl(const char *path) const
{
    QString base = m_config.baseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QLatin1String(path));
}

void UpdateRun::start()
{
    QTimer::singleShot(m_config.startDelayMs, this, &UpdateRun::run);
}

void UpdateRun::pause(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Points to a loop on the stack, which lets closing() end the wait early; it must be null
    // again before the loop is gone.
    m_pause = &loop;
    loop.exec();
    m_pause = nullptr;
}

void UpdateRun::run()
{
    // The nested loops below could deliver a second call while the first is still under way.
    if (m_started)
        return;
    m_started = true;

    m_screen.title = QStringLiteral("正在获取服务器更新资料...");
    m_screen.message = QStringLiteral("正在获取服务器更新资料");
    m_screen.progressMaximum = m_screen.progressValue = 100;
    Q_EMIT changed();
    pause(m_config.statusPauseMs);
    if (m_closed)
        return;

    const QString installedText = versionNoteTextOfFile(installedPath());
    const VersionNumber installed = parseVersion(installedText).value_or(VersionNumber{});

    const HttpResult page = m_http.get(serverUrl(kVersionPagePath), kSmallPageLimit);
    if (m_http.cancelled())
        return;
    const QString serverText = QString::fromUtf8(page.body).trimmed();
    const auto server = parseVersion(serverText);
    // A page that is not a version is as good as no answer.
    if (!page.ok || !server || !(installed < *server))
        return upToDate();

    const HttpResult size = m_http.head(serverUrl(kExecutablePath));
    if (m_http.cancelled())
        return;
    if (!size.ok)
        return upToDate();
    // An unknown length arrives as -1 and is shown as "(0.00KB)".
    m_screen.download = QStringLiteral("云鹊 ") + serverText + QStringLiteral(" 文件大小:")
                        + downloadSizeText(qMax<qint64>(size.contentLength, 0));
    Q_EMIT changed();
    // The installed file's size counts as 0 when there is no such file.
    const qint64 limit = downloadLimit(m_config, QFileInfo(installedPath()).size());
    // Judges only the announced size; an unknown one passes here, and the download itself gets the
    // same limit.
    if (size.contentLength > limit)
        return ended(tooLargeText(limit), true);

    // Nothing is downloaded that could not be checked.
    const auto publicKey = parsePublicKeyHex(m_config.publicKeyHex);
    if (!publicKey)
        return ended(kNoPublicKey, true);

    m_screen.title = m_screen.message = QStringLiteral("正在下载更新文件...");
    m_screen.downloadState = QStringLiteral("下载中(HTTP)...");
    m_screen.progressMaximum = qMax<qint64>(size.contentLength, 0);
    m_screen.progressValue = 0;
    Q_EMIT changed();
    // get() delivers its progress signals before it returns, so the flag has to be up around
    // exactly this call.
    m_transferring = true;
    const HttpResult executable = m_http.get(serverUrl(kExecutablePath), limit);
    m_transferring = false;
    if (m_http.cancelled())
        return;
    // Tested before ok so that an oversized file gets its own message and not the network one.
    if (executable.tooLarge)
        return ended(tooLargeText(limit), true);
    if (!executable.ok)
        return ended(kNetworkFailure, false);
    m_screen.downloadState = QStringLiteral("下载完成,后续处理...");
    Q_EMIT changed();

    const HttpResult signature = m_http.get(serverUrl(kSignaturePath), kSmallPageLimit);
    if (m_http.cancelled())
        return;
    if (!signature.ok)
        return ended(kNetworkFailure, false);
    // The signature is used as received, without trimming. The bytes checked here are the same
    // ones in memory that are installed below, so no copy on disk can differ from what was
    // verified.
    if (!signatureValid(*publicKey, executable.body, signature.body))
        return ended(kBadSignature, true);

    // A signed but older file (an old release served again) is no update.
    const QString fileText = versionNoteTextOf(executable.body);
    const VersionNumber fileVersion = parseVersion(fileText).value_or(VersionNumber{});
    // Compares the version inside the file, not the one the page promised. An equal version is
    // refused as well.
    if (!(installed < fileVersion))
        return ended(notNewerText(fileText, installedText), true);

    if (!installAtomically(executable.body, tempPath(), installedPath()))
        return ended(kReplaceFailed, true);
    m_screen.progressValue = m_screen.progressMaximum;
    ended(QStringLiteral("完成"), false);
}

// The finished caption is set before the box appears and closeRequested goes out last, so a
// closing() that follows takes the finished branch and offers to start the program.
void UpdateRun::upToDate()
{
    m_screen.title = QStringLiteral("感谢使用云鹊-在线升级．");
    m_screen.message = QStringLiteral("您的计算机的\"云鹊\"软件及组件都是最新的，没有可升级文件．");
    m_screen.progressVisible = false;
    m_screen.cancelCaption = QStringLiteral("完成");
    Q_EMIT changed();
    m_prompter.inform(m_screen.message, kCaption);
    Q_EMIT closeRequested();
}

// refused adds a warning box with the same text; run() leaves it off for network failures and for
// success.
void UpdateRun::ended(const QString &state, bool refused)
{
    m_screen.downloadState = state;
    m_screen.title = m_screen.message = QStringLiteral("执行在线升级完毕.");
    m_screen.progressVisible = false;
    m_screen.cancelCaption = QStringLiteral("完成");
    Q_EMIT changed();
    if (refused)
        m_prompter.warn(state, kCaption);
}

void UpdateRun::closing()
{
    // A repeated close must not ask the question again.
    if (m_closed)
        return;
    m_closed = true;
    if (!finished()) {
        // cancel() covers a transfer under way and later ones; quitting the pause lets run() reach
        // its m_closed check at once.
        m_http.cancel();
        if (m_pause)
            m_pause->quit();
        return;
    }
    // An empty launcher is skipped, since calling an empty std::function throws.
    if (m_prompter.askYesNo(QStringLiteral("在线升级完成，是否现在运行\"云鹊\"?"), kCaption) && m_launch)
        m_launch(installedPath());
}

} // namespace yq::updater
