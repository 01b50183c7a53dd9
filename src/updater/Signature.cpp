/*
 * Turns the configured key text into raw bytes and checks detached Ed25519 signatures with Nettle.
 */
#include "updater/Signature.h"

#include <nettle/eddsa.h>

namespace yq::updater {

std::optional<QByteArray> parsePublicKeyHex(const QString &hex)
{
    const QString t = hex.trimmed();
    // Two digits per byte make 64 characters; an empty text fails here too.
    if (t.size() != 2 * kPublicKeySize)
        return std::nullopt;
    for (QChar c : t)
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return std::nullopt;
    return QByteArray::fromHex(t.toLatin1());
}

bool signatureValid(const QByteArray &publicKey, const QByteArray &data, const QByteArray &signature)
{
    // Nettle gets bare pointers without lengths for key and signature, so wrong sizes must be
    // stopped here.
    if (publicKey.size() != kPublicKeySize || signature.size() != kSignatureSize)
        return false;
    return ed25519_sha512_verify(reinterpret_cast<const uint8_t *>(publicKey.constData()), size_t(data.size()),
                                 reinterpret_cast<const uint8_t *>(data.constData()),
                                 reinterpret_cast<const uint8_t *>(signature.constData()))
           == 1;
}

} // namespace yq::updater
