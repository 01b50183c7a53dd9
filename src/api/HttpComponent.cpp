#include "api/HttpComponent.h"

#include "api/ApiRequest.h"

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

bool HttpComponent::start(const ApiRequest &request)
{
    if (isBusy())
        return false;
    QNetworkRequest http{QUrl(request.url)};
    http.setHeader(QNetworkRequest::ContentTypeHeader,
                   QByteArrayLiteral("application/x-www-form-urlencoded"));
    http.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kApiUserAgent));
    if (!request.referer.isEmpty())
        http.setRawHeader("Referer", request.referer.toUtf8());
    if (m_timeoutMs > 0)
        http.setTransferTimeout(m_timeoutMs);
    m_reply = m_client->post(http, request.body);
    connect(m_reply, &QNetworkReply::finished, this, &HttpComponent::onFinished);
    return true;
}

void HttpComponent::abort()
{
    if (QNetworkReply *reply = m_reply.data()) {
        m_reply.clear();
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
    if (reply->error() != QNetworkReply::NoError || (status != 200 && status != 206)) {
        Q_EMIT anyError();
        return;
    }
    Q_EMIT done(reply->readAll());
}

} // namespace yq
