/*
 * Turns a seller list answer into TB_Object rows and brings the matching TB_URL entries up to
 * date. build parses the whole answer before it touches the database, then checks each item's
 * seller and hands the item to storeItem inside one transaction. storeItem writes a row per SKU,
 * or a single row for an item without SKUs, taking colour, size and article number from the
 * property texts through the helpers above it. A seller mismatch or storage failure ends the loop,
 * but the rows written before it are still committed.
 */
#include "target/TargetItemRows.h"

#include "source/RowValues.h"
#include "source/SkuRowWriter.h"
#include "store/Diagnostics.h"
#include "store/TextHelpers.h"

#include <QXmlStreamReader>

namespace yq {

namespace {

// Reads a field's text; the first occurrence of a field counts.
void readField(QXmlStreamReader &xml, QString &field, bool &seen)
{
    // The text is read even for a repeated field, since that is what moves the reader past the
    // element. Child elements add their text instead of raising an error.
    const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    if (!seen) {
        field = text;
        seen = true;
    }
}

SellerSku readSku(QXmlStreamReader &xml)
{
    SellerSku sku;
    bool seen[6] = {};
    // The loop ends at the closing tag of the SKU. Each child must be consumed to its own end, by
    // readField or by skipping, or the loop would take a nested element for a field. A field that
    // is absent stays empty.
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == QLatin1String("outer_id"))
            readField(xml, sku.outerId, seen[0]);
        else if (name == QLatin1String("price"))
            readField(xml, sku.price, seen[1]);
        else if (name == QLatin1String("properties"))
            readField(xml, sku.properties, seen[2]);
        else if (name == QLatin1String("properties_name"))
            readField(xml, sku.propertiesName, seen[3]);
        else if (name == QLatin1String("quantity"))
            readField(xml, sku.quantity, seen[4]);
        else if (name == QLatin1String("sku_id"))
            readField(xml, sku.skuId, seen[5]);
        else
            xml.skipCurrentElement();
    }
    return sku;
}

SellerItem readItem(QXmlStreamReader &xml)
{
    SellerItem item;
    struct {
        const char *name;
        QString *field;
        bool seen;
    } fields[] = {
        {"nick", &item.nick, false},
        {"approve_status", &item.approveStatus, false},
        {"num", &item.num, false},
        {"num_iid", &item.numIid, false},
        {"outer_id", &item.outerId, false},
        {"property_alias", &item.propertyAlias, false},
        {"price", &item.price, false},
        {"title", &item.title, false},
        {"props_name", &item.propsName, false},
        {"is_fenxiao", &item.isFenxiao, false},
    };
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == QLatin1String("skus")) {
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("sku"))
                    item.skus << readSku(xml);
                else
                    xml.skipCurrentElement();
            }
            // The inner loop has already consumed the closing skus tag. Falling through to
            // skipCurrentElement would skip the rest of the item and lose the fields after it.
            continue;
        }
        bool known = false;
        for (auto &f : fields) {
            if (name == QLatin1String(f.name)) {
                readField(xml, *f.field, f.seen);
                known = true;
                break;
            }
        }
        if (!known)
            xml.skipCurrentElement();
    }
    return item;
}

// Labels that are cut out of a size text. The last one has no colon: it is removed from sizes too,
// but does not mark a property as a size in SellerSkuSize.
const QString kSizeLabels[] = {
    QStringLiteral("参考身高:"), QStringLiteral("鞋码:"),     QStringLiteral("尺码:"),    QStringLiteral("容量:"),
    QStringLiteral("型号:"),     QStringLiteral("适用年龄:"), QStringLiteral("（成人）"),
};

// The text before the second ":" (a property's pid:vid); empty when there is
// no second ":".
QString pidVid(const QString &text)
{
    // Positions count from 1, with 0 or less for not found. In "1627207:28320:颜色分类:红" the second
    // colon is at 14, so the first 13 characters, "1627207:28320", are returned.
    const int at = NthCharPosition(2, QLatin1Char(':'), text);
    return at > 0 ? text.left(at - 1).trimmed() : QString();
}

} // namespace

