// The updates in the main window: the commands start them over the matched
// list's model, _IgnoreError and the stock mode box reach them, and the list
// shows the result.

#include "../gui/ShellFixture.h"
#include "TestMain.h"

#include "accounts/Accounts.h"
#include "api/ApiConfig.h"
#include "widgets/ProgressPanel.h"
#include "matching/MatchedRowsModel.h"
#include "matching/MatchedViewController.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "updates/MarketUpdates.h"

#include "Marketplace.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace yq;
using namespace yq::test;

namespace {

// Prepares a shop whose local table, source table and marketplace agree on the items, so that an
// upload has exactly two quantities to change. The constructor fills the data before any window
// exists; showReady() then opens the window and puts the login state in place. The accessors below
// it need that window.
class WindowFixture : public ShellFixture
{
public:
    WindowFixture()
    {
        // The account is saved first, so that the selected account set below names one that
        // exists.
        AccountEditor editor(*db, prompter);
        editor.beginNew();
        editor.save(QStringLiteral("shop1"), QStringLiteral("pw"), QString());
        SetParameter(*db, nm::SelectedAccount, QStringLiteral("shop1"));
        market.start();
        Settings::instance().overrideValue(kPaceUpdateMs, QStringLiteral("0"));
        // Items 600 and 601, one SKU each: 1 -> 7 and 2 -> 8.
        for (int i = 0; i < 2; ++i) {
            // For i = 1 this gives item 601 with SKU 6011 and outer id A1, quantity 2 in the shop
            // and 8 in the source.
            const QString numIid = QString::number(600 + i);
            db->prepare(
                  QStringLiteral("insert into TB_Object (UserID, title, outer_id, color, sku, num, price, bcheck, "
                                 "approve_status, num_iid, sku_id) values ('shop1','宝贝',?,'红','XL',?,10,0,"
                                 "'onsale',?,?)"))
                .bindAll(QStringLiteral("A%1").arg(i), i + 1, numIid, numIid + QStringLiteral("1"))
                .exec();
            // Outer id, color and sku repeat those of the TB_Object row, because the key mode in
            // force matches on these three. The price is equal as well, so only the quantity
            // differs.
            db->prepare(QStringLiteral("insert into TB_Source (outer_id, color, sku, num, price, approve_status) "
                                       "values (?,'红','XL',?,10,'onsale')"))
                .bindAll(QStringLiteral("A%1").arg(i), i + 7)
                .exec();
            auto &item =
                market.shop(QStringLiteral("shop1")).addItem(numIid, QStringLiteral("宝贝"), QStringLiteral("10.00"));
            // The SKU id and quantity equal those in TB_Object; the upload addresses the SKU by
            // that id.
            item.skus << sandbox::Sku{numIid + QStringLiteral("1"), QStringLiteral("1:1"), QStringLiteral("1:1"), i + 1,
                                      QStringLiteral("10.00")};
            item.recount();
        }
    }

    MainWindow &showReady()
    {
        MainWindow &w = show();
        // On failure QTRY_VERIFY executes a plain return, which does not compile in a function
        // returning a reference. The void lambda takes that return, so after a failure showReady()
        // still runs on to its end.
        [&] { QTRY_VERIFY(w.targetTotalLabel()->text().contains(QStringLiteral("共 2 项"))); }();
        // What a login leaves behind.
        ApiConfig &c = apiConfig();
        c.appKey = market.appKey();
        c.appSecret = market.appSecret();
        c.sessionKey = market.issueSession(QStringLiteral("shop1"));
        c.apiUrl = market.gatewayUrl();
        c.apiBase = market.baseUrl();
        c.relayOn = false;
        // No login runs here, so the commands are enabled by hand. Triggering a disabled QAction
        // does nothing, and the tests would wait for a chain that never starts.
        for (const char *name : {"_Upload", "_delisting"})
            w.command(QString::fromLatin1(name))->setEnabled(true);
        // Drops whatever was shown while opening, so that the tests count and read only the
        // prompts of their own actions.
        prompter.clear();
        return w;
    }

    // Looked up by object name and dereferenced without a check, so it may be called only once
    // showReady() has created the window.
    MarketUpdates &updates() const { return *window->findChild<MarketUpdates *>(QStringLiteral("MarketUpdates")); }
    MatchedRowsModel &model() const { return window->matchedView().model(); }

    sandbox::Marketplace market;
};

} // namespace

