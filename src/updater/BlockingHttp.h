#pragma once

// The updater's HTTP client: one request at a time, waited for in a local
// event loop so the window keeps painting and its close button works.
// Every request carries the same headers; no proxy; cookies are kept.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkReply;

namespace yq::updater {

struct HttpResult {
    bool ok = false;          // a 2xx answer received in full
    QByteArray body;
    qint64 contentLength = -1; // the Content-Length header, -1 without one
    bool tooLarge = false;     // announced or sent more than the limit; stopped there
};

class BlockingHttp : public QObject {
    Q_OBJECT
public:
    // readTimeoutMs: give up when a transfer stalls that long; 0 waits for ever.
    explicit BlockingHttp(int readTimeoutMs, QObject *parent = nullptr);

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

    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    int m_readTimeoutMs;
    bool m_cancelled = false;
};

} // namespace yq::updater
