// The REST gateway: verification of the system parameters as the marketplace
// does it, then the methods Yunque calls, answered from the stateful shops.

#include "MarketplacePrivate.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace yq::sandbox {

namespace {

// The limit is inclusive: parseNumIids accepts a list of 20 numbers and refuses one of 21.
constexpr int kMaxNumIids = 20;
// A larger page_size is refused as an invalid argument, not cut down to this value.
constexpr int kMaxPageSize = 200;
constexpr int kDefaultPageSize = 40;
// The window reaches both ways, because the gateway compares the absolute difference: a clock 600
// seconds fast or slow still passes, 601 seconds does not.
constexpr qint64 kTimestampWindowSecs = 10 * 60;
// A fixed offset without daylight saving. Timestamps are read in this zone and "modified" texts
// are written in it, so both sides of a call speak the same local time.
const QTimeZone kMarketplaceZone(8 * 3600); // GMT+8

// One element of an answer. Children of an ordinary element are written in
// the order of their names; a list keeps its order and carries list="true".
struct Node {
    // Written into the tags as it stands, without escaping, so it has to be a valid element name.
    QString name;
    // Written only when there are no children; render ignores it otherwise.
    QString text;
    QList<Node> children;
    bool isList = false;
    bool asEntered = false; // references in the text go out unescaped (Item::textsAsEntered)

    // The returned reference points into children, so the next add or append may invalidate it.
    // Use it at once, as addField does to set asEntered.
    Node &add(const QString &childName, const QString &value)
    {
        children.append(Node{childName, value, {}, false});
        return children.last();
    }
};

// "&nbsp;", "&#11;" and the like at text[at].
bool startsReference(const QString &text, qsizetype at)
{
    // Anything shaped like a reference counts, whether or not the name exists: "&foo;" matches,
    // while "& b" and "&nbsp" without its semicolon do not.
    static const QRegularExpression re(QStringLiteral("^&#?[A-Za-z0-9]+;"));
    // Matching on a view that begins at the position lets "^" anchor there, without copying the
    // rest of the text.
    return re.match(QStringView(text).mid(at)).hasMatch();
}

// Appends to out, reading each input character once, so an "&amp;" it has just written is not
// escaped a second time.
void escapeInto(QString &out, const QString &text, bool asEntered = false)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        // With asEntered, "a&nbsp;b & c" becomes "a&nbsp;b &amp; c"; without it, the first
        // ampersand is escaped too and gives "a&amp;nbsp;b &amp; c".
        case '&': out += asEntered && startsReference(text, i) ? QLatin1String("&") : QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
}

// Works recursively: an element is either a leaf with escaped text or a container of rendered
// children. A node with neither comes out as an empty pair of tags.
void render(QString &out, const Node &n)
{
    out += QLatin1Char('<') + n.name + (n.isList ? QLatin1String(" list=\"true\">") : QLatin1String(">"));
    if (n.children.isEmpty()) {
        escapeInto(out, n.text, n.asEntered);
    } else {
        // The node is const, so the sorting is done on a copy.
        QList<Node> kids = n.children;
        // The order of a list is the order of its results and must survive. Among ordinary
        // children the stable sort keeps siblings of the same name in the order they were added.
        if (!n.isList)
            std::stable_sort(kids.begin(), kids.end(), [](const Node &a, const Node &b) { return a.name < b.name; });
        for (const Node &k : kids)
            render(out, k);
    }
    out += QLatin1String("</") + n.name + QLatin1Char('>');
}

QString requestId()
{
    // A random number below 2^50 gives at most ten characters in base 36. They are digits and
    // lower-case letters, so the callers can insert them without escaping.
    return QString::number(QRandomGenerator::global()->bounded(Q_INT64_C(1) << 50), 36);
}

PageAnswer xmlAnswer(const QString &body)
{
    // The body must already be escaped markup; only the declaration is put in front here. The
    // UTF-8 conversion has to agree with both the content type and the declaration.
    PageAnswer a;
    a.contentType = "text/xml;charset=UTF-8";
    a.body = QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" ?>") + body.toUtf8();
    return a;
}

