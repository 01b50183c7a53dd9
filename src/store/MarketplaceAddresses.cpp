/*
 * Builds an item page's address from the configured host and trimmed number.
 */
#include "store/MarketplaceAddresses.h"

namespace yq {

QString ItemPageAddress(const QString &numIid)
{
    return QStringLiteral("http://") + Settings::instance().value(kItemPageHost) + QStringLiteral("/item.htm?id=")
           + numIid.trimmed();
}

} // namespace yq
