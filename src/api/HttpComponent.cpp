/*
 * Posts one API request at a time and reports its outcome as a signal, either done with the body
 * bytes or anyError. Repeatable requests go through Qt's network manager and the others through
 * OneShotPost; the pending object is held in m_reply or m_direct. The handlers clear that pointer
 * before they emit, while abort() clears it and emits nothing, so whoever aborts must settle its
 * own state.
 */
#include "api/HttpComponent.h"

#include "api/ApiRequest.h"
#include "api/OneShotPost.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace yq {

HttpComponent::HttpComponent(const QString &name, QObject *parent)
    : QObject(parent)
    , m_client(new QNetworkAccessManager(this))
    , m_timeoutMs(Settings::instance().intValue(kTransportTimeoutMs))
{
    setObjectName(name);
}

HttpComponent::~HttpComponent()
{
    abort();
}

// False means busy and nothing sent; true can still be followed by anyError.
bool HttpComponent::start(const ApiRequest &request)
{
    if (isBusy())
        return false;
    if (!request.repeatable) {
        auto *post = new OneShotPost(this);
        const OneShotPost::Headers headers{QByteArrayLiteral("application/x-www-form-urlencoded"),
                                           QByteArray(kApiUserAgent), request.referer.toUtf8()};
        if (!post->start(QUrl(request.url), headers, request.body, m_timeoutMs)) {
            // A URL it cannot carry: a transport failure, reported as one.
            post->deleteLater();
            // Queued so that the signal arrives after start() has returned: CallChain records its
            // in-flight item only then, and its error handler needs that item.
            QMetaObject::invokeMethod(this, &HttpComponent::anyError, Qt::QueuedConnection);
            return true;
        }
        m_direct = post;
        connect(post, &OneShotPost::finished, this, &HttpComponent::onDirectFinished);
        connect(post, &OneShotPost::failed, this, &HttpComponent::onDirectFailed);
        return true;
    }
    QNetworkRequest http{QUrl(request.url)};
    http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    http.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kApiUserAgent));
    if (!request.referer.isEmpty())
        http.setRawHeader("Referer", request.referer.toUtf8());
    // With zero or less no transfer time-out is set here, so a stalled reply could stay pending.
    if (m_timeoutMs > 0)
        http.setTransferTimeout(m_timeoutMs);
    m_reply = m_client->post(http, request.body);
    connect(m_reply, &QNetworkReply::finished, this, &HttpComponent::onFinished);
    return true;
}

void HttpComponent::abort()
{
    if (OneShotPost *post = m_direct.data()) {
        m_direct.clear();
        post->disconnect(this);
        post->abort();
        post->deleteLater();
    }
    if (QNetworkReply *reply = m_reply.data()) {
        m_reply.clear();
        // QNetworkReply::abort() emits finished() itself; cutting the connection first keeps a
        // deliberate abort from reaching onFinished().
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void HttpComponent::onFinished()
{
    QNetworkReply *reply = m_reply.data();
    if (!reply || sender() != reply)
        return;
    m_reply.clear(); // idle again before the handlers run, so they may start the next request
    reply->deleteLater();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP response the status reads as 0 and fails; a 204 fails too, although Qt
    // reports no error for it.
    if (reply->error() != QNetworkReply::NoError || (status != 200 && status != 206)) {
        Q_EMIT anyError();
        return;
    }
    Q_EMIT done(reply->readAll());
}

void HttpComponent::onDirectFinished(int status, const QByteArray &body)
{
    OneShotPost *post = m_direct.data();
    if (!post || sender() != post)
        return;
    m_direct.clear();
    post->deleteLater();
    // Same rule as in onFinished(): a 404, for example, becomes anyError and its body is dropped.
    if (status != 200 && status != 206) {
        Q_EMIT anyError();
        return;
    }
    Q_EMIT done(body);
}

void HttpComponent::onDirectFailed()
{
    OneShotPost *post = m_direct.data();
    if (!post || sender() != post)
        return;
    m_direct.clear();
    post->deleteLater();
    Q_EMIT anyError();
}

} // namespace yq
