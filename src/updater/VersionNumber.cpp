/*
 * Turns a dotted version text into four numbers, refusing the whole text as soon as one part is
 * not a plain decimal number.
 */
#include "updater/VersionNumber.h"

#include <QStringList>

namespace yq::updater {

std::optional<VersionNumber> parseVersion(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() > 4)
        return std::nullopt;
    // Zeros stand for parts not given: "2.5" becomes 2, 5, 0, 0.
    VersionNumber v{0, 0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &p = parts.at(i);
        if (p.isEmpty() || p.size() > 10)
            return std::nullopt;
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        bool ok = false;
        // Ten digits can still exceed 32 bits: 4294967296 fails here.
        v[size_t(i)] = p.toUInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return v;
}

} // namespace yq::updater
