/*
 * Checks how reload() pairs target items with the source download or a custom stock or price list,
 * and what the resulting list shows. A test builds its own MatchingFixture, sets the key mode,
 * filter or formula in f.settings, adds rows to the database and then calls reload(), so the
 * settings have to be in place before that call. The results are read from f.rows, the returned
 * status and totals line, and the messages f.prompter collected. A few tests skip the reload and
 * call CountDuplicateKeys directly, and the last ones change the loaded list itself to see that
 * check marks and differences keep up.
 */
#include "MatchingFixture.h"

#include "store/Diagnostics.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"

#include <QTest>

#include <limits>

#include "TestMain.h"

using namespace yq;
using namespace yq::test;

// Qt Test stores table values in QVariant, so the enums used with addColumn and QFETCH are
// declared as metatypes here. The macro has to stand at global scope, outside the anonymous
// namespace below, and before the first use of the types.
Q_DECLARE_METATYPE(yq::KeyMode)
Q_DECLARE_METATYPE(yq::DisplayFilter)
Q_DECLARE_METATYPE(yq::SearchField)

namespace {

// "outer,color,sku,skuOuter,oldcode"
Sku sku(const QString &fields, qint64 num = 5, double price = 10)
{
    // Splitting keeps empty parts, so "A1,红,XL,," gives five fields, the last two empty. A field
    // cannot itself hold a comma.
    const QStringList f = fields.split(QLatin1Char(','));
    // value() gives an empty string past the end of the list, so a text with fewer than five
    // fields is accepted and its missing fields stay empty.
    return Sku{f.value(0), f.value(1), f.value(2), f.value(3), f.value(4), num, price};
}

} // namespace

