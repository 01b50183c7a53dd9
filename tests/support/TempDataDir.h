#pragma once

// A fresh data folder for one test: settings and paths point at it, and it is
// removed afterwards.

#include "store/AppPaths.h"
#include "store/Settings.h"

#include <QTemporaryDir>

namespace yq::test {

class TempDataDir
{
public:
    TempDataDir()
    {
        AppPaths::setDataDir(m_dir.path());
        Settings::instance().load(m_dir.path());
    }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace yq::test
