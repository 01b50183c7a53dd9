#pragma once

// The ANSI code page of the program's files: GB18030 through iconv. Reading
// GB18030 accepts every GBK file; writing it gives GBK's bytes for every GBK
// character and keeps characters outside GBK (as four-byte sequences).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace yq {

// A file could not be read or written; text() is the message to show.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString &message);
    QString text() const { return QString::fromUtf8(what()); }
};

// Unpaired surrogates are written as "?".
QByteArray EncodeAnsi(const QString &text);
// Bytes that are no GB18030 sequence become U+FFFD, one per byte.
QString DecodeAnsi(const QByteArray &bytes);

// The lines of a GB18030 (or GBK) file, split at LF with a CR before it
// dropped; a final line break gives no extra empty line. A file starting with
// the UTF-8 byte order mark is read as UTF-8. Throws FileError when the file
// cannot be read.
QStringList ReadAnsiLines(const QString &path);
// Writes the lines as GB18030, each ended by CR LF, replacing an existing file
// (through a temporary file, so a failed write leaves the old one whole).
// Throws FileError when the file cannot be written.
void WriteAnsiLines(const QString &path, const QStringList &lines);

} // namespace yq
