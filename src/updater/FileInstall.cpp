/*
 * Writes the new program beside the old one and renames it over the target, so the target is never
 * seen half written. The order is fixed: create, write, flush to disk, set permissions, close,
 * rename. A failing step leaves through fail(), which deletes the temporary file and passes on the
 * reason.
 */
#include "updater/FileInstall.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace yq::updater {

namespace {

// Returns false in every case so that callers can return its result directly; error may be null.
bool fail(QString *error, const QString &why, const QString &tempPath)
{
    QFile::remove(tempPath);
    if (error)
        *error = why;
    return false;
}

// flush() only hands Qt's buffer to the system; the second call waits for the disk. Without it, a
// power loss after the rename could leave an incomplete program.
bool flushToDisk(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// Both paths must be on the same file system, as no copy is made.
bool replaceInOneStep(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<LPCWSTR>(from.utf16()), reinterpret_cast<LPCWSTR>(to.utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    // The rename itself reaches the disk with the folder's entry.
    const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
#endif
}

} // namespace

bool installAtomically(const QByteArray &bytes, const QString &tempPath, const QString &targetPath, QString *error)
{
    const QFileDevice::Permissions executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // An older download left behind is replaced; NewOnly then refuses to
    // write through anything that appears in its place meanwhile.
    QFile::remove(tempPath);
    QFile temp(tempPath);
    if (!temp.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(error, temp.errorString(), tempPath);
    if (temp.write(bytes) != bytes.size() || !flushToDisk(temp))
        return fail(error, temp.errorString(), tempPath);
    // The installed file's bits where there is one, always runnable by its owner.
    QFileDevice::Permissions perms = executable;
    if (QFileInfo::exists(targetPath))
        perms = QFile::permissions(targetPath) | QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    // Set before the rename, so the new program is runnable from its first moment in place.
    if (!temp.setPermissions(perms))
        return fail(error, temp.errorString(), tempPath);
    temp.close();
    if (!replaceInOneStep(tempPath, targetPath))
        return fail(error, QStringLiteral("rename failed"), tempPath);
    return true;
}

} // namespace yq::updater
