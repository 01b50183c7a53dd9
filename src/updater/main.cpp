// yunque-update: replaces Yunque's executable in this program's folder with
// the newest signed version on the maker's web server, then offers to start it.
//
// --unattended runs without a window or questions, for scripts and tests:
// every message is written to standard output as "title: text", then the
// download row of the window (what, and its state) when there was one; the
// question to start Yunque is answered No and the program ends with the run.
// Exit status 0 when the newest version is installed (now or before), 1 when
// a download failed or was refused.

#include "updater/MessageBoxPrompter.h"
#include "updater/UpdateRun.h"
#include "updater/UpdateWindow.h"
#include "updater/UpdaterConfig.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QTranslator>

#include <cstring>

using namespace yq::updater;

namespace {

class StreamPrompter : public UpdaterPrompter
{
public:
    explicit StreamPrompter(QTextStream &out)
        : m_out(out)
    {
    }
    void inform(const QString &text, const QString &title) override { write(text, title); }
    void warn(const QString &text, const QString &title) override { write(text, title); }
    bool askYesNo(const QString &text, const QString &title) override
    {
        write(text, title);
        return false;
    }

private:
    void write(const QString &text, const QString &title) { m_out << title << ": " << text << Qt::endl; }
    QTextStream &m_out;
};

int runUnattended(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Yunque"));
    const QString programDir = QCoreApplication::applicationDirPath();
    QTextStream out(stdout);
    StreamPrompter prompter(out);
    const QString ini = updaterSettingsFile(app.arguments(), programDir,
                                            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    UpdateRun run(loadUpdaterConfig(ini), programDir, prompter, {});
    run.run();
    const UpdateScreen &screen = run.screen();
    if (!screen.download.isEmpty())
        out << screen.download << Qt::endl << screen.downloadState << Qt::endl;
    return screen.download.isEmpty() || screen.downloadState == QStringLiteral("完成") ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--unattended") == 0)
            return runUnattended(argc, argv);
    }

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
    UpdateRun run(loadUpdaterConfig(ini), programDir, prompter,
                  [programDir](const QString &program) { return QProcess::startDetached(program, {}, programDir); });
    UpdateWindow window(run);
    prompter.setParent(&window);
    window.show();
    run.start();
    return app.exec();
}
