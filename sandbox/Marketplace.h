#pragma once

// The local marketplace: one loopback HTTP/1.1 server that plays every outside
// party Yunque talks to — the REST gateway with a stateful shop per seller, the
// relay with its quota page, and the maker's web pages. Tests start it on a free
// port and inject transport faults or error answers per request.
//
// It is an independent peer: it verifies signatures, timestamps and sessions as
// the marketplace does and answers in the marketplace's XML forms, whatever the
// client expects. It shares no code with the client.
//
//     yq::sandbox::Marketplace m;
//     m.start();                                   // 127.0.0.1, free port
//     auto &shop = m.shop("我的小店");
//     auto &item = shop.addItem("600000000001", "连衣裙", "89.00");
//     item.skus << yq::sandbox::Sku{"5000000000011", "1627207:28341;20509:28383",
//                                   "1627207:28341:颜色:黑色;20509:28383:尺码:XL", 3, "89.00"};
//     QString session = m.issueSession("我的小店", {"item,usergrade"});
//     ... post to m.gatewayUrl() signed with m.appKey() / m.appSecret() ...
//     m.received().last().param("method");
//
// Everything runs on the thread that owns the object; answers are produced from
// the event loop, so a test waits for its client's reply as usual.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace yq::sandbox {

// Faults, applied to the next matching requests (Marketplace::injectFault).
// Refuse, Stall, Http500 and HtmlPage leave the shop unchanged; ResetMidAnswer,
// TruncatedXml, MalformedXml, MisnestedXml, CutInSku and ApplyThenDrop spoil or
// drop the answer of a request that was carried out; the four error answers
// replace the call, which then changes nothing.
enum class Fault {
    Refuse,                  // the call is not carried out; the connection drops before the answer's body
    Stall,                   // the connection stays open and is never answered
    ResetMidAnswer,          // headers and half the body, then the connection is cut
    Http500,                 // "500 Internal Server Error" with a short text body
    TruncatedXml,            // 200, the answer cut in half (Content-Length fits the cut body)
    MalformedXml,            // 200, the answer with broken markup
    Limited,                 // code 7 "App Call Limited", sub_code accesscontrol.limited-by-app-access-count
    IspError,                // code 15 "Remote service error", sub_code isp.top-remote-connection-timeout
    BusinessError,           // code 15 "Remote service error", sub_code isv.item-not-exist
    InsufficientPermissions, // code 27 "Insufficient session permissions"
    HtmlPage,                // 200 with a proxy's login page instead of the answer; the call is not carried out
    ApplyThenDrop,           // the call is carried out, then the connection closes before a byte of the answer
    CutInSku,                // 200, the answer cut inside its middle <sku> element (in half when it has none)
    MisnestedXml,            // 200, the whole answer (its root closes), but its first closing tag names another element
};

struct ReceivedRequest {
    QString path;                          // without the query, e.g. "/router/rest"
    QString query;                         // raw query text after "?", if any
    QString method;                        // HTTP method: "POST", "GET", "HEAD"
    QList<QPair<QString, QString>> params; // query fields, then form fields of the body, decoded, in order received
    QByteArray body;                       // raw body
    QList<QPair<QByteArray, QByteArray>> headers; // as received

    // First value of a parameter / header (header names case-insensitive); empty when absent.
    QString param(const QString &name) const;
    bool hasParam(const QString &name) const;
    QByteArray header(const QByteArray &name) const;
};

struct Sku {
    QString skuId;
    QString properties;     // "1627207:28341;20509:28383"
    QString propertiesName; // "1627207:28341:颜色:黑色;20509:28383:尺码:XL"
    int quantity = 0;
    QString price;        // "89.00"
    QString outerId = {}; // seen by the owning seller only
    QString barcode = {}; // seen by everyone (a foreign shop's SKU code is read from it)
};

struct Item {
    QString numIid;
    QString title;
    QString nick;                                     // set by Shop::addItem
    QString approveStatus = QStringLiteral("onsale"); // "onsale" | "instock"
    QString outerId;                                  // seen by the owning seller only
    int num = 0;                                      // kept as the sum of the SKU quantities when the item has SKUs
    QString price;
    QString propsName;     // "20000:3275069:品牌:X;13021751:3381429:货号:AB12"
    QString propertyAlias; // "1627207:28341:象牙白"
    bool isFenxiao = false;
    // Its title, property names and aliases go out as the seller typed them:
    // "&nbsp;" or "&#11;" unescaped, as the real marketplace passes them on
    // (control characters such as 0x0B always go out raw).
    bool textsAsEntered = false;
    QList<Sku> skus;

