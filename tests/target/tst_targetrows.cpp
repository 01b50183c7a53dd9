// The target item row builder on answers of taobao.items.seller.list.get:
// derived values, item rows, owners, the seller check, storage failures and
// the refresh of the target URL entries.

#include "TargetFixture.h"

#include "store/Diagnostics.h"
#include "target/TargetItemRows.h"

#include "TestMain.h"

using namespace yq;
using namespace targettest;

namespace {

// Aggregate whose field order matters: tests write TSku{names} or TSku{names, quantity, price} and
// leave the rest at the defaults. The SKU's ids are not fields, because answerOf derives them from
// its position.
struct TSku {
    QString propertiesName;
    QString quantity = QStringLiteral("3");
    QString price = QStringLiteral("9.5");
};

// An item as the marketplace would describe it. The default nick matches the account "shop" used
// in most tests, and an empty string leaves its element out of the answer.
struct TItem {
    QString numIid = QStringLiteral("100");
    QString nick = QStringLiteral("shop");
    QString outerId;
    QString propsName;
    QString alias;
    QList<TSku> skus;
    QString approveStatus = QStringLiteral("onsale");
    QString price = QStringLiteral("12.00");
    QString title = QStringLiteral("标题");
};

// An empty value gives no element at all, so the builder sees a missing field and not a blank one.
// The two-argument arg() replaces both places in one pass, which keeps a percent sign in a value
// from being expanded.
QString element(const QString &name, const QString &value)
{
    return value.isEmpty() ? QString() : QStringLiteral("<%1>%2</%1>").arg(name, value.toHtmlEscaped());
}

// Elements in the order of their names, as the marketplace sends them.
QString answerOf(const QList<TItem> &items)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><items_seller_list_get_response>"
                                 "<items list=\"true\">");
    for (const TItem &it : items) {
        // The distributor flag 1 and the quantity 5 are fixed for all items. The 5 appears in the
        // row of an item without SKUs, while SKU rows carry their own quantity.
        xml += QStringLiteral("<item>") + element(QStringLiteral("approve_status"), it.approveStatus)
               + element(QStringLiteral("is_fenxiao"), QStringLiteral("1")) + element(QStringLiteral("nick"), it.nick)
               + element(QStringLiteral("num"), QStringLiteral("5")) + element(QStringLiteral("num_iid"), it.numIid)
               + element(QStringLiteral("outer_id"), it.outerId) + element(QStringLiteral("price"), it.price)
               + element(QStringLiteral("property_alias"), it.alias)
               + element(QStringLiteral("props_name"), it.propsName);
        // Without SKUs the list element is left out altogether, which is the case where the
        // builder stores one row for the item itself.
        if (!it.skus.isEmpty()) {
            xml += QStringLiteral("<skus list=\"true\">");
            int n = 0;
            for (const TSku &s : it.skus) {
                // Numbering starts at 1. The first SKU of item 100 gets outer id K1, properties
                // 1:1 and SKU id 1001, the second K2, 1:2 and 1002. Expected rows and the cut
                // point of the unreadable answer depend on this.
                ++n;
                xml += QStringLiteral("<sku>") + element(QStringLiteral("outer_id"), QStringLiteral("K%1").arg(n))
                       + element(QStringLiteral("price"), s.price)
                       + element(QStringLiteral("properties"), QStringLiteral("1:%1").arg(n))
                       + element(QStringLiteral("properties_name"), s.propertiesName)
                       + element(QStringLiteral("quantity"), s.quantity)
                       + element(QStringLiteral("sku_id"), it.numIid + QString::number(n)) + QStringLiteral("</sku>");
            }
            xml += QStringLiteral("</skus>");
        }
        // The title follows the SKUs, so the builder cannot complete a SKU row at the moment it
        // has read the SKU.
        xml += element(QStringLiteral("title"), it.title) + QStringLiteral("</item>");
    }
    return xml + QStringLiteral("</items><request_id>abc</request_id></items_seller_list_get_response>");
}

// Fourteen columns in the order the rows were inserted. The expected strings in rowsOfAnItem_data
// follow this order, so both have to be changed together.
const QString kRowColumns = QStringLiteral(
    "select UserID, title, oldcode, outer_id, color, sku, num, price, Item_Price, sku_properties, outer_id_sku, "
    "sku_id, approve_status, is_fenxiao from TB_Object order by Uniqid");

} // namespace

