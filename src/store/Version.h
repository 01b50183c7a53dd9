#pragma once

// The program's version as "major.minor.release.build", read from the ELF
// note the build embeds in the executable (target yunque_version_note:
// section .note.yunque.version, owner "Yunque", type kVersionNoteType, four
// 32-bit numbers). Files are read, never run, so the updater can ask an
// installed program for its version.

#include <QString>

namespace yq {

inline constexpr char kVersionNoteOwner[] = "Yunque";
inline constexpr unsigned kVersionNoteType = 1;

// Version of the running executable; "0" when it carries no version note.
QString FileVersionText();

// Version of the executable at `path`; "0" when the file is missing, is no
// ELF file, is damaged or carries no version note.
QString FileVersionOf(const QString &path);

} // namespace yq
