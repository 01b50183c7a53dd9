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
class FileError : public std::runtime_error
{
public:
    explicit FileError(const QString &message);
    QString text() const { return QString::fromUtf8(what()); }
};

// Unpaired surrogates are written as "?".
QByteArray EncodeAnsi(const QString &text);
// Bytes that are no GB18030 sequence become U+FFFD, one per byte.
QString DecodeAnsi(const QByteArray &bytes);

// What a file's bytes are, for reading it: plain ASCII, or well-formed UTF-8
// holding at least one character of three or four bytes (as every Chinese
// character is; GBK text almost never is such UTF-8), or anything else (read
// as GB18030, also UTF-8 made of two-byte characters only, which short GBK
// texts can form by chance).
enum class FileTextKind { Ascii, Utf8, Ansi };
FileTextKind DetectFileText(const QByteArray &bytes);
// The same judgement over a file read in pieces that end at line breaks (no
// UTF-8 sequence spans a line break).
class FileTextDetector
{
public:
    void add(const QByteArray &piece);
    FileTextKind kind() const;

private:
    bool m_valid = true;
    bool m_ascii = true;
    bool m_wide = false; // a sequence of three or four bytes (every CJK character)
};
// A file's text: a UTF-8 byte order mark, or DetectFileText's Utf8, means
// UTF-8; otherwise GB18030. A leading byte order mark is dropped.
QString DecodeFileText(const QByteArray &bytes);

// The lines of a text file (decoded by DecodeFileText), split at LF with a CR
// before it dropped; a final line break gives no extra empty line. Throws
// FileError when the file cannot be read.
QStringList ReadAnsiLines(const QString &path);
// Writes the lines as GB18030, each ended by CR LF, replacing an existing file
// (through a temporary file, so a failed write leaves the old one whole).
// Throws FileError when the file cannot be written.
void WriteAnsiLines(const QString &path, const QStringList &lines);

} // namespace yq
