#pragma once

// A local marketplace with one seller, a database holding that seller's
// target rows and their source rows, the matched view over them (a bare row
// store), recording progress panels and the four updates on one chain host.

#include "api/CallChain.h"
#include "matching/MatchedView.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "updates/MarketUpdates.h"

#include "MarketFixture.h"

#include <QSignalSpy>

#include <memory>
#include <optional>

namespace updtest {

using FakePanel = yq::test::RecordingPanel;

struct TestView : yq::MatchedViewAccess {
    explicit TestView(yq::Database &database)
        : db(database)
    {
        settings.account = QStringLiteral("shop1");
    }
    const yq::MatchedRows &rows() const override { return store; }
    void setChecked(int row, bool checked) override
    {
        store.setChecked(row, checked);
        changed << row;
    }
    void setText(int row, int column, const QString &text) override
    {
        store.setText(row, column, text);
        changed << row;
    }
    void reloadView() override
    {
        ++reloads;
        load();
    }
    yq::StockUpdateMode stockMode() const override { return settings.updateMode; }
    bool ignoreErrors() const override { return ignore; }
    void refreshQuota() override { ++quotaRefreshes; }
    void load() { yq::LoadMatchedRows(db, settings, store); }

    yq::Database &db;
    yq::MatchSettings settings;
    yq::MatchedRows store;
    QList<int> changed;
    int reloads = 0;
    int quotaRefreshes = 0;
    bool ignore = false;
};

// One target row and its source row (same outer id, colour and size).
struct Row {
    QString numIid;
    QString skuId;      // empty: an item without SKUs
    QString properties; // the SKU's property text
    qint64 num = 0;     // target quantity
    qint64 newNum = 0;  // source quantity
    double price = 10;
    double newPrice = 10;
    QString state = QStringLiteral("onsale");
};

struct Fixture : yq::test::MarketFixture {
    std::unique_ptr<yq::Database> db = yq::test::migratedDb();
    FakePanel panel1;
    FakePanel panel2;
    yq::ChainHost host{prompter, panel1, panel2};
    std::unique_ptr<TestView> view;
    std::unique_ptr<yq::MarketUpdates> updates;
    int rowCount = 0;

    static QString seller() { return QStringLiteral("shop1"); }

    Fixture()
    {
        view = std::make_unique<TestView>(*db);
        updates = std::make_unique<yq::MarketUpdates>(host, *db, *view);
        host.setCancelRefresh(2, [this] { view->reloadView(); });

        market.shop(seller());
        signIn(seller(), false, {QStringLiteral("item,usergrade")});
        yq::test::shortenCalls({yq::kPaceUpdateMs});
        yq::SetParameter(*db, yq::nm::LastTargetRun, QStringLiteral("2000/01/01 00:00:00"));
    }

    // Adds the row to TB_Object, TB_Source and the seller's shop; its Uniqid.
    qint64 add(const Row &r)
    {
        const int n = ++rowCount;
        const QString outer = QStringLiteral("OUT%1").arg(n);
        db->prepare(
              QStringLiteral("insert into TB_Object (UserID, title, outer_id, color, sku, num, price, num_iid, sku_id, "
                             "sku_properties, approve_status, bcheck) values (?,?,?,?,?,?,?,?,?,?,?,1)"))
            .bindAll(seller(), QStringLiteral("宝贝"), outer, QStringLiteral("黑色"), QStringLiteral("XL"), r.num,
                     r.price, r.numIid, r.skuId, r.properties, r.state)
            .exec();
        const qint64 uniqid = db->lastInsertRowId();
        db->prepare(QStringLiteral("insert into TB_Source (outer_id, color, sku, num, price, approve_status) "
                                   "values (?,?,?,?,?,'onsale')"))
            .bindAll(outer, QStringLiteral("黑色"), QStringLiteral("XL"), r.newNum, r.newPrice)
            .exec();

        yq::sandbox::Shop &shop = market.shop(seller());
        yq::sandbox::Item *item = shop.item(r.numIid);
        if (!item)
            item = &shop.addItem(r.numIid, QStringLiteral("宝贝"), QString::number(r.price, 'f', 2), int(r.num));
        item->approveStatus = r.state;
        if (!r.skuId.isEmpty()) {
            item->skus << yq::sandbox::Sku{r.skuId, r.properties, r.properties, int(r.num),
                                           QString::number(r.price, 'f', 2)};
            item->recount();
        }
        return uniqid;
    }

    // Three rows of three items with one SKU each: quantities 1, 2, 3 to become 7, 8, 9.
    QList<qint64> addThree()
    {
        QList<qint64> ids;
        for (int i = 0; i < 3; ++i)
            ids << add({QString::number(600 + i), QString::number(6000 + i), QStringLiteral("1627207:%1").arg(i), i + 1,
                        i + 7});
        view->load();
        return ids;
    }

    // Starts through `start` and waits for the chain's end; the end reason,
    // or nothing when the start sent nothing.
    template<typename Start> std::optional<yq::CallChain::EndReason> run(yq::CallChain &chain, Start start)
    {
        QSignalSpy ended(&chain, &yq::CallChain::ended);
        if (start() != yq::StartResult::Started)
            return std::nullopt;
        if (ended.isEmpty() && !ended.wait(10000))
            return std::nullopt;
        return ended.first().first().value<yq::CallChain::EndReason>();
    }

    // The chains by command: "upload", "price", "listing", "delisting".
    yq::RowUpdateChain &chain(const QString &name) const
    {
        if (name == QLatin1String("upload"))
            return updates->stockUpload();
        if (name == QLatin1String("price"))
            return updates->priceUpdate();
        if (name == QLatin1String("listing"))
            return updates->listing();
        return updates->delisting();
    }
    yq::StartResult start(const QString &name) const
    {
        if (name == QLatin1String("upload"))
            return updates->stockUpload().start();
        if (name == QLatin1String("price"))
            return updates->priceUpdate().start();
        if (name == QLatin1String("listing"))
            return updates->listing().start();
        return updates->delisting().start();
    }
    std::optional<yq::CallChain::EndReason> run(const QString &name)
    {
        return run(chain(name), [&] { return start(name); });
    }
    // Only the given rows checked.
    void checkOnly(const QList<int> &rows)
    {
        view->store.setAllChecked(false);
        for (int row : rows)
            view->store.setChecked(row, true);
    }

    QVariant objectValue(qint64 uniqid, const QString &column) const
    {
        // column is one of the program's literals below.
        auto st = db->prepare(QStringLiteral("select ") + column + QStringLiteral(" from TB_Object where Uniqid = ?"));
        st.bindAll(uniqid);
        if (!st.step())
            return {};
        return st.text(0);
    }

    yq::sandbox::Item &shopItem(const QString &numIid) { return *market.shop(seller()).item(numIid); }
    int skuQuantity(const QString &numIid, const QString &skuId) { return shopItem(numIid).sku(skuId)->quantity; }
    QString lastRun() const { return yq::GetParameter(*db, yq::nm::LastTargetRun); }
    int rowOf(qint64 uniqid) const { return yq::RowOfUniqid(view->store, uniqid); }
};

} // namespace updtest
