// The custom price and stock lists: loading with keyword and "not in
// target" filters, export and re-import without changes, merging duplicate
// rows, zero rows from the target shop, editing one field, deleting,
// clearing and the column sort.

#include "FakeShell.h"
#include "ImportsFixture.h"
#include "TestMain.h"

#include "source/CustomLists.h"
#include "source/SourceImport.h"
#include "store/TextCodec.h"

#include <QTest>

using namespace yq;
using namespace importstest;

// Runs the price list and the stock list against a real database, with scripted prompts, a
// recording panel and a fake shell in place of the user interface. A test fills the tables through
// the fixture, calls one CustomList operation and then checks the prompts, the stored rows or the
// list's model. Where both lists share a test, the kind comes from the data table, and this
// declaration lets it travel there as a QVariant. Column 0 of the model is a running number, so
// field n of a row is found in column n + 1.
Q_DECLARE_METATYPE(yq::CustomListKind)

namespace {

// The account whose target rows count. Rows under "别人" belong to another account and must have no
// effect.
const QString kShop = QStringLiteral("我的店");

// Both lists work on the one database, prompter and panel of the Fixture base, which is fully
// constructed before these members take references to it.
struct Lists : Fixture {
    CustomList price{CustomListKind::Price, *db, prompter, panel};
    CustomList stock{CustomListKind::Stock, *db, prompter, panel};
    // No test here changes it, so a list that reloads itself gets the same default query as
    // load({}).
    CustomListQuery current;
    test::FakeShell shell{panel};

    Lists()
    {
        for (CustomList *list : {&price, &stock}) {
            list->setShell(&shell);
            // The lambda holds this pointer, so a Lists object must stay where it was built and
            // must not be copied or moved.
            list->setQuerySource([this] { return current; });
        }
    }
    CustomList &list(CustomListKind kind) { return kind == CustomListKind::Price ? price : stock; }
    // Reads the cells from top to bottom, so a comparison checks the order of the rows as well as
    // their content.
    QStringList column(const CustomList &list, int column) const
    {
        QStringList out;
        for (int row = 0; row < list.model().rowCount(); ++row)
            out << list.model().cellText(row, column);
        return out;
    }
};

} // namespace

