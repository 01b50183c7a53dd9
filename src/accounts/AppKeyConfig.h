#pragma once

// The application key and relay configuration: the one row of _AppKey, the
// built-in key pairs and hosts (build settings), the lookup of the current
// relay address, and how all of it becomes the values of apiConfig().

#include "store/Settings.h"

#include <QString>

#include <optional>

namespace yq {

class Database;
class Prompter;
struct ApiConfig;

// Built-in key pairs. No compiled-in values: a build without them has no
// built-in key, and the user configures their own.
inline constexpr SettingKey kBuiltinKey1{"apikey/builtin1_key", ""};
inline constexpr SettingKey kBuiltinSecret1{"apikey/builtin1_secret", ""};
inline constexpr SettingKey kBuiltinKey2{"apikey/builtin2_key", ""};
inline constexpr SettingKey kBuiltinSecret2{"apikey/builtin2_secret", ""};

// An address older installations have stored; it is replaced at run time by
// the one the maker's page names. Empty: no address is retired.
inline constexpr SettingKey kRetiredRelayAddress{"relay/retired_address", ""};

inline constexpr SettingKey kGatewayUrl{"marketplace/gateway_url", "https://eco.taobao.com/router/rest"};
inline constexpr SettingKey kContainerPageUrl{"marketplace/container_url",
                                              "https://container.open.taobao.com/container"};
inline constexpr SettingKey kOpenPlatformUrl{"marketplace/open_platform_url", "https://open.taobao.com/"};
inline constexpr SettingKey kCloudHostingUrl{"marketplace/cloud_url", "https://open.taobao.com/"};

// The row of _AppKey, with the user's own secret in clear (it is kept in the
// secret store, or enciphered in the file where no store answers).
struct AppKeyRecord {
    bool ownKey = false;           // bCheck
    QString appKey;                // own key
    QString appSecret;             // own secret
    int selectKey = 0;             // 0 built-in pair 1, 1 pair 2
    bool relayOn = true;           // IsTower
    bool retryOn = false;          // IsRetry
    QString relayAddress;          // IP
    bool secretUnreadable = false; // a secret is stored, but cannot be read here
};

// Reads the row (texts trimmed); the column defaults when there is none.
AppKeyRecord ReadAppKeyRecord(Database &db);
// Writes the row (created when the table has none). Throws DbError.
void SaveAppKeyRecord(Database &db, const AppKeyRecord &record);

// "App Secret 无法读取,请在配置淘宝授权证书中重新输入"
QString UnreadableAppSecretMessage();

// The own secret as _AppKey.AppSecret keeps it: the secret-store mark, or the
// checked cipher form where no store answers (PasswordCipher.h). Older builds
// wrote "des6:" + cipher text, or the secret in clear; both are still read.
QString StoreAppSecret(const QString &secret, bool *inStore = nullptr);
std::optional<QString> ReadAppSecret(const QString &stored);

// The "des6:" form of older builds (tests build such files with it).
QString EncipherAppSecret(const QString &secret);
QString DecipherAppSecret(const QString &stored);

// The retired address gives the one between "<remoteip>" and "</remoteip>"
// on the maker's page "/remoteip.htm" (when it is a host[:port]), else the
// fallback address; any other address is returned trimmed, without a lookup.
// Nothing is saved and nothing is shown.
QString ResolveRelayAddress(const QString &storedAddress);

// Key and secret for the choice: own pair, or built-in pair 1 (selectKey 0)
// or 2 (1); any other choice gives empty texts.
void ChooseKeyAndSecret(const AppKeyRecord &record, QString *key, QString *secret);

// apiUrl / apiBase for the relay state and address.
void ApplyEndpoints(ApiConfig &config);
// containerUrl = container page + "?appkey=" + config.appKey.
void ApplyContainerUrl(ApiConfig &config);

// Applies a record to apiConfig(): key and secret, relay on, retry on, relay
// address (with the lookup), endpoints, container URL (when withContainer).
void ApplyAppKeyRecord(const AppKeyRecord &record, bool withContainer);

// Start-up: reads _AppKey and fills apiConfig(). When the own key is on and
// its secret cannot be read, warns UnreadableAppSecretMessage() through
// prompter (when given).
void LoadApiConfig(Database &db, Prompter *prompter = nullptr);

} // namespace yq
