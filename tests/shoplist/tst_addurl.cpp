// The window "添加单个宝贝链接(URL)": pasted addresses, and the search of a
// shop's result pages in the embedded browser against the local marketplace.

#include "ShopListFixture.h"
#include "TestMain.h"

#include "source/AddUrlDialog.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace yq;
using namespace shoplist;

namespace {

// WebEngine's first start is slow on a small machine.
constexpr int kPageTimeoutMs = 60000;

// Plain form of a market item address. A number added to it gives a line that needs no correction,
// so the tests build both input and expected text from it.
const QString kItem = QStringLiteral("http://item.taobao.com/item.htm?id=");

// Finds a widget by its object name at any depth below the parent. A wrong name or type ends the
// whole test program through qFatal with the name in the message, so callers can use the result
// without a null check.
template<typename T> T *child(QObject &parent, const char *name)
{
    T *c = parent.findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

} // namespace

// Works the window through its named widgets, as a user would, and then compares what the prompter
// was asked, what the memo holds and which rows TB_URL has. Each test starts from its own fixture,
// group and dialog. Prompter answers have to be queued before the click that leads to the
// question.
class AddUrlTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<Fixture> f;
    // Declared after the fixture because it is built on the fixture's database and prompter:
    // members are destroyed in reverse order, so the dialog goes first.
    std::unique_ptr<AddUrlDialog> dialog;
    // Row id of the group "G1", set anew in init(). Expected rows insert it with arg(group)
    // instead of assuming a number.
    qint64 group = 0;

    // Can be called again on the same dialog, as showingCreatesTheSearchRowsAndFillsThem() does to
    // change from one side to the other.
    void open(UrlListMode mode)
    {
        dialog->prepare(UrlGroup{group, QStringLiteral("G1"), true}, mode, QStringLiteral("搜索添加宝贝链接(URL)-G1"));
        dialog->show();
    }
    void click(const char *name) { child<QPushButton>(*dialog, name)->click(); }
    // One string per row, columns joined by "|", in the order of insertion. A column that was
    // never set reads as empty, so a row with only Tag, uGroup and num_iid gives "1|0|3||".
    QStringList entries()
    {
        return rowsOf(*f->db,
                      QStringLiteral("select Tag, uGroup, num_iid, detail_url, title from TB_URL order by Uniqid"));
    }
    // Runs a search and waits for its end.
    bool search()
    {
        // The spy has to exist before the click, or a search that ends inside the click would go
        // unnoticed.
        QSignalSpy ended(dialog.get(), &AddUrlDialog::searchEnded);
        click("_Search");
        // wait() only sees a signal that arrives after it was called. The count covers a search
        // that had already ended by then, where wait() would run into the timeout and return
        // false.
        return ended.wait(kPageTimeoutMs) || ended.count() == 1;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<Fixture>();
        group = addGroup(*f->db, QStringLiteral("G1"), 0);
        dialog = std::make_unique<AddUrlDialog>(*f->db, f->prompter);
    }
    void cleanup()
    {
        // Same order as the members need: the dialog must not outlive the database and prompter it
        // was given.
        dialog.reset();
        f.reset();
    }

