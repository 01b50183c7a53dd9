#include "source/SkuRowWriter.h"

#include "source/RowValues.h"
#include "store/Diagnostics.h"
#include "store/TextHelpers.h"

#include <QStringView>
#include <QXmlStreamReader>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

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

} // namespace

// The texts of one SKU's fields: views into the answer text, or into the
// decoded copies kept beside it.
struct SkuFields {
    QStringView value[FieldCount];
};

namespace {
bool isXmlSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isNameChar(char16_t c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

// Reads the plain form every marketplace answer takes (an optional UTF-8
// declaration, elements with at most one attribute, texts with XML's own
// entities and character references) about ten times faster than the full
// reader. Whatever lies outside that form (comments, CDATA, processing
// instructions, namespaces, names beyond ASCII, carriage returns, which the
// full reader rewrites, a field holding elements, broken markup) makes it
// give up, and the full reader takes the answer from the start: such
// answers, the broken ones and their errors included, are read as before.
class PlainAnswerScanner
{
public:
    PlainAnswerScanner(QStringView text, std::vector<SkuFields> &skus, QStringList &decoded)
        : m_s(text.utf16())
        , m_n(text.size())
        , m_skus(skus)
        , m_decoded(decoded)
    {
    }

    bool run()
    {
        if (QStringView(m_s, m_n).contains(u'\r'))
            return false;
        if (startsWith(u"<?xml") && !declaration())
            return false;
        std::vector<QStringView> open;
        open.reserve(16);
        bool rootDone = false;
        while (true) {
            const qsizetype textStart = m_i;
            while (m_i < m_n && m_s[m_i] != u'<')
                ++m_i;
            const QStringView text(m_s + textStart, m_i - textStart);
            if (open.empty() ? !allSpace(text) : !plainText(text))
                return false;
            if (m_i == m_n)
                break;
            ++m_i;
            if (m_i < m_n && m_s[m_i] == u'/') {
                ++m_i;
                const QStringView name = readName();
                skipSpace();
                if (name.isEmpty() || open.empty() || open.back() != name || !take(u'>'))
                    return false;
                if (!closeElement(open.size() - 1, text))
                    return false;
                open.pop_back();
                rootDone = open.empty();
                continue;
            }
            if (rootDone)
                return false;
            const QStringView name = readName();
            if (name.isEmpty())
                return false;
            bool selfClosing = false;
            int attributes = 0;
            while (true) {
                const bool space = skipSpace();
                if (take(u'>'))
                    break;
                if (startsWith(u"/>")) {
                    m_i += 2;
                    selfClosing = true;
                    break;
                }
                if (!space || attributes == 1 || readName().isEmpty() || !take(u'=') || !quoted(nullptr))
                    return false;
                ++attributes;
            }
            if (!openElement(open.size(), name))
                return false;
            open.push_back(name);
            if (selfClosing) {
                if (!closeElement(open.size() - 1, QStringView()))
                    return false;
                open.pop_back();
                rootDone = open.empty();
            }
        }
        return rootDone;
    }

private:
    bool startsWith(const char16_t *text) const
    {
        return QStringView(m_s + m_i, m_n - m_i).startsWith(QStringView(text));
    }

    bool take(char16_t c)
    {
        if (m_i < m_n && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }

    bool skipSpace()
    {
        const qsizetype from = m_i;
        while (m_i < m_n && isXmlSpace(m_s[m_i]))
            ++m_i;
        return m_i > from;
    }

    static bool allSpace(QStringView text)
    {
        for (QChar c : text) {
            if (!isXmlSpace(c.unicode()))
                return false;
        }
        return true;
    }

    QStringView readName()
    {
        const qsizetype from = m_i;
        if (m_i < m_n && isNameStart(m_s[m_i])) {
            ++m_i;
            while (m_i < m_n && isNameChar(m_s[m_i]))
                ++m_i;
        }
        return QStringView(m_s + from, m_i - from);
    }

    // A quoted value without "<" and with sound references; its text in *value.
    bool quoted(QStringView *value)
    {
        if (m_i >= m_n || (m_s[m_i] != u'"' && m_s[m_i] != u'\''))
            return false;
        const char16_t quote = m_s[m_i++];
        const qsizetype from = m_i;
        while (m_i < m_n && m_s[m_i] != quote) {
            if (m_s[m_i] == u'<')
                return false;
            ++m_i;
        }
        if (m_i == m_n)
            return false;
        const QStringView text(m_s + from, m_i - from);
        ++m_i;
        if (value)
            *value = text;
        return plainText(text);
    }

    // version="1.0", then optionally encoding="utf-8" and standalone="yes"/"no".
    bool declaration()
    {
        m_i += 5;
        int next = 0;
        while (true) {
            const bool space = skipSpace();
            if (startsWith(u"?>")) {
                m_i += 2;
                return next > 0;
            }
            QStringView value;
            const QStringView name = space ? readName() : QStringView();
            if (name.isEmpty() || !take(u'=') || !quoted(&value))
                return false;
            if (next == 0 && name == u"version" && value == u"1.0")
                next = 1;
            else if (next == 1 && name == u"encoding" && value.compare(u"utf-8", Qt::CaseInsensitive) == 0)
                next = 2;
            else if (next >= 1 && next < 3 && name == u"standalone" && (value == u"yes" || value == u"no"))
                next = 3;
            else
                return false;
        }
    }

    // The five XML entities and character references of XML characters
    // ("&" starts nothing else once XmlAnswerText has cleaned the answer),
    // and no "]]>".
    static bool plainText(QStringView text)
    {
        if (text.contains(u"]]>"))
            return false;
        for (qsizetype at = text.indexOf(u'&'); at >= 0; at = text.indexOf(u'&', at + 1)) {
            if (reference(text, at, nullptr) < 0)
                return false;
        }
        return true;
    }

    // The length of the reference at text[at] ("&" to ";"), its character in
    // *code; -1 when it is none.
    static qsizetype reference(QStringView text, qsizetype at, char32_t *code)
    {
        const QStringView rest = text.mid(at + 1);
        static const struct {
            const char16_t *name;
            char16_t code;
        } named[] = {{u"amp;", u'&'}, {u"lt;", u'<'}, {u"gt;", u'>'}, {u"quot;", u'"'}, {u"apos;", u'\''}};
        for (const auto &entity : named) {
            if (rest.startsWith(QStringView(entity.name))) {
                if (code)
                    *code = entity.code;
                return 1 + QStringView(entity.name).size();
            }
        }
        if (!rest.startsWith(u'#'))
            return -1;
        const bool hex = rest.size() > 1 && rest[1] == u'x';
        qsizetype i = hex ? 2 : 1;
        const qsizetype digits = i;
        char32_t value = 0;
        for (; i < rest.size() && i - digits < 8; ++i) {
            const char16_t c = rest[i].unicode();
            int d = -1;
            if (c >= u'0' && c <= u'9')
                d = c - u'0';
            else if (hex && c >= u'a' && c <= u'f')
                d = c - u'a' + 10;
            else if (hex && c >= u'A' && c <= u'F')
                d = c - u'A' + 10;
            if (d < 0)
                break;
            value = value * (hex ? 16 : 10) + char32_t(d);
        }
        if (i == digits || i >= rest.size() || rest[i] != u';')
            return -1;
        const bool xmlChar = value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value <= 0xD7FF)
                             || (value >= 0xE000 && value <= 0xFFFD) || (value >= 0x10000 && value <= 0x10FFFF);
        if (!xmlChar)
            return -1;
        if (code)
            *code = value;
        return 1 + i + 1;
    }

    // The text with its references replaced, kept in the decoded copies.
    QStringView decode(QStringView text)
    {
        if (!text.contains(u'&'))
            return text;
        QString out;
        out.reserve(text.size());
        qsizetype from = 0;
        for (qsizetype at = text.indexOf(u'&'); at >= 0; at = text.indexOf(u'&', from)) {
            char32_t code = 0;
            const qsizetype length = reference(text, at, &code);
            out += text.mid(from, at - from);
            const char32_t one[] = {code};
            out += QString::fromUcs4(one, 1);
            from = at + length;
        }
        out += text.mid(from);
        m_decoded.append(out);
        return m_decoded.constLast();
    }

    // The element `name` opens at depth `depth` (the root's is 0).
    bool openElement(size_t depth, QStringView name)
    {
        if (m_field >= 0)
            return false; // a field holding elements: the full reader joins their texts
        if (!m_inSku) {
            if (name == u"sku") {
                m_inSku = true;
                m_skuDepth = depth;
                m_sku = SkuFields();
                std::fill(std::begin(m_seen), std::end(m_seen), false);
            }
            return true;
        }
        if (depth == m_skuDepth + 1) {
            // The first occurrence of a field counts, as when cutting text.
            const int field = fieldOf(name);
            if (field >= 0 && !m_seen[field]) {
                m_field = field;
                m_seen[field] = true;
            }
        }
        return true;
    }

    // The element at `depth` ends; `text` is the text just before its end tag.
    bool closeElement(size_t depth, QStringView text)
    {
        if (!m_inSku)
            return true;
        if (m_field >= 0 && depth == m_skuDepth + 1) {
            m_sku.value[m_field] = decode(text);
            m_field = -1;
        } else if (depth == m_skuDepth) {
            m_inSku = false;
            if (!m_sku.value[NumIid].isEmpty())
                m_skus.push_back(m_sku);
        }
        return true;
    }

    const char16_t *m_s;
    qsizetype m_n;
    qsizetype m_i = 0;
    std::vector<SkuFields> &m_skus;
    QStringList &m_decoded;
    bool m_inSku = false;
    size_t m_skuDepth = 0;
    int m_field = -1; // the field whose text is being read
    SkuFields m_sku;
    bool m_seen[FieldCount] = {};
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
        // In entry order, so of two entries of one item the later one's code
        // stays, whatever index the planner reads the list by.
        auto st = db.prepare(
            QStringLiteral("select num_iid, outer_id2 from TB_URL where Tag=0 and outer_id2<>'' order by Uniqid"));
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

const SkuRowWriter::UrlInfo &SkuRowWriter::urlInfo(QStringView numIid)
{
    // An answer lists the SKUs of one item together.
    if (m_lastUrl && m_lastUrlKey == numIid)
        return *m_lastUrl;
    const QString key = numIid.toString();
    auto it = m_urlCache.find(key);
    if (it == m_urlCache.end()) {
        UrlInfo info;
        m_lookup.reset();
        m_lookup.bind(1, qint64(m_tag)).bind(2, key);
        if (m_lookup.step()) {
            info.found = true;
            info.title = m_lookup.text(0);
            info.outerId = EffectiveOuterId(m_lookup.text(1), m_lookup.text(2));
            info.nulled = m_lookup.text(2).trimmed() == QLatin1String("null");
            info.state = m_lookup.text(3).trimmed();
        }
        m_lookup.reset();
        it = m_urlCache.insert(key, info);
    }
    m_lastUrlKey = key;
    m_lastUrl = &*it;
    return *it;
}

namespace {

// SQLite's NOCASE: ASCII letters folded, nothing else.
bool sameNocase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

void SkuRowWriter::prefetchUrls(const std::vector<SkuFields> &skus)
{
    // The entries of all the answer's items in one statement per hundred,
    // through the list's index on num_iid, instead of one lookup each.
    QStringList keys;
    for (const SkuFields &sku : skus) {
        const QStringView key = sku.value[NumIid];
        if ((keys.isEmpty() || keys.constLast() != key) && !keys.contains(key))
            keys << key.toString();
    }
    const qsizetype chunk = 100;
    for (qsizetype from = 0; from < keys.size(); from += chunk) {
        const QStringList part = keys.mid(from, chunk);
        QString sql = QStringLiteral("select num_iid, title, outer_id, outer_id2, approve_status from TB_URL "
                                     "where Tag=?1 and num_iid in (");
        for (qsizetype i = 0; i < part.size(); ++i)
            sql += (i ? QStringLiteral(",?") : QStringLiteral("?")) + QString::number(i + 2);
        sql += QStringLiteral(") order by Uniqid");
        std::vector<UrlInfo> infos(size_t(part.size()));
        try {
            Statement st(*m_db, sql);
            st.bind(1, qint64(m_tag));
            for (qsizetype i = 0; i < part.size(); ++i)
                st.bind(int(i + 2), part[i]);
            while (st.step()) {
                const QString numIid = st.text(0);
                for (qsizetype i = 0; i < part.size(); ++i) {
                    // The first entry (by Uniqid) of each item counts, as with one lookup each.
                    UrlInfo &info = infos[size_t(i)];
                    if (info.found || !sameNocase(part[i], numIid))
                        continue;
                    info.found = true;
                    info.title = st.text(1);
                    info.outerId = EffectiveOuterId(st.text(2), st.text(3));
                    info.nulled = st.text(3).trimmed() == QLatin1String("null");
                    info.state = st.text(4).trimmed();
                }
            }
        } catch (const DbError &) {
            continue; // each item is then looked up on its own, and a failure reported with its row
        }
        for (qsizetype i = 0; i < part.size(); ++i)
            m_urlCache.insert(part[i], infos[size_t(i)]);
    }
}

void SkuRowWriter::bindText(int index, QStringView text)
{
    // Encoded into a buffer the writer keeps, so a row costs no allocation
    // and SQLite need not copy it; bound as toUtf8() would give it.
    std::vector<char> &buffer = m_utf8[index];
    buffer.resize(size_t(text.size()) * 3 + 1);
    char *out = buffer.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (!QChar::isSurrogate(c)) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            const char32_t u = QChar::surrogateToUcs4(c, text[++i].unicode());
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            m_insert.bind(index, text.toString()); // a lone surrogate: as Qt writes it
            return;
        }
    }
    const int size = int(out - buffer.data());
    if (sqlite3_bind_text(m_insert.handle(), index, buffer.data(), size, SQLITE_STATIC) != SQLITE_OK)
        throw DbError(m_db->lastErrorText());
}

void SkuRowWriter::store(const SkuFields &sku, const QString &account)
{
    const QStringView numIid = sku.value[NumIid];
    const qint64 quantity = IntegerOf(sku.value[Quantity], "quantity", numIid);
    const double price = MoneyOf(sku.value[Price], "price", numIid);

    const UrlInfo &url = urlInfo(numIid);
    const QStringView title = url.title.isEmpty() ? sku.value[Title] : QStringView(url.title);
    // An entry without any outer id, or none at all (deleted while the
    // download ran): the answer's own outer id.
    const QStringView outerId =
        url.outerId.isEmpty() && !url.nulled ? sku.value[OuterId].trimmed() : QStringView(url.outerId);
    const QString names = sku.value[PropertiesName].toString();
    const QString colour = DeriveSkuColour(names, sku.value[PropertyAlias].toString(), m_useAlias);
    const QString size = DeriveSkuSize(names);

    m_insert.reset();
    bindText(1, title);
    bindText(2, outerId);
    bindText(3, account);
    bindText(4, sku.value[Barcode]);
    bindText(5, outerId);
    bindText(6, colour);
    bindText(7, size);
    m_insert.bind(8, quantity).bind(9, price);
    bindText(10, numIid);
    bindText(11, sku.value[SkuId]);
    if (m_account) {
        // The answer carries no state; the seller's own entry knows it
        // when the shop list was downloaded (warehouse items are not on sale).
        bindText(12, url.state.isEmpty() ? QStringView(u"onsale") : QStringView(url.state));
        bindText(13, sku.value[Properties].trimmed());
    }
    m_insert.exec();
    m_insert.reset();
}

SkuSaveResult SkuRowWriter::ProcessXML_Save(const QString &answer, const QStringList &batch)
{
    SkuSaveResult result;
    m_urlCache.clear();
    m_lastUrl = nullptr;

    const QString text = XmlAnswerText(answer);
    const QString account = m_account.value_or(QString());
    QString failureLine;   // the first failure and its statement
    QStringList lostSkus;  // num_iid/sku_id of every SKU read but not stored
    QStringList seenItems; // item numbers in the order the answer shows them
    auto noteItem = [&](QStringView numIid) {
        if (seenItems.isEmpty() || seenItems.constLast() != numIid)
            seenItems << numIid.toString();
    };

    try {
        Transaction tx(*m_db);
        // The whole answer is read before a row is stored: an answer that
        // cannot be read is stored not at all.
        std::vector<SkuFields> skus;
        skus.reserve(size_t(text.size() / 256));
        QStringList texts; // what the views of `skus` point into, besides `text`
        if (!PlainAnswerScanner(text, skus, texts).run()) {
            skus.clear();
            texts.clear();
            QXmlStreamReader xml(text);
            SkuFields sku;
            bool seen[FieldCount] = {};
            bool inSku = false;
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::StartElement) {
                    if (!inSku && xml.name() == QLatin1String("sku")) {
                        inSku = true;
                        sku = SkuFields();
                        std::fill(std::begin(seen), std::end(seen), false);
                        continue;
                    }
                    if (inSku) {
                        // The first occurrence of a field counts, as when cutting text.
                        const int field = fieldOf(xml.name());
                        if (field >= 0 && !seen[field]) {
                            texts.append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
                            sku.value[field] = texts.constLast();
                            seen[field] = true;
                        } else {
                            xml.skipCurrentElement();
                        }
                    }
                } else if (token == QXmlStreamReader::EndElement && inSku && xml.name() == QLatin1String("sku")) {
                    inSku = false;
                    if (!sku.value[NumIid].isEmpty())
                        skus.push_back(sku);
                }
            }
            if (xml.hasError()) {
                // Half an answer stored would pass for the whole batch: nothing
                // of it is kept, and its items are named as lost.
                for (const SkuFields &read : skus)
                    noteItem(read.value[NumIid]);
                if (inSku && !sku.value[NumIid].isEmpty())
                    noteItem(sku.value[NumIid]);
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
        }

        prefetchUrls(skus);
        bool failing = false; // after a failure the rest is only counted
        for (const SkuFields &sku : skus) {
            noteItem(sku.value[NumIid]);
            if (!failing) {
                try {
                    store(sku, account);
                    ++result.stored;
                    continue;
                } catch (const RowFailure &e) {
                    failing = true;
                    result.error = e.text();
                    failureLine =
                        QStringLiteral("Error:") + e.text() + QStringLiteral("\r\n") + StatementText(m_insert, false);
                } catch (const DbError &e) {
                    failing = true;
                    result.error = e.text();
                    failureLine =
                        QStringLiteral("Error:") + e.text() + QStringLiteral("\r\n") + StatementText(m_insert, true);
                }
            }
            ++result.failed;
            lostSkus << sku.value[NumIid].toString() + QLatin1Char('/') + sku.value[SkuId].toString();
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
