#pragma once

// The maker signs every published executable with Ed25519 and publishes the
// detached 64-byte signature beside it; only a file whose signature verifies
// against the public key of the settings is installed.

#include <QByteArray>
#include <QString>

#include <optional>

namespace yq::updater {

inline constexpr int kPublicKeySize = 32;
inline constexpr int kSignatureSize = 64;

// The 32-byte key from its 64 hexadecimal digits (blanks around ignored);
// nothing for an empty or malformed text.
std::optional<QByteArray> parsePublicKeyHex(const QString &hex);

bool signatureValid(const QByteArray &publicKey, const QByteArray &data, const QByteArray &signature);

} // namespace yq::updater
