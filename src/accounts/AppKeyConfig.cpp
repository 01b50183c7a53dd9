/*
 * Carries the application key settings between the _AppKey row, an AppKeyRecord in memory and the
 * live apiConfig(). Loading turns the stored secret back into clear text, chooses a key pair,
 * settles the relay address and builds the request and container URLs from the result. Saving goes
 * the other way and hands the secret to StoreAppSecret first, because the row holds only the text
 * that call returns. Applying a record depends on its order: the endpoints are built from relay
 * fields, and the container URL from a key, that earlier steps put into the same config.
 */
#include "accounts/AppKeyConfig.h"

#include "accounts/PasswordCipher.h"
#include "api/ApiConfig.h"
#include "store/Database.h"
#include "store/MarketplaceAddresses.h"
#include "store/Prompter.h"
#include "store/Schema.h"
#include "api/HttpFetch.h"
#include "store/TextHelpers.h"

#include <QRegularExpression>
#include <QUrl>

namespace yq {

namespace {

// Stands in for the member name in the cipher key of the application secret.
const QString kSecretContext = QStringLiteral("_AppKey");
// Marks a secret enciphered by older builds; ":" is outside the 6-bit alphabet.
const QString kSecretMarker = QStringLiteral("des6:");
// The secret's entry in the secret store of the data folder.
const QString kSecretStoreKey = QStringLiteral("appsecret");

// Checks the form only and looks nothing up: "relay-1.example:8080" passes, while a text with a
// slash, a space or "@" fails. The pattern is static, so it is compiled once.
bool IsHostAndPort(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$"));
    return form.match(text).hasMatch();
}

} // namespace

AppKeyRecord ReadAppKeyRecord(Database &db)
{
    AppKeyRecord record;
    // Set before the query so that a table without a row still yields an address. A row replaces
    // it, even when its IP column is empty.
    record.relayAddress = FallbackRelayAddress();
    auto st = db.prepare(
        QStringLiteral("select bCheck, appkey, AppSecret, SelectKey, IsTower, IsRetry, IP from _AppKey limit 1"));
    if (st.step()) {
        record.ownKey = st.int64(0) != 0;
        record.appKey = st.text(1).trimmed();
        const auto secret = ReadAppSecret(st.text(2));
        record.appSecret = secret.value_or(QString()).trimmed();
        // An unreadable secret and one that was never entered both leave appSecret empty; this
        // flag is what tells them apart.
        record.secretUnreadable = !secret;
        record.selectKey = st.integer(3);
        record.relayOn = st.int64(4) != 0;
        record.retryOn = st.int64(5) != 0;
        record.relayAddress = st.text(6).trimmed();
    }
    return record;
}

void SaveAppKeyRecord(Database &db, const AppKeyRecord &record)
{
    QString before;
    {
        // The old stored text is needed further down, to remove its store entry. The inner block
        // ends this statement before the row is written.
        auto st = db.prepare(QStringLiteral("select AppSecret from _AppKey limit 1"));
        if (st.step())
            before = st.text(0);
    }
    const QString secret = StoreAppSecret(record.appSecret.trimmed());
    // The store entry is overwritten in place; only a secret that went back
    // into the file (or went away) leaves one to remove.
    if (!IsInSecretStore(secret))
        ForgetStoredSecret(before, kSecretStoreKey);
    auto update = db.prepare(
        QStringLiteral("update _AppKey set bCheck = ?1, IsTower = ?2, IsRetry = ?3, SelectKey = ?4, IP = ?5, "
                       "appkey = ?6, AppSecret = ?7"));
    update.bindAll(int(record.ownKey), int(record.relayOn), int(record.retryOn), record.selectKey,
                   record.relayAddress.trimmed(), record.appKey.trimmed(), secret);
    // The update has no where clause, so a count of zero means that the table is empty and the row
    // has to be inserted.
    if (update.exec() > 0)
        return;
    // A file that lost its row: saving must not silently do nothing.
    auto insert =
        db.prepare(QStringLiteral("insert into _AppKey (bCheck, IsTower, IsRetry, SelectKey, IP, appkey, AppSecret) "
                                  "values (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    insert.bindAll(int(record.ownKey), int(record.relayOn), int(record.retryOn), record.selectKey,
                   record.relayAddress.trimmed(), record.appKey.trimmed(), secret);
    insert.exec();
}

QString UnreadableAppSecretMessage()
{
    return QStringLiteral("App Secret 无法读取,请在配置淘宝授权证书中重新输入");
}

QString StoreAppSecret(const QString &secret, bool *inStore)
{
    return StoreSecret(secret, kSecretStoreKey, kSecretContext, inStore);
}

std::optional<QString> ReadAppSecret(const QString &stored)
{
    // The marker is cut off before reading, so "des6:AbC" is passed on as "AbC" with
    // UnmarkedForm::Cipher. A text without it goes on whole with UnmarkedForm::ClearText, which
    // keeps the two older forms apart.
    if (stored.startsWith(kSecretMarker))
        return ReadStoredSecret(stored.mid(kSecretMarker.size()), kSecretStoreKey, kSecretContext,
                                UnmarkedForm::Cipher);
    return ReadStoredSecret(stored, kSecretStoreKey, kSecretContext, UnmarkedForm::ClearText);
}

QString EncipherAppSecret(const QString &secret)
{
    // An empty secret stays an empty text; a bare marker would look like a stored secret.
    if (secret.isEmpty())
        return QString();
    return kSecretMarker + EncipherPassword(secret, kSecretContext);
}

QString DecipherAppSecret(const QString &stored)
{
    if (!stored.startsWith(kSecretMarker))
        return stored;
    return DecipherPassword(stored.mid(kSecretMarker.size()), kSecretContext);
}

QString ResolveRelayAddress(const QString &storedAddress)
{
    const QString address = storedAddress.trimmed();
    const QString retired = Settings::instance().value(kRetiredRelayAddress).trimmed();
    // The page is fetched only when a retired address is configured and the stored one equals it
    // after trimming. With nothing configured, even an empty stored address comes back as it is.
    if (retired.isEmpty() || address != retired)
        return address;
    QString base = Settings::instance().value(kMakerBaseUrl).trimmed();
    // Drops every trailing slash, so that a base ending in "//" still gives exactly one slash
    // before "remoteip.htm".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString page = HttpGetText(base + QStringLiteral("/remoteip.htm"), QString());
    const QString found = TextBetween(page, QStringLiteral("<remoteip>"), QStringLiteral("</remoteip>")).trimmed();
    // The address goes into every request URL: take only a plain host[:port].
    if (!found.isEmpty() && IsHostAndPort(found))
        return found;
    return FallbackRelayAddress();
}

void ChooseKeyAndSecret(const AppKeyRecord &record, QString *key, QString *secret)
{
    const Settings &settings = Settings::instance();
    // The own pair wins whatever selectKey says. Both pointers are written without a check and
    // must not be null.
    if (record.ownKey) {
        *key = record.appKey.trimmed();
        *secret = record.appSecret.trimmed();
    } else if (record.selectKey == 0) {
        *key = settings.value(kBuiltinKey1).trimmed();
        *secret = settings.value(kBuiltinSecret1).trimmed();
    } else if (record.selectKey == 1) {
        *key = settings.value(kBuiltinKey2).trimmed();
        *secret = settings.value(kBuiltinSecret2).trimmed();
    } else {
        // The pointers may lead straight into apiConfig(), so a selectKey such as 2 must wipe the
        // pair of the earlier choice.
        key->clear();
        secret->clear();
    }
}

void ApplyEndpoints(ApiConfig &config)
{
    if (config.relayOn) {
        config.apiUrl = QStringLiteral("http://") + config.relayAddress + QStringLiteral("/openapi/getdata.aspx");
        config.apiBase = QStringLiteral("http://") + config.relayAddress;
    } else {
        const QString gateway = Settings::instance().value(kGatewayUrl).trimmed();
        config.apiUrl = gateway;
        config.apiBase =
            QUrl(gateway)
                .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                .toString();
    }
}

void ApplyContainerUrl(ApiConfig &config)
{
    config.containerUrl =
        Settings::instance().value(kContainerPageUrl).trimmed() + QStringLiteral("?appkey=") + config.appKey;
}

void ApplyAppKeyRecord(const AppKeyRecord &record, bool withContainer)
{
    ApiConfig &config = apiConfig();
    ChooseKeyAndSecret(record, &config.appKey, &config.appSecret);
    config.relayOn = record.relayOn;
    config.retryOn = record.retryOn;
    // Must come before ApplyEndpoints, which reads config.relayAddress. It runs with the relay off
    // as well, so the config holds a settled address either way.
    config.relayAddress = ResolveRelayAddress(record.relayAddress);
    ApplyEndpoints(config);
    if (withContainer)
        ApplyContainerUrl(config);
}

void LoadApiConfig(Database &db, Prompter *prompter)
{
    const AppKeyRecord record = ReadAppKeyRecord(db);
    // The warning does not stop the start: the record is applied with an empty secret. With a
    // built-in pair the own secret is not used, so nothing is said.
    if (prompter && record.ownKey && record.secretUnreadable)
        prompter->warn(UnreadableAppSecretMessage());
    ApplyAppKeyRecord(record, true);
}

} // namespace yq
