/*
 * Turns shop search pages and typed text into item entries in the database. A typed shop address
 * is checked and cut to its host, search addresses are built from it page by page, and a script
 * run inside each page returns plain facts from which the item lines are made. The common currency
 * is the memo line, an item address with an optional title after the first comma, which is
 * corrected, validated and split here before it is inserted into TB_URL. The functions keep no
 * state between calls; the hosts and domains they compare with come from the settings.
 */
#include "source/ItemPageReader.h"

#include "store/Database.h"
#include "store/TextHelpers.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>

namespace yq {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Settings are trimmed and lower-cased here because they are compared with lower-cased text: the
// hosts in IsShopHost() and CheckShopAddress(), and the link addresses that the page script
// lower-cases.
QString setting(const SettingKey &key)
{
    return Settings::instance().value(key).trimmed().toLower();
}

// Changes A to Z only, the same rule as low() in the page script. QString::toLower() would also
// change letters outside ASCII, such as full-width ones, and so alter titles.
QString asciiLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return out;
}

QString addressForm(const QString &host)
{
    return QStringLiteral("http://") + host + QStringLiteral("/item.htm?id=数字");
}

// Makes a quoted JavaScript literal by writing a one-element JSON array and cutting off its
// brackets: the array ["a"] becomes "a" with its quotes. JSON does the escaping of quotes and
// backslashes.
QString jsString(const QString &text)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{text}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

} // namespace

QStringList ShopTypeCaptions()
{
    return {QStringLiteral("普通C店"), QStringLiteral("旧版C店"), QStringLiteral("天猫商城"),
            QStringLiteral("普通C店(新版旺铺)"), QStringLiteral("天猫商城(旺铺)")};
}

QString MarketItemPrefix()
{
    return QStringLiteral("http://") + setting(kItemPageHost) + QStringLiteral("/item.htm?id=");
}

QString MallItemPrefix()
{
    return QStringLiteral("http://") + setting(kMallItemPageHost) + QStringLiteral("/item.htm?id=");
}

QString CorrectItemAddressLine(const QString &raw)
{
    QString line = raw.trimmed();
    const qsizetype question = line.indexOf(QLatin1Char('?'));
    if (question < 0)
        return line;
    QString base = line.left(question);
    // The id key itself, not the tail of another key such as "userid=".
    static const QRegularExpression idKey(QStringLiteral("[?&]id="));
    const QRegularExpressionMatch match = idKey.match(line);
    if (!match.hasMatch())
        return line;
    const QString after = line.mid(match.capturedEnd());
    // The number ends at the next key or at the title, whichever comes
    // first: a title holding "&" must not become part of the number.
    static const QRegularExpression numberEnd(QStringLiteral("[&,]"));
    const qsizetype stop = after.indexOf(numberEnd);
    const QString numIid = stop < 0 ? after : after.left(stop);
    if (numIid.isEmpty())
        return line;
    base += QStringLiteral("?id=") + numIid;
    const QString head = line.section(QLatin1Char(','), 0, 0);
    line.replace(head, base);
    line.replace(QStringLiteral("https://"), QStringLiteral("http://"));
    return line;
}

// The first prefix that fits decides. What follows it, up to the first comma, must be a decimal
// number, so an address with further parameters fails here unless CorrectItemAddressLine() has
// shortened it before.
bool IsItemAddressLine(const QString &raw)
{
    const QString line = raw.trimmed();
    for (const QString &prefix : {MarketItemPrefix(), MallItemPrefix()}) {
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return IsDecimalText(line.mid(prefix.size()).section(QLatin1Char(','), 0, 0));
    }
    return false;
}

MemoLine ParseMemoLine(const QString &line, int prefixLength)
{
    MemoLine m;
    m.numIid = line.mid(prefixLength).section(QLatin1Char(','), 0, 0);
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        m.address = line.left(comma);
        m.title = line.mid(comma + 1);
    } else {
        m.address = line;
    }
    return m;
}

