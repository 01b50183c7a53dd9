// The source list's logic: filters and search, the total line forms,
// delete and clear, copy texts, exports, column sort, tints, cancel of a load.

#include "ItemMarks.h"
#include "TempDataDir.h"
#include "TestMain.h"

#include "source/SourceView.h"
#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Schema.h"
#include "FakeShell.h"
#include "PassTurns.h"
#include "RecordingPanel.h"
#include "ScriptedPrompter.h"
#include "store/TextCodec.h"

#include <QColor>
#include <QTest>

#include <functional>

using namespace yq;

namespace {

using FakePanel = yq::test::RecordingPanel;

// title, outer_id, color, sku, num, price, outer_id_sku, num_iid, sku_id, oldcode
struct Fixture {
    // Members are built in this order and destroyed in reverse. The folder must exist before the
    // database file is opened in it, and db, prompter and panel must outlive the view, which is
    // built from references to them.
    test::TempDataDir dir;
    std::unique_ptr<Database> db = Database::open(dir.filePath(QStringLiteral("TBData.db")));
    ScriptedPrompter prompter;
    FakePanel panel;
    SourceView view{*db, prompter, panel};
    test::FakeShell shell{panel};
    // A short name for the shell's own list, not a copy, so clearing it in a test clears what the
    // shell has recorded. It has to stay below shell, which it is bound to.
    QList<bool> &enables = shell.enables;

    // The schema is made here in the body, after the view has already been constructed. The four
    // rows inserted next are what the counts in the tests rest on: three with an outer id and one
    // without.
    Fixture()
    {
        CreateBaseTables(*db);
        RunMigration(*db);
        view.setShell(&shell);
        // The values are picked for the tests. The two A1 rows share title and oldcode. Their
        // quantities 9 and 10 order differently as text and as numbers, and their prices 12.4 and
        // 12.3 round to the same 12. One title holds a literal %, and the last row has neither
        // outer id nor SKU outer id.
        const char *rows[][10] = {
            {"春装连衣裙", "A1", "黑色", "S", "9", "12.4", "A1-S", "101", "9001", "H1"},
            {"春装连衣裙", "A1", "黑色", "XS", "10", "12.3", "A1-XS", "101", "9002", "H1"},
            {"百分之50%棉", "B2", "白色", "M", "3", "30", "B2-M", "102", "9003", "H2"},
            {"无编码上衣", "", "红色", "L", "0", "8.5", "", "103", "9004", "H3"},
        };
        // Ten placeholders follow the order of the array's columns; status and nick are the same
        // for the four rows. is_fenxiao is left unset, which the item image test relies on.
        Statement insert = db->prepare(QStringLiteral(
            "insert into TB_Source (title, outer_id, color, sku, num, price, outer_id_sku, num_iid, sku_id, oldcode, "
            "approve_status, nick) values (?,?,?,?,?,?,?,?,?,?,'onsale','供货商')"));
        for (const auto &r : rows) {
            // SQLite takes new bindings only on a statement that has been reset since its last
            // step, so this comes before bindAll on each pass.
            insert.reset();
            // Quantity and price are converted so that they are bound as numbers; the other eight
            // columns are bound as text.
            insert.bindAll(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]),
                           QString::fromUtf8(r[3]), QString::fromUtf8(r[4]).toInt(), QString::fromUtf8(r[5]).toDouble(),
                           QString::fromUtf8(r[6]), QString::fromUtf8(r[7]), QString::fromUtf8(r[8]),
                           QString::fromUtf8(r[9]));
            insert.exec();
        }
        // The time that the tests look for again in updateText().
        SetParameter(*db, nm::LastSourceDownload, QStringLiteral("2024/05/06 07:08:09"));
    }

    // Reads the model, not the table, so it gives the rows in list order after filtering and
    // sorting. The default column tells the fixture's rows apart; the row without an outer id
    // appears as an empty string.
    QStringList shown(int column = SourceViewRows::SkuOuterId) const
    {
        QStringList values;
        for (int row = 0; row < view.model().rowCount(); ++row)
            values << view.model().cellText(row, column);
        return values;
    }
    // `count` more rows with outer ids M0000, M0001, ...
    void addRows(int count)
    {
        // One transaction spares a commit per row. It must be committed before a load, since a
        // load reading through another connection would not see the rows.
        Transaction tx(*db);
        Statement insert = db->prepare(QStringLiteral("insert into TB_Source (outer_id, outer_id_sku) values (?, ?)"));
        for (int i = 0; i < count; ++i) {
            // Zero-padded to four digits, so i = 7 gives M0007 and SKU outer id M0007-1, and text
            // order equals insertion order up to 9999.
            const QString outer = QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0'));
            insert.reset();
            insert.bindAll(outer, outer + QStringLiteral("-1"));
            insert.exec();
        }
        tx.commit();
    }
    // Leaves the other fields of the query at their defaults. The result says whether the load was
    // taken, not whether it filled the list: a cancelled load or one that meets a database error
    // still returns true, and one refused because a panel shows returns false.
    bool load(SourceQuery::OuterIdFilter filter, const QString &keyword = QString())
    {
        SourceQuery q;
        q.outerId = filter;
        q.keyword = keyword;
        return view.GetData_TB_Source(q);
    }
};

} // namespace