// A success answer: the root's fields in name order, request_id last.
PageAnswer successAnswer(const QString &root, const QList<Node> &fields)
{
    QString out;
    QList<Node> kids = fields;
    // The root is written by hand and not through render, so its fields need the same sorting
    // here.
    std::stable_sort(kids.begin(), kids.end(), [](const Node &a, const Node &b) { return a.name < b.name; });
    out += QLatin1Char('<') + root + QLatin1Char('>');
    for (const Node &k : kids)
        render(out, k);
    // Rendered apart from the sorted fields, because by name it would land before "total_results"
    // instead of at the end.
    render(out, Node{QStringLiteral("request_id"), requestId(), {}, false});
    out += QLatin1String("</") + root + QLatin1Char('>');
    return xmlAnswer(out);
}

// Does not drop an empty list, which would be written as an empty element. The queries therefore
// add a list only when it has entries.
Node list(const QString &name, QList<Node> entries)
{
    return Node{name, {}, std::move(entries), true};
}

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toTimeZone(kMarketplaceZone).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool isDigits(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    return re.match(s).hasMatch();
}

bool parseInt(const QString &s, int *value)
{
    // Nine digits at most keep the value within int (999999999 is below 2^31), so toInt cannot
    // overflow. On a mismatch *value stays untouched, which lets callers preset a default.
    static const QRegularExpression re(QStringLiteral("^-?[0-9]{1,9}$"));
    if (!re.match(s).hasMatch())
        return false;
    *value = s.toInt();
    return true;
}

// Prices are positive decimals with at most two places; the shop keeps them as "12.50".
bool parsePrice(const QString &s, double *value)
{
    // "12", "12.5" and "12.50" match; "12.", ".5", "12.505", "-1" and "1e3" do not.
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,2})?$"));
    if (!re.match(s).hasMatch())
        return false;
    *value = s.toDouble();
    // "0" and "0.00" fit the pattern but are refused here, after *value has been set to zero.
    return *value > 0;
}

QString priceText(double v)
{
    // Two fixed places and no exponent, so 12.5 becomes "12.50".
    return QString::number(v, 'f', 2);
}

// The fields parameter: item fields, and SKU fields (with "sku." in front for item lists).
struct FieldSet {
    QSet<QString> item;
    QSet<QString> sku;

    // With prefixes, "title,sku.price" gives item {title} and sku {price}. Without them every name
    // is a SKU field, so a plain "price" means the SKU's price. Unknown names are kept without an
    // error and simply match nothing later.
    static FieldSet parse(const QString &text, bool skuFieldsArePrefixed)
    {
        FieldSet f;
        for (const QString &raw : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString name = raw.trimmed();
            if (!skuFieldsArePrefixed)
                f.sku.insert(name);
            else if (name.startsWith(QLatin1String("sku.")))
                f.sku.insert(name.mid(4));
            else
                f.item.insert(name);
        }
        return f;
    }
};

// An empty value leaves the element out even if it was asked for. A count of zero is passed as "0"
// and therefore still appears.
void addField(Node &n, const QSet<QString> &wanted, const QString &name, const QString &value, bool asEntered = false)
{
    if (wanted.contains(name) && !value.isEmpty())
        n.add(name, value).asEntered = asEntered;
}

// If none of the wanted names applies, the result is an empty sku element, not a missing one.
Node skuNode(const Item &item, const Sku &s, const QSet<QString> &f, bool owner)
{
    Node n{QStringLiteral("sku"), {}, {}, false};
    addField(n, f, QStringLiteral("barcode"), s.barcode);
    addField(n, f, QStringLiteral("num_iid"), item.numIid);
    // The shop's own code is shown to a session of that shop only; others get the SKU without it,
    // and no error.
    if (owner)
        addField(n, f, QStringLiteral("outer_id"), s.outerId);
    addField(n, f, QStringLiteral("price"), s.price);
    addField(n, f, QStringLiteral("properties"), s.properties);
    addField(n, f, QStringLiteral("properties_name"), s.propertiesName, item.textsAsEntered);
    addField(n, f, QStringLiteral("quantity"), QString::number(s.quantity));
    addField(n, f, QStringLiteral("sku_id"), s.skuId);
    return n;
}

