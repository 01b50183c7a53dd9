#pragma once

// The desktop's secret store (the secret service through libsecret on Linux,
// the Credential Manager on Windows, the Keychain on macOS), reached through
// QtKeychain behind a small synchronous interface: QtKeychain's jobs answer
// later, while a dialog's "确认" or the login wants the answer before it goes
// on. Each call waits in a local event loop that paints but takes no user
// input, and gives up after secrets/timeout_ms.
//
// Entries are named by the data folder (the service) and a key within it, so
// two data folders of the same user never share a password.

#include "store/Settings.h"

#include <QString>

namespace yq {

// "0" keeps every secret in the data files (enciphered), as on a machine
// without a secret service.
inline constexpr SettingKey kUseSystemSecretStore{"secrets/system_store", "1"};
// How long one call waits for the store; a store that does not answer in
// time counts as unavailable.
inline constexpr SettingKey kSecretStoreTimeoutMs{"secrets/timeout_ms", "10000"};

class SecretStore
{
public:
    enum class Status {
        Ok,
        NotFound,    // the store answered: no such entry
        Unavailable, // no store answered, or it refused
    };

    virtual ~SecretStore() = default;
    virtual Status read(const QString &service, const QString &key, QString *value) = 0;
    virtual Status write(const QString &service, const QString &key, const QString &value) = 0;
    // Ok also when there was no such entry.
    virtual Status remove(const QString &service, const QString &key) = 0;
};

// The store in use: the system's (unless kUseSystemSecretStore is "0"), or
// the one a test put in place.
SecretStore &secretStore();
// Tests put a double in place; nullptr restores the system's. Not owned.
void setSecretStore(SecretStore *store);

// The service name of the current data folder.
QString SecretServiceName();

} // namespace yq