// Each test builds its own Fixture, so rows, triggers and renamed tables do not carry over from
// one to the next. Qt Test pairs a test with its rows through the _data suffix, so such a pair
// must be renamed together.
class TestSourceView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void filtersAndSearch_data();
    void filtersAndSearch();
    void notInTargetUsesTheAssociationKey();
    void totalLineForms();
    void totalsCountedOffTheWindowsConnection();
    void lateTotalsDoNotReplaceANewerLine();
    void refusedWhileAPanelShows();
    void deleteAsksAndRemovesByUniqid();
    void deleteKeepsEveryRowOnADatabaseError();
    void clearEmptiesTable();
    void databaseErrorsAreShownByTheView();
    void sortComparesNumbersByRoundedValue();
    void copyTextAndExport();
    void tintsAndColumns();
    void cancelStopsTheFill();
    void hiddenPanelStopsTheFill();
    void cancelNoticedBetweenCaptions();
    void countsTakenWithTheRows_data();
    void countsTakenWithTheRows();
    void cancelledWholeLoadCountsTheTotalsAfter();
    void openTransactionRowsAreShown();
};

using Filter = SourceQuery::OuterIdFilter;

// Column names and types must match the QFETCH lines of the test exactly. In the expected lists an
// empty string stands for the row without an outer id, which sorts first.
void TestSourceView::filtersAndSearch_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("fieldOnly");
    QTest::addColumn<int>("field");
    QTest::addColumn<QStringList>("expected"); // SKU outer ids, in list order

    // Cast to int because the column is declared as int, and Qt Test checks the type of each value
    // streamed into a row.
    const auto all = int(Filter::All);
    QTest::newRow("all, ordered by outer id, colour, size")
        << all << "" << false << 0
        << QStringList{QStringLiteral(""), QStringLiteral("A1-S"), QStringLiteral("A1-XS"), QStringLiteral("B2-M")};
    QTest::newRow("with outer id (default)")
        << int(Filter::WithOuterId) << "" << false << 0
        << QStringList{QStringLiteral("A1-S"), QStringLiteral("A1-XS"), QStringLiteral("B2-M")};
    QTest::newRow("without outer id") << int(Filter::WithoutOuterId) << "" << false << 0
                                      << QStringList{QStringLiteral("")};
    // The blanks around the keyword are dropped before matching, and the rest may stand anywhere
    // in the title; otherwise neither A1 row would be found.
    QTest::newRow("keyword in the title")
        << all << "  连衣裙 " << false << 0 << QStringList{QStringLiteral("A1-S"), QStringLiteral("A1-XS")};
    QTest::newRow("keyword in oldcode, any case") << all << "h2" << false << 0 << QStringList{QStringLiteral("B2-M")};
    QTest::newRow("keyword in sku_id") << all << "9004" << false << 0 << QStringList{QStringLiteral("")};
    QTest::newRow("keyword % is literal") << all << "50%" << false << 0 << QStringList{QStringLiteral("B2-M")};
    // The only red row has no outer id, so keyword and filter must both hold and nothing is left.
    QTest::newRow("keyword with outer id filter") << int(Filter::WithOuterId) << "红色" << false << 0 << QStringList{};
    // Without fieldOnly a keyword matches as part of a value. Here "S" must be the whole size, so
    // XS drops out.
    QTest::newRow("field only: size must equal") << all << "S" << true << 3 << QStringList{QStringLiteral("A1-S")};
    // With fieldOnly the % typed by the user works as a wildcard: "%S" takes both S and XS, unlike
    // the plain keyword search, where % is an ordinary character.
    QTest::newRow("field only: own pattern")
        << all << "%S" << true << 3 << QStringList{QStringLiteral("A1-S"), QStringLiteral("A1-XS")};
    QTest::newRow("field only: SKU outer id") << all << "B2-M" << true << 4 << QStringList{QStringLiteral("B2-M")};
    QTest::newRow("field only: oldcode (default field)")
        << all << "H1" << true << 6 << QStringList{QStringLiteral("A1-S"), QStringLiteral("A1-XS")};
}

