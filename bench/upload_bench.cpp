// The program's own time per uploaded row of the stock upload, with a small
// and a large matched list (500 and 50,000 rows), to show that it does not
// grow with the list.
//
// 1. Own steps, without the network: taking the first checked row, building
//    and signing the request, reading a canned answer, writing TB_Object and
//    the row back, and the list's repaint (the model shown in a table view,
//    events run after each row). Only the last 200 rows are checked, so each
//    next row lies behind every other row of the list (and, at both sizes,
//    below its visible part).
// 2. The main window against the local marketplace with pacing 0: the gap
//    between two calls of a real run (loopback HTTP and the marketplace's own
//    work included), again with the last 300 rows of the list to upload.
//
// Prints medians per row; the budget is a small fraction of the pacing.
//
// Usage: upload_bench [rows...]   (default 500 50000, quick 500 5000; offscreen unless told otherwise)

#include "BenchReport.h"
#include "UploadBenchParts.h"

#include "accounts/Accounts.h"
#include "api/ApiAnswer.h"
#include "api/ApiConfig.h"
#include "app/MainWindow.h"
#include "app/ShellSettings.h"
#include "matching/MatchedRowsModel.h"
#include "matching/MatchedView.h"
#include "matching/MatchedViewController.h"
#include "store/AppPaths.h"
#include "store/MarketplaceAddresses.h"
#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/ProgressDisplay.h"
#include "store/Schema.h"
#include "ScriptedPrompter.h"
#include "store/Settings.h"
#include "updates/MarketUpdates.h"
#include "updates/StockUpload.h"

#include "Marketplace.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace yq;

