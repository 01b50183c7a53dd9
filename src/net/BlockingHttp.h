#pragma once

// The blocking web fetch: one request at a time, waited for in a local event
// loop so the window keeps painting (and a close button works). Redirects to
// no less safe addresses are followed; cookies are kept. The updater and the
// API layer's page fetch (api/HttpFetch.h) both use it; it needs nothing of
// Yunque's but Qt Network.

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkReply;

namespace yq {

struct HttpResult {
    bool ok = false; // a 2xx answer received in full
    QByteArray body;
    qint64 contentLength = -1; // the Content-Length header, -1 without one
    bool tooLarge = false;     // announced or sent more than the limit; stopped there
    QString contentType;       // the Content-Type header of a received answer
    QString errorText;         // why it failed (empty when ok)
};

class BlockingHttp : public QObject
{
    Q_OBJECT
public:
    // readTimeoutMs: give up when a transfer stalls that long; 0 waits for ever.
    // Requests go through `client` when given (it outlives this), else through
    // a client of its own.
    explicit BlockingHttp(int readTimeoutMs, QObject *parent = nullptr);
    BlockingHttp(int readTimeoutMs, QNetworkAccessManager *client, QObject *parent = nullptr);

    // Headers every request carries.
    void setRequestHeaders(const QList<QPair<QByteArray, QByteArray>> &headers) { m_headers = headers; }
    QNetworkAccessManager &client() const { return *m_client; }

    // maxBytes: the transfer stops as soon as the answer announces or
    // brings more; 0 takes any size.
    HttpResult get(const QUrl &url, qint64 maxBytes = 0);
    HttpResult head(const QUrl &url);

    // Ends the transfer under way and every later one at once.
    void cancel();
    bool cancelled() const { return m_cancelled; }

Q_SIGNALS:
    void progress(qint64 received, qint64 total);

private:
    HttpResult wait(QNetworkReply *reply, qint64 maxBytes);
    QNetworkRequest request(const QUrl &url) const;

    QNetworkAccessManager m_ownClient;
    QNetworkAccessManager *m_client;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QPointer<QNetworkReply> m_reply;
    int m_readTimeoutMs;
    bool m_cancelled = false;
};

} // namespace yq