// Qt Test runs the private slots as tests and fills the table for a slot from the slot of the same
// name with _data appended. Renaming one without the other leaves QFETCH without its columns.
class TestMatching : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The digit that opens a row name is the key mode's number, 0 to 9. Per mode the rows vary a
    // field outside the key, which must not matter, or one inside it, which must, and test whether
    // an empty key field may still pair.
    void keyModes_data()
    {
        QTest::addColumn<KeyMode>("mode");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("matched");
        using K = KeyMode;
        QTest::newRow("0 equal") << K::OuterColorSku << "A1,红,XL,s1,"
                                 << "A1,红,XL,s2," << true;
        QTest::newRow("0 ignores letter case") << K::OuterColorSku << "a1,红,xl,,"
                                               << "A1,红,XL,," << true;
        QTest::newRow("0 size differs") << K::OuterColorSku << "A1,红,XL,,"
                                        << "A1,红,L,," << false;
        // Both sides are identical here, yet modes 0 and 5 refuse to pair items whose outer id is
        // empty. Modes 2 and 9 have no such condition and pair them, see the rows below.
        QTest::newRow("0 empty outer id") << K::OuterColorSku << ",红,XL,,"
                                          << ",红,XL,," << false;
        // Outer id, colour and size all differ on purpose: only the SKU outer id is compared in
        // this mode, and its letter case is ignored.
        QTest::newRow("1 equal") << K::SkuOuterId << "A1,红,XL,S-1,"
                                 << "B2,蓝,L,s-1," << true;
        QTest::newRow("1 empty") << K::SkuOuterId << "A1,红,XL,,"
                                 << "A1,红,XL,," << false;
        QTest::newRow("2 no emptiness test") << K::OuterColorSkuSkuOuter << ",红,XL,,"
                                             << ",红,XL,," << true;
        QTest::newRow("2 sku outer differs") << K::OuterColorSkuSkuOuter << "A,红,XL,1,"
                                             << "A,红,XL,2," << false;
        QTest::newRow("3 colour ignored") << K::OuterSkuOuter << "A,红,XL,1,"
                                          << "A,蓝,L,1," << true;
        QTest::newRow("4 size ignored") << K::OuterColorSkuOuter << "A,红,XL,1,"
                                        << "A,红,L,1," << true;
        QTest::newRow("4 colour counts") << K::OuterColorSkuOuter << "A,红,XL,1,"
                                         << "A,蓝,XL,1," << false;
        QTest::newRow("5 colour ignored") << K::OuterSku << "A,红,XL,,"
                                          << "A,蓝,XL,," << true;
        QTest::newRow("5 empty outer id") << K::OuterSku << ",红,XL,,"
                                          << ",红,XL,," << false;
        QTest::newRow("6 equal") << K::OldcodeColorSku << "A,红,XL,,H-9"
                                 << "B,红,XL,,h-9" << true;
        // The old code is the part that may not be empty in this mode; equal outer ids, colours
        // and sizes do not make up for it.
        QTest::newRow("6 empty oldcode") << K::OldcodeColorSku << "A,红,XL,,"
                                         << "A,红,XL,," << false;
        QTest::newRow("7 size ignored") << K::OldcodeColor << "A,红,XL,,H"
                                        << "A,红,L,,H" << true;
        QTest::newRow("8 colour ignored") << K::OldcodeSku << "A,红,XL,,H"
                                          << "A,蓝,XL,,H" << true;
        QTest::newRow("8 oldcode differs") << K::OldcodeSku << "A,红,XL,,H"
                                           << "A,红,XL,,G" << false;
        QTest::newRow("9 empty outer ids match") << K::OuterId << ",红,XL,,"
                                                 << ",蓝,L,," << true;
        QTest::newRow("9 outer id differs") << K::OuterId << "A,红,XL,,"
                                            << "B,红,XL,," << false;
    }

    // The same pairs, through the source download and the custom stock list.
    void keyModes()
    {
        QFETCH(KeyMode, mode);
        QFETCH(QString, target);
        QFETCH(QString, source);
        QFETCH(bool, matched);
        // A new fixture per pass keeps the rows and settings of the first filter out of the
        // second.
        for (DisplayFilter filter : {DisplayFilter::All, DisplayFilter::StockList}) {
            MatchingFixture f;
            f.settings.keyMode = mode;
            f.settings.filter = filter;
            f.addTarget(sku(target));
            // The source quantity 8 differs from the default 5 of the target, so an "8" in the new
            // quantity column can only come from the partner row.
            f.addSource(sku(source, 8));
            f.addStock(sku(source, 8));
            // A load that finds no pair still counts as Shown; it just leaves the list empty.
            QCOMPARE(f.reload().status, ReloadStatus::Shown);
            QCOMPARE(f.rows.rowCount(), matched ? 1 : 0);
            if (matched)
                QCOMPARE(f.rows.text(0, MatchedRows::NewQuantity), QStringLiteral("8"));
        }
    }

    // A price list row holds its key as one joined text instead of separate columns, so the order
    // in which the parts are joined decides whether it pairs. For this target the key is O + S1 +
    // 红, and the size XL is no part of it.
    void priceListMatchesWholeKeyInModeFourOrder()
    {
        MatchingFixture f;
        f.settings.keyMode = KeyMode::OuterColorSkuOuter;
        f.settings.filter = DisplayFilter::PriceList;
        f.addTarget(sku(QStringLiteral("O,红,XL,S1,")), QStringLiteral("shop1"), false, QStringLiteral("甲"));
        f.addPrice(QStringLiteral("os1红"), 12.5); // outer_id, outer_id_sku, colour; any letter case
        f.addPrice(QStringLiteral("O红S1"), 99);   // caption order: no partner
        QCOMPARE(f.reload().status, ReloadStatus::Shown);
        // One row proves that the second price entry found no partner; had both orders been
        // accepted, the target would be listed twice, once with price 99.
        QCOMPARE(f.rows.rowCount(), 1);
        QCOMPARE(f.rows.text(0, MatchedRows::NewPrice), QStringLiteral("12.5"));
        QCOMPARE(f.rows.text(0, MatchedRows::NewQuantity), QStringLiteral("5")); // target num
        // The quantities are equal, 5 and 5, so with the price list the check mark comes from the
        // price alone: 10 in the target against 12.5 in the list.
        QVERIFY(f.rows.isChecked(0));                                            // price differs
    }

    void rowColumnsAndCheckMark()
    {
        MatchingFixture f;
        const qint64 id = f.addTarget(sku(QStringLiteral("A1,红,XL,SK,H1"), 5, 30));
        // The source row leaves the SKU outer id and old code empty, so the SK and H1 expected
        // below must come from the target. Its state "instock" appears in the list as 已下架.
        f.addSource(sku(QStringLiteral("A1,红,XL,,"), 8, 12.5), QStringLiteral("instock"));
        const ReloadOutcome outcome = f.reload();
        QCOMPARE(f.rows.rowCount(), 1);
        // The whole row is compared in column order. Old and new values stand side by side:
        // quantity 5 then 8, price 30 then 12.5. The last column repeats the id that addTarget
        // returned.
        QCOMPARE(f.rowTexts(0),
                 (QStringList{QStringLiteral("shop1"), QStringLiteral("宝贝"), QStringLiteral("A1"),
                              QStringLiteral("红"), QStringLiteral("XL"), QStringLiteral("5"), QStringLiteral("8"),
                              QStringLiteral("30"), QStringLiteral("12.5"), QStringLiteral("SK"), QStringLiteral("100"),
                              QStringLiteral("200"), QStringLiteral("销售中"), QStringLiteral(""), QStringLiteral("H1"),
                              QStringLiteral(""), QStringLiteral("已下架"), QString::number(id)}));
        QCOMPARE(f.rows.uniqid(0), id);
        QVERIFY(f.rows.isChecked(0));
        QCOMPARE(outcome.totalsLine, QStringLiteral(" 共 1 项,其中有库存差异宝贝 1 项,无库存差异宝贝 0 项"));
        // After the load this parameter mirrors the uniqueKeysOnly setting, here off; the test
        // uniqueKeysOnly expects "1" with it on.
        QCOMPARE(GetParameter(*f.db, nm::HideNonUnique), QStringLiteral("0"));
    }

    // The target always has 5 pieces, so a source of 8 differs and a source of 5 does not. In the
    // rows where nothing is listed the checked column is not looked at.
    void differenceFilters_data()
    {
        QTest::addColumn<qint64>("sourceNum");
        QTest::addColumn<DisplayFilter>("filter");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("checked");
        QTest::newRow("8 all") << qint64(8) << DisplayFilter::All << 1 << true;
        QTest::newRow("8 differs") << qint64(8) << DisplayFilter::StockDiffers << 1 << true;
        QTest::newRow("8 equal") << qint64(8) << DisplayFilter::StockEqual << 0 << false;
        QTest::newRow("5 all") << qint64(5) << DisplayFilter::All << 1 << false;
        QTest::newRow("5 differs") << qint64(5) << DisplayFilter::StockDiffers << 0 << false;
        QTest::newRow("5 equal") << qint64(5) << DisplayFilter::StockEqual << 1 << false;
    }

    void differenceFilters()
    {
        QFETCH(qint64, sourceNum);
        QFETCH(DisplayFilter, filter);
        QFETCH(int, rows);
        QFETCH(bool, checked);
        MatchingFixture f;
        f.settings.filter = filter;
        f.addTarget(sku(QStringLiteral("A1,红,XL,,"), 5));
        f.addSource(sku(QStringLiteral("A1,红,XL,,"), sourceNum));
        const ReloadOutcome outcome = f.reload();
        QCOMPARE(f.rows.rowCount(), rows);
        // The check mark can only be read when there is a row 0.
        if (rows)
            QCOMPARE(f.rows.isChecked(0), checked);
        // The totals line has two forms: under All it splits the items into differing and equal
        // ones, under the difference filters it gives only the number shown, which may be 0.
        if (filter != DisplayFilter::All)
            QCOMPARE(outcome.totalsLine, QStringLiteral(" 当前显示共 %1 项").arg(rows));
    }

    // M = 1, S = -10, source 3, target 0: the new quantity is 0 (clamped), so
    // the row shows no difference under any filter.
    void clampedFormulaRowShowsNoDifference_data()
    {
        QTest::addColumn<DisplayFilter>("filter");
        QTest::addColumn<int>("rows");
        QTest::newRow("differs: skipped") << DisplayFilter::StockDiffers << 0;
        QTest::newRow("equal") << DisplayFilter::StockEqual << 1;
        QTest::newRow("all") << DisplayFilter::All << 1;
    }

    void clampedFormulaRowShowsNoDifference()
    {
        QFETCH(DisplayFilter, filter);
        QFETCH(int, rows);
        MatchingFixture f;
        f.settings.filter = filter;
        f.settings.formula.quantity.enabled = true;
        // 3 * 1 - 10 gives -7, which is raised to 0 and so equals the target's 0. If the
        // comparison used the value before clamping, -7 against 0 would put the row under
        // StockDiffers with a tick although both columns read 0.
        f.settings.formula.quantity.addendText = QStringLiteral("-10");
        f.addTarget(sku(QStringLiteral("A1,红,XL,,"), 0));
        f.addSource(sku(QStringLiteral("A1,红,XL,,"), 3));
        f.reload();
        QCOMPARE(f.rows.rowCount(), rows);
        if (rows) {
            QCOMPARE(f.rows.text(0, MatchedRows::NewQuantity), QStringLiteral("0"));
            QVERIFY(!f.rows.isChecked(0));
        }
    }

    // The one target has quantity 1, its partner 3, and the multiplier is 2. Under All the source
    // value is transformed, 3 * 2 = 6; under NotInStockList the target's own, 1 * 2 = 2; under
    // StockList the listed 3 is taken as it is.
    void formulaAppliesOnlyWithoutCustomLists()
    {
        for (DisplayFilter filter : {DisplayFilter::All, DisplayFilter::StockList, DisplayFilter::NotInStockList}) {
            MatchingFixture f;
            f.settings.filter = filter;
            f.settings.formula.quantity.enabled = true;
            f.settings.formula.quantity.multiplierText = QStringLiteral("2");
            f.settings.formula.price.enabled = true;
            f.settings.formula.price.multiplierText = QStringLiteral("1.1");
            f.addTarget(sku(QStringLiteral("A1,红,XL,,"), 1, 9.99));
            f.addSource(sku(QStringLiteral("A1,红,XL,,"), 3, 9.99));
            // Only the StockList pass may add this row. In the NotInStockList pass it would pair
            // with the target and so remove it from the list.
            if (filter == DisplayFilter::StockList)
                f.addStock(sku(QStringLiteral("A1,红,XL,,"), 3));
            f.reload();
            QCOMPARE(f.rows.rowCount(), 1);
            const bool formula = filter != DisplayFilter::StockList;
            // The list of targets missing from the stock list transforms the target's own values.
            const QString quantity = filter == DisplayFilter::NotInStockList ? QStringLiteral("2")
                                     : formula                               ? QStringLiteral("6")
                                                                             : QStringLiteral("3");
            QCOMPARE(f.rows.text(0, MatchedRows::NewQuantity), quantity);
            // 9.99 * 1.1 is 10.989, which the list shows rounded to two decimals as 10.99.
            QCOMPARE(f.rows.text(0, MatchedRows::NewPrice), formula ? QStringLiteral("10.99") : QStringLiteral("9.99"));
        }
    }

    // The new quantity the list shows (and the upload sends) is a whole
    // number text, however large the source or the multiplier.
    void newQuantityIsAWholeNumber_data()
    {
        QTest::addColumn<QVariant>("sourceNum");
        QTest::addColumn<QString>("multiplier"); // empty: formula off
        QTest::addColumn<QString>("expected");
        // The exact product is 2147483625525163.53, so rounding to a whole number gives a final 4
        // where cutting off the fraction would give 3.
        QTest::newRow("largest multiplier, a tie") << QVariant(qint64(2147483647)) << "999999.99"
                                                   << "2147483625525164";
        // The product lies far outside the signed 64-bit range. The result stops at the largest
        // such number, with no wrap to a negative value and no exponent form.
        QTest::newRow("beyond 64 bits stays at the largest")
            << QVariant(std::numeric_limits<qint64>::max()) << "999999.99"
            << "9223372036854775807";
        // Without a formula the limit does not apply: the stored REAL is written out in full
        // digits, a 1 followed by twenty zeros, and not as 1e+20.
        QTest::newRow("REAL beyond 64 bits, formula off") << QVariant(1e20) << ""
                                                          << "100000000000000000000";
    }

    void newQuantityIsAWholeNumber()
    {
        QFETCH(QVariant, sourceNum);
        QFETCH(QString, multiplier);
        QFETCH(QString, expected);
        MatchingFixture f;
        f.settings.formula.quantity.enabled = !multiplier.isEmpty();
        f.settings.formula.quantity.multiplierText = multiplier;
        f.addTarget(sku(QStringLiteral("A1,红,XL,,"), 5));
        f.addSource(sku(QStringLiteral("A1,红,XL,,"), 0));
        // The quantity in a Sku is a qint64 and cannot carry 1e20, so the source row is added
        // first and its quantity overwritten afterwards. Binding a QVariant lets the value reach
        // the database as an integer or a REAL, as the table row gives it.
        f.db->prepare(QStringLiteral("update TB_Source set num = ?")).bindAll(sourceNum).exec();
        QCOMPARE(f.reload().status, ReloadStatus::Shown);
        QCOMPARE(f.rows.rowCount(), 1);
        QCOMPARE(f.rows.text(0, MatchedRows::NewQuantity), expected);
        QVERIFY(f.rows.isChecked(0));
    }

    // The list formats the stored numbers itself; its texts and flags are
    // exactly what the statement's own formatting gives.
    void valueTextsEqualTheStatementFormatting_data()
    {
        // The columns are QVariant so that integers, REALs and texts can be bound as they are. The
        // same column of the database may hold any of these, and the list has to format whatever
        // it finds there.
        QTest::addColumn<QVariant>("num");
        QTest::addColumn<QVariant>("sourceNum");
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QVariant>("sourcePrice");
        QTest::newRow("tenth, halves") << QVariant(5) << QVariant(5) << QVariant(0.1) << QVariant(12.5);
        // 0.1 + 0.2 is stored as slightly more than 0.3. Fifteen significant digits hide the
        // excess, so the text is 0.3, and 30.0 loses its decimals and reads 30.
        QTest::newRow("whole price, sum of tenths")
            << QVariant(0) << QVariant(7) << QVariant(30.0) << QVariant(0.1 + 0.2);
        QTest::newRow("tiny, long") << QVariant(1) << QVariant(1) << QVariant(1e-5) << QVariant(123456789.1234);
        QTest::newRow("negative") << QVariant(-3) << QVariant(3) << QVariant(-3.75) << QVariant(-0.0);
        // The prices sit on both sides of the point where %.15g changes form: 999999999999999 has
        // fifteen digits and is written plainly, while 1e15 has sixteen and becomes 1e+15.
        QTest::newRow("large whole prices") << QVariant(qint64(1) << 62) << QVariant(std::numeric_limits<qint64>::max())
                                            << QVariant(999999999999999.0) << QVariant(1e15);
        QTest::newRow("larger whole prices")
            << QVariant(2) << QVariant(2) << QVariant(123456789012345678.0) << QVariant(1e300);
        // 59.9 and 59.90 are the same double, so the price must not be flagged as different. The
        // quantities are REALs, one too large for 64 bits and one with a fraction.
        QTest::newRow("REAL quantities") << QVariant(1e20) << QVariant(2.5) << QVariant(59.9) << QVariant(59.90);
        QTest::newRow("whole REAL quantity")
            << QVariant(4.0) << QVariant(-1e16) << QVariant(1.0 / 3) << QVariant(2.0 / 3);
        // SQLite lets a text stand in a numeric column. When it formats one as a number it reads
        // the leading digits, so "12.5abc" counts as 12.5 and "x" as 0, and the list must agree
        // with that.
        QTest::newRow("texts") << QVariant(QStringLiteral("abc")) << QVariant(QStringLiteral(""))
                               << QVariant(QStringLiteral("12.5abc")) << QVariant(QStringLiteral("x"));
    }

    void valueTextsEqualTheStatementFormatting()
    {
        QFETCH(QVariant, num);
        QFETCH(QVariant, sourceNum);
        QFETCH(QVariant, price);
        QFETCH(QVariant, sourcePrice);
        MatchingFixture f;
        f.addTarget(sku(QStringLiteral("A1,红,XL,,")));
        f.addSource(sku(QStringLiteral("A1,红,XL,,")));
        // Neither update has a where clause; the two tables hold one row each at this point.
        f.db->prepare(QStringLiteral("update TB_Object set num = ?, price = ?")).bindAll(num, price).exec();
        f.db->prepare(QStringLiteral("update TB_Source set num = ?, price = ?")).bindAll(sourceNum, sourcePrice).exec();
        QCOMPARE(f.reload().status, ReloadStatus::Shown);
        QCOMPARE(f.rows.rowCount(), 1);
        const QString q = QuantityTextSql(QStringLiteral("a.num"));
        const QString sq = QuantityTextSql(QStringLiteral("b.num"));
        // This statement supplies the expected values. With one row in each table the join without
        // a condition returns exactly one row. Both fragments are passed to a single arg() call,
        // so a place marker inside the first would not be replaced by the second.
        Statement st = f.db->prepare(
            QStringLiteral("select %1, %2, printf('%.15g', a.price), printf('%.15g', b.price), %1 <> %2, "
                           "printf('%.15g', a.price) <> printf('%.15g', b.price) from TB_Object a, TB_Source b")
                .arg(q, sq));
        QVERIFY(st.step());
        QCOMPARE(f.rows.text(0, MatchedRows::Quantity), st.text(0));
        QCOMPARE(f.rows.text(0, MatchedRows::NewQuantity), st.text(1));
        QCOMPARE(f.rows.text(0, MatchedRows::Price), st.text(2));
        QCOMPARE(f.rows.text(0, MatchedRows::NewPrice), st.text(3));
        QCOMPARE(f.rows.quantityDiffers(0), st.integer(4) != 0);
        QCOMPARE(f.rows.priceDiffers(0), st.integer(5) != 0);
        // Under these settings the check mark follows the quantity only. In the row "tenth,
        // halves" the prices 0.1 and 12.5 differ, but 5 against 5 leaves the row unticked.
        QCOMPARE(f.rows.isChecked(0), f.rows.quantityDiffers(0));
        // A quantity that begins with a digit must not be in exponent form. The test for 'e' has
        // to come first: the "texts" row has an empty quantity, and front() may not be called on
        // an empty string.
        for (int c : {int(MatchedRows::Quantity), int(MatchedRows::NewQuantity)})
            QVERIFY2(!f.rows.text(0, c).contains(QLatin1Char('e')) || !f.rows.text(0, c).front().isDigit(),
                     qPrintable(f.rows.text(0, c)));
    }

    // A formula value its box cannot hold never reaches the list.
    void formulaTheBoxesCannotHoldIsRefused()
    {
        MatchingFixture f;
        f.settings.formula.quantity.enabled = true;
        // "1e20" can be read as a number but lies outside the accepted range of -999999.99 to
        // 999999.99.
        f.settings.formula.quantity.multiplierText = QStringLiteral("1e20");
        f.addTarget(sku(QStringLiteral("A1,红,XL,,"), 5));
        f.addSource(sku(QStringLiteral("A1,红,XL,,"), 8));
        QCOMPARE(f.reload().status, ReloadStatus::BadFormula);
        // Comparing the whole list of messages also shows that there was only one prompt. It
        // quotes the text as entered, so the user can find the box concerned.
        QCOMPARE(f.prompter.texts(),
                 QStringList{QStringLiteral("自定义公式有误,列表未载入:\r\n源数量乘数 \"1e20\" 无效,应为 -999999.99 到 "
                                            "999999.99 之间、最多两位小数的数字.")});
        QCOMPARE(f.prompter.shown().last().kind, Prompter::Kind::Warning);
        QVERIFY(f.rows.isEmpty());
        // With the formula off the same text is not applied, nor complained of.
        f.prompter.clear();
        f.settings.formula.quantity.enabled = false;
        // The same fixture is loaded again, so a refused load must not keep a later one from
        // working. The new quantity is the plain source value, 8.
        QCOMPARE(f.reload().status, ReloadStatus::Shown);
        QCOMPARE(f.rows.text(0, MatchedRows::NewQuantity), QStringLiteral("8"));
        QVERIFY(f.prompter.shown().isEmpty());
    }

    // The join gives one row per pair, so a target with two partners appears twice under the same
    // id. Each row is judged against its own partner: 5 against 5 stays unticked, 5 against 7 is
    // ticked, hence one checked row.
    void twoPartnersListTheTargetTwice()
    {
        MatchingFixture f;
        f.addTarget(sku(QStringLiteral("A1,红,XL,,"), 5));
        f.addSource(sku(QStringLiteral("A1,红,XL,,"), 5));
        f.addSource(sku(QStringLiteral("a1,红,xl,,"), 7));
        f.reload();
        QCOMPARE(f.rows.rowCount(), 2);
        QCOMPARE(f.rows.uniqid(0), f.rows.uniqid(1));
        QCOMPARE(f.rows.checkedCount(), 1);
    }

    // The limit counts duplicated keys, not rows: ten keys with two targets each still load, an
    // eleventh stops the load with a warning. ignoreKeyCheck lifts the limit.
    void duplicateKeyLimit_data()
    {
        QTest::addColumn<int>("duplicated");
        QTest::addColumn<bool>("ignoreCheck");
        QTest::addColumn<bool>("refused");
        QTest::newRow("ten accepted") << 10 << false << false;
        QTest::newRow("eleven refused") << 11 << false << true;
        QTest::newRow("eleven with the check ignored") << 11 << true << false;
    }

    void duplicateKeyLimit()
    {
        QFETCH(int, duplicated);
        QFETCH(bool, ignoreCheck);
        QFETCH(bool, refused);
        MatchingFixture f;
        f.settings.ignoreKeyCheck = ignoreCheck;
        for (int i = 0; i < duplicated; ++i) {
            const Sku s = sku(QStringLiteral("K%1,红,XL,,").arg(i));
            f.addTarget(s);
            f.addTarget(Sku{s.outerId.toLower(), s.color, s.sku.toLower(), {}, {}, 5, 10}); // same key, other case
            f.addSource(s);
        }
        // With the default account shop1 this row must not be listed. If it were, K0 would have
        // three rows and the expected total of two per key would be off by one.
        f.addTarget(sku(QStringLiteral("K0,红,XL,,")), QStringLiteral("shop2")); // another account's row
        const ReloadOutcome outcome = f.reload();
        if (refused) {
            QCOMPARE(outcome.status, ReloadStatus::TooManyDuplicateKeys);
            QCOMPARE(f.prompter.lastText(), kDuplicateKeyWarning);
            QCOMPARE(f.prompter.shown().last().kind, Prompter::Kind::Warning);
            QCOMPARE(f.prompter.shown().last().title, QStringLiteral("提示"));
            // A refused load leaves the list empty, so no partly matched rows can be worked on.
            QCOMPARE(f.rows.rowCount(), 0);
        } else {
            QCOMPARE(outcome.status, ReloadStatus::Shown);
            QVERIFY(f.prompter.shown().isEmpty());
            // Each source row pairs with both spellings of its key, so ten keys give 20 rows and
            // eleven give 22.
            QCOMPARE(f.rows.rowCount(), 2 * duplicated);
        }
    }

    void duplicateCheckGroupsByOuterIdUnlessNotDownloaded()
    {
        // Eleven SKU outer ids, each on two items with different outer ids.
        MatchingFixture f;
        // In this mode the key is the SKU outer id alone, so the outer ids A and B differ without
        // changing the key.
        f.settings.keyMode = KeyMode::SkuOuterId;
        for (int i = 0; i < 11; ++i) {
            f.addTarget(sku(QStringLiteral("A,,,S%1,").arg(i)));
            f.addTarget(sku(QStringLiteral("B,,,S%1,").arg(i)));
        }
        // Rows are grouped by outer id and key together. A with S0 and B with S0 are two groups of
        // one row, so nothing counts as duplicated.
        QCOMPARE(CountDuplicateKeys(*f.db, f.settings), 0);
        f.settings.noOuterIdDownload = true;
        // Without a downloaded outer id the key alone forms the group, and S0 to S10 now hold two
        // rows each. That makes eleven, one past the limit and the point where the count stops.
        QCOMPARE(CountDuplicateKeys(*f.db, f.settings), kDuplicateKeyLimit + 1);
    }

    // The count equals a GROUP BY on the joined key text (NOCASE), in every
    // key mode, with and without the outer id, where keys could collide.
    void duplicateCountEqualsGroupingByJoinedKey_data()
    {
        QTest::addColumn<QStringList>("targets"); // "outer,color,sku,skuOuter,oldcode[,account]"
        // The parts are joined without a separator, so different items can give the same text:
        // outer id, colour and size read ABC in all four. Grouping by outer id as well sets AB
        // apart and leaves three rows under A.
        QTest::newRow("joined keys collide") << QStringList{QStringLiteral("A,BC,,X,O"), QStringLiteral("AB,C,,X,O"),
                                                            QStringLiteral("A,B,C,,O"), QStringLiteral("A,,BC,,OB")};
        // The first four fields read ABCD in each of these under the single outer id A, so
        // grouping by outer id does not tell them apart.
        QTest::newRow("collide within one outer id")
            << QStringList{QStringLiteral("A,B,C,D,"), QStringLiteral("A,BC,,D,"), QStringLiteral("A,,BCD,,")};
        // NOCASE folds only the ASCII letters: Red, red and RED are one colour, while é and É
        // remain two. The third k1 row belongs to shop2 and must be left out of the count.
        QTest::newRow("letter case, other account") << QStringList{
            QStringLiteral("k1,Red,xl,s,o"), QStringLiteral("K1,red,XL,S,O"), QStringLiteral("K1,RED,xl,s,o,shop2"),
            QStringLiteral("k2,é,x,,"), QStringLiteral("k2,É,x,,")};
        QTest::newRow("empty parts") << QStringList{
            QStringLiteral(",,,,"),  QStringLiteral(",,,,"),  QStringLiteral("A,,,,"), QStringLiteral(",A,,,"),
            QStringLiteral(",,A,,"), QStringLiteral(",,,A,"), QStringLiteral(",,,,A")};
        QStringList many;
        // Each pass adds a pair such as M0 + x + y0 and M0x + nothing + y0, which join to the same
        // text under different outer ids. Twelve such pairs exceed the limit when the outer id is
        // left out of the grouping.
        for (int i = 0; i < 12; ++i)
            many << QStringLiteral("M%1,x,y%1,s%1,o").arg(i) << QStringLiteral("M%1x,,y%1,s%1,o").arg(i);
        QTest::newRow("past the limit") << many;
    }

    void duplicateCountEqualsGroupingByJoinedKey()
    {
        QFETCH(QStringList, targets);
        MatchingFixture f;
        for (const QString &t : targets) {
            const QStringList parts = t.split(QLatin1Char(','));
            // The optional sixth field is the account and is cut off before the rest goes to
            // sku(); without it the row belongs to shop1.
            f.addTarget(sku(parts.mid(0, 5).join(QLatin1Char(','))), parts.value(5, QStringLiteral("shop1")));
        }
        for (int mode = 0; mode < kKeyModeCount; ++mode) {
            for (bool noOuter : {false, true}) {
                f.settings.keyMode = KeyMode(mode);
                f.settings.noOuterIdDownload = noOuter;
                // The collation is applied to the joined text as a whole, so letter case is
                // ignored whatever columns the key mode uses.
                const QString key =
                    QStringLiteral("(%1) COLLATE NOCASE").arg(KeyExpression(KeyMode(mode), QStringLiteral("a")));
                const QString groups = noOuter ? key : QStringLiteral("a.outer_id, ") + key;
                // The inner limit ends the grouping at one past kDuplicateKeyLimit, the same cap
                // CountDuplicateKeys has. Without it the "past the limit" rows would give 12 here
                // against 11 counted.
                const int grouped = f.db->scalar(QStringLiteral("select count(*) from (select 1 from TB_Object a "
                                                                "where a.UserID = 'shop1' group by %1 having "
                                                                "count(*) > 1 limit %2)")
                                                     .arg(groups)
                                                     .arg(kDuplicateKeyLimit + 1))
                                        .toInt();
                QVERIFY2(CountDuplicateKeys(*f.db, f.settings) == grouped,
                         qPrintable(QStringLiteral("mode %1, no outer id %2: %3 expected, %4 counted")
                                        .arg(mode)
                                        .arg(noOuter)
                                        .arg(grouped)
                                        .arg(CountDuplicateKeys(*f.db, f.settings))));
            }
        }
    }

    // A key must occur once among the account's targets and once in the source to be shown. S
    // fails on the source side and T on the target side, both through a row that differs only in
    // letter case.
    void uniqueKeysOnly()
    {
        MatchingFixture f;
        f.settings.uniqueKeysOnly = true;
        f.addTarget(sku(QStringLiteral("U,红,XL,,"))); // unique on both sides: shown
        f.addTarget(sku(QStringLiteral("S,红,XL,,"))); // two source partners: hidden
        f.addTarget(sku(QStringLiteral("T,红,XL,,"))); // twice among targets: hidden
        f.addTarget(sku(QStringLiteral("t,红,XL,,")));
        f.addTarget(sku(QStringLiteral("T,红,XL,,")), QStringLiteral("shop2")); // other account: not counted
        f.addSource(sku(QStringLiteral("U,红,XL,,")));
        f.addSource(sku(QStringLiteral("S,红,XL,,")));
        f.addSource(sku(QStringLiteral("s,红,XL,,")));
        f.addSource(sku(QStringLiteral("T,红,XL,,")));
        QCOMPARE(f.reload().status, ReloadStatus::Shown);
        QCOMPARE(f.rows.rowCount(), 1);
        QCOMPARE(f.rows.text(0, MatchedRows::OuterId), QStringLiteral("U"));
        QCOMPARE(GetParameter(*f.db, nm::HideNonUnique), QStringLiteral("1"));
        // Without the option the same data has 1 + 2 + 2 rows and no duplicate warning (two keys).
        f.settings.uniqueKeysOnly = false;
        f.reload();
        QCOMPARE(f.rows.rowCount(), 5);
    }

    void longKeysAreKeptWhole()
    {
        MatchingFixture f;
        f.settings.uniqueKeysOnly = true;
        // The outer id has 201 characters, the colour 150 and the size 2, which gives the 353
        // checked below. A key cut at 200 characters would make the two targets equal and hide
        // both as duplicates.
        const QString outer = QStringLiteral("长").repeated(200) + QStringLiteral("X");
        const QString color = QStringLiteral("c").repeated(150);
        f.addTarget(sku(outer + QStringLiteral(",") + color + QStringLiteral(",XL,,")));
        f.addTarget(sku(outer.chopped(1) + QStringLiteral("Y,") + color
                        + QStringLiteral(",XL,,"))); // differs in the 201st character only
        f.addSource(sku(outer + QStringLiteral(",") + color + QStringLiteral(",XL,,")));
        f.reload();
        QCOMPARE(f.rows.rowCount(), 1);
        QCOMPARE(f.rows.text(0, MatchedRows::OuterId), outer);
        // The unique-keys option fills these scratch tables, so the stored key can be measured
        // directly. SQLite's length() counts characters and not bytes, so a 长 counts as one.
        QCOMPARE(f.db->scalar(QStringLiteral("select max(length(PKValue)) from TB_Object_Tmp")).toInt(), 353);
        QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_Object_Tmp")).toInt(), 2);
        QCOMPARE(f.db->scalar(QStringLiteral("select length(PKValue) from TB_Source_Tmp")).toInt(), 353);
    }

    // The sub-filter is cast from its number: 0 shows the whole stock list, 1 the differing
    // quantities and 2 the equal ones. A has 5 against 9 listed, B has 4 against 4.
    void customStockList_data()
    {
        QTest::addColumn<int>("subFilter");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all") << 0 << QStringList{QStringLiteral("A"), QStringLiteral("B")};
        QTest::newRow("differs") << 1 << QStringList{QStringLiteral("A")};
        QTest::newRow("equal") << 2 << QStringList{QStringLiteral("B")};
    }

    void customStockList()
    {
        QFETCH(int, subFilter);
        QFETCH(QStringList, shown);
        MatchingFixture f;
        f.settings.filter = DisplayFilter::StockList;
        f.settings.stockSubFilter = SubFilter(subFilter);
        f.addTarget(sku(QStringLiteral("A,红,XL,,"), 5, 30));
        f.addTarget(sku(QStringLiteral("B,红,XL,,"), 4, 30));
        f.addTarget(sku(QStringLiteral("C,红,XL,,"), 4, 30)); // not in the list
        f.addStock(sku(QStringLiteral("a,红,xl,,"), 9));
        f.addStock(sku(QStringLiteral("B,红,XL,,"), 4));
        f.addSource(sku(QStringLiteral("C,红,XL,,"), 1, 1)); // the download plays no part
        f.reload();
        QStringList outerIds;
        for (int r = 0; r < f.rows.rowCount(); ++r) {
            outerIds << f.rows.text(r, MatchedRows::OuterId);
            // The stock list supplies only the quantity. The new price repeats the target's own
            // 30, although sku() gave the stock rows a price of 10, and there is no source state
            // to show.
            QCOMPARE(f.rows.text(r, MatchedRows::NewPrice), QStringLiteral("30")); // target price
            QCOMPARE(f.rows.text(r, MatchedRows::SourceState), QString());
        }
        QCOMPARE(outerIds, shown);
    }

    // Two of the three targets drop out for different reasons: A is in the stock list in other
    // letter case, and C belongs to shop2. B remains with its own quantity as the new one, so it
    // shows no difference and no tick.
    void targetsMissingFromStockList()
    {
        MatchingFixture f;
        f.settings.filter = DisplayFilter::NotInStockList;
        f.addTarget(sku(QStringLiteral("A,红,XL,,"), 5, 30));
        f.addTarget(sku(QStringLiteral("B,红,XL,,"), 4, 30));
        f.addTarget(sku(QStringLiteral("C,红,XL,,"), 4, 30), QStringLiteral("shop2"));
        f.addStock(sku(QStringLiteral("a,红,xl,,"), 9));
        f.reload();
        QCOMPARE(f.rows.rowCount(), 1);
        QCOMPARE(f.rows.text(0, MatchedRows::OuterId), QStringLiteral("B"));
        QCOMPARE(f.rows.text(0, MatchedRows::NewQuantity), QStringLiteral("4"));
        QVERIFY(!f.rows.isChecked(0));
    }

    void customPriceListChecksPriceDifference_data()
    {
        QTest::addColumn<int>("subFilter");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all") << 0 << QStringList{QStringLiteral("A"), QStringLiteral("B")};
        QTest::newRow("differs") << 1 << QStringList{QStringLiteral("A")};
        QTest::newRow("equal") << 2 << QStringList{QStringLiteral("B")};
    }

    void customPriceListChecksPriceDifference()
    {
        QFETCH(int, subFilter);
        QFETCH(QStringList, shown);
        MatchingFixture f;
        // With the outer id alone as the key, the joined text in the price list is simply "A" or
        // "B".
        f.settings.keyMode = KeyMode::OuterId;
        f.settings.filter = DisplayFilter::PriceList;
        f.settings.priceSubFilter = SubFilter(subFilter);
        f.settings.formula.quantity.enabled = true; // not applied with the price list
        // Adding 3 would turn the quantities into 8 and 7. The check in the loop that old and new
        // quantity are equal fails if the formula is applied here.
        f.settings.formula.quantity.addendText = QStringLiteral("3");
        f.addTarget(sku(QStringLiteral("A,红,XL,,"), 5, 30));
        f.addTarget(sku(QStringLiteral("B,红,XL,,"), 4, 12.5));
        f.addPrice(QStringLiteral("A"), 29.9);
        f.addPrice(QStringLiteral("B"), 12.50);
        f.reload();
        QStringList outerIds;
        for (int r = 0; r < f.rows.rowCount(); ++r) {
            outerIds << f.rows.text(r, MatchedRows::OuterId);
            // A costs 30 against 29.9 and is ticked; B costs 12.5 on both sides and is not.
            QCOMPARE(f.rows.isChecked(r), f.rows.text(r, MatchedRows::OuterId) == QLatin1String("A"));
            QCOMPARE(f.rows.text(r, MatchedRows::NewQuantity), f.rows.text(r, MatchedRows::Quantity));
        }
        QCOMPARE(outerIds, shown);
    }

    // Both comparisons are strict: C costs 10 on both sides and appears under neither filter. In
    // increment mode the price condition is dropped and the three items are all listed.
    void sourcePriceFilters_data()
    {
        QTest::addColumn<DisplayFilter>("filter");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("above") << DisplayFilter::SourcePriceAbove << 0 << QStringList{QStringLiteral("A")};
        QTest::newRow("below") << DisplayFilter::SourcePriceBelow << 0 << QStringList{QStringLiteral("B")};
        QTest::newRow("above, increment: no condition")
            << DisplayFilter::SourcePriceAbove << 1
            << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    }

    void sourcePriceFilters()
    {
        QFETCH(DisplayFilter, filter);
        QFETCH(int, mode);
        QFETCH(QStringList, shown);
        MatchingFixture f;
        f.settings.filter = filter;
        f.settings.updateMode = StockUpdateMode(mode);
        // Only the first entry names std::tuple; the list takes its element type from it. The
        // quantities are equal throughout, so the prices alone decide: 12 is above 10, 9.5 is
        // below it.
        for (const auto &[outer, target, source] : {std::tuple{"A", 10.0, 12.0}, {"B", 10.0, 9.5}, {"C", 10.0, 10.0}}) {
            f.addTarget(sku(QStringLiteral("%1,红,XL,,").arg(QLatin1String(outer)), 5, target));
            f.addSource(sku(QStringLiteral("%1,红,XL,,").arg(QLatin1String(outer)), 5, source));
        }
        f.reload();
        QStringList outerIds;
        for (int r = 0; r < f.rows.rowCount(); ++r)
            outerIds << f.rows.text(r, MatchedRows::OuterId);
        QCOMPARE(outerIds, shown);
    }

    // Increment mode: the check mark is the target's pending mark, and the two
    // difference filters select by it, whatever the quantities.
    void incrementModeFollowsPendingMark_data()
    {
        QTest::addColumn<DisplayFilter>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all") << DisplayFilter::All << QStringList{QStringLiteral("P"), QStringLiteral("Q")};
        QTest::newRow("not uploaded") << DisplayFilter::StockDiffers << QStringList{QStringLiteral("P")};
        QTest::newRow("uploaded") << DisplayFilter::StockEqual << QStringList{QStringLiteral("Q")};
    }

    void incrementModeFollowsPendingMark()
    {
        QFETCH(DisplayFilter, filter);
        QFETCH(QStringList, shown);
        MatchingFixture f;
        f.settings.filter = filter;
        f.settings.updateMode = StockUpdateMode::Increment;
        // The third argument is the pending mark. P has it with equal quantities and Q lacks it
        // with 5 against -2, so a check mark derived from the quantities would come out the wrong
        // way round for both.
        f.addTarget(sku(QStringLiteral("P,红,XL,,"), 5), QStringLiteral("shop1"), true);
        f.addTarget(sku(QStringLiteral("Q,红,XL,,"), 5), QStringLiteral("shop1"), false);
        f.addSource(sku(QStringLiteral("P,红,XL,,"), 5)); // same quantity, yet pending
        f.addSource(sku(QStringLiteral("Q,红,XL,,"), -2));
        f.reload();
        QStringList outerIds;
        for (int r = 0; r < f.rows.rowCount(); ++r) {
            outerIds << f.rows.text(r, MatchedRows::OuterId);
            QCOMPARE(f.rows.isChecked(r), f.rows.text(r, MatchedRows::OuterId) == QLatin1String("P"));
        }
        QCOMPARE(outerIds, shown);
    }

    // A search in one field compares the whole field, ignores letter case and honours wildcards
    // typed by the user. The general search looks for the keyword anywhere in the searched columns
    // and takes it literally.
    void search_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("inField");
        QTest::addColumn<SearchField>("field");
        QTest::addColumn<QStringList>("shown");
        const auto old = SearchField::OldCode;
        QTest::newRow("oldcode exactly") << "AB" << true << old << QStringList{QStringLiteral("1")};
        QTest::newRow("oldcode other case") << "ab" << true << old << QStringList{QStringLiteral("1")};
        QTest::newRow("oldcode pattern") << "AB%" << true << old
                                         << QStringList{QStringLiteral("1"), QStringLiteral("2")};
        // An empty keyword is a real condition in a single field and finds the items whose old
        // code is empty. In the general search further down it sets no condition and lists all
        // four.
        QTest::newRow("empty keyword in field")
            << "" << true << old << QStringList{QStringLiteral("3"), QStringLiteral("4")};
        // Item 4 is the SKU merchant code, not the SKU id (row 4 holds S9 there).
        QTest::newRow("field 4 is the sku outer id")
            << QStringLiteral("S9") << true << SearchField::SkuOuterId << QStringList{QStringLiteral("3")};
        // The article number is not among the searched columns.
        QTest::newRow("contains") << QStringLiteral("AB") << false << old
                                  << QStringList{QStringLiteral("2"), QStringLiteral("3")};
        QTest::newRow("empty keyword") << "" << false << old
                                       << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                                      QStringLiteral("4")};
        QTest::newRow("quote") << "it's" << false << old << QStringList{QStringLiteral("4")};
        // As a wildcard, % would also let "50%" find the 500 in item 3.
        QTest::newRow("percent is literal") << "50%" << false << old << QStringList{QStringLiteral("2")};
        QTest::newRow("underscore is literal") << "a_b" << false << old << QStringList{QStringLiteral("3")};
        // The keyword is compared as plain text and is found in no item. If it became part of the
        // statement, its or-condition would be true for all four.
        QTest::newRow("injection") << "x' or '1'='1" << false << old << QStringList{};
        QTest::newRow("injection in field") << "' or 1=1 --" << true << old << QStringList{};
    }

    void search()
    {
        QFETCH(QString, keyword);
        QFETCH(bool, inField);
        QFETCH(SearchField, field);
        QFETCH(QStringList, shown);
        MatchingFixture f;
        // Items are paired by outer id alone, so the bare numbers 1 to 4 on the source side are
        // enough and only the search can remove a row.
        f.settings.keyMode = KeyMode::OuterId;
        f.settings.keyword = keyword;
        f.settings.searchInField = inField;
        f.settings.searchField = field;
        f.addTarget(sku(QStringLiteral("1,,,,AB")), QStringLiteral("shop1"), false, QStringLiteral("红色"));
        f.addTarget(sku(QStringLiteral("2,,,,ABC")), QStringLiteral("shop1"), false, QStringLiteral("AB 50% off"));
        f.addTarget(sku(QStringLiteral("3,,,,")), QStringLiteral("shop1"), false, QStringLiteral("ab a_b 500"));
        f.addTarget(sku(QStringLiteral("4,,,,")), QStringLiteral("shop1"), false, QStringLiteral("it's"));
        f.db->exec(QStringLiteral("update TB_Object set outer_id_sku='S9' where outer_id='3'"));
        // A Sku text has no field for the SKU id, so it is set directly. Item 4 then holds S9 in
        // the column that the SKU outer id search must not look at.
        f.db->exec(QStringLiteral("update TB_Object set sku_id='S9' where outer_id='4'"));
        for (const char *outer : {"1", "2", "3", "4"})
            f.addSource(sku(QString::fromLatin1(outer) + QStringLiteral(",,,,")));
        QCOMPARE(f.reload().status, ReloadStatus::Shown);
        QStringList outerIds;
        for (int r = 0; r < f.rows.rowCount(); ++r)
            outerIds << f.rows.text(r, MatchedRows::OuterId);
        QCOMPARE(outerIds, shown);
        // The search must leave the targets themselves untouched, so the table still holds its
        // four rows.
        QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_Object")).toInt(), 4);
    }

    void accountTextNamesSeveralOwners()
    {
        MatchingFixture f;
        // The account text may name several owners separated by commas. They are compared without
        // regard to letter case, so shop2 finds SHOP2, and the list shows the owner as it is
        // stored.
        f.settings.account = QStringLiteral("shop1,shop2");
        f.addTarget(sku(QStringLiteral("A,红,XL,,")), QStringLiteral("shop1"));
        f.addTarget(sku(QStringLiteral("A,红,XL,,")), QStringLiteral("SHOP2"));
        f.addTarget(sku(QStringLiteral("A,红,XL,,")), QStringLiteral("shop3"));
        f.addSource(sku(QStringLiteral("A,红,XL,,")));
        f.reload();
        QCOMPARE(f.rows.rowCount(), 2);
        QCOMPARE(f.rows.text(1, MatchedRows::Owner), QStringLiteral("SHOP2"));
    }

    void statementsGoToTheDiagnosticPane()
    {
        MatchingFixture f;
        // This option makes the load fill its scratch tables, which accounts for four of the five
        // statements expected below.
        f.settings.uniqueKeysOnly = true;
        f.settings.keyword = QStringLiteral("it's");
        QStringList pane;
        Diagnostics::instance().setSink([&](const QString &line) { pane << line; });
        f.reload();
        // The sink refers to the local list, while the Diagnostics instance lives on after this
        // test. It has to be removed before the first check, because a failing check returns from
        // the function at once and would leave the sink pointing at a destroyed list.
        Diagnostics::instance().setSink({});
        QCOMPARE(pane.size(), 5); // four scratch-table statements, then the query
        QVERIFY(pane.last().startsWith(QStringLiteral("select m.owner")));
        // The keyword is a named parameter, and the pane shows its value in a comment as an SQL
        // literal. The quote is doubled there, so the bare form it's must not appear.
        QVERIFY(pane.last().contains(QStringLiteral("-- :kw = '%it''s%'")));
        QVERIFY(!pane.last().contains(QStringLiteral("it's")));
    }

    void failingStatementIsReported()
    {
        MatchingFixture f;
        f.addTarget(sku(QStringLiteral("A,红,XL,,")));
        // Without the table the query cannot be carried out. The failure has to reach the caller
        // as a status and the user as an error prompt naming the table, with an empty list behind
        // it.
        f.db->exec(QStringLiteral("drop table TB_Source"));
        const ReloadOutcome outcome = f.reload();
        QCOMPARE(outcome.status, ReloadStatus::Failed);
        QCOMPARE(f.prompter.shown().last().kind, Prompter::Kind::Error);
        QVERIFY(f.prompter.lastText().contains(QStringLiteral("TB_Source")));
        QVERIFY(f.rows.isEmpty());
    }

    void writingBackFollowsTheTexts()
    {
        MatchingFixture f;
        f.addTarget(sku(QStringLiteral("A,红,XL,,"), 5));
        f.addTarget(sku(QStringLiteral("B,红,XL,,"), 5));
        f.addSource(sku(QStringLiteral("A,红,XL,,"), 8));
        f.addSource(sku(QStringLiteral("B,红,XL,,"), 9));
        f.reload();
        QCOMPARE(f.rows.firstChecked(), 0);
        // Old and new quantity now both read 8, so the row no longer counts as different. The
        // check mark is kept separately and has to be cleared by its own call, after which row 1
        // is the next one to work on.
        f.rows.setText(0, MatchedRows::Quantity, QStringLiteral("8")); // an upload wrote the new quantity
        f.rows.setChecked(0, false);
        QVERIFY(!f.rows.quantityDiffers(0));
        QCOMPARE(f.rows.firstChecked(), 1);
        QCOMPARE(TotalsLine(f.rows, DisplayFilter::All),
                 QStringLiteral(" 共 2 项,其中有库存差异宝贝 1 项,无库存差异宝贝 1 项"));
        // Row 1 is B, so the finished row A stays in place.
        f.rows.removeRows({1, 1});
        QCOMPARE(f.rows.rowCount(), 1);
        QCOMPARE(f.rows.text(0, MatchedRows::OuterId), QStringLiteral("A"));
    }

    // The work queue's head after each kind of change of the check marks and
    // of the row order: always the lowest checked row at that moment.
    void firstCheckedFollowsEveryChange()
    {
        MatchingFixture f;
        for (const char *outer : {"A", "B", "C", "D"}) {
            f.addTarget(sku(QString::fromLatin1(outer) + QStringLiteral(",红,XL,,"), 5));
            f.addSource(sku(QString::fromLatin1(outer) + QStringLiteral(",红,XL,,"), 8));
        }
        f.reload();
        MatchedRows &r = f.rows;
        QCOMPARE(r.firstChecked(), 0);
        // Clearing the head row by row moves it on from 0 to 2, the next row still ticked.
        r.setChecked(0, false);
        r.setChecked(1, false);
        QCOMPARE(r.firstChecked(), 2);
        r.setChecked(0, true); // ticked behind the head
        QCOMPARE(r.firstChecked(), 0);
        r.setAllChecked(false);
        QCOMPARE(r.firstChecked(), -1);
        r.setChecked(3, true);
        QCOMPARE(r.firstChecked(), 3);
        r.setChecked(1, true);
        QCOMPARE(r.firstChecked(), 1);
        // Unticking the head must find the next ticked row further down, here 3, and skip row 2,
        // which was cleared earlier.
        r.setChecked(1, false);
        QCOMPARE(r.firstChecked(), 3);
        // A check mark moves with its row. D was the only one ticked, at row 3, so after the
        // reversal the head is row 0.
        r.reorder({3, 2, 1, 0}); // D first
        QCOMPARE(r.firstChecked(), 0);
        QCOMPARE(r.text(0, MatchedRows::OuterId), QStringLiteral("D"));
        r.setChecked(0, false);
        // The order is now D, C, B, A, so row 2 is B. Removing the two rows above it shifts B and
        // its mark to row 0.
        r.setChecked(2, true);
        QCOMPARE(r.firstChecked(), 2);
        r.removeRows({0, 1}); // B moves to the top
        QCOMPARE(r.firstChecked(), 0);
        QCOMPARE(r.text(0, MatchedRows::OuterId), QStringLiteral("B"));
        r.setAllChecked(true);
        QCOMPARE(r.firstChecked(), 0);
        // The removed rows are still in the database, so loading again brings back all four,
        // ticked anew because 8 differs from 5.
        f.reload();
        QCOMPARE(r.firstChecked(), 0);
        QCOMPARE(r.checkedCount(), 4);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the .moc include has to follow its definition;
// without it the meta-object that Qt Test needs to find the slots is not built.
YQ_REGISTER_TEST(TestMatching)
#include "tst_matching.moc"