namespace {

// The list's own model in a shown table view, as in the main window.
struct ShownModelView : bench::ModelView {
    QTableView table;
    explicit ShownModelView(Database &database)
        : ModelView(database)
    {
        table.setModel(&model);
        table.resize(1024, 600);
        table.show();
    }
};

using bench::Panel;
using bench::SteppedUpload;

// `rows` matched rows of shop1; only the last `differing` differ (and so are
// checked after a reload).
void fill(Database &db, int rows, int differing, sandbox::Shop *shop)
{
    Transaction tx(db);
    auto target = db.prepare(QStringLiteral(
        "insert into TB_Object (UserID, title, outer_id, color, sku, num, price, num_iid, sku_id, approve_status) "
        "values ('shop1', '宝贝标题', ?, '黑色', 'XL', ?, 10, ?, ?, 'onsale')"));
    auto source = db.prepare(QStringLiteral("insert into TB_Source (outer_id, color, sku, num, price, approve_status) "
                                            "values (?, '黑色', 'XL', 5, 10, 'onsale')"));
    for (int i = 0; i < rows; ++i) {
        const QString numIid = QString::number(600000000000LL + i);
        const QString skuId = QString::number(5000000000000LL + i);
        const int num = i >= rows - differing ? 1 : 5;
        target.bindAll(QStringLiteral("OUT%1").arg(i, 6, 10, QLatin1Char('0')), num, numIid, skuId).exec();
        source.bindAll(QStringLiteral("OUT%1").arg(i, 6, 10, QLatin1Char('0'))).exec();
        if (shop) {
            auto &item = shop->addItem(numIid, QStringLiteral("宝贝标题"), QStringLiteral("10.00"));
            item.skus << sandbox::Sku{skuId, QStringLiteral("1:1"), QStringLiteral("1:1"), num,
                                      QStringLiteral("10.00")};
            item.recount();
        }
    }
    tx.commit();
}

std::unique_ptr<Database> freshDb(const QString &path)
{
    auto db = Database::open(path);
    CreateBaseTables(*db);
    RunMigration(*db);
    return db;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double worst(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// The median per row.
double ownSteps(const QTemporaryDir &dir, ChainHost &host, const PlanHooks &plan, int rows)
{
    const int checked = std::min(rows, 200);
    auto db = freshDb(dir.filePath(QStringLiteral("steps%1.db").arg(rows)));
    fill(*db, rows, checked, nullptr);
    ShownModelView view(*db);
    view.load();
    QApplication::processEvents();
    SteppedUpload upload(host, *db, view, plan);
    upload.resetRun();
    const QByteArray answer =
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?><item_quantity_update_response><item><iid>1</iid>"
                          "<modified>2026-12-18 10:00:00</modified><num>5</num><num_iid>1</num_iid></item>"
                          "<request_id>abc</request_id></item_quantity_update_response>");
    std::vector<double> perRow;
    QElapsedTimer t;
    for (int i = 0; i < checked; ++i) {
        apiConfig().lastAnswer.clear();
        t.start();
        const auto item = upload.currentItem();
        if (!item)
            break;
        const ApiRequest request = upload.buildRequest(*item);
        const QString text = ReceiveAnswer(answer);
        if (!IsErrorAnswer(text))
            upload.handleAnswer(*item, text);
        // The repaint the changed row asks for.
        QApplication::processEvents();
        perRow.push_back(t.nsecsElapsed() / 1e6);
        Q_UNUSED(request);
    }
    std::printf("own steps per row, %6d rows in the list: median %.3f ms, worst %.3f ms (%zu rows)\n", rows,
                median(perRow), worst(perRow), perRow.size());
    return median(perRow);
}

// The median gap.
double wholeWindow(const QTemporaryDir &dir, int rows)
{
    const int checked = std::min(rows, 300);
    const QString folder = dir.filePath(QStringLiteral("window%1").arg(rows));
    QDir().mkpath(folder);
    AppPaths::setDataDir(folder);
    Settings::instance().load(folder);
    Settings::instance().overrideValue(kMakerBaseUrl, QStringLiteral("http://127.0.0.1:1"));
    Settings::instance().overrideValue(kTipsDelayMs, QStringLiteral("3600000"));
    Settings::instance().overrideValue(kPaceUpdateMs, QStringLiteral("0"));

    sandbox::Marketplace market;
    market.start();
    auto db = freshDb(folder + QStringLiteral("/TBData.db"));
    fill(*db, rows, checked, &market.shop(QStringLiteral("shop1")));
    ScriptedPrompter prompter;
    AccountEditor editor(*db, prompter);
    editor.beginNew();
    editor.save(QStringLiteral("shop1"), QStringLiteral("pw"), QString());
    SetParameter(*db, nm::SelectedAccount, QStringLiteral("shop1"));

    MainWindow window(*db, prompter);
    window.resize(1280, 800);
    window.show();
    QElapsedTimer clock;
    clock.start();
    const QString loaded = QStringLiteral(" 共 %1 项").arg(rows);
    while (!window.targetTotalLabel()->text().startsWith(loaded) && clock.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ApiConfig &c = apiConfig();
    c.appKey = market.appKey();
    c.appSecret = market.appSecret();
    c.sessionKey = market.issueSession(QStringLiteral("shop1"));
    c.apiUrl = market.gatewayUrl();
    c.apiBase = market.baseUrl();
    c.relayOn = false;
    QAction *command = window.command(QStringLiteral("_Upload"));
    command->setEnabled(true);

    auto *updates = window.findChild<MarketUpdates *>(QStringLiteral("MarketUpdates"));
    StockUpload &upload = updates->stockUpload();
    std::vector<double> gaps;
    QElapsedTimer sinceLast;
    QObject::connect(&upload, &CallChain::requestSent, &upload, [&] {
        if (sinceLast.isValid())
            gaps.push_back(sinceLast.nsecsElapsed() / 1e6);
        sinceLast.start();
    });
    QEventLoop loop;
    QObject::connect(&upload, &CallChain::ended, &loop, &QEventLoop::quit);
    prompter.answerYes();
    command->trigger();
    if (upload.state() != CallChain::State::Idle)
        loop.exec();
    std::printf("main window, gap between calls, %6d rows in the list: median %.3f ms, worst %.3f ms (%zu calls)\n",
                rows, median(gaps), worst(gaps), gaps.size() + 1);
    Settings::instance().clearOverrides();
    return median(gaps);
}

// The first size against the budget, every other one against the first.
void report(const char *what, const std::vector<int> &sizes, const std::vector<double> &medians)
{
    for (size_t i = 0; i < sizes.size(); ++i) {
        const QByteArray operation = QByteArray(what) + ", " + QByteArray::number(sizes[i]) + "-row list (median)";
        if (i == 0) {
            benchreport::row(operation.constData(), medians[i], "pacing between calls", 200);
        } else {
            const QByteArray floor = "the " + QByteArray::number(sizes[0]) + "-row list";
            benchreport::row(operation.constData(), medians[i], floor.constData(), medians[0]);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchreport::prepareWindowEnvironment();
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {500, benchreport::size(50000, 5000)};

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

    std::vector<double> own, window;
    for (int rows : sizes)
        own.push_back(ownSteps(dir, host, plan, rows));
    for (int rows : sizes)
        window.push_back(wholeWindow(dir, rows));
    report("stock upload, own steps per row", sizes, own);
    report("stock upload, main window's gap between calls", sizes, window);
    return 0;
}
