// The target download end to end against the local marketplace, in both
// request modes: batches, captions, replaced rows, completion steps, the
// outer id options, the seller check, failures and cancel.

#include "TargetFixture.h"

#include "store/Diagnostics.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "target/TargetItemRows.h"

#include "TestMain.h"

#include <QRegularExpression>
#include <QSignalSpy>

using namespace yq;
using namespace targettest;

// QTest carries column values through the meta-type system, so this enum has to be declared before
// addColumn<sandbox::Fault> and the matching QFETCH use it. The macro must stand at global scope.
Q_DECLARE_METATYPE(yq::sandbox::Fault)

namespace {

// Closing text of a run that got through all its steps. Tests compare it literally, so a changed
// wording in the download has to be changed here too.
const QString kDone = QStringLiteral("完成\"使用目标店铺配置下载目标店铺宝贝列表\",请确认.");
// Twelve columns of the row stored first. rowsOf joins them with "|", so an expected string has
// eleven separators, and adjoining ones stand for blank columns.
const QString kFirstRowColumns = QStringLiteral(
    "select title, oldcode, outer_id, color, sku, num, price, Item_Price, approve_status, sku_id, outer_id_sku, "
    "is_fenxiao from TB_Object where UserID='myshop' order by Uniqid limit 1");

} // namespace