Node itemNode(const Item &item, const FieldSet &f, bool owner)
{
    Node n{QStringLiteral("item"), {}, {}, false};
    addField(n, f.item, QStringLiteral("approve_status"), item.approveStatus);
    // Passed as "0" rather than as an empty text, so addField does not drop the field for ordinary
    // items.
    addField(n, f.item, QStringLiteral("is_fenxiao"), item.isFenxiao ? QStringLiteral("1") : QStringLiteral("0"));
    addField(n, f.item, QStringLiteral("nick"), item.nick);
    addField(n, f.item, QStringLiteral("num"), QString::number(item.num));
    addField(n, f.item, QStringLiteral("num_iid"), item.numIid);
    if (owner)
        addField(n, f.item, QStringLiteral("outer_id"), item.outerId);
    addField(n, f.item, QStringLiteral("price"), item.price);
    addField(n, f.item, QStringLiteral("property_alias"), item.propertyAlias, item.textsAsEntered);
    addField(n, f.item, QStringLiteral("props_name"), item.propsName, item.textsAsEntered);
    addField(n, f.item, QStringLiteral("title"), item.title, item.textsAsEntered);
    // The list appears when at least one SKU field was requested and the item has SKUs. The name
    // "skus" in the fields parameter does not bring it in.
    if (!f.sku.isEmpty() && !item.skus.isEmpty()) {
        QList<Node> skus;
        for (const Sku &s : item.skus)
            skus.append(skuNode(item, s, f.sku, owner));
        n.children.append(list(QStringLiteral("skus"), skus));
    }
    return n;
}

// Methods, the system parameters they need and the arguments they require.
struct MethodInfo {
    // Must be true for every method that uses call.shop or call.session without a null check; only
    // taobao.item.skus.get handles a call without a session.
    bool needsSession;
    // Checked in this order; the first one that is missing or empty is named in the error.
    QStringList required;
};

const QHash<QString, MethodInfo> &methods()
{
    // Also the list of known methods: a name that is not here is answered with "Invalid Method". A
    // new entry needs its own branch in gateway(), since whatever reaches the end of that function
    // is handled as a delisting.
    static const QHash<QString, MethodInfo> table = {
        {QStringLiteral("taobao.item.skus.get"), {false, {QStringLiteral("fields"), QStringLiteral("num_iids")}}},
        {QStringLiteral("taobao.items.onsale.get"), {true, {QStringLiteral("fields")}}},
        {QStringLiteral("taobao.items.inventory.get"), {true, {QStringLiteral("fields")}}},
        {QStringLiteral("taobao.items.seller.list.get"),
         {true, {QStringLiteral("fields"), QStringLiteral("num_iids")}}},
        {QStringLiteral("taobao.item.quantity.update"),
         {true, {QStringLiteral("num_iid"), QStringLiteral("quantity")}}},
        {QStringLiteral("taobao.skus.quantity.update"), {true, {QStringLiteral("num_iid")}}},
        {QStringLiteral("taobao.item.sku.update"), {true, {QStringLiteral("num_iid"), QStringLiteral("properties")}}},
        {QStringLiteral("taobao.item.price.update"), {true, {QStringLiteral("num_iid"), QStringLiteral("price")}}},
        {QStringLiteral("taobao.item.update.listing"), {true, {QStringLiteral("num"), QStringLiteral("num_iid")}}},
        {QStringLiteral("taobao.item.update.delisting"), {true, {QStringLiteral("num_iid")}}},
    };
    return table;
}

PageAnswer invalidArgument(const QString &name)
{
    // The name needs no escaping here, as errorAnswer escapes the sub code.
    return errorAnswer(41, QStringLiteral("Invalid Arguments"), QStringLiteral("isv.invalid-parameter:") + name);
}

PageAnswer remoteError(const QString &subCode, const QString &subMsg)
{
    return errorAnswer(15, QStringLiteral("Remote service error"), subCode, subMsg);
}

PageAnswer insufficientPermissions()
{
    return errorAnswer(27, QStringLiteral("Insufficient session permissions"));
}

PageAnswer itemNotFound()
{
    return remoteError(QStringLiteral("isv.item-not-exist"), QStringLiteral("商品不存在"));
}

