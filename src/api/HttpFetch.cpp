// The synchronous page fetch of HttpFetch.h.

#include "api/HttpFetch.h"

#include "net/BlockingHttp.h"
#include "store/TextCodec.h"

#include <QStringDecoder>
#include <QUrl>

namespace yq {

QString DecodeHttpText(const QByteArray &body, const QString &contentType)
{
    const qsizetype at = contentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString charset = contentType.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        charset.remove(QLatin1Char('"'));
        const QString lower = charset.toLower();
        // The program's own GB18030 reading (a superset of GBK and GB2312).
        if (lower == QLatin1String("gbk") || lower == QLatin1String("gb2312") || lower == QLatin1String("gb18030")) {
            return DecodeAnsi(body);
        }
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    // No charset named (or one unknown): UTF-8 when the bytes are UTF-8, else
    // the GBK of the marketplace's older pages.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    return utf8.hasError() ? DecodeAnsi(body) : text;
}

QString HttpGetText(const QString &url, const QString &query, QNetworkAccessManager *client)
{
    BlockingHttp http(Settings::instance().intValue(kHttpGetTimeoutMs), client);
    const HttpResult answer = http.get(QUrl(url + QLatin1Char('?') + query));
    if (!answer.ok)
        return QStringLiteral("error2:") + answer.errorText + QLatin1String("\r\n") + url;
    return DecodeHttpText(answer.body, answer.contentType);
}

} // namespace yq
