/*
 * Serves a version text, an executable and its Ed25519 signature from memory, and can stamp a new
 * version into an ELF file before serving it. Publishing a build reads the version note, raises or
 * replaces the number in a copy, then signs exactly the bytes that will be served. Three handlers
 * registered at construction look at the stored bytes and flags on each request, so later changes
 * need no new registration. The key pair in use when something is signed decides which public key
 * accepts it.
 */
#include "UpdaterPages.h"

#include "Marketplace.h"

#include <QList>
#include <QRandomGenerator>
#include <QStringList>

#include <utility>

#include <nettle/eddsa.h>

namespace yq::sandbox {

namespace {

PageAnswer found(const QByteArray &body, const QByteArray &contentType)
{
    PageAnswer a;
    a.contentType = contentType;
    a.body = body;
    return a;
}

PageAnswer notFound()
{
    PageAnswer a;
    a.status = 404;
    a.body = "<html><body><h1>404 Not Found</h1></body></html>";
    return a;
}

// The pointer is good only while the array lives and stays unchanged.
const uint8_t *bytes(const QByteArray &b)
{
    return reinterpret_cast<const uint8_t *>(b.constData());
}

// The private half of kTestPublicKeyHex (see the header: a test key, public).
constexpr const char *kTestPrivateKeyHex = "8a9a663e5a0fcd1fae5452a81ca7988cacf02c4205b680593fa17634f5b26f62";

constexpr quint32 kVersionNoteType = 1;
constexpr int kVersionNumbers = 4;

// The file offsets of the numbers of every Yunque version note, found in the
// note sections and, for files without section headers, the note segments.
// Either byte order, either class; offsets and sizes are checked against the
// file, so a damaged file yields nothing rather than a bad read.
QList<qsizetype> versionNoteOffsets(const QByteArray &elf)
{
    // 52 bytes is the size of the 32-bit ELF header, the smaller of the two. The literal is split
    // because E is a hex digit and would otherwise be read as part of the \x7f escape.
    if (elf.size() < 52
        || !elf.startsWith("\x7f"
                           "ELF"))
        return {};
    const bool is64 = elf.at(4) == 2;
    const bool big = elf.at(5) == 2;
    bool ok = true;
    // Reads an unsigned number in the file's byte order. A range outside the file returns 0 and
    // clears ok, which stays cleared, so callers may read several fields and test once. The size
    // is compared with what is left after the offset because adding the two could overflow.
    // Little-endian bytes 34 12 are taken from the back and give 0x1234.
    const auto number = [&](quint64 at, int size) -> quint64 {
        if (at > quint64(elf.size()) || quint64(size) > quint64(elf.size()) - at) {
            ok = false;
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < size; ++i) {
            const quint64 byte = quint8(elf.at(qsizetype(at) + (big ? i : size - 1 - i)));
            v = (v << 8) | byte;
        }
        return v;
    };
    const int word = is64 ? 8 : 4;
    const quint64 phoff = number(is64 ? 32 : 28, word);
    const quint64 shoff = number(is64 ? 40 : 32, word);
    const quint64 phentsize = number(is64 ? 54 : 42, 2);
    const quint64 phnum = number(is64 ? 56 : 44, 2);
    const quint64 shentsize = number(is64 ? 58 : 46, 2);
    const quint64 shnum = number(is64 ? 60 : 48, 2);
    if (!ok)
        return {};

    // Sections and segments often describe the same note, so an area may be listed twice; the
    // search below drops repeated offsets.
    QList<std::pair<quint64, quint64>> areas; // offset, size
    // An offset of 0 means the file has no such table.
    for (quint64 i = 0; shoff && i < shnum; ++i) {
        const quint64 at = shoff + i * shentsize;
        if (number(at + 4, 4) == 7) // SHT_NOTE
            areas.append({number(at + (is64 ? 24 : 16), word), number(at + (is64 ? 32 : 20), word)});
    }
    for (quint64 i = 0; phoff && i < phnum; ++i) {
        const quint64 at = phoff + i * phentsize;
        if (number(at, 4) == 4) // PT_NOTE
            areas.append({number(at + (is64 ? 8 : 4), word), number(at + (is64 ? 32 : 16), word)});
    }
    if (!ok)
        return {};

    // Names and descriptions are padded to four bytes, so a 7-byte name takes up 8.
    const auto align4 = [](quint64 n) { return (n + 3) & ~quint64(3); };
    QList<qsizetype> offsets;
    for (const auto &[offset, size] : areas) {
        // Skips just this area; the others are still searched.
        if (offset > quint64(elf.size()) || size > quint64(elf.size()) - offset)
            continue;
        const quint64 end = offset + size;
        quint64 at = offset;
        // A note starts with three 4-byte fields. For a version note at offset 100 the name starts
        // at 112, the numbers at 120 and the next note at 136. Each round moves on by at least 12
        // bytes, so the loop ends.
        while (at + 12 <= end) {
            const quint64 nameSize = number(at, 4);
            const quint64 descSize = number(at + 4, 4);
            const quint64 type = number(at + 8, 4);
            const quint64 desc = at + 12 + align4(nameSize);
            // A size that runs past the area makes the position of the next note unknown, so the
            // rest of the area is given up.
            if (nameSize > size || descSize > size || desc + descSize > end)
                break;
            // The length 7 counts the terminating zero byte of the name.
            if (nameSize == 7 && type == kVersionNoteType && descSize == 4 * kVersionNumbers
                && elf.mid(qsizetype(at + 12), 7) == QByteArray("Yunque", 7) && !offsets.contains(qsizetype(desc)))
                offsets << qsizetype(desc);
            at = desc + align4(descSize);
        }
    }
    return ok ? offsets : QList<qsizetype>();
}

// Reads byte 5 without a length check, so call it only after versionNoteOffsets() has found a
// note.
bool bigEndian(const QByteArray &elf)
{
    return elf.at(5) == 2;
}

} // namespace

UpdaterPages::UpdaterPages(Marketplace &marketplace)
    : QObject(&marketplace)
    , m_privateKey(ED25519_KEY_SIZE, Qt::Uninitialized)
    , m_publicKey(ED25519_KEY_SIZE, Qt::Uninitialized)
{
    setObjectName(QStringLiteral("UpdaterPages"));
    // fillRange() counts 32-bit words, hence the division by 4. The public key is computed from
    // these bytes and must come after them.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(m_privateKey.data()), ED25519_KEY_SIZE / 4);
    ed25519_sha512_public_key(reinterpret_cast<uint8_t *>(m_publicKey.data()), bytes(m_privateKey));

    // The flag, not the length of the text, decides between an answer and 404, so an empty version
    // text can be served too.
    marketplace.setPageHandler(QLatin1String(kVersionPath), [this](const ReceivedRequest &) {
        return m_hasVersion ? found(m_version, "text/html") : notFound();
    });
    marketplace.setPageHandler(QLatin1String(kExecutablePath), [this](const ReceivedRequest &) {
        return m_hasExecutable ? found(m_executable, "application/octet-stream") : notFound();
    });
    marketplace.setPageHandler(QLatin1String(kSignaturePath), [this](const ReceivedRequest &) {
        return m_hasSignature ? found(m_signature, "application/octet-stream") : notFound();
    });
}

// Replaces both halves together, since sign() needs a matching pair. A signature already stored is
// not renewed, so call this before publishing.
void UpdaterPages::useTestKey()
{
    m_privateKey = QByteArray::fromHex(kTestPrivateKeyHex);
    m_publicKey = QByteArray::fromHex(kTestPublicKeyHex);
}

QString UpdaterPages::versionOf(const QByteArray &executable)
{
    const QList<qsizetype> offsets = versionNoteOffsets(executable);
    if (offsets.isEmpty())
        return QStringLiteral("0");
    QStringList parts;
    // Reads the first note only. Little-endian bytes 02 01 00 00 give 2 + 256 = 258.
    for (int i = 0; i < kVersionNumbers; ++i) {
        quint32 v = 0;
        for (int b = 0; b < 4; ++b) {
            const int shift = bigEndian(executable) ? 8 * (3 - b) : 8 * b;
            v |= quint32(quint8(executable.at(offsets.first() + 4 * i + b))) << shift;
        }
        parts << QString::number(v);
    }
    return parts.join(QLatin1Char('.'));
}

QByteArray UpdaterPages::withVersion(const QByteArray &executable, const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() != kVersionNumbers)
        return {};
    QList<quint32> numbers;
    // toUInt() refuses empty parts, negative numbers and values above 4294967295, so "1.0..2"
    // gives an empty result.
    for (const QString &part : parts) {
        bool ok = false;
        numbers << part.toUInt(&ok);
        if (!ok)
            return {};
    }
    const QList<qsizetype> offsets = versionNoteOffsets(executable);
    if (offsets.isEmpty())
        return {};
    QByteArray copy = executable;
    // Each note found is rewritten, so no copy keeps the old number. The bytes are overwritten in
    // place and the length stays the same, which leaves the offsets in the file valid.
    for (qsizetype at : offsets) {
        for (int i = 0; i < kVersionNumbers; ++i) {
            for (int b = 0; b < 4; ++b) {
                const int shift = bigEndian(executable) ? 8 * (3 - b) : 8 * b;
                copy[at + 4 * i + b] = char(numbers[i] >> shift);
            }
        }
    }
    return copy;
}

