/*
 * Runs a target download inside the test process, so that a test can compare the requests the
 * marketplace received with the rows stored in TB_Object. The constructor fills the shop but adds
 * no entries to TB_URL: a test first calls tickAll() or addTargetEntry(), sets the option fields,
 * then calls run(), which keeps the event loop going until the chain ends. The download reads
 * account and options through callbacks on the fixture's fields, so they can change between runs.
 */
#pragma once

// A started local marketplace with the seller "myshop" (items with two SKUs
// each), a migrated database, the API configured for the seller's session,
// zero pacing and countdowns, two recording progress panels and a target
// download whose options the test sets.

#include "api/CallChain.h"
#include "target/TargetDownload.h"

#include "MarketFixture.h"

#include <QTest>

#include <memory>

namespace targettest {

using FakePanel = yq::test::RecordingPanel;
using yq::test::migratedDb;
using yq::test::rowsOf;

// The title is "T" plus the num_iid, unlike the shop's own title, so a stored row shows which of
// the two it took. The outer_id stays empty; a test that needs one updates the entry afterwards.
inline void addTargetEntry(yq::Database &db, const QString &numIid, bool ticked = true,
                           const QString &outerId2 = QString(), int tag = 1)
{
    db.prepare(QStringLiteral("insert into TB_URL (Tag, num_iid, title, outer_id, outer_id2, bCheck) "
                              "values (?,?,?,?,?,?)"))
        .bindAll(qint64(tag), numIid, QStringLiteral("T") + numIid, QString(), outerId2, qint64(ticked ? 1 : 0))
        .exec();
}

// The title 'old' marks a row that was there before the download, so a test can tell whether it
// was replaced.
inline void addObjectRow(yq::Database &db, const QString &account, const QString &numIid, const QString &outerId)
{
    db.prepare(QStringLiteral("insert into TB_Object (UserID, num_iid, outer_id, title) values (?,?,?,'old')"))
        .bindAll(account, numIid, outerId)
        .exec();
}

// The order of the members matters: host refers to the panels, and download to the database and
// host, so those must be built first and destroyed last.
struct TargetFixture : yq::test::MarketFixture {
    static constexpr int kWait = 20000;
    std::unique_ptr<yq::Database> db = migratedDb();
    FakePanel panel1;
    FakePanel panel2;
    yq::ChainHost host{prompter, panel1, panel2};
    yq::TargetDownload download{*db, host};
    QString account = QStringLiteral("myshop");
    bool simpleSku = true;
    bool noOuterId = false;
    QStringList numIids;

    static QString seller() { return QStringLiteral("myshop"); }
    static QString numIidOf(int i) { return QString::number(6200000000000LL + i); }

    // `items` items, each with a black XL and a white L SKU, outer id "O<i>".
    explicit TargetFixture(int items = 45)
    {
        yq::sandbox::Shop &shop = market.shop(seller());
        for (int i = 0; i < items; ++i) {
            const QString numIid = numIidOf(i);
            yq::sandbox::Item &item = shop.addItem(numIid, QStringLiteral("连衣裙%1").arg(i), QStringLiteral("10.00"),
                                                   0, QStringLiteral("O%1").arg(i));
            item.propsName = QStringLiteral("20000:1:品牌:X;13021751:2:货号:H%1").arg(i);
            // Ids and codes are derived from the item: number 3 gets SKUs 62000000000031 and
            // 62000000000032 with codes S3a and S3b. These differ from the item's O3 and H3, so a
            // row reveals which code it was given.
            item.skus << yq::sandbox::Sku{numIid + QStringLiteral("1"),
                                          QStringLiteral("1627207:28341;20509:28383"),
                                          QStringLiteral("1627207:28341:颜色分类:黑色;20509:28383:尺码:XL"),
                                          3,
                                          QStringLiteral("10.00"),
                                          QStringLiteral("S%1a").arg(i)}
                      << yq::sandbox::Sku{numIid + QStringLiteral("2"),
                                          QStringLiteral("1627207:28320;20509:28317"),
                                          QStringLiteral("1627207:28320:颜色分类:白色;20509:28317:尺码:L"),
                                          4,
                                          QStringLiteral("11.00"),
                                          QStringLiteral("S%1b").arg(i)};
            item.recount();
            numIids << numIid;
        }
        signIn(seller());
        yq::test::shortenCalls({yq::kPaceTargetListMs});
        yq::Settings::instance().overrideValue(yq::kRetryCountdown, QStringLiteral("1"));

        // The callbacks capture this, so the fixture must stay where it was built.
        download.setAccountSource([this] { return account; });
        download.setSimpleSkuOption([this] { return simpleSku; });
        download.setNoOuterIdOption([this] { return noOuterId; });
    }

    void tickAll()
    {
        for (const QString &numIid : std::as_const(numIids))
            addTargetEntry(*db, numIid);
    }

    // Starts the download and waits for its end; false when it did not end.
    bool run()
    {
        // Connected before the start so that an early end is not missed. If the download ends or
        // is turned down at once, the state is already Idle and the wait is skipped, as no further
        // signal would come.
        bool ended = false;
        auto connection = QObject::connect(&download, &yq::CallChain::ended, [&ended] { ended = true; });
        download.startDownload();
        if (download.state() != yq::CallChain::State::Idle)
            (void)QTest::qWaitFor([&ended] { return ended; }, kWait);
        // The slot writes to a local variable, so it must be gone before the function returns; a
        // later run would otherwise write to a dead one.
        QObject::disconnect(connection);
        return !panel2.visible && download.state() == yq::CallChain::State::Idle;
    }

    // The num_iids parameter of every gateway call of `method`, in order.
    QStringList batchesReceived(const QString &method) const
    {
        // One entry per call: 45 ticked items arrive as three batches of 20, 20 and 5.
        QStringList out;
        for (const auto &r : requests(method))
            out << r.param(QStringLiteral("num_iids"));
        return out;
    }

    int objectRows(const QString &userId) const
    {
        auto st = db->prepare(QStringLiteral("select count(*) from TB_Object where UserID=?1"));
        st.bind(1, userId);
        st.step();
        return st.integer(0);
    }
};

inline QString methodOf(bool simpleSku)
{
    return simpleSku ? QStringLiteral("taobao.item.skus.get") : QStringLiteral("taobao.items.seller.list.get");
}

} // namespace targettest
