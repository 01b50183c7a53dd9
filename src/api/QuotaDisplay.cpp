/*
 * Asks the relay for an account's remaining quota and puts the answer on a panel. GetFlow() builds
 * the address with QuotaUrl(), waits in a local event loop for the reply, and decodes the page by
 * its content type. Because that loop handles other events, the panel must outlive the call, and
 * code elsewhere may run before it returns.
 */
#include "api/QuotaDisplay.h"

#include "api/ApiConfig.h"
#include "api/Signing.h"
#include "store/TextCodec.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace yq {

namespace {

// A page that names a GBK charset is read as GBK, any other as UTF-8.
QString decodePage(const QByteArray &body, const QString &contentType)
{
    const QString type = contentType.toLower();
    if (type.contains(QLatin1String("gbk")) || type.contains(QLatin1String("gb2312"))
        || type.contains(QLatin1String("gb18030")))
        return DecodeAnsi(body);
    return QString::fromUtf8(body);
}

} // namespace

// Both parts are trimmed, but only the account is escaped: " a b " ends the address as
// "codeid=a%20b".
QString QuotaUrl(const QString &relayAddress, const QString &accountName)
{
    return QStringLiteral("http://") + relayAddress.trimmed() + QStringLiteral("/YunquePDR/getflow.asp?codeid=")
           + FormEscape(accountName.trimmed());
}

void GetFlow(QuotaPanel &panel, const QString &accountName)
{
    const QString account = accountName.trimmed();
    const QString relay = apiConfig().relayAddress.trimmed();
    // Without a relay there is no quota page to ask.
    if (account.isEmpty() || relay.isEmpty()) {
        panel.hidePanel();
        return;
    }
    panel.showText(QStringLiteral("Loading..."));

    const QString empty = QStringLiteral("当月淘宝API剩余流量: - ");
    // Strict parsing turns a malformed relay address into an invalid URL, which is handled like a
    // failed request.
    const QUrl url(QuotaUrl(relay, account), QUrl::StrictMode);
    if (!url.isValid()) {
        panel.setText(empty);
        panel.hidePanel();
        return;
    }

    QNetworkAccessManager client;
    QNetworkRequest request(url);
    request.setTransferTimeout(Settings::instance().intValue(kQuotaReadTimeoutMs));
    QNetworkReply *reply = client.get(request);
    QEventLoop loop;
    // Connected before the isFinished() test, so a reply that ends early cannot leave the loop
    // waiting.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();

    // Without an HTTP answer the attribute is empty and the status becomes 0, which fails the
    // range test below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    const QString body =
        ok ? decodePage(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString()) : QString();
    reply->deleteLater();

    if (!ok) {
        panel.setText(empty);
        panel.hidePanel();
    } else if (body.isEmpty()) {
        // A successful but empty page keeps the panel visible with the dash, unlike a failure,
        // which hides it.
        panel.setText(empty);
    } else {
        panel.setText(QStringLiteral("当月淘宝API剩余流量:") + body);
    }
}

} // namespace yq
