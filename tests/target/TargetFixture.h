#pragma once

// A started local marketplace with the seller "myshop" (items with two SKUs
// each), a migrated database, the API configured for the seller's session,
// zero pacing and countdowns, two recording progress panels and a target
// download whose options the test sets.

#include "api/ApiConfig.h"
#include "api/CallChain.h"
#include "api/HttpComponent.h"
#include "store/Database.h"
#include "store/ProgressDisplay.h"
#include "store/Schema.h"
#include "store/ScriptedPrompter.h"
#include "store/Settings.h"
#include "target/TargetDownload.h"

#include "Marketplace.h"
#include "TempDataDir.h"

#include <QTest>

#include <memory>

namespace targettest {

struct FakePanel : yq::ProgressDisplay {
    bool visible = false;
    QStringList captions;
    void showPanel() override { visible = true; }
    void hidePanel() override { visible = false; }
    bool isPanelVisible() const override { return visible; }
    void setCaption(const QString &caption) override { captions << caption; }
    void setRetryText(const QString &) override {}
    void hideRetry() override {}
    void setCounters(const QString &, const QString &) override {}
};

inline std::unique_ptr<yq::Database> migratedDb()
{
    auto db = yq::Database::openMemory();
    yq::CreateBaseTables(*db);
    yq::RunMigration(*db);
    return db;
}

// Rows of a query, cells joined by "|".
inline QStringList rowsOf(yq::Database &db, const QString &sql)
{
    QStringList out;
    auto st = db.prepare(sql);
    while (st.step()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i)
            cells << st.text(i);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

inline void addTargetEntry(yq::Database &db, const QString &numIid, bool ticked = true,
                           const QString &outerId2 = QString(), int tag = 1)
{
    db.prepare(QStringLiteral("insert into TB_URL (Tag, num_iid, title, outer_id, outer_id2, bCheck) "
                              "values (?,?,?,?,?,?)"))
        .bindAll(qint64(tag), numIid, QStringLiteral("T") + numIid, QString(), outerId2, qint64(ticked ? 1 : 0))
        .exec();
}

inline void addObjectRow(yq::Database &db, const QString &account, const QString &numIid, const QString &outerId)
{
    db.prepare(QStringLiteral("insert into TB_Object (UserID, num_iid, outer_id, title) values (?,?,?,'old')"))
        .bindAll(account, numIid, outerId)
        .exec();
}

struct TargetFixture {
    static constexpr int kWait = 20000;
    yq::test::TempDataDir dataDir;
    yq::sandbox::Marketplace market;
    std::unique_ptr<yq::Database> db = migratedDb();
    yq::ScriptedPrompter prompter;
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
        market.start();
        yq::sandbox::Shop &shop = market.shop(seller());
        for (int i = 0; i < items; ++i) {
            const QString numIid = numIidOf(i);
            yq::sandbox::Item &item = shop.addItem(numIid, QStringLiteral("连衣裙%1").arg(i),
                                                   QStringLiteral("10.00"), 0, QStringLiteral("O%1").arg(i));
            item.propsName = QStringLiteral("20000:1:品牌:X;13021751:2:货号:H%1").arg(i);
            item.skus << yq::sandbox::Sku{numIid + QStringLiteral("1"), QStringLiteral("1627207:28341;20509:28383"),
                                          QStringLiteral("1627207:28341:颜色分类:黑色;20509:28383:尺码:XL"), 3,
                                          QStringLiteral("10.00"), QStringLiteral("S%1a").arg(i)}
                      << yq::sandbox::Sku{numIid + QStringLiteral("2"), QStringLiteral("1627207:28320;20509:28317"),
                                          QStringLiteral("1627207:28320:颜色分类:白色;20509:28317:尺码:L"), 4,
                                          QStringLiteral("11.00"), QStringLiteral("S%1b").arg(i)};
            item.recount();
            numIids << numIid;
        }
        yq::ApiConfig &c = yq::apiConfig();
        c = yq::ApiConfig();
        c.appKey = market.appKey();
        c.appSecret = market.appSecret();
        c.sessionKey = market.issueSession(seller());
        c.apiUrl = market.gatewayUrl();
        c.apiBase = market.baseUrl();
        c.retryOn = true;

        yq::Settings &s = yq::Settings::instance();
        s.overrideValue(yq::kPaceTargetListMs, QStringLiteral("0"));
        s.overrideValue(yq::kRetryTickMs, QStringLiteral("0"));
        s.overrideValue(yq::kRetryCountdown, QStringLiteral("1"));
        s.overrideValue(yq::kTransportTimeoutMs, QStringLiteral("3000"));

        download.setAccountSource([this] { return account; });
        download.setSimpleSkuOption([this] { return simpleSku; });
        download.setNoOuterIdOption([this] { return noOuterId; });
    }
    ~TargetFixture() { yq::Settings::instance().clearOverrides(); }

    void tickAll()
    {
        for (const QString &numIid : std::as_const(numIids))
            addTargetEntry(*db, numIid);
    }

    // Starts the download and waits for its end; false when it did not end.
    bool run()
    {
        bool ended = false;
        auto connection = QObject::connect(&download, &yq::CallChain::ended, [&ended] { ended = true; });
        download.startDownload();
        if (download.state() != yq::CallChain::State::Idle)
            QTest::qWaitFor([&ended] { return ended; }, kWait);
        QObject::disconnect(connection);
        return !panel2.visible && download.state() == yq::CallChain::State::Idle;
    }

    // The num_iids parameter of every gateway call of `method`, in order.
    QStringList batchesReceived(const QString &method) const
    {
        QStringList out;
        for (const auto &r : market.received())
            if (r.param(QStringLiteral("method")) == method)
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
