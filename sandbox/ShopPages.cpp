/*
 * Answers shop searches with generated HTML. The object hangs below the marketplace as a named
 * child and registers a handler there; each request is decoded from GBK query fields, matched
 * against the on-sale items of the chosen shop, cut to one page and encoded again. Items are read
 * afresh for each request, so changes to the shop or the page settings show up in the next answer.
 */
#include "ShopPages.h"

#include "Marketplace.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QUrl>

namespace yq::sandbox {

namespace {

// Query fields as the shop pages read them: percent-encoded GBK bytes.
QString gbkField(const QString &query, const QString &name)
{
    // The first piece with the name wins, and pieces without an equals sign are skipped. A missing
    // field and an empty one both give an empty string.
    const QStringList pieces = query.split(QLatin1Char('&'));
    for (const QString &piece : pieces) {
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        if (eq < 0 || piece.left(eq) != name)
            continue;
        QByteArray bytes = piece.mid(eq + 1).toLatin1();
        // Must come before the percent decoding, or an encoded plus would turn into a space as
        // well: a%2Bb+c has to become "a+b c".
        bytes.replace('+', ' ');
        QStringDecoder dec("GB18030");
        return dec.isValid() ? dec.decode(QByteArray::fromPercentEncoding(bytes)) : QString::fromLatin1(bytes);
    }
    return QString();
}

// Quotes are escaped too, so the result fits into an attribute such as alt. A title holding the
// text &nbsp; shows those six characters, not a space.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

ShopPages::ShopPages(Marketplace &marketplace)
    : QObject(&marketplace)
    , m_market(marketplace)
{
    // of() finds the object by this name, so both strings must change together.
    setObjectName(QStringLiteral("ShopPages"));
    m_market.setPageHandler(QStringLiteral("/search.htm"), [this](const ReceivedRequest &r) { return searchPage(r); });
}

// Needs a ShopPages object made earlier for this marketplace; none is created here.
ShopPages &ShopPages::of(Marketplace &marketplace)
{
    return *marketplace.findChild<ShopPages *>(QStringLiteral("ShopPages"), Qt::FindDirectChildrenOnly);
}

// Pass bare host names, as searchPage() adds the scheme or the leading slashes itself.
void ShopPages::setItemHosts(const QString &itemHost, const QString &mallItemHost)
{
    m_itemHost = itemHost;
    m_mallItemHost = mallItemHost;
}

PageAnswer ShopPages::searchPage(const ReceivedRequest &r)
{
    ++m_served;
    // Any other value, or none, selects the shop layout.
    const bool mall = gbkField(r.query, QStringLiteral("viewType")) == QLatin1String("list");
    QString pageText = gbkField(r.query, QStringLiteral("pageNo"));
    if (pageText.isEmpty())
        pageText = gbkField(r.query, QStringLiteral("pageNum"));
    // Text that is no number converts to 0, so "abc", "0" and "-3" all give page 1.
    const int page = pageText.isEmpty() ? 1 : qMax(1, pageText.toInt());
    const QString keyword = gbkField(r.query, QStringLiteral("keyword")).trimmed();

    // Points into the shop's own items, which must not change until the page is built.
    QList<const Item *> matches;
    if (!m_nick.isEmpty() && m_market.hasShop(m_nick)) {
        for (const Item &item : m_market.shop(m_nick).items) {
            if (item.approveStatus == QLatin1String("onsale")
                && (keyword.isEmpty() || item.title.contains(keyword, Qt::CaseInsensitive)))
                matches << &item;
        }
    }
    const int size = qMax(1, m_pageSize);
    // Rounds up: 7 matches at 3 a page give (7 + 2) / 3 = 3 pages, and page 3 holds just index 6.
    // No match gives 0 pages, so even page 1 takes the no-result branch.
    const int pages = int((matches.size() + size - 1) / size);
    const QString itemBase = mall ? QStringLiteral("https://") + m_mallItemHost + QStringLiteral("/item.htm?id=")
                                  : QStringLiteral("//") + m_itemHost + QStringLiteral("/item.htm?id=");

    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"gbk\"><title>") + escaped(m_nick)
                   + QStringLiteral(" - 店内搜索</title></head><body>")
                   + QStringLiteral("<div class=\"shop-hd\"><a href=\"") + itemBase
                   + QStringLiteral("100\"><img alt=\"店招图片\" src=\"\"></a></div>")
                   + QStringLiteral("<div class=\"filter\"><a class=\"fold\" href=\"#\">展开或者收缩</a></div>");
    html += QStringLiteral("<div class=\"shop-items\">");
    if (page <= pages) {
        for (int i = (page - 1) * size; i < qMin<int>(int(matches.size()), page * size); ++i) {
            const Item &item = *matches.at(i);
            const QString href = itemBase + item.numIid;
            html += QStringLiteral("<dl class=\"item\"><dt><a href=\"") + href
                    + QStringLiteral("&amp;spm=a1z10.3\" target=\"_blank\"><img alt=\"") + escaped(item.title)
                    + QStringLiteral("\" src=\"\"></a></dt><dd><a class=\"item-name\" href=\"") + href
                    + QStringLiteral("\">") + escaped(item.title) + QStringLiteral("</a></dd></dl>");
        }
    } else {
        html += QStringLiteral("<p class=\"no-result\">没有找到相应的宝贝</p>");
    }
    html += QStringLiteral("</div>");
    // Stays empty past the last page, so such a page has no pagination block in either layout.
    const QString pagination =
        page <= pages ? QStringLiteral("<div class=\"pagination\"><a class=\"page-cur\">") + QString::number(page)
                            + QStringLiteral("</a><span class=\"page-info\">") + QString::number(page)
                            + QLatin1Char('/') + QString::number(pages) + QStringLiteral("</span></div>")
                      : QString();
    // The order of the two blocks is what differs: the mall layout puts the pagination before
    // col-main, the shop layout inside it. Either way the block that ends the result region
    // follows the last item.
    if (mall) {
        html += pagination + QStringLiteral("<div class=\"col-main\"></div>");
    } else {
        html += QStringLiteral("<div class=\"col-main\">") + pagination + QStringLiteral("</div>");
    }
    // A recommendation after the result region.
    html += QStringLiteral("<div class=\"recommend\"><a href=\"") + itemBase
            + QStringLiteral("999\"><img alt=\"推荐宝贝\" src=\"\"></a></div></body></html>");

    PageAnswer a;
    QStringEncoder enc("GB18030");
    a.body = enc.isValid() ? QByteArray(enc.encode(html)) : html.toUtf8();
    return a;
}

} // namespace yq::sandbox