class TestCustomLists : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void load_data()
    {
        QTest::addColumn<CustomListKind>("kind");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("notInTarget");
        QTest::addColumn<QStringList>("outerIds");
        QTest::newRow("price, all") << CustomListKind::Price << QString() << false
                                    << QStringList{QStringLiteral("A1"), QStringLiteral("B_1"), QStringLiteral("B21"),
                                                   QStringLiteral("c%")};
        // In a LIKE pattern _ matches any one character, so without escaping "B_" would find B21
        // as well.
        QTest::newRow("price, keyword with _ taken literally")
            << CustomListKind::Price << QStringLiteral("B_") << false << QStringList{QStringLiteral("B_1")};
        // An unescaped % would match all four ids instead of the one that contains it.
        QTest::newRow("price, keyword %")
            << CustomListKind::Price << QStringLiteral("%") << false << QStringList{QStringLiteral("c%")};
        // A1 drops out because kShop has a target row with that outer id. B21 stays, since its
        // target row belongs to the other account.
        QTest::newRow("price, not in the account's target rows")
            << CustomListKind::Price << QString() << true
            << QStringList{QStringLiteral("B_1"), QStringLiteral("B21"), QStringLiteral("c%")};
        // A1 is found by its colour 红 and B3 by its SKU outer id X-红. A2 has neither and stays
        // out.
        QTest::newRow("stock, keyword in colour or SKU outer id")
            << CustomListKind::Stock << QStringLiteral("红") << false
            << QStringList{QStringLiteral("A1"), QStringLiteral("B3")};
        // Key mode 4 joins outer id, SKU outer id and colour: A+1A1-S+红 is A1+A1-S+红.
        QTest::newRow("stock, not in target under key mode 4")
            << CustomListKind::Stock << QString() << true << QStringList{QStringLiteral("A2"), QStringLiteral("B3")};
    }
    // All cases share the same rows and differ only in the query, so each target row below must
    // leave the other cases undisturbed.
    void load()
    {
        QFETCH(CustomListKind, kind);
        QFETCH(QString, keyword);
        QFETCH(bool, notInTarget);
        QFETCH(QStringList, outerIds);
        Lists f;
        for (const char *id : {"A1", "B_1", "B21", "c%"})
            f.addPrice(QString::fromUtf8(id), 10);
        f.addStock(QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("S"), QStringLiteral("A1-S"),
                   QStringLiteral("H1"), 3);
        f.addStock(QStringLiteral("A2"), QStringLiteral("白"), QStringLiteral("M"), {}, QStringLiteral("H2"), 4);
        f.addStock(QStringLiteral("B3"), QStringLiteral("黑"), QStringLiteral("L"), QStringLiteral("X-红"),
                   QStringLiteral("H3"), 5);
        f.addTarget(kShop, {}, QStringLiteral("A1"), {}, {}, {}, {});
        f.addTarget(QStringLiteral("别人"), {}, QStringLiteral("B21"), {}, {}, {}, {});
        // The joined key has no separator, so this row gives the key of the stock row A1 although
        // its outer id and SKU outer id are split elsewhere. The outer id "A" is no price row's
        // id, so the price cases are not affected.
        f.addTarget(kShop, {}, QStringLiteral("A"), QStringLiteral("红"), {}, QStringLiteral("1A1-S"), {});

        CustomList &list = f.list(kind);
        QVERIFY(list.load({keyword, notInTarget, kShop, 4}));
        QCOMPARE(f.column(list, 1), outerIds);
        QStringList numbers;
        for (int i = 1; i <= outerIds.size(); ++i)
            numbers << QString::number(i);
        // The numbers count the rows shown and not those stored: B_1, second in the table, is
        // number 1 when the keyword leaves it alone in the list.
        QCOMPARE(f.column(list, 0), numbers);
        QCOMPARE(list.totalText(), QStringLiteral(" 当前显示共 %1 项").arg(outerIds.size()));
        QCOMPARE(f.panel.captions.first(), QStringLiteral("读取数据中..."));
        // load() has to take the panel down itself; the recorded captions remain readable
        // afterwards.
        QVERIFY(!f.panel.visible);
    }

    void exportReimportsUnchanged_data()
    {
        QTest::addColumn<CustomListKind>("kind");
        QTest::addColumn<QString>("proposedPrefix");
        QTest::newRow("price") << CustomListKind::Price << QStringLiteral("dExport");
        QTest::newRow("stock") << CustomListKind::Stock << QStringLiteral("sExport");
    }
    // Sends rows from the list to a file, empties the tables and imports that file. The values are
    // ones a CSV round trip can easily damage: quotes of both kinds, leading and trailing blanks,
    // empty fields, negative numbers and zero.
    void exportReimportsUnchanged()
    {
        QFETCH(CustomListKind, kind);
        QFETCH(QString, proposedPrefix);
        Lists f;
        f.addPrice(QStringLiteral("黑色'A1'"), 12.5);
        f.addPrice(QStringLiteral(" B2 "), -3);
        f.addPrice(QStringLiteral("\"C3\""), 0);
        f.addStock(QStringLiteral("A1"), QStringLiteral("'红色'"), QStringLiteral("XL"), QStringLiteral("A1-XL"),
                   QStringLiteral("货1"), -4);
        f.addStock(QStringLiteral(" A2"), {}, QStringLiteral("M "), {}, {}, 0);
        // 𠀀 lies outside the Basic Multilingual Plane and takes two UTF-16 units in a QString,
        // which must stay together through the file. 2147483647 is the largest 32-bit signed
        // integer.
        f.addStock(QStringLiteral("𠀀"), QStringLiteral("\"白\""), {}, {}, QStringLiteral("H3"), 2147483647);
        const QStringList before = kind == CustomListKind::Price ? f.priceRows() : f.stockRows();

        CustomList &list = f.list(kind);
        QVERIFY(list.load({}));
        const QString path = f.dir.filePath(QStringLiteral("export.csv"));
        // The answer has to be queued before exportList() asks for the file name; the import below
        // needs the same path queued again.
        f.prompter.answerFile(path);
        list.exportList();
        QVERIFY(f.prompter.proposedNames().value(0).startsWith(proposedPrefix));
        QCOMPARE(f.prompter.lastText(), QStringLiteral("完成导出列表数据,请确认."));
        const ImportFormat format = kind == CustomListKind::Price ? ImportFormat::PriceList : ImportFormat::StockList;
        // The exported header must equal the import template's first line for this format, which
        // ties the two formats together.
        QCOMPARE(ReadAnsiLines(path).value(0), ImportTemplateLine(format));

        // Both tables are emptied, so the rows compared below can only have come from the file.
        f.db->exec(QStringLiteral("delete from TB_Source_Price; delete from TB_Source_Stock"));
        SourceImport importer(*f.db, f.prompter, f.panel);
        f.prompter.answerFile(path);
        importer.run(format, {true, false});
        // The rows are compared in Uniqid order, so the import must also keep the order of the
        // file.
        QCOMPARE(kind == CustomListKind::Price ? f.priceRows() : f.stockRows(), before);
        QVERIFY(f.prompter.lastText().endsWith(QStringLiteral("共 3 项")));
    }

    // Equal only when all five texts are equal character for character; the
    // quantities add up; a failing merge changes nothing.
    void mergeDuplicates()
    {
        Lists f;
        f.addStock(QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("S"), {}, QStringLiteral("H1"), 3);
        f.addStock(QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("S"), {}, QStringLiteral("H2"), 5);
        f.addStock(QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("S"), {}, QStringLiteral("H1"), 4);
        // Differs from the first row in letter case alone and must stay apart. Only the two H1
        // rows of A1 merge, to 3 + 4 = 7.
        f.addStock(QStringLiteral("a1"), QStringLiteral("红"), QStringLiteral("S"), {}, QStringLiteral("H1"), 1);
        const qint64 lastBefore = f.db->scalar(QStringLiteral("select max(Uniqid) from TB_Source_Stock")).toLongLong();
        f.stock.mergeDuplicates();
        QCOMPARE(f.prompter.texts(),
                 (QStringList{QStringLiteral("是否要合并重复行?"), QStringLiteral("完成合并重复行,请确认")}));
        QCOMPARE(f.stockRows(), (QStringList{QStringLiteral("A1|红|S||H1|7"), QStringLiteral("A1|红|S||H2|5"),
                                             QStringLiteral("a1|红|S||H1|1")}));
        // The smallest id now exceeds the largest one from before, so every row was written anew,
        // including those that had no duplicate.
        QVERIFY(f.db->scalar(QStringLiteral("select min(Uniqid) from TB_Source_Stock")).toLongLong() > lastBefore);
        // The test never calls load(), so these three rows show that mergeDuplicates() refreshes
        // the list itself.
        QCOMPARE(f.stock.model().rowCount(), 3);

        // The merge depends on this table, so dropping it forces a database error. The rows must
        // then read exactly as the first merge left them.
        f.db->exec(QStringLiteral("drop table TB_Source_Stock_Tmp"));
        f.prompter.clear();
        f.stock.mergeDuplicates();
        QCOMPARE(f.prompter.shown().last().kind, Prompter::Kind::Error);
        QCOMPARE(f.stockRows(), (QStringList{QStringLiteral("A1|红|S||H1|7"), QStringLiteral("A1|红|S||H2|5"),
                                             QStringLiteral("a1|红|S||H1|1")}));
    }

    // Adds a stock row with quantity 0 for a target row of the shop whose title contains the
    // keyword, unless the stock table already has that item.
    void zeroRowsOnlyOnce()
    {
        Lists f;
        // Matches the first target row, so it must keep its 3 and get no second row with 0.
        f.addStock(QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("S"), {}, {}, 3);
        f.addTarget(kShop, QStringLiteral("春装连衣裙"), QStringLiteral("A1"), QStringLiteral("红"),
                    QStringLiteral("S"), {}, {});
        f.addTarget(kShop, QStringLiteral("春装连衣裙"), QStringLiteral("A1"), QStringLiteral("白"),
                    QStringLiteral("M"), QStringLiteral("A1-M"), QStringLiteral("H1"));
        // Right account but wrong title; the row after it has a matching title but the wrong
        // account. Neither may produce a stock row.
        f.addTarget(kShop, QStringLiteral("夏装"), QStringLiteral("B2"), QStringLiteral("黑"), QStringLiteral("L"), {},
                    {});
        f.addTarget(QStringLiteral("别人"), QStringLiteral("春装"), QStringLiteral("C3"), {}, {}, {}, {});

        // The blanks around the keyword must be ignored, and a part of the title is enough: 春装
        // finds 春装连衣裙.
        f.stock.generateZeroRows(0, kShop, QStringLiteral(" 春装 "));
        QCOMPARE(f.prompter.texts(), (QStringList{QStringLiteral("根据关联生成库存数量为0数据?"),
                                                  QStringLiteral("完成根据关联生成数量为0数据，请确认。")}));
        const QStringList once{QStringLiteral("A1|红|S|||3"), QStringLiteral("A1|白|M|A1-M|H1|0")};
        QCOMPARE(f.stockRows(), once);
        // The white A1 row from the first run now counts as present, so a second run adds nothing.
        f.stock.generateZeroRows(0, kShop, QStringLiteral("春装"));
        QCOMPARE(f.stockRows(), once);
        QCOMPARE(f.stock.model().rowCount(), 2);
    }

    // subItem counts the fields of a row from 0 without the running number: in the stock list 1 is
    // the colour, 4 the article number and 5 the quantity; in the price list 0 is the outer id and
    // 1 the price.
    void editField_data()
    {
        QTest::addColumn<CustomListKind>("kind");
        QTest::addColumn<int>("subItem");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("cell");
        // The fraction is cut off and not rounded, which would give 13. The title quotes the old
        // value, 8.
        QTest::newRow("quantity 12.9 stores 12")
            << CustomListKind::Stock << 5 << QStringLiteral("12.9") << QStringLiteral("修改数量:\"8\"")
            << QStringLiteral("A1|Red|S|A1-S|H1|12") << QStringLiteral("12");
        // The refusal belongs to editing: the export test stores a quantity of -4 and gets it back
        // through the import.
        QTest::newRow("quantity with a sign is refused")
            << CustomListKind::Stock << 5 << QStringLiteral("-3") << QStringLiteral("修改数量:\"8\"")
            << QStringLiteral("A1|Red|S|A1-S|H1|8") << QStringLiteral("8");
        // 8.5 is cut to 8, the value already there, so table and cell both stay as they were.
        QTest::newRow("quantity whose integer part is unchanged")
            << CustomListKind::Stock << 5 << QStringLiteral("8.5") << QStringLiteral("修改数量:\"8\"")
            << QStringLiteral("A1|Red|S|A1-S|H1|8") << QStringLiteral("8");
        // The old and new text must be compared with case, or "red" would pass for no change and
        // "Red" would stay.
        QTest::newRow("colour in other letter case is a change")
            << CustomListKind::Stock << 1 << QStringLiteral("red") << QStringLiteral("修改颜色:\"Red\"")
            << QStringLiteral("A1|red|S|A1-S|H1|8") << QStringLiteral("red");
        QTest::newRow("article number") << CustomListKind::Stock << 4 << QStringLiteral("H9")
                                        << QStringLiteral("修改货号:\"H1\"") << QStringLiteral("A1|Red|S|A1-S|H9|8")
                                        << QStringLiteral("H9");
        // The answer is kept as a number and not as typed, so the last zero of 12.50 is gone in
        // the table and in the cell.
        QTest::newRow("price") << CustomListKind::Price << 1 << QStringLiteral("12.50")
                               << QStringLiteral("修改价格:\"30\"") << QStringLiteral("A1|12.5")
                               << QStringLiteral("12.5");
        // A comma is not accepted as the decimal sign, and the text is not read up to it either:
        // the price stays 30 and does not become 12.
        QTest::newRow("price that is no number")
            << CustomListKind::Price << 1 << QStringLiteral("12,5") << QStringLiteral("修改价格:\"30\"")
            << QStringLiteral("A1|30") << QStringLiteral("30");
        QTest::newRow("outer id") << CustomListKind::Price << 0 << QStringLiteral("B2")
                                  << QStringLiteral("修改主商家编码:\"A1\"") << QStringLiteral("B2|30")
                                  << QStringLiteral("B2");
    }
    void editField()
    {
        QFETCH(CustomListKind, kind);
        QFETCH(int, subItem);
        QFETCH(QString, answer);
        QFETCH(QString, title);
        QFETCH(QString, row);
        QFETCH(QString, cell);
        Lists f;
        f.addPrice(QStringLiteral("A1"), 30);
        f.addStock(QStringLiteral("A1"), QStringLiteral("Red"), QStringLiteral("S"), QStringLiteral("A1-S"),
                   QStringLiteral("H1"), 8);
        CustomList &list = f.list(kind);
        QVERIFY(list.load({}));
        f.prompter.answerText(answer);
        list.editField(0, subItem);
        // first() picks the input prompt, whatever other prompts follow it.
        QCOMPARE(f.prompter.shown().first().title, title);
        QCOMPARE(f.prompter.shown().first().text, QStringLiteral("请输入新值:"));
        QCOMPARE((kind == CustomListKind::Price ? f.priceRows() : f.stockRows()), QStringList{row});
        // Adding 1 skips the running number. The cell is checked besides the table because the
        // list has to show the new value, not just store it.
        QCOMPARE(list.model().cellText(0, subItem + 1), cell);
    }

    void editWithoutSelectionWarns()
    {
        Lists f;
        // Row -1 means that nothing is selected. value(0) below gives a default entry when no
        // prompt was shown, so the comparison fails cleanly instead of reading past the end.
        f.stock.editField(-1, 0);
        QCOMPARE(f.prompter.shown().value(0).text, QStringLiteral("请选择要修改的项."));
        QCOMPARE(f.prompter.shown().value(0).kind, Prompter::Kind::Warning);
    }

    // selected holds row indexes counted from 0. A single row is asked about by its outer id,
    // several by their number.
    void deleteRows_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("focused");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("one row, asked by the focused row's outer id")
            << QList<int>{1} << 1 << QStringLiteral("是否要删除:B2")
            << QStringList{QStringLiteral("A1|1"), QStringLiteral("C3|3")};
        // The row asked about is the one deleted, wherever the focus is.
        QTest::newRow("one row selected, another focused")
            << QList<int>{2} << 0 << QStringLiteral("是否要删除:C3")
            << QStringList{QStringLiteral("A1|1"), QStringLiteral("B2|2")};
        QTest::newRow("two rows") << QList<int>{0, 2} << 2 << QStringLiteral("是否要删除选中的 2 条记录")
                                  << QStringList{QStringLiteral("B2|2")};
        // With no focus, row -1, the text is a notice instead of a question, and all three rows
        // stay.
        QTest::newRow("nothing focused") << QList<int>{} << -1 << QStringLiteral("请选择要删除的项")
                                         << QStringList{QStringLiteral("A1|1"), QStringLiteral("B2|2"),
                                                        QStringLiteral("C3|3")};
    }
    void deleteRows()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, focused);
        QFETCH(QString, question);
        QFETCH(QStringList, left);
        Lists f;
        f.addPrice(QStringLiteral("A1"), 1);
        f.addPrice(QStringLiteral("B2"), 2);
        f.addPrice(QStringLiteral("C3"), 3);
        QVERIFY(f.price.load({}));
        // The result tells whether there was anything to ask about: among these cases only the one
        // without focus returns false.
        QCOMPARE(f.price.deleteRows(selected, focused), focused >= 0);
        QCOMPARE(f.prompter.shown().value(0).text, question);
        QCOMPARE(f.priceRows(), left);
        QCOMPARE(f.price.model().rowCount(), left.size());
        QCOMPARE(f.price.totalText(), QStringLiteral(" 当前显示共 %1 项").arg(left.size()));
    }

    // A refused delete is told and keeps the rows, in the table and the list.
    void deleteKeepsEveryRowOnADatabaseError()
    {
        Lists f;
        f.addStock(QStringLiteral("A1"), {}, {}, {}, {}, 1);
        f.addStock(QStringLiteral("B2"), {}, {}, {}, {}, 2);
        QVERIFY(f.stock.load({}));
        // The trigger blocks B2 alone. A1 could be deleted on its own, so finding both rows
        // afterwards shows that the deletions succeed or fail together.
        f.db->exec(QStringLiteral("create trigger keep_b2 before delete on TB_Source_Stock when old.outer_id='B2' "
                                  "begin select raise(abort, 'B2 is kept'); end"));
        // Still true although nothing was deleted, so callers must not take the result as proof
        // that the rows are gone.
        QVERIFY(f.stock.deleteRows({0, 1}, 1));
        QCOMPARE(f.prompter.shown().last().kind, Prompter::Kind::Error);
        // The text given to raise() reaches the user unchanged.
        QCOMPARE(f.prompter.lastText(), QStringLiteral("B2 is kept"));
        QCOMPARE(f.stockRows().size(), 2);
        QCOMPARE(f.column(f.stock, 1), (QStringList{QStringLiteral("A1"), QStringLiteral("B2")}));
    }

    // The cancel button hides the panel: the rows read so far stay.
    void cancelStopsTheLoad()
    {
        Lists f;
        f.addPrice(QStringLiteral("A1"), 1);
        f.addPrice(QStringLiteral("B2"), 2);
        // The opening parenthesis in the pattern skips the first caption, which has no counter, so
        // the panel is hidden at the first progress step, "(1/2)".
        f.panel.onCaption = [&f](const QString &caption) {
            if (caption.startsWith(QStringLiteral("读取数据中...(")))
                f.panel.hidePanel();
        };
        // A cancelled load still returns true. The stop takes effect before the first row is
        // added, hence the 0 rows below.
        QVERIFY(f.price.load({}));
        QVERIFY(f.panel.captions.contains(QStringLiteral("读取数据中...(1/2)")));
        QCOMPARE(f.price.model().rowCount(), 0);
        QCOMPARE(f.price.totalText(), QStringLiteral(" 当前显示共 0 项"));
        // With the handler gone the same list must load both rows, so a cancel may not carry over
        // to the next load.
        f.panel.onCaption = {};
        QVERIFY(f.price.load({}));
        QCOMPARE(f.price.model().rowCount(), 2);
    }

    void clearList_data()
    {
        QTest::addColumn<CustomListKind>("kind");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("price") << CustomListKind::Price
                               << QStringList{QStringLiteral("是否执行清空自定义商品价格表?"),
                                              QStringLiteral("完成清空自定义商品价格表.")};
        QTest::newRow("stock") << CustomListKind::Stock
                               << QStringList{QStringLiteral("是否执行清空自定义商品库存列表?"),
                                              QStringLiteral("完成清空自定义商品库存列表.")};
    }
    void clearList()
    {
        QFETCH(CustomListKind, kind);
        QFETCH(QStringList, texts);
        Lists f;
        // Each table gets one row, so clearing the wrong table or both of them shows up in the
        // counts below.
        f.addPrice(QStringLiteral("A1"), 1);
        f.addStock(QStringLiteral("A1"), {}, {}, {}, {}, 1);
        CustomList &list = f.list(kind);
        QVERIFY(list.load({}));
        // No answer is queued, so the test relies on the prompter agreeing to the question by
        // default.
        list.clearAll();
        QCOMPARE(f.prompter.texts(), texts);
        QCOMPARE(kind == CustomListKind::Price ? f.priceRows() : f.stockRows(), QStringList{});
        QCOMPARE(kind == CustomListKind::Price ? f.stockRows().size() : f.priceRows().size(), 1);
        QCOMPARE(list.model().rowCount(), 0);
    }

    // Numbers by value, descending first; the running numbers move with their rows.
    void sortAlternates()
    {
        Lists f;
        f.addStock(QStringLiteral("A"), {}, {}, {}, {}, 9);
        f.addStock(QStringLiteral("B"), {}, {}, {}, {}, 10);
        f.addStock(QStringLiteral("C"), {}, {}, {}, {}, 3);
        QVERIFY(f.stock.load({}));
        // Column 6 is the quantity. Sorted as text in descending order it would read 9, 3, 10; by
        // value it is 10, 9, 3. Column 0 then reads 2, 1, 3, because B was loaded second.
        f.stock.sortByColumn(6);
        QCOMPARE(f.column(f.stock, 6), (QStringList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("3")}));
        QCOMPARE(f.column(f.stock, 0), (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3")}));
        // The direction flips with each call, even on another column: if every column began
        // descending, this would give C, B, A.
        f.stock.sortByColumn(1);
        QCOMPARE(f.column(f.stock, 1), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    }
};

YQ_REGISTER_TEST(TestCustomLists)
#include "tst_customlists.moc"