    Sku *sku(const QString &skuId);
    Sku *skuByProperties(const QString &properties);
    // num := sum of the SKU quantities (nothing for an item without SKUs).
    void recount();
};

class Shop
{
public:
    QString nick;
    QString password;          // the member's login password, for the login pages
    QMap<QString, Item> items; // by num_iid; lists come in this order

    Item &addItem(const QString &numIid, const QString &title, const QString &price, int num = 0,
                  const QString &outerId = QString());
    Item *item(const QString &numIid);
};

// What a page handler answers; the server adds Content-Length and Connection.
struct PageAnswer {
    int status = 200;
    QByteArray contentType = "text/html; charset=gbk";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers (Location, Set-Cookie, ...)
};
using PageHandler = std::function<PageAnswer(const ReceivedRequest &)>;

class Marketplace : public QObject
{
    Q_OBJECT
public:
    // The sample application every Marketplace knows (a local fake's values).
    static constexpr const char *kSampleAppKey = "12345678";
    static constexpr const char *kSampleAppSecret = "0123456789abcdef0123456789abcdef";
    static constexpr const char *kSecondAppKey = "23456789";
    static constexpr const char *kSecondAppSecret = "fedcba9876543210fedcba9876543210";

    explicit Marketplace(QObject *parent = nullptr);
    ~Marketplace() override;

    // Listens on 127.0.0.1; port 0 takes a free port. Returns false when the port is taken.
    bool start(quint16 port = 0);
    void stop();
    quint16 port() const;
    QString baseUrl() const;      // "http://127.0.0.1:N"
    QString gatewayUrl() const;   // baseUrl() + "/router/rest"
    QString relayUrl() const;     // baseUrl() + "/openapi/getdata.aspx"
    QString relayAddress() const; // "127.0.0.1:N", what remoteip.htm carries

    // Applications: both sample pairs are known from the start.
    QString appKey() const { return QString::fromLatin1(kSampleAppKey); }
    QString appSecret() const { return QString::fromLatin1(kSampleAppSecret); }
    void addApplication(const QString &key, const QString &secret);

    // A seller's shop, created empty on first use.
    Shop &shop(const QString &nick);
    bool hasShop(const QString &nick) const;

    // A session key the gateway accepts for the seller. Price changes need the
    // scopes "item" and "usergrade" (given as {"item,usergrade"} or {"item", "usergrade"}).
    QString issueSession(const QString &nick, const QStringList &scopes = {});
    // The same with a key of the caller's (the program's fixed sample session).
    void addSession(const QString &key, const QString &nick, const QStringList &scopes = {});
    void revokeSession(const QString &key);

    // The next `count` requests whose API method is `method` (any request,
    // pages included, when empty) meet `fault`. Faults queue in order given.
    void injectFault(Fault fault, const QString &method = QString(), int count = 1);
    void clearFaults();

    QList<ReceivedRequest> received() const;
    void clearReceived();

    // Fixed pages of the maker's server: "/remoteip.htm", "/YQTIPS.asp", ...
    void setPage(const QString &path, const QByteArray &body, const QByteArray &contentType = "text/html; charset=gbk");
    // A page computed per request (login pages, search pages, ...); wins over setPage.
    void setPageHandler(const QString &path, PageHandler handler);
    // The relay's quota text for an account ("/YunquePDR/getflow.asp?codeid=...").
    void setQuota(const QString &codeid, const QString &text);
    // The gateway refuses timestamps more than 10 minutes from now (GMT+8) unless turned off.
    void setTimestampCheck(bool on);

Q_SIGNALS:
    void requestReceived(const yq::sandbox::ReceivedRequest &request);

private:
    struct Private;
    std::unique_ptr<Private> d;
    friend struct Private;
};

// The marketplace's md5 signature: secret + name/value of every parameter except
// "sign" with a non-empty name and value, sorted by name, + secret; upper-case hex.
QString signMd5(const QList<QPair<QString, QString>> &params, const QString &secret);

// Decodes application/x-www-form-urlencoded text ("+" is a space; UTF-8).
QList<QPair<QString, QString>> decodeForm(const QByteArray &form);

} // namespace yq::sandbox
