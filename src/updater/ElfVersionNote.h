#pragma once

// Reads the version an installed Yunque carries, without running it: the ELF
// note in section .note.yunque.version (owner "Yunque", type 1, four 32-bit
// numbers major.minor.release.build), found through the section headers or,
// in a stripped file, the note segments. The updater keeps its own reader so
// that it depends on nothing of Yunque's.

#include <QByteArray>
#include <QString>

class QIODevice;

namespace yq::updater {

// "major.minor.release.build", or "0" when the data is no ELF file, is
// damaged or carries no version note.
QString versionNoteText(QIODevice &elf);
QString versionNoteTextOf(const QByteArray &elf);
// "0" also when the file is missing or unreadable.
QString versionNoteTextOfFile(const QString &path);

} // namespace yq::updater
