/*
 * Checks the statistics that compare, code by code, how many rows the source side and one
 * account's target rows have. fill() lays down a fixed set of rows, options() picks the key mode,
 * the source side and the listing direction, and texts() turns the result into short strings to
 * compare. The key mode decides whether a code is an outer id or an article number; the source
 * side is the downloaded rows or the custom stock list. Further tests look at the single SKUs
 * under one code and at the item page addresses of chosen codes.
 */
#include "store/MarketplaceAddresses.h"
#include "tools/CheckStats.h"
#include "matching/MatchedViewController.h"

#include "ToolsFixture.h"

#include <QTest>

#include "TestMain.h"

using namespace yq;
using namespace yq::test;

// QtTest keeps data columns in QVariants, so the enum is declared as a metatype before addColumn
// and QFETCH use it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(yq::CheckSource)

namespace {

// Source: A1 x3, B2 x3, C3 x1 (article numbers H1, H2, H3); stock list: A1
// x1, E5 x2. Target shop1: A1 x3, B2 x2 and D4 x1 (D4 shares H2, so by
// article number H2 has 3 rows on both sides); shop2's rows never count.
void fill(ToolsFixture &f)
{
    // B2 gets a size XL that the target lacks, which makes 3 against 2 in the summary and a
    // missing SKU in the details.
    for (const Row &r : {Row{QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("S"), QStringLiteral(""),
                             QStringLiteral("H1")},
                         Row{QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("M"), QStringLiteral(""),
                             QStringLiteral("H1")},
                         Row{QStringLiteral("A1"), QStringLiteral("蓝"), QStringLiteral("S"), QStringLiteral(""),
                             QStringLiteral("H1")},
                         Row{QStringLiteral("B2"), QStringLiteral("红"), QStringLiteral("M"), QStringLiteral(""),
                             QStringLiteral("H2")},
                         Row{QStringLiteral("B2"), QStringLiteral("红"), QStringLiteral("L"), QStringLiteral(""),
                             QStringLiteral("H2")},
                         Row{QStringLiteral("B2"), QStringLiteral("红"), QStringLiteral("XL"), QStringLiteral(""),
                             QStringLiteral("H2")},
                         Row{QStringLiteral("C3"), QStringLiteral("黑"), QStringLiteral("S"), QStringLiteral(""),
                             QStringLiteral("H3")}})
        f.addSource(r);
    // E5 is in the stock list alone, so it tells the two source sides apart. Its two rows are
    // equal and both count, giving E5:2.
    for (const Row &r :
         {Row{QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("S"), QStringLiteral(""),
              QStringLiteral("H1")},
          Row{QStringLiteral("E5"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("H5")},
          Row{QStringLiteral("E5"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("H5")}})
        f.addStock(r);
    // No account is given, so addTarget() files these under shop1, the account that options() asks
    // for.
    for (const Row &r : {Row{QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("S"), QStringLiteral(""),
                             QStringLiteral("H1")},
                         Row{QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("M"), QStringLiteral(""),
                             QStringLiteral("H1")},
                         Row{QStringLiteral("A1"), QStringLiteral("蓝"), QStringLiteral("S"), QStringLiteral(""),
                             QStringLiteral("H1")},
                         Row{QStringLiteral("B2"), QStringLiteral("红"), QStringLiteral("M"), QStringLiteral(""),
                             QStringLiteral("H2")},
                         Row{QStringLiteral("B2"), QStringLiteral("红"), QStringLiteral("L"), QStringLiteral(""),
                             QStringLiteral("H2")},
                         Row{QStringLiteral("D4"), QStringLiteral("白"), QStringLiteral("S"), QStringLiteral(""),
                             QStringLiteral("H2")}})
        f.addTarget(r);
    // Were these two rows counted, A1 would come out as 3:4 instead of 3:3, and C3 as 1:1 instead
    // of having no target count.
    f.addTarget(
        {QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("S"), QStringLiteral(""), QStringLiteral("H1")},
        QStringLiteral("shop2"));
    f.addTarget(
        {QStringLiteral("C3"), QStringLiteral("黑"), QStringLiteral("S"), QStringLiteral(""), QStringLiteral("H3")},
        QStringLiteral("shop2"));
}

// The counts are joined as text, and a side without rows has an empty count, not 0: one C3 source
// row without a target row gives "C3:1:" with nothing after the last colon.
QStringList texts(const QList<CodeCount> &rows)
{
    QStringList out;
    for (const CodeCount &r : rows)
        out << r.code + QLatin1Char(':') + r.sourceCount + QLatin1Char(':') + r.targetCount;
    return out;
}

// The mode is a plain int so that it can come from a data column. The defaults compare the
// downloaded source with the target, listed by source code, with equal counts included.
CheckStatsOptions options(int mode, CheckSource source = CheckSource::Download, bool byTarget = false,
                          bool onlyDifferences = false)
{
    CheckStatsOptions o;
    o.keyMode = KeyMode(mode);
    o.source = source;
    o.byTarget = byTarget;
    o.onlyDifferences = onlyDifferences;
    o.account = QStringLiteral("shop1");
    return o;
}

} // namespace

class TestCheckStats : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls codeColumn() once for each row added here. Modes 6, 7 and 8 count by article
    // number (oldcode). The other listed modes count by outer id, even mode 1, whose key is the
    // SKU outer id.
    void codeColumn_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("caption");
        QTest::newRow("0 主商家编码+颜色+SKU(尺码)") << 0 << "outer_id"
                                                     << "主商家编码";
        QTest::newRow("1 SKU商家编码") << 1 << "outer_id"
                                       << "主商家编码";
        QTest::newRow("5 主商家编码+SKU(尺码)") << 5 << "outer_id"
                                                << "主商家编码";
        QTest::newRow("6 货号+颜色+SKU(尺码)") << 6 << "oldcode"
                                               << "货号";
        QTest::newRow("7 货号+颜色") << 7 << "oldcode"
                                     << "货号";
        QTest::newRow("8 货号+SKU(尺码)") << 8 << "oldcode"
                                          << "货号";
        // The outer id alone is no article-number key.
        QTest::newRow("9 主商家编码") << 9 << "outer_id"
                                      << "主商家编码";
    }
    void codeColumn()
    {
        QFETCH(int, mode);
        QFETCH(QString, column);
        QFETCH(QString, caption);
        QCOMPARE(CheckCodeColumn(KeyMode(mode)), column);
        QCOMPARE(CheckCodeCaption(KeyMode(mode)), caption);
    }