// Tests build their own fixture with its own marketplace and database, so they share no rows and
// can run in any order. Row counts rest on the fixture's items having two SKUs each.
class TestTargetDownload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void batchesOfTwentyInBothModes_data()
    {
        QTest::addColumn<bool>("simpleSku");
        QTest::addColumn<QString>("firstRow");
        // Simple SKU mode: title and outer id from the URL entry, on sale.
        QTest::newRow("simple SKU") << true
                                    << QStringLiteral("T6200000000000|||黑色|XL|3|10|0|onsale|62000000000001||0");
        // The full item answer also fills article number, outer ids and item price. In both rows
        // the SKU id is the item number followed by 1.
        QTest::newRow("full item") << false
                                   << QStringLiteral("连衣裙0|H0|O0|黑色|XL|3|10|10|onsale|62000000000001|S0a|0");
    }
    // With 45 items the run must ask for 20, 20 and 5, and store 45 x 2 = 90 rows. The extra rows
    // and entries prepared first are there to be replaced, ignored or left alone.
    void batchesOfTwentyInBothModes()
    {
        QFETCH(bool, simpleSku);
        QFETCH(QString, firstRow);
        TargetFixture f(45);
        f.simpleSku = simpleSku;
        f.tickAll();
        // Neither this entry nor the next may be picked up. If they were, 47 numbers would be
        // requested and the last batch would hold 7 instead of 5.
        addTargetEntry(*f.db, TargetFixture::numIidOf(0), false);       // not ticked
        addTargetEntry(*f.db, TargetFixture::numIidOf(1), true, {}, 0); // source side
        // An old row of the account itself. It has to be gone after the run, or the count would be
        // 91. The row of the other account below shares an item number with the run and must
        // survive.
        addObjectRow(*f.db, QStringLiteral("myshop"), QStringLiteral("1"), QStringLiteral("gone"));
        addObjectRow(*f.db, QStringLiteral("other"), TargetFixture::numIidOf(0), QStringLiteral("keep"));
        // A spy records just what is emitted after it is made, so both are set up before the run.
        QSignalSpy reloads(&f.download, &TargetDownload::viewReloadRequested);
        QSignalSpy quota(&f.download, &TargetDownload::quotaRefreshRequested);

        // A true result does not mean success: the failure and cancel tests expect it as well.
        // What became of the run has to be read from the prompts, rows and parameters.
        QVERIFY(f.run());

        const QStringList batches = f.batchesReceived(methodOf(simpleSku));
        QCOMPARE(batches.size(), 3);
        QCOMPARE(batches.at(0), f.numIids.mid(0, 20).join(QLatin1Char(',')));
        QCOMPARE(batches.at(1), f.numIids.mid(20, 20).join(QLatin1Char(',')));
        QCOMPARE(batches.at(2), f.numIids.mid(40, 5).join(QLatin1Char(',')));
        QCOMPARE(f.batchesReceived(methodOf(!simpleSku)).size(), 0);
        // The percentage counts finished batches, not items: 1 of 3 gives 33 and 2 of 3 gives 67,
        // where 20 of 45 items would have given 44.
        QCOMPARE(f.panel2.captions.mid(0, 4), QStringList({QStringLiteral("店铺:myshop\r\n正在下载中...(0%)"),
                                                           QStringLiteral("正在下载目标店铺宝贝数据...(33%)"),
                                                           QStringLiteral("正在下载目标店铺宝贝数据...(67%)"),
                                                           QStringLiteral("下载完毕,正在刷新并保存数据...")}));
        QVERIFY(!f.panel2.visible);

        QCOMPARE(f.objectRows(QStringLiteral("myshop")), 90);
        QCOMPARE(rowsOf(*f.db, kFirstRowColumns), QStringList{firstRow});
        QCOMPARE(rowsOf(*f.db, QStringLiteral("select num_iid, outer_id from TB_Object where UserID='other'")),
                 QStringList{TargetFixture::numIidOf(0) + QStringLiteral("|keep")});
        // The time of the run is written on completion. The failure and cancel tests rely on this
        // by expecting the parameter to be still empty.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(GetParameter(*f.db, nm::LastTargetRun))
                    .hasMatch());
        // The whole list is compared, so an additional prompt between the question and the closing
        // message fails the test.
        QCOMPARE(f.prompter.texts(),
                 QStringList({QStringLiteral("是否 “使用[目标店铺配置]下载目标店铺宝贝列表”?"), kDone}));
        QCOMPARE(f.prompter.shown().last().kind, Prompter::Kind::Information);
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(quota.count(), 1);
    }

    // Duplicate entries are not merged. Three entries for two items give the numbers first,
    // second, first in one request, and 3 x 2 = 6 rows, with the repeated item's rows stored
    // twice.
    void tickedTwiceIsRequestedAndStoredTwice()
    {
        TargetFixture f(2);
        addTargetEntry(*f.db, f.numIids.at(0));
        addTargetEntry(*f.db, f.numIids.at(1));
        addTargetEntry(*f.db, f.numIids.at(0));
        QVERIFY(f.run());
        QCOMPARE(f.batchesReceived(methodOf(true)), QStringList{f.numIids.at(0) + QStringLiteral(",") + f.numIids.at(1)
                                                                + QStringLiteral(",") + f.numIids.at(0)});
        QCOMPARE(f.objectRows(QStringLiteral("myshop")), 6);
    }

    // An empty override column means that the entry has none. The word null is a marker that
    // blanks the outer id, and is not stored as text.
    void outerIdOverrides_data()
    {
        QTest::addColumn<bool>("noOuterId");
        QTest::addColumn<QString>("override"); // outer_id2 of the first item's entry
        QTest::addColumn<QString>("first");    // outer_id of the first item's rows
        QTest::addColumn<QString>("second");   // ... of the second item's rows
        QTest::newRow("null empties") << false << QStringLiteral("null") << QString() << QStringLiteral("O1");
        QTest::newRow("override, trimmed")
            << false << QStringLiteral(" X9 ") << QStringLiteral("X9") << QStringLiteral("O1");
        QTest::newRow("no outer ids") << true << QString() << QString() << QString();
        // The option blanks the second item's outer id, while the first ends with X9. The override
        // therefore has to take effect after the option, or its value would be lost.
        QTest::newRow("override wins over the option")
            << true << QStringLiteral("X9") << QStringLiteral("X9") << QString();
    }
    void outerIdOverrides()
    {
        QFETCH(bool, noOuterId);
        QFETCH(QString, override);
        QFETCH(QString, first);
        QFETCH(QString, second);
        TargetFixture f(2);
        f.simpleSku = false;
        f.noOuterId = noOuterId;
        addTargetEntry(*f.db, f.numIids.at(0), true, override);
        addTargetEntry(*f.db, f.numIids.at(1));
        // Same item number under another account. The override step must be limited to the account
        // of the run, or this row would lose its value.
        addObjectRow(*f.db, QStringLiteral("other"), f.numIids.at(0), QStringLiteral("keep"));

        QVERIFY(f.run());

        // The distinct query folds an item's two SKU rows into one value. If the override reached
        // just one of them, two values would come back and the comparison would fail.
        const QString sql =
            QStringLiteral("select distinct outer_id from TB_Object where UserID='myshop' and num_iid='%1'");
        QCOMPARE(rowsOf(*f.db, sql.arg(f.numIids.at(0))), QStringList{first});
        QCOMPARE(rowsOf(*f.db, sql.arg(f.numIids.at(1))), QStringList{second});
        QCOMPARE(rowsOf(*f.db, QStringLiteral("select outer_id from TB_Object where UserID='other'")),
                 QStringList{QStringLiteral("keep")});
        // The counter runs over entries with an override, not over ticked ones: two entries are
        // ticked here, yet the caption says 1/1.
        if (!override.isEmpty())
            QVERIFY(f.panel2.captions.contains(QStringLiteral("下载完毕,正在刷新并保存数据...1/1")));
        QCOMPARE(f.prompter.lastText(), kDone);
    }

    void sellerCheck_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("warning"); // empty: the run completes
        // The part before the colon is matched against the seller without regard to letter case,
        // so MYSHOP:op may download items of myshop.
        QTest::newRow("sub-account of the shop") << QStringLiteral("MYSHOP:op") << QString();
        QTest::newRow("another shop") << QStringLiteral("othershop")
                                      << QStringLiteral("下载失败，选择的登录帐号与下载的宝贝所属卖家不一致,"
                                                        "请选择正确的帐号再下载.\r\n(登录:othershop-宝贝归属:myshop)");
    }
    void sellerCheck()
    {
        QFETCH(QString, account);
        QFETCH(QString, warning);
        // 25 items make two batches. That lets the mismatch case show that the run stops after the
        // first answer, with one request received.
        TargetFixture f(25);
        f.simpleSku = false;
        f.account = account;
        f.tickAll();
        QSignalSpy ended(&f.download, &CallChain::ended);

        QVERIFY(f.run());

        if (warning.isEmpty()) {
            // Rows belong to the full login name, sub-account included, and are counted under it:
            // 25 x 2 = 50.
            QCOMPARE(f.objectRows(account), 50);
            QCOMPARE(f.prompter.lastText(), kDone);
            return;
        }
        QCOMPARE(f.prompter.lastText(), warning);
        QCOMPARE(f.prompter.shown().last().kind, Prompter::Kind::Warning);
        // A mismatch ends the chain as Stopped, which is distinct from the Cancelled that a user's
        // cancel gives.
        QCOMPARE(ended.last().at(0).value<CallChain::EndReason>(), CallChain::EndReason::Stopped);
        QCOMPARE(f.batchesReceived(methodOf(false)).size(), 1);
        // The very first item already belongs to the wrong seller, so the table stays empty for
        // all accounts.
        QCOMPARE(rowsOf(*f.db, QStringLiteral("select count(*) from TB_Object")), QStringList{QStringLiteral("0")});
        QCOMPARE(GetParameter(*f.db, nm::LastTargetRun), QString());
    }

    // A row that cannot be stored ends the run with its error; the rows
    // stored before it stay and no further batch is asked for.
    void storageFailureEndsTheRunWithItsError()
    {
        TargetFixture f(45);
        f.simpleSku = false;
        // Item 25 is the sixth of the second batch. The first batch gives 40 rows and items 20 to
        // 24 give 10, so 50 rows stay and the third batch is never requested.
        f.market.shop(TargetFixture::seller()).item(TargetFixture::numIidOf(25))->price = QStringLiteral("abc");
        f.tickAll();
        QStringList diagnostics;
        Diagnostics::instance().setSink([&diagnostics](const QString &line) { diagnostics << line; });

        QVERIFY(f.run());
        // The sink refers to the local list and the Diagnostics object is shared, so it is
        // detached once the run is over.
        Diagnostics::instance().setSink({});

        QCOMPARE(f.prompter.lastText(),
                 QStringLiteral("下载失败.\r\n错误原因: 'abc' is not a valid floating point value "
                                "(price, num_iid 6200000000025)"));
        QCOMPARE(f.prompter.shown().last().title, QStringLiteral("提示"));
        QVERIFY(!f.panel2.visible);
        QCOMPARE(f.batchesReceived(methodOf(false)).size(), 2);
        QCOMPARE(f.objectRows(QStringLiteral("myshop")), 50); // batch 1 and items 20 to 24
        QCOMPARE(GetParameter(*f.db, nm::LastTargetRun), QString());
        QVERIFY(diagnostics.filter(QStringLiteral("Error:'abc'")).size() == 1);
        // A failed run must leave the chain ready for another start.
        QVERIFY(f.download.canStart());
    }

    void cancelKeepsTheRowsStoredSoFar()
    {
        TargetFixture f(45);
        f.simpleSku = false;
        f.tickAll();
        // An override is waiting for the first item. Its rows keep O0 at the end, which shows that
        // the completion steps are skipped after a cancel.
        f.db->exec(QStringLiteral("update TB_URL set outer_id2='X9' where num_iid='6200000000000'"));
        int sent = 0;
        // Counting sent requests puts the cancel at a fixed point. The answer to the second
        // request is still stored, hence 40 items x 2 = 80 rows, and the third batch is not sent.
        connect(&f.download, &CallChain::requestSent, &f.download, [&] {
            if (++sent == 2)
                f.host.cancel(2); // the second batch is already in flight
        });
        QSignalSpy ended(&f.download, &CallChain::ended);

        QVERIFY(f.run());

        QCOMPARE(ended.last().at(0).value<CallChain::EndReason>(), CallChain::EndReason::Cancelled);
        QCOMPARE(f.batchesReceived(methodOf(false)).size(), 2);
        QCOMPARE(f.objectRows(QStringLiteral("myshop")), 80);
        QCOMPARE(rowsOf(*f.db, QStringLiteral("select distinct outer_id from TB_Object where num_iid='6200000000000'")),
                 QStringList{QStringLiteral("O0")});
        QCOMPARE(GetParameter(*f.db, nm::LastTargetRun), QString());
        QVERIFY(!f.prompter.texts().contains(kDone));
    }

    // The account's old rows are removed before the first answer is in, so a failure at that point
    // leaves it with none. Rows of other accounts are untouched.
    void failingFirstRequestLeavesNoRows()
    {
        TargetFixture f(3);
        f.tickAll();
        addObjectRow(*f.db, QStringLiteral("myshop"), f.numIids.at(0), QStringLiteral("old"));
        addObjectRow(*f.db, QStringLiteral("other"), f.numIids.at(0), QStringLiteral("keep"));
        // A business error ends the run with a message, unlike the faults in the retry test below.
        f.market.injectFault(sandbox::Fault::BusinessError, methodOf(true));

        QVERIFY(f.run());

        QVERIFY(f.prompter.lastText().startsWith(QStringLiteral("下载失败.\r\n错误原因: Remote service error,isv.")));
        QCOMPARE(f.objectRows(QStringLiteral("myshop")), 0);
        QCOMPARE(f.objectRows(QStringLiteral("other")), 1);
        QCOMPARE(GetParameter(*f.db, nm::LastTargetRun), QString());
    }

    void platformAndTransportErrorsAreRetried_data()
    {
        QTest::addColumn<sandbox::Fault>("fault");
        QTest::addColumn<QString>("retryPrefix");
        QTest::newRow("platform-side error") << sandbox::Fault::IspError << QStringLiteral("淘宝错误");
        QTest::newRow("connection refused") << sandbox::Fault::Refuse << QString();
        // This answer and the proxy page do arrive, but cannot be read as a complete result. They
        // must be repeated just like a refused connection. The retry prefix is set for the
        // platform-side error alone.
        QTest::newRow("answer cut inside a SKU") << sandbox::Fault::CutInSku << QString();
        QTest::newRow("proxy page with status 200") << sandbox::Fault::HtmlPage << QString();
    }
    void platformAndTransportErrorsAreRetried()
    {
        QFETCH(sandbox::Fault, fault);
        QFETCH(QString, retryPrefix);
        TargetFixture f(3);
        f.simpleSku = false;
        f.tickAll();
        f.market.injectFault(fault, methodOf(false));
        QSignalSpy sent(&f.download, &CallChain::requestSent);

        QVERIFY(f.run());

        // Three items fit one batch, so two sends are the failed request and its repeat. Six rows
        // show that the spoilt answer left nothing behind to be doubled.
        QCOMPARE(sent.count(), 2);
        QCOMPARE(f.host.failureCounter(), 1);
        QCOMPARE(f.objectRows(QStringLiteral("myshop")), 6);
        QCOMPARE(f.prompter.texts().last(), kDone);
        QCOMPARE(f.host.retryPrefix(), retryPrefix);
    }

    // The list of texts also fixes the order of the checks: a missing account or source is
    // reported without the question being asked, and a visible panel refuses the start silently.
    void refusedStarts_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<bool>("panelShowing");
        QTest::addColumn<QStringList>("texts");
        const QString question = QStringLiteral("是否 “使用[目标店铺配置]下载目标店铺宝贝列表”?");
        QTest::newRow("no account") << QStringLiteral(" ") << true << true << false
                                    << QStringList{QStringLiteral("请选择登录帐号.")};
        QTest::newRow("nothing ticked") << QStringLiteral("myshop") << false << true << false
                                        << QStringList{QStringLiteral(
                                               "没有配置目标店铺下载源,请进入<配置目标店铺下载源>进行配置勾选")};
        QTest::newRow("answered no") << QStringLiteral("myshop") << true << false << false << QStringList{question};
        QTest::newRow("a panel is showing") << QStringLiteral("myshop") << true << true << true << QStringList{};
    }
    void refusedStarts()
    {
        QFETCH(QString, account);
        QFETCH(bool, ticked);
        QFETCH(bool, answerYes);
        QFETCH(bool, panelShowing);
        QFETCH(QStringList, texts);
        TargetFixture f(2);
        f.account = account;
        addTargetEntry(*f.db, f.numIids.at(0), ticked);
        // A ticked entry on the source side must not count as a target source, or the case with
        // nothing ticked would reach the question.
        addTargetEntry(*f.db, f.numIids.at(1), true, {}, 0);
        // This row has to survive a refused start: old rows may be deleted only after the question
        // is answered with yes.
        addObjectRow(*f.db, QStringLiteral("myshop"), f.numIids.at(0), QStringLiteral("old"));
        if (!answerYes)
            f.prompter.answerNo();
        f.panel1.visible = panelShowing;

        // Started directly instead of through run(), because a refusal leaves the chain Idle and
        // can be checked as soon as the call returns.
        f.download.startDownload();

        QCOMPARE(f.prompter.texts(), texts);
        QCOMPARE(f.download.state(), CallChain::State::Idle);
        QCOMPARE(f.objectRows(QStringLiteral("myshop")), 1);
        QVERIFY(!f.panel2.visible);
        QCOMPARE(f.market.received().size(), 0);
    }

    void itemWithoutSkus_data()
    {
        QTest::addColumn<bool>("simpleSku");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("simple SKU: no row") << true << QStringList{};
        // Z1 from the item's properties serves as article number and, since the item has no outer
        // id, as outer id too. Price 5.50 is stored as the number 5.5 in both price columns.
        QTest::newRow("full item: the item row")
            << false << QStringList{QStringLiteral("连衣裙|Z1|Z1|||7|5.5|5.5|instock|||1")};
    }
    void itemWithoutSkus()
    {
        QFETCH(bool, simpleSku);
        QFETCH(QStringList, rows);
        TargetFixture f(0);
        f.simpleSku = simpleSku;
        // The reference points at the item the marketplace serves, so the settings below must be
        // made before the run.
        sandbox::Item &item =
            f.market.shop(TargetFixture::seller())
                .addItem(QStringLiteral("6300000000001"), QStringLiteral("连衣裙"), QStringLiteral("5.50"), 7);
        item.approveStatus = QStringLiteral("instock");
        item.propsName = QStringLiteral("13021751:2:货号:Z1");
        item.isFenxiao = true;
        addTargetEntry(*f.db, item.numIid);

        QVERIFY(f.run());

        QCOMPARE(rowsOf(*f.db, kFirstRowColumns), rows);
        QCOMPARE(f.prompter.lastText(), kDone);
    }

    // The state of each row: in simple SKU mode the answer has none, so the
    // item's entry tells it when the shop list recorded one (a warehouse item
    // is not on sale); in full item mode the item's own state.
    void statesOfTheRows_data()
    {
        QTest::addColumn<bool>("simpleSku");
        QTest::addColumn<QString>("entryState");
        QTest::addColumn<QString>("rowState");
        QTest::newRow("simple SKU, warehouse item") << true << QStringLiteral("instock") << QStringLiteral("instock");
        QTest::newRow("simple SKU, item on sale") << true << QStringLiteral("onsale") << QStringLiteral("onsale");
        QTest::newRow("simple SKU, state not known") << true << QString() << QStringLiteral("onsale");
        // A state made of blanks counts as not known and falls back to onsale, the same as an
        // empty one.
        QTest::newRow("simple SKU, blank state") << true << QStringLiteral("  ") << QStringLiteral("onsale");
        QTest::newRow("full item, the item's own") << false << QString() << QStringLiteral("instock");
    }
    void statesOfTheRows()
    {
        QFETCH(bool, simpleSku);
        QFETCH(QString, entryState);
        QFETCH(QString, rowState);
        TargetFixture f(1);
        f.simpleSku = simpleSku;
        // The marketplace says instock in all cases. A simple SKU row that ends as onsale can
        // therefore not have taken its state from there.
        f.market.shop(TargetFixture::seller()).item(f.numIids.first())->approveStatus = QStringLiteral("instock");
        f.tickAll();
        // This comes after tickAll, which creates the entry that is updated here.
        f.db->prepare(QStringLiteral("update TB_URL set approve_status=?")).bindAll(entryState).exec();

        QVERIFY(f.run());

        QCOMPARE(rowsOf(*f.db, QStringLiteral("select approve_status from TB_Object where UserID='myshop'")),
                 (QStringList{rowState, rowState}));
    }
};

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included after
// it, as done below.
YQ_REGISTER_TEST(TestTargetDownload)
#include "tst_targetdownload.moc"
