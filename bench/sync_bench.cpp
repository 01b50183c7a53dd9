// A sync of 10,000 SKUs in 1,000 items (ten SKUs each) against the local
// marketplace: marketplace calls and wall time, SKU by SKU and with one call
// per item. The run itself goes with pacing 0, so the time measured is the
// program's and the loopback marketplace's own; the wall time at the default
// pacing adds calls x that pacing (the pacing timer waits that long after
// each answer). Then the sync history's cost per row against the upload's own
// steps per row (request building, answer, write-back; no network).

#include "api/ApiAnswer.h"
#include "api/ApiConfig.h"
#include "matching/MatchedRowsModel.h"
#include "matching/MatchedView.h"
#include "store/Database.h"
#include "store/ProgressDisplay.h"
#include "store/Schema.h"
#include "ScriptedPrompter.h"
#include "store/Settings.h"
#include "updates/StockUpload.h"
#include "updates/SyncOptions.h"

#include "BenchReport.h"
#include "UploadBenchParts.h"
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

// The benchreport::row() labels in main() spell out "10,000 SKUs / 1,000 items" as text, so a
// change to either constant needs those labels changed too.
constexpr int kItems = 1000;
constexpr int kSkusPerItem = 10;

using bench::ModelView;
using bench::Panel;
using bench::SteppedUpload;

// Every target row holds quantity 1 and its source row, with the same outer_id, color and sku,
// holds 5, so all 10,000 rows differ and have something to upload. With a shop given, the same
// items and SKUs are also put on the marketplace, under the same ids; a null shop fills the
// database alone.
std::unique_ptr<Database> freshDb(const QString &path, sandbox::Shop *shop)
{
    auto db = Database::open(path);
    CreateBaseTables(*db);
    RunMigration(*db);
    // One transaction spans all 20,000 inserts, so the fill is not paid for as 20,000 separate
    // commits.
    Transaction tx(*db);
    auto target = db->prepare(QStringLiteral(
        "insert into TB_Object (UserID, title, outer_id, color, sku, num, price, num_iid, sku_id, approve_status) "
        "values ('shop1', '宝贝标题', ?, '黑色', ?, 1, 10, ?, ?, 'onsale')"));
    auto source = db->prepare(QStringLiteral("insert into TB_Source (outer_id, color, sku, num, price, approve_status) "
                                             "values (?, '黑色', ?, 5, 10, 'onsale')"));
    for (int i = 0; i < kItems; ++i) {
        const QString numIid = QString::number(600000000000LL + i);
        const QString outer = QStringLiteral("OUT%1").arg(i);
        // The pointer is fetched anew for each item and not used after the next addItem().
        sandbox::Item *item =
            shop ? &shop->addItem(numIid, QStringLiteral("宝贝标题"), QStringLiteral("10.00")) : nullptr;
        for (int k = 0; k < kSkusPerItem; ++k) {
            // The numbers run on across items without overlap, because k stays below kSkusPerItem:
            // i = 2, k = 3 gives 5000000000023.
            const QString skuId = QString::number(5000000000000LL + i * kSkusPerItem + k);
            const QString size = QStringLiteral("S%1").arg(k);
            target.bindAll(outer, size, numIid, skuId).exec();
            source.bindAll(outer, size).exec();
            if (item)
                item->skus << sandbox::Sku{skuId, QStringLiteral("1:%1").arg(k), QStringLiteral("1:%1").arg(k), 1,
                                           QStringLiteral("10.00")};
        }
        // Done after the inner loop, when all ten SKUs of the item are in its list.
        if (item)
            item->recount();
    }
    tx.commit();
    return db;
}

// Sorts its own copy, so the caller's order stays. With an even count it takes the upper of the
// two middle values: 1, 2, 3, 4 gives 3. An empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// ms is the measured time at pacing 0; main() adds the pacing by calculation.
struct RunFigures {
    int calls = 0;
    double ms = 0;
};

