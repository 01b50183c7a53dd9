#pragma once

// Shop account names. A sub-account is written "shop:operator"; the
// marketplace names the shop (an item's nick) by its main part.

#include <QString>

namespace yq {

// The shop part of an account: the text before its first ":", else the
// whole account.
QString AccountMainPart(const QString &account);
// Shop names compare with the Latin letters a-z folded to upper case; other
// characters compare as they are.
bool SameSeller(const QString &mainPart, const QString &nick);

} // namespace yq
