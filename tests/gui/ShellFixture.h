#pragma once

// A main window on a fresh database in a fresh data folder, with scripted
// answers and a desktop that records instead of opening anything.

#include "app/DesktopServices.h"
#include "app/MainWindow.h"
#include "app/ShellSettings.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "ScriptedPrompter.h"

#include "TempDataDir.h"

#include <functional>
#include <memory>

namespace yq::test {

class RecordingDesktop : public DesktopServices
{
public:
    void openUrl(const QUrl &url) override { urls << url; }
    void startDetached(const QString &program, const QStringList &arguments) override
    {
        started << QStringList(program) + arguments;
    }
    void quitApplication() override { ++quits; }

    QList<QUrl> urls;
    QList<QStringList> started;
    int quits = 0;
};

class ShellFixture
{
public:
    ShellFixture()
    {
        // Nothing listens on port 1: the tips fetch fails at once and leaves
        // the cached file alone.
        Settings::instance().overrideValue(kMakerBaseUrl, QStringLiteral("http://127.0.0.1:1"));
        Settings::instance().overrideValue(kTipsDelayMs, QStringLiteral("0"));
        db = Database::open(dir.filePath(QStringLiteral("TBData.db")));
        CreateBaseTables(*db);
        RunMigration(*db);
        DesktopServices::install(&desktop);
    }
    ~ShellFixture()
    {
        window.reset();
        DesktopServices::install(nullptr);
        Settings::instance().clearOverrides();
    }

    MainWindow &show()
    {
        window = std::make_unique<MainWindow>(*db, prompter);
        window->show();
        return *window;
    }

    template<typename T = QObject> T *control(const QString &name) const { return window->findChild<T *>(name); }

    TempDataDir dir;
    std::unique_ptr<Database> db;
    ScriptedPrompter prompter;
    RecordingDesktop desktop;
    std::unique_ptr<MainWindow> window;
};

} // namespace yq::test