void TestSourceView::filtersAndSearch()
{
    QFETCH(int, filter);
    QFETCH(QString, keyword);
    QFETCH(bool, fieldOnly);
    QFETCH(int, field);
    QFETCH(QStringList, expected);
    Fixture f;
    SourceQuery q;
    q.outerId = Filter(filter);
    q.keyword = keyword;
    q.fieldOnly = fieldOnly;
    q.field = field;
    // With listShown false the total line gives only the number of rows shown, and the update line
    // takes its longer wording, even for the filter that shows all rows.
    q.listShown = false;
    QVERIFY(f.view.GetData_TB_Source(q));
    QCOMPARE(f.shown(), expected);
    QCOMPARE(f.view.totalText(), QStringLiteral(" 当前显示共 %1 项").arg(expected.size()));
    QCOMPARE(f.view.updateText(), QStringLiteral("源宝贝库存更新时间:2024/05/06 07:08:09"));
    QVERIFY(!f.panel.visible);
    // The caption without a count comes first; captions with a count in brackets follow once rows
    // are being read.
    QCOMPARE(f.panel.captions.first(), QStringLiteral("读取数据中..."));
    // The controls are switched off once and given back once in a load.
    QCOMPARE(f.enables, (QList<bool>{false, true}));
}

void TestSourceView::notInTargetUsesTheAssociationKey()
{
    Fixture f;
    // The target row has its outer id in lower case while the source rows have A1, so a match
    // below shows that case is ignored.
    f.db->exec(QStringLiteral("insert into TB_Object (UserID, outer_id, color, sku) values ('me', 'a1', '黑色', 'S')"));
    SourceQuery q;
    // A source row is kept when no target row has the same key. Under mode 9 the key is the outer
    // id alone, so a1 covers both A1 rows and they drop out.
    q.outerId = Filter::NotInTarget;
    q.keyMode = 9; // 主商家编码, letter case ignored
    f.view.GetData_TB_Source(q);
    QCOMPARE(f.shown(), (QStringList{QStringLiteral(""), QStringLiteral("B2-M")}));
    // Now colour and size belong to the key too. The target's a1, 黑色, S covers A1-S only, and
    // A1-XS comes back into the list.
    q.keyMode = 0; // 主商家编码+颜色+SKU(尺码)
    f.view.GetData_TB_Source(q);
    QCOMPARE(f.shown(), (QStringList{QStringLiteral(""), QStringLiteral("A1-XS"), QStringLiteral("B2-M")}));
}

void TestSourceView::totalLineForms()
{
    Fixture f;
    // "显示所有" on a shown list ends with the totals form.
    SourceQuery q;
    q.outerId = Filter::All;
    q.listShown = true;
    f.view.GetData_TB_Source(q);
    QCOMPARE(f.view.totalText(), QStringLiteral(" 共 4 项,其中有商家编码 3 项,无商家编码 1 项"));
    QCOMPARE(f.view.updateText(), QStringLiteral("更新时间:2024/05/06 07:08:09"));
    // listShown is still true, yet the short form appears: the totals form after a load needs the
    // filter for all rows as well.
    q.outerId = Filter::WithoutOuterId;
    f.view.GetData_TB_Source(q);
    QCOMPARE(f.view.totalText(), QStringLiteral(" 当前显示共 1 项"));
    // This call counts before it returns, so the line can be compared at once, without waiting as
    // after requestTotals().
    f.view.GetTotal_Source();
    QCOMPARE(f.view.totalText(), QStringLiteral(" 共 4 项,其中有商家编码 3 项,无商家编码 1 项"));
}

// Start-up: the window's connection counts nothing; the line follows.
void TestSourceView::totalsCountedOffTheWindowsConnection()
{
    Fixture f;
    QStringList seen;
    // Set after the fixture is built, since the fixture's own inserts name TB_Source and would
    // fail the check at the end.
    f.db->setStatementObserver([&](const QString &sql) { seen << sql; });
    // Returns before the count is done. The update time is there at once, while the total line
    // arrives through the event loop, which QTRY_COMPARE keeps running.
    f.view.requestTotals();
    QCOMPARE(f.view.updateText(), QStringLiteral("更新时间:2024/05/06 07:08:09"));
    QTRY_COMPARE(f.view.totalText(), QStringLiteral(" 共 4 项,其中有商家编码 3 项,无商家编码 1 项"));
    QVERIFY(!f.view.countingTotals());
    // std::as_const keeps the range-for from detaching the shared QStringList.
    for (const QString &sql : std::as_const(seen))
        QVERIFY2(!sql.contains(QLatin1String("TB_Source"), Qt::CaseInsensitive), qPrintable(sql));
}