QString EmptyMemoMessage()
{
    return QStringLiteral("请输入淘宝的宝贝链接地址.格式如:") + addressForm(setting(kItemPageHost))
           + QStringLiteral("或 ") + addressForm(setting(kMallItemPageHost)) + kCrLf
           + QStringLiteral("(提示:可添加多个宝贝链接地址,一行一个宝贝链接地址)");
}

QString MalformedLinesMessage(const QString &collectedLines)
{
    return QStringLiteral("以下淘宝宝贝链接地址格式不正确,请重新输入.格式如: ") + addressForm(setting(kItemPageHost))
           + kCrLf + QStringLiteral("或 ") + addressForm(setting(kMallItemPageHost)) + QLatin1Char('"') + kCrLf + kCrLf
           + collectedLines;
}

QString CollectMalformedLines(const QStringList &lines)
{
    QString out;
    // Blank lines are skipped but still counted, so the reported number matches the line in the
    // input: a bad third line after a blank second one is reported as 3.
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || IsItemAddressLine(line))
            continue;
        out += QStringLiteral("第 ") + QString::number(i + 1) + QStringLiteral(" 行:") + line + kCrLf + kCrLf;
    }
    return out;
}

// The character set excludes "/", "@" and "?", so text with a path or user name in it is no host.
// The domain must match whole or after a dot: with "d.com" set, "a.d.com" passes and "bad.com"
// does not. A port passes only if the configured domain includes it. An empty domain setting
// matches nothing.
bool IsShopHost(const QString &hostAndPort)
{
    static const QRegularExpression hostChars(QStringLiteral("^[a-z0-9.:-]+$"));
    const QString host = hostAndPort.toLower();
    if (!hostChars.match(host).hasMatch())
        return false;
    for (const QString &domain : {setting(kShopDomain), setting(kMallDomain)}) {
        if (!domain.isEmpty() && (host == domain || host.endsWith(QLatin1Char('.') + domain)))
            return true;
    }
    return false;
}

ShopAddress CheckShopAddress(const QString &typed, ShopType type)
{
    ShopAddress a;
    a.rewritten = typed;
    a.rewritten.replace(QStringLiteral("https://"), QStringLiteral("http://"));
    const QString lower = a.rewritten.toLower();
    const QString shopDomain = setting(kShopDomain);
    const QString mallDomain = setting(kMallDomain);
    const QString wrong = QStringLiteral("请确认淘宝店铺地址是否正确．");
    QString cut;
    // The shop domain is tried before the mall domain. The emptiness test is needed because
    // indexOf() finds an empty string at position 0. The variable at stays in scope for the else
    // branch, which reuses it.
    if (qsizetype at = lower.indexOf(shopDomain); !shopDomain.isEmpty() && at >= 0)
        cut = lower.left(at + shopDomain.size());
    else if (at = lower.indexOf(mallDomain); !mallDomain.isEmpty() && at >= 0)
        cut = lower.left(at + mallDomain.size());
    else {
        a.warning = wrong;
        return a;
    }
    // Only a host of the two domains may be opened: nothing before it but the
    // scheme and the shop's own name.
    const QString scheme = QStringLiteral("http://");
    const QString authority = cut.startsWith(scheme) ? cut.mid(scheme.size()) : cut;
    a.rewritten = scheme + authority;
    if (!IsShopHost(authority)) {
        a.warning = wrong;
        return a;
    }
    a.address = a.rewritten;
    const bool mallType = type == ShopType::Mall || type == ShopType::MallShop;
    if (mallType && !a.address.contains(mallDomain))
        a.warning = QStringLiteral("请输入正确的天猫商城店铺地址.(格式 http://xxxx.") + mallDomain + QLatin1Char(')');
    else if (!mallType && !a.address.contains(shopDomain))
        a.warning = QStringLiteral("请输入正确的淘宝C店店铺地址.");
    return a;
}

