// yunque-update: replaces Yunque's executable in this program's folder with
// the newest signed version on the maker's web server, then offers to start it.

#include "updater/MessageBoxPrompter.h"
#include "updater/UpdateRun.h"
#include "updater/UpdateWindow.h"
#include "updater/UpdaterConfig.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTranslator>

using namespace yq::updater;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Yunque's name, so the per-user data folder is the one Yunque uses.
    QApplication::setApplicationName(QStringLiteral("Yunque"));

    // Standard buttons read 是 / 否 as on a Chinese desktop.
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);

    const QString programDir = QApplication::applicationDirPath();
    const QString ini = updaterSettingsFile(app.arguments(), programDir,
                                            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    MessageBoxPrompter prompter;
    UpdateRun run(loadUpdaterConfig(ini), programDir, prompter, [programDir](const QString &program) {
        return QProcess::startDetached(program, {}, programDir);
    });
    UpdateWindow window(run);
    prompter.setParent(&window);
    window.show();
    run.start();
    return app.exec();
}
