/*
 * Finds a program's version in a note inside its ELF file and gives it as four numbers joined by
 * dots, or "0" when there is none to be had. ElfReader first reads the file header, which settles
 * word size, byte order and where the tables lie, then hands each note area to a callback until
 * one returns a value. FileVersionOf supplies that callback, which walks the notes of an area and
 * compares owner and type. FileVersionText applies this to the running program and keeps the
 * answer.
 */
#include "store/Version.h"

#include <QCoreApplication>
#include <QFile>

#include <cstring>
#include <optional>

namespace yq {

namespace {

constexpr quint32 kShtNote = 7;
constexpr quint32 kPtNote = 4;
// Notes are small; a larger note area is damage, not something to read.
constexpr quint64 kMaxNoteArea = 1 << 20;

// Reads the header tables of an ELF file of either class and byte order,
// checking every offset against the file size.
class ElfReader
{
public:
    explicit ElfReader(QFile &file)
        : m_file(file)
        , m_size(quint64(file.size()))
    {
    }

    // Must succeed before forEachNoteArea is called: the number readers depend on the byte order
    // found here, and the table positions are zero until then.
    bool readHeader()
    {
        const QByteArray ident = bytes(0, 16);
        // The literal is in two parts because "E" is a hex digit and would otherwise be read as
        // part of the \x7f escape.
        if (ident.size() != 16
            || !ident.startsWith("\x7f"
                                 "ELF"))
            return false;
        m_64 = ident.at(4) == 2;
        m_big = ident.at(5) == 2;
        // Byte 4 is 1 for 32-bit and 2 for 64-bit files, byte 5 is 1 for little and 2 for big
        // endian; other values are refused before the layout is relied on.
        if ((ident.at(4) != 1 && ident.at(4) != 2) || (ident.at(5) != 1 && ident.at(5) != 2))
            return false;
        const QByteArray h = bytes(0, m_64 ? 64 : 52);
        if (h.size() != (m_64 ? 64 : 52))
            return false;
        if (m_64) {
            m_phoff = u64(h, 32);
            m_shoff = u64(h, 40);
            m_phentsize = u16(h, 54);
            m_phnum = u16(h, 56);
            m_shentsize = u16(h, 58);
            m_shnum = u16(h, 60);
        } else {
            m_phoff = u32(h, 28);
            m_shoff = u32(h, 32);
            m_phentsize = u16(h, 42);
            m_phnum = u16(h, 44);
            m_shentsize = u16(h, 46);
            m_shnum = u16(h, 48);
        }
        return true;
    }

    // Offsets and sizes of the note areas: SHT_NOTE sections, else PT_NOTE segments.
    template<typename F> std::optional<QString> forEachNoteArea(F &&visit)
    {
        const quint32 shMin = m_64 ? 64 : 40;
        // Entries are stepped over by the size the file states but read only up to the fields
        // known here, so longer entries work, while a table of shorter ones is skipped.
        if (m_shoff && m_shentsize >= shMin) {
            for (quint32 i = 0; i < m_shnum; ++i) {
                const QByteArray s = bytes(m_shoff + quint64(i) * m_shentsize, shMin);
                if (quint32(s.size()) != shMin)
                    break;
                if (u32(s, 4) != kShtNote)
                    continue;
                const quint64 off = m_64 ? u64(s, 24) : u32(s, 16);
                const quint64 size = m_64 ? u64(s, 32) : u32(s, 20);
                // An empty result means "go on", so the segments below are also tried when there
                // were note sections but none held the wanted note.
                if (auto found = visit(off, size))
                    return found;
            }
        }
        const quint32 phMin = m_64 ? 56 : 32;
        // The program headers still lead to the notes in a file whose section table has been
        // stripped.
        if (m_phoff && m_phentsize >= phMin) {
            for (quint32 i = 0; i < m_phnum; ++i) {
                const QByteArray p = bytes(m_phoff + quint64(i) * m_phentsize, phMin);
                if (quint32(p.size()) != phMin)
                    break;
                if (u32(p, 0) != kPtNote)
                    continue;
                const quint64 off = m_64 ? u64(p, 8) : u32(p, 4);
                const quint64 size = m_64 ? u64(p, 32) : u32(p, 16);
                if (auto found = visit(off, size))
                    return found;
            }
        }
        return std::nullopt;
    }