// The keyword goes in exactly as passed; nothing is escaped here. Pages are counted from 1.
QString ShopSearchUrl(const QString &shopAddress, ShopType type, const QString &keyword, int page)
{
    const QString p = QString::number(page);
    QString path = QStringLiteral("/search.htm");
    QString query;
    switch (type) {
    case ShopType::Normal:
    case ShopType::Mall:
    case ShopType::NormalNewShop:
        // The first page uses a query without a page number. Later pages name it, and the key
        // depends on the layout: page 3 ends in "&pageNo=3" for NormalNewShop and in "&pageNum=3"
        // for the other two.
        if (page <= 1)
            query = QStringLiteral("orderType=_hotsell&viewType=grid&baobei_type=&keyword=") + keyword
                    + QStringLiteral("&price1=&price2=");
        else
            query = QStringLiteral("search=y&keyword=") + keyword + QStringLiteral("&viewType=grid&orderType=_hotsell")
                    + (type == ShopType::NormalNewShop ? QStringLiteral("&pageNo=") : QStringLiteral("&pageNum=")) + p;
        break;
    case ShopType::MallShop:
        query = QStringLiteral("orderType=hotsell_desc&viewType=list&keyword=") + keyword + QStringLiteral("&pageNo=")
                + p + QStringLiteral("&lowPrice=&highPrice=");
        break;
    case ShopType::OldLayout:
        path = QStringLiteral("/?");
        query = QStringLiteral("pageNum=") + p
                + QStringLiteral("&catId=null&categoryName=null&encodeCategoriesName=y&price1=&price2=&searchWord=")
                + (keyword.isEmpty() ? QStringLiteral("null") : keyword)
                + QStringLiteral("&order=null&queryType=all&browseType=list");
        break;
    }
    return shopAddress + path + QLatin1Char('?') + query;
}

// ------------------------------------------------------------ page facts

