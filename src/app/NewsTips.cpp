/*
 * Keeps a local copy of the tips page and turns it into a headline and a hint. Reading and
 * fetching meet only in the file: NewsTipsFetch writes it in the ANSI code page, and
 * ReadNewsTipsFile() reads it back with the matching decoder. A change of encoding must be made on
 * both sides.
 */
#include "app/NewsTips.h"

#include "store/AppPaths.h"
#include "store/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStringDecoder>

namespace yq {

NewsTips ParseNewsTips(const QStringList &lines)
{
    NewsTips tips;
    if (lines.isEmpty())
        return tips;
    tips.text = lines.first();
    // Lines are joined without a separator, so only the tag breaks them: "A", "B<BR>C", "D" give
    // the text "A" and a hint of "B", a line break, then "CD".
    tips.hint = lines.mid(1).join(QString());
    tips.hint.replace(QLatin1String("<BR>"), QLatin1String("\n"));
    return tips;
}

QString NewsTipsFilePath()
{
    return QDir(AppPaths::dataDir()).filePath(QStringLiteral("YQTips.txt"));
}

std::optional<NewsTips> ReadNewsTipsFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    try {
        return ParseNewsTips(ReadAnsiLines(path));
    } catch (const FileError &) {
        return std::nullopt;
    }
}

namespace {

// The page names its charset, or is UTF-8, or else the ANSI code page.
QString decodeAnswer(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray type = contentType.toLower();
    if (type.contains("gb2312") || type.contains("gbk") || type.contains("gb18030"))
        return DecodeAnsi(body);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(body);
    if (!utf8.hasError())
        return text;
    return DecodeAnsi(body);
}

} // namespace

NewsTipsFetch::NewsTipsFetch(const QString &path, QObject *parent)
    : QObject(parent)
    , m_client(new QNetworkAccessManager(this))
    , m_path(path)
{
}

NewsTipsFetch *NewsTipsFetch::start(const QString &url, const QString &path, int timeoutMs, QObject *parent)
{
    auto *fetch = new NewsTipsFetch(path, parent);
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = fetch->m_client->get(request);
    // With fetch as the context object, the handler is dropped if a parent destroys the fetch
    // first.
    connect(reply, &QNetworkReply::finished, fetch, [fetch, reply] {
        bool written = false;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status == 200) {
            const QString text =
                decodeAnswer(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
            // QSaveFile writes to a temporary file and replaces the target in commit(), so a
            // failed write keeps the earlier copy.
            QSaveFile file(fetch->m_path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(EncodeAnsi(text));
                written = file.commit();
            }
        }
        reply->deleteLater();
        // Emitted on failure too, with false, and before the fetch schedules its own deletion.
        Q_EMIT fetch->finished(written);
        fetch->deleteLater();
    });
    return fetch;
}

} // namespace yq
