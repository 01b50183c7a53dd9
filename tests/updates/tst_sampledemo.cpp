// The README's walk through the sample shops of yunque-sandbox, through the
// main window: the supplier's items added to the source list by the lines the
// shop search yields, outer ids cut from their titles, ticked and saved;
// source download; the seller's on-sale items into the target list, ticked
// and saved; target download; the matched view under the default key ticks
// the differing rows; the upload leaves the seller's quantities equal to the
// supplier's.

#include "SampleShops.h"
#include "TestMain.h"
#include "WindowFixture.h"

#include "accounts/Accounts.h"
#include "source/AddUrlDialog.h"
#include "source/FromDownloadDialog.h"
#include "source/ItemPageReader.h"
#include "source/ShopItemList.h"
#include "source/SourceViewController.h"
#include "source/UrlListConfig.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "target/TargetCommands.h"
#include "target/TargetDownload.h"
#include "updates/MarketUpdates.h"
#include "updates/StockUpload.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace yq;

namespace {

// Runs start and reports whether the chain then ended as Completed. The spy is created before
// start, so an end signalled during start itself is counted too. A timeout after 30 seconds gives
// false, and the short circuit then keeps first() from reading an empty list.
bool waitEnd(CallChain &chain, const std::function<void()> &start)
{
    QSignalSpy ended(&chain, &CallChain::ended);
    start();
    return QTest::qWaitFor([&] { return ended.count() == 1; }, 30000)
           && ended.first().first().value<CallChain::EndReason>() == CallChain::EndReason::Completed;
}

// Lists the row numbers from 0 to rowCount() - 1; an empty model gives an empty list.
QList<int> allRows(UrlListConfig &config)
{
    QList<int> rows;
    for (int r = 0; r < config.model().rowCount(); ++r)
        rows << r;
    return rows;
}

} // namespace

