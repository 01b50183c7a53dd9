#pragma once

// Services the original desktop offered that differ per platform: the
// calculator and the updater's file name. (The database driver needs no
// registration anywhere: see NoDatabaseDriverNeededText.)

#include <QString>

namespace yq {

// The desktop's calculator program, or empty text when none is installed.
QString FindCalculator();

// File name of the updater program beside the executable.
QString UpdaterFileName();

} // namespace yq
