/*
 * Settles one process-wide data folder at start-up, derives the database path from it, and
 * restricts single files to their owner. initialise() passes the command line and the executable's
 * folder to resolveDataDir() and hands the result to setDataDir(), which keeps it in g_dataDir.
 * dataDir() and databasePath() only read that variable, so the folder must be set before either is
 * used.
 */
#include "store/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace yq {

namespace {
QString g_dataDir;
}

QString AppPaths::resolveDataDir(const QStringList &arguments, const QString &executableDir)
{
    // Argument 0 is the program's name. The first match wins, and a last "--data-dir" with no
    // value after it is passed over.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("--data-dir") && i + 1 < arguments.size())
            return QDir(arguments.at(i + 1)).absolutePath();
        if (arg.startsWith(QLatin1String("--data-dir=")))
            return QDir(arg.mid(int(qstrlen("--data-dir=")))).absolutePath();
    }
    const QString portable = QDir(executableDir).filePath(QStringLiteral("TBData"));
    // Only a folder that already exists selects the portable layout; a plain file named TBData
    // does not.
    if (QFileInfo(portable).isDir())
        return portable;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void AppPaths::initialise(const QStringList &arguments)
{
    setDataDir(resolveDataDir(arguments, executableDir()));
}

void AppPaths::setDataDir(const QString &dir)
{
    g_dataDir = QDir(dir).absolutePath();
    QDir().mkpath(g_dataDir);
}

QString AppPaths::executableDir()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString AppPaths::dataDir()
{
    return g_dataDir;
}

bool MakeOwnerOnly(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (!QFile::setPermissions(path, ownerOnly))
        return false;
    // Some file systems take the call and keep nothing of it.
    return !(QFileInfo(path).permissions() & others);
}

QString OwnerOnlyUnavailableMessage(const QString &dataDir)
{
    return QStringLiteral("数据文件夹所在的磁盘不能设置文件权限,数据文件可能被本机其他用户读取:\r\n")
           + QDir::toNativeSeparators(dataDir);
}

QString AppPaths::databasePath()
{
    return QDir(g_dataDir).filePath(QStringLiteral("TBData.db"));
}

} // namespace yq
