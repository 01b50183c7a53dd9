// "下载当前店铺宝贝列表" in the target URL list window against the local
// marketplace: paging, captions, new entries, entries kept, errors, cancel.

#include "ShopListFixture.h"
#include "TestMain.h"

#include "api/CallChain.h"
#include "api/HttpComponent.h"
#include "source/FromDownloadDialog.h"
#include "source/ShopItemList.h"
#include "store/Diagnostics.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace yq;
using namespace shoplist;

namespace {

// Upper limit in milliseconds for the signal waits and polled comparisons below. They return as
// soon as their condition holds, so only a failing test spends the full 30 seconds.
constexpr int kWait = 30000;
const QString kSeller = QStringLiteral("myshop");

// Builds the num_iid of test item i, e.g. 7 gives "6300000000007". The LL suffix keeps the sum in
// 64 bits, since the base does not fit a 32-bit int.
QString numIidOf(int i)
{
    return QString::number(6300000000000LL + i);
}

} // namespace

// Drives the real window and its download chain through their widgets, then checks three sides:
// the requests the marketplace received, the texts the prompter was shown, and the rows left in
// TB_URL. init() builds a new market, database and window for each test, so request and row counts
// start at zero.
class ShopItemListTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<Fixture> f;
    std::unique_ptr<FromDownloadDialog> dialog;
    // Not owned here: the download lives in the dialog's object tree and goes when cleanup()
    // resets the dialog. init() sets the pointer again before the next test uses it.
    ShopItemListDownload *download = nullptr;
    // Read through the lambda given to AttachShopItemList, so a test can change the login after
    // the window is built.
    bool loggedIn = true;

    // Adds items numbered from up to from + count - 1. The number feeds num_iid, title and
    // outer_id, so a second batch needs its own start: addItems(2, "instock", 450) makes 450 and
    // 451, clear of the items 0 to 449.
    void addItems(int count, const QString &status = QStringLiteral("onsale"), int from = 0)
    {
        sandbox::Shop &shop = f->market.shop(kSeller);
        for (int i = from; i < from + count; ++i)
            shop.addItem(numIidOf(i), QStringLiteral("连衣裙%1").arg(i), QStringLiteral("10.00"), 1,
                         QStringLiteral("O%1").arg(i))
                .approveStatus = status;
    }
    void open()
    {
        dialog->prepare(UrlListMode::Target, QStringLiteral("配置目标下载源(我的店铺)"));
        dialog->show();
    }
    // Runs one of the two commands and waits for the chain's end.
    CallChain::EndReason run(bool onSale, const QString &q = QString())
    {
        // Written on each run, so the default null text also clears a keyword left by an earlier
        // run.
        dialog->findChild<QLineEdit *>(QStringLiteral("_q"))->setText(q);
        // The spy has to exist before the command is triggered, otherwise an end signalled during
        // trigger() would be missed.
        QSignalSpy ended(download, &CallChain::ended);
        auto *button = dialog->findChild<QToolButton *>(QStringLiteral("_DownloadShopList"));
        button->menu()->actions().at(onSale ? 0 : 1)->trigger();
        // An idle chain has either been refused at the start or has already ended, so there is
        // nothing to wait for. Stopped stands for a wait that ran out of time.
        if (download->state() != CallChain::State::Idle && !ended.wait(kWait))
            return CallChain::EndReason::Stopped;
        // With no end signal the chain did not run, and that also comes back as Completed. Tests
        // of a refused start must therefore look at prompts and requests, not at this result.
        return ended.isEmpty() ? CallChain::EndReason::Completed : ended.first().first().value<CallChain::EndReason>();
    }
    // Picks the API calls out of everything the market has received, in order of arrival. The list
    // covers the whole test, not just the latest run().
    QList<sandbox::ReceivedRequest> listCalls() const
    {
        QList<sandbox::ReceivedRequest> out;
        for (const auto &r : f->market.received())
            if (r.path == QLatin1String("/router/rest"))
                out << r;
        return out;
    }
    QString caption() const { return dialog->findChild<QLabel *>(QStringLiteral("_ProcessCaption"))->text(); }
    // isHidden() reads the panel's own flag. isVisible() would also be false whenever the window
    // around it is not shown.
    bool panelShown() const { return !dialog->findChild<QFrame *>(QStringLiteral("_ProcessPanel"))->isHidden(); }
    // The Tag condition matters because the source side (Tag 0) can have a group of the same name.
    qint64 defaultGroup()
    {
        return f->db->scalar(QStringLiteral("select Uniqid from TB_Groups where GroupName = '默认组' and Tag = 1"))
            .toLongLong();
    }
    int entryCount() { return f->db->scalar(QStringLiteral("select count(*) from TB_URL where Tag = 1")).toInt(); }

