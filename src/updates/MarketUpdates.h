#pragma once

// The four marketplace updates of the main window in one object: the stock
// upload, the price update, listing and delisting, sharing the window's chain
// host, the matched view and the sync plan's hooks. The composition creates
// one (BindMarketUpdates; object name "MarketUpdates" for the tests), keeps it
// and hands it to the sync plan.
//
// The sync plan sets planHooks() (plan mode, progress hint, continuation
// rules B and C) and starts the upload with stockUpload().start(); every end
// of a run is CallChain::ended(reason) on stockUpload().

#include "updates/ListingUpdate.h"
#include "updates/PriceUpdate.h"
#include "updates/StockUpload.h"

#include <QObject>

namespace yq {

class MarketUpdates : public QObject
{
    Q_OBJECT
public:
    MarketUpdates(ChainHost &host, Database &db, MatchedViewAccess &view, QObject *parent = nullptr);
    ~MarketUpdates() override;

    PlanHooks &planHooks() { return m_plan; }
    StockUpload &stockUpload() const { return *m_upload; }
    PriceUpdate &priceUpdate() const { return *m_price; }
    ListingUpdate &listing() const { return *m_listing; }
    ListingUpdate &delisting() const { return *m_delisting; }

public Q_SLOTS:
    void startUpload() { m_upload->start(); }
    void startPriceUpdate() { m_price->start(); }
    void startListing() { m_listing->start(); }
    void startDelisting() { m_delisting->start(); }

private:
    PlanHooks m_plan;
    StockUpload *m_upload;
    PriceUpdate *m_price;
    ListingUpdate *m_listing;
    ListingUpdate *m_delisting;
};

} // namespace yq
