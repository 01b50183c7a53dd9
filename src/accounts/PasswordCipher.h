#pragma once

// Shop account passwords and the user's own application secret as the data
// files keep them. Where the desktop has a secret store, the secret is kept
// there (SecretStore.h) and the database holds only a mark. Where none
// answers, the secret is enciphered: DES-ECB under a key made of two key
// parts and the member name, written with the 6-bit text encoding, after a
// check value of the key parts, so a database moved away from its yunque.ini
// says that its secrets cannot be read instead of giving garbage.
//
// Forms of a stored value:
//   "secret-store:"                 the secret is in the secret store
//   "des6c:" check ":" cipher text  enciphered under the key parts the check names
//   cipher text alone               a password stored by an older build
//
// The key parts are build settings with no compiled-in value. A data folder
// without them gets a random pair on first use, saved to yunque.ini (owner
// only), never to the database.

#include "store/Settings.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace yq {

inline constexpr SettingKey kPasswordKeyPart1{"accounts/key_part1", ""};
inline constexpr SettingKey kPasswordKeyPart2{"accounts/key_part2", ""};

class PasswordCipherError : public std::runtime_error
{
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

inline constexpr char kSecretStoreMark[] = "secret-store:";
inline constexpr char kCheckedCipherMark[] = "des6c:";

// 8 hex digits naming the key parts (a keyed digest; it tells nothing of them).
QString KeyPartsCheck();

// Throws PasswordCipherError "Error: the last char is NULL char." for a
// secret that the cipher could not give back unchanged.
void CheckSecretText(const QString &secret);

// How an older build stored a value without a mark.
enum class UnmarkedForm { Cipher, ClearText };

// Saves a secret: into the secret store as (SecretServiceName(), storeKey)
// when the store answers, else enciphered under cipherContext (the member
// name) with the check value. Returns what the data file keeps; *inStore
// tells which way it went. An empty secret is stored as an empty text.
QString StoreSecret(const QString &secret, const QString &storeKey, const QString &cipherContext, bool *inStore);

// The secret a stored value stands for; nullopt when it cannot be read (no
// entry in the secret store, other key parts, text that deciphers to no
// readable text).
std::optional<QString> ReadStoredSecret(const QString &stored, const QString &storeKey, const QString &cipherContext,
                                        UnmarkedForm unmarked);

// After the data file stopped using a stored value: its secret-store entry goes.
void ForgetStoredSecret(const QString &stored, const QString &storeKey);

bool IsInSecretStore(const QString &stored);

} // namespace yq
