// The packed row store under the big lists (cells of every length kept
// whole through replacements, removals, reorders and copies), the matched
// list's rows on it, and the ranked sort order (the same order a stable sort
// by the list's comparison gives).

#include "matching/ListSort.h"
#include "matching/MatchedRows.h"
#include "matching/PackedTexts.h"
#include "store/Database.h"

#include <QRandomGenerator>
#include <QTest>

#include "TestMain.h"

#include <algorithm>
#include <numeric>
#include <random>

using namespace yq;

namespace {

QByteArray Filled(int length, char ch = 'x')
{
    return QByteArray(length, ch);
}

// A MatchedRows filled from a table whose columns are the list's columns,
// then is_fenxiao and bcheck.
struct MatchedTable {
    std::unique_ptr<Database> db = Database::openMemory();
    MatchedTable()
    {
        QStringList columns;
        for (int c = 0; c < MatchedRows::ColumnCount + 2; ++c)
            columns << QStringLiteral("c%1").arg(c);
        db->exec(QStringLiteral("create table m (%1)").arg(columns.join(QLatin1Char(','))));
    }
    // cells: the texts by column; quantity, new quantity and the prices as numbers.
    void add(QList<QByteArray> cells, qint64 uniqid, int quantity, int newQuantity, bool image = false,
             bool pending = false)
    {
        cells.resize(MatchedRows::ColumnCount);
        QString marks;
        for (int c = 0; c < MatchedRows::ColumnCount + 2; ++c)
            marks += c == 0 ? QStringLiteral("?") : QStringLiteral(",?");
        Statement st = db->prepare(QStringLiteral("insert into m values (%1)").arg(marks));
        for (int c = 0; c < MatchedRows::ColumnCount; ++c) {
            switch (c) {
            case MatchedRows::Quantity: st.bind(c + 1, qint64(quantity)); break;
            case MatchedRows::NewQuantity: st.bind(c + 1, qint64(newQuantity)); break;
            case MatchedRows::Price:
            case MatchedRows::NewPrice: st.bind(c + 1, 12.5); break;
            case MatchedRows::Uniqid: st.bind(c + 1, uniqid); break;
            default: st.bind(c + 1, QString::fromUtf8(cells[c])); break;
            }
        }
        st.bind(MatchedRows::ColumnCount + 1, qint64(image ? 1 : 0));
        st.bind(MatchedRows::ColumnCount + 2, qint64(pending ? 1 : 0));
        st.exec();
    }
    MatchedRows read()
    {
        MatchedRows rows;
        Statement st = db->prepare(QStringLiteral("select * from m order by rowid"));
        rows.appendFrom(st.handle(), MatchedRows::CheckedWhen::QuantityDiffers);
        return rows;
    }
};

std::vector<int> StableOrder(const ColumnSortKeys &keys, bool descending)
{
    std::vector<int> order(keys.rowCount());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return descending ? keys.compare(size_t(b), size_t(a)) < 0 : keys.compare(size_t(a), size_t(b)) < 0;
    });
    return order;
}

} // namespace

