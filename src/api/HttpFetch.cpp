// The synchronous page fetch of HttpFetch.h.

#include "api/HttpFetch.h"

#include "store/TextCodec.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrl>

#include <memory>

namespace yq {

namespace {

QString decodeBody(const QByteArray &body, const QString &contentType)
{
    // Pages name their charset in the Content-Type; answers are UTF-8.
    const qsizetype at = contentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString charset = contentType.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        charset.remove(QLatin1Char('"'));
        const QString lower = charset.toLower();
        if (lower == QLatin1String("gbk") || lower == QLatin1String("gb2312")
            || lower == QLatin1String("gb18030")) {
            return DecodeAnsi(body);
        }
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

} // namespace

QString HttpGetText(const QString &url, const QString &query, QNetworkAccessManager *client)
{
    const QString full = url + QLatin1Char('?') + query;
    std::unique_ptr<QNetworkAccessManager> own;
    if (!client) {
        own = std::make_unique<QNetworkAccessManager>();
        client = own.get();
    }

    QNetworkRequest request{QUrl(full)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(Settings::instance().intValue(kHttpGetTimeoutMs));

    QNetworkReply *reply = client->get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();

    QString result;
    if (reply->error() != QNetworkReply::NoError) {
        result = QStringLiteral("error2:") + reply->errorString() + QLatin1String("\r\n") + url;
    } else {
        result = decodeBody(reply->readAll(),
                            reply->header(QNetworkRequest::ContentTypeHeader).toString());
    }
    if (!own)
        reply->deleteLater(); // an own client takes its reply with it
    return result;
}

} // namespace yq
