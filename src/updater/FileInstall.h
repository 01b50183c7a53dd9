#pragma once

// Puts a verified download in place of the installed executable so that a
// runnable program is there at every moment: the bytes go to a temporary
// file in the same folder, reach the disk, get the executable permission
// bits, and only then one rename replaces the old file.

#include <QByteArray>
#include <QString>

namespace yq::updater {

// False with a reason when any step fails; the installed file is then as it
// was and the temporary file is gone.
bool installAtomically(const QByteArray &bytes, const QString &tempPath, const QString &targetPath,
                       QString *error = nullptr);

} // namespace yq::updater