void TestSourceView::lateTotalsDoNotReplaceANewerLine()
{
    Fixture f;
    f.view.requestTotals();
    // Cleared before the count arrives (no events have run yet).
    f.view.clearAll();
    QCOMPARE(f.view.totalText(), QStringLiteral(" 当前显示共 0 项"));
    // Only once the count has ended has its result had the chance to overwrite the line, so the
    // text is compared again after this wait.
    QTRY_VERIFY(!f.view.countingTotals());
    QCOMPARE(f.view.totalText(), QStringLiteral(" 当前显示共 0 项"));
    // A second request while one runs: the last one shows.
    f.db->exec(QStringLiteral("insert into TB_Source (outer_id) values ('N1'), ('')"));
    f.view.requestTotals();
    f.view.requestTotals();
    QTRY_COMPARE(f.view.totalText(), QStringLiteral(" 共 2 项,其中有商家编码 1 项,无商家编码 1 项"));
    QVERIFY(!f.view.countingTotals());
}

void TestSourceView::refusedWhileAPanelShows()
{
    Fixture f;
    // Set directly, as if other work were under way: the view takes a visible panel as busy.
    f.panel.visible = true;
    QVERIFY(!f.load(Filter::All));
    QCOMPARE(f.view.model().rowCount(), 0);
    f.view.clearAll();
    // The clear gives up before asking its question, so no prompt was shown and the four rows are
    // still there.
    QVERIFY(f.prompter.texts().isEmpty());
    QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_Source")).toInt(), 4);
}

void TestSourceView::deleteAsksAndRemovesByUniqid()
{
    Fixture f;
    f.load(Filter::WithOuterId); // A1-S, A1-XS, B2-M
    // With no rows selected and no current row there is nothing to ask about: a warning is shown
    // and false comes back.
    QVERIFY(!f.view.deleteRows({}, -1));
    QCOMPARE(f.prompter.shown().last().text, QStringLiteral("请选择要删除的项"));
    QCOMPARE(f.prompter.shown().last().kind, Prompter::Kind::Warning);

    f.prompter.answerNo();
    // True means that the request was taken up, not that something was deleted; it comes back
    // although the answer is no. For one row the question names outer id and title, for several it
    // gives the number.
    QVERIFY(f.view.deleteRows({2}, 2));
    QCOMPARE(f.prompter.lastText(), QStringLiteral("是否要删除:B2.百分之50%棉"));
    QCOMPARE(f.view.model().rowCount(), 3);

    f.prompter.answerYes();
    // The numbers are positions in the list before anything is removed: 0 is A1-S and 2 is B2-M.
    // Removing row 0 first and then using 2 again would miss the intended row.
    QVERIFY(f.view.deleteRows({0, 2}, 0));
    QCOMPARE(f.prompter.lastText(), QStringLiteral("是否要删除选中的 2 条记录"));
    QCOMPARE(f.shown(), QStringList{QStringLiteral("A1-XS")});
    QCOMPARE(f.view.totalText(), QStringLiteral(" 当前显示共 1 项"));
    // The table is read as well as the list: the row without an outer id was filtered out of the
    // list and must survive the deletion.
    Statement left = f.db->prepare(QStringLiteral("select outer_id_sku from TB_Source order by outer_id_sku"));
    QStringList remaining;
    while (left.step())
        remaining << left.text(0);
    QCOMPARE(remaining, (QStringList{QStringLiteral(""), QStringLiteral("A1-XS")}));
}

// The error is told in the list's own message; nothing is deleted.
void TestSourceView::deleteKeepsEveryRowOnADatabaseError()
{
    Fixture f;
    f.load(Filter::WithOuterId); // A1-S, A1-XS, B2-M
    // In SQLite, raise(abort) undoes only the failing statement. Rows deleted by earlier
    // statements come back only if the whole deletion runs in one transaction that is rolled back.
    f.db->exec(QStringLiteral("create trigger keep_b2 before delete on TB_Source when old.outer_id='B2' "
                              "begin select raise(abort, 'B2 is kept'); end"));
    f.prompter.answerYes();
    QVERIFY(f.view.deleteRows({0, 2}, 0));
    QCOMPARE(f.prompter.shown().last().kind, Prompter::Kind::Error);
    QCOMPARE(f.prompter.shown().last().title, QStringLiteral("提示"));
    QCOMPARE(f.prompter.lastText(), QStringLiteral("B2 is kept"));
    // A1-S was selected too and the trigger does not guard it, so seeing it here, and four rows in
    // the table, shows that the deletion is all or nothing.
    QCOMPARE(f.shown(), (QStringList{QStringLiteral("A1-S"), QStringLiteral("A1-XS"), QStringLiteral("B2-M")}));
    QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_Source")).toInt(), 4);
}