    // The bytes at [offset, offset + length), or fewer when the file ends.
    QByteArray bytes(quint64 offset, quint64 length)
    {
        if (offset >= m_size || length == 0)
            return {};
        // Comparing with what is left of the file avoids the sum offset + length, which could
        // overflow. In a 100-byte file, 16 bytes at 90 give 10, and callers notice by the size.
        length = qMin(length, m_size - offset);
        if (!m_file.seek(qint64(offset)))
            return {};
        return m_file.read(qint64(length));
    }

    // These readers do not check bounds: the caller makes sure that the whole number lies inside
    // b. Going byte by byte, they need no alignment and do not depend on the host's byte order.
    quint16 u16(const QByteArray &b, int at) const
    {
        const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
        return m_big ? quint16(p[0] << 8 | p[1]) : quint16(p[1] << 8 | p[0]);
    }
    quint32 u32(const QByteArray &b, int at) const
    {
        const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
        // Widened before shifting, since a byte of 0x80 or more moved up 24 places would not fit a
        // signed int.
        return m_big ? quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]
                     : quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
    }
    quint64 u64(const QByteArray &b, int at) const
    {
        const quint64 a = u32(b, at), c = u32(b, at + 4);
        // The half that comes first in the file is the high one in big-endian files and the low
        // one otherwise.
        return m_big ? a << 32 | c : c << 32 | a;
    }

private:
    // Held by reference: the file must stay open for as long as the reader is used.
    QFile &m_file;
    quint64 m_size;
    bool m_64 = false;
    bool m_big = false;
    quint64 m_phoff = 0, m_shoff = 0;
    quint32 m_phentsize = 0, m_phnum = 0, m_shentsize = 0, m_shnum = 0;
};

} // namespace

QString FileVersionOf(const QString &path)
{
    const QString none = QStringLiteral("0");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return none;
    ElfReader elf(file);
    if (!elf.readHeader())
        return none;

    const QByteArray owner(kVersionNoteOwner, sizeof kVersionNoteOwner); // with its NUL
    const auto found = elf.forEachNoteArea([&](quint64 offset, quint64 size) -> std::optional<QString> {
        if (size > kMaxNoteArea)
            return std::nullopt;
        const QByteArray area = elf.bytes(offset, size);
        // Each note: namesz, descsz, type, then name and desc, each padded to 4.
        qsizetype at = 0;
        while (at + 12 <= area.size()) {
            const quint64 namesz = elf.u32(area, int(at));
            const quint64 descsz = elf.u32(area, int(at + 4));
            const quint32 type = elf.u32(area, int(at + 8));
            // With namesz 5 and descsz 16 at position 0, the name starts at 12, desc at 20 and the
            // next note at 36. In 64 bits the sums of these 32-bit lengths cannot wrap.
            const quint64 nameAt = quint64(at) + 12;
            const quint64 descAt = nameAt + ((namesz + 3) & ~quint64(3));
            const quint64 next = descAt + ((descsz + 3) & ~quint64(3));
            if (next > quint64(area.size()))
                break;
            // The check of next above keeps the name within the area, and descsz of at least 16
            // leaves room for the four numbers read below.
            if (type == kVersionNoteType && namesz == quint64(owner.size()) && descsz >= 16
                && std::memcmp(area.constData() + nameAt, owner.constData(), size_t(namesz)) == 0) {
                QStringList parts;
                for (int i = 0; i < 4; ++i)
                    parts << QString::number(elf.u32(area, int(descAt) + 4 * i));
                return parts.join(QLatin1Char('.'));
            }
            at = qsizetype(next);
        }
        return std::nullopt;
    });
    return found.value_or(none);
}

QString FileVersionText()
{
    // Worked out on the first call and kept for the rest of the run, even when it is "0".
    static const QString version = [] {
        const QString self = FileVersionOf(QStringLiteral("/proc/self/exe"));
        // applicationFilePath() needs an application object, so without one the first answer
        // stands.
        if (self != QLatin1String("0") || !QCoreApplication::instance())
            return self;
        return FileVersionOf(QCoreApplication::applicationFilePath());
    }();
    return version;
}

} // namespace yq
