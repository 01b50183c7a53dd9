// Searches and filters answered from the loaded rows of the matched view:
// whatever is served equals a fresh query's rows (texts, flags, check
// marks, order), also after the user sorted and ticked; what cannot be
// proved equal runs a fresh query. The LIKE matcher answers as SQLite.

#include "matching/LoadedRows.h"
#include "matching/MatchedView.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "ScriptedPrompter.h"
#include "TempDataDir.h"

#include <QRandomGenerator>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <numeric>

#include "TestMain.h"

using namespace yq;
using namespace yq::test;

// Checks that a list of rows already loaded can be cut down to answer a new search or filter with
// the result the database would give. Fixture builds a small file database, and the helpers below
// it compose MatchSettings for a load and for the query wanted after it. The tests dump fresh
// reloads first, let LoadedRows remember a load, reorder and tick the shown list, then compare
// what answer() and serve() give with those dumps. Two further tests run LikeMatcher against
// SQLite's own LIKE. These metatype declarations stand outside any namespace and before the test
// class, because QTest columns and QFETCH carry both types.
Q_DECLARE_METATYPE(yq::MatchSettings)
Q_DECLARE_METATYPE(yq::LoadedRows::Answer)

namespace {

using Answer = LoadedRows::Answer;

// With length -1 the text ends at the first NUL. A literal with a NUL inside needs its byte count:
// "nul\0hidden" is 3 + 1 + 6 = 10 bytes, and without the 10 just "nul" would be stored.
QVariant text(const char *utf8, qsizetype length = -1)
{
    return QString::fromUtf8(utf8, length);
}

// A file database (a second connection can commit to it) with the schema,
// its NOT NULL constraints dropped so NULL values can be stored, and rows
// chosen to trip every shortcut: letter case in and beyond ASCII, LIKE's
// special characters, a NUL inside a title, empty values, integers and
// texts, quantities as integer, REAL and text, prices whose sum is not a
// short decimal, two source rows on one target key (one Uniqid twice),
// other accounts.
class Fixture
{
public:
    // The order matters: the tables must exist before loosen() can read their definitions, and
    // loosen() drops each table with its contents, so fill() comes last.
    Fixture()
    {
        db = Database::open(dir.filePath(QStringLiteral("t.db")));
        CreateBaseTables(*db);
        RunMigration(*db);
        loosen(QStringLiteral("TB_Object"));
        loosen(QStringLiteral("TB_Source"));
        fill();
    }

    // SQLite cannot drop a NOT NULL constraint in place, so the table is built again from its own
    // stored CREATE statement with every " not null" cut out. Rows are not carried over; call this
    // on an empty table.
    void loosen(const QString &table)
    {
        QString create =
            db->scalar(QStringLiteral("select sql from sqlite_master where type = 'table' and name = '%1'").arg(table))
                .toString();
        // The match is on the text with one leading space and ignores case, so it depends on how
        // the schema spells the constraint: "NOT  NULL" with two spaces would stay in.
        create.replace(QStringLiteral(" not null"), QString(), Qt::CaseInsensitive);
        QStringList indexes;
        // Dropping a table also drops its indexes and their sqlite_master entries, so their SQL is
        // collected before the drop. Indexes SQLite made itself for UNIQUE or PRIMARY KEY have a
        // null sql and are left out; the CREATE statement brings them back.
        Statement st = db->prepare(
            QStringLiteral("select sql from sqlite_master where type = 'index' and tbl_name = ? and sql is not null"));
        st.bind(1, table);
        while (st.step())
            indexes << st.text(0);
        db->exec(QStringLiteral("drop table ") + table);
        db->exec(create);
        for (const QString &index : indexes)
            db->exec(index);
    }