// The builder is called directly with composed answers, without marketplace or call chain. Tests
// that store rows start from a fresh migrated database, which is why most queries need no filter
// on account or item.
class TestTargetRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest runs this after each test function and data row, also when a check has failed and
    // returned early. It matters because some sinks refer to a list local to the test.
    void cleanup() { Diagnostics::instance().setSink({}); }

    // Article number, item outer id, colour (alias first) and size.
    void derivedValues_data()
    {
        QTest::addColumn<QString>("propsName");
        QTest::addColumn<QString>("outerId");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("skuNames");
        QTest::addColumn<QString>("expected"); // oldcode|outer_id|color|sku
        // Parts are separated by semicolons and read property id, value id, label, value. The
        // first two form the key that an alias refers to, here 1:11 for the colour.
        const QString whiteXl = QStringLiteral("1:11:颜色分类:白色;2:21:尺码:XL");
        // The article number goes to oldcode and, as the item has no outer id, also to outer_id.
        // In the next case the item's own O1 stays and just oldcode takes the number K7.
        QTest::newRow("article number as outer id") << "1:1:品牌:X;2:2:货号:AB12"
                                                    << ""
                                                    << "" << whiteXl << "AB12|AB12|白色|XL";
        QTest::newRow("style number") << "1:1:款号:K7"
                                      << "O1"
                                      << "" << whiteXl << "K7|O1|白色|XL";
        // The model label supplies the number when neither of the two labels from the cases above
        // is present.
        QTest::newRow("model number last") << "1:1:型号:M3;2:2:品牌:X"
                                           << ""
                                           << "" << whiteXl << "M3|M3|白色|XL";
        // The alias key 1:11 equals the key of the SKU's colour, so the seller's own wording
        // replaces the standard name.
        QTest::newRow("alias of the colour") << ""
                                             << "O1"
                                             << "1:11:象牙白" << whiteXl << "|O1|象牙白|XL";
        // Key 1:12 is another colour value and does not apply. Key 2:21 does match the size, but
        // the size stays XL because aliases are used for the colour alone.
        QTest::newRow("alias of another property") << ""
                                                   << "O1"
                                                   << "1:12:象牙白;2:21:大号" << whiteXl << "|O1|白色|XL";
        // A colon inside the alias text gives the entry one part too many. It is then passed over
        // and the standard colour name stays.
        QTest::newRow("alias with a colon") << ""
                                            << "O1"
                                            << "1:11:象:牙白" << whiteXl << "|O1|白色|XL";
        // The line feed is removed from the alias and the text around it joined, so no line break
        // gets into the stored colour.
        QTest::newRow("alias with a line feed") << ""
                                                << "O1"
                                                << "1:11:象牙\n白" << whiteXl << "|O1|象牙白|XL";
        QTest::newRow("plain colour, shoe size") << ""
                                                 << "O1"
                                                 << ""
                                                 << "1:11:颜色:黑;3:31:鞋码:42"
                                                 << "|O1|黑|42";
        // One property: the size is what the source side derives from it.
        QTest::newRow("only a colour") << ""
                                       << "O1"
                                       << ""
                                       << "1:11:颜色分类:红色"
                                       << "|O1|红色|";
        // A lone size must not slip into the colour column. The adult mark in full-width brackets
        // is cut off, leaving XL.
        QTest::newRow("only a size") << ""
                                     << "O1"
                                     << ""
                                     << "2:21:尺码:XL（成人）"
                                     << "|O1||XL";
        // With a label that names neither colour nor size both columns stay empty. The semicolon
        // at the end must not be taken for a second property.
        QTest::newRow("only an unlabelled property") << ""
                                                     << "O1"
                                                     << ""
                                                     << "5:51:规格:大号;"
                                                     << "|O1||";
        QTest::newRow("height, adult mark") << ""
                                            << "O1"
                                            << ""
                                            << "1:11:颜色分类:红色;2:22:参考身高:170（成人）"
                                            << "|O1|红色|170";
        // The colour is found by its label even in last place. The size column is filled from the
        // last property, not from the first, and keeps the label since that is no size label.
        QTest::newRow("size first, colour last") << ""
                                                 << "O1"
                                                 << ""
                                                 << "2:21:尺码:XL;1:11:颜色分类:白色"
                                                 << "|O1|白色|颜色分类:白色";
    }
    void derivedValues()
    {
        QFETCH(QString, propsName);
        QFETCH(QString, outerId);
        QFETCH(QString, alias);
        QFETCH(QString, skuNames);
        QFETCH(QString, expected);
        auto db = migratedDb();
        TItem item;
        item.propsName = propsName;
        item.outerId = outerId;
        item.alias = alias;
        // One SKU gives one row, so the query below needs neither order nor filter, and a surplus
        // row would fail the comparison.
        item.skus = {TSku{skuNames}};
        TargetItemRowBuilder builder(*db, QStringLiteral("shop"));
        const TargetRowsResult result = builder.build(answerOf({item}), false);
        QCOMPARE(result.outcome, TargetRowsResult::Outcome::Stored);
        QCOMPARE(rowsOf(*db, QStringLiteral("select oldcode, outer_id, color, sku from TB_Object")),
                 QStringList{expected});
    }

    // Every column of a SKU row and of the row of an item without SKUs; the
    // title comes after the SKU list in the answer.
    void rowsOfAnItem_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("withSkus");
        QTest::addColumn<QStringList>("rows");
        // For a main account the rows take the seller's spelling: the login is Shop, the stored
        // owner shop. Both rows repeat the item price 12 beside their own SKU price.
        QTest::newRow("SKU rows, main account owned by the nick")
            << "Shop"
            << "shop" << true
            << QStringList{QStringLiteral("shop|标题|AB12|AB12|白色|XL|3|9.5|12|1:1|K1|1001|onsale|1"),
                           QStringLiteral("shop|标题|AB12|AB12|黑色|L|4|8|12|1:2|K2|1002|onsale|1")};
        // A sub-account keeps its full login name as owner, and the nick SHOP serves just for the
        // seller check.
        QTest::newRow("sub-account owns under its full name")
            << "shop:op"
            << "SHOP" << true
            << QStringList{QStringLiteral("shop:op|标题|AB12|AB12|白色|XL|3|9.5|12|1:1|K1|1001|onsale|1"),
                           QStringLiteral("shop:op|标题|AB12|AB12|黑色|L|4|8|12|1:2|K2|1002|onsale|1")};
        // The item's own quantity 5 and price 12 fill the row, with the same price in both price
        // columns. Colour, size and the three SKU columns stay empty.
        QTest::newRow("item without SKUs")
            << "shop"
            << "shop" << false << QStringList{QStringLiteral("shop|标题|AB12|AB12|||5|12|12||||onsale|1")};
    }
    void rowsOfAnItem()
    {
        QFETCH(QString, account);
        QFETCH(QString, nick);
        QFETCH(bool, withSkus);
        QFETCH(QStringList, rows);
        auto db = migratedDb();
        TItem item;
        item.nick = nick;
        item.propsName = QStringLiteral("2:2:货号:AB12");
        // The second SKU overrides quantity and price, so a row that took its values from the
        // neighbouring SKU would be noticed.
        if (withSkus)
            item.skus = {
                TSku{QStringLiteral("1:11:颜色分类:白色;2:21:尺码:XL")},
                TSku{QStringLiteral("1:12:颜色分类:黑色;2:22:尺码:L"), QStringLiteral("4"), QStringLiteral("8")}};
        TargetItemRowBuilder builder(*db, account);
        const TargetRowsResult result = builder.build(answerOf({item}), false);
        QCOMPARE(result.outcome, TargetRowsResult::Outcome::Stored);
        // The result counts rows, not items: one item with two SKUs gives 2.
        QCOMPARE(result.stored, int(rows.size()));
        QCOMPARE(rowsOf(*db, kRowColumns), rows);
    }

    // XML allows the declaration at the very start and nowhere else, so a reader given the leading
    // line break would report an error. The builder has to get past the blank text first.
    void blankTextBeforeTheDeclaration()
    {
        auto db = migratedDb();
        TItem item;
        item.nick = QStringLiteral("shop");
        TargetItemRowBuilder builder(*db, QStringLiteral("shop"));
        const TargetRowsResult result = builder.build(QStringLiteral("\r\n") + answerOf({item}), false);
        QCOMPARE(result.outcome, TargetRowsResult::Outcome::Stored);
        QCOMPARE(result.stored, 1);
    }

    void sellerCheck_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("same");
        QTest::newRow("letters folded") << "shop:op"
                                        << "SHOP" << true;
        QTest::newRow("other shop") << "shop2"
                                    << "shop" << false;
        // Folding must leave characters outside the Latin letters alone while a and A still match.
        QTest::newRow("other letters kept") << "店a"
                                            << "店A" << true;
        // Full-width letters have case pairs in Unicode, so a general case-insensitive comparison
        // would call these two equal. Replacing the folding with Qt::CaseInsensitive would break
        // this case.
        QTest::newRow("full-width letters compare as they are") << "ａ"
                                                                << "Ａ" << false;
    }
    void sellerCheck()
    {
        QFETCH(QString, account);
        QFETCH(QString, nick);
        QFETCH(bool, same);
        // The account is cut to its main part before the comparison, while the nick goes in whole.
        QCOMPARE(SameSeller(AccountMainPart(account), nick), same);
    }

    // The rows of the items before the foreign one stay; nothing after it.
    void sellerMismatchKeepsTheRowsBefore()
    {
        // Items are checked one by one as they are stored, not all beforehand. Item 100 is
        // therefore in the table when item 200 turns out to be foreign, and item 300 is left out
        // although its nick would pass.
        auto db = migratedDb();
        TItem mine;
        mine.skus = {TSku{QStringLiteral("1:11:颜色分类:白色")}};
        TItem foreign = mine;
        foreign.numIid = QStringLiteral("200");
        foreign.nick = QStringLiteral("shop2");
        TItem after = mine;
        after.numIid = QStringLiteral("300");
        TargetItemRowBuilder builder(*db, QStringLiteral("shop"));
        const TargetRowsResult result = builder.build(answerOf({mine, foreign, after}), false);
        QCOMPARE(result.outcome, TargetRowsResult::Outcome::SellerMismatch);
        QCOMPARE(result.message,
                 QStringLiteral("下载失败，选择的登录帐号与下载的宝贝所属卖家不一致,请选择正确的帐号再下载."
                                "\r\n(登录:shop-宝贝归属:shop2)"));
        // The query has no filter, so it also proves that nothing was stored under the foreign
        // seller.
        QCOMPARE(rowsOf(*db, QStringLiteral("select num_iid from TB_Object")), QStringList{QStringLiteral("100")});
    }

    void storageFailures_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("kept");      // num_iid|sku_id of the stored rows
        QTest::addColumn<QString>("diagnostic");    // start of the pane's line
        QTest::addColumn<bool>("refuseSecondItem"); // the database refuses rows of item 200
        // The second of three SKUs has a quantity that is no number. The first stays stored as
        // 1001, and neither the third SKU nor the next item is tried, although both are valid.
        TItem item;
        item.skus = {TSku{QStringLiteral("1:11:颜色分类:白色")},
                     TSku{QStringLiteral("1:12:颜色分类:黑色"), QStringLiteral("x")},
                     TSku{QStringLiteral("1:13:颜色分类:红色")}};
        TItem next = item;
        next.numIid = QStringLiteral("200");
        next.skus = {TSku{QStringLiteral("1:11:颜色分类:白色")}};
        // The message names the field and the item, and the statement that would have been run
        // follows on a new line.
        QTest::newRow("quantity not a number")
            << answerOf({item, next}) << QStringList{QStringLiteral("100|1001")}
            << "Error:'x' is not a valid integer value (quantity, num_iid 100)\r\ninsert into TB_Object" << false;
        TItem good = item;
        good.skus = {TSku{QStringLiteral("1:11:颜色分类:白色")}};
        // Here the values are valid and the database itself refuses. The logged statement must
        // show the actual values instead of placeholders, so the expected start reaches into the
        // values list.
        QTest::newRow("database refuses a row")
            << answerOf({good, next}) << QStringList{QStringLiteral("100|1001")}
            << "Error:refused\r\ninsert into TB_Object (title, oldcode, is_fenxiao, sku_properties, UserID, "
               "outer_id_sku, approve_status, outer_id, color, sku, num, price, num_iid, sku_id, Item_Price, bcheck) "
               "values ('标题'"
            << true;
    }
    void storageFailures()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, kept);
        QFETCH(QString, diagnostic);
        QFETCH(bool, refuseSecondItem);
        auto db = migratedDb();
        // The trigger stands in for a failing insert. In SQLite, abort undoes the current
        // statement and keeps earlier ones, so the row of item 100 remains, and its text becomes
        // the error message.
        if (refuseSecondItem)
            db->exec(QStringLiteral("create trigger refuse before insert on TB_Object when new.num_iid='200' "
                                    "begin select raise(abort, 'refused'); end"));
        QStringList lines;
        Diagnostics::instance().setSink([&lines](const QString &line) { lines << line; });
        TargetItemRowBuilder builder(*db, QStringLiteral("shop"));
        const TargetRowsResult result = builder.build(answer, false);
        QCOMPARE(result.outcome, TargetRowsResult::Outcome::StorageFailure);
        QCOMPARE(rowsOf(*db, QStringLiteral("select num_iid, sku_id from TB_Object order by Uniqid")), kept);
        // A failure is reported once, even when more rows would have followed.
        QCOMPARE(lines.size(), 1);
        // Just the start is compared, which leaves the remaining values of the statement free to
        // change.
        QVERIFY2(lines.first().startsWith(diagnostic), qPrintable(lines.first()));
    }

    // An answer that cannot be read stores none of its items (not the ones
    // before the break either) and names them; the builder stays usable.
    void unreadableAnswerStoresNothing_data()
    {
        QTest::addColumn<QStringList>("batch");
        QTest::addColumn<QStringList>("named");
        // Item 300 is asked for but does not occur in the answer. It must still be named, since
        // the caller cannot know otherwise that it was not stored.
        const QStringList batch{QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300")};
        QTest::newRow("the batch asked for") << batch << batch;
        // Without a batch the names come from the answer itself. Item 200 is included because its
        // number precedes the SKU list in which the break lies.
        QTest::newRow("no batch: the items read")
            << QStringList{} << QStringList{QStringLiteral("100"), QStringLiteral("200")};
    }
    void unreadableAnswerStoresNothing()
    {
        QFETCH(QStringList, batch);
        QFETCH(QStringList, named);
        auto db = migratedDb();
        TItem first;
        first.skus = {TSku{QStringLiteral("1:11:颜色分类:白色")}};
        TItem second = first;
        second.numIid = QStringLiteral("200");
        const QString whole = answerOf({first, second});
        // The cut falls in front of the SKU id of the second item. Item 100 is complete by then,
        // so storing items while reading would leave its row behind.
        const QString cut = whole.left(whole.indexOf(QStringLiteral("<sku_id>2001")));
        QStringList lines;
        Diagnostics::instance().setSink([&lines](const QString &line) { lines << line; });
        TargetItemRowBuilder builder(*db, QStringLiteral("shop"));

        const TargetRowsResult result = builder.build(cut, false, batch);
        Diagnostics::instance().setSink({});

        QCOMPARE(result.outcome, TargetRowsResult::Outcome::Unreadable);
        // This differs from the seller and storage failures, where rows stored before the stop are
        // kept. Here a repeated request can bring the batch again without doubling rows.
        QCOMPARE(result.stored, 0);
        QCOMPARE(result.unreadItems, named);
        QCOMPARE(rowsOf(*db, QStringLiteral("select count(*) from TB_Object")), QStringList{QStringLiteral("0")});
        // One line holds the message, the number of items not stored and their list: 3 names for
        // the batch, 2 for the items read.
        QCOMPARE(lines, QStringList{QStringLiteral("Error:") + result.message
                                    + QStringLiteral("\r\n未能保存的宝贝(%1): ").arg(named.size())
                                    + named.join(QStringLiteral(", "))});
        QVERIFY(result.message.startsWith(QStringLiteral("XML: ")));
        // The same builder object reads the whole answer next. One row per item shows that nothing
        // from the broken attempt was carried over.
        QCOMPARE(builder.build(whole, false).outcome, TargetRowsResult::Outcome::Stored);
        QCOMPARE(rowsOf(*db, QStringLiteral("select num_iid, bcheck from TB_Object order by Uniqid")),
                 QStringList({QStringLiteral("100|1"), QStringLiteral("200|1")}));
    }

    // The item's target entries after its rows: with the option every entry
    // loses its outer id; without it only entries without an outer id or with
    // another state take the item's values; "null" overrides empty it.
    void targetEntryRefresh_data()
    {
        QTest::addColumn<bool>("noOuterId");
        QTest::addColumn<QString>("entryOuterId");
        QTest::addColumn<QString>("entryStatus");
        QTest::addColumn<QString>("outerId2");
        QTest::addColumn<QString>("expected"); // outer_id|title|nick|approve_status
        // The columns describe the entry before the build, and the expected string describes it
        // afterwards. An entry without an outer id takes all the item's values, title and nick
        // included.
        QTest::newRow("empty outer id is filled") << false << ""
                                                  << "onsale"
                                                  << ""
                                                  << "O1|标题|shop|onsale";
        // Outer id present and state equal, so the entry is left as it is, with its old title and
        // nick.
        QTest::newRow("same state keeps its values") << false << "OLD"
                                                     << "onsale"
                                                     << ""
                                                     << "OLD|旧|旧店|onsale";
        // A differing state is enough for a refresh, and the existing outer id OLD is then
        // overwritten with O1.
        QTest::newRow("other state is refreshed") << false << "OLD"
                                                  << "instock"
                                                  << ""
                                                  << "O1|标题|shop|onsale";
        // The option blanks the outer id even where the state is the same, and title and nick are
        // refreshed along with it.
        QTest::newRow("option empties every entry") << true << "OLD"
                                                    << "onsale"
                                                    << ""
                                                    << "|标题|shop|onsale";
        // The entry is first refreshed because its outer id is empty, which explains the new title
        // and nick. The null override then has to win over the item's O1.
        QTest::newRow("null override empties") << false << ""
                                               << "onsale"
                                               << "null"
                                               << "|标题|shop|onsale";
    }
    void targetEntryRefresh()
    {
        QFETCH(bool, noOuterId);
        QFETCH(QString, entryOuterId);
        QFETCH(QString, entryStatus);
        QFETCH(QString, outerId2);
        QFETCH(QString, expected);
        auto db = migratedDb();
        // The placeholders stand for tag, item number, state, outer id and override, in that
        // order, and bindAll must pass them the same way. Old title and nick are fixed text, so a
        // refresh can be recognised.
        const QString insert =
            QStringLiteral("insert into TB_URL (Tag, num_iid, title, nick, approve_status, outer_id, "
                           "outer_id2) values (?,?,'旧','旧店',?,?,?)");
        db->prepare(insert).bindAll(qint64(1), QStringLiteral("100"), entryStatus, entryOuterId, outerId2).exec();
        // A twin on the source side with the same item number. It must come through unchanged in
        // all cases, also with the option set.
        db->prepare(insert).bindAll(qint64(0), QStringLiteral("100"), entryStatus, entryOuterId, outerId2).exec();
        TItem item;
        item.outerId = QStringLiteral("O1");
        // Two SKUs give two rows but the target entry is still expected to hold the item's values
        // once, not those of a SKU.
        item.skus = {TSku{QStringLiteral("1:11:颜色分类:白色")}, TSku{QStringLiteral("1:12:颜色分类:黑色")}};
        TargetItemRowBuilder builder(*db, QStringLiteral("shop"));
        QCOMPARE(builder.build(answerOf({item}), noOuterId).outcome, TargetRowsResult::Outcome::Stored);
        // Ordering by Tag puts the source entry, tag 0, before the target entry, tag 1. The first
        // expected string is therefore built from the values inserted, and the second comes from
        // the data row.
        QCOMPARE(rowsOf(*db, QStringLiteral("select outer_id, title, nick, approve_status from TB_URL order by Tag")),
                 QStringList({entryOuterId + QStringLiteral("|旧|旧店|") + entryStatus, expected}));
    }
};

// As in the download test, the moc output must follow the class because it is declared in a source
// file.
YQ_REGISTER_TEST(TestTargetRows)
#include "tst_targetrows.moc"