    void showingCreatesTheSearchRowsAndFillsThem()
    {
        QVERIFY(!ParameterExists(*f->db, nm::TargetShopAddress));
        open(UrlListMode::Target);
        // A single opening creates all four rows with their defaults: "0" for the two type rows
        // and empty text for the address and keyword rows.
        QCOMPARE(rowsOf(*f->db,
                        QStringLiteral(
                            "select NM, ParaValue, ParaDesc from _Parameter where NM in (12, 20, 21, 22) order by NM")),
                 QStringList({QStringLiteral("12|0|添加淘宝店铺地址-店铺类型"), QStringLiteral("20||添加淘宝店铺地址"),
                              QStringLiteral("21||添加淘宝店铺地址-关键字"),
                              QStringLiteral("22|0|添加淘宝店铺地址-店铺类型")}));
        // The blanks around both values are stored on purpose; the fields are expected to show
        // them trimmed.
        SetParameter(*f->db, nm::SourceShopAddress, QStringLiteral(" http://a.taobao.com "));
        SetParameter(*f->db, nm::SourceShopKeyword, QStringLiteral(" 裙 "));
        SetParameter(*f->db, nm::SourceShopType, QStringLiteral("3"));
        // Must be gone after the next opening, which proves that prepare() and show() start with
        // an empty memo even on a dialog used before.
        dialog->memo()->setPlainText(QStringLiteral("left from before"));
        open(UrlListMode::Source);
        QCOMPARE(child<QLineEdit>(*dialog, "_TaobaoURL")->text(), QStringLiteral("http://a.taobao.com"));
        QCOMPARE(child<QLineEdit>(*dialog, "_Keyword")->text(), QStringLiteral("裙"));
        QCOMPARE(child<QComboBox>(*dialog, "_Type")->currentIndex(), 3);
        QVERIFY(dialog->memo()->toPlainText().isEmpty());
        QCOMPARE(child<QLabel>(*dialog, "_StatusBar")->text(), QStringLiteral("共 0 项"));
        // No button is clicked here: the count in the status bar has to follow the memo text by
        // itself.
        dialog->memo()->setPlainText(kItem + QStringLiteral("1\n") + kItem + QStringLiteral("2"));
        QCOMPARE(child<QLabel>(*dialog, "_StatusBar")->text(), QStringLiteral("共 2 项"));
    }

    void emptyMemoIsRefused()
    {
        open(UrlListMode::Source);
        // Blanks and a line break count as empty, so the warning comes instead of the question
        // whether to add.
        dialog->memo()->setPlainText(QStringLiteral(" \n "));
        click("_StartDownload");
        QCOMPARE(
            f->prompter.texts(),
            QStringList({QStringLiteral(
                "请输入淘宝的宝贝链接地址.格式如:http://item.taobao.com/item.htm?id=数字或 "
                "http://detail.tmall.com/item.htm?id=数字\r\n(提示:可添加多个宝贝链接地址,一行一个宝贝链接地址)")}));
        QCOMPARE(f->prompter.shown().first().kind, Prompter::Kind::Warning);
        QVERIFY(entries().isEmpty());
    }

    void malformedLinesAreListed()
    {
        open(UrlListMode::Source);
        // With the box off the lines are judged as typed. "id=2&x=1" is therefore refused, while
        // pastedAddressesAreCorrectedAndAddedOnce() leaves the box alone and gets such extra keys
        // cut away.
        child<QCheckBox>(*dialog, "_check")->setChecked(false);
        // The empty second line is no error but still counts, so the bad lines are reported as 3
        // and 4. They also hold back the good first line: no row is written.
        dialog->memo()->setPlainText(kItem
                                     + QStringLiteral("1\n\nhttp://item.taobao.com/item.htm?id=2&x=1\nnot an address"));
        click("_StartDownload");
        QCOMPARE(f->prompter.lastText(),
                 QStringLiteral(
                     "以下淘宝宝贝链接地址格式不正确,请重新输入.格式如: http://item.taobao.com/item.htm?id=数字\r\n"
                     "或 http://detail.tmall.com/item.htm?id=数字\"\r\n\r\n"
                     "第 3 行:http://item.taobao.com/item.htm?id=2&x=1\r\n\r\n第 4 行:not an address\r\n\r\n"));
        QVERIFY(entries().isEmpty());
        QVERIFY(dialog->isVisible());
    }

