/*
 * Builds the text pieces of a request: its MD5 signature, escaped values and the relay fields. The
 * functions share no state, and BuildRelaySuffix() uses FormEscape() for the account name.
 */
#include "api/Signing.h"

#include <nettle/md5.h>

namespace yq {

QString SignParameters(const ParamList &sortedParams, const QString &secret)
{
    // With secret "s" and the pairs a=1 and session= (empty), the hashed text is "sa1s".
    QByteArray text = secret.toUtf8();
    for (const auto &p : sortedParams) {
        if (p.first.isEmpty() || p.second.isEmpty())
            continue;
        text += p.first.toUtf8();
        text += p.second.toUtf8();
    }
    text += secret.toUtf8();

    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, size_t(text.size()), reinterpret_cast<const uint8_t *>(text.constData()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, MD5_DIGEST_SIZE, digest);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), MD5_DIGEST_SIZE).toHex().toUpper());
}

QString FormEscape(const QString &value)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = value.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    // The byte must be unsigned, since its high half indexes hex: "/" is 0x2F, giving hex[2] and
    // hex[15], so "%2F". Each byte of a multi-byte character is escaped on its own.
    for (unsigned char c : bytes) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                                || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += QLatin1Char(char(c));
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0x0F]);
        }
    }
    return out;
}

QString BuildRelaySuffix(const QString &accountName, const QString &versionText, bool appendDataMarker)
{
    // The leading "&" means this goes after existing fields. The version text is inserted as
    // given, without escaping.
    QString suffix =
        QStringLiteral("&codeid=") + FormEscape(accountName.trimmed()) + QStringLiteral("&qzversion=") + versionText;
    if (appendDataMarker)
        suffix += QStringLiteral("&t=data");
    return suffix;
}

} // namespace yq
