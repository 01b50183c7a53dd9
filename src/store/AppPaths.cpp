#include "store/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace yq {

namespace {
QString g_dataDir;
}

QString AppPaths::resolveDataDir(const QStringList &arguments, const QString &executableDir)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("--data-dir") && i + 1 < arguments.size())
            return QDir(arguments.at(i + 1)).absolutePath();
        if (arg.startsWith(QLatin1String("--data-dir=")))
            return QDir(arg.mid(int(qstrlen("--data-dir=")))).absolutePath();
    }
    const QString portable = QDir(executableDir).filePath(QStringLiteral("TBData"));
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

QString AppPaths::databasePath()
{
    return QDir(g_dataDir).filePath(QStringLiteral("TBData.db"));
}

} // namespace yq
