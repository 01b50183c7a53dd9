#pragma once

// A shop's own search result pages on the local marketplace ("/search.htm"),
// in GBK, paged, in the two layouts the item page reader knows: the shop
// layout (grid view, page number in pageNum or pageNo, result region from the
// fold text to div.col-main) and the mall shop layout (list view, pageNo,
// region up to div.pagination). Result pages carry the current-page anchor
// a.page-cur; a page past the last carries none. Each item shows a picture
// anchor (with the title as alt text) and a text anchor; a recommended item
// outside the region must not be read.
//
//     auto &pages = yq::sandbox::ShopPages::of(marketplace);
//     pages.serveShop("供货商旗舰店");
//     pages.setPageSize(20);

#include <QObject>
#include <QString>

namespace yq::sandbox {

class Marketplace;
struct PageAnswer;
struct ReceivedRequest;

class ShopPages : public QObject
{
    Q_OBJECT
public:
    // Registers the pages with the marketplace, which owns the object.
    explicit ShopPages(Marketplace &marketplace);
    static ShopPages &of(Marketplace &marketplace);

    // The shop whose items the pages list (in item number order); none: empty pages.
    void serveShop(const QString &nick) { m_nick = nick; }
    void setPageSize(int size) { m_pageSize = size; }
    // Hosts of the item page addresses in the anchors.
    void setItemHosts(const QString &itemHost, const QString &mallItemHost);
    // Number of result pages served (a page past the last counts too).
    int pagesServed() const { return m_served; }

private:
    PageAnswer searchPage(const ReceivedRequest &r);

    Marketplace &m_market;
    QString m_nick;
    int m_pageSize = 20;
    QString m_itemHost = QStringLiteral("item.taobao.com");
    QString m_mallItemHost = QStringLiteral("detail.tmall.com");
    int m_served = 0;
};

} // namespace yq::sandbox