    // Of the four addresses two become rows. Item 1 is skipped because Tag 0 already has it in
    // group 77. Item 3 is added although Tag 1 has it, but only once, with the title of its first
    // line.
    void pastedAddressesAreCorrectedAndAddedOnce()
    {
        // Item 1 is listed already in another group of the same side; item 1 of the other side does not count.
        f->db->exec(QStringLiteral("insert into TB_URL (Tag, uGroup, num_iid) values (1, 0, '3'), (0, 77, '1')"));
        open(UrlListMode::Source);
        dialog->memo()->setPlainText(QStringLiteral("https://item.taobao.com/item.htm?spm=x&id=1\n"
                                                    "http://DETAIL.tmall.com/item.htm?id=2&ns=1,外套 A\n\n")
                                     + kItem + QStringLiteral("3,衬衫\n") + kItem + QStringLiteral("3,衬衫 again"));
        f->prompter.answerNo();
        click("_StartDownload");
        QCOMPARE(f->prompter.lastText(), QStringLiteral("是否确认添加至下载源?"));
        // The corrected text is written back to the memo before the question and stays there after
        // a No. The upper-case host, the empty line and the repeated item are left as they were;
        // only the scheme and the extra keys change.
        QCOMPARE(dialog->memo()->toPlainText(),
                 kItem + QStringLiteral("1\nhttp://DETAIL.tmall.com/item.htm?id=2,外套 A\n\n") + kItem
                     + QStringLiteral("3,衬衫\n") + kItem + QStringLiteral("3,衬衫 again"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(entries().size(), 2);

        f->prompter.answerYes();
        // The second click starts from the lines corrected by the first one. Yes adds them and
        // closes the dialog as accepted.
        click("_StartDownload");
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(entries(),
                 QStringList({QStringLiteral("1|0|3||"), QStringLiteral("0|77|1||"),
                              QStringLiteral("0|%1|2|http://DETAIL.tmall.com/item.htm?id=2|外套 A").arg(group),
                              QStringLiteral("0|%1|3|").arg(group) + kItem + QStringLiteral("3|衬衫")}));
    }

    void searchReadsEveryResultPage()
    {
        // 45 items on sale in pages of 20, and one in the warehouse that the pages do not show.
        sandbox::Shop &shop = f->market.shop(QStringLiteral("供货商"));
        // Numbers run from 5200000000100 to 5200000000144 and titles end in 00 to 44. Pages of 20
        // give 20 + 20 + 5 items, hence three filled pages.
        for (int i = 0; i < 45; ++i)
            shop.addItem(QString::number(5200000000100LL + i),
                         QStringLiteral("Dress 连衣裙 %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("10.00"));
        shop.addItem(QStringLiteral("5200000000999"), QStringLiteral("仓库里"), QStringLiteral("1.00")).approveStatus =
            QStringLiteral("instock");
        sandbox::ShopPages::of(f->market).serveShop(shop.nick);
        // Lists the first item beforehand under the same Tag but another group, so the search
        // finds 45 items and adds 44.
        f->db->exec(QStringLiteral("insert into TB_URL (Tag, uGroup, num_iid) values (0, 5, '5200000000100')"));

        open(UrlListMode::Source);
        child<QCheckBox>(*dialog, "_delay")->setChecked(false);
        // The path is typed so that its removal can be seen: both the field and the stored
        // parameter must end up with the bare shop address.
        child<QLineEdit>(*dialog, "_TaobaoURL")->setText(f->shopAddress() + QStringLiteral("/shop/view.htm"));
        child<QLineEdit>(*dialog, "_Keyword")->clear();
        child<QComboBox>(*dialog, "_Type")->setCurrentIndex(0);
        f->prompter.answerYes();
        QVERIFY(search());

        // Pages 1 to 3 carry items, page 4 no current-page marker.
        QCOMPARE(sandbox::ShopPages::of(f->market).pagesServed(), 4);
        // Keeps the queries of the result pages in order of arrival and leaves out whatever else
        // the browser requested.
        QStringList pages;
        for (const auto &r : f->market.received())
            if (r.path == QLatin1String("/search.htm"))
                pages << r.query;
        QCOMPARE(pages.first(),
                 QStringLiteral("orderType=_hotsell&viewType=grid&baobei_type=&keyword=&price1=&price2="));
        QCOMPARE(pages.last(), QStringLiteral("search=y&keyword=&viewType=grid&orderType=_hotsell&pageNum=4"));
        QCOMPARE(f->prompter.lastText(), QStringLiteral("完成搜索,共搜索到 45 个符合条件的商品.是否马上加入下载源?"));
        QCOMPARE(child<QLineEdit>(*dialog, "_TaobaoURL")->text(), f->shopAddress());
        QCOMPARE(GetParameter(*f->db, nm::SourceShopAddress), f->shopAddress());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!child<QFrame>(*dialog, "_ProcessPanel")->isVisibleTo(dialog.get()));

        const QStringList added = entries();
        QCOMPARE(added.size(), 1 + 44); // the one listed already is not added again
        // Index 0 is the row inserted above. Item ...100 was skipped, so ...101 comes next, with
        // its title in lower case: "Dress" was read as "dress".
        QCOMPARE(added.at(1), QStringLiteral("0|%1|5200000000101|").arg(group) + kItem
                                  + QStringLiteral("5200000000101|dress 连衣裙 01"));
        QVERIFY(!added.join(QLatin1Char(';')).contains(QStringLiteral("999")));
    }

    void mallSearchWithKeyword()
    {
        sandbox::Shop &shop = f->market.shop(QStringLiteral("商城店"));
        shop.addItem(QStringLiteral("601"), QStringLiteral("红色外套"), QStringLiteral("10.00"));
        shop.addItem(QStringLiteral("602"), QStringLiteral("蓝色裤子"), QStringLiteral("10.00"));
        shop.addItem(QStringLiteral("603"), QStringLiteral("黑色外套"), QStringLiteral("10.00"));
        sandbox::ShopPages::of(f->market).serveShop(shop.nick);
        // One item per page spreads the two matches over two pages, so finding both proves that
        // the mall search turns pages too.
        sandbox::ShopPages::of(f->market).setPageSize(1);

        open(UrlListMode::Target);
        child<QCheckBox>(*dialog, "_delay")->setChecked(false);
        child<QLineEdit>(*dialog, "_TaobaoURL")->setText(f->mallAddress());
        // The blanks must be gone from the stored parameter and from the request. Item 602 lacks
        // the word and must not be found.
        child<QLineEdit>(*dialog, "_Keyword")->setText(QStringLiteral(" 外套 "));
        child<QComboBox>(*dialog, "_Type")->setCurrentIndex(4);
        f->prompter.answerNo(); // the lines stay in the memo
        QVERIFY(search());
        QCOMPARE(f->prompter.lastText(), QStringLiteral("完成搜索,共搜索到 2 个符合条件的商品.是否马上加入下载源?"));
        const QString mall = QStringLiteral("http://detail.tmall.com/item.htm?id=");
        // The mall type decides the item host written into the memo lines, here detail.tmall.com,
        // although the pages came from localhost.
        QCOMPARE(dialog->memo()->toPlainText(),
                 mall + QStringLiteral("601,红色外套\n") + mall + QStringLiteral("603,黑色外套"));
        QVERIFY(dialog->isVisible());
        QVERIFY(entries().isEmpty());
        QCOMPARE(
            rowsOf(*f->db, QStringLiteral("select ParaValue from _Parameter where NM in (20, 21, 22) order by NM")),
            QStringList({f->mallAddress(), QStringLiteral("外套"), QStringLiteral("4")}));
        // The keyword went out as GBK bytes.
        QVERIFY(f->market.received().first().query.contains(QStringLiteral("keyword=%CD%E2%CC%D7&pageNo=1")));
    }

    void wrongShopAddressStartsNothing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("warning");
        QTest::newRow("other site") << "http://www.example.com/?q=taobao.com" << 0 << "请确认淘宝店铺地址是否正确．";
        // Address and warning stay empty because both contain the port. Qt calls this function
        // before init(), when there is no fixture to ask; the test fills them in.
        QTest::newRow("shop address, mall type") << "" << 4 << "";
    }
    void wrongShopAddressStartsNothing()
    {
        QFETCH(QString, address);
        QFETCH(int, type);
        QFETCH(QString, warning);
        if (address.isEmpty()) {
            address = f->shopAddress();
            warning =
                QStringLiteral("请输入正确的天猫商城店铺地址.(格式 http://xxxx.localhost:%1)").arg(f->market.port());
        }
        open(UrlListMode::Source);
        child<QLineEdit>(*dialog, "_TaobaoURL")->setText(address);
        child<QComboBox>(*dialog, "_Type")->setCurrentIndex(type);
        click("_Search");
        QCOMPARE(f->prompter.texts(), QStringList({warning}));
        QVERIFY(!dialog->isSearching());
        // The address is refused before the browser loads anything, and the next check shows that
        // it is not stored either.
        QVERIFY(f->market.received().isEmpty());
        QCOMPARE(GetParameter(*f->db, nm::SourceShopAddress), QString());
    }

    void browserStaysOnTheShopHosts()
    {
        // The shop's page sends the browser on to a site of another host (another port here).
        sandbox::Marketplace other;
        other.start();
        sandbox::Shop &shop = other.shop(QStringLiteral("别处"));
        // This item would match the search. Had the browser followed the redirect, it would show
        // up in the memo and the request in other.received().
        shop.addItem(QStringLiteral("801"), QStringLiteral("外套"), QStringLiteral("10.00"));
        sandbox::ShopPages::of(other).serveShop(shop.nick);
        const QString elsewhere = other.baseUrl() + QStringLiteral("/search.htm?viewType=grid");
        f->market.setPageHandler(QStringLiteral("/search.htm"), [elsewhere](const sandbox::ReceivedRequest &) {
            sandbox::PageAnswer a;
            a.status = 302;
            a.headers.append({"Location", elsewhere.toLatin1()});
            return a;
        });
        open(UrlListMode::Source);
        child<QCheckBox>(*dialog, "_delay")->setChecked(false);
        child<QLineEdit>(*dialog, "_TaobaoURL")->setText(f->shopAddress());
        f->prompter.answerNo();
        // The blocked redirect must not leave the search hanging: it ends in the normal way, with
        // 0 items and the usual question.
        QVERIFY(search());
        QCOMPARE(f->prompter.lastText(), QStringLiteral("完成搜索,共搜索到 0 个符合条件的商品.是否马上加入下载源?"));
        QVERIFY(other.received().isEmpty());
        QVERIFY(dialog->memo()->toPlainText().isEmpty());
    }

    void cancelEndsTheSearch()
    {
        sandbox::Shop &shop = f->market.shop(QStringLiteral("供货商"));
        shop.addItem(QStringLiteral("701"), QStringLiteral("外套"), QStringLiteral("10.00"));
        sandbox::ShopPages::of(f->market).serveShop(shop.nick);
        // Replaces the 0 set by the fixture. "_delay" is left as it is here, unlike in the other
        // searches, so the search is still waiting when it is cancelled.
        Settings::instance().overrideValue(kShopPageDelayMs, QStringLiteral("60000")); // "_delay" holds the first page
        open(UrlListMode::Source);
        child<QLineEdit>(*dialog, "_TaobaoURL")->setText(f->shopAddress());
        // search() cannot be used because it returns only after the end, and the cancel has to
        // come in between.
        QSignalSpy ended(dialog.get(), &AddUrlDialog::searchEnded);
        click("_Search");
        QVERIFY(dialog->isSearching());
        QVERIFY(child<QFrame>(*dialog, "_ProcessPanel")->isVisibleTo(dialog.get()));
        // Waits until the request has reached the marketplace, so that the cancel hits a search
        // with a page under way and not one that has yet to start.
        QTRY_VERIFY_WITH_TIMEOUT(!f->market.received().isEmpty(), kPageTimeoutMs);
        click("_ProcessCancel");
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kPageTimeoutMs);
        QVERIFY(!dialog->isSearching());
        QVERIFY(!child<QFrame>(*dialog, "_ProcessPanel")->isVisibleTo(dialog.get()));
        // A cancelled search asks nothing, whereas one that runs to its end asks even when it
        // found 0 items.
        QVERIFY(f->prompter.texts().isEmpty());
        QVERIFY(dialog->memo()->toPlainText().isEmpty());
    }
};

YQ_REGISTER_TEST(AddUrlTest)
#include "tst_addurl.moc"
