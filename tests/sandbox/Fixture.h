/*
 * Builds a ready marketplace for one test: it starts the market, fills both shops and then issues
 * the seller's sessions. Requests made through call() are signed by the client code and travel
 * over HTTP to the gateway, while tests can change the same market object directly between calls.
 * The seller's SKU outer ids repeat the supplier's barcodes, so the two shops' stock can be
 * matched.
 */
#pragma once

// A started marketplace with two small shops: a supplier (one item, two SKUs)
// and a seller (an item with two SKUs, an item without SKUs). The seller has a
// plain session and one that may change prices.

#include "Marketplace.h"
#include "SandboxClient.h"

namespace sbxtest {

// Members are destroyed in reverse order, so the network manager and the replies it owns go before
// the market they talk to.
struct Fixture {
    yq::sandbox::Marketplace market;
    QNetworkAccessManager nam;
    QString plainSession;
    QString priceSession;

    static QString supplier() { return QStringLiteral("供货商"); }
    static QString seller() { return QStringLiteral("我的店"); }

    Fixture()
    {
        using namespace yq::sandbox;
        market.start();
        Shop &s = market.shop(supplier());
        Item &a = s.addItem(QStringLiteral("5200000000001"), QStringLiteral("连衣裙"), QStringLiteral("100.00"), 0,
                            QStringLiteral("SUP-A"));
        // Sku is filled by position, and its last two strings are outer id, then barcode; swapping
        // them would still compile.
        a.skus << Sku{QStringLiteral("52000000000011"),
                      QStringLiteral("1627207:28341;20509:28383"),
                      QStringLiteral("1627207:28341:颜色:黑色;20509:28383:尺码:XL"),
                      4,
                      QStringLiteral("100.00"),
                      QStringLiteral("SUP-A-BXL"),
                      QStringLiteral("A-BXL")};
        // Sold out and without an outer id, to cover a zero quantity and an empty field.
        a.skus << Sku{QStringLiteral("52000000000012"),
                      QStringLiteral("1627207:28320;20509:28383"),
                      QStringLiteral("1627207:28320:颜色:白色;20509:28383:尺码:XL"),
                      0,
                      QStringLiteral("100.00"),
                      QString(),
                      QStringLiteral("A-WXL")};
        a.recount();

        Shop &m = market.shop(seller());
        Item &b = m.addItem(QStringLiteral("6100000000001"), QStringLiteral("碎花连衣裙"), QStringLiteral("100.00"), 0,
                            QStringLiteral("B-1"));
        b.propsName = QStringLiteral("20000:1:品牌:X;13021751:2:货号:AB12");
        b.propertyAlias = QStringLiteral("1627207:28320:象牙白");
        b.skus << Sku{QStringLiteral("61000000000011"),
                      QStringLiteral("1627207:28341;20509:28383"),
                      QStringLiteral("1627207:28341:颜色:黑色;20509:28383:尺码:XL"),
                      3,
                      QStringLiteral("100.00"),
                      QStringLiteral("A-BXL"),
                      QString()};
        b.skus << Sku{QStringLiteral("61000000000012"),
                      QStringLiteral("1627207:28320;20509:28383"),
                      QStringLiteral("1627207:28320:颜色:白色;20509:28383:尺码:XL"),
                      5,
                      QStringLiteral("100.00"),
                      QStringLiteral("A-WXL"),
                      QString()};
        // Must follow the last SKU: the item was added with quantity 0, and the answers are
        // expected to show 3 + 5 = 8.
        b.recount();
        m.addItem(QStringLiteral("6100000000002"), QStringLiteral("手提袋"), QStringLiteral("30.00"), 7);

        plainSession = market.issueSession(seller());
        priceSession = market.issueSession(seller(), {QStringLiteral("item,usergrade")});
    }

    // The number must exist in the seller's shop, because the lookup result is dereferenced
    // unchecked.
    yq::sandbox::Item &sellerItem(const char *numIid)
    {
        return *market.shop(seller()).item(QString::fromLatin1(numIid));
    }

    // Signs with the sample application, posts to the gateway.
    Reply call(const QString &method, const Params &business, const QString &session = QString())
    {
        return post(nam, market.gatewayUrl(),
                    signedBody(common(method, market.appKey(), session) + business, market.appSecret()));
    }
};

// Returns the raw text of the first such element, without unescaping. A missing element and an
// empty one both give an empty string, and an opening tag with attributes is not found. For code
// 25, the opening tag is 6 characters long and the closing one starts at 8, so mid(6, 2) yields
// "25".
inline QString element(const QString &xml, const QString &name)
{
    const QString open = QLatin1Char('<') + name + QLatin1Char('>');
    const qsizetype a = xml.indexOf(open);
    if (a < 0)
        return {};
    const qsizetype b = xml.indexOf(QLatin1String("</") + name + QLatin1Char('>'), a);
    return b < 0 ? QString() : xml.mid(a + open.size(), b - a - open.size());
}

} // namespace sbxtest