// The arguments of one call, read by name.
struct Call {
    QString method;
    QHash<QString, QString> args;
    // Points into the marketplace's session table and stays null when the call carries no session.
    const Session *session = nullptr;
    Shop *shop = nullptr; // the session's shop

    // An absent argument reads as an empty string, so has() treats "not sent" and "sent empty"
    // alike.
    QString arg(const char *name) const { return args.value(QLatin1String(name)); }
    bool has(const char *name) const { return !arg(name).isEmpty(); }
};

// num_iids: at most 20 item numbers, comma-separated.
bool parseNumIids(const QString &text, QStringList *out)
{
    *out = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Trims in place, so that the caller gets clean numbers from a list such as "12, 34".
    for (QString &s : *out) {
        s = s.trimmed();
        if (!isDigits(s))
            return false;
    }
    // A text of nothing but commas leaves an empty list and is refused. Duplicates are kept and
    // count towards the limit.
    return !out->isEmpty() && out->size() <= kMaxNumIids;
}

} // namespace

// Turns "taobao.item.skus.get" into "item_skus_get_response".
static QString rootFor(const QString &apiMethod)
{
    QString m = apiMethod;
    if (m.startsWith(QLatin1String("taobao.")))
        m = m.mid(7);
    return m.replace(QLatin1Char('.'), QLatin1Char('_')) + QLatin1String("_response");
}

// Assembled by hand because the order is fixed: sorted by name as in render, request_id would come
// before sub_code. The message and both sub texts are escaped here, so callers pass plain text.
PageAnswer errorAnswer(int code, const QString &msg, const QString &subCode, const QString &subMsg)
{
    QString out = QStringLiteral("<error_response><code>%1</code><msg>").arg(code);
    escapeInto(out, msg);
    out += QLatin1String("</msg>");
    // Empty sub texts leave out their elements altogether.
    if (!subCode.isEmpty()) {
        out += QLatin1String("<sub_code>");
        escapeInto(out, subCode);
        out += QLatin1String("</sub_code>");
    }
    if (!subMsg.isEmpty()) {
        out += QLatin1String("<sub_msg>");
        escapeInto(out, subMsg);
        out += QLatin1String("</sub_msg>");
    }
    out += QLatin1String("<request_id>") + requestId() + QLatin1String("</request_id></error_response>");
    return xmlAnswer(out);
}

// Builds the answer for a simulated fault from the same helpers as genuine refusals, so a client
// sees the same form in both cases.
PageAnswer faultAnswer(Fault fault)
{
    switch (fault) {
    case Fault::Limited:
        return errorAnswer(7, QStringLiteral("App Call Limited"),
                           QStringLiteral("accesscontrol.limited-by-app-access-count"),
                           QStringLiteral("This ban will last for 1 more seconds"));
    case Fault::IspError:
        return remoteError(QStringLiteral("isp.top-remote-connection-timeout"), QStringLiteral("调用后端服务超时"));
    case Fault::BusinessError: return itemNotFound();
    // Every fault without a case of its own is answered as a lack of session permissions.
    default: return insufficientPermissions();
    }
}

