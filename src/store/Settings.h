#pragma once

// Build settings: hosts, addresses, key material, time-outs. They come from
// yunque.ini in the data folder over defaults compiled in beside each key.
// Secrets have no compiled-in default; their owners generate or ask for them.
//
// A key is declared where it is used, with its default:
//     inline constexpr yq::SettingKey kReadTimeout{"api/read_timeout_ms", "30000"};

#include <QString>

#include <memory>

class QSettings;

namespace yq {

struct SettingKey {
    const char *name;
    const char *defaultValue;
};

class Settings
{
public:
    static Settings &instance();

    // Reads <dataDir>/yunque.ini (it need not exist) and makes it owner-only
    // (a file the user wrote by hand is not). Called once at start-up; tests
    // call it again with a folder of their own.
    void load(const QString &dataDir);
    // False once the file could not be made owner-only (its folder keeps no
    // permissions); the program goes on and says so once.
    bool fileOwnerOnly() const { return m_ownerOnly; }

    QString value(const SettingKey &key) const;
    int intValue(const SettingKey &key) const;
    bool contains(const SettingKey &key) const;
    // Writes the value to yunque.ini (created owner-only) and keeps it.
    void setValue(const SettingKey &key, const QString &value);
    // Overrides a value for this run only (tests shorten time-outs with it).
    void overrideValue(const SettingKey &key, const QString &value);
    void clearOverrides();

    QString filePath() const { return m_path; }

private:
    Settings();
    ~Settings();
    QString m_path;
    bool m_ownerOnly = true;
    std::unique_ptr<QSettings> m_ini;
    struct Overrides;
    std::unique_ptr<Overrides> m_overrides;
};

} // namespace yq
