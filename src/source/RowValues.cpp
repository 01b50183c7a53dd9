/*
 * Turns texts of an answer into numbers and renders a statement for an error report. Both number
 * readers try plainNumber first, which checks a text and copies it to a stack buffer for
 * from_chars; what it declines goes to Qt's conversion, whose refusal becomes a RowFailure. No
 * state is kept between calls.
 */
#include "source/RowValues.h"

#include "store/Database.h"

#include <sqlite3.h>

#include <charconv>

namespace yq {

namespace {

// Up to 15 ASCII digits with an optional "-" and, in `fraction`, an optional
// ".digits": every such text has one nearest double, which from_chars finds
// as Qt's own conversion does, without building a Latin-1 copy first.
bool plainNumber(QStringView value, bool fraction, char (&ascii)[40], qsizetype *size)
{
    const qsizetype n = value.size();
    if (n == 0 || n >= qsizetype(sizeof ascii))
        return false;
    qsizetype digits = 0, point = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = value[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ++digits;
        } else if (c == u'-' && i == 0) {
        } else if (c == u'.' && fraction && point < 0 && digits > 0) {
            point = i;
        } else {
            return false;
        }
        ascii[i] = char(c);
    }
    // Declines "-", "12." and 16 digits or more. Up to 15 digits fit a qint64 too, so from_chars
    // cannot overflow in IntegerOf.
    if (digits == 0 || digits > 15 || point == n - 1)
        return false;
    *size = n;
    return true;
}

} // namespace

qint64 IntegerOf(QStringView value, const char *what, QStringView numIid)
{
    char ascii[40];
    qsizetype size = 0;
    if (plainNumber(value, false, ascii, &size)) {
        qint64 n = 0;
        std::from_chars(ascii, ascii + size, n);
        return n;
    }
    bool ok = false;
    // Reached by texts such as " 12 " or "+5"; an empty one fails here too.
    const qint64 n = value.trimmed().toLongLong(&ok);
    if (!ok)
        throw RowFailure(QStringLiteral("'%1' is not a valid integer value (%2, num_iid %3)")
                             .arg(value, QLatin1String(what), numIid));
    return n;
}

double MoneyOf(QStringView value, const char *what, QStringView numIid)
{
    char ascii[40];
    qsizetype size = 0;
    if (plainNumber(value, true, ascii, &size)) {
        double n = 0;
        std::from_chars(ascii, ascii + size, n);
        return n;
    }
    bool ok = false;
    const double n = value.trimmed().toDouble(&ok);
    if (!ok)
        throw RowFailure(QStringLiteral("'%1' is not a valid floating point value (%2, num_iid %3)")
                             .arg(value, QLatin1String(what), numIid));
    return n;
}

QString StatementText(const Statement &st, bool expanded)
{
    // The expanded text is a buffer the caller must free, and null when memory runs out; the plain
    // text, owned by the statement, then stands in.
    char *sql = expanded ? sqlite3_expanded_sql(st.handle()) : nullptr;
    const QString text = sql ? QString::fromUtf8(sql) : QString::fromUtf8(sqlite3_sql(st.handle()));
    sqlite3_free(sql);
    return text;
}

} // namespace yq
