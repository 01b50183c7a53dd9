/*
 * Checks the search for keys that occur more than once, on the source side and within one target
 * account. The fixture adds the rows, KeyCheck groups them by code and by the key that the mode
 * builds, and a group of two or more comes back with its code, key and count. One test runs the
 * same six source rows under several modes; the other adds target rows that differ in account or
 * letter case.
 */
#include "tools/KeyCheck.h"

#include "ToolsFixture.h"

#include <QTest>

#include "TestMain.h"

using namespace yq;
using namespace yq::test;

namespace {

// Gives code|key|count. One arg() call puts in both strings, which leaves %3 for the number. The
// code is the outer id or the article number, depending on the mode.
QStringList texts(const QList<DuplicateKey> &keys)
{
    QStringList out;
    for (const DuplicateKey &k : keys)
        out << QStringLiteral("%1|%2|%3").arg(k.code, k.key).arg(k.count);
    return out;
}

} // namespace

class TestKeyCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // O1 and O2 agree in everything but the outer id, the two O3 rows agree fully, and the two O4
    // rows differ in colour alone, so the groups show which columns a mode's key holds.
    void sourceDuplicates_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("expected");
        // Rows: (O1,红,M,S1,H1) (O2,红,M,S1,H1) (O3,蓝,L,S2,H2) (O3,蓝,L,S2,H2) (O4,白,,,H3) (O4,黑,,,H3)
        QTest::newRow("0 outer id+colour+size") << 0 << QStringList{QStringLiteral("O3|O3蓝L|2")};
        // The same SKU outer id under two outer ids is two groups of one.
        QTest::newRow("1 SKU outer id: grouped with the code, empty values too")
            << 1 << QStringList{QStringLiteral("O3|S2|2"), QStringLiteral("O4||2")};
        // An empty SKU outer id adds nothing to the key, so both O4 rows have the key O4.
        QTest::newRow("3 outer id+SKU outer id")
            << 3 << QStringList{QStringLiteral("O3|O3S2|2"), QStringLiteral("O4|O4|2")};
        QTest::newRow("4 key order outer id, SKU outer id, colour") << 4 << QStringList{QStringLiteral("O3|O3S2蓝|2")};
        // With the article number as code, O1 and O2 fall together under H1. H3 stays out because
        // its rows are white and black.
        QTest::newRow("7 article number+colour by article number")
            << 7 << QStringList{QStringLiteral("H1|H1红|2"), QStringLiteral("H2|H2蓝|2")};
        // Without the colour the two H3 rows are equal: their size is empty, so the key is the
        // bare article number.
        QTest::newRow("8 article number+size")
            << 8 << QStringList{QStringLiteral("H1|H1M|2"), QStringLiteral("H2|H2L|2"), QStringLiteral("H3|H3|2")};
        QTest::newRow("9 outer id") << 9 << QStringList{QStringLiteral("O3|O3|2"), QStringLiteral("O4|O4|2")};
    }
    void sourceDuplicates()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, expected);
        ToolsFixture f;
        for (const Row &r : {Row{QStringLiteral("O1"), QStringLiteral("红"), QStringLiteral("M"), QStringLiteral("S1"),
                                 QStringLiteral("H1")},
                             Row{QStringLiteral("O2"), QStringLiteral("红"), QStringLiteral("M"), QStringLiteral("S1"),
                                 QStringLiteral("H1")},
                             Row{QStringLiteral("O3"), QStringLiteral("蓝"), QStringLiteral("L"), QStringLiteral("S2"),
                                 QStringLiteral("H2")},
                             Row{QStringLiteral("O3"), QStringLiteral("蓝"), QStringLiteral("L"), QStringLiteral("S2"),
                                 QStringLiteral("H2")},
                             Row{QStringLiteral("O4"), QStringLiteral("白"), QStringLiteral(""), QStringLiteral(""),
                                 QStringLiteral("H3")},
                             Row{QStringLiteral("O4"), QStringLiteral("黑"), QStringLiteral(""), QStringLiteral(""),
                                 QStringLiteral("H3")}})
            f.addSource(r);
        QCOMPARE(texts(KeyCheck(*f.db).sourceDuplicates(KeyMode(mode))), expected);
    }

    void targetDuplicatesOfOneAccount()
    {
        ToolsFixture f;
        f.addTarget(
            {QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("M"), QStringLiteral(""), QStringLiteral("")});
        f.addTarget(
            {QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("M"), QStringLiteral(""), QStringLiteral("")});
        // Across accounts: no duplicate of either.
        f.addTarget(
            {QStringLiteral("B2"), QStringLiteral("红"), QStringLiteral("M"), QStringLiteral(""), QStringLiteral("")});
        f.addTarget(
            {QStringLiteral("B2"), QStringLiteral("红"), QStringLiteral("M"), QStringLiteral(""), QStringLiteral("")},
            QStringLiteral("shop2"));
        // Letter case does not tell keys apart, as in the matching.
        f.addTarget(
            {QStringLiteral("C3"), QStringLiteral("Red"), QStringLiteral("m"), QStringLiteral(""), QStringLiteral("")});
        f.addTarget(
            {QStringLiteral("c3"), QStringLiteral("RED"), QStringLiteral("M"), QStringLiteral(""), QStringLiteral("")});
        KeyCheck check(*f.db);
        const QList<DuplicateKey> keys = check.targetDuplicates(KeyMode::OuterColorSku, QStringLiteral("shop1"));
        // These are the A1 pair and the C3/c3 pair. B2 has one row in each account, so neither
        // account holds it twice.
        QCOMPARE(keys.size(), 2);
        QCOMPARE(texts({keys.first()}), QStringList{QStringLiteral("A1|A1红M|2")});
        QCOMPARE(keys.last().count, 2);
        // The group may carry the spelling of either row, C3 or c3, so the code is compared in
        // upper case and the key text is not checked.
        QCOMPARE(keys.last().code.toUpper(), QStringLiteral("C3"));
        QVERIFY(check.targetDuplicates(KeyMode::OuterColorSku, QStringLiteral("shop2")).isEmpty());
        // No source rows were added here, so a hit would mean that the source check reads target
        // rows.
        QVERIFY(check.sourceDuplicates(KeyMode::OuterColorSku).isEmpty());
    }
};

YQ_REGISTER_TEST(TestKeyCheck)
#include "tst_keycheck.moc"
