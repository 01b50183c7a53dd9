/*
 * Checks TargetData against a database that each test builds in its own ToolsFixture: filtered
 * loading and counting, column texts, the distribution mark, the 200-row limit with its progress
 * callback, and deletion after a prompt. The data-driven tests share the four rows from fill() and
 * compare titles in load order, so changing those rows moves both the expected lists and the row
 * numbers used for deletion. filterOf() builds the filter, and load() returns ToolRows that are
 * then read by row and TargetData column.
 */
#include "tools/TargetData.h"

#include "ItemMarks.h"
#include "ToolsFixture.h"

#include <QTest>

#include "TestMain.h"

using namespace yq;
using namespace yq::test;

namespace {

// Titles name the rows; order is by outer id, colour, size.
void fill(ToolsFixture &f)
{
    // The five values are outer id, colour, size, SKU outer id and article number, followed by
    // account and title. The article numbers A1, A1x, empty and a1 tell exact, wildcard, empty and
    // case-blind matches apart.
    f.addTarget(
        {QStringLiteral("B1"), QStringLiteral("红"), QStringLiteral("M"), QStringLiteral("SK1"), QStringLiteral("A1")},
        QStringLiteral("a"), QStringLiteral("t-b1"));
    f.addTarget(
        {QStringLiteral("A2"), QStringLiteral("蓝"), QStringLiteral("L"), QStringLiteral("SK2"), QStringLiteral("A1x")},
        QStringLiteral("a"), QStringLiteral("t-a2"), QStringLiteral("instock"));
    // A1 occurs in the title alone and the article number is empty, so a search limited to article
    // numbers must miss this row.
    f.addTarget(
        {QStringLiteral("A2"), QStringLiteral("红"), QStringLiteral("S"), QStringLiteral(""), QStringLiteral("")},
        QStringLiteral("b"), QStringLiteral("t-a2b含A1"));
    f.addTarget(
        {QStringLiteral("C3"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("a1")},
        QStringLiteral("c"), QStringLiteral("t-c3"));
}

QStringList titles(const ToolRows &rows)
{
    QStringList out;
    for (int r = 0; r < rows.size(); ++r)
        out << rows.text(r, TargetData::Title);
    return out;
}

// Field 6 selects the article number and 4 the SKU outer id, as the rows of filters_data() show.
// first200 keeps its default, which limits a load to 200 rows.
TargetDataFilter filterOf(const QString &accounts, const QString &keyword = QString(), bool searchOnly = false,
                          int field = 6)
{
    TargetDataFilter f;
    f.accounts = accounts;
    f.keyword = keyword;
    f.searchOnly = searchOnly;
    f.field = field;
    return f;
}

} // namespace

class TestTargetData : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void filters_data()
    {
        // Qt Test stores bare literals streamed with << as QString, so they fit the QString
        // columns. The lists need their explicit type.
        QTest::addColumn<QString>("accounts");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("searchOnly");
        QTest::addColumn<int>("field");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one account") << "a"
                                     << "" << false << 6 << QStringList{QStringLiteral("t-a2"), QStringLiteral("t-b1")};
        // A comma separates the accounts. Both A2 rows come before B1, and among them 红 sorts
        // before 蓝, which puts t-a2b含A1 first.
        QTest::newRow("two accounts") << "a,b"
                                      << "" << false << 6
                                      << QStringList{QStringLiteral("t-a2b含A1"), QStringLiteral("t-a2"),
                                                     QStringLiteral("t-b1")};
        // The whole article number has to match, but case does not matter: A1 and a1 are found,
        // A1x is not, and the A1 in a title does not count.
        QTest::newRow("货号 A1 exactly") << "a,b,c"
                                         << "A1" << true << 6
                                         << QStringList{QStringLiteral("t-b1"), QStringLiteral("t-c3")};
        // The percent sign acts as a wildcard for the rest of the value, which brings in A1x as
        // well.
        QTest::newRow("货号 A1%") << "a,b,c"
                                  << "A1%" << true << 6
                                  << QStringList{QStringLiteral("t-a2"), QStringLiteral("t-b1"),
                                                 QStringLiteral("t-c3")};
        // With searchOnly an empty keyword is still a condition and matches the empty article
        // number. Without it, as in the first two rows, an empty keyword restricts nothing.
        QTest::newRow("empty keyword finds empty values")
            << "a,b,c"
            << "" << true << 6 << QStringList{QStringLiteral("t-a2b含A1")};
        QTest::newRow("SKU商家编码 field") << "a,b,c"
                                           << "SK2" << true << 4 << QStringList{QStringLiteral("t-a2")};
        // Without searchOnly the keyword may stand inside different columns: t-a2b含A1 matches by
        // its title, t-a2 by A1x, t-c3 by a1.
        QTest::newRow("keyword anywhere") << "a,b,c"
                                          << "A1" << false << 6
                                          << QStringList{QStringLiteral("t-a2b含A1"), QStringLiteral("t-a2"),
                                                         QStringLiteral("t-b1"), QStringLiteral("t-c3")};
        QTest::newRow("keyword in the SKU outer id") << "a,b,c"
                                                     << "K1" << false << 6 << QStringList{QStringLiteral("t-b1")};
    }
    void filters()
    {
        QFETCH(QString, accounts);
        QFETCH(QString, keyword);
        QFETCH(bool, searchOnly);
        QFETCH(int, field);
        QFETCH(QStringList, expected);
        ToolsFixture f;
        fill(f);
        TargetData data(*f.db);
        const TargetDataFilter filter = filterOf(accounts, keyword, searchOnly, field);
        QCOMPARE(titles(data.load(filter)), expected);
        // count() has to agree with load() for the same filter. The lists here are far below 200
        // rows, so the limit plays no part.
        QCOMPARE(data.count(filter), int(expected.size()));
    }

