/*
 * Turns Qt's asynchronous requests into plain calls. get() and head() build a request with the
 * shared headers and timeout and pass the reply to wait(), which runs a local event loop until it
 * finishes and then fills an HttpResult. Other events are handled meanwhile, so cancel() can
 * arrive in the middle of a fetch. m_cancelled is not reset, so a cancelled object fetches nothing
 * more.
 */
#include "net/BlockingHttp.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace yq {

BlockingHttp::BlockingHttp(int readTimeoutMs, QObject *parent)
    : BlockingHttp(readTimeoutMs, nullptr, parent)
{
}

BlockingHttp::BlockingHttp(int readTimeoutMs, QNetworkAccessManager *client, QObject *parent)
    : QObject(parent)
    , m_client(client ? client : &m_ownClient)
    , m_readTimeoutMs(readTimeoutMs)
{
}

QNetworkRequest BlockingHttp::request(const QUrl &url) const
{
    QNetworkRequest r(url);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto &header : m_headers)
        r.setRawHeader(header.first, header.second);
    r.setTransferTimeout(m_readTimeoutMs);
    return r;
}

HttpResult BlockingHttp::get(const QUrl &url, qint64 maxBytes)
{
    if (m_cancelled)
        return {};
    return wait(m_client->get(request(url)), maxBytes);
}

HttpResult BlockingHttp::head(const QUrl &url)
{
    if (m_cancelled)
        return {};
    // No limit here: the length a HEAD answer announces is that of a body that is not sent.
    return wait(m_client->head(request(url)), 0);
}

void BlockingHttp::cancel()
{
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}

HttpResult BlockingHttp::wait(QNetworkReply *reply, qint64 maxBytes)
{
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &BlockingHttp::progress);
    // The body is held in memory: a server that sends without end must not
    // take all of it.
    bool tooLarge = false;
    QMetaObject::Connection onHeaders, onBytes;
    if (maxBytes > 0) {
        const auto stopPast = [reply, maxBytes, &tooLarge](qint64 bytes) {
            if (bytes > maxBytes && !tooLarge) {
                // Set before abort(), which can emit signals at once and so lead back here.
                tooLarge = true;
                reply->abort();
            }
        };
        onHeaders = connect(reply, &QNetworkReply::metaDataChanged, this, [reply, stopPast] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid())
                stopPast(length.toLongLong());
        });
        onBytes = connect(reply, &QNetworkReply::downloadProgress, this,
                          [stopPast](qint64 received, qint64) { stopPast(received); });
    }
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished again, so the loop would have
    // nothing to end it.
    if (!reply->isFinished())
        loop.exec();
    // Only the application's end stops the loop before the reply finishes:
    // then nothing more is to be done.
    if (!reply->isFinished()) {
        m_cancelled = true;
        reply->abort();
    }

    // The lambdas refer to the local tooLarge, while the reply lives on until deleteLater() takes
    // effect. Without a limit both connections are empty and this does nothing.
    disconnect(onHeaders);
    disconnect(onBytes);

    HttpResult result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.tooLarge = tooLarge;
    result.ok = !m_cancelled && !tooLarge && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    if (result.ok) {
        result.body = reply->readAll();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        result.contentLength = length.isValid() ? length.toLongLong() : -1;
        result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    } else if (tooLarge) {
        // Checked before the reply's own error, since abort() sets one that would hide the real
        // reason.
        result.errorText = QStringLiteral("answer larger than %1 bytes").arg(maxBytes);
    } else if (reply->error() != QNetworkReply::NoError) {
        result.errorText = reply->errorString();
    } else {
        result.errorText = m_cancelled ? QStringLiteral("cancelled") : QStringLiteral("HTTP status %1").arg(status);
    }
    reply->deleteLater();
    m_reply = nullptr;
    return result;
}

} // namespace yq
