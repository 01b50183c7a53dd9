/*
 * Builds signed form requests for the marketplace and masks session keys in text meant for
 * display. Each method-specific builder chooses parameters and a session rule, then calls
 * BuildSignedRequest, which adds the common parameters, sorts, signs and joins them. The returned
 * request is a snapshot of apiConfig(), so later changes there do not reach it. Building also
 * clears the shared lastAnswer, so an earlier answer has to be read from there before the next
 * request is built.
 */
#include "api/ApiRequest.h"

#include "api/ApiConfig.h"
#include "store/Diagnostics.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace yq {

// Returns the first match. A missing parameter and an empty one both give an empty text; hasParam
// tells them apart.
QString ApiRequest::param(const QString &name) const
{
    for (const auto &p : params)
        if (p.first == name)
            return p.second;
    return QString();
}

bool ApiRequest::hasParam(const QString &name) const
{
    return std::any_of(params.begin(), params.end(), [&](const auto &p) { return p.first == name; });
}

QStringList ApiRequest::paramNames() const
{
    QStringList names;
    for (const auto &p : params)
        names << p.first;
    return names;
}

// The value stays marked as UTC and only its digits are moved: 20:30 UTC on the 1st is written as
// 04:30 on the 2nd. The local zone never enters the result.
QString ApiTimestamp()
{
    // The gateway checks the time stamp against its own clock (China time);
    // sending that zone keeps machines set to other zones working.
    return QDateTime::currentDateTimeUtc().addSecs(8 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString MaskSession(const QString &text)
{
    // The first group keeps the separator so that it can be put back: "v=2.0&session=abc&x=1"
    // becomes "v=2.0&session=****&x=1". Requiring a separator or the start of the text leaves a
    // name such as "mysession" alone.
    static const QRegularExpression sessionParam(QStringLiteral("(^|[&?])session=[^&]+"));
    QString masked = text;
    masked.replace(sessionParam, QStringLiteral("\\1session=****"));
    const QString key = apiConfig().sessionKey;
    // Replacing an empty text would insert the stars around every character, so an unset key is
    // skipped.
    if (!key.isEmpty()) {
        masked.replace(key, QStringLiteral("****"));
        // In a form body the key appears escaped, a spelling the plain replacement misses when
        // escaping changes any character.
        const QString escaped = FormEscape(key);
        if (escaped != key)
            masked.replace(escaped, QStringLiteral("****"));
    }
    return masked;
}

ApiRequest BuildSignedRequest(const QString &method, const ParamList &businessParams, SessionRule session)
{
    ApiConfig &config = apiConfig();
    config.lastAnswer.clear();

    ApiRequest request;
    request.method = method;
    request.url = config.apiUrl;
    request.referer = config.apiBase;

    ParamList params;
    params << qMakePair(QStringLiteral("method"), method) << qMakePair(QStringLiteral("app_key"), config.appKey)
           << qMakePair(QStringLiteral("timestamp"), ApiTimestamp())
           << qMakePair(QStringLiteral("format"), QStringLiteral("xml"))
           << qMakePair(QStringLiteral("v"), QStringLiteral("2.0"))
           << qMakePair(QStringLiteral("sign_method"), QStringLiteral("md5"));
    // With Always and no key, an empty session parameter is still added and signed; WhenPresent
    // leaves it out altogether.
    if (session == SessionRule::Always || (session == SessionRule::WhenPresent && !config.sessionKey.isEmpty()))
        params << qMakePair(QStringLiteral("session"), config.sessionKey);
    params << businessParams;

    // Names are distinct lower-case ASCII, so a plain code-unit order is ASCII order.
    std::stable_sort(params.begin(), params.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    // The signature is made from the sorted, unescaped values; escaping happens only while the
    // body is joined below. A parameter added after this point is not covered by it.
    const QString sign = SignParameters(params, config.appSecret);

    QString body;
    for (const auto &p : params) {
        if (!body.isEmpty())
            body += QLatin1Char('&');
        body += p.first + QLatin1Char('=') + FormEscape(p.second);
    }
    body += QStringLiteral("&sign=") + sign;
    // The suffix is appended as it stands, unsigned and unescaped, so it must bring its own
    // separator.
    if (config.relayOn)
        body += config.relaySuffix;

    // The sign joins the list only now, after signing and joining, and so stands last, outside the
    // name order.
    params << qMakePair(QStringLiteral("sign"), sign);
    request.params = params;
    request.body = body.toUtf8();

    Diagnostics &diagnostics = Diagnostics::instance();
    if (diagnostics.active())
        diagnostics.append(MaskSession(request.url + QLatin1Char('?') + body));
    return request;
}

namespace {

QPair<QString, QString> field(const char *name, const QString &value)
{
    return qMakePair(QString::fromLatin1(name), value);
}

QPair<QString, QString> fields(const char *value)
{
    return qMakePair(QStringLiteral("fields"), QString::fromLatin1(value));
}

} // namespace

// The three list builders leave the session out when none is known, while the update builders
// below send it always. Only the ends of numIids are trimmed: " 1, 2 " goes out as "1, 2".
ApiRequest BuildItemSkusGet(const QString &numIids)
{
    return BuildSignedRequest(QStringLiteral("taobao.item.skus.get"),
                              {fields(kSkuFields), field("num_iids", numIids.trimmed())}, SessionRule::WhenPresent);
}

ApiRequest BuildItemsOnsaleGet(bool onsale, const QString &q, int pageNo)
{
    ParamList params{fields(kOnsaleFields), field("page_no", QString::number(pageNo)),
                     field("page_size", QStringLiteral("200"))};
    const QString title = q.trimmed();
    // A title of blanks only counts as no filter, and q is then left out instead of sent empty.
    if (!title.isEmpty())
        params << field("q", title);
    return BuildSignedRequest(onsale ? QStringLiteral("taobao.items.onsale.get")
                                     : QStringLiteral("taobao.items.inventory.get"),
                              params, SessionRule::WhenPresent);
}

ApiRequest BuildItemsSellerListGet(const QString &numIids)
{
    return BuildSignedRequest(QStringLiteral("taobao.items.seller.list.get"),
                              {fields(kSellerListFields), field("num_iids", numIids.trimmed())},
                              SessionRule::WhenPresent);
}

ApiRequest BuildItemQuantityUpdate(const QString &numIid, qint64 quantity, int stockMode, const QString &skuId)
{
    // The type is one above the mode: stockMode 0 sends "1" and stockMode 1 sends "2".
    ParamList params{field("num_iid", numIid.trimmed()), field("quantity", QString::number(quantity)),
                     field("type", QString::number(stockMode + 1))};
    if (!skuId.trimmed().isEmpty())
        params << field("sku_id", skuId.trimmed());
    return BuildSignedRequest(QStringLiteral("taobao.item.quantity.update"), params, SessionRule::Always);
}

ApiRequest BuildSkusQuantityUpdate(const QString &numIid, const QString &skuQuantities, int stockMode)
{
    ParamList params{field("num_iid", numIid.trimmed()), field("skuid_quantities", skuQuantities),
                     field("type", QString::number(stockMode + 1))};
    return BuildSignedRequest(QStringLiteral("taobao.skus.quantity.update"), params, SessionRule::Always);
}

ApiRequest BuildItemSkuUpdate(const QString &numIid, const QString &properties, const QString &price, int itemCount,
                              int secondCount, const QString &itemPrice)
{
    ParamList params{field("num_iid", numIid.trimmed()), field("properties", properties.trimmed()),
                     field("price", price.trimmed())};
    // With itemCount 1 no item_price is sent. With itemCount 3 and secondCount 1 it repeats price;
    // with itemCount 3 and secondCount 2 it is itemPrice.
    if (itemCount > 1)
        params << field("item_price", (secondCount > 1 ? itemPrice : price).trimmed());
    return BuildSignedRequest(QStringLiteral("taobao.item.sku.update"), params, SessionRule::Always);
}

ApiRequest BuildItemPriceUpdate(const QString &numIid, const QString &price)
{
    return BuildSignedRequest(QStringLiteral("taobao.item.price.update"),
                              {field("num_iid", numIid.trimmed()), field("price", price.trimmed())},
                              SessionRule::Always);
}

ApiRequest BuildItemUpdateDelisting(const QString &numIid)
{
    return BuildSignedRequest(QStringLiteral("taobao.item.update.delisting"), {field("num_iid", numIid.trimmed())},
                              SessionRule::Always);
}

ApiRequest BuildItemUpdateListing(const QString &numIid, qint64 num)
{
    // The order in which the parameters are listed here does not matter, since BuildSignedRequest
    // sorts them by name.
    return BuildSignedRequest(QStringLiteral("taobao.item.update.listing"),
                              {field("num", QString::number(num)), field("num_iid", numIid.trimmed())},
                              SessionRule::Always);
}

} // namespace yq