    // Values are bound by position, in the order of the column list, and SQLite counts parameters
    // from 1, hence i + 1. The QVariant's own type is passed on, so the same column can be given
    // an integer in one row and a text in the next.
    void target(const QVariantList &v)
    {
        Statement st = db->prepare(QStringLiteral(
            "insert into TB_Object (UserID, title, outer_id, color, sku, num, price, outer_id_sku, num_iid, sku_id, "
            "approve_status, oldcode, is_fenxiao, bcheck) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (int i = 0; i < v.size(); ++i)
            st.bind(i + 1, v[i]);
        st.exec();
    }
    // Six values in the order of the column list. As in target(), the type of each QVariant
    // matters: D1 gets its quantity as the text "2.5", while its target row has the number 2.5.
    void source(const QVariantList &v)
    {
        Statement st = db->prepare(QStringLiteral(
            "insert into TB_Source (outer_id, color, sku, num, price, approve_status) values (?,?,?,?,?,?)"));
        for (int i = 0; i < v.size(); ++i)
            st.bind(i + 1, v[i]);
        st.exec();
    }

    // The rows work in pairs across the two tables, so changing one value can empty a test case.
    // Z9 has no source row. B1 has an empty color and 0 on both sides, so it is not among the
    // differing quantities. G1 has 3 against 0 and A1 has 5 against 8, so they are. Several data
    // rows below change G1 or A1 by name.
    void fill()
    {
        // An invalid QVariant stands for SQL NULL here, as opposed to text(""), which is an empty
        // string. LIKE and "=" treat the two differently, and shop3 has both.
        const QVariant null;
        const QVariant s1 = text("shop1");
        const QVariant on = text("onsale");
        // UserID, title, outer_id, color, sku, num, price, outer_id_sku, num_iid, sku_id, state, oldcode,
        // is_fenxiao, bcheck
        target({s1, text("Shirt ABC"), text("A1"), text("Red"), text("M"), 5, 10.0, text("A1-M"), qint64(1001),
                text("2001"), on, text("HH1"), 0, 0});
        target({s1, text("shirt abc xl"), text("a2"), text("red"), text("XL"), 3, 20.0, text("A2-XL"), text("1002"),
                qint64(2002), on, text(""), 1, 1});
        target({s1, text("café CAFÉ"), text("B1"), text(""), text(""), 0, 0.1 + 0.2, text(""), text("1003"),
                text("2003"), text("instock"), text("HH3"), 0, 1});
        target({s1, text("50% off_now"), text("C_1"), text("Blue"), text("L"), 0, 7.5, text("C%1"), text("10_4"),
                text("2004"), on, text("HH4"), 0, 0.5});
        target({s1, text("a\\b back\\slash"), text("D1"), text("Ébène"), text("S"), 2.5, 3.0, text("D1\\S"),
                text("1005"), text("2005"), on, text("hh5"), 0, text("y")});
        target({s1, text("nul\0hidden", 10), text("E1"), text("Red"), text("M"), text("x"), 4.0, text("E1-M"),
                text("1006"), text("2006"), on, text("HH6"), 0, 0});
        target({s1, text("dup key"), text("F1"), text("Red"), text("M"), 1e20, 99.99, text("F1-M"), text("1007"),
                text("2007"), on, text("HH7"), 0, 1});
        target({s1, text("Zero"), text("G1"), text("Red"), text("M"), 3, 1.0, text("G1-M"), text("1008"), text("2008"),
                on, text("HH8"), 0, 0});
        target({s1, text("ÉCLAIR éclair"), text("H1"), text("Red"), text("M"), 0, 2.0, text("H1-M"), text("1009"),
                text("2009"), on, text("HH9"), 0, 0});
        target({s1, text("unmatched abc"), text("Z9"), text("Red"), text("M"), 1, 1.0, text("Z9-M"), text("1010"),
                text("2010"), on, text("HH10"), 0, 0});
        // Other accounts: shop2 like shop1; shop3 with NULL and empty values.
        target({text("shop2"), text("Shirt ABC"), text("A1"), text("Red"), text("M"), 5, 10.0, text("A1-M"),
                text("3001"), text("4001"), on, text("HH1"), 0, 0});
        target({text("shop3"), null, text("A1"), text("Red"), text("M"), null, 10.0, text("A1-M"), null, text("5001"),
                on, null, 0, null});
        target({text("shop3"), text("abc"), text("B1"), text(""), text(""), text(""), 1.0, text(""), text("5002"),
                text("5003"), on, text(""), 0, 0});

        // A title SQLite reads as "café" though its é is an overlong form.
        target({s1, text("placeholder"), text("I1"), text("Red"), text("M"), 4, 5.0, text("I1-M"), text("1011"),
                text("2011"), on, text("HH11"), 0, 0});
        // The bytes are written by a cast inside SQL, since a QString cannot carry a malformed
        // sequence: decoding it would put replacement characters in its place. The placeholder
        // title just gives the row something to be inserted with.
        db->exec(QStringLiteral("update TB_Object set title = cast(x'436166E083A9' as text) where outer_id = 'I1'"));
        source({text("I1"), text("Red"), text("M"), 6, 5.0, on});
        source({text("A1"), text("RED"), text("m"), 8, 10.0, on});
        source({text("A2"), text("Red"), text("xl"), 3, 20.0, on});
        source({text("b1"), text(""), text(""), 0, 0.3, text("instock")});
        source({text("c_1"), text("blue"), text("L"), 1.0, 7.4, on});
        source({text("D1"), text("Ébène"), text("S"), text("2.5"), 3.5, on});
        source({text("E1"), text("Red"), text("M"), text("X"), 4.0, on});
        // F1 and f1 differ in letter case alone, in all three key columns, and are the two source
        // rows on the one target key F1, Red, M. Their quantities, 1e20 and 7, and prices, 99.99
        // and 98.0, differ, so swapping the two resulting rows shows up in a dump.
        source({text("F1"), text("Red"), text("M"), 1e20, 99.99, on});
        source({text("f1"), text("red"), text("m"), 7, 98.0, on});
        source({text("G1"), text("Red"), text("M"), 0, 1.0, text("")});
        source({text("H1"), text("Red"), text("M"), 0, 2.5, on});
        db->exec(QStringLiteral("insert into TB_Source_Price (outer_id, Price) values ('A1RedM', 11), ('b1', 0.3)"));
        db->exec(QStringLiteral("insert into TB_Source_Stock (outer_id, color, sku, num) values "
                                "('A1','Red','M', 5), ('G1','red','M', 9), ('C_1','Blue','L', '0')"));
    }

    // A fresh reload's rows (the duplicate check and scratch tables included).
    MatchedRows fresh(const MatchSettings &settings)
    {
        // A new view for each call, so no view state passes from one reload to the next; the
        // database and the prompter are shared. A reload that is not shown is logged with the
        // prompter's texts and the rows are returned as they are, which leaves it to the caller's
        // comparisons to fail.
        MatchedRows rows;
        MatchedView view(*db, prompter);
        const ReloadOutcome outcome = view.reload(settings, rows);
        if (outcome.status != ReloadStatus::Shown)
            qWarning() << "reload failed" << prompter.texts();
        return rows;
    }

    // The second argument is held at 0, so among these calls the generation can move through the
    // database alone. nothingServedWithoutALoad() passes 1 instead to get a different generation
    // from unchanged data.
    DataGeneration generation() { return CurrentGeneration(*db, 0); }

    // Members are destroyed in reverse order: the database goes before the directory that holds
    // its file, so the file is closed by the time the directory is cleaned up.
    TempDataDir dir;
    std::unique_ptr<Database> db;
    ScriptedPrompter prompter;
};

// Everything a row shows and carries, row by row in list order.
QStringList dump(const MatchedRows &rows)
{
    // One line per row, so comparing two dumps also compares row order and row count. The Uniqid
    // is part of the line, which tells apart rows with the same texts, such as those of shop1 and
    // shop2.
    QStringList lines;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < MatchedRows::ColumnCount; ++c)
            cells << QString::fromLatin1(rows.utf8(r, c).toByteArray().toHex());
        cells << QStringLiteral("id=%1 checked=%2 qd=%3 pd=%4 pending=%5 image=%6")
                     .arg(rows.uniqid(r))
                     .arg(rows.isChecked(r))
                     .arg(rows.quantityDiffers(r))
                     .arg(rows.priceDiffers(r))
                     .arg(rows.pendingMark(r))
                     .arg(rows.imageIndex(r));
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// What a user may do to the list between two searches: sort it (here
// backwards) and tick or untick rows.
void sortAndTick(MatchedRows &rows)
{
    std::vector<int> order(size_t(rows.rowCount()));
    // Filling from the back gives the last element 0 and the first n - 1: four rows get 3, 2, 1,
    // 0. A full reversal is its own inverse, so the result is the same whether reorder() reads the
    // entries as old or as new positions.
    std::iota(order.rbegin(), order.rend(), 0);
    rows.reorder(order);
    for (int r = 0; r < rows.rowCount(); ++r)
        rows.setChecked(r, r % 3 != 1 ? !rows.isChecked(r) : rows.isChecked(r));
}

// The change runs after the account is set, so it can replace "shop1" with another account or a
// list of them. An empty function leaves the plain list of shop1.
MatchSettings settings(const std::function<void(MatchSettings &)> &change = {})
{
    MatchSettings s;
    s.account = QStringLiteral("shop1");
    if (change)
        change(s);
    return s;
}

// The keyword is captured by value, since the returned function outlives the argument. The search
// field settings are left at their defaults, so what the user typed is looked for literally.
std::function<void(MatchSettings &)> contains(const QString &keyword)
{
    return [keyword](MatchSettings &s) { s.keyword = keyword; };
}

// The pattern goes into the same keyword member as a contains search; searchInField is what makes
// it a LIKE pattern for one column. Two settings with equal keywords can therefore be different
// queries, as in "contains to field".
std::function<void(MatchSettings &)> field(SearchField f, const QString &pattern)
{
    return [f, pattern](MatchSettings &s) {
        s.searchInField = true;
        s.searchField = f;
        s.keyword = pattern;
    };
}

// These builders nest: the outer one sets its own members first and then runs the inner one, so
// the inner one wins where both set the same member. filter(StockDiffers, contains("abc")) gives
// both the filter and the keyword.
std::function<void(MatchSettings &)> filter(DisplayFilter f, const std::function<void(MatchSettings &)> &more = {})
{
    return [f, more](MatchSettings &s) {
        s.filter = f;
        if (more)
            more(s);
    };
}

std::function<void(MatchSettings &)> increment(const std::function<void(MatchSettings &)> &more = {})
{
    return [more](MatchSettings &s) {
        s.updateMode = StockUpdateMode::Increment;
        if (more)
            more(s);
    };
}

// The multipliers are texts, as in the settings. The extra change runs last, so "other formula
// text" can put "2.0" over the "2" set here and keep the rest of the formula.
std::function<void(MatchSettings &)> doubled(const std::function<void(MatchSettings &)> &more = {})
{
    return [more](MatchSettings &s) {
        s.formula.quantity.enabled = true;
        s.formula.quantity.multiplierText = QStringLiteral("2");
        s.formula.price.enabled = true;
        s.formula.price.multiplierText = QStringLiteral("1.1");
        if (more)
            more(s);
    };
}

} // namespace

// QTest runs the private slots as tests and calls the one with the _data suffix first to fill the
// table its partner is run with, once per row.
class TestLoadedRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row names a load, a query asked while that load is showing, and the answer expected.
    // Subset means part of the loaded rows, Whole all of them, and Fresh that the query must go to
    // the database.
    void servedEqualsFreshQuery_data()
    {
        QTest::addColumn<MatchSettings>("loaded");
        QTest::addColumn<MatchSettings>("wanted");
        QTest::addColumn<QString>("before"); // run before the load is remembered
        QTest::addColumn<QString>("after");  // a change of the data after it
        QTest::addColumn<bool>("otherConnection");
        QTest::addColumn<Answer>("answer");

        // The answer comes before the optional arguments here but last in the table, so that most
        // rows can leave out the statements. The stream order below must follow the addColumn()
        // order exactly, as QTest matches values to columns by position.
        const auto row = [](const char *name, const MatchSettings &loaded, const MatchSettings &wanted, Answer answer,
                            const QString &before = {}, const QString &after = {}, bool other = false) {
            QTest::newRow(name) << loaded << wanted << before << after << other << answer;
        };
        const MatchSettings all = settings();
        const auto S = [](const std::function<void(MatchSettings &)> &f) { return settings(f); };

        // Contains search: ASCII case folds, é/É do not; %, _ and \ are literal.
        row("contains abc", all, S(contains(QStringLiteral("abc"))), Answer::Subset);
        row("contains ABC", all, S(contains(QStringLiteral("ABC"))), Answer::Subset);
        row("contains É", all, S(contains(QStringLiteral("É"))), Answer::Subset);
        row("contains é", all, S(contains(QStringLiteral("é"))), Answer::Subset);
        row("contains %", all, S(contains(QStringLiteral("%"))), Answer::Subset);
        row("contains _", all, S(contains(QStringLiteral("_"))), Answer::Subset);
        row("contains backslash", all, S(contains(QStringLiteral("\\"))), Answer::Subset);
        // To SQLite's LIKE a text ends at its first NUL, so "hidden" is not found in the title
        // that contains it behind one. A plain byte search over the loaded text would find it and
        // serve a row too many.
        row("contains text behind a NUL", all, S(contains(QStringLiteral("hidden"))), Answer::Subset);
        // This num_iid was bound as an integer and the other shop1 rows have texts; LIKE compares
        // its operands as text, so 1001 is found as "1001". The next row does the same for sku_id
        // 2002.
        row("contains an integer num_iid", all, S(contains(QStringLiteral("1001"))), Answer::Subset);
        row("contains an integer sku_id", all, S(contains(QStringLiteral("2002"))), Answer::Subset);
        row("contains nothing found", all, S(contains(QStringLiteral("qqq"))), Answer::Subset);
        // The pattern ends at its NUL as well: "%a", NUL, "zz%" works as "%a" and finds texts that
        // end in a, not texts that contain one.
        row("contains a NUL keyword", all, S(contains(QString::fromUtf8("a\0zz", 4))), Answer::Subset);
        row("contains red (color)", all, S(contains(QStringLiteral("RED"))), Answer::Subset);
        // Field search: the user's pattern, "%" and "_" wildcards, no escape.
        row("field title prefix", all, S(field(SearchField::Title, QStringLiteral("shirt%"))), Answer::Subset);
        // "_" stands for one character, not one byte, and the é must match both its normal form in
        // "café CAFÉ" and the overlong form in the title of I1.
        row("field title one char", all, S(field(SearchField::Title, QStringLiteral("_afé%"))), Answer::Subset);
        row("field title whole é", all, S(field(SearchField::Title, QStringLiteral("%É"))), Answer::Subset);
        row("field outer_id _", all, S(field(SearchField::OuterId, QStringLiteral("C_1"))), Answer::Subset);
        // Without an escape character the backslash is an ordinary one, so the pattern "D1\S"
        // matches the stored "D1\S". Read as an escape it would ask for "D1S" and find nothing.
        row("field outer_id backslash literal", all, S(field(SearchField::SkuOuterId, QStringLiteral("D1\\S"))),
            Answer::Subset);
        row("field num_iid", all, S(field(SearchField::NumIid, QStringLiteral("100%"))), Answer::Subset);
        row("field title %", all, S(field(SearchField::Title, QStringLiteral("%"))), Answer::Subset);
        // The counterpart of "hidden" above: the title counts as just "nul" for LIKE, so a pattern
        // without wildcards matches it as a whole.
        row("field title NUL", all, S(field(SearchField::Title, QStringLiteral("nul"))), Answer::Subset);
        row("field oldcode exact", all, S(field(SearchField::OldCode, QStringLiteral("HH1"))), Answer::Subset);
        // An empty pattern matches an empty text but not NULL. It can be answered here because the
        // one shop1 row with an empty color, B1, has equal quantities and is not in the load.
        // Compare "field empty pattern, empty oldcode" below, where an empty value is loaded and
        // the answer is Fresh.
        row("field color empty, none empty", S(filter(DisplayFilter::StockDiffers)),
            S(filter(DisplayFilter::StockDiffers, field(SearchField::Color, QString()))), Answer::Subset);
        // The quantity filters from "显示所有" in full mode.
        row("differs", all, S(filter(DisplayFilter::StockDiffers)), Answer::Subset);
        row("equal", all, S(filter(DisplayFilter::StockEqual)), Answer::Subset);
        row("differs with keyword", S(contains(QStringLiteral("abc"))),
            S(filter(DisplayFilter::StockDiffers, contains(QStringLiteral("abc")))), Answer::Subset);
        row("keyword within differs", S(filter(DisplayFilter::StockDiffers)),
            S(filter(DisplayFilter::StockDiffers, contains(QStringLiteral("r")))), Answer::Subset);
        row("keyword within price above", S(filter(DisplayFilter::SourcePriceAbove)),
            S(filter(DisplayFilter::SourcePriceAbove, contains(QStringLiteral("a")))), Answer::Subset);
        row("formula differs", S(doubled()), S(doubled(filter(DisplayFilter::StockDiffers))), Answer::Subset);
        row("formula keyword", S(doubled()), S(doubled(contains(QStringLiteral("E")))), Answer::Subset);
        row("unique keys keyword", S([](MatchSettings &s) { s.uniqueKeysOnly = true; }), S([](MatchSettings &s) {
                s.uniqueKeysOnly = true;
                s.keyword = QStringLiteral("R");
            }),
            Answer::Subset);
        row("price list keyword", S(filter(DisplayFilter::PriceList)),
            S(filter(DisplayFilter::PriceList, contains(QStringLiteral("a")))), Answer::Subset);
        row("stock list keyword", S(filter(DisplayFilter::StockList)),
            S(filter(DisplayFilter::StockList, contains(QStringLiteral("e")))), Answer::Subset);
        row("not in stock list keyword", S(filter(DisplayFilter::NotInStockList)),
            S(filter(DisplayFilter::NotInStockList, contains(QStringLiteral("a")))), Answer::Subset);
        row("increment keyword", S(increment()), S(increment(contains(QStringLiteral("a")))), Answer::Subset);
        // Whole, not Subset: in increment mode this price filter leaves the query's rows as they
        // are, so the load is already the result. With a keyword added, as in the next row, it
        // becomes a part of the load again.
        row("increment price filter adds nothing", S(increment()),
            S(increment(filter(DisplayFilter::SourcePriceAbove))), Answer::Whole);
        row("increment price filter keyword", S(increment()),
            S(increment(filter(DisplayFilter::SourcePriceBelow, contains(QStringLiteral("a"))))), Answer::Subset);
        // shop3 has one NULL and one empty quantity. The same load with the equal filter is
        // expected to be Fresh, further down: in SQL a comparison with NULL is not true, whatever
        // an empty cell looks like.
        row("differs with NULL and empty quantities", S([](MatchSettings &s) { s.account = QStringLiteral("shop3"); }),
            S([](MatchSettings &s) {
                s.account = QStringLiteral("shop3");
                s.filter = DisplayFilter::StockDiffers;
            }),
            Answer::Subset);
        row("NULL title, contains", S([](MatchSettings &s) { s.account = QStringLiteral("shop3"); }),
            S([](MatchSettings &s) {
                s.account = QStringLiteral("shop3");
                s.keyword = QStringLiteral("a");
            }),
            Answer::Subset);
        // "Shirt ABC" is in both shops with the same key, so the served part has to keep rows of
        // both accounts in the query's order.
        row("two accounts", S([](MatchSettings &s) { s.account = QStringLiteral("shop1,shop2"); }),
            S([](MatchSettings &s) {
                s.account = QStringLiteral("shop1,shop2");
                s.keyword = QStringLiteral("shirt");
            }),
            Answer::Subset);
        // A keyword made longer: found among the rows the shorter one found.
        row("keyword longer", S(contains(QStringLiteral("ab"))), S(contains(QStringLiteral("abc xl"))), Answer::Subset);
        row("keyword longer, é", S(contains(QStringLiteral("é"))), S(contains(QStringLiteral("fé"))), Answer::Subset);
        // The keywords are compared as typed, before escaping: "0% o" contains "%" as a plain
        // character, and the row wanted is the one titled "50% off_now".
        row("keyword longer, %", S(contains(QStringLiteral("%"))), S(contains(QStringLiteral("0% o"))), Answer::Subset);
        row("keyword longer within differs", S(filter(DisplayFilter::StockDiffers, contains(QStringLiteral("r")))),
            S(filter(DisplayFilter::StockDiffers, contains(QStringLiteral("re")))), Answer::Subset);
        // Back from a part of the load, below: the load, in the query's
        // order with its marks. What shows, asked again, is read afresh.
        row("same (refresh)", all, all, Answer::Fresh);
        row("same keyword again", S(contains(QStringLiteral("abc"))), S(contains(QStringLiteral("abc"))),
            Answer::Fresh);
        row("same filter again", S(filter(DisplayFilter::StockDiffers)), S(filter(DisplayFilter::StockDiffers)),
            Answer::Fresh);

        // Not served: what the loaded texts cannot tell, or another query.
        row("price above compares numbers", all, S(filter(DisplayFilter::SourcePriceAbove)), Answer::Fresh);
        row("price below compares numbers", all, S(filter(DisplayFilter::SourcePriceBelow)), Answer::Fresh);
        row("increment differs compares bcheck", S(increment()), S(increment(filter(DisplayFilter::StockDiffers))),
            Answer::Fresh);
        row("increment equal compares bcheck", S(increment()), S(increment(filter(DisplayFilter::StockEqual))),
            Answer::Fresh);
        // A load under one filter does not have the rows of another: those with equal quantities
        // were left out, so neither this query nor the unfiltered list after it can be put
        // together from what is held.
        row("differs to equal", S(filter(DisplayFilter::StockDiffers)), S(filter(DisplayFilter::StockEqual)),
            Answer::Fresh);
        row("differs to all", S(filter(DisplayFilter::StockDiffers)), all, Answer::Fresh);
        row("all to price list", all, S(filter(DisplayFilter::PriceList)), Answer::Fresh);
        row("other account", all, S([](MatchSettings &s) { s.account = QStringLiteral("shop2"); }), Answer::Fresh);
        row("other key mode", all, S([](MatchSettings &s) { s.keyMode = KeyMode::OuterId; }), Answer::Fresh);
        row("other stock mode", all, S(increment()), Answer::Fresh);
        row("other formula", all, S(doubled()), Answer::Fresh);
        // "2" and "2.0" are the same number, yet the answer is Fresh: the formula texts differ,
        // and equality of results is not assumed from their values.
        row("other formula text", S(doubled()),
            S(doubled([](MatchSettings &s) { s.formula.quantity.multiplierText = QStringLiteral("2.0"); })),
            Answer::Fresh);
        row("unique keys option", all, S([](MatchSettings &s) { s.uniqueKeysOnly = true; }), Answer::Fresh);
        row("key check option", all, S([](MatchSettings &s) { s.ignoreKeyCheck = true; }), Answer::Fresh);
        row("keyword removed", S(contains(QStringLiteral("abc"))), all, Answer::Fresh);
        // LIKE folds ASCII case, so the rows for "ABC" do lie within those for "ab". Still Fresh
        // is expected, as "ABC" does not contain "ab" letter for letter.
        row("keyword other case", S(contains(QStringLiteral("ab"))), S(contains(QStringLiteral("ABC"))), Answer::Fresh);
        row("keyword to field pattern", S(contains(QStringLiteral("a"))),
            S(field(SearchField::Title, QStringLiteral("%a%"))), Answer::Fresh);
        row("contains to field", S(contains(QStringLiteral("abc"))),
            S(field(SearchField::Title, QStringLiteral("abc"))), Answer::Fresh);
        // The row with outer_id "a2" has an empty oldcode. An empty pattern matches an empty value
        // and not a NULL, and that difference cannot be read from an empty loaded text.
        row("field empty pattern, empty oldcode", all, S(field(SearchField::OldCode, QString())), Answer::Fresh);
        // Even "%" does not match NULL, while it matches the empty text. shop3 has a NULL title,
        // so the query is run; with shop1, where no title is empty, the same pattern is served in
        // "field title %".
        row("field % on NULL titles", S([](MatchSettings &s) { s.account = QStringLiteral("shop3"); }),
            S([](MatchSettings &s) {
                s.account = QStringLiteral("shop3");
                s.searchInField = true;
                s.searchField = SearchField::Title;
                s.keyword = QStringLiteral("%");
            }),
            Answer::Fresh);
        row("equal with NULL quantity", S([](MatchSettings &s) { s.account = QStringLiteral("shop3"); }),
            S([](MatchSettings &s) {
                s.account = QStringLiteral("shop3");
                s.filter = DisplayFilter::StockEqual;
            }),
            Answer::Fresh);
        // SQLite's default limit for a LIKE pattern is 50000 bytes. The keyword alone just fits,
        // but the "%" on either side makes it 50002, and SQLite then reports an error instead of a
        // result.
        row("pattern over SQLite's limit", all, S(contains(QString(50000, QLatin1Char('a')))), Answer::Fresh);
        row("case-sensitive LIKE", all, S(contains(QStringLiteral("abc"))), Answer::Fresh,
            QStringLiteral("pragma case_sensitive_like = 1"));
        // G1 is loaded with the title "Zero". After the update a fresh query finds it for "abc",
        // while the loaded rows would leave it out.
        row("data changed", all, S(contains(QStringLiteral("abc"))), Answer::Fresh, QString(),
            QStringLiteral("update TB_Object set title = 'abc' where outer_id = 'G1'"));
        // G1's source quantity goes from 0 to 4 against a target of 3. It differs before and
        // after, so the set of rows is the same, but the loaded row would show an outdated number.
        row("data changed, filter", all, S(filter(DisplayFilter::StockDiffers)), Answer::Fresh, QString(),
            QStringLiteral("update TB_Source set num = 4 where outer_id = 'G1'"));
        row("row deleted", all, S(contains(QStringLiteral("a"))), Answer::Fresh, QString(),
            QStringLiteral("delete from TB_Object where outer_id = 'A1'"));
        // The same kind of change, committed through a second connection. The fixture's own
        // connection wrote nothing, so the generation has to notice commits made elsewhere too.
        row("other connection commits", all, S(contains(QStringLiteral("abc"))), Answer::Fresh, QString(),
            QStringLiteral("update TB_Source set num = 4 where outer_id = 'G1'"), true);
        // An index changes no row, but the order in which SQLite returns rows can depend on the
        // indexes there are, and the served order must be the query's.
        row("schema changed", all, S(contains(QStringLiteral("abc"))), Answer::Fresh, QString(),
            QStringLiteral("create index IX_Test on TB_Object (title)"));
    }

