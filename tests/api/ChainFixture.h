/*
 * Gives the chain tests their common ground: ChainFixture fills the marketplace and signs in, and
 * BatchChain is a CallChain that only records what it is told. A test makes the fixture first,
 * then a chain on its host with sourceOptions (panel 1, retries) or listingOptions (panel 2,
 * skips), sets the work list and calls begin.
 */
#pragma once

// A started local marketplace with a seller whose items each have one SKU, the
// API configured for it, shortened pacing and countdowns, two recording
// progress panels and a test chain over item-number batches.

#include "api/CallChain.h"

#include "MarketFixture.h"

namespace apitest {

using FakePanel = yq::test::RecordingPanel;

class BatchChain : public yq::CallChain
{
public:
    BatchChain(yq::ChainHost &host, yq::ChainOptions options)
        : CallChain(host, std::move(options))
    {
    }

    QList<QPair<QString, QString>> handled; // batch id, answer
    QStringList skipped;
    // Counts calls of finish(), which a cancelled or failed chain does not make.
    int finished = 0;
    bool ignore = false;

protected:
    // The batch id is sent as num_iids, which lets a test match a received request to its batch.
    yq::ApiRequest buildRequest(const yq::WorkItem &item) override { return yq::BuildItemSkusGet(item.id); }
    Step handleAnswer(const yq::WorkItem &item, const QString &answer) override
    {
        handled << qMakePair(item.id, answer);
        return Step::ItemDone;
    }
    QString progressCaption(int percent) const override
    {
        return QStringLiteral("正在下载...(") + QString::number(percent) + QStringLiteral("%)");
    }
    // A completed chain hides its own panel; one left visible would block the next start.
    void finish() override
    {
        ++finished;
        hidePanel();
    }
    bool ignoreErrors() const override { return ignore; }
    void onSkipped(const yq::WorkItem &item) override { skipped << item.id; }
};

inline yq::ChainOptions sourceOptions()
{
    return {QString::fromLatin1(yq::kComponentSource),
            yq::kPaceSourceMs,
            1,
            QStringLiteral("下载失败."),
            yq::MarketErrorPolicy::Retry,
            yq::TransportErrorPolicy::RetryCountdown,
            QStringLiteral("_Timer_Source")};
}

inline yq::ChainOptions listingOptions()
{
    // A market error may skip the item here, and a transport failure ends the chain without a
    // countdown.
    return {QString::fromLatin1(yq::kComponentListing),
            yq::kPaceUpdateMs,
            2,
            QStringLiteral("商品上架失败."),
            yq::MarketErrorPolicy::Skip,
            yq::TransportErrorPolicy::SingleShot,
            QStringLiteral("_TimerListing")};
}

struct ChainFixture : yq::test::MarketFixture {
    FakePanel panel1;
    FakePanel panel2;
    // Holds on to the panels, so it has to be declared after them.
    yq::ChainHost host{prompter, panel1, panel2};
    QStringList numIids;

    static QString seller() { return QStringLiteral("我的店"); }

    explicit ChainFixture(int items = 3)
    {
        yq::sandbox::Shop &shop = market.shop(seller());
        for (int i = 0; i < items; ++i) {
            // Consecutive numbers keep each item distinct, starting at 6100000000000.
            const QString numIid = QString::number(6100000000000LL + i);
            yq::sandbox::Item &item = shop.addItem(numIid, QStringLiteral("连衣裙"), QStringLiteral("10.00"));
            item.skus << yq::sandbox::Sku{numIid + QStringLiteral("1"), QStringLiteral("1627207:28341"),
                                          QStringLiteral("1627207:28341:颜色:黑色"), 3, QStringLiteral("10.00")};
            item.recount();
            numIids << numIid;
        }
        signIn(seller());
        yq::test::shortenCalls({yq::kPaceSourceMs, yq::kPaceUpdateMs});
    }

    // Counts repeated and failed requests too, not just answered batches.
    int apiRequests(const QString &method = QStringLiteral("taobao.item.skus.get")) const
    {
        return int(requests(method).size());
    }
};

} // namespace apitest