// Collects item elements at whatever depth they start. On a syntax error it returns false but
// leaves the items read up to then in the list, which build uses to name lost items when it has no
// batch.
bool ParseSellerItems(const QString &answer, QList<SellerItem> *items, QString *error)
{
    items->clear();
    QXmlStreamReader xml(XmlAnswerText(answer));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("item"))
            *items << readItem(xml);
    }
    if (xml.hasError()) {
        if (error)
            *error = QStringLiteral("XML: %1 (line %2, column %3)")
                         .arg(xml.errorString())
                         .arg(xml.lineNumber())
                         .arg(xml.columnNumber());
        return false;
    }
    return true;
}

// An account with a colon, such as "shop:anna", owns its rows under that full name; a plain "shop"
// stores them under the nick the answer gives.
QString RowOwner(const QString &account, const QString &nick)
{
    return account.contains(QLatin1Char(':')) ? account : nick;
}

QString SellerMismatchText(const QString &mainPart, const QString &nick)
{
    return QStringLiteral("下载失败，选择的登录帐号与下载的宝贝所属卖家不一致,请选择正确的帐号再下载.\r\n(登录:")
           + mainPart + QStringLiteral("-宝贝归属:") + nick + QStringLiteral(")");
}

QString ArticleNumber(const QString &propsName)
{
    // The added semicolon closes the last property, so its value can be found like the others. The
    // labels' order decides, not the text's: "型号:X1;货号:A12" gives A12.
    const QString names = propsName + QLatin1Char(';');
    for (const char *label : {"货号:", "款号:", "型号:"}) {
        const QString value = TextBetween(names, QString::fromUtf8(label), QStringLiteral(";"));
        if (!value.isEmpty())
            return value;
    }
    return {};
}

AliasTable ParseAliasTable(const QString &propertyAlias)
{
    AliasTable table;
    for (const QString &piece : propertyAlias.split(QLatin1Char(';'))) {
        // "1627207:28320:深红" splits at the second colon into the key "1627207:28320" and the alias
        // "深红". A piece with fewer than two colons is dropped. "1627207:28320:" is kept with an
        // empty alias, which SellerSkuColour then passes over.
        const int at = NthCharPosition(2, QLatin1Char(':'), piece);
        if (at <= 0)
            continue;
        table.append({piece.left(at - 1).trimmed(), piece.mid(at)});
    }
    return table;
}

QString SellerSkuColour(const QString &propertiesName, const AliasTable &aliases)
{
    const QString names = propertiesName + QLatin1Char(';');
    // Only the first property's pid:vid is looked up, so the colour is expected to come first in
    // the text.
    const QString key = pidVid(names);
    if (!key.isEmpty()) {
        for (const auto &[pidvid, alias] : aliases) {
            if (pidvid.compare(key, Qt::CaseInsensitive) != 0)
                continue;
            // An alias with ":" is a broken entry, an empty one says nothing:
            // the property's own value serves better.
            if (!alias.isEmpty() && !alias.contains(QLatin1Char(':'))) {
                QString colour = alias;
                colour.remove(QLatin1Char('\n'));
                return colour;
            }
            // The first entry for the key settles the matter: when it is unusable, later
            // duplicates are not tried and the property's own value is taken.
            break;
        }
    }
    const QString colour = TextBetween(names, QStringLiteral("颜色分类:"), QStringLiteral(";"));
    return colour.isEmpty() ? TextBetween(names, QStringLiteral("颜色:"), QStringLiteral(";")) : colour;
}

QString SellerSkuSize(const QString &propertiesName)
{
    // A single property that is no size (a colour-only item) leaves the size
    // empty, as the SKU row writer of the source side does: otherwise the
    // key differs between the two sides and the item never matches.
    if (propertiesName.split(QLatin1Char(';'), Qt::SkipEmptyParts).size() == 1) {
        bool labelled = false;
        for (const QString &label : kSizeLabels)
            labelled = labelled || (label.endsWith(QLatin1Char(':')) && propertiesName.contains(label));
        if (!labelled)
            return {};
    }
    // The size is the last property's text after its pid:vid.
    // "1627207:28320:颜色分类:红;20509:28314:尺码:M" has 6 colons; the text after the 5th is "尺码:M", and
    // removing the label leaves "M". A label that is not in the list stays in the size.
    const int colons = int(propertiesName.count(QLatin1Char(':')));
    const int at = NthCharPosition(colons - 1, QLatin1Char(':'), propertiesName);
    QString size = propertiesName.mid(at);
    for (const QString &label : kSizeLabels)
        size.remove(label);
    return size;
}