// Each test works as a user would: it triggers a command or changes a box in the shown window,
// waits for the chain's ended signal and then compares the marketplace, the database and the list.
class TestWindowUpdates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void uploadCommandWritesShopTableAndList()
    {
        WindowFixture f;
        MainWindow &w = f.showReady();
        QCOMPARE(f.model().checkedCount(), 2);
        // The spy has to be connected before the command is triggered, since it sees only later
        // signals. The chain runs on the event loop, which wait() keeps turning for up to ten
        // seconds.
        QSignalSpy ended(&f.updates().stockUpload(), &CallChain::ended);
        w.command(QStringLiteral("_Upload"))->trigger();
        QVERIFY(ended.wait(10000));
        QCOMPARE(ended.first().first().value<CallChain::EndReason>(), CallChain::EndReason::Completed);

        QCOMPARE(f.prompter.texts().first(), QString::fromUtf8(kUploadQuestion));
        QCOMPARE(f.market.shop(QStringLiteral("shop1")).item(QStringLiteral("600"))->num, 7);
        QCOMPARE(f.market.shop(QStringLiteral("shop1")).item(QStringLiteral("601"))->num, 8);
        QCOMPARE(f.db->scalar(QStringLiteral("select group_concat(num) from TB_Object")).toString(),
                 QStringLiteral("7,8"));
        QVERIFY(!w.progressPanel2()->isPanelVisible());
        // Reloaded: equal rows, nothing checked, the new time under the list.
        QCOMPARE(f.model().checkedCount(), 0);
        QCOMPARE(f.model().text(0, MatchedRows::Quantity), QStringLiteral("7"));
        // The stored parameter and the label must both carry the start time of this very chain,
        // not the time it ended.
        QCOMPARE(GetParameter(*f.db, nm::LastTargetRun), f.updates().stockUpload().startTime());
        QVERIFY(w.targetUpdateLabel()->text().endsWith(f.updates().stockUpload().startTime()));
    }

    // A mode change refused (No, or asked while a chain runs) leaves the box,
    // the modes' owner, the next reload and the upload on the mode in force:
    // a box showing one mode while the upload pushes another would write the
    // wrong stock to every matched SKU.
    void refusedModeChangeLeavesBoxOwnerAndUploadAgreed_data()
    {
        // stockBox selects which of the two boxes is changed, chosen is the index to switch it to,
        // and whileBusy selects how the change gets refused.
        QTest::addColumn<bool>("stockBox");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("whileBusy");
        QTest::newRow("stock: No") << true << 1 << false;
        QTest::newRow("stock: while a chain runs") << true << 1 << true;
        QTest::newRow("key: No") << false << 9 << false;
        QTest::newRow("key: while a chain runs") << false << 9 << true;
    }

    void refusedModeChangeLeavesBoxOwnerAndUploadAgreed()
    {
        QFETCH(bool, stockBox);
        QFETCH(int, chosen);
        QFETCH(bool, whileBusy);
        WindowFixture f;
        MainWindow &w = f.showReady();
        QComboBox *box = stockBox ? w.stockModeBox() : w.associationKeyBox();
        // Showing the first progress panel is enough to make the window count as busy; no chain is
        // started. In the other case the next question is answered with No.
        if (whileBusy)
            w.progressPanel1()->showPanel();
        else
            f.prompter.answerNo();
        // setCurrentIndex() does not emit activated(), which QComboBox sends only for a choice by
        // the user, so the signal is emitted by hand. The index is moved first because after a
        // real choice the box already shows the new entry.
        box->setCurrentIndex(chosen);
        Q_EMIT box->activated(chosen);
        if (whileBusy)
            w.progressPanel1()->hidePanel();
        // While busy the change is refused without asking, so nothing is shown; otherwise exactly
        // one question appears.
        QCOMPARE(f.prompter.shown().size(), whileBusy ? 0 : 1);

        const MatchModes &modes = w.matchedView().modes();
        // The refused choice has to be undone in four places: the box, the modes' owner, the
        // settings for the next reload and the stored parameters. Index 0 and the stored 0 stand
        // for the modes in force at the start.
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(modes.stockMode(), StockUpdateMode::Full);
        QCOMPARE(modes.keyMode(), KeyMode::OuterColorSku);
        const MatchSettings next = w.matchedView().currentSettings(QString());
        QCOMPARE(next.updateMode, StockUpdateMode::Full);
        QCOMPARE(next.keyMode, KeyMode::OuterColorSku);
        QCOMPARE(GetParameter(*f.db, nm::StockUpdateMode).toInt(), 0);
        QCOMPARE(GetParameter(*f.db, nm::AssociationKey).toInt(), 0);

        // The upload runs in the mode in force: the source quantities replace the shop's.
        f.prompter.clear();
        QSignalSpy ended(&f.updates().stockUpload(), &CallChain::ended);
        w.command(QStringLiteral("_Upload"))->trigger();
        QVERIFY(ended.wait(10000));
        QCOMPARE(ended.first().first().value<CallChain::EndReason>(), CallChain::EndReason::Completed);
        // Replacing gives 7 and 8. Adding the source quantities instead would give 1 + 7 = 8 here
        // and 2 + 8 = 10 for item 601.
        QCOMPARE(f.market.shop(QStringLiteral("shop1")).item(QStringLiteral("600"))->num, 7);
        QCOMPARE(f.market.shop(QStringLiteral("shop1")).item(QStringLiteral("601"))->num, 8);
        QCOMPARE(box->currentIndex(), 0);
    }

    void delistingHonoursIgnoreErrorBox()
    {
        WindowFixture f;
        MainWindow &w = f.showReady();
        w.ignoreErrorBox()->setChecked(true);
        // The fault hits one call only: item 600 is refused and 601 goes through. That shows the
        // chain went on after the error, which is why it ends as Completed.
        f.market.injectFault(sandbox::Fault::BusinessError, QStringLiteral("taobao.item.update.delisting"));
        QSignalSpy ended(&f.updates().delisting(), &CallChain::ended);
        w.command(QStringLiteral("_delisting"))->trigger();
        QVERIFY(ended.wait(10000));
        QCOMPARE(ended.first().first().value<CallChain::EndReason>(), CallChain::EndReason::Completed);
        QCOMPARE(f.market.shop(QStringLiteral("shop1")).item(QStringLiteral("600"))->approveStatus,
                 QStringLiteral("onsale"));
        QCOMPARE(f.market.shop(QStringLiteral("shop1")).item(QStringLiteral("601"))->approveStatus,
                 QStringLiteral("instock"));
        // The list must follow the shop item by item: the refused row keeps its state and only the
        // delisted one changes.
        QCOMPARE(f.model().text(0, MatchedRows::State), QStringLiteral("销售中"));
        QCOMPARE(f.model().text(1, MatchedRows::State), QStringLiteral("已下架"));
    }
};

YQ_REGISTER_TEST(TestWindowUpdates)
#include "tst_windowupdates.moc"