void TestSourceView::clearEmptiesTable()
{
    Fixture f;
    f.load(Filter::All);
    f.prompter.answerNo();
    f.view.clearAll();
    QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_Source")).toInt(), 4);
    f.prompter.answerYes();
    f.view.clearAll();
    // The refused clear leaves one question and no message; the accepted one adds its question and
    // then the closing message.
    QCOMPARE(f.prompter.texts(), (QStringList{QStringLiteral("是否要清空源店铺所有已下载数据?"),
                                              QStringLiteral("是否要清空源店铺所有已下载数据?"),
                                              QStringLiteral("完成清空源店铺所有已下载数据，请确认.")}));
    QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_Source")).toInt(), 0);
    QCOMPARE(f.view.model().rowCount(), 0);
    QCOMPARE(f.view.totalText(), QStringLiteral(" 当前显示共 0 项"));
}

// A database error in a load, a total or a clear is said by the view itself:
// the panel hidden, the controls given back, the next load taken, no row lost.
void TestSourceView::databaseErrorsAreShownByTheView()
{
    Fixture f;
    QVERIFY(f.load(Filter::All));
    // Refuses the deletion of any row, so the clear fails after the user has agreed to it. The
    // list must then go on showing its four rows.
    f.db->exec(QStringLiteral("create trigger keep_all before delete on TB_Source "
                              "begin select raise(abort, 'rows are kept'); end"));
    f.prompter.answerYes();
    f.view.clearAll();
    QCOMPARE(f.prompter.shown().last().kind, Prompter::Kind::Error);
    QCOMPARE(f.prompter.shown().last().title, QStringLiteral("错误"));
    QCOMPARE(f.prompter.lastText(), QStringLiteral("rows are kept"));
    QCOMPARE(f.view.model().rowCount(), 4);
    QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_Source")).toInt(), 4);

    // With the table renamed, statements that name TB_Source fail, and the error text carries the
    // missing table's name.
    f.db->exec(QStringLiteral("alter table TB_Source rename to TB_Source_away"));
    // Drops what the first load recorded, so the pair compared below comes from the failing load
    // alone.
    f.enables.clear();
    QVERIFY(f.load(Filter::All));
    QVERIFY(f.prompter.lastText().contains(QStringLiteral("TB_Source")));
    QCOMPARE(f.prompter.shown().last().title, QStringLiteral("错误"));
    QVERIFY(!f.panel.visible);
    QCOMPARE(f.enables, (QList<bool>{false, true}));
    const int shownBefore = f.prompter.shown().size();
    // A total that fails shows exactly one error of its own.
    f.view.GetTotal_Source();
    QCOMPARE(f.prompter.shown().size(), shownBefore + 1);
    QCOMPARE(f.prompter.shown().last().kind, Prompter::Kind::Error);

    // Putting the name back lets the same view load again, which would be refused if the failed
    // load had left the panel visible.
    f.db->exec(QStringLiteral("alter table TB_Source_away rename to TB_Source"));
    QVERIFY(f.load(Filter::All));
    QCOMPARE(f.view.model().rowCount(), 4);
}

void TestSourceView::sortComparesNumbersByRoundedValue()
{
    Fixture f;
    f.load(Filter::WithOuterId);                   // A1-S (9, 12.4), A1-XS (10, 12.3), B2-M (3, 30)
    // Text order would put 9 ahead of 3 and 10; the expected 10, 9, 3 shows a comparison by
    // number. A second click on the same column turns the direction.
    f.view.sortByColumn(SourceViewRows::Quantity); // first click: descending
    QCOMPARE(f.shown(SourceViewRows::Quantity),
             (QStringList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("3")}));
    f.view.sortByColumn(SourceViewRows::Quantity);
    QCOMPARE(f.shown(SourceViewRows::Quantity),
             (QStringList{QStringLiteral("3"), QStringLiteral("9"), QStringLiteral("10")}));
    // 12.4 and 12.3 both round to 12 and keep their order.
    f.view.sortByColumn(SourceViewRows::Price); // descending
    QCOMPARE(f.shown(SourceViewRows::Price),
             (QStringList{QStringLiteral("30"), QStringLiteral("12.4"), QStringLiteral("12.3")}));
    f.view.sortByColumn(SourceViewRows::Price);
    QCOMPARE(f.shown(SourceViewRows::Price),
             (QStringList{QStringLiteral("12.4"), QStringLiteral("12.3"), QStringLiteral("30")}));
    // Item numbers past the 32-bit range all compare equal.
    f.db->exec(QStringLiteral("update TB_Source set num_iid = case outer_id_sku when 'A1-S' then '30000000001' "
                              "when 'A1-XS' then '30000000003' else '30000000002' end"));
    // The list holds the item numbers it read earlier, so it is loaded again to pick up the
    // update.
    f.load(Filter::WithOuterId);
    f.view.sortByColumn(SourceViewRows::NumIid);
    QCOMPARE(f.shown(), (QStringList{QStringLiteral("A1-S"), QStringLiteral("A1-XS"), QStringLiteral("B2-M")}));
}