    void rowTexts()
    {
        ToolsFixture f;
        // The blanks around onsale check that the state is still recognised and shown as 销售中. 7
        // and 12.5 are the quantity and the price.
        const qint64 id = f.addTarget({QStringLiteral("B1"), QStringLiteral("红"), QStringLiteral("M"),
                                       QStringLiteral("SK1"), QStringLiteral("A1")},
                                      QStringLiteral("a"), QStringLiteral("t"), QStringLiteral(" onsale "), 7, 12.5);
        f.addTarget(
            {QStringLiteral("C1"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")},
            QStringLiteral("a"), QStringLiteral("u"), QStringLiteral("instock"), 0, 30);
        const ToolRows rows = TargetData(*f.db).load(filterOf(QStringLiteral("a")));
        QStringList first;
        // Uniqid is the last column, index 13, so the loop collects 14 texts. It holds the id that
        // addTarget() returned.
        for (int c = 0; c <= TargetData::Uniqid; ++c)
            first << rows.text(0, c);
        QCOMPARE(first,
                 (QStringList{QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("B1"), QStringLiteral("红"),
                              QStringLiteral("M"), QStringLiteral("7"), QStringLiteral("12.5"), QStringLiteral("SK1"),
                              QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("销售中"),
                              QStringLiteral(""), QStringLiteral("A1"), QString::number(id)}));
        QCOMPARE(rows.text(1, TargetData::State), QStringLiteral("已下架"));
        // A whole price is shown without decimals.
        QCOMPARE(rows.text(1, TargetData::Price), QStringLiteral("30"));
    }

    void itemMarkByDistributionFlag()
    {
        ToolsFixture f;
        f.addTarget(
            {QStringLiteral("B1"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")},
            QStringLiteral("a"), QStringLiteral("plain"));
        const qint64 id = f.addTarget(
            {QStringLiteral("C1"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")},
            QStringLiteral("a"), QStringLiteral("distributed"));
        f.db->prepare(QStringLiteral("update TB_Object set is_fenxiao=1 where Uniqid=?")).bindAll(id).exec();
        // The second argument turns the item marks on. The summary model further down leaves it
        // out and shows none.
        ToolListModel model(TargetData::captions(), true);
        model.setRows(TargetData(*f.db).load(filterOf(QStringLiteral("a"))));
        QCOMPARE(model.text(1, TargetData::Title), QStringLiteral("distributed"));
        QCOMPARE(shownItemMark(model, 0), QStringLiteral("0 普通宝贝(非分销)"));
        QCOMPARE(shownItemMark(model, 1), QStringLiteral("1 分销宝贝"));
        // The mark belongs to column 0, so column 1 of the same row has none.
        QCOMPARE(shownItemMark(model, 1, 1), QString());

        // The other tools' lists have no item images.
        ToolRows counts;
        counts.append({QStringLiteral("1"), QStringLiteral("B1")});
        ToolListModel summary({QStringLiteral("NO"), QStringLiteral("主商家编码")});
        summary.setRows(counts);
        QCOMPARE(shownItemMark(summary, 0), QString());
    }

    void first200()
    {
        ToolsFixture f;
        {
            Transaction tx(*f.db);
            // Padding to three digits makes text order equal number order. Unpadded, O10 would
            // sort before O2, and positions 199 and 4 would hold other rows.
            for (int i = 0; i < 350; ++i)
                f.addTarget({QStringLiteral("O%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral(""),
                             QStringLiteral(""), QStringLiteral(""), QStringLiteral("")});
            tx.commit();
        }
        TargetData data(*f.db);
        TargetDataFilter filter = filterOf(QStringLiteral("shop1"));
        const ToolRows rows = data.load(filter);
        QCOMPARE(rows.size(), 200);
        QCOMPARE(rows.text(199, TargetData::OuterId), QStringLiteral("O199"));
        filter.first200 = false;
        QCOMPARE(data.load(filter).size(), 350);

        // Progress before every row: an answer of false keeps the rows read so far.
        Settings::instance().overrideValue(kTargetDataProgressMs, QStringLiteral("0"));
        // The callback refuses at done = 5, so rows 0 to 4 are kept and seen ends with 5. Any
        // total other than 350 would stop the load at the first call and leave part empty.
        QList<int> seen;
        const ToolRows part = data.load(filter, [&](int done, int total) {
            seen << done;
            return total == 350 && done < 5;
        });
        // Cleared before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the override in place for later tests.
        Settings::instance().clearOverrides();
        QCOMPARE(part.size(), 5);
        QCOMPARE(seen, (QList<int>{0, 1, 2, 3, 4, 5}));
        QCOMPARE(part.text(4, TargetData::OuterId), QStringLiteral("O004"));
    }

    void deleteRows_data()
    {
        // selected holds row numbers in the loaded order t-a2b含A1, t-a2, t-b1, t-c3, and left is
        // how many of the four rows remain.
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("left");
        QTest::newRow("nothing selected") << QList<int>{} << true << "请选择要删除的项" << 4;
        // A single row is named as title.account, here row 1 of account a. Several rows are only
        // counted in the question.
        QTest::newRow("one row") << QList<int>{1} << true << "是否要删除:t-a2.a" << 3;
        QTest::newRow("several rows") << QList<int>{0, 2, 3} << true << "是否要删除选中的 3 条记录" << 1;
        QTest::newRow("answered no") << QList<int>{0, 1} << false << "是否要删除选中的 2 条记录" << 4;
    }
    void deleteRows()
    {
        QFETCH(QList<int>, selected);
        QFETCH(bool, yes);
        QFETCH(QString, shown);
        QFETCH(int, left);
        ToolsFixture f;
        fill(f);
        TargetData data(*f.db);
        const ToolRows rows = data.load(filterOf(QStringLiteral("a,b,c")));
        // The answer has to be set first, because deleteRows() asks while it runs.
        yes ? f.prompter.answerYes() : f.prompter.answerNo();
        // The result is true only when rows were deleted: an empty selection and an answer of no
        // both give false.
        QCOMPARE(data.deleteRows(f.prompter, rows, selected), left < 4);
        QCOMPARE(f.prompter.texts(), QStringList{shown});
        QCOMPARE(f.prompter.shown().first().title, QStringLiteral("提示"));
        QCOMPARE(f.targetCount(), qint64(left));
        // The rows that stay are exactly the unselected ones.
        const ToolRows after = data.load(filterOf(QStringLiteral("a,b,c")));
        if (left < 4) {
            // rows was loaded before the deletion, so its numbers still lead to the deleted
            // titles. The four titles differ, which lets a title identify its row.
            for (int row : selected)
                QVERIFY(!titles(after).contains(rows.text(row, TargetData::Title)));
        }
    }
};

YQ_REGISTER_TEST(TestTargetData)
#include "tst_targetdata.moc"
