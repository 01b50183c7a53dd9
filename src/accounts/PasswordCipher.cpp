#include "accounts/PasswordCipher.h"

#include "accounts/SecretStore.h"
#include "store/TextHelpers.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <nettle/des.h>

namespace yq {

namespace {

// Letters and digits only: the parts sit in an ini file and must read back
// exactly.
QString RandomKeyPart(int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString part;
    part.reserve(length);
    auto *rng = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        part += QLatin1Char(alphabet[rng->bounded(int(sizeof alphabet) - 1)]);
    return part;
}

// Only the first 8 key bytes reach DES. K1 is kept shorter than 8 so that the
// member name always takes part in the key (renaming an account re-enciphers
// its password); K2 fills the key for very short names.
constexpr int kPart1Length = 4;
constexpr int kPart2Length = 8;

QString KeyPart(const SettingKey &key, int length)
{
    Settings &settings = Settings::instance();
    QString value = settings.value(key);
    if (!value.isEmpty())
        return value;
    value = RandomKeyPart(length);
    settings.setValue(key, value);
    // Without a settings file (nothing loaded) keep the part for this run at
    // least, so what is enciphered now can be read back now.
    if (settings.value(key) != value)
        settings.overrideValue(key, value);
    return value;
}

struct DesKey {
    des_ctx ctx;
    explicit DesKey(const QString &memberName)
    {
        QByteArray key = PasswordKeyBytes(memberName);
        uint8_t fixed[DES_KEY_SIZE];
        // Nettle ignores parity nowadays, older releases refuse a key with bad
        // parity: set it. A weak key still gives the standard DES schedule.
        des_fix_parity(DES_KEY_SIZE, fixed, reinterpret_cast<const uint8_t *>(key.constData()));
        des_set_key(&ctx, fixed);
    }
};

} // namespace

PasswordCipherError::PasswordCipherError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QString PasswordKeyPart1()
{
    return KeyPart(kPasswordKeyPart1, kPart1Length);
}

QString PasswordKeyPart2()
{
    return KeyPart(kPasswordKeyPart2, kPart2Length);
}

QByteArray PasswordKeyBytes(const QString &memberName)
{
    QByteArray key =
        PasswordKeyPart1().toUtf8() + EncodeText6(memberName.toUtf8()).toLatin1() + PasswordKeyPart2().toUtf8();
    key.truncate(DES_KEY_SIZE);
    while (key.size() < DES_KEY_SIZE)
        key.append('\0');
    return key;
}

void CheckSecretText(const QString &secret)
{
    if (secret.endsWith(QChar(u'\0')))
        throw PasswordCipherError(QStringLiteral("Error: the last char is NULL char."));
}

QString EncipherPassword(const QString &password, const QString &memberName)
{
    CheckSecretText(password);
    QByteArray plain = password.toUtf8();
    while (plain.size() % DES_BLOCK_SIZE != 0)
        plain.append('\0');
    DesKey key(memberName);
    QByteArray out(plain.size(), Qt::Uninitialized);
    // ECB: every block on its own.
    des_encrypt(&key.ctx, size_t(plain.size()), reinterpret_cast<uint8_t *>(out.data()),
                reinterpret_cast<const uint8_t *>(plain.constData()));
    return EncodeText6(out);
}

QString DecipherPassword(const QString &stored, const QString &memberName)
{
    QByteArray cipher = DecodeText6(stored);
    cipher.truncate(cipher.size() - cipher.size() % DES_BLOCK_SIZE);
    if (cipher.isEmpty())
        return QString();
    DesKey key(memberName);
    QByteArray out(cipher.size(), Qt::Uninitialized);
    des_decrypt(&key.ctx, size_t(cipher.size()), reinterpret_cast<uint8_t *>(out.data()),
                reinterpret_cast<const uint8_t *>(cipher.constData()));
    while (out.endsWith('\0'))
        out.chop(1);
    return QString::fromUtf8(out);
}

QString KeyPartsCheck()
{
    const QByteArray parts = PasswordKeyPart1().toUtf8() + '\n' + PasswordKeyPart2().toUtf8();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash("yunque key parts check", parts, QCryptographicHash::Sha256).toHex().left(8));
}

bool IsInSecretStore(const QString &stored)
{
    return stored == QLatin1String(kSecretStoreMark);
}

QString StoreSecret(const QString &secret, const QString &storeKey, const QString &cipherContext, bool *inStore)
{
    CheckSecretText(secret);
    if (inStore)
        *inStore = false;
    if (secret.isEmpty())
        return QString();
    if (secretStore().write(SecretServiceName(), storeKey, secret) == SecretStore::Status::Ok) {
        if (inStore)
            *inStore = true;
        return QLatin1String(kSecretStoreMark);
    }
    return QLatin1String(kCheckedCipherMark) + KeyPartsCheck() + QLatin1Char(':')
           + EncipherPassword(secret, cipherContext);
}

namespace {

// Text deciphered under the wrong key is random bytes: rarely UTF-8, and
// almost never free of control characters.
bool LooksLikeText(const QString &stored, const QString &cipherContext, QString *plain)
{
    QByteArray cipher = DecodeText6(stored);
    cipher.truncate(cipher.size() - cipher.size() % DES_BLOCK_SIZE);
    if (cipher.isEmpty())
        return false;
    DesKey key(cipherContext);
    QByteArray out(cipher.size(), Qt::Uninitialized);
    des_decrypt(&key.ctx, size_t(cipher.size()), reinterpret_cast<uint8_t *>(out.data()),
                reinterpret_cast<const uint8_t *>(cipher.constData()));
    while (out.endsWith('\0'))
        out.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(out);
    if (utf8.hasError() || text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return false;
    *plain = text;
    return true;
}

} // namespace

std::optional<QString> ReadStoredSecret(const QString &stored, const QString &storeKey, const QString &cipherContext,
                                        UnmarkedForm unmarked)
{
    if (stored.isEmpty())
        return QString();
    if (IsInSecretStore(stored)) {
        QString secret;
        if (secretStore().read(SecretServiceName(), storeKey, &secret) == SecretStore::Status::Ok)
            return secret;
        return std::nullopt;
    }
    QString plain;
    if (stored.startsWith(QLatin1String(kCheckedCipherMark))) {
        const QString rest = stored.mid(int(qstrlen(kCheckedCipherMark)));
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        if (colon < 0 || rest.left(colon) != KeyPartsCheck())
            return std::nullopt;
        if (!LooksLikeText(rest.mid(colon + 1), cipherContext, &plain))
            return std::nullopt;
        return plain;
    }
    if (unmarked == UnmarkedForm::ClearText)
        return stored;
    if (!LooksLikeText(stored, cipherContext, &plain))
        return std::nullopt;
    return plain;
}

void ForgetStoredSecret(const QString &stored, const QString &storeKey)
{
    if (IsInSecretStore(stored))
        secretStore().remove(SecretServiceName(), storeKey);
}

} // namespace yq
