/*
 * Looks a setting up in three layers: this run's overrides, then the ini file, then the default
 * compiled in beside the key. Until load() has opened the file, lookups skip the middle layer and
 * setValue() does nothing. load() also empties the overrides, so a test must set its own after
 * calling it.
 */
#include "store/Settings.h"

#include "store/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>

namespace yq {

struct Settings::Overrides {
    QHash<QString, QString> values;
};

Settings::Settings()
    : m_overrides(std::make_unique<Overrides>())
{
}

// Defaulted here, where Overrides and QSettings are complete types, as unique_ptr needs them to be
// to delete them.
Settings::~Settings() = default;

Settings &Settings::instance()
{
    static Settings settings;
    return settings;
}

void Settings::load(const QString &dataDir)
{
    m_path = QDir(dataDir).filePath(QStringLiteral("yunque.ini"));
    m_ini = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    m_overrides->values.clear();
    // The file may hold key material.
    m_ownerOnly = MakeOwnerOnly(m_path);
}

QString Settings::value(const SettingKey &key) const
{
    const QString name = QString::fromLatin1(key.name);
    auto it = m_overrides->values.constFind(name);
    if (it != m_overrides->values.constEnd())
        return *it;
    if (m_ini && m_ini->contains(name))
        return m_ini->value(name).toString();
    return QString::fromUtf8(key.defaultValue);
}

int Settings::intValue(const SettingKey &key) const
{
    bool ok = false;
    const int v = value(key).trimmed().toInt(&ok);
    // Text that is no whole number, such as "30s", gives the compiled-in default; a stored "0"
    // stays 0.
    return ok ? v : QString::fromUtf8(key.defaultValue).toInt();
}

bool Settings::contains(const SettingKey &key) const
{
    const QString name = QString::fromLatin1(key.name);
    return m_overrides->values.contains(name) || (m_ini && m_ini->contains(name));
}

void Settings::setValue(const SettingKey &key, const QString &value)
{
    if (!m_ini)
        return;
    // Created owner-only before the first key part goes in, not narrowed after.
    if (!QFileInfo::exists(m_path)) {
        QFile file(m_path);
        // NewOnly makes the open fail if the file has appeared meanwhile, so its contents are not
        // truncated.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            file.close();
    }
    m_ini->setValue(QString::fromLatin1(key.name), value);
    // Saved at once, so that the permission step below works on the file as written.
    m_ini->sync();
    // The file may hold key material: readable by its owner only.
    if (!MakeOwnerOnly(m_path))
        m_ownerOnly = false;
}

void Settings::overrideValue(const SettingKey &key, const QString &value)
{
    m_overrides->values.insert(QString::fromLatin1(key.name), value);
}

void Settings::clearOverrides()
{
    m_overrides->values.clear();
}

} // namespace yq
