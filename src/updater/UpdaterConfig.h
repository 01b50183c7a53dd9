#pragma once

// What the updater reads from Yunque's settings file yunque.ini (it never
// writes it). The file is found as Yunque finds its data folder, so both
// programs read the same one:
//   1. --data-dir DIR, when given (Yunque starts the updater without it;
//      for tests and hand-started runs on a second data folder);
//   2. TBData/ beside the updater, when that folder exists (portable install);
//   3. Yunque's per-user data folder (the platform's application data
//      location for the application name "Yunque").
// Keys, with their defaults:
//   maker/base_url          "http://127.0.0.1"  the maker's web server
//   update/public_key       ""                  the maker's Ed25519 public key, 64 hex digits
//   update/start_delay_ms   "100"               from the window's creation to the run
//   update/status_pause_ms  "500"               pause after the first status text
//   update/read_timeout_ms  "0"                 transfer stall limit, 0 for none
//   update/max_download_bytes "0"               the largest executable taken; 0 for
//                                               kDownloadLimitFactor times the installed
//                                               one, at least kMinDownloadLimit

#include <QString>
#include <QStringList>

namespace yq::updater {

struct UpdaterConfig {
    QString baseUrl = QStringLiteral("http://127.0.0.1");
    QString publicKeyHex;
    int startDelayMs = 100;
    int statusPauseMs = 500;
    int readTimeoutMs = 0;
    qint64 maxDownloadBytes = 0;
};

inline constexpr qint64 kDownloadLimitFactor = 4;
inline constexpr qint64 kMinDownloadLimit = 64 * 1024 * 1024;

// The download limit in force for an installed executable of that size.
qint64 downloadLimit(const UpdaterConfig &config, qint64 installedSize);

// The settings file the updater reads, following the order above.
QString updaterSettingsFile(const QStringList &arguments, const QString &programDir, const QString &userDataDir);

// The values of the file, defaults for what it lacks (or when it is missing).
UpdaterConfig loadUpdaterConfig(const QString &iniPath);

// Names in the program folder.
QString installedExecutableName(); // Yunque's executable
QString downloadTempName();        // the download before it replaces the executable

} // namespace yq::updater
