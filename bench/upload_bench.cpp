// The program's own time per uploaded row of the stock upload, with 10,000
// checked rows in the matched list: taking the first checked row, building
// and signing the request, reading the answer, writing TB_Object and the row
// back. The network is left out (a canned answer); the budget is a small
// fraction of the 200 ms pacing. A second figure runs whole rows against the
// local marketplace with pacing 0 (loopback HTTP and the marketplace's own
// work included). Prints medians per row.

#include "BenchReport.h"

#include "api/ApiAnswer.h"
#include "api/ApiConfig.h"
#include "matching/MatchedRowsModel.h"
#include "matching/MatchedView.h"
#include "store/Database.h"
#include "store/ProgressDisplay.h"
#include "store/Schema.h"
#include "store/ScriptedPrompter.h"
#include "store/Settings.h"
#include "updates/StockUpload.h"

#include "Marketplace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace yq;

namespace {

const int kRows = benchreport::size(10000, 2000);

struct Panel : ProgressDisplay {
    bool visible = false;
    void showPanel() override { visible = true; }
    void hidePanel() override { visible = false; }
    bool isPanelVisible() const override { return visible; }
    void setCaption(const QString &) override {}
    void setRetryText(const QString &) override {}
    void hideRetry() override {}
    void setCounters(const QString &, const QString &) override {}
};

// The list's own model as the view, as in the main window.
struct ModelView : MatchedViewAccess {
    Database &db;
    MatchSettings settings;
    MatchedRowsModel model;
    explicit ModelView(Database &db) : db(db) { settings.account = QStringLiteral("shop1"); }
    const MatchedRows &rows() const override { return model.rows(); }
    void setChecked(int row, bool checked) override { model.setChecked(row, checked); }
    void setText(int row, int column, const QString &text) override { model.setText(row, column, text); }
    void reloadView() override { load(); }
    StockUpdateMode stockMode() const override { return StockUpdateMode::Full; }
    bool ignoreErrors() const override { return false; }
    void refreshQuota() override {}
    void load()
    {
        MatchedRows rows;
        LoadMatchedRows(db, settings, rows);
        model.replaceRows(std::move(rows));
    }
};

// Reaches the per-row steps of the chain.
struct SteppedUpload : StockUpload {
    using StockUpload::StockUpload;
    using StockUpload::buildRequest;
    using StockUpload::currentItem;
    using StockUpload::handleAnswer;
    using StockUpload::resetRun;
};

void fill(Database &db, sandbox::Shop *shop)
{
    Transaction tx(db);
    auto target = db.prepare(QStringLiteral(
        "insert into TB_Object (UserID, title, outer_id, color, sku, num, price, num_iid, sku_id, approve_status) "
        "values ('shop1', '宝贝标题', ?, '黑色', 'XL', 1, 10, ?, ?, 'onsale')"));
    auto source = db.prepare(QStringLiteral(
        "insert into TB_Source (outer_id, color, sku, num, price, approve_status) values (?, '黑色', 'XL', 5, 10, 'onsale')"));
    for (int i = 0; i < kRows; ++i) {
        const QString numIid = QString::number(600000000000LL + i);
        const QString skuId = QString::number(5000000000000LL + i);
        target.bindAll(QStringLiteral("OUT%1").arg(i), numIid, skuId).exec();
        source.bindAll(QStringLiteral("OUT%1").arg(i)).exec();
        if (shop) {
            auto &item = shop->addItem(numIid, QStringLiteral("宝贝标题"), QStringLiteral("10.00"));
            item.skus << sandbox::Sku{skuId, QStringLiteral("1:1"), QStringLiteral("1:1"), 1, QStringLiteral("10.00")};
            item.recount();
        }
    }
    tx.commit();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Settings::instance().load(dir.path());
    Settings::instance().overrideValue(kPaceUpdateMs, QStringLiteral("0"));
    ApiConfig &c = apiConfig();
    c.appKey = QStringLiteral("12345678");
    c.appSecret = QStringLiteral("0123456789abcdef0123456789abcdef");
    c.sessionKey = QStringLiteral("6100a1b2c3");
    c.apiUrl = QStringLiteral("http://127.0.0.1:1/router/rest");
    c.apiBase = QStringLiteral("http://127.0.0.1:1");

    ScriptedPrompter prompter;
    Panel panel1, panel2;
    ChainHost host(prompter, panel1, panel2);
    PlanHooks plan;

    // 1. The program's steps per row, without the network.
    {
        auto db = Database::open(dir.filePath(QStringLiteral("steps.db")));
        CreateBaseTables(*db);
        RunMigration(*db);
        fill(*db, nullptr);
        ModelView view(*db);
        view.load();
        SteppedUpload upload(host, *db, view, plan);
        upload.resetRun();
        const QByteArray answer = QByteArrayLiteral(
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?><item_quantity_update_response><item><iid>1</iid>"
            "<modified>2026-12-18 10:00:00</modified><num>5</num><num_iid>1</num_iid></item>"
            "<request_id>abc</request_id></item_quantity_update_response>");
        std::vector<double> perRow;
        QElapsedTimer t;
        for (int i = 0; i < kRows; ++i) {
            apiConfig().lastAnswer.clear();
            t.start();
            const auto item = upload.currentItem();
            if (!item)
                break;
            const ApiRequest request = upload.buildRequest(*item);
            const QString text = ReceiveAnswer(answer);
            if (!IsErrorAnswer(text))
                upload.handleAnswer(*item, text);
            perRow.push_back(t.nsecsElapsed() / 1e6);
            Q_UNUSED(request);
        }
        std::printf("own steps per row, %d checked rows: median %.3f ms, worst %.3f ms (%zu rows)\n", kRows,
                    median(perRow), *std::max_element(perRow.begin(), perRow.end()), perRow.size());
        benchreport::row("stock upload, own steps per row (median)", median(perRow), "pacing between calls", 200);
    }

    // 2. Whole rows against the local marketplace, pacing 0.
    {
        sandbox::Marketplace market;
        market.start();
        apiConfig().apiUrl = market.gatewayUrl();
        apiConfig().apiBase = market.baseUrl();
        apiConfig().sessionKey = market.issueSession(QStringLiteral("shop1"));
        auto db = Database::open(dir.filePath(QStringLiteral("run.db")));
        CreateBaseTables(*db);
        RunMigration(*db);
        fill(*db, &market.shop(QStringLiteral("shop1")));
        ModelView view(*db);
        view.load();
        StockUpload upload(host, *db, view, plan);
        QEventLoop loop;
        QObject::connect(&upload, &CallChain::ended, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        if (upload.start() == StartResult::Started)
            loop.exec();
        const double ms = t.elapsed();
        std::printf("whole rows with the local marketplace: %.3f ms per row (%d rows, %.0f ms)\n", ms / kRows,
                    kRows, ms);
        benchreport::row("stock upload, whole row with the local marketplace", ms / kRows, "pacing between calls", 200);
    }
    return 0;
}
