/*
 * Three entry points turn a path, a byte array or an open device into version text, and all of
 * them meet in versionNoteText. It has Elf decode the file header first, which fixes word size,
 * byte order and table positions, and then look for the note in the sections and after them in the
 * segments. Offsets and counts come from the file itself, so reads go through at(), which clips to
 * the device size, and the lengths that come back are checked before decoding. A failure at any
 * point ends as the text "0".
 */
#include "updater/ElfVersionNote.h"

#include <QBuffer>
#include <QFile>
#include <QStringList>

#include <optional>

namespace yq::updater {

namespace {

constexpr quint32 kSectionTypeNote = 7; // SHT_NOTE
constexpr quint32 kSegmentTypeNote = 4; // PT_NOTE
constexpr quint32 kNoteType = 1;
const QByteArray kOwner("Yunque", 7); // with its terminating NUL, as namesz counts it
// A version note area is tiny; anything this large is damage.
constexpr quint64 kMaxArea = 1 << 20;

class Elf
{
public:
    explicit Elf(QIODevice &device)
        : m_dev(device)
        , m_size(quint64(device.size()))
    {
    }

    // Must succeed before version() is called: the members it fills decide where and how later
    // fields are read.
    bool header()
    {
        const QByteArray id = at(0, 16);
        if (id.size() != 16
            || !id.startsWith("\x7f"
                              "ELF"))
            return false;
        // Class byte 1 means 32-bit and 2 means 64-bit; data byte 1 means little-endian and 2
        // big-endian.
        if ((id[4] != 1 && id[4] != 2) || (id[5] != 1 && id[5] != 2))
            return false;
        m_wide = id[4] == 2;
        m_bigEndian = id[5] == 2;
        const QByteArray h = at(0, m_wide ? 64 : 52);
        if (h.size() != (m_wide ? 64 : 52))
            return false;
        m_phOff = m_wide ? u64(h, 32) : u32(h, 28);
        m_shOff = m_wide ? u64(h, 40) : u32(h, 32);
        // Four 16-bit fields in a row: in a 64-bit file the segment entry size is at 54 and its
        // count at 56, the section entry size at 58 and its count at 60.
        const int tail = m_wide ? 54 : 42; // e_phentsize onwards
        m_phSize = u16(h, tail);
        m_phCount = u16(h, tail + 2);
        m_shSize = u16(h, tail + 4);
        m_shCount = u16(h, tail + 6);
        return true;
    }

    std::optional<QString> version()
    {
        // Sections first (they name the note exactly), then segments for stripped files.
        const quint32 shNeed = m_wide ? 64 : 40;
        // Entries smaller than the fields read here rule the table out; larger ones work, because
        // the stride is the file's own entry size.
        if (m_shOff && m_shSize >= shNeed) {
            for (quint32 i = 0; i < m_shCount; ++i) {
                const QByteArray s = at(m_shOff + quint64(i) * m_shSize, shNeed);
                // A short read means the table runs past the end of the file. Later entries lie
                // further out still, so the segments get their turn.
                if (quint32(s.size()) != shNeed)
                    break;
                if (u32(s, 4) != kSectionTypeNote)
                    continue;
                if (auto v = inArea(m_wide ? u64(s, 24) : u32(s, 16), m_wide ? u64(s, 32) : u32(s, 20)))
                    return v;
            }
        }
        const quint32 phNeed = m_wide ? 56 : 32;
        if (m_phOff && m_phSize >= phNeed) {
            for (quint32 i = 0; i < m_phCount; ++i) {
                const QByteArray p = at(m_phOff + quint64(i) * m_phSize, phNeed);
                if (quint32(p.size()) != phNeed)
                    break;
                if (u32(p, 0) != kSegmentTypeNote)
                    continue;
                // Offset and size in the file, not in memory. The 64-bit layout puts the flags in
                // second place, so the offset moves from 4 to 8.
                if (auto v = inArea(m_wide ? u64(p, 8) : u32(p, 4), m_wide ? u64(p, 32) : u32(p, 16)))
                    return v;
            }
        }
        return std::nullopt;
    }

private:
    // Each note: namesz, descsz, type, then the name and the description, each padded to 4.
    std::optional<QString> inArea(quint64 offset, quint64 size)
    {
        if (size > kMaxArea)
            return std::nullopt;
        const QByteArray area = at(offset, size);
        quint64 pos = 0;
        while (pos + 12 <= quint64(area.size())) {
            const quint64 nameSize = u32(area, int(pos));
            const quint64 descSize = u32(area, int(pos + 4));
            const quint32 type = u32(area, int(pos + 8));
            const quint64 nameAt = pos + 12;
            // Rounds up to a multiple of 4: the 7-byte owner takes 8, so its description starts 20
            // bytes into the note. The 64-bit sums keep a huge length from wrapping to a small
            // one.
            const quint64 descAt = nameAt + ((nameSize + 3) & ~quint64(3));
            const quint64 next = descAt + ((descSize + 3) & ~quint64(3));
            // Once next fits in the area, the name and description lie inside it too, so the reads
            // below stay in bounds.
            if (next > quint64(area.size()))
                break;
            if (type == kNoteType && descSize >= 16 && area.mid(qsizetype(nameAt), qsizetype(nameSize)) == kOwner) {
                QStringList parts;
                for (int i = 0; i < 4; ++i)
                    parts << QString::number(u32(area, int(descAt) + 4 * i));
                return parts.join(QLatin1Char('.'));
            }
            // Advances by at least the 12 header bytes, so the loop ends even if both lengths are
            // zero.
            pos = next;
        }
        return std::nullopt;
    }

    QByteArray at(quint64 offset, quint64 length)
    {
        // Rejecting offsets at or past the end first keeps m_size - offset below from wrapping.
        if (offset >= m_size || length == 0 || !m_dev.seek(qint64(offset)))
            return {};
        return m_dev.read(qint64(qMin(length, m_size - offset)));
    }

    quint16 u16(const QByteArray &b, int i) const
    {
        const auto *p = reinterpret_cast<const uchar *>(b.constData() + i);
        return m_bigEndian ? quint16(p[0] << 8 | p[1]) : quint16(p[1] << 8 | p[0]);
    }
    quint32 u32(const QByteArray &b, int i) const
    {
        const auto *p = reinterpret_cast<const uchar *>(b.constData() + i);
        // Each byte is widened before the shift, since a uchar promotes to a signed int that a
        // high byte shifted by 24 would overflow.
        return m_bigEndian ? quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]
                           : quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
    }
    quint64 u64(const QByteArray &b, int i) const
    {
        const quint64 first = u32(b, i), second = u32(b, i + 4);
        return m_bigEndian ? first << 32 | second : second << 32 | first;
    }

    QIODevice &m_dev;
    quint64 m_size;
    bool m_wide = false;
    bool m_bigEndian = false;
    quint64 m_phOff = 0, m_shOff = 0;
    quint32 m_phSize = 0, m_phCount = 0, m_shSize = 0, m_shCount = 0;
};

} // namespace

QString versionNoteText(QIODevice &device)
{
    Elf elf(device);
    if (!elf.header())
        return QStringLiteral("0");
    return elf.version().value_or(QStringLiteral("0"));
}

QString versionNoteTextOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return versionNoteText(buffer);
}

QString versionNoteTextOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("0");
    return versionNoteText(file);
}

} // namespace yq::updater