void TestSourceView::copyTextAndExport()
{
    Fixture f;
    f.load(Filter::WithOuterId);
    // Column -1 gives the titles. Rows are joined by CRLF, with none after the last.
    QCOMPARE(f.view.copyText({0, 2}, -1), QStringLiteral("春装连衣裙\r\n百分之50%棉"));
    QCOMPARE(f.view.copyText({0, 2}, 11), QStringLiteral("H1\r\nH2"));
    // These numbers are copyText's own and not list columns: 4 gives the price and 11 the oldcode,
    // though the exported header has them in sixth and thirteenth place.
    QCOMPARE(f.view.copyText({1}, 4), QStringLiteral("12.3"));
    QCOMPARE(f.view.copyText({1}, 9), QStringLiteral("供货商"));
    // Settings is one object for the whole process, so the override is cleared after use to keep
    // this host out of later tests.
    Settings::instance().overrideValue(kItemPageHost, QStringLiteral("item.example.test"));
    QCOMPARE(f.view.itemPageAddresses({0, 2}),
             QStringLiteral("http://item.example.test/item.htm?id=101\r\nhttp://item.example.test/item.htm?id=102"));
    Settings::instance().clearOverrides();

    const QString path = f.dir.filePath(QStringLiteral("out.csv"));
    f.prompter.answerFile(path);
    // A list of rows exports just those; std::nullopt further down exports the whole list and ends
    // with a different message.
    f.view.exportRows(QList<int>{2});
    QVERIFY(f.prompter.proposedNames().last().startsWith(QStringLiteral("sExport")));
    QCOMPARE(f.prompter.lastText(), QStringLiteral("完成选中项另存为,请确认"));
    // Header and rows both end in a comma. The status onsale is written as its display text, and
    // the empty SKU attribute value leaves two commas side by side. The blank last column of the
    // list is not exported.
    QCOMPARE(
        ReadAnsiLines(path),
        (QStringList{QStringLiteral("宝贝名称,主商家编码,颜色,SKU(尺码),数量,价格,SKU商家编码,商品数字ID,SKUID,状态,"
                                    "卖家昵称,SKU属性值,货号,"),
                     QStringLiteral("百分之50%棉,B2,白色,M,3,30,B2-M,102,9003,销售中,供货商,,H2,")}));
    f.prompter.answerFile(path);
    f.view.exportRows(std::nullopt);
    QCOMPARE(f.prompter.lastText(), QStringLiteral("完成导出列表数据,请确认"));
    // One header and three rows. The path already held two lines from the export above, so the
    // file is replaced and not appended to.
    QCOMPARE(ReadAnsiLines(path).size(), 4);
    // A folder that does not exist: the error, no final message.
    f.prompter.answerFile(f.dir.filePath(QStringLiteral("missing/out.csv")));
    f.view.exportRows(std::nullopt);
    QCOMPARE(f.prompter.shown().last().kind, Prompter::Kind::Error);
}