// The statements are prepared once and reused for each item, so they need a reset between uses.
// m_urlChanged leaves an entry alone when it already has an outer id and its status is the same;
// its ?4 is bound once and used twice. m_urlNull blanks the outer id where outer_id2 holds "null"
// in exactly that case.
TargetItemRowBuilder::TargetItemRowBuilder(Database &db, const QString &account)
    : m_db(db)
    , m_account(account)
    // Rows arrive pending, so an increment upload sends each of them once.
    , m_insert(db, QStringLiteral("insert into TB_Object (title, oldcode, is_fenxiao, sku_properties, UserID, "
                                  "outer_id_sku, approve_status, outer_id, color, sku, num, price, num_iid, "
                                  "sku_id, Item_Price, bcheck) "
                                  "values (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,1)"))
    , m_urlAll(db, QStringLiteral("update TB_URL set outer_id=?1, title=?2, nick=?3, approve_status=?4 "
                                  "where Tag=1 and num_iid=?5"))
    , m_urlChanged(db, QStringLiteral("update TB_URL set outer_id=?1, title=?2, nick=?3, approve_status=?4 "
                                      "where Tag=1 and num_iid=?5 and (outer_id='' or approve_status<>?4)"))
    , m_urlNull(db, QStringLiteral("update TB_URL set outer_id='' where Tag=1 and num_iid=?1 "
                                   "and trim(outer_id2)='null' collate binary"))
{
}

void TargetItemRowBuilder::storeItem(const SellerItem &item, const QString &owner, bool noOuterId, int *stored)
{
    const QString article = ArticleNumber(item.propsName);
    // An item without an outer id of its own is stored under its article number. The SKU's outer
    // id has no such substitute.
    const QString itemOuterId = item.outerId.isEmpty() ? article : item.outerId;
    const qint64 fenxiao =
        IntegerOf(item.isFenxiao.isEmpty() ? QStringLiteral("0") : item.isFenxiao, "is_fenxiao", item.numIid);
    // The item's own values are converted before the first insert, so a failure here leaves no row
    // of this item behind.
    const double itemPrice = MoneyOf(item.price, "price", item.numIid);
    const AliasTable aliases = ParseAliasTable(item.propertyAlias);

    auto insert = [&](const QString &properties, const QString &skuOuterId, const QString &colour, const QString &size,
                      qint64 num, double price, const QString &skuId) {
        // Remembers the statement started last; build logs its text on a database error and resets
        // it at the end.
        m_running = &m_insert;
        m_insert.reset();
        m_insert.bind(1, item.title)
            .bind(2, article)
            .bind(3, fenxiao)
            .bind(4, properties)
            .bind(5, owner)
            .bind(6, skuOuterId)
            .bind(7, item.approveStatus)
            .bind(8, itemOuterId)
            .bind(9, colour)
            .bind(10, size)
            .bind(11, num)
            .bind(12, price)
            .bind(13, item.numIid)
            .bind(14, skuId)
            .bind(15, itemPrice);
        m_insert.exec();
        m_insert.reset();
        // Counted only once the insert has succeeded, so the total also holds when a later SKU of
        // the item fails.
        ++*stored;
    };

    // The entry is refreshed after the item's rows, and also when a later SKU
    // fails: the rows stored so far are then still described by it.
    bool anyStored = false;
    auto refreshEntry = [&] {
        // With no row stored there is nothing for the entry to describe, and it keeps its old
        // values.
        if (!anyStored)
            return;
        // Without outer ids the entry is always rewritten and its outer id blanked; otherwise only
        // an entry with an empty outer id or a changed status is touched. The "null" rule runs
        // second, because it has to undo an outer id that the first update may just have written.
        Statement &update = noOuterId ? m_urlAll : m_urlChanged;
        m_running = &update;
        update.reset();
        update.bind(1, noOuterId ? QString() : itemOuterId)
            .bind(2, item.title)
            .bind(3, owner)
            .bind(4, item.approveStatus)
            .bind(5, item.numIid);
        update.exec();
        update.reset();
        m_running = &m_urlNull;
        m_urlNull.reset();
        m_urlNull.bind(1, item.numIid);
        m_urlNull.exec();
        m_urlNull.reset();
    };

    try {
        if (item.skus.isEmpty()) {
            // No SKUs means one row for the item as a whole: its own num and price, with
            // properties, colour, size and SKU number empty.
            insert(QString(), QString(), QString(), QString(), IntegerOf(item.num, "num", item.numIid), itemPrice,
                   QString());
            anyStored = true;
        } else {
            for (const SellerSku &sku : item.skus) {
                insert(sku.properties, sku.outerId, SellerSkuColour(sku.propertiesName, aliases),
                       SellerSkuSize(sku.propertiesName), IntegerOf(sku.quantity, "quantity", item.numIid),
                       MoneyOf(sku.price, "price", item.numIid), sku.skuId);
                anyStored = true;
            }
        }
    } catch (...) {
        try {
            refreshEntry();
        } catch (const DbError &) {
            // The first failure is the one reported.
        }
        // Passes on the original exception, so build can tell a value that did not convert from a
        // database error.
        throw;
    }
    refreshEntry();
}

