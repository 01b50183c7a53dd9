/*
 * Looks up the calculator on the executable search path, where outside Windows the first of four
 * known names found wins, and picks the updater's file name at compile time.
 */
#include "app/PlatformServices.h"

#include <QStandardPaths>

namespace yq {

QString FindCalculator()
{
#ifdef Q_OS_WIN
    return QStandardPaths::findExecutable(QStringLiteral("calc.exe"));
#else
    for (const char *name : {"gnome-calculator", "kcalc", "galculator", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
#endif
}

QString UpdaterFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("yunque-update.exe");
#else
    return QStringLiteral("yunque-update");
#endif
}

} // namespace yq
