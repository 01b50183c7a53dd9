// Yunque's start-up: the application object, settings and paths, the splash
// window while the database opens, then the main window.

#include "app/MainWindow.h"
#include "widgets/MessageBoxPrompter.h"
#include "app/ShellApplication.h"
#include "app/SplashWindow.h"
#include "store/AppPaths.h"
#include "store/DataDirLock.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "store/Version.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace yq;

// --startup-probe: prints the milliseconds from main() to the main window's
// first exposure, then to the end of the matched list's first fill (the
// start-up tick has run and no progress panel shows), then quits (the
// start-up benchmark's measure).
struct StartupProbe : QObject {
    QElapsedTimer sinceMain;
    QWidget *window = nullptr;
    std::function<bool()> filled;
    std::function<int()> rows;
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && window && object == window->windowHandle()
            && window->windowHandle()->isExposed()) {
            std::printf("main window exposed %.3f ms after main()\n", sinceMain.nsecsElapsed() / 1e6);
            std::fflush(stdout);
            window = nullptr;
            // Polled: the window may show before the event loop runs.
            auto *poll = new QTimer(this);
            connect(poll, &QTimer::timeout, this, [this, poll] {
                if (filled && !filled())
                    return;
                poll->stop();
                std::printf("matched list filled %.3f ms after main(), %d rows\n", sinceMain.nsecsElapsed() / 1e6,
                            rows ? rows() : 0);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
            poll->start(1);
        }
        return false;
    }
};

int main(int argc, char **argv)
{
    StartupProbe probe;
    probe.sinceMain.start();
    // The version the executable carries, for scripts (and the updater's
    // tests) that check which build is installed; nothing else starts.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", qPrintable(FileVersionText()));
        return 0;
    }
    // The browser engine's sandbox cannot start as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The embedded browsers share the widgets' GL contexts; this must be set
    // before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    ShellApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Yunque"));
    // The application's title "云鹊". Not the display name: Qt would append
    // " — 云鹊" to every window caption, and each caption is already the
    // one its window is meant to show.
    app.setProperty("applicationTitle", QStringLiteral("云鹊"));
    app.loadChineseTranslations();
    if (app.arguments().contains(QStringLiteral("--startup-probe")))
        app.installEventFilter(&probe);

    AppPaths::initialise(app.arguments());
    Settings::instance().load(AppPaths::dataDir());

    MessageBoxPrompter prompter;
    app.setErrorPrompter(&prompter);

    // While the window is open its lists are the state of the folder: a
    // yunque-sync run under it would change rows the window still shows.
    DataDirLock folderLock(AppPaths::dataDir());
    if (!folderLock.tryLock()) {
        prompter.error(folderLock.refusalText(), QStringLiteral("错误"));
        return 1;
    }

    SplashWindow splash;
    try {
        if (!OpenDatabase(AppPaths::databasePath(), prompter))
            return 1;
    } catch (const DbError &e) {
        // A migration step failed: the database is not fit to work on.
        prompter.error(e.text(), QStringLiteral("错误"));
        return 1;
    }

    std::unique_ptr<MainWindow> mainWindow;
    QObject::connect(&splash, &SplashWindow::ready, &app, [&] {
        try {
            mainWindow = std::make_unique<MainWindow>(DataModule::instance().db(), prompter);
            splash.hide();
            probe.window = mainWindow.get();
            probe.filled = [w = mainWindow.get()] {
                const QTimer *tick = w->findChild<QTimer *>(QStringLiteral("_TimerShow"));
                return (!tick || !tick->isActive()) && !w->isProgressShowing();
            };
            probe.rows = [w = mainWindow.get()] { return w->targetList()->model()->rowCount(); };
            mainWindow->showMaximized();
        } catch (const DbError &e) {
            prompter.error(e.text(), QStringLiteral("错误"));
            QCoreApplication::exit(1);
        } catch (const std::exception &e) {
            prompter.error(QString::fromUtf8(e.what()), QStringLiteral("错误"));
            QCoreApplication::exit(1);
        }
    });
    splash.show();

    const int rc = app.exec();
    mainWindow.reset();
    DataModule::instance().close();
    return rc;
}