TargetRowsResult TargetItemRowBuilder::build(const QString &answer, bool noOuterId, const QStringList &batch)
{
    TargetRowsResult result;
    auto fail = [&](const QString &text, const QString &statement) {
        result.outcome = TargetRowsResult::Outcome::StorageFailure;
        result.message = text;
        QString line = QStringLiteral("Error:") + text;
        if (!statement.isEmpty())
            line += QStringLiteral("\r\n") + statement;
        Diagnostics::instance().append(line);
    };

    QList<SellerItem> items;
    QString parseError;
    if (!ParseSellerItems(answer, &items, &parseError)) {
        // Nothing of it is stored; the run goes on and its end counts the
        // items that were lost.
        result.outcome = TargetRowsResult::Outcome::Unreadable;
        result.message = parseError;
        // Items after the break were never read, so the whole batch counts as lost when it is
        // known. Without a batch only the items read before the error can be named.
        if (batch.isEmpty()) {
            for (const SellerItem &item : std::as_const(items))
                result.unreadItems << item.numIid;
        } else {
            result.unreadItems = batch;
        }
        Diagnostics::instance().append(UnreadAnswerDiagnostic(parseError, result.unreadItems));
        return result;
    }

    const QString mainPart = AccountMainPart(m_account);
    try {
        Transaction tx(m_db);
        for (const SellerItem &item : items) {
            // Checked for each item before it is stored, so no row of another seller's item is
            // written. The break leads to the commit, not to a rollback.
            if (!SameSeller(mainPart, item.nick)) {
                result.outcome = TargetRowsResult::Outcome::SellerMismatch;
                result.message = SellerMismatchText(mainPart, item.nick);
                break;
            }
            try {
                storeItem(item, RowOwner(m_account, item.nick), noOuterId, &result.stored);
            } catch (const RowFailure &e) {
                fail(e.text(), StatementText(m_insert, false));
                break;
            } catch (const DbError &e) {
                fail(e.text(), StatementText(*m_running, true));
                break;
            }
        }
        // Rows stored before a mismatch or a failure stay.
        tx.commit();
    } catch (const DbError &e) {
        // Reached when the transaction itself fails, for instance at the commit. The rows counted
        // so far were not committed, so the count goes back to 0, and the outcome becomes a
        // storage failure even if a mismatch had been noted.
        result.stored = 0;
        fail(e.text(), QString());
    }
    m_running->reset();
    return result;
}

} // namespace yq