    void summary_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<CheckSource>("source");
        QTest::addColumn<bool>("byTarget");
        QTest::addColumn<bool>("onlyDifferences");
        QTest::addColumn<QStringList>("expected");
        const CheckSource download = CheckSource::Download;
        // The listing side decides which codes appear: D4 has no source row and is absent, while
        // C3 stays with an empty target count.
        QTest::newRow("by source code") << 0 << download << false << false
                                        << QStringList{QStringLiteral("A1:3:3"), QStringLiteral("B2:3:2"),
                                                       QStringLiteral("C3:1:")};
        // Turned round, D4 appears with an empty source count and C3 is gone, as shop1 has no row
        // of it.
        QTest::newRow("by target code: a target-only code")
            << 0 << download << true << false
            << QStringList{QStringLiteral("A1:3:3"), QStringLiteral("B2:3:2"), QStringLiteral("D4::1")};
        QTest::newRow("only differences: 3/3 left out, 3/2 kept")
            << 0 << download << false << true << QStringList{QStringLiteral("B2:3:2"), QStringLiteral("C3:1:")};
        // The stock list has one A1 row against 3 in the target. B2 and C3 are not in that list,
        // so they do not appear.
        QTest::newRow("custom stock list") << 0 << CheckSource::StockList << false << false
                                           << QStringList{QStringLiteral("A1:1:3"), QStringLiteral("E5:2:")};
        // H2 gathers the target rows of B2 and D4, 2 + 1 = 3 against 3 source rows, so the
        // difference seen by outer id vanishes.
        QTest::newRow("货号+颜色 counts by article number")
            << 7 << download << false << false
            << QStringList{QStringLiteral("H1:3:3"), QStringLiteral("H2:3:3"), QStringLiteral("H3:1:")};
        // H1 and H2 are both 3 against 3 and drop out; H3, present on one side, counts as a
        // difference.
        QTest::newRow("货号+颜色, only differences")
            << 7 << download << false << true << QStringList{QStringLiteral("H3:1:")};
        // A1 drops out as 3 against 3, and C3 is not listed because the codes come from the target
        // side.
        QTest::newRow("主商家编码 counts by outer id")
            << 9 << download << true << true << QStringList{QStringLiteral("B2:3:2"), QStringLiteral("D4::1")};
    }
    void summary()
    {
        QFETCH(int, mode);
        QFETCH(CheckSource, source);
        QFETCH(bool, byTarget);
        QFETCH(bool, onlyDifferences);
        QFETCH(QStringList, expected);
        ToolsFixture f;
        fill(f);
        CheckStats stats(*f.db);
        const CheckStatsOptions o = options(mode, source, byTarget, onlyDifferences);
        // The same object gets the same options twice on purpose: rows left over from the first
        // call could turn a 3 into a 6.
        QCOMPARE(texts(stats.summary(o)), expected);
        // The scratch tables are built anew each time: no doubled counts.
        QCOMPARE(texts(stats.summary(o)), expected);
    }

    // With no rows on either side the summary is an empty list, not a line with zeros. After one
    // target row is added, listing by target has to show its code although the source is still
    // empty.
    void emptySides()
    {
        ToolsFixture f;
        CheckStats stats(*f.db);
        QVERIFY(stats.summary(options(0)).isEmpty());
        f.addTarget(
            {QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("S"), QStringLiteral(""), QStringLiteral("")});
        QCOMPARE(texts(stats.summary(options(0, CheckSource::Download, true))), QStringList{QStringLiteral("A1::1")});
        const QList<CodeCount> rows = stats.summary(options(0, CheckSource::Download, true));
        // An empty count against 1 has to be a difference too, or one-sided codes would be lost
        // when only differences are shown.
        QVERIFY(rows.first().differs());
    }

    void details()
    {
        ToolsFixture f;
        fill(f);
        // Exact text: a colour with a trailing blank is another colour.
        f.addSource({QStringLiteral("B2"), QStringLiteral("红 "), QStringLiteral("M"), QStringLiteral(""),
                     QStringLiteral("H2")});
        f.addTarget(
            {QStringLiteral("B2"), QStringLiteral("红"), QStringLiteral("M"), QStringLiteral(""), QStringLiteral("H2")},
            QStringLiteral("shop2"));
        CheckStats stats(*f.db);
        // The target part lists shop1's rows in the order they were added. The red M of shop2 must
        // not turn up as a second B2红M.
        const CodeDetails d = stats.details(options(0), QStringLiteral("B2"));
        QStringList target;
        for (const CodeSku &s : d.target)
            target << s.joined();
        QCOMPARE(target, (QStringList{QStringLiteral("B2红M"), QStringLiteral("B2红L")}));
        QStringList source;
        // The missing flag marks a source SKU whose key has no equal among shop1's target rows.
        // Red M and L have one; XL was not added there, and the colour with the blank does not
        // equal the plain one.
        for (const CodeSku &s : d.source)
            source << s.joined() + (s.missing ? QStringLiteral("=1") : QStringLiteral("=0"));
        QCOMPARE(source, (QStringList{QStringLiteral("B2红M=0"), QStringLiteral("B2红L=0"), QStringLiteral("B2红XL=1"),
                                      QStringLiteral("B2红 M=1")}));

        // By article number the code picks the rows of every outer id under it.
        const CodeDetails h = stats.details(options(7), QStringLiteral("H2"));
        // The target rows are B2's two and D4's one; the source rows are B2's three and the one
        // with the blank. joined() begins with the article number in this mode, so D4's row reads
        // H2白S.
        QCOMPARE(h.target.size(), 3);
        QCOMPARE(h.target.last().joined(), QStringLiteral("H2白S"));
        QCOMPARE(h.source.size(), 4);
        QVERIFY(!h.source.first().missing);

        // The stock list as source side.
        const CodeDetails s = stats.details(options(0, CheckSource::StockList), QStringLiteral("A1"));
        // The downloaded source would give three A1 rows. The stock list has one, and its red S is
        // among shop1's rows, so it is not missing.
        QCOMPARE(s.source.size(), 1);
        QVERIFY(!s.source.first().missing);
    }

    // Two addresses remain from the rows below: 1002 is a target entry, B2 is not asked for, and
    // Z9 has no row and is passed over. The blanks around 1001 must not reach the address.
    void itemPageUrls()
    {
        ToolsFixture f;
        f.addUrl(QStringLiteral("A1"), QStringLiteral(" 1001 "), 0);
        f.addUrl(QStringLiteral("A1"), QStringLiteral("1002"), 1); // a target list entry
        f.addUrl(QStringLiteral("B2"), QStringLiteral("2001"), 0);
        f.addUrl(QStringLiteral("C3"), QStringLiteral("3001"), 0);
        // The override sits in the shared Settings object and not in the fixture, so it outlives
        // this fixture and is cleared at the end to keep the host out of later tests.
        Settings::instance().overrideValue(kItemPageHost, QStringLiteral("item.test"));
        CheckStats stats(*f.db);
        QCOMPARE(stats.itemPageUrls({QStringLiteral("A1"), QStringLiteral("C3"), QStringLiteral("Z9")}),
                 (QStringList{QStringLiteral("http://item.test/item.htm?id=1001"),
                              QStringLiteral("http://item.test/item.htm?id=3001")}));
        // No codes means no addresses, not those of the whole table.
        QVERIFY(stats.itemPageUrls({}).isEmpty());
        Settings::instance().clearOverrides();
    }
};

YQ_REGISTER_TEST(TestCheckStats)
#include "tst_checkstats.moc"