void TestSourceView::tintsAndColumns()
{
    Fixture f;
    // The blanks around instock check that the status is trimmed before it is turned into its
    // display text. B2 is row 3 in the full list, after the row without an outer id and the two A1
    // rows.
    f.db->exec(QStringLiteral("update TB_Source set approve_status=' instock ', is_fenxiao=1 where outer_id='B2'"));
    f.load(Filter::All);
    const SourceViewModel &m = f.view.model();
    QCOMPARE(m.columnCount(), 14);
    QCOMPARE(m.headerData(12, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("货号"));
    // The background goes by column, not by row: tint() takes a column number alone, and the model
    // is expected to give such colours under BackgroundRole.
    QCOMPARE(m.data(m.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(240, 255, 240));
    QCOMPARE(m.data(m.index(1, 3), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 240));
    QCOMPARE(SourceViewModel::tint(11), QColor(255, 240, 255));
    QCOMPARE(m.cellText(0, SourceViewRows::State), QStringLiteral("销售中"));
    QCOMPARE(m.cellText(3, SourceViewRows::State), QStringLiteral("已下架"));
    QCOMPARE(m.data(m.index(3, 0), SourceViewModel::ImageIndexRole).toInt(), 1);
    // The item image by is_fenxiao, with its meaning, in the first column only.
    QCOMPARE(test::shownItemMark(m, 0), QStringLiteral("0 普通宝贝(非分销)"));
    QCOMPARE(test::shownItemMark(m, 3), QStringLiteral("1 分销宝贝"));
    QCOMPARE(test::shownItemMark(m, 3, 1), QString());
    QCOMPARE(m.cellText(3, SourceViewRows::Blank), QString());
}

void TestSourceView::cancelStopsTheFill()
{
    Fixture f;
    // The cancel button pressed while the load shows its first count.
    f.panel.onCaption = [&f](const QString &caption) {
        // The open bracket tells a caption with a count from the plain one at the start, so the
        // cancel falls inside the reading of rows.
        if (caption.startsWith(QStringLiteral("读取数据中...(")))
            f.view.requestCancel();
    };
    QVERIFY(f.load(Filter::WithOuterId));
    // The caption (1/3) is shown before the first row is added, so a cancel at that point leaves
    // the list empty, not with one row.
    QVERIFY(f.panel.captions.contains(QStringLiteral("读取数据中...(1/3)")));
    QCOMPARE(f.view.model().rowCount(), 0);
    QCOMPARE(f.view.totalText(), QStringLiteral(" 当前显示共 0 项"));
    QVERIFY(!f.panel.visible);
    // The next load starts afresh.
    f.panel.onCaption = {};
    QVERIFY(f.load(Filter::All));
    QCOMPARE(f.view.model().rowCount(), 4);
}

// The cancel button hides the panel; the load stops at that alone.
void TestSourceView::hiddenPanelStopsTheFill()
{
    Fixture f;
    f.panel.onCaption = [&f](const QString &caption) {
        if (caption.startsWith(QStringLiteral("读取数据中...(")))
            f.panel.hidePanel();
    };
    QVERIFY(f.load(Filter::WithOuterId));
    QCOMPARE(f.view.model().rowCount(), 0);
    QCOMPARE(f.view.totalText(), QStringLiteral(" 当前显示共 0 项"));
    // A load that is stopped gives the controls back just as one that runs to its end.
    QCOMPARE(f.enables, (QList<bool>{false, true}));
    QVERIFY(!f.view.isLoading());
}

// The window's events run between two captions as well: a cancel pressed in
// such a turn stops the load there, with no caption after the first count.
void TestSourceView::cancelNoticedBetweenCaptions()
{
    Fixture f;
    // With the three fixture rows that have an outer id this makes 1003, the total in the caption
    // expected below.
    f.addRows(1000);
    // The events at every look, no caption after the first.
    const test::ScopedPassPaces paces(0, 1000000000);
    test::EventTurns turns;
    turns.onTurn = [&f](int turn) {
        if (turn == 3)
            f.panel.hidePanel();
    };
    // Turns are counted from the first count caption on, so the hiding in the third turn falls
    // between rows and not before the reading has begun.
    f.panel.onCaption = [&turns](const QString &caption) {
        if (caption.startsWith(QStringLiteral("读取数据中...(")))
            turns.start();
    };
    QVERIFY(f.load(Filter::WithOuterId));
    turns.stop();
    QCOMPARE(f.panel.captions, (QStringList{QStringLiteral("读取数据中..."), QStringLiteral("读取数据中...(1/1003)")}));
    const int rows = f.view.model().rowCount();
    // Rows added before the stop stay in the list. How many depends on how far the load got by the
    // third turn, so only a range is checked, and the total line must agree with the actual
    // number.
    QVERIFY2(rows > 0 && rows < 1003, qPrintable(QString::number(rows)));
    QCOMPARE(f.view.totalText(), QStringLiteral(" 当前显示共 %1 项").arg(rows));
    QVERIFY(!f.view.isLoading());
}

void TestSourceView::countsTakenWithTheRows_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("listShown");
    QTest::addColumn<bool>("countHidden");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("totals"); // the total line's texts, in order
    QTest::addColumn<QString>("update");
    const QString totalsForm = QStringLiteral(" 共 4 项,其中有商家编码 3 项,无商家编码 1 项");
    const QString updated = QStringLiteral("更新时间:2024/05/06 07:08:09");
    // The short line comes first and the totals form replaces it; the test compares both texts in
    // that order.
    QTest::newRow("显示所有") << int(Filter::All) << QString() << true << false << 4
                              << QStringList{QStringLiteral(" 当前显示共 4 项"), totalsForm} << updated;
    // The keyword narrows the list to 2 rows, but the totals still cover the whole table of 4.
    QTest::newRow("显示所有, keyword") << int(Filter::All) << QStringLiteral("春装") << true << false << 2
                                       << QStringList{QStringLiteral(" 当前显示共 2 项"), totalsForm} << updated;
    // With countHidden the line adds what the filter leaves out: 3 shown and 1 hidden make the 4
    // rows. When nothing is hidden, as in the next case, the bracket is left off.
    QTest::newRow("hidden counted") << int(Filter::WithOuterId) << QString() << false << true << 3
                                    << QStringList{QStringLiteral(" 当前显示共 3 项(当前筛选隐藏了 1 项)")}
                                    << QStringLiteral("源宝贝库存更新时间:2024/05/06 07:08:09");
    QTest::newRow("nothing hidden") << int(Filter::All) << QString() << false << true << 4
                                    << QStringList{QStringLiteral(" 当前显示共 4 项")}
                                    << QStringLiteral("源宝贝库存更新时间:2024/05/06 07:08:09");
}

// The counts of the total line come with the rows: none of the load's
// statements over TB_Source runs on the window's connection.
void TestSourceView::countsTakenWithTheRows()
{
    QFETCH(int, filter);
    QFETCH(QString, keyword);
    QFETCH(bool, listShown);
    QFETCH(bool, countHidden);
    QFETCH(int, rows);
    QFETCH(QStringList, totals);
    QFETCH(QString, update);
    Fixture f;
    QStringList seen;
    f.db->setStatementObserver([&](const QString &sql) { seen << sql; });
    QStringList lines;
    // An empty or unchanged total line is skipped, so the list keeps only the distinct texts in
    // the order they appeared, however often the signal comes.
    connect(&f.view, &SourceView::textsChanged, this, [&] {
        const QString line = f.view.totalText();
        if (!line.isEmpty() && (lines.isEmpty() || lines.last() != line))
            lines << line;
    });
    SourceQuery q;
    q.outerId = Filter(filter);
    q.keyword = keyword;
    q.listShown = listShown;
    q.countHidden = countHidden;
    QVERIFY(f.view.GetData_TB_Source(q));
    QCOMPARE(f.view.model().rowCount(), rows);
    QCOMPARE(lines, totals);
    QCOMPARE(f.view.updateText(), update);
    // Checked without waiting: the totals form is already in place when the load returns, and no
    // separate count is left running.
    QVERIFY(!f.view.countingTotals());
    for (const QString &sql : std::as_const(seen))
        QVERIFY2(!sql.contains(QLatin1String("TB_Source"), Qt::CaseInsensitive), qPrintable(sql));
}

// A "显示所有" load cancelled before its end has not seen the whole table:
// the totals form follows once the table is counted on its own.
void TestSourceView::cancelledWholeLoadCountsTheTotalsAfter()
{
    Fixture f;
    f.panel.onCaption = [&f](const QString &caption) {
        if (caption.startsWith(QStringLiteral("读取数据中...(")))
            f.view.requestCancel();
    };
    QVERIFY(f.load(Filter::All));
    // The short line for the empty list stands when the load returns; the totals form comes later
    // through the event loop, hence the QTRY_COMPARE.
    QCOMPARE(f.view.model().rowCount(), 0);
    QCOMPARE(f.view.totalText(), QStringLiteral(" 当前显示共 0 项"));
    QCOMPARE(f.view.updateText(), QStringLiteral("更新时间:2024/05/06 07:08:09"));
    QTRY_COMPARE(f.view.totalText(), QStringLiteral(" 共 4 项,其中有商家编码 3 项,无商家编码 1 项"));
}

// Rows of a transaction still open on the window's connection are not seen
// by another one: the load then reads on the window's connection.
void TestSourceView::openTransactionRowsAreShown()
{
    Fixture f;
    // The transaction is left open on purpose and stays so during the load.
    f.db->exec(QStringLiteral("begin; insert into TB_Source (outer_id, outer_id_sku) values ('Z9', 'Z9-1')"));
    SourceQuery q;
    q.outerId = Filter::All;
    QVERIFY(f.view.GetData_TB_Source(q));
    // Undoes the insert only after the load. The model keeps the rows it has read, so Z9-1 is
    // still shown although the table no longer holds it.
    f.db->exec(QStringLiteral("rollback"));
    QCOMPARE(f.shown(), (QStringList{QString(), QStringLiteral("A1-S"), QStringLiteral("A1-XS"), QStringLiteral("B2-M"),
                                     QStringLiteral("Z9-1")}));
    // The uncommitted row is counted as well: four fixture rows and Z9 make 5, of which 4 have an
    // outer id.
    QCOMPARE(f.view.totalText(), QStringLiteral(" 共 5 项,其中有商家编码 4 项,无商家编码 1 项"));
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class definition.
YQ_REGISTER_TEST(TestSourceView)
#include "tst_sourceview.moc"
