#pragma once

// Texts the source list and the custom lists build alike: the total line of
// the rows shown and the keyword pattern of their searches.

#include <QString>

namespace yq {

// " 当前显示共 N 项"
inline QString ShownCountText(int count)
{
    return QStringLiteral(" 当前显示共 ") + QString::number(count) + QStringLiteral(" 项");
}

// A keyword as a `like ... escape '\'` pattern that only matches itself
// (contains-search).
inline QString LikeContains(const QString &keyword)
{
    QString escaped = keyword;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace yq
