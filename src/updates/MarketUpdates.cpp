/*
 * Creates the four update chains on one host, database and matched view. All get the same m_plan,
 * which is declared before them, so it is constructed by the time they receive it.
 */
#include "updates/MarketUpdates.h"
#include "store/ObjectNames.h"

namespace yq {

MarketUpdates::MarketUpdates(ChainHost &host, Database &db, MatchedViewAccess &view, QObject *parent)
    : QObject(parent)
    , m_upload(new StockUpload(host, db, view, m_plan, this))
    , m_price(new PriceUpdate(host, db, view, m_plan, this))
    , m_listing(new ListingUpdate(ListingUpdate::Kind::Listing, host, db, view, m_plan, this))
    , m_delisting(new ListingUpdate(ListingUpdate::Kind::Delisting, host, db, view, m_plan, this))
{
    setObjectName(names::mainWindow::MarketUpdates);
}

MarketUpdates::~MarketUpdates() = default;

} // namespace yq
