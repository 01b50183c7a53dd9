#pragma once

// The main window on a migrated database file in the fresh data folder, next
// to the started local marketplace: the maker's site unreachable, the tips
// held back and a recording desktop installed. Header-only: only the test
// programs that include it link the shell.

#include "app/DesktopServices.h"
#include "app/MainWindow.h"
#include "app/ShellSettings.h"
#include "store/MarketplaceAddresses.h"

#include "MarketFixture.h"

#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace yq::test {

class RecordingDesktop : public DesktopServices
{
public:
    void openUrl(const QUrl &url) override { urls << url; }
    void startDetached(const QString &, const QStringList &) override {}
    void quitApplication() override {}
    QList<QUrl> urls;
};

struct WindowFixture : MarketFixture {
    RecordingDesktop desktop;
    std::unique_ptr<Database> db;
    std::unique_ptr<MainWindow> window;

    WindowFixture()
    {
        Settings &s = Settings::instance();
        s.overrideValue(kMakerBaseUrl, QStringLiteral("http://127.0.0.1:1"));
        s.overrideValue(kTipsDelayMs, QStringLiteral("3600000"));
        db = migratedDb(dataDir.filePath(QStringLiteral("TBData.db")));
        DesktopServices::install(&desktop);
    }
    ~WindowFixture()
    {
        window.reset();
        DesktopServices::install(nullptr);
    }

    // Shows the window over the database and waits for its start-up to end.
    void showWindow()
    {
        window = std::make_unique<MainWindow>(*db, prompter);
        window->show();
        auto *timerShow = window->findChild<QTimer *>(QStringLiteral("_TimerShow"));
        QTRY_VERIFY(timerShow && !timerShow->isActive());
    }
};

} // namespace yq::test
