/*
 * Cuts, splits, checks and encodes text, and turns an XML answer into plain lines that the cutting
 * functions can take apart. FlattenResponseXml cleans the answer with XmlAnswerText and reads it
 * in one pass; FlattenResponseXmlText joins the lines with CR LF, so that TextBetween can find a
 * value between its "<name>=" and the line end. EncodeText6 and DecodeText6 are a pair over one
 * alphabet. SplitTextLimited and PumpWait can run events before they return, so other code may run
 * in the middle of a call.
 */
#include "store/TextHelpers.h"

#include "store/CaptionPace.h"
#include "store/TextCodec.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QXmlStreamReader>

#include <array>
#include <vector>

namespace yq {

QString TextBetween(const QString &text, const QString &start, const QString &end)
{
    qsizetype from = 0;
    if (!start.isEmpty()) {
        const qsizetype at = text.indexOf(start);
        if (at < 0)
            return {};
        from = at + start.size();
    }
    if (end.isEmpty())
        return text.mid(from);
    const qsizetype to = text.indexOf(end, from);
    // Covers both a missing end (-1) and an end right after start, so a caller cannot tell an
    // empty value from an absent one.
    if (to <= from)
        return {};
    return text.mid(from, to - from);
}

QStringList SplitText(const QString &text, QChar separator)
{
    return text.split(separator, Qt::KeepEmptyParts);
}

QStringList SplitTextLimited(const QString &text, const QString &separator, int limit)
{
    if (separator.isEmpty())
        return {text};
    QStringList pieces;
    PassPump pump(false);
    qsizetype from = 0;
    int splits = 0;
    // "a,b,c" split at "," with limit 1 gives "a" and "b,c"; a limit of 0 or less splits
    // everywhere.
    while (limit <= 0 || splits < limit) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0)
            break;
        // Events may run here while text is held by reference, so their handlers must not change
        // the caller's string.
        pump();
        pieces.append(text.mid(from, at - from));
        from = at + separator.size();
        ++splits;
    }
    pieces.append(text.mid(from));
    return pieces;
}

int CountOccurrences(const QString &sub, const QString &text)
{
    if (sub.isEmpty())
        return 0;
    int count = 0;
    // Moving on by one character, not by the length of sub, counts overlaps: "aa" occurs 3 times
    // in "aaaa".
    for (qsizetype at = text.indexOf(sub); at >= 0; at = text.indexOf(sub, at + 1))
        ++count;
    return count;
}

int NthCharPosition(int n, QChar c, const QString &text)
{
    if (n < 1)
        return 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // n goes down only on a match: for the second "a" in "banana" it reaches 0 at index 3,
        // which gives 4.
        if (text.at(i) == c && --n == 0)
            return int(i + 1);
    }
    return 0;
}

bool IsDecimalText(const QString &text)
{
    if (text.isEmpty())
        return false;
    int dots = 0;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('.'))
            ++dots;
        else if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    }
    if (dots > 1 || text.startsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('.')))
        return false;
    // A price like ‹00.5› is a typing slip; zeros inside the integer part
    // (‹100.5›) are not.
    if (dots == 1 && text.startsWith(QLatin1String("00")))
        return false;
    return true;
}

QString UrlEncodeForm(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = EncodeAnsi(text);
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char raw : bytes) {
        // Unsigned, because a byte of 0x80 or more in a signed char would give a negative index
        // into hex. The bytes D6 D0 become "%D6%D0".
        const auto b = static_cast<unsigned char>(raw);
        const bool kept = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '!'
                          || b == '$' || b == '\'' || b == '(' || b == ')' || b == '*' || b == '-' || b == '.'
                          || b == '@' || b == '_';
        if (kept) {
            out += QLatin1Char(char(b));
        } else if (b == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 15]);
        }
    }
    return out;
}