QString UpdaterPages::publishBuild(const QByteArray &executable, const QString &version)
{
    QString next = version;
    if (next.isEmpty()) {
        QStringList parts = versionOf(executable).split(QLatin1Char('.'));
        if (parts.size() != kVersionNumbers)
            return {};
        parts.last() = QString::number(parts.last().toUInt() + 1);
        next = parts.join(QLatin1Char('.'));
    }
    // Also checks a version passed by the caller. It runs before publish(), so a failure leaves
    // what was published earlier untouched.
    const QByteArray build = withVersion(executable, next);
    if (build.isEmpty())
        return {};
    publish(next.toLatin1(), build);
    return next;
}

UpdaterPages &UpdaterPages::of(Marketplace &marketplace)
{
    return *marketplace.findChild<UpdaterPages *>(QStringLiteral("UpdaterPages"), Qt::FindDirectChildrenOnly);
}

// The signature covers the data alone, not the version text, so changing that text leaves it
// valid.
QByteArray UpdaterPages::sign(const QByteArray &data) const
{
    QByteArray signature(ED25519_SIGNATURE_SIZE, Qt::Uninitialized);
    ed25519_sha512_sign(bytes(m_publicKey), bytes(m_privateKey), size_t(data.size()), bytes(data),
                        reinterpret_cast<uint8_t *>(signature.data()));
    return signature;
}

// Stores a fresh signature each time, replacing one set by hand and undoing removeSignature().
// Call setSignature() or removeSignature() afterwards to serve a wrong signature or none.
void UpdaterPages::publish(const QByteArray &versionText, const QByteArray &executable)
{
    setVersionText(versionText);
    m_executable = executable;
    m_hasExecutable = true;
    setSignature(sign(executable));
}

} // namespace yq::sandbox
