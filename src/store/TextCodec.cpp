#include "store/TextCodec.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <iconv.h>

namespace yq {

FileError::FileError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

namespace {

// QString holds UTF-16 in host order; iconv needs the order spelled out.
constexpr const char *kUtf16 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-16LE" : "UTF-16BE";
constexpr const char *kAnsi = "GB18030";

class Iconv
{
public:
    Iconv(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Iconv() { iconv_close(m_cd); }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    // One conversion step; returns errno (0 when all input was converted).
    int step(char *&in, size_t &inLeft, char *&out, size_t &outLeft)
    {
        if (iconv(m_cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1))
            return errno;
        return 0;
    }
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

} // namespace

QByteArray EncodeAnsi(const QString &text)
{
    if (text.isEmpty())
        return {};
    Iconv cd(kAnsi, kUtf16);
    // Most text is ASCII or GBK (at most 2 bytes per unit); grow on demand.
    QByteArray out(text.size() * 2 + 16, Qt::Uninitialized);
    char *in = reinterpret_cast<char *>(const_cast<QChar *>(text.constData()));
    size_t inLeft = size_t(text.size()) * 2;
    size_t done = 0;
    while (inLeft > 0) {
        char *dst = out.data() + done;
        size_t outLeft = size_t(out.size()) - done;
        const int err = cd.step(in, inLeft, dst, outLeft);
        done = size_t(dst - out.data());
        if (err == 0)
            break;
        if (err == E2BIG) {
            out.resize(out.size() + qMax<qsizetype>(out.size() / 2, 64));
        } else {
            // EILSEQ/EINVAL: an unpaired surrogate. Write "?" and skip it.
            if (size_t(out.size()) - done < 1)
                out.resize(out.size() + 64);
            out[qsizetype(done++)] = '?';
            const size_t skip = qMin<size_t>(2, inLeft);
            in += skip;
            inLeft -= skip;
            cd.reset();
        }
    }
    out.resize(qsizetype(done));
    return out;
}

QString DecodeAnsi(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    Iconv cd(kUtf16, kAnsi);
    // Every GB18030 byte gives at most one UTF-16 unit (a four-byte sequence
    // at most a surrogate pair), and a bad byte exactly one U+FFFD.
    QString out(bytes.size(), Qt::Uninitialized);
    char *const base = reinterpret_cast<char *>(out.data());
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *dst = base;
    size_t outLeft = size_t(out.size()) * 2;
    while (inLeft > 0) {
        const int err = cd.step(in, inLeft, dst, outLeft);
        if (err == 0)
            break;
        if (err == E2BIG || outLeft < 2) // cannot happen by the bound above
            break;
        // EILSEQ or an incomplete sequence at the end: one replacement per byte.
        const char16_t replacement = 0xFFFD;
        memcpy(dst, &replacement, 2);
        dst += 2;
        outLeft -= 2;
        ++in;
        --inLeft;
        cd.reset();
    }
    out.resize((dst - base) / 2);
    return out;
}

void FileTextDetector::add(const QByteArray &piece)
{
    const auto *p = reinterpret_cast<const unsigned char *>(piece.constData());
    const auto *const end = p + piece.size();
    while (m_valid && p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        m_ascii = false;
        int more = 0;
        // The second byte's range excludes overlong forms, surrogates and
        // code points beyond U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            m_valid = false;
            return;
        }
        if (end - p <= more || p[1] < low || p[1] > high) {
            m_valid = false;
            return;
        }
        for (int i = 2; i <= more; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF) {
                m_valid = false;
                return;
            }
        }
        m_wide = m_wide || more >= 2;
        p += more + 1;
    }
}

FileTextKind FileTextDetector::kind() const
{
    if (!m_valid)
        return FileTextKind::Ansi;
    if (m_ascii)
        return FileTextKind::Ascii;
    // Two-byte sequences alone are what GBK text forms by chance ("12.5元"
    // is D4 AA after the digits); Chinese text in UTF-8 has three-byte ones.
    return m_wide ? FileTextKind::Utf8 : FileTextKind::Ansi;
}

FileTextKind DetectFileText(const QByteArray &bytes)
{
    FileTextDetector detector;
    detector.add(bytes);
    return detector.kind();
}

QString DecodeFileText(const QByteArray &bytes)
{
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    else if (DetectFileText(bytes) != FileTextKind::Ansi)
        text = QString::fromUtf8(bytes);
    else
        text = DecodeAnsi(bytes);
    if (text.startsWith(QChar(0xFEFF))) // GB18030's own byte order mark
        text.remove(0, 1);
    return text;
}

QStringList ReadAnsiLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("无法读取文件 %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("无法读取文件 %1: %2").arg(path, file.errorString()));

    const QString text = DecodeFileText(bytes);
    QStringList lines;
    qsizetype from = 0;
    const qsizetype n = text.size();
    while (from < n) {
        qsizetype lf = text.indexOf(QLatin1Char('\n'), from);
        if (lf < 0)
            lf = n;
        qsizetype end = lf;
        if (end > from && text.at(end - 1) == QLatin1Char('\r'))
            --end;
        lines.append(text.mid(from, end - from));
        from = lf + 1;
    }
    return lines;
}

void WriteAnsiLines(const QString &path, const QStringList &lines)
{
    QString text;
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString &line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    const QByteArray bytes = EncodeAnsi(text);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(QStringLiteral("无法写入文件 %1: %2").arg(path, file.errorString()));
}

} // namespace yq
