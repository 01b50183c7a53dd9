#include "source/SkuRowWriter.h"

#include "source/RowValues.h"
#include "store/Diagnostics.h"
#include "store/TextHelpers.h"

#include <QStringView>
#include <QXmlStreamReader>

namespace yq {

namespace {

const QString kColourLabel = QStringLiteral("颜色");
const QString kColourClassLabel = QStringLiteral("颜色分类:");
const QString kColourPlainLabel = QStringLiteral("颜色:");

// Tried in this order; the first that occurs anywhere wins.
const QString kSizeLabels[] = {
    QStringLiteral("参考身高:"), QStringLiteral("鞋码:"), QStringLiteral("尺码:"),
    QStringLiteral("容量:"),     QStringLiteral("型号:"), QStringLiteral("适用年龄:"),
};

// Text before the first `sep`; the whole text when there is none.
QString before(const QString &text, const QString &sep)
{
    const qsizetype at = text.indexOf(sep);
    return at < 0 ? text : text.left(at);
}

// Text after the first `sep`; empty when there is none.
QString after(const QString &text, QChar sep)
{
    const qsizetype at = text.indexOf(sep);
    return at < 0 ? QString() : text.mid(at + 1);
}

// The pid:vid of the colour property: the first property when it is the
// colour, otherwise the second one.
QString colourKey(const QString &names)
{
    const QString first = before(names, QStringLiteral(";"));
    if (first.contains(kColourLabel))
        return before(first, QStringLiteral(":颜色"));
    const QString rest = after(names, QLatin1Char(';'));
    const QString pid = before(rest, QStringLiteral(":"));
    const QString vid = before(after(rest, QLatin1Char(':')), QStringLiteral(":"));
    return pid + QLatin1Char(':') + vid;
}

// The alias of property `key` in "pid:vid:alias;..." ; matched on whole
// pid:vid pairs so "1:11" never picks up the alias of "21:11".
QString aliasFor(const QString &aliases, const QString &key)
{
    const QString prefix = key + QLatin1Char(':');
    for (const QString &piece : aliases.split(QLatin1Char(';'))) {
        if (piece.startsWith(prefix))
            return piece.mid(prefix.size());
    }
    return {};
}

enum Field {
    NumIid,
    PropertiesName,
    Title,
    OuterId,
    Barcode,
    Quantity,
    Price,
    SkuId,
    PropertyAlias,
    Properties,
    FieldCount
};

// Called for every element of the answer, so no allocation and no hashing.
int fieldOf(QStringView name)
{
    switch (name.size()) {
    case 5:
        if (name == QLatin1String("title"))
            return Title;
        if (name == QLatin1String("price"))
            return Price;
        break;
    case 6:
        if (name == QLatin1String("sku_id"))
            return SkuId;
        break;
    case 7:
        if (name == QLatin1String("num_iid"))
            return NumIid;
        if (name == QLatin1String("barcode"))
            return Barcode;
        break;
    case 8:
        if (name == QLatin1String("outer_id"))
            return OuterId;
        if (name == QLatin1String("quantity"))
            return Quantity;
        break;
    case 10:
        if (name == QLatin1String("properties"))
            return Properties;
        break;
    case 14:
        if (name == QLatin1String("property_alias"))
            return PropertyAlias;
        break;
    case 15:
        if (name == QLatin1String("properties_name"))
            return PropertiesName;
        break;
    }
    return -1;
}

struct Fragment {
    QString value[FieldCount];
    bool seen[FieldCount] = {};
    void clear()
    {
        for (int i = 0; i < FieldCount; ++i) {
            value[i].clear();
            seen[i] = false;
        }
    }
};

} // namespace

QString DeriveSkuColour(const QString &names, const QString &aliases, bool useAlias)
{
    if (!names.contains(kColourLabel))
        return {};
    QString colour = TextBetween(names, kColourClassLabel, QStringLiteral(";"));
    if (colour.isEmpty())
        colour = TextBetween(names, kColourPlainLabel, QStringLiteral(";"));
    if (colour.isEmpty())
        colour = TextBetween(names, kColourClassLabel, QString());
    if (colour.isEmpty())
        colour = TextBetween(names, kColourPlainLabel, QString());
    if (useAlias) {
        // An alias that is empty or not found leaves the property's own value.
        const QString alias = aliasFor(aliases, colourKey(names));
        if (!alias.isEmpty())
            colour = alias;
    }
    return colour;
}

QString DeriveSkuSize(const QString &names)
{
    QString size;
    for (const QString &label : kSizeLabels) {
        if (names.contains(label)) {
            size = TextBetween(names, label, QString());
            break;
        }
    }
    size.remove(QStringLiteral("（成人）"));
    return before(size, QStringLiteral(";"));
}

QString EffectiveOuterId(const QString &outerId, const QString &outerId2)
{
    const QString replacement = outerId2.trimmed();
    if (replacement == QLatin1String("null"))
        return {};
    return replacement.isEmpty() ? outerId.trimmed() : replacement;
}

QString WithUnsavedSkuNote(const QString &message, int unsavedRows, int unreadItems)
{
    QString text = message;
    if (unsavedRows > 0)
        text += QStringLiteral("\r\n(有 %1 个SKU数据未能保存,详情见调试信息.)").arg(unsavedRows);
    if (unreadItems > 0)
        text += QStringLiteral("\r\n(有 %1 个宝贝的数据无法读取,未能保存,详情见调试信息.)").arg(unreadItems);
    return text;
}

QString UnreadAnswerDiagnostic(const QString &error, const QStringList &items)
{
    return QStringLiteral("Error:") + error + QStringLiteral("\r\n未能保存的宝贝(%1): ").arg(items.size())
           + items.join(QStringLiteral(", "));
}

bool ApplyOuterIdReplacements(Database &db, const std::function<bool(int, int)> &step)
{
    QList<QPair<QString, QString>> replacements;
    {
        auto st = db.prepare(QStringLiteral("select num_iid, outer_id2 from TB_URL where Tag=0 and outer_id2<>''"));
        while (st.step())
            replacements.append({st.text(0), st.text(1)});
    }
    Transaction tx(db);
    auto update = db.prepare(QStringLiteral("update TB_Source set outer_id=? where num_iid=?"));
    bool complete = true;
    for (int i = 0; i < replacements.size(); ++i) {
        if (step && !step(i + 1, int(replacements.size()))) {
            complete = false;
            break;
        }
        update.bindAll(EffectiveOuterId(QString(), replacements[i].second), replacements[i].first).exec();
    }
    tx.commit();
    return complete;
}

SkuRowWriter SkuRowWriter::forSource(Database &db)
{
    return SkuRowWriter(db, 0, std::nullopt);
}

SkuRowWriter SkuRowWriter::forTarget(Database &db, const QString &account)
{
    return SkuRowWriter(db, 1, account);
}

SkuRowWriter::SkuRowWriter(Database &db, int tag, std::optional<QString> account)
    : m_db(&db)
    , m_tag(tag)
    , m_account(std::move(account))
    , m_lookup(db, QStringLiteral(
                       "select title, outer_id, outer_id2, approve_status from TB_URL where Tag=?1 and num_iid=?2 "
                       "order by Uniqid limit 1"))
    // Target rows arrive pending, so an increment upload sends each of them once.
    , m_insert(db, m_account
                       ? QStringLiteral("insert into TB_Object (title, oldcode, sku_properties, UserID, "
                                        "outer_id_sku, approve_status, outer_id, color, sku, num, price, "
                                        "num_iid, sku_id, bcheck) "
                                        "values (?1,?2,?13,?3,?4,?12,?5,?6,?7,?8,?9,?10,?11,1)")
                       : QStringLiteral("insert into TB_Source (title, oldcode, sku_properties, nick, "
                                        "outer_id_sku, approve_status, outer_id, color, sku, num, price, "
                                        "num_iid, sku_id) values (?1,?2,'',?3,?4,'onsale',?5,?6,?7,?8,?9,?10,?11)"))
{
}

const SkuRowWriter::UrlInfo &SkuRowWriter::urlInfo(const QString &numIid)
{
    auto it = m_urlCache.find(numIid);
    if (it != m_urlCache.end())
        return *it;
    UrlInfo info;
    m_lookup.reset();
    m_lookup.bind(1, qint64(m_tag)).bind(2, numIid);
    if (m_lookup.step()) {
        info.found = true;
        info.title = m_lookup.text(0);
        info.outerId = EffectiveOuterId(m_lookup.text(1), m_lookup.text(2));
        info.nulled = m_lookup.text(2).trimmed() == QLatin1String("null");
        info.state = m_lookup.text(3).trimmed();
    }
    m_lookup.reset();
    return *m_urlCache.insert(numIid, info);
}

SkuSaveResult SkuRowWriter::ProcessXML_Save(const QString &answer, const QStringList &batch)
{
    SkuSaveResult result;
    m_urlCache.clear();

    QXmlStreamReader xml(XmlAnswerText(answer));
    Fragment sku;
    bool inSku = false;
    bool failing = false; // after a failure the rest is only counted
    const QString account = m_account.value_or(QString());
    QString failureLine;   // the first failure and its statement
    QStringList lostSkus;  // num_iid/sku_id of every SKU read but not stored
    QStringList seenItems; // item numbers in the order the answer shows them

    auto fail = [&](const QString &text, const QString &statement) {
        failing = true;
        result.error = text;
        failureLine = QStringLiteral("Error:") + text;
        if (!statement.isEmpty())
            failureLine += QStringLiteral("\r\n") + statement;
    };

    auto store = [&]() {
        const QString numIid = sku.value[NumIid];
        const QString &names = sku.value[PropertiesName];
        const qint64 quantity = IntegerOf(sku.value[Quantity], "quantity", numIid);
        const double price = MoneyOf(sku.value[Price], "price", numIid);

        const UrlInfo &url = urlInfo(numIid);
        const QString title = url.title.isEmpty() ? sku.value[Title] : url.title;
        // An entry without any outer id, or none at all (deleted while the
        // download ran): the answer's own outer id.
        const QString outerId = url.outerId.isEmpty() && !url.nulled ? sku.value[OuterId].trimmed() : url.outerId;

        m_insert.reset();
        m_insert.bind(1, title)
            .bind(2, outerId)
            .bind(3, account)
            .bind(4, sku.value[Barcode])
            .bind(5, outerId)
            .bind(6, DeriveSkuColour(names, sku.value[PropertyAlias], m_useAlias))
            .bind(7, DeriveSkuSize(names))
            .bind(8, quantity)
            .bind(9, price)
            .bind(10, numIid)
            .bind(11, sku.value[SkuId]);
        if (m_account) {
            // The answer carries no state; the seller's own entry knows it
            // when the shop list was downloaded (warehouse items are not on sale).
            m_insert.bind(12, url.state.isEmpty() ? QStringLiteral("onsale") : url.state);
            m_insert.bind(13, sku.value[Properties].trimmed());
        }
        m_insert.exec();
        m_insert.reset();
    };

    try {
        Transaction tx(*m_db);
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (!inSku && xml.name() == QLatin1String("sku")) {
                    inSku = true;
                    sku.clear();
                    continue;
                }
                if (inSku) {
                    // The first occurrence of a field counts, as when cutting text.
                    const int field = fieldOf(xml.name());
                    if (field >= 0 && !sku.seen[field]) {
                        sku.value[field] = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                        sku.seen[field] = true;
                    } else {
                        xml.skipCurrentElement();
                    }
                }
            } else if (token == QXmlStreamReader::EndElement && inSku && xml.name() == QLatin1String("sku")) {
                inSku = false;
                const QString &numIid = sku.value[NumIid];
                if (numIid.isEmpty())
                    continue;
                if (seenItems.isEmpty() || seenItems.last() != numIid)
                    seenItems << numIid;
                if (!failing) {
                    try {
                        store();
                        ++result.stored;
                        continue;
                    } catch (const RowFailure &e) {
                        fail(e.text(), StatementText(m_insert, false));
                    } catch (const DbError &e) {
                        fail(e.text(), StatementText(m_insert, true));
                    }
                }
                ++result.failed;
                lostSkus << numIid + QLatin1Char('/') + sku.value[SkuId];
            }
        }
        if (xml.hasError()) {
            // Half an answer stored would pass for the whole batch: nothing
            // of it is kept (the transaction rolls back), and its items are
            // named as lost.
            if (inSku && !sku.value[NumIid].isEmpty() && (seenItems.isEmpty() || seenItems.last() != sku.value[NumIid]))
                seenItems << sku.value[NumIid];
            result.stored = 0;
            result.failed = 0;
            result.unreadItems = batch.isEmpty() ? seenItems : batch;
            result.error = QStringLiteral("XML: %1 (line %2, column %3)")
                               .arg(xml.errorString())
                               .arg(xml.lineNumber())
                               .arg(xml.columnNumber());
            Diagnostics::instance().append(UnreadAnswerDiagnostic(result.error, result.unreadItems));
            m_lookup.reset();
            m_insert.reset();
            return result;
        }
        tx.commit();
    } catch (const DbError &e) {
        // begin/commit failed: nothing of this answer is kept.
        result.failed += result.stored;
        result.stored = 0;
        result.error = e.text();
        failureLine = QStringLiteral("Error:") + e.text();
        lostSkus = QStringList{QStringLiteral("num_iid ") + seenItems.join(QStringLiteral(", "))};
    }
    if (result.failed > 0)
        Diagnostics::instance().append(failureLine + QStringLiteral("\r\n未能保存的SKU(%1): ").arg(result.failed)
                                       + lostSkus.join(QStringLiteral(", ")));
    m_lookup.reset();
    return result;
}

} // namespace yq