private Q_SLOTS:
    void init()
    {
        // The fixture comes first: the API settings, the dialog and the download all take their
        // values or references from it.
        f = std::make_unique<Fixture>();
        // No pause between pages; the cancel test raises this to hold the chain between two
        // requests.
        Settings::instance().overrideValue(kPaceSaleMs, QStringLiteral("0"));
        // Well below kWait, so a request that gets no answer times out before the test gives up
        // waiting.
        Settings::instance().overrideValue(kTransportTimeoutMs, QStringLiteral("3000"));
        ApiConfig &c = apiConfig();
        // The configuration is shared by all tests. Resetting it drops what an earlier one
        // changed, such as retryOn or the sub-account name.
        c = ApiConfig();
        c.appKey = f->market.appKey();
        c.appSecret = f->market.appSecret();
        c.sessionKey = f->market.issueSession(kSeller);
        c.apiUrl = f->market.gatewayUrl();
        c.apiBase = f->market.baseUrl();
        c.accountName = kSeller;
        // Lets the question before a download pass without scripting an answer in each test.
        f->prompter.setDefaultYes(true);
        dialog = std::make_unique<FromDownloadDialog>(*f->db, f->prompter);
        download = AttachShopItemList(*dialog, *f->db, f->prompter, [this] { return loggedIn; });
        loggedIn = true;
    }
    void cleanup()
    {
        // The dialog holds references to the fixture's database and prompter, so it has to go
        // before them.
        dialog.reset();
        f.reset();
    }

    // The same window is opened twice and the button must follow the login of each opening. hide()
    // comes in between because show() on a visible window does nothing.
    void buttonFollowsTheLogin()
    {
        loggedIn = false;
        open();
        auto *button = dialog->findChild<QToolButton *>(QStringLiteral("_DownloadShopList"));
        QVERIFY(!button->isEnabled());
        dialog->hide();
        loggedIn = true;
        open();
        QVERIFY(button->isEnabled());
    }

    // A page shorter than 200 ends the list, so the count is items / 200 + 1 in whole numbers: 450
    // gives 3 and 0 gives 1. With 400 the second page is full and could have a successor, so an
    // empty third page is needed to find the end.
    void pagesOfTwoHundred_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("requests");
        QTest::newRow("450: 200, 200, 50") << 450 << 3;
        QTest::newRow("400: a third page with no item") << 400 << 3;
        QTest::newRow("empty shop") << 0 << 1;
    }
    void pagesOfTwoHundred()
    {
        QFETCH(int, items);
        QFETCH(int, requests);
        addItems(items);
        // Numbered after the on-sale items. If the wrong status were listed, the caption and the
        // entry count would both be 2 too high.
        addItems(2, QStringLiteral("instock"), items); // not on sale
        open();
        QCOMPARE(run(true), CallChain::EndReason::Completed);

        const auto calls = listCalls();
        QCOMPARE(calls.size(), requests);
        for (int i = 0; i < calls.size(); ++i) {
            QCOMPARE(calls[i].param(QStringLiteral("method")), QStringLiteral("taobao.items.onsale.get"));
            // Pages count from 1, so call 0 has to carry "1".
            QCOMPARE(calls[i].param(QStringLiteral("page_no")), QString::number(i + 1));
            QCOMPARE(calls[i].param(QStringLiteral("page_size")), QStringLiteral("200"));
            QCOMPARE(calls[i].param(QStringLiteral("fields")),
                     QStringLiteral("nick,approve_status,title,outer_id,num_iid"));
            // Without a keyword the parameter must be left out altogether, not sent empty.
            QVERIFY(!calls[i].hasParam(QStringLiteral("q")));
        }
        // The one arg() call fills both places marked %1, giving (450/450) or, for the empty shop,
        // (0/0).
        QCOMPARE(caption(), QStringLiteral("正在下载当前店铺销售中列表...(%1/%1)").arg(items));
        // Comparing the full list also proves that no other message came between the question and
        // the final notice.
        QCOMPARE(f->prompter.texts(), QStringList({QStringLiteral("是否下载当前店铺销售中列表?"),
                                                   QStringLiteral("完成\"下载当前店铺销售中列表\",请确认.")}));
        QCOMPARE(f->prompter.shown().last().kind, Prompter::Kind::Information);
        QVERIFY(!panelShown());
        QCOMPARE(entryCount(), items);
        if (items > 0) {
            // Item 7 stands for the rest. A new entry goes to the target side and the default
            // group, is unticked (bCheck 0) and has an empty outer_id2, which is why the expected
            // row ends in a bar.
            QCOMPARE(
                rowsOf(*f->db, QStringLiteral("select Tag, uGroup, nick, approve_status, title, outer_id, detail_url, "
                                              "bCheck, outer_id2 from TB_URL where num_iid = '%1'")
                                   .arg(numIidOf(7))),
                QStringList(QStringLiteral("1|%1|myshop|onsale|连衣裙7|O7|http://item.taobao.com/item.htm?id=%2|0|")
                                .arg(defaultGroup())
                                .arg(numIidOf(7))));
        }
        // The list follows.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->listView()->model()->rowCount(), items, kWait);
    }

    // An entry counts as listed when side, nick and num_iid all match. Item 0 matches and keeps
    // its own title "mine"; item 1 is listed under another nick and item 2 on the source side
    // only, so both are added. That leaves 2 + 2 target rows, while the caption still counts all
    // three items as done.
    void listedEntriesAreCountedNotAddedAgain()
    {
        addItems(3);
        f->db->exec(QStringLiteral("insert into TB_URL (Tag, uGroup, nick, num_iid, title, outer_id) values "
                                   "(1, 0, 'myshop', '%1', 'mine', 'X'), (1, 0, 'other', '%2', 'theirs', ''), "
                                   "(0, 0, 'myshop', '%3', 'source side', '')")
                        .arg(numIidOf(0), numIidOf(1), numIidOf(2)));
        open();
        QCOMPARE(run(true), CallChain::EndReason::Completed);
        QCOMPARE(caption(), QStringLiteral("正在下载当前店铺销售中列表...(3/3)"));
        QCOMPARE(rowsOf(*f->db, QStringLiteral(
                                    "select nick, num_iid, title, outer_id from TB_URL where Tag = 1 order by Uniqid")),
                 QStringList({QStringLiteral("myshop|%1|mine|X").arg(numIidOf(0)),
                              QStringLiteral("other|%1|theirs|").arg(numIidOf(1)),
                              QStringLiteral("myshop|%1|连衣裙1|O1").arg(numIidOf(1)),
                              QStringLiteral("myshop|%1|连衣裙2|O2").arg(numIidOf(2))}));

        // A second download adds nothing.
        f->prompter.clear();
        QCOMPARE(run(true), CallChain::EndReason::Completed);
        QCOMPARE(entryCount(), 4);
    }

    // A sub-account ("myshop:op") lists its shop's items: an entry of the
    // shop, whether it carries the answer's nick, the sub-account (as a
    // target download leaves it) or none (added by hand), is not added again.
    void subAccountAddsOnlyNewItems_data()
    {
        QTest::addColumn<QString>("entryNick");
        QTest::newRow("the shop's nick") << QStringLiteral("myshop");
        QTest::newRow("the sub-account, other case") << QStringLiteral("MYSHOP:op");
        QTest::newRow("added by hand") << QString();
    }
    void subAccountAddsOnlyNewItems()
    {
        QFETCH(QString, entryNick);
        addItems(3);
        // Only the account name changes. The session is still the one issued for "myshop", so the
        // answers carry that nick, as the two added rows show.
        apiConfig().accountName = QStringLiteral("myshop:op");
        f->db
            ->prepare(QStringLiteral("insert into TB_URL (Tag, uGroup, nick, num_iid, title, outer_id) "
                                     "values (1, 0, ?, ?, 'mine', 'X')"))
            .bindAll(entryNick, numIidOf(0))
            .exec();
        open();
        QCOMPARE(run(true), CallChain::EndReason::Completed);
        QCOMPARE(caption(), QStringLiteral("正在下载当前店铺销售中列表...(3/3)"));
        // Item 0 must still be the single row inserted above, with its nick and title untouched,
        // whichever form the nick has.
        QCOMPARE(rowsOf(*f->db, QStringLiteral("select nick, num_iid, title from TB_URL order by Uniqid")),
                 QStringList({entryNick + QStringLiteral("|%1|mine").arg(numIidOf(0)),
                              QStringLiteral("myshop|%1|连衣裙1").arg(numIidOf(1)),
                              QStringLiteral("myshop|%1|连衣裙2").arg(numIidOf(2))}));

        // Each later download adds nothing.
        QCOMPARE(run(true), CallChain::EndReason::Completed);
        QCOMPARE(run(true), CallChain::EndReason::Completed);
        QCOMPARE(entryCount(), 3);
        QCOMPARE(f->prompter.lastText(), QStringLiteral("完成\"下载当前店铺销售中列表\",请确认."));
    }

    // Control characters and HTML entities in a title cost nothing.
    void damagedTitlesCostNothing()
    {
        addItems(3);
        sandbox::Item &damaged = *f->market.shop(kSeller).item(numIidOf(1));
        damaged.textsAsEntered = true;
        // Holds the same control character twice, raw (hex 0B) and as an entity (decimal 11). Both
        // must vanish from the stored title, while &nbsp; becomes the character U+00A0.
        damaged.title = QStringLiteral("连衣\x0B裙&#11;&nbsp;新款");
        open();
        QCOMPARE(run(true), CallChain::EndReason::Completed);
        QCOMPARE(
            rowsOf(*f->db, QStringLiteral("select title from TB_URL order by Uniqid")),
            QStringList({QStringLiteral("连衣裙0"), QStringLiteral("连衣裙\u00A0新款"), QStringLiteral("连衣裙2")}));
        QCOMPARE(f->prompter.lastText(), QStringLiteral("完成\"下载当前店铺销售中列表\",请确认."));
    }

    // An item that cannot be stored is named and counted, and the full page
    // it came on still asks for the next one.
    void unsavedItemIsCountedAndTheListGoesOn()
    {
        addItems(450);
        // The trigger aborts the insert of item 7 alone, so the other 449 go through the normal
        // path.
        f->db->exec(QStringLiteral("create trigger refuse before insert on TB_URL when new.num_iid='%1' "
                                   "begin select raise(abort, 'refused'); end")
                        .arg(numIidOf(7)));
        QStringList pane;
        Diagnostics::instance().setSink([&pane](const QString &line) { pane << line; });
        open();
        QCOMPARE(run(true), CallChain::EndReason::Completed);
        Diagnostics::instance().setSink({});
        // Paging must go by the items received, not by those stored. The page with item 7 stores
        // 199 but held 200; taking 199 as a short page would end the list early.
        QCOMPARE(listCalls().size(), 3);
        QCOMPARE(entryCount(), 449);
        QCOMPARE(caption(), QStringLiteral("正在下载当前店铺销售中列表...(449/450)"));
        QCOMPARE(f->prompter.lastText(), QStringLiteral("完成\"下载当前店铺销售中列表\",请确认.\r\n"
                                                        "(有 1 个宝贝未能保存,详情见调试信息.)"));
        // One failed insert gives one error line, which starts with the database's message and
        // ends with the item's num_iid.
        const QStringList errors = pane.filter(QStringLiteral("sql error:"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(QStringLiteral("sql error:refused\r\n")), qPrintable(errors.first()));
        QVERIFY(errors.first().endsWith(QStringLiteral("insert into TB_URL: num_iid=") + numIidOf(7)));
    }

    void warehouseWithKeyword()
    {
        addItems(2);
        sandbox::Shop &shop = f->market.shop(kSeller);
        shop.addItem(QStringLiteral("7001"), QStringLiteral("红色外套"), QStringLiteral("9.00")).approveStatus =
            QStringLiteral("instock");
        shop.addItem(QStringLiteral("7002"), QStringLiteral("蓝色裤子"), QStringLiteral("9.00")).approveStatus =
            QStringLiteral("instock");
        open();
        // The keyword must be sent without its outer spaces. It matches 7001 but not 7002, and the
        // two on-sale dresses belong to the other list.
        QCOMPARE(run(false, QStringLiteral(" 外套 ")), CallChain::EndReason::Completed);
        const auto calls = listCalls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].param(QStringLiteral("method")), QStringLiteral("taobao.items.inventory.get"));
        QCOMPARE(calls[0].param(QStringLiteral("q")), QStringLiteral("外套"));
        QCOMPARE(f->prompter.texts(), QStringList({QStringLiteral("是否下载当前店铺仓库中列表?"),
                                                   QStringLiteral("完成\"下载当前店铺仓库中列表\",请确认.")}));
        QCOMPARE(rowsOf(*f->db, QStringLiteral("select num_iid, approve_status from TB_URL")),
                 QStringList({QStringLiteral("7001|instock")}));
    }

    // Covers a start without a group and one declined at the question. The result of run() is
    // ignored because it reads Completed in both cases.
    void refusedStarts()
    {
        addItems(1);
        SetParameter(*f->db, nm::TargetGroup, QString()); // no group ticked
        open();
        run(true);
        QCOMPARE(
            f->prompter.texts(),
            QStringList({QStringLiteral("使用下载当前店铺销售中列表前,请先选择组.(如果选择多组,将以第一个组为准)")}));
        SetParameter(*f->db, nm::TargetGroup, QStringLiteral("默认组"));
        open();
        f->prompter.clear();
        // Overrides the fixture's default yes for the question that follows.
        f->prompter.answerNo();
        run(false);
        QCOMPARE(f->prompter.texts(), QStringList({QStringLiteral("是否下载当前店铺仓库中列表?")}));
        QVERIFY(listCalls().isEmpty());
        QCOMPARE(entryCount(), 0);
    }

    // The message column holds just the start of the expected text, as the test compares with
    // startsWith().
    void failuresEndTheDownload_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("reason");
        QTest::newRow("marketplace error, no retry")
            << int(sandbox::Fault::IspError)
            << "下载失败.\r\n错误原因: Remote service error,isp.top-remote-connection-timeout,"
            << int(CallChain::EndReason::MarketError);
        QTest::newRow("transport error") << int(sandbox::Fault::Refuse)
                                         << "由于淘宝服务器原因,调用淘宝接口失败,请稍候重试."
                                         << int(CallChain::EndReason::TransportError);
    }
    void failuresEndTheDownload()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        QFETCH(int, reason);
        // Retrying is switched on so that the request count means something: page 1 plus the
        // failed page 2 make 2, and a retry would make it 3.
        apiConfig().retryOn = true;
        addItems(450);
        open();
        // Page 1 goes through; page 2 fails (the request leaves at the next event loop run).
        QSignalSpy sent(download, &CallChain::requestSent);
        connect(download, &CallChain::requestSent, this, [this, fault, &sent] {
            // The spy was connected before this lambda and so is called first: its count already
            // includes the request being announced, and 2 means page 2.
            if (sent.count() == 2)
                f->market.injectFault(sandbox::Fault(fault), QStringLiteral("taobao.items.onsale.get"));
        });
        QCOMPARE(int(run(true)), reason);
        QCOMPARE(listCalls().size(), 2);
        QVERIFY(f->prompter.lastText().startsWith(message));
        QCOMPARE(f->prompter.shown().last().kind, Prompter::Kind::Error);
        QVERIFY(!panelShown());
        QCOMPARE(entryCount(), 200); // what came so far stays
    }

    void cancelEndsAtTheNextTick()
    {
        // Ten minutes is far beyond kWait, so page 2 cannot leave by itself and the chain rests
        // after page 1.
        Settings::instance().overrideValue(kPaceSaleMs, QStringLiteral("600000"));
        addItems(450);
        open();
        QSignalSpy ended(download, &CallChain::ended);
        // Triggered directly because run() would block until the chain ends.
        dialog->findChild<QToolButton *>(QStringLiteral("_DownloadShopList"))->menu()->actions().at(0)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(caption(), QStringLiteral("正在下载当前店铺销售中列表...(200/450)"), kWait);
        dialog->findChild<QPushButton *>(QStringLiteral("_ProcessCancel"))->click();
        // Cancelling hides the panel at once, but the chain notices it only when its pacing timer
        // fires, so no end has been signalled yet.
        QVERIFY(!panelShown());
        QVERIFY(ended.isEmpty());
        // Replaces the ten-minute wait with one that runs out at the next event loop run.
        download->pacingTimer()->start(0);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kWait);
        QCOMPARE(ended.first().first().value<CallChain::EndReason>(), CallChain::EndReason::Cancelled);
        QCOMPARE(listCalls().size(), 1);
        // A cancelled download shows no final notice; the opening question stays the only text.
        QCOMPARE(f->prompter.texts(), QStringList({QStringLiteral("是否下载当前店铺销售中列表?")}));
        // The window's list loading is not stopped by this cancel.
        dialog->config().loadList();
        QCOMPARE(dialog->listView()->model()->rowCount(), 200);
    }
};

YQ_REGISTER_TEST(ShopItemListTest)
#include "tst_shopitemlist.moc"