    // The path for each data row: dump the fresh results, remember the load, change the data if
    // the row says so, disturb the shown list, ask for an answer, and if one is served compare it,
    // then go back to the load and compare again.
    void servedEqualsFreshQuery()
    {
        QFETCH(MatchSettings, loaded);
        QFETCH(MatchSettings, wanted);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, otherConnection);
        QFETCH(Answer, answer);

        Fixture f;
        if (!before.isEmpty())
            f.db->exec(before);
        // What fresh reloads show, before anything is remembered.
        const QStringList wantedRows = answer == Answer::Fresh ? QStringList() : dump(f.fresh(wanted));
        const QStringList loadedRows = dump(f.fresh(loaded));
        // The same load is run a second time and compared with the first, which shows that a
        // reload is repeatable; otherwise a later mismatch could not be blamed on the cache. The
        // dump is kept because the rows themselves are reordered and moved away below.
        MatchedRows shown = f.fresh(loaded);
        QCOMPARE(dump(shown), loadedRows);
        // With an empty load every comparison after this would hold without having tested
        // anything.
        QVERIFY(shown.rowCount() > 0);

        LoadedRows cache;
        cache.remember(*f.db, loaded, f.generation(), shown.rowCount());
        if (!after.isEmpty()) {
            if (otherConnection)
                Database::open(f.db->path())->exec(after);
            else
                f.db->exec(after);
        }
        // This comes after remember(), so the cache has to restore the query's order and marks by
        // itself. The dumps compare both, so rows passed on in the user's order would fail.
        sortAndTick(shown);
        QCOMPARE(cache.answer(wanted, f.generation(), shown), answer);
        if (answer == Answer::Fresh)
            return;

