#pragma once

// One run of the updater, without its window: reads the installed version,
// asks the maker's server for the current one, downloads a newer executable
// with its detached signature, and installs it only when the signature
// verifies against the configured public key and the file's own version is
// newer than the installed one. What the window shows is kept in screen();
// changed() tells the window to repaint it.

#include "net/BlockingHttp.h"
#include "updater/UpdaterConfig.h"

#include <QObject>
#include <QString>

#include <functional>

class QEventLoop;

namespace yq::updater {

class UpdaterPrompter;

// Server paths on the maker's web server.
inline constexpr const char *kVersionPagePath = "/Yunque/versioninfo.asp";
inline constexpr const char *kExecutablePath = "/Yunque/Yunque.exe";
inline constexpr const char *kSignaturePath = "/Yunque/Yunque.exe.sig";

struct UpdateScreen {
    QString title = QStringLiteral("正在等待执行更新"); // _Title
    QString message = QStringLiteral("正在更新");       // _MsgCaption
    bool progressVisible = true;                        // _ProgressBar
    qint64 progressMaximum = 100;
    qint64 progressValue = 0;
    QString download;                               // _StringGrid row 1: what is downloaded
    QString downloadState;                          //                    and its state
    QString cancelCaption = QStringLiteral("取消"); // _Cancel
};

// "(500.00KB)", "(3.00MB)": the size shown beside the download.
QString downloadSizeText(qint64 bytes);

class UpdateRun : public QObject
{
    Q_OBJECT
public:
    using Launcher = std::function<bool(const QString &program)>;

    static const QString kCaption;        // "在线升级", title of every box
    static const QString kNetworkFailure; // download or signature not received
    static const QString kNoPublicKey;    // no usable key in the settings
    static const QString kBadSignature;   // the signature does not verify
    static const QString kReplaceFailed;  // the executable could not be replaced
    static QString notNewerText(const QString &fileVersion, const QString &installedVersion);
    // The executable is larger than the download limit.
    static QString tooLargeText(qint64 limit);

    UpdateRun(const UpdaterConfig &config, const QString &programDir, UpdaterPrompter &prompter, Launcher launcher,
              QObject *parent = nullptr);

    // run() once, startDelayMs from now.
    void start();
    // The whole run; returns when it has ended (or was cancelled by closing()).
    void run();
    // The window is closing: during a run the transfer stops and nothing is
    // asked; after a run, the user may start Yunque again.
    void closing();

    const UpdateScreen &screen() const { return m_screen; }
    bool finished() const { return m_screen.cancelCaption == QStringLiteral("完成"); }
    QString installedPath() const;
    QString tempPath() const;

Q_SIGNALS:
    void changed();
    // The run ended with nothing to install: the window closes by itself.
    void closeRequested();

private:
    void upToDate();
    void ended(const QString &state, bool refused);
    void pause(int ms);
    QUrl serverUrl(const char *path) const;

    UpdaterConfig m_config;
    QString m_programDir;
    UpdaterPrompter &m_prompter;
    Launcher m_launch;
    BlockingHttp m_http;
    UpdateScreen m_screen;
    bool m_started = false;
    bool m_closed = false;
    bool m_transferring = false;
    QEventLoop *m_pause = nullptr;
};

} // namespace yq::updater
