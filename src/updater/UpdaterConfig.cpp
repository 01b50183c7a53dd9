/*
 * Finds the settings file, reads it into an UpdaterConfig and derives the download limit from it.
 * A missing file or an unusable number is no error: the struct's defaults stay in force.
 */
#include "updater/UpdaterConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace yq::updater {

QString updaterSettingsFile(const QStringList &arguments, const QString &programDir, const QString &userDataDir)
{
    const QString name = QStringLiteral("yunque.ini");
    // Index 0 is the program itself. The first usable option wins.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // As the last argument, with no folder after it, the option is ignored and the search
        // falls through to the folders below.
        if (arg == QLatin1String("--data-dir") && i + 1 < arguments.size())
            return QDir(QDir(arguments.at(i + 1)).absolutePath()).filePath(name);
        // 11 is the length of the prefix, so "--data-dir=/tmp/x" leaves "/tmp/x".
        if (arg.startsWith(QLatin1String("--data-dir=")))
            return QDir(QDir(arg.mid(11)).absolutePath()).filePath(name);
    }
    const QString portable = QDir(programDir).filePath(QStringLiteral("TBData"));
    if (QFileInfo(portable).isDir())
        return QDir(portable).filePath(name);
    return QDir(userDataDir).filePath(name);
}

UpdaterConfig loadUpdaterConfig(const QString &iniPath)
{
    UpdaterConfig c;
    if (!QFileInfo::exists(iniPath))
        return c;
    const QSettings ini(iniPath, QSettings::IniFormat);
    // " 250 " reads as 250; "abc", "-1" and an empty value give the fallback.
    const auto number = [&ini](const char *key, int fallback) {
        bool ok = false;
        const int v = ini.value(QLatin1String(key)).toString().trimmed().toInt(&ok);
        return ok && v >= 0 ? v : fallback;
    };
    c.baseUrl = ini.value(QStringLiteral("maker/base_url"), c.baseUrl).toString();
    c.publicKeyHex = ini.value(QStringLiteral("update/public_key")).toString();
    c.startDelayMs = number("update/start_delay_ms", c.startDelayMs);
    c.statusPauseMs = number("update/status_pause_ms", c.statusPauseMs);
    c.readTimeoutMs = number("update/read_timeout_ms", c.readTimeoutMs);
    bool ok = false;
    const qint64 limit = ini.value(QStringLiteral("update/max_download_bytes")).toString().trimmed().toLongLong(&ok);
    c.maxDownloadBytes = ok && limit > 0 ? limit : 0;
    return c;
}

qint64 downloadLimit(const UpdaterConfig &config, qint64 installedSize)
{
    if (config.maxDownloadBytes > 0)
        return config.maxDownloadBytes;
    // An installed size of 10 MiB gives 40, raised to the 64 MiB minimum; 30 MiB gives 120. A
    // negative size counts as 0.
    return qMax(kMinDownloadLimit, kDownloadLimitFactor * qMax<qint64>(installedSize, 0));
}

QString installedExecutableName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("yunque.exe");
#else
    return QStringLiteral("yunque");
#endif
}

QString downloadTempName()
{
    return QStringLiteral("Yunque.tmp~");
}

} // namespace yq::updater
