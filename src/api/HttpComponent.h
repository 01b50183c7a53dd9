#pragma once

// One asynchronous HTTP client per marketplace operation. It carries one
// request at a time: a start while busy is refused and sends nothing. Results
// arrive on the thread that owns it (the user-interface thread).

#include "store/Settings.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QUrl;
class QNetworkReply;

namespace yq {

struct ApiRequest;
class OneShotPost;

// Transfer time-out of every component: no progress for this long ends the
// transfer with anyError(). A replacement component keeps it.
inline constexpr SettingKey kTransportTimeoutMs{"api/transport_timeout_ms", "10000"};

inline constexpr char kApiUserAgent[] =
    "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; Trident/4.0; SLCC2; .NET CLR 2.0.50727; "
    ".NET CLR 3.5.30729; .NET CLR 3.0.30729; Media Center PC 6.0; .NET4.0C; Tablet PC 2.0)";

// The operations' components.
inline constexpr char kComponentSource[] = "WinHTTP_Source";
inline constexpr char kComponentTargetList[] = "WinHTTP_Object3";
inline constexpr char kComponentUpload[] = "WinHTTPUpload";
inline constexpr char kComponentDelisting[] = "WinHTTP_Delisting";
inline constexpr char kComponentListing[] = "WinHTTP_listing";
inline constexpr char kComponentPriceUpdate[] = "WinHTTP_UpdateSKUPrice";
inline constexpr char kComponentSale[] = "WinHTTP_Sale";

class HttpComponent : public QObject
{
    Q_OBJECT
public:
    // The time-out is read from kTransportTimeoutMs now and kept.
    explicit HttpComponent(const QString &name, QObject *parent = nullptr);
    ~HttpComponent() override;

    QString name() const { return objectName(); }
    int timeoutMs() const { return m_timeoutMs; }
    bool isBusy() const { return !m_reply.isNull() || !m_direct.isNull(); }

    // POSTs request.body to request.url ("Content-Type:
    // application/x-www-form-urlencoded", the user agent above, Referer).
    // Returns false and sends nothing while an earlier request is running.
    // A request that is not repeatable goes on a connection of its own that
    // is never resent (OneShotPost); the others through QNetworkAccessManager.
    bool start(const ApiRequest &request);
    // Drops the running request without a signal (the owner goes away).
    void abort();

Q_SIGNALS:
    // The transfer completed with HTTP status 200 or 206; the raw body.
    void done(const QByteArray &answer);
    // The transfer did not complete: unreachable, time-out, connection lost,
    // or another HTTP status. No details, as the handlers need none.
    void anyError();

private:
    void onFinished();
    void onDirectFinished(int status, const QByteArray &body);
    void onDirectFailed();

    QNetworkAccessManager *m_client;
    QPointer<QNetworkReply> m_reply;
    QPointer<OneShotPost> m_direct;
    int m_timeoutMs;
};

} // namespace yq
