/*
 * Builds the SQL text that pairs rows under a key mode, from one table of captions and column
 * names reached by mode number. KeyExpression concatenates the mode's columns, while JoinCondition
 * compares them one by one. The two differ: concatenation has no separator, so "A1" with "2" and
 * "A" with "12" give the same key but do not join.
 */
#include "matching/AssociationKey.h"

namespace yq {

namespace {

struct ModeDef {
    const char *caption;
    const char *columns[4];
    const char *nonEmpty;
};

// A row's position is its KeyMode value, and KeyModeText writes that number out, so reordering
// rows would change what a stored mode means.
const ModeDef kModes[kKeyModeCount] = {
    {"主商家编码+颜色+SKU(尺码)", {"outer_id", "color", "sku", nullptr}, "outer_id"},
    {"SKU商家编码", {"outer_id_sku", nullptr, nullptr, nullptr}, "outer_id_sku"},
    {"主商家编码+颜色+SKU(尺码)+SKU商家编码", {"outer_id", "color", "sku", "outer_id_sku"}, nullptr},
    {"主商家编码+SKU商家编码", {"outer_id", "outer_id_sku", nullptr, nullptr}, nullptr},
    // The caption names colour first; the key has always been built in this order.
    {"主商家编码+颜色+SKU商家编码", {"outer_id", "outer_id_sku", "color", nullptr}, nullptr},
    {"主商家编码+SKU(尺码)", {"outer_id", "sku", nullptr, nullptr}, "outer_id"},
    {"货号+颜色+SKU(尺码)", {"oldcode", "color", "sku", nullptr}, "oldcode"},
    {"货号+颜色", {"oldcode", "color", nullptr, nullptr}, "oldcode"},
    {"货号+SKU(尺码)", {"oldcode", "sku", nullptr, nullptr}, "oldcode"},
    {"主商家编码", {"outer_id", nullptr, nullptr, nullptr}, nullptr},
};

const ModeDef &def(KeyMode mode)
{
    const int index = int(mode);
    return kModes[index >= 0 && index < kKeyModeCount ? index : 0];
}

} // namespace

KeyMode KeyModeFromText(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // " 3 " reads as mode 3; "10", "-1" and an empty text read as mode 0.
    return ok && value >= 0 && value < kKeyModeCount ? KeyMode(value) : KeyMode::OuterColorSku;
}

QString KeyModeText(KeyMode mode)
{
    return QString::number(int(mode));
}

QStringList KeyModeCaptions()
{
    QStringList captions;
    for (const ModeDef &mode : kModes)
        captions << QString::fromUtf8(mode.caption);
    return captions;
}

QStringList KeyColumns(KeyMode mode)
{
    QStringList columns;
    for (const char *column : def(mode).columns)
        if (column)
            columns << QString::fromLatin1(column);
    return columns;
}

QString KeyExpression(KeyMode mode, const QString &alias)
{
    QStringList parts;
    for (const QString &column : KeyColumns(mode))
        parts << alias + QLatin1Char('.') + column;
    return parts.join(QLatin1String("||"));
}

QString JoinCondition(KeyMode mode, const QString &a, const QString &b)
{
    // Both sides are NOCASE columns, so each equality ignores letter case and
    // can use the key indexes.
    QStringList terms;
    for (const QString &column : KeyColumns(mode))
        terms << QStringLiteral("%1.%3=%2.%3").arg(a, b, column);
    const QString nonEmpty = NonEmptyColumn(mode);
    // Testing side a is enough, since the equality already ties b to it. Mode 1 gives
    // "a.outer_id_sku=b.outer_id_sku and a.outer_id_sku<>''", so rows without a code do not all
    // pair up.
    if (!nonEmpty.isEmpty())
        terms << QStringLiteral("%1.%2<>''").arg(a, nonEmpty);
    return terms.join(QLatin1String(" and "));
}

QString NonEmptyColumn(KeyMode mode)
{
    const char *column = def(mode).nonEmpty;
    return column ? QString::fromLatin1(column) : QString();
}

} // namespace yq
