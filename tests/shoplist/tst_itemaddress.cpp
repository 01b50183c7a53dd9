// Item page addresses, shop addresses, search requests, the page readers and
// adding lines to the URL list, without a browser.

#include "ShopListFixture.h"
#include "TestMain.h"

#include "source/ItemPageReader.h"
#include "store/Parameters.h"
#include "store/TextHelpers.h"

#include <QTest>

using namespace yq;
using namespace shoplist;

// Calls the address, request, page and list functions directly, mostly from tables of input and
// expected result. Shop types are given as plain numbers in the tables and cast to ShopType. The
// expected addresses contain the real host names, so these tests depend on the default settings,
// which is why they do not use Fixture and its local hosts.
class ItemAddressTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::TempDataDir> m_dir;

private Q_SLOTS:
    void init() { m_dir = std::make_unique<test::TempDataDir>(); } // default hosts
    void cleanup() { m_dir.reset(); }

    void addressLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("validAsTyped");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<bool>("validCorrected");
        // Number and title are compared only when the corrected line is valid; in the other rows
        // they are empty fillers.
        QTest::addColumn<QString>("numIid");
        QTest::addColumn<QString>("title");
        const QString item = QStringLiteral("http://item.taobao.com/item.htm?id=");
        QTest::newRow("keys around id") << "http://item.taobao.com/item.htm?spm=a1z10&id=123456&ns=1" << false
                                        << item + QStringLiteral("123456") << true << "123456"
                                        << "";
        // The title begins after the first comma and is kept whole, with its blanks, digits and
        // hyphen. Correction changes just the address part before it.
        QTest::newRow("https and title") << "https://item.taobao.com/item.htm?id=42,春装 ABC-12 新款" << false
                                         << item + QStringLiteral("42,春装 ABC-12 新款") << true << "42"
                                         << "春装 ABC-12 新款";
        // The "&" after the comma belongs to the title. Cutting the keys around id must stop at
        // the comma, or the title would shrink to "T恤".
        QTest::newRow("title with an ampersand") << "http://item.taobao.com/item.htm?spm=1&id=42,T恤&短裤" << false
                                                 << item + QStringLiteral("42,T恤&短裤") << true << "42"
                                                 << "T恤&短裤";
        // Blanks at the ends and upper case are accepted as typed. Correction trims the blanks but
        // keeps the case of the address.
        QTest::newRow("mall, any case, blanks") << "  HTTP://DETAIL.TMALL.COM/item.htm?id=77  " << true
                                                << "HTTP://DETAIL.TMALL.COM/item.htm?id=77" << true << "77"
                                                << "";
        QTest::newRow("plain form") << item + QStringLiteral("5") << true << item + QStringLiteral("5") << true << "5"
                                    << "";
        // Without an id there is nothing to rebuild, so the line comes back unchanged and stays
        // invalid.
        QTest::newRow("no question mark")
            << "http://item.taobao.com/item.htm" << false << "http://item.taobao.com/item.htm" << false << ""
            << "";
        // "userid=5" contains "id=5". A plain text search for "id=" would take item 5; the key has
        // to match as a whole, which gives 99.
        QTest::newRow("another key ending in id")
            << "http://item.taobao.com/item.htm?userid=5&id=99" << false << item + QStringLiteral("99") << true << "99"
            << "";
        QTest::newRow("empty id") << "http://item.taobao.com/item.htm?id=" << false
                                  << "http://item.taobao.com/item.htm?id=" << false << ""
                                  << "";
        QTest::newRow("other host") << "http://shop.example.com/item.htm?id=1" << false
                                    << "http://shop.example.com/item.htm?id=1" << false << ""
                                    << "";
        // The number is not cut down to 12: a value with letters in it is refused, since it might
        // otherwise lead to a different item.
        QTest::newRow("letters in number")
            << item + QStringLiteral("12a") << false << item + QStringLiteral("12a") << false << ""
            << "";
    }
    void addressLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, validAsTyped);
        QFETCH(QString, corrected);
        QFETCH(bool, validCorrected);
        QFETCH(QString, numIid);
        QFETCH(QString, title);
        QCOMPARE(IsItemAddressLine(line), validAsTyped);
        QCOMPARE(CorrectItemAddressLine(line), corrected);
        QCOMPARE(IsItemAddressLine(corrected), validCorrected);
        if (validCorrected) {
            const bool market = corrected.startsWith(MarketItemPrefix(), Qt::CaseInsensitive);
            // ParseMemoLine() is told how many characters to skip before the number, and the two
            // hosts have prefixes of different length. With the market prefix skipped, "42,春装
            // ABC-12 新款" is left, which gives number 42 and the rest as title.
            const MemoLine m = ParseMemoLine(corrected, int((market ? MarketItemPrefix() : MallItemPrefix()).size()));
            QCOMPARE(m.numIid, numIid);
            QCOMPARE(m.title, title);
            QCOMPARE(m.address, corrected.section(QLatin1Char(','), 0, 0));
        }
    }

    void shopAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("rewritten");
        QTest::addColumn<QString>("warning");
        const QString wrong = QStringLiteral("请确认淘宝店铺地址是否正确．");
        QTest::newRow("https, path, upper case")
            << "https://Shop1.TAOBAO.com/search.htm?x=1" << 0 << "http://shop1.taobao.com"
            << "";
        QTest::newRow("no scheme") << "shop2.taobao.com" << 3 << "http://shop2.taobao.com"
                                   << "";
        QTest::newRow("mall shop") << "http://xxx.tmall.com/" << 4 << "http://xxx.tmall.com"
                                   << "";
        // The host is known but does not fit the shop type, so the warning names the kind of
        // address wanted and differs from the one for unknown hosts.
        QTest::newRow("mall address, shop type") << "http://xxx.tmall.com" << 0 << "http://xxx.tmall.com"
                                                 << "请输入正确的淘宝C店店铺地址.";
        QTest::newRow("shop address, mall type") << "http://shop1.taobao.com" << 2 << "http://shop1.taobao.com"
                                                 << "请输入正确的天猫商城店铺地址.(格式 http://xxxx.tmall.com)";
        QTest::newRow("unknown domain") << "https://www.example.com" << 0 << "http://www.example.com" << wrong;
        // The domain counts only as part of the host. Here the host is evil.example and taobao.com
        // is mere query text.
        QTest::newRow("domain in the query")
            << "http://evil.example/?x=taobao.com" << 0 << "http://evil.example/?x=taobao.com" << wrong;
        // The text ends in ".taobao.com", yet the host is what stands between "@" and "#",
        // evil.example. A test of the ending alone would let it through.
        QTest::newRow("user part") << "http://me@evil.example#.taobao.com" << 0 << "http://me@evil.example#.taobao.com"
                                   << wrong;
        // The host ends in "taobao.com" but has no dot before it, so it is another domain and not
        // a shop below taobao.com.
        QTest::newRow("look-alike host") << "http://evil-taobao.com" << 0 << "http://evil-taobao.com" << wrong;
    }
    void shopAddress()
    {
        QFETCH(QString, typed);
        QFETCH(int, type);
        QFETCH(QString, rewritten);
        QFETCH(QString, warning);
        const ShopAddress a = CheckShopAddress(typed, ShopType(type));
        QCOMPARE(a.rewritten, rewritten);
        QCOMPARE(a.warning, warning);
    }

    void searchUrls_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("tail");
        // The keyword is 裙 as GBK bytes, C8 B9. The first page of this type has a query of its own
        // without a page number; later pages use the "search=y" form.
        QTest::newRow("shop, first")
            << 0 << 1 << "/search.htm?orderType=_hotsell&viewType=grid&baobei_type=&keyword=%C8%B9&price1=&price2=";
        // Type 2 takes a mall address in shopAddress_data(), yet its later pages are requested in
        // the same form as those of type 0.
        QTest::newRow("shop, later")
            << 2 << 3 << "/search.htm?search=y&keyword=%C8%B9&viewType=grid&orderType=_hotsell&pageNum=3";
        // Differs from the row above in the name of the page key: pageNo instead of pageNum.
        // tst_addurl.cpp sees pageNum for type 0.
        QTest::newRow("new shop, later")
            << 3 << 2 << "/search.htm?search=y&keyword=%C8%B9&viewType=grid&orderType=_hotsell&pageNo=2";
        QTest::newRow("mall shop, first")
            << 4 << 1
            << "/search.htm?orderType=hotsell_desc&viewType=list&keyword=%C8%B9&pageNo=1&lowPrice=&highPrice=";
        QTest::newRow("old layout")
            << 1 << 2
            << "/??pageNum=2&catId=null&categoryName=null&encodeCategoriesName=y&price1=&price2="
               "&searchWord=%C8%B9&order=null&queryType=all&browseType=list";
    }
    void searchUrls()
    {
        QFETCH(int, type);
        QFETCH(int, page);
        QFETCH(QString, tail);
        const QString shop = QStringLiteral("http://s.taobao.com");
        // The keyword is handed over already encoded; ShopSearchUrl() puts it into the query as it
        // is.
        QCOMPARE(ShopSearchUrl(shop, ShopType(type), UrlEncodeForm(QStringLiteral("裙")), page), shop + tail);
    }

    void oldLayoutSendsNullKeyword()
    {
        // This layout writes the word "null" for an empty keyword, where the other forms leave the
        // value empty.
        QVERIFY(ShopSearchUrl(QStringLiteral("http://s.taobao.com"), ShopType::OldLayout, QString(), 1)
                    .contains(QStringLiteral("&searchWord=null&")));
    }

    void readPage()
    {
        ShopPageFacts f;
        f.hasCurrentPage = true;
        f.currentPage = QStringLiteral("2");
        // Each pair is the text after the id and the link's title. The number ends at the first
        // "&", so "123&spm=1" gives 123. Titles are trimmed and put in lower case, which makes the
        // first two pairs the same line. The last three are dropped for a number with a letter, an
        // empty title and an empty number, leaving two lines of six.
        f.anchors = {{QStringLiteral("123&spm=1"), QStringLiteral("Title A")},
                     {QStringLiteral("123&spm=2"), QStringLiteral("Title A")},      // the same line once
                     {QStringLiteral("789"), QStringLiteral("  Mixed CASE 标题 ")}, // no "&": the whole rest
                     {QStringLiteral("12x&a=1"), QStringLiteral("t")},
                     {QStringLiteral("55&x=1"), QStringLiteral("")},
                     {QStringLiteral(""), QStringLiteral("no number")}}; // refused
        PageReading r = ReadShopPage(ShopType::Normal, f, true);
        QCOMPARE(r.currentPage, 2);
        const QString p = MarketItemPrefix();
        QCOMPARE(r.lines, QStringList({p + QStringLiteral("123,title a"), p + QStringLiteral("789,mixed case 标题")}));
        QCOMPARE(ReadShopPage(ShopType::MallShop, f, false).lines.first(),
                 MallItemPrefix() + QStringLiteral("123,title a"));

        // A marker that is not a number reads as -1, the same as a page without a marker. The text
        // left in currentPage does not count once hasCurrentPage is false.
        f.currentPage = QStringLiteral("下一页");
        QCOMPARE(ReadShopPage(ShopType::Normal, f, false).currentPage, -1);
        f.hasCurrentPage = false;
        QCOMPARE(ReadShopPage(ShopType::Normal, f, false).currentPage, -1);

        // Only the old layout is checked for totals: " 12 " is trimmed to 12 found items, and
        // "1/3" gives the part after the slash, 3 pages.
        f.foundText = QStringLiteral(" 12 ");
        f.pageInfo = QStringLiteral("1/3");
        r = ReadShopPage(ShopType::OldLayout, f, true);
        QCOMPARE(r.found, 12);
        QCOMPARE(r.pages, 3);
        // Nothing read from the page means 0 items but still 1 page, not 0.
        r = ReadShopPage(ShopType::OldLayout, ShopPageFacts(), true);
        QCOMPARE(r.found, 0);
        QCOMPARE(r.pages, 1);
    }

    void addedOncePerTag()
    {
        auto db = migratedDb();
        const qint64 a = addGroup(*db, QStringLiteral("A"), 0);
        const qint64 b = addGroup(*db, QStringLiteral("B"), 0);
        const QString p = MarketItemPrefix();
        // AddMemoLines() asks this function for the prefix length of a line. The lines here are
        // all market addresses, so the argument is ignored.
        const auto prefix = [&](const QString &) { return int(p.size()); };
        // The result is the number of rows added, not of lines passed: the next call gets four
        // lines and returns 1.
        QCOMPARE(AddMemoLines(*db, 0, a, {p + QStringLiteral("111,一")}, prefix), 1);
        // Listed in another group of the same side, twice in the lines, an empty line.
        QCOMPARE(AddMemoLines(*db, 0, b,
                              {p + QStringLiteral("111,一"), p + QStringLiteral("222,二"), QStringLiteral("  "),
                               p + QStringLiteral("222,二again")},
                              prefix),
                 1);
        // The other side has its own list.
        QCOMPARE(AddMemoLines(*db, 1, 9, {p + QStringLiteral("111")}, prefix), 1);
        // Item 222 keeps the title of its first line, "二". A line without a comma gives an empty
        // title, and new rows start with an empty outer_id and bCheck 0. Group 9 was not created
        // by this test, and its row is added all the same.
        QCOMPARE(rowsOf(*db, QStringLiteral("select Tag, uGroup, num_iid, detail_url, title, outer_id, bCheck "
                                            "from TB_URL order by Uniqid")),
                 QStringList({QStringLiteral("0|%1|111|").arg(a) + p + QStringLiteral("111|一||0"),
                              QStringLiteral("0|%1|222|").arg(b) + p + QStringLiteral("222|二||0"),
                              QStringLiteral("1|9|111|") + p + QStringLiteral("111|||0")}));
    }
};

YQ_REGISTER_TEST(ItemAddressTest)
#include "tst_itemaddress.moc"
