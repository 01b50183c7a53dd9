/*
 * Reduces a shop account to its shop part and compares shop names: "Abc:op1" gives "Abc", which
 * SameSeller() matches with "aBC".
 */
#include "store/AccountNames.h"

namespace yq {

QString AccountMainPart(const QString &account)
{
    const qsizetype at = account.indexOf(QLatin1Char(':'));
    return at < 0 ? account : account.left(at);
}

bool SameSeller(const QString &mainPart, const QString &nick)
{
    // Folding maps one character to one, so names of different lengths cannot match.
    if (mainPart.size() != nick.size())
        return false;
    const auto fold = [](QChar c) {
        return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 'a' + 'A') : c;
    };
    for (qsizetype i = 0; i < mainPart.size(); ++i) {
        if (fold(mainPart.at(i)) != fold(nick.at(i)))
            return false;
    }
    return true;
}

} // namespace yq