// Works in stages: system parameters, signature, session, required arguments, then the branch of
// the method. Each stage returns at its first error, so the order decides which error a call with
// several mistakes gets. The parameters stay a list beside the lookup table because the signature
// is computed from that list.
PageAnswer Marketplace::Private::gateway(const QList<QPair<QString, QString>> &params)
{
    Call call;
    // If a name is sent twice, the first value counts.
    for (const auto &p : params)
        if (!call.args.contains(p.first))
            call.args.insert(p.first, p.second);

    // System parameters, in the order the marketplace checks them.
    const QString appKey = call.arg("app_key");
    if (appKey.isEmpty())
        return errorAnswer(28, QStringLiteral("Missing App Key"));
    if (!applications.contains(appKey))
        return errorAnswer(29, QStringLiteral("Invalid App Key"));
    call.method = call.arg("method");
    if (call.method.isEmpty())
        return errorAnswer(21, QStringLiteral("Missing Method"));
    // The table is a static constant, so this iterator stays valid for the later session and
    // argument checks.
    const auto info = methods().constFind(call.method);
    if (info == methods().constEnd())
        return errorAnswer(22, QStringLiteral("Invalid Method"));
    const QString timestamp = call.arg("timestamp");
    if (timestamp.isEmpty())
        return errorAnswer(31, QStringLiteral("Missing Timestamp"));
    {
        static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
        // The date and time parts are parsed separately, skipping the character between them. The
        // pattern is what insists on a space there, while isValid() refuses well-formed nonsense
        // such as month 13.
        const QDateTime when(QDate::fromString(timestamp.left(10), QStringLiteral("yyyy-MM-dd")),
                             QTime::fromString(timestamp.mid(11), QStringLiteral("HH:mm:ss")), kMarketplaceZone);
        // Switching timestampCheck off lifts only the time window; a malformed timestamp is still
        // refused.
        if (!form.match(timestamp).hasMatch() || !when.isValid()
            || (timestampCheck && std::abs(when.secsTo(QDateTime::currentDateTimeUtc())) > kTimestampWindowSecs))
            return errorAnswer(32, QStringLiteral("Invalid Timestamp"));
    }
    const QString secret = applications.value(appKey);
    // Stays empty for an unknown sign_method, which the comparison below then turns into "Invalid
    // Signature".
    QString expected;
    // HMAC-MD5 with the secret as key, in upper-case hex. The comparison is case-sensitive, so the
    // same digest in lower case does not pass.
    if (call.arg("sign_method") == QLatin1String("hmac")) {
        const QByteArray text = signedText(params);
        expected = QString::fromLatin1(
            QMessageAuthenticationCode::hash(text, secret.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
    } else if (call.arg("sign_method").isEmpty() || call.arg("sign_method") == QLatin1String("md5")) {
        expected = signMd5(params, secret);
    }
    if (expected.isEmpty() || call.arg("sign") != expected)
        return errorAnswer(25, QStringLiteral("Invalid Signature"));
    const QString sessionKey = call.arg("session");
    // A session that is sent is checked even for a method that does not need one: an unknown key
    // is an error, not an anonymous call.
    if (!sessionKey.isEmpty()) {
        const auto s = sessions.constFind(sessionKey);
        if (s == sessions.constEnd())
            return errorAnswer(27, QStringLiteral("Invalid Session"));
        call.session = &*s;
        call.shop = &q->shop(s->nick);
    } else if (info->needsSession) {
        return errorAnswer(26, QStringLiteral("Missing Session"));
    }
    // Comes after the session check, so a call that lacks both its session and an argument is told
    // about the session.
    for (const QString &name : info->required)
        if (call.args.value(name).isEmpty())
            return errorAnswer(40, QStringLiteral("Missing Required Arguments"),
                               QStringLiteral("isv.missing-parameter:") + name);

    const QString root = rootFor(call.method);

    if (call.method == QLatin1String("taobao.item.skus.get")) {
        QStringList ids;
        if (!parseNumIids(call.arg("num_iids"), &ids))
            return invalidArgument(QStringLiteral("num_iids"));
        const FieldSet f = FieldSet::parse(call.arg("fields"), false);
        QList<Node> skus;
        // Looks in all shops, since this method is not tied to the session's shop. The SKUs form
        // one flat list in the order of the requested numbers, and numbers found nowhere are
        // skipped without an error.
        for (const QString &id : ids)
            for (auto &[nick, shop] : shops)
                if (const Item *item = shop.item(id)) {
                    // Decided per shop: in a single answer the outer_id can appear for the
                    // session's own items and be absent from those of others.
                    const bool owner = call.session && call.session->nick == nick;
                    for (const Sku &s : item->skus)
                        skus.append(skuNode(*item, s, f.sku, owner));
                }
        QList<Node> fields;
        // If nothing was found, the answer is still a success and holds just the request_id.
        if (!skus.isEmpty())
            fields.append(list(QStringLiteral("skus"), skus));
        return successAnswer(root, fields);
    }

    if (call.method == QLatin1String("taobao.items.onsale.get")
        || call.method == QLatin1String("taobao.items.inventory.get")) {
        int pageNo = 1, pageSize = kDefaultPageSize;
        // Without the argument the preset default stays; with it, the value must be a number from
        // 1 upwards.
        if (call.has("page_no") && (!parseInt(call.arg("page_no"), &pageNo) || pageNo < 1))
            return invalidArgument(QStringLiteral("page_no"));
        if (call.has("page_size")
            && (!parseInt(call.arg("page_size"), &pageSize) || pageSize < 1 || pageSize > kMaxPageSize))
            return invalidArgument(QStringLiteral("page_size"));
        const QString status = call.method == QLatin1String("taobao.items.onsale.get") ? QStringLiteral("onsale")
                                                                                       : QStringLiteral("instock");
        // An empty search text matches every item of the status; otherwise it is looked for
        // anywhere in the title, ignoring case.
        const QString searched = call.arg("q");
        QList<const Item *> matches;
        // Iterating over the constant view avoids detaching the container, so the stored pointers
        // refer to the shop's own items.
        for (const Item &item : std::as_const(call.shop->items))
            if (item.approveStatus == status
                && (searched.isEmpty() || item.title.contains(searched, Qt::CaseInsensitive)))
                matches.append(&item);
        const FieldSet f = FieldSet::parse(call.arg("fields"), true);
        QList<Node> page;
        // Page 3 with 40 per page starts at index 80. The cast comes before the multiplication
        // because a large page number times the page size can exceed int. A page past the end is
        // simply empty.
        for (qsizetype i = qsizetype(pageNo - 1) * pageSize; i < matches.size() && page.size() < pageSize; ++i)
            page.append(itemNode(*matches[i], f, true));
        QList<Node> fields;
        if (!page.isEmpty())
            fields.append(list(QStringLiteral("items"), page));
        // Counts all matches, not those on this page, so a client can work out how many pages
        // there are; it is sent for an empty page as well.
        fields.append(Node{QStringLiteral("total_results"), QString::number(matches.size()), {}, false});
        return successAnswer(root, fields);
    }

    if (call.method == QLatin1String("taobao.items.seller.list.get")) {
        QStringList ids;
        if (!parseNumIids(call.arg("num_iids"), &ids))
            return invalidArgument(QStringLiteral("num_iids"));
        const FieldSet f = FieldSet::parse(call.arg("fields"), true);
        QList<Node> items;
        // Only the session's shop is searched. Numbers it does not hold are left out without an
        // error, so the answer may have fewer items than were asked for.
        for (const QString &id : ids)
            if (const Item *item = call.shop->item(id))
                items.append(itemNode(*item, f, true));
        QList<Node> fields;
        if (!items.isEmpty())
            fields.append(list(QStringLiteral("items"), items));
        return successAnswer(root, fields);
    }

    // The update methods: one item of the session's own shop.
    if (!isDigits(call.arg("num_iid")))
        return invalidArgument(QStringLiteral("num_iid"));
    // The lookup is confined to the session's shop, so another shop's item is answered as not
    // existing.
    Item *item = call.shop->item(call.arg("num_iid"));
    if (!item)
        return itemNotFound();

    if (call.method == QLatin1String("taobao.item.quantity.update")) {
        // Type 1, the default, sets the stock to the quantity; type 2 adds the quantity to it.
        int quantity = 0, type = 1;
        if (!parseInt(call.arg("quantity"), &quantity))
            return invalidArgument(QStringLiteral("quantity"));
        if (call.has("type") && (!parseInt(call.arg("type"), &type) || (type != 1 && type != 2)))
            return invalidArgument(QStringLiteral("type"));
        // A negative quantity makes sense only as a change, so it is refused when the stock is to
        // be set.
        if (type == 1 && quantity < 0)
            return invalidArgument(QStringLiteral("quantity"));
        // Stays null when the item's own stock is meant.
        Sku *sku = nullptr;
        if (call.has("sku_id")) {
            sku = item->sku(call.arg("sku_id"));
            if (!sku)
                return remoteError(QStringLiteral("isv.sku-not-exist"), QStringLiteral("SKU不存在"));
        } else if (!item->skus.isEmpty()) {
            // An item with SKUs does not take a total directly; the caller has to name the SKU.
            return remoteError(QStringLiteral("isv.item-has-sku"), QStringLiteral("该商品有SKU,请按SKU更新库存"));
        }
        // The reference lets one calculation serve both the SKU's and the item's stock.
        int &target = sku ? sku->quantity : item->num;
        // With a stock of 5 and type 2, -3 gives 2, while -6 gives -1 and is refused before
        // anything is written.
        const int result = type == 1 ? quantity : target + quantity;
        if (result < 0)
            return remoteError(QStringLiteral("isv.item-quantity-negative"), QStringLiteral("更新后的库存不能小于0"));
        target = result;
        // Has to run before the answer is built, which reads item->num.
        item->recount();
        const QString modified = nowText();
        Node n{QStringLiteral("item"), {}, {}, false};
        n.add(QStringLiteral("iid"), item->numIid);
        n.add(QStringLiteral("modified"), modified);
        n.add(QStringLiteral("num"), QString::number(item->num));
        n.add(QStringLiteral("num_iid"), item->numIid);
        if (sku) {
            Node s{QStringLiteral("sku"), {}, {}, false};
            s.add(QStringLiteral("modified"), modified);
            s.add(QStringLiteral("quantity"), QString::number(sku->quantity));
            s.add(QStringLiteral("sku_id"), sku->skuId);
            n.children.append(list(QStringLiteral("skus"), {s}));
        }
        return successAnswer(root, {n});
    }

    if (call.method == QLatin1String("taobao.skus.quantity.update")) {
        // Every SKU of the list is checked before any is changed: a refused
        // call changes nothing.
        int type = 1;
        if (call.has("type") && (!parseInt(call.arg("type"), &type) || (type != 1 && type != 2)))
            return invalidArgument(QStringLiteral("type"));
        // If both lists are sent, skuid_quantities is used and the other is ignored.
        const bool byOuterId = !call.has("skuid_quantities") && call.has("outerid_quantities");
        const QString listName = byOuterId ? QStringLiteral("outerid_quantities") : QStringLiteral("skuid_quantities");
        // The method table cannot express "one of the two", so this requirement is checked here,
        // with the error the general check would give.
        if (!call.has("skuid_quantities") && !byOuterId)
            return errorAnswer(40, QStringLiteral("Missing Required Arguments"),
                               QStringLiteral("isv.missing-parameter:skuid_quantities"));
        // Holds the target and final stock of each change until the whole list has been checked.
        // The pointers stay valid because item->skus is neither extended nor shortened in between.
        QList<QPair<Sku *, int>> changes;
        const QString listText = byOuterId ? call.arg("outerid_quantities") : call.arg("skuid_quantities");
        for (const QString &pair : listText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // The last colon separates the quantity, so a key may contain colons itself: "a:b:5"
            // means key "a:b" and quantity 5. A missing colon or an empty key gives a position of
            // 0 or less and is refused.
            const int colon = pair.lastIndexOf(QLatin1Char(':'));
            int quantity = 0;
            if (colon <= 0 || !parseInt(pair.mid(colon + 1), &quantity) || (type == 1 && quantity < 0))
                return invalidArgument(listName);
            const QString key = pair.left(colon);
            Sku *sku = nullptr;
            for (Sku &candidate : item->skus)
                if ((byOuterId ? candidate.outerId : candidate.skuId) == key)
                    sku = &candidate;
            if (!sku)
                return remoteError(QStringLiteral("isv.sku-not-exist"), QStringLiteral("SKU不存在:") + key);
            const int result = type == 1 ? quantity : sku->quantity + quantity;
            if (result < 0)
                return remoteError(QStringLiteral("isv.item-quantity-negative"),
                                   QStringLiteral("更新后的库存不能小于0"));
            changes << qMakePair(sku, result);
        }
        // Reached with no changes when the text consists of semicolons alone.
        if (changes.isEmpty())
            return invalidArgument(listName);
        const QString modified = nowText();
        QList<Node> skus;
        // From here on nothing can be refused, so the changes can be applied one after the other.
        for (const auto &[sku, result] : changes) {
            sku->quantity = result;
            Node sn{QStringLiteral("sku"), {}, {}, false};
            sn.add(QStringLiteral("modified"), modified);
            sn.add(QStringLiteral("quantity"), QString::number(result));
            sn.add(QStringLiteral("sku_id"), sku->skuId);
            skus << sn;
        }
        // Once, after all SKUs have their new stock and before item->num goes into the answer.
        item->recount();
        Node n{QStringLiteral("item"), {}, {}, false};
        n.add(QStringLiteral("modified"), modified);
        n.add(QStringLiteral("num"), QString::number(item->num));
        n.add(QStringLiteral("num_iid"), item->numIid);
        n.children.append(list(QStringLiteral("skus"), skus));
        return successAnswer(root, {n});
    }

    if (call.method == QLatin1String("taobao.item.sku.update")) {
        Sku *sku = item->skuByProperties(call.arg("properties"));
        if (!sku)
            return remoteError(QStringLiteral("isv.sku-not-exist"), QStringLiteral("SKU不存在"));
        double price = 0, itemPrice = 0;
        int quantity = 0;
        // All arguments and the permission are checked before the first write, so a refused call
        // leaves SKU and item as they were.
        if (call.has("price") && !parsePrice(call.arg("price"), &price))
            return invalidArgument(QStringLiteral("price"));
        if (call.has("item_price") && !parsePrice(call.arg("item_price"), &itemPrice))
            return invalidArgument(QStringLiteral("item_price"));
        if (call.has("quantity") && (!parseInt(call.arg("quantity"), &quantity) || quantity < 0))
            return invalidArgument(QStringLiteral("quantity"));
        // Needed for prices only; a call that changes just the quantity works with any session of
        // the shop.
        if ((call.has("price") || call.has("item_price")) && !call.session->canChangePrices)
            return insufficientPermissions();
        if (call.has("price")) {
            // A SKU's price may differ from its item's price by a tenth at most.
            const double reference = call.has("item_price") ? itemPrice : item->price.toDouble();
            // With a reference of 100, a price of 110.00 passes and 110.01 is refused. The tiny
            // allowance keeps rounding in double arithmetic from refusing a price exactly on the
            // limit.
            if (std::abs(price - reference) > reference * 0.1 + 1e-9)
                return remoteError(QStringLiteral("isv.item-sku-price-out-of-range"),
                                   QStringLiteral("SKU价格不能超出宝贝价格的上下10%"));
            sku->price = priceText(price);
        }
        // Written only after the range check above, which can still refuse the call.
        if (call.has("item_price"))
            item->price = priceText(itemPrice);
        if (call.has("quantity")) {
            sku->quantity = quantity;
            item->recount();
        }
        // This method answers with the SKU itself, not with an item that contains it.
        Node s{QStringLiteral("sku"), {}, {}, false};
        s.add(QStringLiteral("modified"), nowText());
        s.add(QStringLiteral("num_iid"), item->numIid);
        s.add(QStringLiteral("sku_id"), sku->skuId);
        return successAnswer(root, {s});
    }

    // The three remaining methods share this answer; it is sent only if their own checks pass.
    Node changed{QStringLiteral("item"), {}, {}, false};
    changed.add(QStringLiteral("modified"), nowText());
    changed.add(QStringLiteral("num_iid"), item->numIid);

    if (call.method == QLatin1String("taobao.item.price.update")) {
        double price = 0;
        if (!parsePrice(call.arg("price"), &price))
            return invalidArgument(QStringLiteral("price"));
        // Comes after the argument check, so a malformed price is reported as such even to a
        // session without the permission.
        if (!call.session->canChangePrices)
            return insufficientPermissions();
        item->price = priceText(price);
        return successAnswer(root, {changed});
    }

    if (call.method == QLatin1String("taobao.item.update.listing")) {
        int num = 0;
        // Listing needs a stock of at least 1; zero is refused.
        if (!parseInt(call.arg("num"), &num) || num < 1)
            return invalidArgument(QStringLiteral("num"));
        // For an item with SKUs the number is still required and checked, but has no effect on the
        // stock.
        if (item->skus.isEmpty())
            item->num = num;
        // The status decides which query returns the item: "onsale" items appear in
        // taobao.items.onsale.get, "instock" ones in taobao.items.inventory.get.
        item->approveStatus = QStringLiteral("onsale");
        return successAnswer(root, {changed});
    }

    // taobao.item.update.delisting
    item->approveStatus = QStringLiteral("instock");
    // Delisting changes the status alone; the stock and prices stay as they are.
    return successAnswer(root, {changed});
}

} // namespace yq::sandbox