// Holds a single long test, because each stage works on what the previous one left in the same
// database, window and sandbox market.
class SampleDemoTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The chained stages are awaited one by one with waitEnd, and a failed check leaves the test
    // at once, so a later stage never runs on half-finished data.
    void sampleShopsReachASyncedShop()
    {
        test::WindowFixture f;
        test::shortenCalls({kPaceSourceMs, kPaceTargetListMs, kPaceUpdateMs});
        sandbox::addSampleShops(f.market);
        const QString sellerNick = QString::fromUtf8(sandbox::kSellerNick);
        const QString supplierNick = QString::fromUtf8(sandbox::kSupplierNick);
        AccountEditor editor(*f.db, f.prompter);
        editor.beginNew();
        editor.save(sellerNick, QString::fromLatin1(sandbox::kSamplePassword), QString());
        SetParameter(*f.db, nm::SelectedAccount, sellerNick);
        f.showWindow();
        f.signIn(sellerNick);
        // What a login leaves: session commands on, the account box locked.
        for (const char *name : {"_FromDownload", "_DownloadGroup", "_Upload"})
            f.window->command(QString::fromLatin1(name))->setEnabled(true);
        f.window->accountBox()->setEnabled(false);

        // Source list: the shop search of "搜索添加宝贝链接(源店铺)" on the sandbox's
        // address, its question answered Yes; then "选中项-自动截取标题中商家编码",
        // ticked and saved.
        Settings &s = Settings::instance();
        // Both domains lead to the same local port, but their host texts differ, so shop and mall
        // addresses can still be told apart.
        s.overrideValue(kShopDomain, QStringLiteral("127.0.0.1:%1").arg(f.market.port()));
        s.overrideValue(kMallDomain, QStringLiteral("localhost:%1").arg(f.market.port()));
        s.overrideValue(kShopPageNextMs, QStringLiteral("0"));
        const qint64 group =
            f.db->scalar(QStringLiteral("select Uniqid from TB_Groups where Tag=0 limit 1")).toLongLong();
        {
            AddUrlDialog search(*f.db, f.prompter);
            search.prepare(UrlGroup{group, QStringLiteral("默认组"), true}, UrlListMode::Source,
                           QStringLiteral("搜索"));
            search.show();
            search.findChild<QLineEdit *>(QStringLiteral("_TaobaoURL"))
                ->setText(QStringLiteral("http://127.0.0.1:%1").arg(f.market.port()));
            search.findChild<QCheckBox *>(QStringLiteral("_delay"))->setChecked(false);
            // The spy must exist before the search begins, or an early end would be missed.
            QSignalSpy ended(&search, &AddUrlDialog::searchEnded);
            search.search();
            QVERIFY(QTest::qWaitFor([&] { return ended.count() == 1; }, 60000));
            // The list holds this one question, so the search raised no other prompt, and its
            // count of 7 must match the rows loaded next.
            QCOMPARE(f.prompter.texts(),
                     QStringList{QStringLiteral("完成搜索,共搜索到 7 个符合条件的商品.是否马上加入下载源?")});
        }
        UrlListConfig source(*f.db, f.prompter);
        source.open(UrlListMode::Source);
        source.loadList();
        QCOMPARE(source.model().rowCount(), 7);
        // The outer ids are cut before the ticks are saved, and the query below reads both back
        // from the database: seven ids, all on ticked entries.
        source.cutOuterIdsFromTitle(allRows(source));
        source.setAllTicked(true);
        source.saveTicks();
        QCOMPARE(f.db->scalar(QStringLiteral("select group_concat(outer_id2) from TB_URL where Tag=0 and bCheck=1"))
                     .toString(),
                 QStringLiteral("tx1001,nz2002,wy3003,ly4004,mj5005,dk6006,bg9009"));

        QVERIFY(waitEnd(f.window->sourceView().download(),
                        [&] { f.window->command(QStringLiteral("_FromDownload"))->trigger(); }));

        // Target list: "下载当前店铺销售中的列表", ticked and saved.
        bool listed = false;
        // The command triggered further down opens a modal dialog and does not return until it
        // closes. The lambda is therefore queued first and runs inside the dialog's own event
        // loop.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<FromDownloadDialog *>(QApplication::activeModalWidget());
            // A failed QVERIFY in here leaves just the lambda, not the test. The listed flag
            // carries the outcome out, and it stays false if the lambda stops early.
            QVERIFY(dialog);
            auto *shopList = dialog->findChild<ShopItemListDownload *>();
            QVERIFY(shopList);
            // Emits the dialog's signal directly in place of a click, then waits for the shop list
            // download it starts.
            listed = waitEnd(*shopList, [&] { Q_EMIT dialog->shopListDownloadRequested(true, QString()); });
            dialog->config().loadList();
            dialog->config().setAllTicked(true);
            dialog->config().saveTicks();
            // Closing the dialog ends its event loop and lets the trigger() call return.
            dialog->reject();
        });
        f.window->command(QStringLiteral("_ObjectConfig"))->trigger();
        QVERIFY(listed);
        // Six entries are expected here against seven in the source list, since this list holds
        // the seller's on-sale items.
        QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_URL where Tag=1 and bCheck=1")).toInt(), 6);

        QVERIFY(waitEnd(f.window->targetCommands().download(),
                        [&] { f.window->command(QStringLiteral("_DownloadGroup"))->trigger(); }));

        // The default key: "主商家编码+颜色+SKU(尺码)"; the differing rows are ticked.
        QCOMPARE(GetParameter(*f.db, nm::AssociationKey).toInt(), 0);
        f.window->command(QStringLiteral("_RefeshObject"))->trigger();
        QAbstractItemModel *matched = f.window->findChild<QTableView *>(QStringLiteral("_RzListViewTo"))->model();
        int ticked = 0;
        // Ticks are read through the model's check state in column 0, the same data the table view
        // displays.
        for (int r = 0; r < matched->rowCount(); ++r)
            ticked += matched->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked ? 1 : 0;
        // Sets a lower bound, not an exact count, and prints the number found if it is missed.
        QVERIFY2(ticked >= 25, qPrintable(QString::number(ticked)));

        auto *updates = f.window->findChild<MarketUpdates *>(QStringLiteral("MarketUpdates"));
        QVERIFY(waitEnd(updates->stockUpload(), [&] { f.window->command(QStringLiteral("_Upload"))->trigger(); }));

        // Every on-sale SKU of the seller now holds the supplier's quantity.
        const sandbox::Shop &supplier = f.market.shop(supplierNick);
        const sandbox::Shop &seller = f.market.shop(sellerNick);
        int synced = 0;
        for (const sandbox::Item &mine : seller.items) {
            // Items not on sale were left out of the target list, so their quantities are not
            // compared.
            if (mine.approveStatus != QLatin1String("onsale"))
                continue;
            const sandbox::Item *theirs = nullptr;
            // Looks up the supplier's item with the same outer id. The pointer stays null if there
            // is none, which the next check reports before it is used.
            for (const sandbox::Item &item : supplier.items)
                theirs = item.outerId == mine.outerId ? &item : theirs;
            QVERIFY(theirs);
            for (const sandbox::Sku &sku : mine.skus) {
                // SKUs of the two shops are paired by their whole properties string, so the same
                // pairs in another order would not match.
                const auto it =
                    std::find_if(theirs->skus.begin(), theirs->skus.end(),
                                 [&](const sandbox::Sku &theirSku) { return theirSku.properties == sku.properties; });
                QVERIFY(it != theirs->skus.end());
                QCOMPARE(sku.quantity, it->quantity);
                ++synced;
            }
        }
        // Guards against loops that pass without comparing anything: with no items or no SKUs the
        // count would be 0, not 30.
        QCOMPARE(synced, 30);
    }
};

YQ_REGISTER_TEST(SampleDemoTest)
#include "tst_sampledemo.moc"
