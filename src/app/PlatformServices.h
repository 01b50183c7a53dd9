#pragma once

// Services the original desktop offered that differ per platform: the
// calculator, the updater's file name, the database provider registration.

#include <QString>

namespace yq {

// The desktop's calculator program, or empty text when none is installed.
QString FindCalculator();

// File name of the updater program beside the executable.
QString UpdaterFileName();

// Registers the database provider library at `path`. SQLite needs no
// provider, so there is nothing to register; kept for the menu command.
void RegisterProviderLibrary(const QString &path);

} // namespace yq
