#pragma once

// Building a signed marketplace request: the common parameters, the md5
// signature, the form-encoded body and the relay suffix, and one builder per
// marketplace method the program calls. A builder returns the request as a
// value; a component (HttpComponent) sends it.

#include "api/Signing.h"

#include <QByteArray>
#include <QString>

namespace yq {

// When a method carries the "session" parameter.
enum class SessionRule {
    Always,      // "session=" + key, even when the key is empty
    WhenPresent, // only when a session key is known
    Never,
};

struct ApiRequest {
    QString method;
    ParamList params; // the signed parameters in ASCII order of their names, then "sign"
    QByteArray body;  // UTF-8 form data, relay suffix included
    QString url;      // apiConfig().apiUrl at build time
    QString referer;  // apiConfig().apiBase at build time
    // Sending it twice does no harm. A call that adds to a value is not: it
    // travels on a connection of its own that nothing resends by itself.
    bool repeatable = true;

    QString param(const QString &name) const;
    bool hasParam(const QString &name) const;
    QStringList paramNames() const;
};

// The common request steps, in order: clears apiConfig().lastAnswer; takes URL
// and Referer from apiConfig(); adds method, app_key, timestamp, format, v,
// sign_method and (by `session`) the session key to the business parameters;
// sorts by name; signs with the application secret; joins the body; appends
// the relay suffix when the relay is on; writes the request (session masked)
// to the diagnostic pane when it is active.
ApiRequest BuildSignedRequest(const QString &method, const ParamList &businessParams, SessionRule session);

// "yyyy-MM-dd HH:mm:ss" of now in China time (UTC+8), the gateway's clock.
QString ApiTimestamp();

// The text with the value of every "session" parameter and every occurrence of
// the current session key replaced by "****" (for the diagnostic pane).
QString MaskSession(const QString &text);

// `fields` of the SKU list calls (source SKUs, target list in simple SKU mode).
inline constexpr char kSkuFields[] = "sku_id,num_iid,properties,quantity,price,properties_name,barcode,change_prop";
// `fields` of the seller item list (target list, full item mode).
inline constexpr char kSellerListFields[] =
    "nick,props_name,approve_status,title,num,price,property_alias,outer_id,num_iid,"
    "sku.sku_id,sku.properties_name,sku.properties,sku.quantity,sku.price,sku.outer_id,"
    "is_fenxiao";
// `fields` of a shop's on-sale / warehouse list.
inline constexpr char kOnsaleFields[] = "nick,approve_status,title,outer_id,num_iid";

// taobao.item.skus.get; numIids: up to 20 item numbers joined by ",".
ApiRequest BuildItemSkusGet(const QString &numIids);
// taobao.items.onsale.get (onsale) or taobao.items.inventory.get; q (trimmed)
// only when not empty; page_size 200.
ApiRequest BuildItemsOnsaleGet(bool onsale, const QString &q, int pageNo);
// taobao.items.seller.list.get; numIids: up to 20 item numbers joined by ",".
ApiRequest BuildItemsSellerListGet(const QString &numIids);
// taobao.skus.quantity.update: several SKUs of one item in one call;
// `skuQuantities` is "sku_id:quantity;sku_id:quantity", type as below.
ApiRequest BuildSkusQuantityUpdate(const QString &numIid, const QString &skuQuantities, int stockMode);
// taobao.item.quantity.update; type = stockMode + 1 (0 overwrite, 1 add);
// no sku_id parameter at all when skuId is empty.
ApiRequest BuildItemQuantityUpdate(const QString &numIid, qint64 quantity, int stockMode, const QString &skuId);
// taobao.item.sku.update; item_price only when itemCount > 1, then itemPrice
// when secondCount > 1, else price.
ApiRequest BuildItemSkuUpdate(const QString &numIid, const QString &properties, const QString &price, int itemCount,
                              int secondCount, const QString &itemPrice);
// taobao.item.price.update.
ApiRequest BuildItemPriceUpdate(const QString &numIid, const QString &price);
// taobao.item.update.delisting.
ApiRequest BuildItemUpdateDelisting(const QString &numIid);
// taobao.item.update.listing; num = quantity to put on sale.
ApiRequest BuildItemUpdateListing(const QString &numIid, qint64 num);

} // namespace yq
