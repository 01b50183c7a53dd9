#pragma once

// Enciphered storage of shop account passwords (and of the user's own
// application secret): DES-ECB under a key made of two key parts and the
// member name, written with the 6-bit text encoding.
//
// The key parts are build settings with no compiled-in value. A data folder
// without them gets a random pair on first use, saved to yunque.ini (owner
// only), never to the database. Passwords stored under other key parts
// decipher to unreadable text.

#include "store/Settings.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace yq {

inline constexpr SettingKey kPasswordKeyPart1{"accounts/key_part1", ""};
inline constexpr SettingKey kPasswordKeyPart2{"accounts/key_part2", ""};

class PasswordCipherError : public std::runtime_error {
public:
    explicit PasswordCipherError(const QString &message);
    QString text() const { return QString::fromUtf8(what()); }
};

// The 8 DES key bytes for a member name: the first 8 bytes of
// K1 + EncodeText6(UTF-8 of the name) + K2, zero-filled to 8.
QByteArray PasswordKeyBytes(const QString &memberName);

// EncodeText6(DES-ECB(UTF-8 of password, zero-filled to a multiple of 8)).
// Throws PasswordCipherError "Error: the last char is NULL char." when the
// password ends in a zero character (it could not be told from the fill).
QString EncipherPassword(const QString &password, const QString &memberName);

// The reverse; trailing zero bytes are removed. Text stored under other key
// parts gives unreadable text, never an error.
QString DecipherPassword(const QString &stored, const QString &memberName);

// K1 and K2, generated and saved when missing.
QString PasswordKeyPart1();
QString PasswordKeyPart2();

} // namespace yq