class TestRowStores : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Cells of every length around the one-byte limit come back whole, from
    // the row, a copy of it and after each cell is replaced.
    void packedCellsRoundTrip_data()
    {
        QTest::addColumn<QList<QByteArray>>("cells");
        QTest::newRow("all empty") << QList<QByteArray>{{}, {}, {}};
        QTest::newRow("short") << QList<QByteArray>{"a", "宝贝", "12.5"};
        QTest::newRow("one-byte limit") << QList<QByteArray>{Filled(254), Filled(255, 'y'), Filled(256, 'z')};
        QTest::newRow("long in the middle") << QList<QByteArray>{"A", Filled(70000, 'q'), "B"};
        QTest::newRow("longer than a chunk") << QList<QByteArray>{Filled(2 << 20, 'r'), {}, "end"};
    }

    void packedCellsRoundTrip()
    {
        QFETCH(QList<QByteArray>, cells);
        PackedTexts texts(3);
        const QByteArrayView before[3] = {"x", Filled(300), {}};
        const PackedTexts::Place other = texts.append(before);
        std::vector<QByteArrayView> views(cells.begin(), cells.end());
        PackedTexts::Place place = texts.append(views.data());
        const auto expect = [&](const PackedTexts &store, PackedTexts::Place at, const QList<QByteArray> &want) {
            for (int c = 0; c < 3; ++c)
                QCOMPARE(store.cell(at, c), QByteArrayView(want[c]));
        };
        expect(texts, place, cells);
        PackedTexts copy(3);
        expect(copy, copy.appendCopy(texts, place), cells);
        // Each cell replaced by a text of the same length, a short one and a
        // long one; the other cells and the other row stay as they were.
        for (int c = 0; c < 3; ++c) {
            for (const QByteArray &text : {Filled(int(cells[c].size()), 'S'), QByteArray("n"), Filled(400, 'L')}) {
                place = texts.replace(place, c, text);
                cells[c] = text;
                expect(texts, place, cells);
            }
        }
        for (int c = 0; c < 3; ++c)
            QCOMPARE(texts.cell(other, c), before[c]);
        // The deep copy of the store holds the same rows.
        const PackedTexts duplicate(texts);
        expect(duplicate, place, cells);
    }

    // Rows of several chunks (one longer than a chunk), some rewritten at the
    // end, come in the order they lie whatever order their places are in.
    void storageOrderFollowsThePlaces()
    {
        PackedTexts texts(2);
        std::vector<PackedTexts::Place> places;
        QRandomGenerator random(7);
        for (int i = 0; i < 4000; ++i) {
            const QByteArray cell = Filled(i == 1500 ? 3 << 20 : int(random.bounded(1200)));
            const QByteArrayView cells[2] = {cell, "x"};
            places.push_back(texts.append(cells));
        }
        for (size_t i = 0; i < places.size(); i += 7)
            places[i] = texts.replace(places[i], 1, "longer");
        const auto before = [](const PackedTexts::Place &x, const PackedTexts::Place &y) {
            return x.chunk != y.chunk ? x.chunk < y.chunk : x.start < y.start;
        };
        for (const bool shuffled : {false, true}) {
            if (shuffled)
                std::shuffle(places.begin(), places.end(), std::mt19937(11));
            else
                std::sort(places.begin(), places.end(), before);
            const std::vector<quint32> order = PackedTexts::storageOrder(places);
            QCOMPARE(order.size(), places.size());
            for (size_t i = 1; i < order.size(); ++i)
                QVERIFY(before(places[order[i - 1]], places[order[i]]));
        }
        QVERIFY(PackedTexts::storageOrder({}).empty());
    }

    // The matched list's rows keep texts, flags, identity and the index they
    // were read at through changes and copies.
    void matchedRowsKeepEverything()
    {
        MatchedTable table;
        table.add({"shop1", Filled(600, 't'), "A"}, 11, 5, 8, true);
        table.add({"shop1", "宝贝", "B"}, 12, 3, 3, false, true);
        table.add({"shop2", "宝贝", "C", Filled(255, 'c')}, 13, 1, 2);
        MatchedRows rows = table.read();
        QCOMPARE(rows.rowCount(), 3);
        QCOMPARE(rows.utf8(0, MatchedRows::Title), QByteArrayView(Filled(600, 't')));
        QCOMPARE(rows.text(0, MatchedRows::Quantity), QStringLiteral("5"));
        QCOMPARE(rows.text(0, MatchedRows::Price), QStringLiteral("12.5"));
        QCOMPARE(rows.text(2, MatchedRows::Uniqid), QStringLiteral("13"));
        QCOMPARE(rows.utf8(2, MatchedRows::Color), QByteArrayView(Filled(255, 'c')));
        QVERIFY(rows.isChecked(0) && !rows.isChecked(1) && rows.isChecked(2));

        rows.setText(0, MatchedRows::Quantity, QStringLiteral("8")); // same length: in place
        QVERIFY(!rows.quantityDiffers(0));
        rows.setText(1, MatchedRows::Quantity, QStringLiteral("30")); // written anew
        QVERIFY(rows.quantityDiffers(1));
        QCOMPARE(rows.text(1, MatchedRows::OuterId), QStringLiteral("B"));
        rows.setText(2, MatchedRows::Uniqid, QStringLiteral("99"));
        QCOMPARE(rows.uniqid(2), qint64(99));

        rows.reorder({2, 0, 1});
        QCOMPARE(rows.text(0, MatchedRows::OuterId), QStringLiteral("C"));
        QCOMPARE(rows.ordinal(0), 2u);
        QCOMPARE(rows.utf8(1, MatchedRows::Title), QByteArrayView(Filled(600, 't')));
        QCOMPARE(rows.imageIndex(1), 1);
        QVERIFY(rows.pendingMark(2));
        QCOMPARE(rows.text(2, MatchedRows::Quantity), QStringLiteral("30"));

        MatchedRows copy;
        copy.appendCopy(rows, 2, true);
        copy.appendCopy(rows, 0, false);
        rows.clear(); // the copies hold their own texts
        QCOMPARE(copy.rowCount(), 2);
        QCOMPARE(copy.text(0, MatchedRows::OuterId), QStringLiteral("B"));
        QCOMPARE(copy.text(0, MatchedRows::Quantity), QStringLiteral("30"));
        QVERIFY(copy.isChecked(0) && copy.quantityDiffers(0) && copy.pendingMark(0));
        QCOMPARE(copy.ordinal(0), 1u);
        QCOMPARE(copy.uniqid(1), qint64(99));
        QCOMPARE(copy.utf8(1, MatchedRows::Color), QByteArrayView(Filled(255, 'c')));
        QVERIFY(!copy.isChecked(1) && copy.quantityDiffers(1));
        QCOMPARE(copy.firstChecked(), 0);

        copy.removeRows({0});
        QCOMPARE(copy.rowCount(), 1);
        QCOMPARE(copy.ordinal(0), 2u);
        QCOMPARE(copy.text(0, MatchedRows::Owner), QStringLiteral("shop2"));
    }

    // Removing most rows and rewriting others gives their bytes back; what
    // stays keeps its texts.
    void matchedRowsGiveBackUnusedBytes()
    {
        MatchedTable table;
        for (int i = 0; i < 3000; ++i)
            table.add({"shop1", QByteArray::number(i).repeated(500), QByteArray::number(i)}, i, 5, 8);
        MatchedRows rows = table.read();
        const qint64 held = rows.heldBytes();
        QList<int> gone;
        for (int row = 0; row < 2900; ++row)
            gone << row;
        rows.removeRows(gone);
        for (int row = 0; row < 100; ++row)
            rows.setText(row, MatchedRows::Quantity, QStringLiteral("10"));
        QVERIFY2(rows.heldBytes() < held / 2, qPrintable(QString::number(rows.heldBytes())));
        QCOMPARE(rows.rowCount(), 100);
        for (const int row : {0, 99}) {
            QCOMPARE(rows.utf8(row, MatchedRows::Title), QByteArray::number(row + 2900).repeated(500));
            QCOMPARE(rows.text(row, MatchedRows::OuterId), QString::number(row + 2900));
            QCOMPARE(rows.text(row, MatchedRows::Quantity), QStringLiteral("10"));
            QCOMPARE(rows.ordinal(row), quint32(row + 2900));
        }
    }

    // Every character of the first plane (and a few past it) sorts as the
    // rules compare the texts: the fold table agrees with QString's folding.
    void everyCharacterSortsAsTheTextsCompare()
    {
        QStringList texts;
        for (char32_t ch = 0; ch < 0x10000; ++ch)
            if (!QChar::isSurrogate(ch))
                texts << QString(QChar(char16_t(ch)));
        for (const char32_t ch : {0x10400, 0x10428, 0x1F600, 0x10FFFF})
            texts << QString::fromUcs4(&ch, 1);
        const auto order = [&texts](bool folded) {
            std::vector<int> o(size_t(texts.size()));
            std::iota(o.begin(), o.end(), 0);
            std::stable_sort(o.begin(), o.end(), [&](int a, int b) {
                return folded ? texts[a].toCaseFolded() < texts[b].toCaseFolded()
                              : QString::compare(texts[a], texts[b], Qt::CaseInsensitive) < 0;
            });
            return o;
        };
        for (const bool folded : {true, false}) {
            ColumnSortKeys keys(folded ? ColumnSortKeys::TextRule::Folded : ColumnSortKeys::TextRule::CaseInsensitive,
                                size_t(texts.size()));
            for (const QString &text : texts)
                keys.append(text.toUtf8(), false);
            QCOMPARE(keys.rankedOrder(false), order(folded));
        }
    }

    // The ranked order equals a stable sort by the comparison wherever the
    // comparison orders the rows totally, under both rules and for the
    // caption column; where numbers mix with texts (or unordered numbers) it
    // does not, and the lists keep their merge sorts.
    void rankedOrderIsTheStableSort_data()
    {
        QTest::addColumn<QList<QByteArray>>("cells");
        QTest::addColumn<bool>("caption");
        QTest::addColumn<bool>("total");
        const QList<QByteArray> tricky = {
            "",
            QByteArray(1, '\0'),
            QByteArray("a\0", 2),
            QByteArray("a\0\0", 3),
            QByteArray("a\0\0\0b", 5),
            "a",
            "A",
            "ab",
            "abc",
            "ABC",
            "abcd",
            "abc\x01",
            "abcdef",
            "abcdeg",
            "abcdefg",
            "abcdefgh",
            "Straße",
            "STRASSE",
            "ß",
            "\xE1\xBA\x9E", // capital sharp s
            "\xE2\x84\xAA", // Kelvin sign
            "k",
            "\xC5\xBF", // long s
            "s",
            "é",
            "É",
            "\xF0\x90\x90\x80", // Deseret capital long I
            "\xF0\x90\x90\xA8", // its small letter
            "\xF0\x9F\x98\x80",
            "\xEF\xBF\xBD",
            "\xEE\x80\x80",
            "x\xF0\x9F\x98\x80y",
            "x\xEF\xBF\xBDy",
            "\xFF\xFE", // not UTF-8
            "宝贝",
            "宝贝A",
            "宝贝a",
            "宝贝名称",
            "春季新款宝贝名称 1",
            "春季新款宝贝名称 10",
            "春季新款宝贝名称 9",
            "春季新款宝贝名称 1",
        };
        // Each text several times in a scrambled order, so groups pass the
        // size sorted by comparison and runs of equal texts are split.
        QList<QByteArray> scrambled;
        for (int copy = 0; copy < 3; ++copy)
            for (qsizetype i = 0; i < tricky.size(); ++i)
                scrambled << tricky[(i * 7 + copy * 5) % tricky.size()];
        // Many texts of a small alphabet that share long starts.
        QRandomGenerator random(12);
        const QList<QByteArray> letters = {
            "a", "A", "b", QByteArray(1, '\0'), "é", "É", "ß", "s", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", "宝", "-"};
        QList<QByteArray> generated;
        for (int i = 0; i < 3000; ++i) {
            QByteArray text = i % 3 ? QByteArray("春季新款宝贝名称 ") : QByteArray();
            const int length = int(random.bounded(13));
            for (int k = 0; k < length; ++k)
                text += letters[random.bounded(int(letters.size()))];
            generated << text;
        }
        // In order already but for one pair (rows in order stay as they are).
        QList<QByteArray> nearlySorted = {"a", "A", "a", "b", "B", "c"};
        QList<QByteArray> swapped = nearlySorted;
        std::swap(swapped[3], swapped[5]);
        const QList<QByteArray> numbers = {"9", "10", "12.4", "12.5", "12.3", "13.5", "0", "007", "1.50", "9", "10"};
        const QList<QByteArray> unordered = {"2147483648", "52000000001", "2147483647.5", "99999999999"};
        for (const bool caption : {false, true}) {
            const char *c = caption ? "caption" : "column";
            QTest::addRow("tricky texts, %s", c) << scrambled << caption << true;
            QTest::addRow("generated texts, %s", c) << generated << caption << true;
            QTest::addRow("texts in order, %s", c) << nearlySorted << caption << true;
            QTest::addRow("texts in order but for a pair, %s", c) << swapped << caption << true;
            QTest::addRow("numbers, %s", c) << numbers << caption << true;
            QTest::addRow("unordered numbers, %s", c) << unordered << caption << true;
            QTest::addRow("numbers and unordered ones, %s", c) << numbers + unordered << caption << caption;
            QTest::addRow("numbers and texts, %s", c) << numbers + tricky << caption << caption;
        }
        QTest::newRow("no rows") << QList<QByteArray>{} << false << true;
    }

    void rankedOrderIsTheStableSort()
    {
        QFETCH(QList<QByteArray>, cells);
        QFETCH(bool, caption);
        QFETCH(bool, total);
        for (const auto rule : {ColumnSortKeys::TextRule::Folded, ColumnSortKeys::TextRule::CaseInsensitive}) {
            ColumnSortKeys keys(rule, size_t(cells.size()));
            for (const QByteArray &cell : cells)
                keys.append(cell, !caption);
            QCOMPARE(keys.ordersTotally(), total);
            if (!total)
                continue;
            QCOMPARE(keys.rankedOrder(false), StableOrder(keys, false));
            QCOMPARE(keys.rankedOrder(true), StableOrder(keys, true));
        }
        // The cells given row by row in another order (the order they lie
        // in memory) compare and sort the same.
        std::vector<size_t> rows(size_t(cells.size()));
        std::iota(rows.begin(), rows.end(), size_t(0));
        std::shuffle(rows.begin(), rows.end(), std::mt19937(5));
        for (const auto rule : {ColumnSortKeys::TextRule::Folded, ColumnSortKeys::TextRule::CaseInsensitive}) {
            ColumnSortKeys keys(rule, size_t(cells.size()));
            ColumnSortKeys given(rule, size_t(cells.size()));
            for (qsizetype i = 0; i < cells.size(); ++i)
                keys.append(cells[i], !caption);
            for (const size_t row : rows)
                given.set(row, cells[qsizetype(row)], !caption);
            QCOMPARE(given.rowCount(), keys.rowCount());
            QCOMPARE(given.ordersTotally(), total);
            for (const bool descending : {false, true}) {
                QCOMPARE(StableOrder(given, descending), StableOrder(keys, descending));
                if (total)
                    QCOMPARE(given.rankedOrder(descending), keys.rankedOrder(descending));
            }
        }
    }
};

YQ_REGISTER_TEST(TestRowStores)
#include "tst_rowstores.moc"