        // serve() takes over the shown rows and shown is not used again. It is called only once
        // answer() has said the query can be served.
        MatchedRows served = cache.serve(wanted, std::move(shown));
        QCOMPARE(dump(served), wantedRows);
        // Rows are kept aside just when some are hidden. A Subset may still contain the whole
        // load: "field title %" drops no row, so nothing is aside then, as with Whole.
        QCOMPARE(cache.keepsRowsAside(), served.rowCount() < loadedRows.size());

        // Back to the load's own settings: the whole load again, in the
        // query's order with its marks, however the subset was handled.
        sortAndTick(served);
        // The load's own settings answer Whole here but Fresh in "same (refresh)". The difference
        // is what shows: here the wanted query was served in between, so this is a way back and
        // not a repeat of the current query.
        QCOMPARE(cache.answer(loaded, f.generation(), served), Answer::Whole);
        const MatchedRows again = cache.serve(loaded, std::move(served));
        QCOMPARE(dump(again), loadedRows);
        QVERIFY(!cache.keepsRowsAside());
    }

    // Every step is answered from the one load remembered at the start. The step after "shirt abc
    // xl" needs rows which that step had hidden, so filtering the shown rows alone could not
    // produce it.
    void subsetAfterSubsetComesFromTheLoad()
    {
        // Large and small parts in turn (the hidden rows or the whole load
        // kept aside), each as a fresh query shows it.
        Fixture f;
        const QList<MatchSettings> steps = {settings(contains(QStringLiteral("red"))),
                                            settings(contains(QStringLiteral("shirt abc xl"))),
                                            settings(filter(DisplayFilter::StockDiffers)),
                                            settings(contains(QStringLiteral("e"))),
                                            settings(filter(DisplayFilter::StockEqual, contains(QStringLiteral("e")))),
                                            settings()};
        QList<QStringList> expected;
        // All expected dumps are taken before remember(), so no reload runs between the load and
        // the answers drawn from it.
        for (const MatchSettings &step : steps)
            expected << dump(f.fresh(step));
        MatchedRows shown = f.fresh(settings());
        LoadedRows cache;
        cache.remember(*f.db, settings(), f.generation(), shown.rowCount());
        for (int i = 0; i < steps.size(); ++i) {
            sortAndTick(shown);
            // Whether a step counts as Subset or Whole is left open; the last one returns to the
            // plain list. If a step were Fresh, serve() would have nothing to work from, so the
            // check precedes it.
            QVERIFY(cache.answer(steps[i], f.generation(), shown) != Answer::Fresh);
            shown = cache.serve(steps[i], std::move(shown));
            QCOMPARE(dump(shown), expected[i]);
        }
        // The last step asks for the load's own settings, after which no row may be left hidden.
        QVERIFY(!cache.keepsRowsAside());
    }