// Each mode gets its own marketplace and its own database file in the shared folder, so neither
// the call count nor the quantities already uploaded carry over from the other mode.
RunFigures runAgainstMarketplace(const QTemporaryDir &dir, ChainHost &host, bool batch)
{
    sandbox::Marketplace market;
    market.start();
    // The upload takes no address or session as an argument; they are set in the shared
    // apiConfig() before it starts.
    apiConfig().apiUrl = market.gatewayUrl();
    apiConfig().apiBase = market.baseUrl();
    apiConfig().sessionKey = market.issueSession(QStringLiteral("shop1"));
    auto db = freshDb(dir.filePath(batch ? QStringLiteral("batch.db") : QStringLiteral("single.db")),
                      &market.shop(QStringLiteral("shop1")));
    SyncOptions options;
    options.batchSkus = batch;
    // The mode reaches the upload through the database, so it has to be saved before the upload
    // starts.
    options.save(*db);
    ModelView view(*db);
    view.load();
    PlanHooks plan;
    plan.planMode = [] { return true; }; // no question
    StockUpload upload(host, *db, view, plan);
    QEventLoop loop;
    QObject::connect(&upload, &CallChain::ended, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    // The loop is entered only after a successful start; otherwise there may be no ended signal to
    // leave it by.
    if (upload.start() == StartResult::Started)
        loop.exec();
    RunFigures f;
    f.ms = double(t.elapsed());
    // Counted on the receiving side, from the marketplace's own list of requests.
    f.calls = int(market.received().size());
    return f;
}

// Median own cost per row of the upload's steps, SKU by SKU, history on or off.
double stepsPerRow(const QTemporaryDir &dir, ChainHost &host, bool history)
{
    // No shop is needed, as the answers are canned. The two variants use different file names, so
    // the second does not open rows the first has already written back.
    auto db = freshDb(dir.filePath(history ? QStringLiteral("steps-h.db") : QStringLiteral("steps.db")), nullptr);
    SyncOptions options;
    options.batchSkus = false;
    options.history = history;
    options.save(*db);
    ModelView view(*db);
    view.load();
    PlanHooks plan;
    plan.planMode = [] { return true; };
    SteppedUpload upload(host, *db, view, plan);
    // What startRun() does before the first request; the steps below skip the network.
    upload.loadRunOptions();
    upload.resetRun();
    // One answer serves all rows; its num of 5 equals the source quantity.
    const QByteArray answer =
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?><item_quantity_update_response><item><iid>1</iid>"
                          "<modified>2026-12-18 10:00:00</modified><num>5</num><num_iid>1</num_iid></item>"
                          "<request_id>abc</request_id></item_quantity_update_response>");
    std::vector<double> perRow;
    QElapsedTimer t;
    for (int i = 0; i < kItems * kSkusPerItem; ++i) {
        t.start();
        // handleAnswer() has to finish the row for the next currentItem() to move on. The loop
        // count is only an upper limit: when no row is left the loop ends, and that last look is
        // not recorded.
        const auto item = upload.currentItem();
        if (!item)
            break;
        const ApiRequest request = upload.buildRequest(*item);
        const QString text = ReceiveAnswer(answer);
        if (!IsErrorAnswer(text))
            upload.handleAnswer(*item, text);
        // Nanoseconds to milliseconds: 250,000 ns is recorded as 0.25.
        perRow.push_back(t.nsecsElapsed() / 1e6);
        Q_UNUSED(request);
    }
    return median(perRow);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Settings::instance().load(dir.path());
    // Comes after load(), so that the override applies on top of the loaded settings.
    Settings::instance().overrideValue(kPaceUpdateMs, QStringLiteral("0"));
    ApiConfig &c = apiConfig();
    c.appKey = QStringLiteral("12345678");
    c.appSecret = QStringLiteral("0123456789abcdef0123456789abcdef");
    c.sessionKey = QStringLiteral("6100a1b2c3");
    c.apiUrl = QStringLiteral("http://127.0.0.1:1/router/rest");
    c.apiBase = QStringLiteral("http://127.0.0.1:1");
    // Read from the setting's built-in default, because its current value was just overridden with
    // 0.
    const double defaultPacing = QString::fromLatin1(kPaceUpdateMs.defaultValue).toDouble();

    ScriptedPrompter prompter;
    Panel panel1, panel2;
    ChainHost host(prompter, panel1, panel2);

    const int skus = kItems * kSkusPerItem;
    std::printf("stock upload of %d SKUs in %d items, pacing %.0f ms (wall = calls x pacing + own time at pacing 0)\n",
                skus, kItems, defaultPacing);
    std::printf("%-22s %8s %14s %16s\n", "mode", "calls", "own time (s)", "wall time (min)");
    RunFigures before, after;
    // SKU by SKU runs first and fills before; one call per item fills after.
    for (bool batch : {false, true}) {
        const RunFigures f = runAgainstMarketplace(dir, host, batch);
        (batch ? after : before) = f;
        // Wall time in minutes: at 200 ms pacing, 10,000 calls add 2,000,000 ms, about 33.3
        // minutes, to the own time.
        std::printf("%-22s %8d %14.1f %16.1f\n", batch ? "one call per item" : "SKU by SKU", f.calls, f.ms / 1000,
                    (f.calls * defaultPacing + f.ms) / 60000);
    }
    benchreport::row("stock upload 10,000 SKUs / 1,000 items: calls, one per item", after.calls, "SKU by SKU",
                     before.calls, "calls");
    benchreport::row("stock upload 10,000 SKUs / 1,000 items: wall time at 200 ms pacing, one per item",
                     (after.calls * defaultPacing + after.ms) / 60000, "SKU by SKU",
                     (before.calls * defaultPacing + before.ms) / 60000, "min");
    // std::max keeps both divisions defined when a run made no calls.
    std::printf("fewer calls: %.1fx, less wall time: %.1fx\n", double(before.calls) / std::max(1, after.calls),
                (before.calls * defaultPacing + before.ms) / std::max(1.0, after.calls * defaultPacing + after.ms));

    // Both figures are medians of separate runs, so their difference is the history's cost per row
    // only within the noise of the measurement. An extra 0.5 ms would print as 0.25% of a 200 ms
    // pacing.
    const double bare = stepsPerRow(dir, host, false);
    const double withHistory = stepsPerRow(dir, host, true);
    std::printf("upload's own steps per row: %.3f ms without history, %.3f ms with history "
                "(history %.3f ms per row, %.2f%% of the 200 ms pacing)\n",
                bare, withHistory, withHistory - bare, 100.0 * (withHistory - bare) / defaultPacing);
    benchreport::row("stock upload own steps per row with the sync history", withHistory, "without", bare);
    return 0;
}
