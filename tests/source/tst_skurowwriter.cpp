/*
 * Feeds hand-built SKU answers to SkuRowWriter and compares what lands in TB_Source or TB_Object
 * with the expected rows, counts, error text and diagnostic lines. A test fills TB_URL through
 * addUrl first, because titles and outer ids are taken from there while an answer is saved. It
 * then builds the XML with answerOf, damaging it where needed, and passes it to ProcessXML_Save of
 * a source or target writer. The last tests change TB_URL after saving and run
 * ApplyOuterIdReplacements over the stored rows. Each test has a database of its own, while the
 * Diagnostics sink is shared by the whole process and is reset around every test.
 */
#include "source/SkuRowWriter.h"
#include "store/Database.h"
#include "store/Diagnostics.h"
#include "store/Schema.h"

#include <QTest>

#include "TestDb.h"
#include "TestMain.h"

using namespace yq;
using test::migratedDb;
using test::rowsOf;

namespace {

// One <sku> element of an answer. The tests fill it by position ({numIid, properties, alias}), so
// the order of the first three fields must stay; the defaults make a SKU that can be stored.
struct Sku {
    QString numIid;
    // Holds the long form "pid:vid:name:value;...", which goes into <properties_name>; the short
    // <properties> is derived from it.
    QString properties;
    QString alias = {};
    // Quantity and price are text, so that a test can put in values that are no numbers, such as
    // "x3" or "abc".
    QString quantity = QStringLiteral("3");
    QString price = QStringLiteral("12.5");
    QString outerId = {}; // the answer's own <outer_id>, left out when empty
};

// "pid:vid;pid:vid" of property names "pid:vid:name:value;...".
QString propertiesOf(const QString &names)
{
    // "1:11:颜色分类:黑色;2:21:尺码:S" gives "1:11;2:21": each piece keeps its first two fields. An empty
    // input gives an empty string, as empty pieces are skipped.
    QStringList pairs;
    for (const QString &piece : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        pairs << piece.section(QLatin1Char(':'), 0, 1);
    return pairs.join(QLatin1Char(';'));
}

// Numbers the SKUs from 1 within the answer: the third one has barcode B3 and sku_id 1003,
// whatever its item. The tests' expected ids and search texts rest on this count.
QString answerOf(const QList<Sku> &skus)
{
    QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><item_skus_get_response><skus list=\"true\">");
    int n = 0;
    for (const Sku &s : skus) {
        ++n;
        // Each arg() call fills the lowest marker left, not the next one in the text, so %9 is
        // filled last although it stands near the front. The five texts go in with one call, which
        // keeps them from being searched for markers among themselves. The later calls do search
        // them, so a field must not contain a percent sign followed by a digit.
        xml += QStringLiteral("<sku><barcode>B%1</barcode><num_iid>%2</num_iid><price>%3</price>"
                              "<properties>%9</properties>"
                              "<properties_name>%4</properties_name><property_alias>%5</property_alias>"
                              "<quantity>%6</quantity><sku_id>%7</sku_id>%8</sku>")
                   .arg(n)
                   .arg(s.numIid, s.price, s.properties.toHtmlEscaped(), s.alias, s.quantity)
                   .arg(1000 + n)
                   .arg(s.outerId.isEmpty() ? QString() : QStringLiteral("<outer_id>%1</outer_id>").arg(s.outerId))
                   .arg(propertiesOf(s.properties).toHtmlEscaped());
    }
    return xml + QStringLiteral("</skus></item_skus_get_response>");
}

// Adds an entry of the source side (tag 0) or the target side (tag 1). The order of the calls
// matters where an item has several entries, as the entries are taken by Uniqid.
void addUrl(Database &db, int tag, const QString &numIid, const QString &title, const QString &outerId,
            const QString &outerId2)
{
    db.prepare(QStringLiteral("insert into TB_URL (Tag, num_iid, title, outer_id, outer_id2) values (?,?,?,?,?)"))
        .bindAll(qint64(tag), numIid, title, outerId, outerId2)
        .exec();
}

} // namespace

class TestSkuRowWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so a sink set elsewhere
    // cannot receive lines meant for a test.
    void init() { Diagnostics::instance().setSink({}); }
    // The sinks below refer to local variables of the test. A failed QCOMPARE returns from the
    // test at once, and this still runs then, so the sink does not outlive those variables.
    void cleanup() { Diagnostics::instance().setSink({}); }

    // Each row gives the properties of one or more SKUs and the colour, size and quantity to be
    // stored, with the properties in varying order and under varying labels.
    void propertyNames_data()
    {
        QTest::addColumn<QStringList>("properties"); // one SKU each
        QTest::addColumn<QString>("alias");          // of every SKU
        QTest::addColumn<bool>("useAlias");
        QTest::addColumn<QString>("lastQuantity");
        QTest::addColumn<QStringList>("expected"); // colour|size|num per stored row
        QTest::addColumn<int>("failed");

        // The common case: colour 黑色 under key 1:11, size S under key 2:21.
        const QString plain = QStringLiteral("1:11:颜色分类:黑色;2:21:尺码:S");
        QTest::newRow("colour first") << QStringList{plain} << "" << false << "3"
                                      << QStringList{QStringLiteral("黑色|S|3")} << 0;
        // The same pairs in reverse order: the label decides which value is the colour, not the
        // position.
        QTest::newRow("colour second") << QStringList{QStringLiteral("2:21:尺码:S;1:11:颜色分类:黑色")} << "" << false
                                       << "3" << QStringList{QStringLiteral("黑色|S|3")} << 0;
        // The alias is looked up by the key 1:11, so its second entry is the one used for the
        // colour. The size stays S although the alias offers 小码 for 2:21.
        QTest::newRow("colour second, alias by its key")
            << QStringList{QStringLiteral("2:21:尺码:S;1:11:颜色分类:黑色")} << "2:21:小码;1:11:墨黑" << true << "3"
            << QStringList{QStringLiteral("墨黑|S|3")} << 0;
        // The key 1:11 also occurs inside "21:11:错". Searching for the bare text would find 错
        // first; the whole key has to match, which gives 象牙黑.
        QTest::newRow("alias used when not simple") << QStringList{plain} << "21:11:错;1:11:象牙黑" << true << "3"
                                                    << QStringList{QStringLiteral("象牙黑|S|3")} << 0;
        // With setUseAlias(false) the alias is present in the answer but the colour keeps its own
        // name.
        QTest::newRow("alias ignored in simple mode")
            << QStringList{plain} << "1:11:象牙黑" << false << "3" << QStringList{QStringLiteral("黑色|S|3")} << 0;
        // 颜色 counts as a colour label like 颜色分类, and 鞋码 supplies the size.
        QTest::newRow("plain colour label, last property")
            << QStringList{QStringLiteral("3:31:鞋码:42;1:11:颜色:黑")} << "" << false << "3"
            << QStringList{QStringLiteral("黑|42|3")} << 0;
        // Both 尺码 (M) and 参考身高 (120cm) could fill the size; the height is taken.
        QTest::newRow("height wins over size label")
            << QStringList{QStringLiteral("1:11:颜色分类:红;2:21:尺码:M;3:31:参考身高:120cm")} << "" << false << "3"
            << QStringList{QStringLiteral("红|120cm|3")} << 0;
        // The mark （人） with its full-width brackets is cut from the size, so XL（成人） becomes XL.
        QTest::newRow("adult mark removed") << QStringList{QStringLiteral("1:11:颜色分类:白;2:21:尺码:XL（成人）")}
                                            << "" << false << "3" << QStringList{QStringLiteral("白|XL|3")} << 0;
        // The second SKU has no colour, and its row must have an empty one instead of the 黑色 of
        // the SKU before it. The quantity 4 belongs to the last SKU alone, hence 3 and then 4.
        QTest::newRow("no colour after a colour")
            << QStringList{plain, QStringLiteral("2:21:尺码:M")} << "" << false << "4"
            << QStringList{QStringLiteral("黑色|S|3"), QStringLiteral("|M|4")} << 0;
        // The first two SKUs are stored and the third, with quantity "x3", is the one that fails.
        // As nothing follows it, the count of failures is 1.
        QTest::newRow("non-numeric quantity ends the answer")
            << QStringList{plain, plain, plain} << "" << false << "x3"
            << QStringList{QStringLiteral("黑色|S|3"), QStringLiteral("黑色|S|3")} << 1;
    }

    void propertyNames()
    {
        QFETCH(QStringList, properties);
        QFETCH(QString, alias);
        QFETCH(bool, useAlias);
        QFETCH(QString, lastQuantity);
        QFETCH(QStringList, expected);
        QFETCH(int, failed);

        auto db = migratedDb();
        QList<Sku> skus;
        // All SKUs belong to item 501 and share the alias; the quantity of the row then replaces
        // that of the last SKU, which is the first SKU too when there is just one.
        for (const QString &p : properties)
            skus.append({QStringLiteral("501"), p, alias});
        skus.last().quantity = lastQuantity;

        SkuRowWriter writer = SkuRowWriter::forSource(*db);
        writer.setUseAlias(useAlias);
        const SkuSaveResult result = writer.ProcessXML_Save(answerOf(skus));
        // Uniqid grows with each insert, so this order shows the rows in the order of the answer.
        QCOMPARE(rowsOf(*db, QStringLiteral("select color, sku, num from TB_Source order by Uniqid")), expected);
        QCOMPARE(result.stored, expected.size());
        QCOMPARE(result.failed, failed);
    }

    // A SKU that cannot be inserted stops the answer there: the rows before it stay, and it and
    // the ones after it count as failed.
    void partialFailureIsCountedAndReported()
    {
        auto db = migratedDb();
        QStringList pane;
        Diagnostics::instance().setSink([&](const QString &line) { pane << line; });

        // The five SKUs are 70/1001 to 74/1005. The third, 72/1003, gets a price that is no
        // number, so two are stored and three fail.
        QList<Sku> skus;
        for (int i = 0; i < 5; ++i)
            skus.append({QStringLiteral("7%1").arg(i), QStringLiteral("1:1:尺码:S")});
        skus[2].price = QStringLiteral("abc");
        SkuRowWriter writer = SkuRowWriter::forSource(*db);
        const SkuSaveResult bad = writer.ProcessXML_Save(answerOf(skus));
        QCOMPARE(bad.stored, 2);
        QCOMPARE(bad.failed, 3);
        // Three SKUs are lost, but the pane gets one line for the answer, with the bad value, the
        // statement and the list of SKUs in it.
        QCOMPARE(pane.size(), 1);
        QVERIFY(pane.first().startsWith(QStringLiteral("Error:")));
        QVERIFY(pane.first().contains(QStringLiteral("abc")));
        QVERIFY(pane.first().contains(QStringLiteral("insert into TB_Source")));
        // Each SKU it cost is named (num_iid/sku_id).
        QVERIFY(pane.first().endsWith(QStringLiteral("\r\n未能保存的SKU(3): 72/1003, 73/1004, 74/1005")));
        // The two rows stored before the failure are not rolled back.
        QCOMPARE(rowsOf(*db, QStringLiteral("select num_iid from TB_Source order by Uniqid")),
                 QStringList({QStringLiteral("70"), QStringLiteral("71")}));

        // The same writer goes on with the next answer.
        const SkuSaveResult next = writer.ProcessXML_Save(answerOf({{QStringLiteral("80"), QString()}}));
        // Counts and error describe one call: nothing of the three earlier failures is carried
        // over.
        QCOMPARE(next.stored, 1);
        QCOMPARE(next.failed, 0);
        QVERIFY(next.error.isEmpty());

        // A count of 0 leaves the message as it was, so callers can pass the count without testing
        // it first.
        QCOMPARE(WithUnsavedSkuNote(QStringLiteral("完成"), 0), QStringLiteral("完成"));
        QVERIFY(WithUnsavedSkuNote(QStringLiteral("完成"), 3).contains(QStringLiteral(" 3 ")));
        // The optional third argument counts items that could not be read. It gets a line of its
        // own after the line about the SKUs.
        QCOMPARE(WithUnsavedSkuNote(QStringLiteral("完成"), 3, 20),
                 QStringLiteral("完成\r\n(有 3 个SKU数据未能保存,详情见调试信息.)"
                                "\r\n(有 20 个宝贝的数据无法读取,未能保存,详情见调试信息.)"));
    }

    // An answer the reader cannot take stores nothing rather than half of
    // its batch, and says which items it cost.
    void unreadableAnswerStoresNothing_data()
    {
        // The kind of damage picks the branch below that spoils the answer; any text but "cut"
        // means the misnested tag.
        QTest::addColumn<QString>("damage");    // "cut" or "misnested"
        QTest::addColumn<QStringList>("batch"); // the items asked for
        QTest::addColumn<QStringList>("unread");
        const QStringList batch{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        QTest::newRow("cut inside a SKU") << "cut" << batch << batch;
        QTest::newRow("misnested tag") << "misnested" << batch << batch;
        // Without a batch the lost items can be told only from the text before the break. The cut
        // lies in the third SKU, so items 1 and 2 are named, item 1 once in spite of its two SKUs,
        // and item 3 is never seen.
        QTest::newRow("no batch: the items shown")
            << "cut" << QStringList{} << QStringList{QStringLiteral("1"), QStringLiteral("2")};
    }
    void unreadableAnswerStoresNothing()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, batch);
        QFETCH(QStringList, unread);
        auto db = migratedDb();
        QStringList pane;
        Diagnostics::instance().setSink([&](const QString &line) { pane << line; });
        // Four SKUs of the items 1, 1, 2 and 3, with sku_id 1001 to 1004. Two of them are complete
        // before the damage, which is what makes a count of 0 stored rows telling.
        QString answer = answerOf({{QStringLiteral("1"), QString()},
                                   {QStringLiteral("1"), QString()},
                                   {QStringLiteral("2"), QString()},
                                   {QStringLiteral("3"), QString()}});
        // The cut ends the text inside the third SKU, after its <num_iid>; the other branch
        // removes the closing </sku_id> of that SKU. Both search for neighbouring tags just as
        // answerOf writes them, with no <outer_id> between, so a change of its layout must be
        // followed here.
        if (damage == QLatin1String("cut"))
            answer.truncate(answer.indexOf(QStringLiteral("<quantity>3</quantity><sku_id>1003")));
        else
            answer.replace(QStringLiteral("</sku_id></sku><sku><barcode>B4"),
                           QStringLiteral("</sku></sku><sku><barcode>B4"));

        // The target side is used, so the rows would go to TB_Object, the table counted below.
        SkuRowWriter writer = SkuRowWriter::forTarget(*db, QStringLiteral("shop"));
        const SkuSaveResult result = writer.ProcessXML_Save(answer, batch);

        QCOMPARE(result.stored, 0);
        // SKUs of an answer that cannot be read are not counted as failed; the loss is told by
        // unreadItems and error instead.
        QCOMPARE(result.failed, 0);
        QCOMPARE(result.unreadItems, unread);
        QVERIFY(result.error.startsWith(QStringLiteral("XML: ")));
        QCOMPARE(rowsOf(*db, QStringLiteral("select count(*) from TB_Object")), QStringList{QStringLiteral("0")});
        QCOMPARE(pane.size(), 1);
        // One line holds the error and the lost items with their number, so for the third data row
        // it ends with "(2): 1, 2".
        QCOMPARE(pane.first(), QStringLiteral("Error:") + result.error
                                   + QStringLiteral("\r\n未能保存的宝贝(%1): ").arg(unread.size())
                                   + unread.join(QStringLiteral(", ")));

        // The writer stays usable.
        QCOMPARE(writer.ProcessXML_Save(answerOf({{QStringLiteral("8"), QString()}})).stored, 1);
    }

    // Control characters and HTML entities in one SKU's texts cost nothing:
    // that SKU and the ones after it are stored.
    void damagedTextsCostNothing_data()
    {
        QTest::addColumn<QString>("names"); // properties_name of the second SKU, as it stands in the answer
        QTest::addColumn<QString>("colour");
        // XML 1.0 does not allow this character at all, so a strict reader would refuse the whole
        // answer. It is dropped and 黑 and 色 close up. The escape \x0B ends before 色, as that is no
        // hexadecimal digit.
        QTest::newRow("raw vertical tab")
            << QStringLiteral("1:11:颜色分类:黑\x0B色;2:21:尺码:M") << QStringLiteral("黑色");
        // A character reference to a forbidden character is just as invalid in XML as the
        // character itself and is dropped in the same way.
        QTest::newRow("reference to it") << QStringLiteral("1:11:颜色分类:黑&#11;色;2:21:尺码:M")
                                         << QStringLiteral("黑色");
        // XML does not define this HTML name. It becomes the character U+00A0 and is kept, not
        // turned into a plain blank.
        QTest::newRow("non-breaking space")
            << QStringLiteral("1:11:颜色分类:黑&nbsp;色;2:21:尺码:M") << QStringLiteral("黑\u00A0色");
        // The text "&白;" has the shape of an entity reference. It must stay as it is, and its
        // semicolon must still separate the properties, or the size M would be lost.
        QTest::newRow("a lone &") << QStringLiteral("1:11:颜色分类:黑&白;2:21:尺码:M") << QStringLiteral("黑&白");
    }
    void damagedTextsCostNothing()
    {
        QFETCH(QString, names);
        QFETCH(QString, colour);
        auto db = migratedDb();
        // "@" marks the place for the damaged text. answerOf escapes the properties, so the text
        // has to be put in afterwards to reach the writer raw.
        QString answer = answerOf({{QStringLiteral("1"), QStringLiteral("1:11:颜色分类:红;2:21:尺码:S")},
                                   {QStringLiteral("2"), QStringLiteral("@")},
                                   {QStringLiteral("3"), QStringLiteral("1:11:颜色分类:白;2:21:尺码:L")}});
        // The mark stands in both <properties> and <properties_name>, as propertiesOf returns a
        // text without colons unchanged; both elements get the damaged text.
        answer.replace(QStringLiteral("@"), names); // unescaped, as the marketplace sends it
        SkuRowWriter writer = SkuRowWriter::forSource(*db);
        const SkuSaveResult result = writer.ProcessXML_Save(answer);
        QCOMPARE(result.stored, 3);
        QCOMPARE(result.failed, 0);
        QCOMPARE(result.unreadItems, QStringList{});
        // The third SKU shows that reading went on behind the damaged one, and the size M that the
        // properties after the damaged value were still told apart.
        QCOMPARE(rowsOf(*db, QStringLiteral("select num_iid, color, sku from TB_Source order by Uniqid")),
                 QStringList({QStringLiteral("1|红|S"), QStringLiteral("2|") + colour + QStringLiteral("|M"),
                              QStringLiteral("3|白|L")}));
    }

    // XML allows its declaration only at the very start of the text, so even one blank before it
    // makes a strict reader fail.
    void blankTextBeforeTheDeclaration_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("line break") << "\r\n";
        QTest::newRow("blanks and tab") << " \t\n";
    }

    // A relay page may start with a line break; the SKUs after it still count.
    void blankTextBeforeTheDeclaration()
    {
        QFETCH(QString, prefix);
        auto db = migratedDb();
        SkuRowWriter writer = SkuRowWriter::forSource(*db);
        const SkuSaveResult result = writer.ProcessXML_Save(
            prefix + answerOf({{QStringLiteral("1"), QString()}, {QStringLiteral("2"), QString()}}));
        QCOMPARE(result.stored, 2);
        QCOMPARE(result.failed, 0);
        QVERIFY(result.error.isEmpty());
    }

    // Rows give the two outer ids of the item's source entry and the one that should be stored.
    // The answer itself always offers F7.
    void titleAndOuterIdFromTheUrlEntry_data()
    {
        QTest::addColumn<QString>("outerId");
        QTest::addColumn<QString>("outerId2");
        QTest::addColumn<QString>("expected");
        // Blanks around the entry's id are removed, and the id goes before the answer's F7.
        QTest::newRow("outer id") << " A1 "
                                  << ""
                                  << "A1";
        // When outer_id2 is filled, it takes the place of outer_id, again without its blanks.
        QTest::newRow("replacement wins") << "A1"
                                          << "B2 "
                                          << "B2";
        // The text "null" is a command to store an empty outer id. The result is empty, neither A1
        // nor the answer's F7.
        QTest::newRow("null empties it") << "A1"
                                         << "null"
                                         << "";
        // The answer's own outer id (F7) only when the entry has neither.
        QTest::newRow("neither: the answer's") << ""
                                               << " "
                                               << "F7";
    }

    void titleAndOuterIdFromTheUrlEntry()
    {
        QFETCH(QString, outerId);
        QFETCH(QString, outerId2);
        QFETCH(QString, expected);
        auto db = migratedDb();
        // Item 9 has an entry on each side with another title and outer id, so a writer that took
        // the wrong side's entry would show it in its row.
        addUrl(*db, 0, QStringLiteral("9"), QStringLiteral("源标题"), outerId, outerId2);
        addUrl(*db, 1, QStringLiteral("9"), QStringLiteral("目标标题"), QStringLiteral("T9"), QString());
        Sku sku{QStringLiteral("9"), QStringLiteral("1:11:颜色分类:黑色;2:21:尺码:S")};
        sku.outerId = QStringLiteral("F7");
        const QString answer = answerOf({sku});

        SkuRowWriter source = SkuRowWriter::forSource(*db);
        QCOMPARE(source.ProcessXML_Save(answer).stored, 1);
        // The effective outer id is stored twice, in outer_id and in oldcode, hence %1 twice. Nick
        // and sku_properties are empty on the source side, and outer_id_sku is the barcode B1.
        QCOMPARE(rowsOf(*db, QStringLiteral("select title, outer_id, oldcode, nick, approve_status, sku_properties, "
                                            "outer_id_sku, price, num_iid, sku_id from TB_Source")),
                 QStringList{QStringLiteral("源标题|%1|%1||onsale||B1|12.5|9|1001").arg(expected)});

        // The target row takes T9 in every data row, since its entry does not depend on the source
        // entry's ids.
        SkuRowWriter target = SkuRowWriter::forTarget(*db, QStringLiteral("shop:op"));
        QCOMPARE(target.ProcessXML_Save(answer).stored, 1);
        // Target rows arrive pending (for the increment upload), source rows do not.
        // Target rows keep the SKU's properties, by which a price update finds the SKU.
        QCOMPARE(rowsOf(*db, QStringLiteral("select title, outer_id, oldcode, UserID, color, sku, bcheck, "
                                            "sku_properties from TB_Object")),
                 QStringList{QStringLiteral("目标标题|T9|T9|shop:op|黑色|S|1|1:11;2:21")});
        // Read after the target was saved too, so saving the target has not marked the source row.
        QCOMPARE(rowsOf(*db, QStringLiteral("select bCheck from TB_Source")), QStringList{QStringLiteral("0")});
    }

    // Plain answers are read by a quick scanner, anything else by the full
    // XML reader; a comment after the root element sends an answer to the
    // full reader without changing what it says. Every row, the result and
    // the diagnostic pane must be the same either way, on both sides.
    void quickReadingStoresWhatTheFullReaderStores_data()
    {
        // The expected rows are never written out: the same answer is stored twice, once by each
        // way of reading, and the two outcomes are compared.
        QTest::addColumn<QString>("skus"); // the <sku> elements of the answer
        QTest::addColumn<QString>("declaration");
        // Two SKUs that differ in form: the second has an empty barcode, a self-closed alias,
        // blanks around its quantity and outer id, and the shorter label 颜色.
        const QString plain = QStringLiteral(
            "<sku><barcode>B1</barcode><num_iid>1</num_iid><price>12.50</price><properties>1:11;2:21</properties>"
            "<properties_name>1:11:颜色分类:红;2:21:尺码:XL</properties_name>"
            "<property_alias>1:11:酒红</property_alias><quantity>3</quantity><sku_id>101</sku_id></sku>"
            "<sku><barcode></barcode><num_iid>1</num_iid><price>8</price><properties>1:12</properties>"
            "<properties_name>1:12:颜色:蓝</properties_name><property_alias/><quantity> 4 </quantity>"
            "<sku_id>102</sku_id><outer_id> OWN </outer_id></sku>");
        const QString decl = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>");
        QTest::newRow("plain") << plain << decl;
        QTest::newRow("no declaration") << plain << QString();
        QTest::newRow("standalone, single quotes")
            << plain << QStringLiteral("<?xml version='1.0' encoding='UTF-8' standalone='yes'?>");
        // Covers named, decimal and hexadecimal references. &#x1F600; lies beyond U+FFFF and takes
        // two QChars. In ";;2:2" the first semicolon ends the reference and the second separates
        // the properties.
        QTest::newRow("references") << QStringLiteral(
            "<sku><num_iid>2</num_iid><price>1e2</price><properties_name>1:1:颜色分类:黑&amp;白&lt;&gt;&quot;&apos;"
            "&#20013;&#x4E2D;&#x1F600;;2:2:尺码:M</properties_name><quantity>+7</quantity><sku_id>&#50;</sku_id>"
            "<title>T&amp;T</title></sku>")
                                    << decl;
        // Both ways must agree on which of two equal fields counts, on a <sku> nested in another
        // element or in a SKU, and on SKUs without any field.
        QTest::newRow("empty and repeated fields, nested elements") << QStringLiteral(
            "<sku/><sku><num_iid/></sku><sku><num_iid>3</num_iid><num_iid>4</num_iid><price>0.1</price>"
            "<quantity>1</quantity><quantity>2</quantity><extra><sku><num_iid>9</num_iid></sku><b/></extra>"
            "<sku><quantity>5</quantity></sku><properties_name>1:1:尺码:S</properties_name>"
            "<sku_id>301</sku_id></sku>") << decl;
        // White space stands between the elements as well as inside a field, where it surrounds
        // the property text.
        QTest::newRow("pretty printed") << QStringLiteral(
            "\n  <sku>\n    <num_iid>5</num_iid>\n    <price>2</price>\n    <quantity>1</quantity>\n"
            "    <properties_name>\n1:1:颜色:绿\t</properties_name>\n  </sku>\n")
                                        << decl;
        // The second of three SKUs has the quantity "x1", so the failed count, the error and the
        // pane line are compared too, not just rows.
        QTest::newRow("a bad quantity") << QStringLiteral(
            "<sku><num_iid>6</num_iid><price>1</price><quantity>1</quantity><sku_id>601</sku_id></sku>"
            "<sku><num_iid>6</num_iid><price>1</price><quantity>x1</quantity><sku_id>602</sku_id></sku>"
            "<sku><num_iid>7</num_iid><price>1</price><quantity>1</quantity><sku_id>701</sku_id></sku>")
                                        << decl;
        // Signs, leading zeros and more digits than a double can hold exactly: 9999999999999999 is
        // above 2^53 (9007199254740992). A different conversion would show in the stored value or
        // its type.
        QTest::newRow("big and odd numbers") << QStringLiteral(
            "<sku><num_iid>8</num_iid><price>-0.0</price><quantity>-12</quantity></sku>"
            "<sku><num_iid>8</num_iid><price>123456789012.345678</price><quantity>9999999999999999</quantity></sku>"
            "<sku><num_iid>8</num_iid><price>007.10</price><quantity>0012</quantity></sku>")
                                             << decl;
        // Forms the scanner leaves to the full reader.
        QTest::newRow("field holding elements")
            << QStringLiteral("<sku><num_iid>1<i>0</i></num_iid><price>1</price><quantity>1</quantity>"
                              "<properties_name>1:1:颜色分类:<b>红</b></properties_name></sku>")
            << decl;
        // An XML reader turns "\r\n" and a lone "\r" into "\n". Text copied straight from the
        // answer would keep the "\r" and differ in the stored row.
        QTest::newRow("line breaks") << QStringLiteral(
            "<sku>\r\n<num_iid>1</num_iid><price>1</price><quantity>1</quantity>"
            "<properties_name>1:1:颜色分类:红\r\n色;2:2:尺码:\rL</properties_name></sku>")
                                     << decl;
        // In CDATA the signs < and & are plain text, and a comment inside <quantity> must not
        // become part of the number.
        QTest::newRow("CDATA and comments")
            << QStringLiteral("<sku><num_iid><![CDATA[1]]></num_iid><price>1</price><quantity>1<!-- q --></quantity>"
                              "<title><![CDATA[a<b&c]]></title></sku>")
            << decl;
        // Here a ">" search alone is not enough to tell the element: names carry attributes, and
        // the second SKU has a prefix bound to a namespace.
        QTest::newRow("attributes and namespaces") << QStringLiteral(
            "<sku a=\"1\" b='2'><num_iid x=\"&amp;\">1</num_iid><price>1</price><quantity>1</quantity></sku>"
            "<t:sku xmlns:t=\"urn:t\"><t:num_iid>2</t:num_iid><price>1</price><quantity>1</quantity></t:sku>")
                                                   << decl;
        // The first SKU is complete, the second closes <price> with </quantity>. Error, unread
        // items and pane must match for a refused answer as well.
        QTest::newRow("misnested tag") << QStringLiteral(
            "<sku><num_iid>1</num_iid><price>1</price><quantity>1</quantity></sku>"
            "<sku><num_iid>2</num_iid><price>1</quantity></sku>")
                                       << decl;
        // The "x" falls between the declaration and the root element, where XML allows no text.
        QTest::newRow("text outside the root") << plain << decl + QStringLiteral("x");
    }
    void quickReadingStoresWhatTheFullReaderStores()
    {
        QFETCH(QString, skus);
        QFETCH(QString, declaration);
        const QString answer = declaration + QStringLiteral("<item_skus_get_response><skus list=\"true\">") + skus
                               + QStringLiteral("</skus></item_skus_get_response>");
        // Everything one run leaves behind that can be compared, taken out before its database
        // goes away.
        struct Outcome {
            QStringList rows, pane, unread;
            int stored = 0, failed = 0;
            QString error;
        };
        // Each call starts with a new database holding the same entries, so two runs can differ
        // only through the text given to them.
        auto store = [](const QString &text, bool target) {
            auto db = migratedDb();
            // Item 1 has a title with a character outside the basic plane; item 3 has no title and
            // the "null" command, so a missing title and an emptied outer id are compared too.
            addUrl(*db, target ? 1 : 0, QStringLiteral("1"), QStringLiteral("标题😀"), QStringLiteral("A1"), {});
            addUrl(*db, target ? 1 : 0, QStringLiteral("3"), QString(), QString(), QStringLiteral("null"));
            Outcome out;
            Diagnostics::instance().setSink([&](const QString &line) { out.pane << line; });
            SkuRowWriter writer =
                target ? SkuRowWriter::forTarget(*db, QStringLiteral("shop")) : SkuRowWriter::forSource(*db);
            writer.setUseAlias(true);
            // The batch is item 1 in every data row, whichever items the answer holds.
            const SkuSaveResult result = writer.ProcessXML_Save(text, {QStringLiteral("1")});
            out.stored = result.stored;
            out.failed = result.failed;
            out.error = result.error;
            out.unread = result.unreadItems;
            // quote() writes NULL, '' and 'text' differently, where plain text output could not
            // tell NULL from an empty string. typeof() shows a number stored as text.
            const QString columns = QStringLiteral(
                "quote(title), quote(oldcode), quote(sku_properties), quote(outer_id_sku), quote(approve_status), "
                "quote(outer_id), quote(color), quote(sku), quote(num), quote(price), quote(num_iid), quote(sku_id), "
                "typeof(num), typeof(price)");
            out.rows =
                target ? rowsOf(*db,
                                QStringLiteral("select %1, UserID, bcheck from TB_Object order by Uniqid").arg(columns))
                       : rowsOf(*db, QStringLiteral("select %1, nick from TB_Source order by Uniqid").arg(columns));
            // The sink refers to the local out, which ends with this call, so it is taken off here
            // and not left to cleanup().
            Diagnostics::instance().setSink({});
            return out;
        };
        for (bool target : {false, true}) {
            const Outcome quick = store(answer, target);
            // The empty comment goes behind the root element, so it cannot change any field, and
            // an answer that breaks earlier still breaks at the same place.
            const Outcome full = store(answer + QStringLiteral("<!---->"), target);
            QCOMPARE(quick.rows, full.rows);
            QCOMPARE(quick.stored, full.stored);
            QCOMPARE(quick.failed, full.failed);
            QCOMPARE(quick.error, full.error);
            QCOMPARE(quick.unread, full.unread);
            QCOMPARE(quick.pane, full.pane);
        }
    }

    // The entries of all the answer's items are read together: each item
    // still gets its first entry (by Uniqid) of its own side, its number
    // matched without regard to ASCII case, also past the hundred items
    // read at once.
    void everyItemGetsItsFirstEntry()
    {
        // The order of these inserts sets the Uniqid values, and with them which entry is the
        // first one.
        auto db = migratedDb();
        // The lowest Uniqid of all, with the very spelling searched for, but of the target side:
        // the source writer must pass over it.
        addUrl(*db, 1, QStringLiteral("x1"), QStringLiteral("目标"), QStringLiteral("T"), QString());
        // This one wins for x1 although its case differs: the later entry with the exact spelling
        // does not take precedence.
        addUrl(*db, 0, QStringLiteral("X1"), QStringLiteral("第一"), QStringLiteral("F"), QString());
        addUrl(*db, 0, QStringLiteral("x1"), QStringLiteral("第二"), QStringLiteral("S"), QString());
        // É and é are not ASCII, so they are not matched with each other. Item É1 finds no entry
        // and is stored with empty title and outer id.
        addUrl(*db, 0, QStringLiteral("é1"), QStringLiteral("É"), QStringLiteral("E"), QString());
        QList<Sku> skus{{QStringLiteral("x1"), QString()}, {QStringLiteral("É1"), QString()}};
        QStringList expected{QStringLiteral("x1|第一|F"), QStringLiteral("É1||")};
        // Items 900 to 1049, each with a title and code of its own. With x1 and É1 they make 152
        // items, so more than one group of a hundred has to be read and joined to the right rows.
        for (int i = 0; i < 150; ++i) {
            const QString item = QStringLiteral("%1").arg(900 + i);
            addUrl(*db, 0, item, QStringLiteral("标题%1").arg(i), QStringLiteral("O%1").arg(i), QString());
            skus.append({item, QString()});
            expected << QStringLiteral("%1|标题%2|O%2").arg(item).arg(i);
        }
        SkuRowWriter writer = SkuRowWriter::forSource(*db);
        QCOMPARE(writer.ProcessXML_Save(answerOf(skus)).stored, 152);
        QCOMPARE(rowsOf(*db, QStringLiteral("select num_iid, title, outer_id from TB_Source order by Uniqid")),
                 expected);
    }

    // Replacements entered after the rows were saved reach TB_Source through
    // ApplyOuterIdReplacements, and its callback can stop the pass.
    void replacementsOfTheFinalPass()
    {
        auto db = migratedDb();
        // No replacement yet, so the rows are first stored with A, B and C.
        addUrl(*db, 0, QStringLiteral("1"), {}, QStringLiteral("A"), QString());
        addUrl(*db, 0, QStringLiteral("2"), {}, QStringLiteral("B"), QString());
        addUrl(*db, 0, QStringLiteral("3"), {}, QStringLiteral("C"), QString());
        SkuRowWriter writer = SkuRowWriter::forSource(*db);
        QCOMPARE(writer
                     .ProcessXML_Save(
                         answerOf({{QStringLiteral("1"), {}}, {QStringLiteral("2"), {}}, {QStringLiteral("3"), {}}}))
                     .stored,
                 3);
        // Replacements set while the download ran.
        db->exec(QStringLiteral("update TB_URL set outer_id2=case num_iid when '1' then ' R1 ' when '2' then 'null' "
                                "else 'R3' end"));
        // The callback gets the number of the entry, from 1, and the count of entries; false stops
        // the pass. It asks for count 3 as well, so a wrong count would let the pass run through
        // and fail the check.
        QList<int> seen;
        QVERIFY(!ApplyOuterIdReplacements(*db, [&](int n, int count) {
            seen << n;
            return !(n == 3 && count == 3);
        }));
        QCOMPARE(seen, QList<int>({1, 2, 3}));
        // The callback comes before its entry is applied: item 3 keeps C though its number was
        // announced. Item 1 gets R1 without blanks and "null" empties item 2.
        QCOMPARE(rowsOf(*db, QStringLiteral("select outer_id from TB_Source order by num_iid")),
                 QStringList({QStringLiteral("R1"), QStringLiteral(""), QStringLiteral("C")}));
    }

    // The replacements follow the entries' order (by Uniqid), not the item
    // numbers': of two entries of one item the later one's code stays, and
    // a pass stopped early has applied the first entries of the list.
    void replacementsFollowTheEntryOrder_data()
    {
        // The entry number at which the callback returns false. Numbers start at 1, so 0 never
        // matches and the pass runs to its end.
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<QStringList>("outerIds"); // items 1 and 2
        QTest::newRow("whole pass") << 0 << QStringList{QStringLiteral("A2"), QStringLiteral("B1")};
        // Two entries are applied, B1 for item 2 and A1 for item 1. Taken in order of item
        // numbers, the first two would both be item 1's and leave A2 and B.
        QTest::newRow("stopped at the third") << 3 << QStringList{QStringLiteral("A1"), QStringLiteral("B1")};
    }

    void replacementsFollowTheEntryOrder()
    {
        QFETCH(int, stopAt);
        QFETCH(QStringList, outerIds);
        auto db = migratedDb();
        // Item 2 comes first on purpose, so that the order of the entries and that of the item
        // numbers differ.
        addUrl(*db, 0, QStringLiteral("2"), {}, QStringLiteral("B"), QStringLiteral("B1"));
        addUrl(*db, 0, QStringLiteral("1"), {}, QStringLiteral("A"), QStringLiteral("A1"));
        addUrl(*db, 0, QStringLiteral("1"), {}, QStringLiteral("A"), QStringLiteral("A2"));
        db->exec(QStringLiteral("insert into TB_Source (num_iid, outer_id) values ('1', 'A'), ('2', 'B')"));
        // The pass returns true when it was not stopped, which here is the case for stopAt 0.
        QCOMPARE(ApplyOuterIdReplacements(*db, [&](int n, int) { return n != stopAt; }), stopAt == 0);
        QCOMPARE(rowsOf(*db, QStringLiteral("select outer_id from TB_Source order by num_iid")), outerIds);
    }
};

YQ_REGISTER_TEST(TestSkuRowWriter)
#include "tst_skurowwriter.moc"
