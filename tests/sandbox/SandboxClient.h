/*
 * Builds, signs and sends gateway requests and returns the outcome as a plain value. common()
 * supplies the system parameters, signedBody() adds the signature and encodes the form, and post()
 * sends it. Both post() and get() end in finish(), which spins an event loop until the reply is
 * done, so callers need no signal handling.
 */
#pragma once

// A plain HTTP client for the sandbox tests: signs parameter lists on its own
// (independently of the sandbox), posts them and waits for the reply.

#include <QCryptographicHash>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>

namespace sbxtest {

using Params = QList<QPair<QString, QString>>;

// The status stays 0 when no HTTP response arrived; the network error then tells why.
struct Reply {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QString text() const { return QString::fromUtf8(body); }
};

// Uses a fixed offset of eight hours from UTC, so the test machine's own time zone has no effect.
inline QString marketplaceNow()
{
    return QDateTime::currentDateTimeUtc()
        .toTimeZone(QTimeZone(8 * 3600))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

inline Params common(const QString &method, const QString &appKey, const QString &session = QString())
{
    Params p{{QStringLiteral("method"), method},
             {QStringLiteral("app_key"), appKey},
             {QStringLiteral("timestamp"), marketplaceNow()},
             {QStringLiteral("format"), QStringLiteral("xml")},
             {QStringLiteral("v"), QStringLiteral("2.0")},
             {QStringLiteral("sign_method"), QStringLiteral("md5")}};
    // An empty session is left out altogether, so the gateway sees a missing parameter, not a
    // blank one.
    if (!session.isEmpty())
        p.append({QStringLiteral("session"), session});
    return p;
}

inline QString sign(Params p, const QString &secret)
{
    // Sorts its own copy by the UTF-8 bytes of the names. With secret s, the pairs b=2 and a=1 are
    // hashed as "sa1b2s". Names should be unique, since the order of equal ones is unspecified.
    std::sort(p.begin(), p.end(), [](const auto &a, const auto &b) { return a.first.toUtf8() < b.first.toUtf8(); });
    QByteArray text = secret.toUtf8();
    for (const auto &kv : p)
        if (!kv.first.isEmpty() && !kv.second.isEmpty())
            text += kv.first.toUtf8() + kv.second.toUtf8();
    text += secret.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper());
}

inline QByteArray formBody(const Params &p)
{
    // Only values are percent-encoded, so names must be plain ASCII. Empty values are still sent,
    // though sign() skips them.
    QByteArrayList pieces;
    for (const auto &kv : p)
        pieces << kv.first.toUtf8() + '=' + QUrl::toPercentEncoding(kv.second);
    return pieces.join('&');
}

inline QByteArray signedBody(Params p, const QString &secret)
{
    p.append({QStringLiteral("sign"), sign(p, secret)});
    return formBody(p);
}

inline Reply finish(QNetworkReply *reply)
{
    // A reply that has already finished won't signal again, so waiting for it would cost the full
    // ten seconds.
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        done.wait(10000);
    Reply r;
    r.error = reply->error();
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        r.body = reply->readAll();
    // The reply is consumed here; callers must not use the pointer afterwards.
    reply->deleteLater();
    return r;
}

inline Reply post(QNetworkAccessManager &nam, const QString &url, const QByteArray &body, int transferTimeoutMs = 0)
{
    QNetworkRequest req{QUrl(url)};
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    if (transferTimeoutMs > 0)
        req.setTransferTimeout(transferTimeoutMs);
    return finish(nam.post(req, body));
}

inline Reply get(QNetworkAccessManager &nam, const QString &url)
{
    return finish(nam.get(QNetworkRequest{QUrl(url)}));
}

// The answer with its request_id blanked, for exact comparisons.
inline QString withoutRequestId(const QString &xml)
{
    // An id that is empty or has other characters stays in place, so an exact comparison then
    // fails.
    static const QRegularExpression re(QStringLiteral("<request_id>[0-9a-z]+</request_id>"));
    return QString(xml).replace(re, QStringLiteral("<request_id/>"));
}

} // namespace sbxtest