ShopPageFacts ShopPageFacts::fromVariant(const QVariant &value)
{
    ShopPageFacts f;
    // A value that is not a map, or an empty one, gives facts with valid still unset. In a filled
    // map, missing keys read as empty text or false; html, for example, is absent when the script
    // ran without it.
    const QVariantMap m = value.toMap();
    if (m.isEmpty())
        return f;
    f.valid = true;
    f.url = m.value(QStringLiteral("url")).toString();
    f.readyState = m.value(QStringLiteral("readyState")).toString();
    f.hasCurrentPage = m.value(QStringLiteral("hasCurrentPage")).toBool();
    f.currentPage = m.value(QStringLiteral("currentPage")).toString();
    f.hasRegion = m.value(QStringLiteral("hasRegion")).toBool();
    for (const QVariant &a : m.value(QStringLiteral("anchors")).toList()) {
        const QVariantList pair = a.toList();
        if (pair.size() == 2)
            f.anchors.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    f.foundText = m.value(QStringLiteral("foundText")).toString();
    f.pageInfo = m.value(QStringLiteral("pageInfo")).toString();
    f.html = m.value(QStringLiteral("html")).toString();
    return f;
}

// Builds the script whose result fromVariant() reads. It lower-cases link addresses and image
// texts before comparing, so the markers must be lower case, which setting() ensures.
QString ShopPageFactsScript(ShopType type, bool https, bool withHtml)
{
    // The markers of each layout, as DOM selectors: the current-page anchor,
    // the text that opens the result region, the element that ends it, and
    // the address an item anchor carries.
    QString ends;
    QString marker;
    bool markerIsPrefix = false;
    switch (type) {
    // Here the link must begin with the marker, so the scheme has to match the page's, and this is
    // the only layout that uses https. The other markers start at "//" and may stand anywhere in
    // the link, so they fit http, https and links without a scheme.
    case ShopType::MallShop:
        ends = QStringLiteral("[{sel:'div.pagination'}]");
        marker = (https ? QStringLiteral("https://") : QStringLiteral("http://")) + setting(kMallItemPageHost)
                 + QStringLiteral("/item.htm?id=");
        markerIsPrefix = true;
        break;
    case ShopType::OldLayout:
        // The entries are tried in this order, and the first selector with a match after the start
        // text ends the region. An entry with a text also requires the element's whole text to
        // equal it.
        ends =
            QStringLiteral("[{sel:'form#J_Pagination'},{sel:'.J_SearchAsync.next'},{sel:'a.disable',text:'下一页'}]");
        marker = QStringLiteral("//") + setting(kItemPageHost) + QStringLiteral("/item.htm?id=");
        break;
    default:
        ends = QStringLiteral("[{sel:'div.col-main'}]");
        marker = QStringLiteral("//") + setting(kItemPageHost) + QStringLiteral("/item.htm?id=");
        break;
    }
    // The result region lies between the start text, found in an attribute or a text node, and the
    // end element. Position bit 4 means "follows in document order", so only links after the start
    // and before the end are taken. Each gives the rest of its address after the marker and the
    // alt text of its image. If either border is missing, hasRegion is false and no links are
    // returned.
    QString script = QStringLiteral(R"JS(
(function () {
  var START = '展开或者收缩', ENDS = %1, MARKER = %2, PREFIX = %3, WITH_HTML = %4;
  var FOLLOWING = 4;
  function low(s) { return String(s == null ? '' : s).replace(/[A-Z]+/g, function (m) { return m.toLowerCase(); }); }
  var out = { url: location.href, readyState: document.readyState, anchors: [] };
  var cur = document.querySelector('a.page-cur');
  out.hasCurrentPage = !!cur;
  out.currentPage = cur ? low(cur.textContent) : '';
  var all = document.getElementsByTagName('*'), start = null;
  for (var i = 0; i < all.length && !start; ++i) {
    var el = all[i];
    for (var a = 0; el.attributes && a < el.attributes.length; ++a)
      if (el.attributes[a].value.indexOf(START) >= 0) { start = el; break; }
    for (var c = el.firstChild; c && !start; c = c.nextSibling)
      if (c.nodeType === 3 && c.nodeValue.indexOf(START) >= 0) start = c;
  }
  var end = null;
  for (var s = 0; start && !end && s < ENDS.length; ++s) {
    var cands = document.querySelectorAll(ENDS[s].sel);
    for (var k = 0; k < cands.length; ++k) {
      if (ENDS[s].text && low(cands[k].textContent).trim() !== ENDS[s].text) continue;
      if (start.compareDocumentPosition(cands[k]) & FOLLOWING) { end = cands[k]; break; }
    }
  }
  out.hasRegion = !!(start && end);
  if (out.hasRegion) {
    var as = document.getElementsByTagName('a');
    for (var j = 0; j < as.length; ++j) {
      var an = as[j];
      if (!(start.compareDocumentPosition(an) & FOLLOWING) || !(an.compareDocumentPosition(end) & FOLLOWING)) continue;
      var href = low(an.getAttribute('href'));
      var at = PREFIX ? (href.indexOf(MARKER) === 0 ? 0 : -1) : href.indexOf(MARKER);
      if (at < 0) continue;
      var img = an.querySelector('img[alt]');
      out.anchors.push([href.substring(at + MARKER.length), img ? low(img.getAttribute('alt')) : '']);
    }
  }
  var body = document.body ? document.body.textContent : '';
  var found = /共搜索到\s*([^个]*?)\s*个符合条件的商品/.exec(body);
  out.foundText = found ? found[1] : '';
  var info = document.querySelector('span.page-info');
  out.pageInfo = info ? info.textContent : '';
  if (WITH_HTML && document.documentElement) out.html = document.documentElement.outerHTML;
  return out;
})()
)JS");
    // All four values go into one arg() call, which replaces them in a single pass. With chained
    // calls a "%" and digit inside an inserted value could be taken for a placeholder.
    return script.arg(ends, jsString(marker), markerIsPrefix ? QStringLiteral("true") : QStringLiteral("false"),
                      withHtml ? QStringLiteral("true") : QStringLiteral("false"));
}

// Must agree with ShopPageFactsScript(): MallShop alone looks for links to the mall host, so its
// numbers alone get the mall prefix.
QString ReaderItemPrefix(ShopType type)
{
    return type == ShopType::MallShop ? MallItemPrefix() : MarketItemPrefix();
}

PageReading ReadShopPage(ShopType type, const ShopPageFacts &facts, bool firstPage)
{
    PageReading r;
    const QString current = facts.currentPage;
    if (facts.hasCurrentPage && IsDecimalText(current))
        r.currentPage = int(current.toDouble());
    // The totals are read for the old layout only, and only from its first page. A page info of
    // "1/5" gives 5 pages; without a slash the text is empty and counts as 1 page. A missing
    // result count is taken as 0.
    if (type == ShopType::OldLayout && firstPage) {
        const QString found = facts.foundText.trimmed();
        r.found = found.isEmpty() ? 0 : found.toInt();
        const QString pages = facts.pageInfo.section(QLatin1Char('/'), 1).trimmed();
        r.pages = pages.isEmpty() ? 1 : pages.toInt();
    }
    const QString prefix = ReaderItemPrefix(type);
    QSet<QString> seen;
    for (const auto &[rest, alt] : facts.anchors) {
        // The number ends at the first "&": "123&x=4" gives "123". If there is none, or the part
        // before it is no number, the text up to a quote is tried, and anything still not decimal
        // is skipped. Links without an image text have no title and are skipped too.
        QString numIid = rest.section(QLatin1Char('&'), 0, 0);
        if (!rest.contains(QLatin1Char('&')) || !IsDecimalText(numIid))
            numIid = rest.section(QLatin1Char('"'), 0, 0);
        const QString title = asciiLower(alt).trimmed();
        if (numIid.isEmpty() || title.isEmpty() || !IsDecimalText(numIid))
            continue;
        const QString line = prefix + numIid + QLatin1Char(',') + title;
        // Whole lines are compared, so one number with two different titles gives two lines;
        // AddMemoLines() then stores only the first. The set is for lookup, while r.lines keeps
        // the page order.
        if (!seen.contains(line)) {
            seen.insert(line);
            r.lines << line;
        }
    }
    return r;
}

int AddMemoLines(Database &db, int tag, qint64 group, const QStringList &lines,
                 const std::function<int(const QString &)> &prefixLength, const std::function<void(int, int)> &progress)
{
    // The check covers the tag and the number but not the group, so an item already listed in
    // another group of the same tag is not added again. Rows inserted by this call count as well,
    // which removes duplicates within lines.
    Statement exists = db.prepare(QStringLiteral("select 1 from TB_URL where Tag = ? and num_iid = ? limit 1"));
    Statement insert = db.prepare(
        QStringLiteral("insert into TB_URL (Tag, uGroup, num_iid, detail_url, title) values (?, ?, ?, ?, ?)"));
    int added = 0;
    const int total = int(lines.size());
    for (int n = 0; n < total; ++n) {
        // Called before the blank and duplicate checks, so the count moves with each line and ends
        // at total even if nothing is added.
        if (progress)
            progress(n + 1, total);
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty())
            continue;
        const MemoLine m = ParseMemoLine(line, prefixLength(line));
        // Both statements are prepared once and reused, so each must be reset before new values
        // are bound.
        exists.reset();
        exists.bindAll(qint64(tag), m.numIid);
        if (exists.step())
            continue;
        insert.reset();
        insert.bindAll(qint64(tag), group, m.numIid, m.address, m.title).exec();
        ++added;
    }
    return added;
}

} // namespace yq
