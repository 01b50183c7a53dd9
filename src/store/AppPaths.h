#pragma once

// Where the program's files live: the executable's folder, and the data folder
// holding TBData.db and yunque.ini (portable TBData/ beside the executable,
// else the per-user data folder; --data-dir over both).

#include <QString>
#include <QStringList>

namespace yq {

class AppPaths
{
public:
    // Chooses the data folder from the command line and creates it when
    // missing. Call once at start-up, after the application object exists.
    static void initialise(const QStringList &arguments);
    // Tests point everything at a folder of their own.
    static void setDataDir(const QString &dir);

    // With a trailing separator.
    static QString executableDir();
    static QString dataDir();
    static QString databasePath();

    // The data folder the command line and the install layout ask for.
    static QString resolveDataDir(const QStringList &arguments, const QString &executableDir);
};

// Makes an existing file readable and writable by its owner only. False when
// the file's folder keeps no such permissions (a FAT stick): the file is
// left as it is. A missing file is true.
bool MakeOwnerOnly(const QString &path);

// Said once at start when the data folder keeps no owner-only permissions.
QString OwnerOnlyUnavailableMessage(const QString &dataDir);

} // namespace yq