    // The cases in turn: a cache that remembers nothing, a generation other than the remembered
    // one, a list with fewer rows than the load, and a cache emptied by forget(). In each the
    // answer is Fresh, so the caller runs the query.
    void nothingServedWithoutALoad()
    {
        Fixture f;
        LoadedRows cache;
        MatchedRows rows = f.fresh(settings());
        QCOMPARE(cache.answer(settings(), f.generation(), rows), Answer::Fresh);
        cache.remember(*f.db, settings(), f.generation(), rows.rowCount());
        QCOMPARE(cache.answer(settings(), CurrentGeneration(*f.db, 1), rows), Answer::Fresh); // a text written
        MatchedRows fewer = f.fresh(settings(contains(QStringLiteral("abc"))));
        QCOMPARE(cache.answer(settings(), f.generation(), fewer), Answer::Fresh); // the list holds something else
        cache.forget();
        QCOMPARE(cache.answer(settings(), f.generation(), rows), Answer::Fresh);
    }

    // Every text is tried with every pattern, with and without the escape: 22 × 29 × 2 = 1276 data
    // rows.
    void likeAsSQLite_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<bool>("escape");
        const auto row = [](const QByteArray &t, const QByteArray &p, bool e) {
            // Names are built from hex, since the raw bytes include NULs, which would cut a name
            // short and make names collide, and malformed UTF-8.
            QTest::addRow("%s like %s%s", t.toHex().constData(), p.toHex().constData(), e ? " escape" : "")
                << t << p << e;
        };
        // Entries with a NUL give their length, or the constructor would stop at it. The lone lead
        // byte followed by "a" is written as two literals because "\xC3a" would be read as one
        // longer hex escape.
        const QList<QByteArray> texts = {"",
                                         "a",
                                         "A",
                                         "abc",
                                         "xAbCx",
                                         "\xC3\xA9",
                                         "\xC3\x89",
                                         "caf\xC3\xA9",
                                         "50%",
                                         "a_b",
                                         "a\\b",
                                         QByteArray("ab\0cd", 5),
                                         QByteArray("\0a", 2),
                                         "\xC3",
                                         "\xC3"
                                         "a",
                                         "\x80\x80",
                                         "\xE4\xB8\xAD\xE6\x96\x87",
                                         "\xED\xA0\x80",
                                         "\xF0\x9F\x98\x80x",
                                         "\xC0\x80",
                                         "[a]",
                                         "%_\\"};
        // Some entries pair up: "ab", NUL, "zz" has to behave like "ab", and "%", NUL like "%".
        // Those that end in a backslash are ordinary patterns without the escape, and end in an
        // unfinished escape with it. "[a]" is literal, since brackets are special to GLOB and not
        // to LIKE.
        const QList<QByteArray> patterns = {"",
                                            "%",
                                            "_",
                                            "a",
                                            "A%",
                                            "%b%",
                                            "%B_",
                                            "_\xC3\xA9",
                                            "%\xC3\x89",
                                            "%\\%%",
                                            "%\\_%",
                                            "%\\\\%",
                                            "a\\b",
                                            "a\\",
                                            "%\\",
                                            "__",
                                            "%%_%",
                                            "ab",
                                            QByteArray("ab\0zz", 5),
                                            QByteArray("%\0", 2),
                                            "\xC3",
                                            "%\xC3%",
                                            "%\x80%",
                                            "_\x80",
                                            "\xE4\xB8\xAD%",
                                            "%\xEF\xBF\xBD%",
                                            "_x",
                                            "[a]",
                                            "%_\\"};
        for (const QByteArray &t : texts)
            for (const QByteArray &p : patterns)
                for (bool e : {false, true})
                    row(t, p, e);
    }

    // SQLite itself gives the expected value, so no result is written down by hand. An in-memory
    // database is enough, as both operands are bound parameters and no table is read.
    void likeAsSQLite()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, pattern);
        QFETCH(bool, escape);
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, escape ? "select ? like ? escape '\\'" : "select ? like ?", -1, &st, nullptr),
                 SQLITE_OK);
        // Passing the length lets bytes behind a NUL reach SQLite, which then decides by itself
        // where the text ends. SQLITE_TRANSIENT makes it take its own copy.
        sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        // The result is read before the statement is finalized, and both handles are released
        // before the comparison, because a failing QCOMPARE returns from the function at once.
        const bool sqlite = sqlite3_column_int(st, 0) != 0;
        sqlite3_finalize(st);
        sqlite3_close(db);
        // An escape character of 0 means none, matching the statement without an ESCAPE clause.
        QCOMPARE(LikeMatcher(pattern, escape ? U'\\' : 0).matches(text), sqlite);
    }

    void likeAsSQLiteOnRandomTexts()
    {
        // Short texts and patterns over the characters that matter, many
        // more combinations than a table lists.
        // Characters, LIKE's own, and malformed or unusual UTF-8: a lone
        // lead or continuation byte, an overlong é, a surrogate, U+FFFD, a
        // non-character, a lead with too few and too many continuations,
        // four bytes in and beyond range.
        static const QByteArray pieces[] = {"a",
                                            "A",
                                            "b",
                                            "%",
                                            "_",
                                            "\\",
                                            "\xC3\xA9",
                                            "\xC3\x89",
                                            QByteArray("\0", 1),
                                            "\xC3",
                                            "\x80",
                                            "\xE0\x83\xA9",
                                            "\xED\xA0\x80",
                                            "\xEF\xBF\xBD",
                                            "\xEF\xBF\xBE",
                                            "\xE7\xBB",
                                            "\xE7\xBB\x87",
                                            "\xE7\xBB\x87\x80",
                                            "\xF0\x9F\x98\x80",
                                            "\xF4\x90\x80\x80"};
        // A fixed seed gives the same sequence in every run, so a reported mismatch can be
        // reproduced.
        QRandomGenerator random(12);
        // Joins 0 to 5 pieces. Neighbours can combine into sequences not in the list: a lone lead
        // byte followed by a lone continuation byte, for example, is read as one character.
        const auto make = [&] {
            QByteArray s;
            const int n = random.bounded(6);
            for (int i = 0; i < n; ++i)
                s += pieces[random.bounded(int(std::size(pieces)))];
            return s;
        };
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        sqlite3_stmt *plain = nullptr;
        sqlite3_stmt *escaped = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "select ? like ?", -1, &plain, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_prepare_v2(db, "select ? like ? escape '\\'", -1, &escaped, nullptr), SQLITE_OK);
        int mismatches = 0;
        QString first;
        for (int i = 0; i < 40000; ++i) {
            const QByteArray text = make();
            // Half of them in the form a contains search binds: "%literal%".
            QByteArray literal = make();
            // The backslash has to be doubled first. Done last, it would also double the
            // backslashes just put before "%" and "_". For "a%" the result is "a\%", and the
            // pattern below becomes "%a\%%".
            literal.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_");
            // Even turns use the contains form, odd turns a raw pattern with wildcards and
            // backslashes wherever they fall. Both go through both statements, so the escaped form
            // is also tried where a backslash is an ordinary character.
            const QByteArray pattern = i % 2 ? make() : "%" + literal + "%";
            for (sqlite3_stmt *st : {plain, escaped}) {
                // A statement that has been stepped must be reset before new values can be bound.
                // This also clears the state left by a step that ended in an error on the previous
                // turn.
                sqlite3_reset(st);
                sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
                if (sqlite3_step(st) != SQLITE_ROW)
                    continue; // an ESCAPE at the pattern's end is an error, never a match
                const bool sqlite = sqlite3_column_int(st, 0) != 0;
                // The increment is evaluated just for a mismatch, so mismatches counts them all
                // while first keeps the earliest pair. Failing at the end instead of here lets the
                // handles below be released first.
                if (LikeMatcher(pattern, st == escaped ? U'\\' : 0).matches(text) != sqlite && mismatches++ == 0)
                    first = QString::fromLatin1(text.toHex() + " like " + pattern.toHex());
            }
        }
        sqlite3_finalize(plain);
        sqlite3_finalize(escaped);
        sqlite3_close(db);
        // The message shows the first mismatch as hex, since the bytes may not be printable, but
        // not which of the two statements it came from.
        QVERIFY2(mismatches == 0, qPrintable(first));
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same file, where the definition is visible.
YQ_REGISTER_TEST(TestLoadedRows)
#include "tst_loadedrows.moc"
