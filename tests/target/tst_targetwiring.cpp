// The target download on the main window: its commands, the options it reads
// from the window's controls, the configure command and the simple SKU option.

#include "../gui/ShellFixture.h"
#include "TargetFixture.h"

#include "accounts/Accounts.h"
#include "api/CallChain.h"
#include "widgets/ProgressPanel.h"
#include "source/FromDownloadDialog.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "matching/MatchedRowsModel.h"
#include "matching/MatchedViewController.h"
#include "target/TargetCommands.h"
#include "updates/MarketUpdates.h"

#include "TestMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>

using namespace yq;
using namespace yq::test;

// Each test puts its accounts, parameters and rows into the database before show(), because the
// window picks up its account and lists when it starts. The API configuration is set after show(),
// because the window's own loading would replace it. The results are then read from the prompter's
// texts, the database and what the sandbox market received.
class TestTargetWiring : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this after each test function, passed or failed. The configuration is shared by
    // the whole process, so without the reset the keys and gateway address of a finished sandbox
    // would reach the next test.
    void cleanup() { apiConfig() = ApiConfig(); }

    // Both command names must lead to one and the same dialog object in target mode, and the first
    // of them must open nothing while a progress panel is up.
    void configureCommandsOpenTheTargetList()
    {
        ShellFixture shell;
        MainWindow &window = shell.show();
        QList<QPair<QString, int>> opened; // caption, mode
        QList<FromDownloadDialog *> dialogs;
        for (const char *name : {"_ObjectConfig", "actObjectConfig"}) {
            // Queued before trigger(), the zero timer fires inside the dialog's own event loop.
            // The lambda may capture the locals by reference because it runs while trigger() is
            // still on the stack. Without reject() the trigger would not return.
            QTimer::singleShot(0, &window, [&] {
                auto *dialog = qobject_cast<FromDownloadDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                opened << qMakePair(dialog->windowTitle(), int(dialog->config().mode()));
                dialogs << dialog;
                dialog->reject();
            });
            window.command(QString::fromLatin1(name))->trigger();
        }
        const auto target = qMakePair(QStringLiteral("配置目标下载源(我的店铺)"), int(UrlListMode::Target));
        QCOMPARE(opened, (QList<QPair<QString, int>>{target, target}));
        QCOMPARE(dialogs.at(0), dialogs.at(1)); // kept for later uses

        // The open panel is what gets the next command refused. No timer is queued this time, so a
        // dialog that did open would have nothing to close it and the test would hang in
        // trigger().
        window.progressPanel2()->showPanel();
        window.command(QStringLiteral("_ObjectConfig"))->trigger(); // refused: nothing opens, nothing blocks
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The parameter reads 1 before the first click, so the two clicks take it from 1 to 0 and back
    // to 1. Reading the database right after each click shows that the value is written at once
    // and not when the window closes.
    void simpleSkuClicksAreKept()
    {
        ShellFixture shell;
        MainWindow &window = shell.show();
        QCOMPARE(GetParameter(*shell.db, nm::SimpleSku), QStringLiteral("1"));
        window.simpleSkuBox()->click();
        QCOMPARE(GetParameter(*shell.db, nm::SimpleSku), QStringLiteral("0"));
        window.simpleSkuBox()->click();
        QCOMPARE(GetParameter(*shell.db, nm::SimpleSku), QStringLiteral("1"));
    }

    // The menu command downloads for the account in the box, in the mode of
    // _chkEasy, honouring _chkNoOuter_id.
    void downloadCommandReadsTheWindowsControls()
    {
        // Three items with two SKUs each, which gives the 6 rows counted at the end.
        targettest::TargetFixture f(3);
        ShellFixture shell;
        AccountEditor editor(*shell.db, shell.prompter);
        editor.beginNew();
        // The account is saved and selected before show() so that the account box comes up with
        // it. The download stores its rows under this name as UserID.
        QCOMPARE(editor.save(QStringLiteral("myshop"), QStringLiteral("pw"), QString()), AccountEditor::Field::None);
        SetParameter(*shell.db, nm::SelectedAccount, QStringLiteral("myshop"));
        for (const QString &numIid : std::as_const(f.numIids))
            targettest::addTargetEntry(*shell.db, numIid);
        MainWindow &window = shell.show();
        QTRY_COMPARE(window.accountBox()->currentText(), QStringLiteral("myshop"));
        // The window loaded its own configuration; point it at the sandbox.
        ApiConfig &c = apiConfig();
        c.appKey = f.market.appKey();
        c.appSecret = f.market.appSecret();
        c.sessionKey = f.market.issueSession(targettest::TargetFixture::seller());
        c.apiUrl = f.market.gatewayUrl();
        c.apiBase = f.market.baseUrl();
        c.relayOn = false;
        // Unticked, the box selects the method that methodOf(false) names, which is checked on the
        // market's side below.
        window.simpleSkuBox()->setChecked(false);
        // Ticked, this box makes the download store its rows without an outer id.
        window.findChild<QCheckBox *>(QStringLiteral("_chkNoOuter_id"))->setChecked(true);

        // trigger() returns while the requests are still running. The macro below keeps the event
        // loop turning until the closing prompt appears, for at most 20 seconds.
        window.command(QStringLiteral("actDownloadObject"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(shell.prompter.lastText(),
                                  QStringLiteral("完成\"使用目标店铺配置下载目标店铺宝贝列表\",请确认."), 20000);

        // One request carried the three ids joined by commas, so one string is expected here and
        // not three.
        QCOMPARE(f.batchesReceived(targettest::methodOf(false)), QStringList{f.numIids.join(QLatin1Char(','))});
        // A single group means a single account, 6 is 3 items x 2 SKUs, and max(outer_id) is empty
        // just when no row has an outer id.
        QCOMPARE(targettest::rowsOf(*shell.db, QStringLiteral("select UserID, count(*), max(outer_id) from TB_Object "
                                                              "group by UserID")),
                 QStringList{QStringLiteral("myshop|6|")});
        QVERIFY(!window.isProgressShowing());
    }

    // As a seller tries it: in increment mode the downloaded rows are ticked
    // and "上传库存到目标店铺" adds each source quantity once.
    void incrementModeTicksTheDownloadedRows()
    {
        targettest::TargetFixture f(2); // SKUs black XL (3) and white L (4) each
        Settings::instance().overrideValue(kPaceUpdateMs, QStringLiteral("0"));
        ShellFixture shell;
        AccountEditor editor(*shell.db, shell.prompter);
        editor.beginNew();
        QCOMPARE(editor.save(QStringLiteral("myshop"), QStringLiteral("pw"), QString()), AccountEditor::Field::None);
        SetParameter(*shell.db, nm::SelectedAccount, QStringLiteral("myshop"));
        // Value 1 is the increment mode, in which quantities are added to the market's stock
        // instead of replacing it.
        SetParameter(*shell.db, nm::StockUpdateMode, QStringLiteral("1"));
        for (int i = 0; i < 2; ++i) {
            // The entry and its source rows share the outer id O0 or O1, and the colours and sizes
            // name the market's SKUs, so each downloaded row finds one source row.
            targettest::addTargetEntry(*shell.db, f.numIids.at(i));
            shell.db->prepare(QStringLiteral("update TB_URL set outer_id=? where num_iid=?"))
                .bindAll(QStringLiteral("O%1").arg(i), f.numIids.at(i))
                .exec();
            // ?1 stands in both value lists, so the one bound outer id fills both rows.
            shell.db
                ->prepare(QStringLiteral("insert into TB_Source (outer_id, color, sku, num, price, approve_status) "
                                         "values (?1,'黑色','XL',2,10,'onsale'), (?1,'白色','L',5,10,'onsale')"))
                .bindAll(QStringLiteral("O%1").arg(i))
                .exec();
        }
        MainWindow &window = shell.show();
        QTRY_COMPARE(window.accountBox()->currentText(), QStringLiteral("myshop"));
        ApiConfig &c = apiConfig();
        c.appKey = f.market.appKey();
        c.appSecret = f.market.appSecret();
        c.sessionKey = f.market.issueSession(targettest::TargetFixture::seller());
        c.apiUrl = f.market.gatewayUrl();
        c.apiBase = f.market.baseUrl();
        c.relayOn = false;
        // Triggering a disabled QAction does nothing, so the upload command is enabled by hand
        // first.
        window.command(QStringLiteral("_Upload"))->setEnabled(true);

        window.command(QStringLiteral("actDownloadObject"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(shell.prompter.lastText(),
                                  QStringLiteral("完成\"使用目标店铺配置下载目标店铺宝贝列表\",请确认."), 20000);
        MatchedRowsModel &model = window.matchedView().model();
        // 2 items x 2 SKUs make 4 rows. The test ticks none itself, so the 4 ticks come from the
        // download. The row count is retried because the view may fill after the prompt.
        QTRY_COMPARE(model.rowCount(), 4);
        QCOMPARE(model.checkedCount(), 4);

        auto *updates = window.findChild<MarketUpdates *>(QStringLiteral("MarketUpdates"));
        QVERIFY(updates);
        // The spy must be in place before the trigger, since it records nothing emitted earlier.
        // The signal's first argument is the end reason, which tells a completed run from another
        // ending.
        QSignalSpy ended(&updates->stockUpload(), &CallChain::ended);
        window.command(QStringLiteral("_Upload"))->trigger();
        QVERIFY(ended.wait(20000));
        QCOMPARE(ended.first().first().value<CallChain::EndReason>(), CallChain::EndReason::Completed);

        for (const QString &numIid : std::as_const(f.numIids)) {
            const sandbox::Item &item = *f.market.shop(targettest::TargetFixture::seller()).item(numIid);
            // 3 + 2 = 5 and 4 + 5 = 9. Replacing the stock would leave 2 and 5, and adding twice
            // would give 7 and 14, so these values stand for exactly one addition.
            QCOMPARE(item.skus.at(0).quantity, 3 + 2);
            QCOMPARE(item.skus.at(1).quantity, 4 + 5);
        }
        // The rows stay listed after the upload but lose their ticks, 4 before and 0 now, so the
        // same quantities are not still marked for another increment.
        QTRY_COMPARE(model.rowCount(), 4);
        QCOMPARE(model.checkedCount(), 0);
    }

    // "清空目标店铺当前用户所有已下载的数据" while the download stores batches:
    // nothing is asked and nothing deleted; the run ends with every row.
    void clearingDuringADownloadDoesNothing()
    {
        // 45 items go out in batches of 20, 20 and 5, hence 3 requests, and with two SKUs each
        // they end as 90 rows. More than one batch is needed so that the clearing can fall between
        // two of them.
        targettest::TargetFixture f(45);
        ShellFixture shell;
        AccountEditor editor(*shell.db, shell.prompter);
        editor.beginNew();
        QCOMPARE(editor.save(QStringLiteral("myshop"), QStringLiteral("pw"), QString()), AccountEditor::Field::None);
        SetParameter(*shell.db, nm::SelectedAccount, QStringLiteral("myshop"));
        for (const QString &numIid : std::as_const(f.numIids))
            targettest::addTargetEntry(*shell.db, numIid);
        MainWindow &window = shell.show();
        QTRY_COMPARE(window.accountBox()->currentText(), QStringLiteral("myshop"));
        ApiConfig &c = apiConfig();
        c.appKey = f.market.appKey();
        c.appSecret = f.market.appSecret();
        c.sessionKey = f.market.issueSession(targettest::TargetFixture::seller());
        c.apiUrl = f.market.gatewayUrl();
        c.apiBase = f.market.baseUrl();
        c.relayOn = false;

        int sent = 0;
        // -1 means that the handler never got to the second request; 0 would mean that it did but
        // found no rows.
        int storedWhenCleared = -1;
        // Triggering the clear command from the chain's own signal puts it in the middle of the
        // run whatever the speed, which a timer could not promise. The counter goes up for each
        // request, but only the second one acts.
        connect(&window.targetCommands().download(), &CallChain::requestSent, &window, [&] {
            if (++sent != 2)
                return;
            // The first batch is stored; the second is on its way.
            storedWhenCleared = shell.db->scalar(QStringLiteral("select count(*) from TB_Object")).toInt();
            window.findChild<QAction *>(QStringLiteral("actObjectClearAccount"))->trigger();
        });
        window.command(QStringLiteral("actDownloadObject"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(shell.prompter.lastText(),
                                  QStringLiteral("完成\"使用目标店铺配置下载目标店铺宝贝列表\",请确认."), 20000);

        QCOMPARE(sent, 3);
        // The first batch had stored 20 items x 2 SKUs when the clear command came.
        QCOMPARE(storedWhenCleared, 40);
        // The command is refused before it asks, so the question is not among the prompts. The 90
        // rows below include the 40 from before the click.
        QVERIFY(!shell.prompter.texts().contains(QStringLiteral("是否要清空目标店铺所有已下载数据?")));
        QCOMPARE(shell.db->scalar(QStringLiteral("select count(*) from TB_Object where UserID='myshop'")).toInt(), 90);
        QVERIFY(!GetParameter(*shell.db, nm::LastTargetRun).isEmpty());
    }

    // A download that fails for good has emptied the list: its totals line
    // says so instead of counting the rows shown before.
    void failedDownloadLeavesAnEmptyTotalsLine()
    {
        targettest::TargetFixture f(1);
        ShellFixture shell;
        AccountEditor editor(*shell.db, shell.prompter);
        editor.beginNew();
        QCOMPARE(editor.save(QStringLiteral("myshop"), QStringLiteral("pw"), QString()), AccountEditor::Field::None);
        SetParameter(*shell.db, nm::SelectedAccount, QStringLiteral("myshop"));
        targettest::addTargetEntry(*shell.db, f.numIids.first());
        // Target quantity 1 against source quantity 2 makes both rows differ, which gives the 2, 2
        // and 0 of the first totals line.
        for (const char *outer : {"A", "B"}) {
            shell.db
                ->prepare(QStringLiteral("insert into TB_Object (UserID, outer_id, color, sku, num, num_iid) "
                                         "values ('myshop', ?, '红', 'XL', 1, '1')"))
                .bindAll(QString::fromLatin1(outer))
                .exec();
            shell.db
                ->prepare(QStringLiteral("insert into TB_Source (outer_id, color, sku, num) values (?, '红', 'XL', 2)"))
                .bindAll(QString::fromLatin1(outer))
                .exec();
        }
        MainWindow &window = shell.show();
        // Checked before the download, so that the zeros at the end are known to come from a
        // change and not from a line that was never filled.
        QTRY_COMPARE(window.targetTotalLabel()->text(),
                     QStringLiteral(" 共 2 项,其中有库存差异宝贝 2 项,无库存差异宝贝 0 项"));
        ApiConfig &c = apiConfig();
        c.appKey = f.market.appKey();
        c.appSecret = f.market.appSecret();
        // The market did not issue this session, unlike in the other downloads, so it answers with
        // Invalid Session and no row arrives.
        c.sessionKey = QStringLiteral("6100expired");
        c.apiUrl = f.market.gatewayUrl();
        c.apiBase = f.market.baseUrl();
        c.relayOn = false;

        window.command(QStringLiteral("actDownloadObject"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(
            shell.prompter.lastText().startsWith(QStringLiteral("下载失败.\r\n错误原因: Invalid Session")), 20000);
        QVERIFY(!window.isProgressShowing());
        // The two rows inserted above are gone from the view although nothing replaced them, and
        // the label has to follow the model down to 0.
        QCOMPARE(window.matchedView().model().rowCount(), 0);
        QCOMPARE(window.targetTotalLabel()->text(),
                 QStringLiteral(" 共 0 项,其中有库存差异宝贝 0 项,无库存差异宝贝 0 项"));
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file; without
// it the class's meta-object code would be missing at link time.
YQ_REGISTER_TEST(TestTargetWiring)
#include "tst_targetwiring.moc"