void PumpWait(int milliseconds)
{
    if (milliseconds <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    // A local loop sleeps between events instead of spinning.
    QEventLoop loop;
    // exec() returns only once quit() runs, so a handler that takes long can stretch the wait past
    // the time asked for.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

namespace {

QString separatorLine(const QString &name)
{
    return name + QString(54, QLatin1Char('-'));
}

bool writesNothing(QStringView name)
{
    return name == u"CharData" || name == u"items_list_get_response" || name == u"items" || name == u"list"
           || name == u"skus";
}

} // namespace

QString FlattenSeparator(const QString &elementName)
{
    return separatorLine(elementName);
}

QStringList FlattenResponseXml(const QString &xml, QString *error)
{
    // Streaming: an element's line is written when it opens and its own text
    // appended to that line as it arrives, so the lines keep document order.
    struct Open {
        qsizetype line; // -1 when the element writes no value line
        bool hasChildren;
    };
    QStringList lines;
    std::vector<Open> open;
    QXmlStreamReader reader(XmlAnswerText(xml));
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (!open.empty() && !open.back().hasChildren) {
                open.back().hasChildren = true;
                // Indentation before the first child is not the parent's text.
                const qsizetype parent = open.back().line;
                // For a parent "a" with a line break and spaces before its child, "<a>=" has
                // already taken in that blank text and is cut back to "<a>=". Text that is not
                // blank stays.
                if (parent >= 0) {
                    QString &line = lines[parent];
                    // An element name cannot hold ">", so the first ">=" is the one written when
                    // the line was started.
                    const qsizetype eq = line.indexOf(QLatin1String(">=")) + 2;
                    if (QStringView(line).mid(eq).trimmed().isEmpty())
                        line.truncate(eq);
                }
            }
            const QString name = reader.name().toString();
            qsizetype line = -1;
            if (name == QLatin1String("sku") || name == QLatin1String("item")) {
                lines.append(separatorLine(name));
            } else if (!writesNothing(name)) {
                line = lines.size();
                lines.append(QLatin1Char('<') + name + QLatin1String(">="));
            }
            // Elements without a value line are pushed too, so that each end tag pops its own
            // entry.
            open.push_back({line, false});
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text can come in several pieces, hence the appending. Blank text after a child is
            // layout and is left out, but other text there still joins the parent's line.
            if (!open.empty() && open.back().line >= 0 && !(open.back().hasChildren && reader.isWhitespace()))
                lines[open.back().line] += reader.text();
            break;
        default: break;
        }
    }
    // An error also ends the loop above, so the lines gathered up to then are dropped here.
    if (reader.hasError()) {
        if (error)
            *error = reader.errorString();
        return {};
    }
    if (error)
        error->clear();
    return lines;
}

QString FlattenResponseXmlText(const QString &xml, QString *error)
{
    const QStringList lines = FlattenResponseXml(xml, error);
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

QString EncodeText6(const QByteArray &bytes)
{
    QString out;
    // Four characters for three bytes, rounded up: 1 byte needs 2 characters, 2 bytes need 3.
    out.reserve((bytes.size() * 4 + 2) / 3);
    quint32 bits = 0;
    int count = 0;
    for (const char raw : bytes) {
        // Without the unsigned cast a negative char would set all the higher bits and spoil those
        // still waiting for output.
        bits = (bits << 8) | static_cast<unsigned char>(raw);
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += QLatin1Char(kText6Alphabet[(bits >> count) & 63]);
        }
    }
    // The 2 or 4 bits left over are filled up with zeros on the right. Byte 0x41 gives 010000
    // ("G"), then its last bits 01 become 010000 as well, so the result is "GG".
    if (count > 0)
        out += QLatin1Char(kText6Alphabet[(bits << (6 - count)) & 63]);
    return out;
}

QByteArray DecodeText6(const QString &text)
{
    static const auto index = [] {
        std::array<qint8, 128> table;
        table.fill(-1);
        // Ends at 64 so that the NUL closing the alphabet string gets no entry.
        for (int i = 0; i < 64; ++i)
            table[static_cast<unsigned char>(kText6Alphabet[i])] = qint8(i);
        return table;
    }();
    QByteArray out;
    out.reserve(text.size() * 3 / 4);
    quint32 bits = 0;
    int count = 0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u >= 128 || index[u] < 0)
            break;
        bits = (bits << 6) | quint32(index[u]);
        count += 6;
        // "GG" makes 12 bits: the upper 8 are 0x41 again, and the 4 fill bits below them are not
        // output.
        if (count >= 8) {
            count -= 8;
            out += char((bits >> count) & 0xFF);
        }
    }
    return out;
}

// XmlAnswerText lives in XmlAnswerText.cpp.

} // namespace yq
