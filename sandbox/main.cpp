// yunque-sandbox: the local marketplace with two sample shops, on 127.0.0.1.

#include "Marketplace.h"
#include "SampleShops.h"
#include "UpdaterPages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

using namespace yq::sandbox;

// Options are checked first, then the shops and update pages are filled, and listening starts
// last, so no client meets a half-built marketplace. Exit code 2 stands for an option that cannot
// be used, 1 for a port that cannot be opened, 0 for --print-config.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("yunque-sandbox"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local marketplace for trying and testing Yunque."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: a free port)."),
                                        QStringLiteral("N"), QStringLiteral("18086"));
    const QCommandLineOption printOption(
        QStringLiteral("print-config"),
        QStringLiteral("Print the yunque.ini lines that point Yunque here, then exit."));
    const QCommandLineOption publishOption(
        QStringLiteral("publish-update"),
        QStringLiteral("Publish a copy of FILE (a build of yunque) on the update pages as a newer version, "
                       "signed with the sandbox's test key."),
        QStringLiteral("FILE"));
    const QCommandLineOption versionOption(
        QStringLiteral("update-version"),
        QStringLiteral("The version the published copy carries (default: FILE's own, last number + 1)."),
        QStringLiteral("VERSION"));
    const QCommandLineOption stateOption(
        QStringLiteral("print-state"),
        QStringLiteral("Print the sample shops' items and quantities at start; Enter prints them again at any time."));
    const QCommandLineOption damagedOption(
        QStringLiteral("damaged-titles"),
        QStringLiteral("Put a vertical tab, &#11; and &nbsp; into one title of each shop."));
    parser.addOption(portOption);
    parser.addOption(printOption);
    parser.addOption(publishOption);
    parser.addOption(versionOption);
    parser.addOption(damagedOption);
    parser.addOption(stateOption);
    // process() ends the program itself for --help or an unknown option, so nothing below has to
    // deal with those.
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // toUInt() clears ok for an empty value, a negative number or other text. The upper bound
    // keeps the later quint16 casts exact: 65536 would become 0 and so ask for a free port.
    if (!ok || port > 65535) {
        err << "yunque-sandbox: invalid port " << parser.value(portOption) << "\n";
        return 2;
    }
    // Answered before a marketplace exists, so this option binds no port.
    if (parser.isSet(printOption)) {
        out << sampleConfig(quint16(port));
        return 0;
    }

    Marketplace marketplace;
    addSampleShops(marketplace);
    if (parser.isSet(damagedOption))
        addDamagedTitles(marketplace);
    // One key for every start, the one --print-config names.
    UpdaterPages &updates = UpdaterPages::of(marketplace);
    updates.useTestKey();
    if (parser.isSet(publishOption)) {
        const QString path = parser.value(publishOption);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            err << "yunque-sandbox: cannot read " << path << ": " << file.errorString() << "\n";
            return 2;
        }
        const QString published = updates.publishBuild(file.readAll(), parser.value(versionOption));
        if (published.isEmpty()) {
            err << "yunque-sandbox: " << path << " carries no Yunque version note, or the version is not "
                << "four numbers\n";
            return 2;
        }
        out << "yunque-sandbox: publishing " << path << " as version " << published
            << " (signed with the sandbox's test key)\n";
    }
    if (!marketplace.start(quint16(port))) {
        err << "yunque-sandbox: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    // The addresses are asked for after start(), because with port 0 the system picks the number
    // only when the socket is bound.
    out << "yunque-sandbox: serving " << marketplace.baseUrl() << " (gateway " << marketplace.gatewayUrl()
        << "); Enter prints the shops' quantities, Ctrl+C stops\n";
    if (parser.isSet(stateOption))
        out << sampleState(marketplace);
    // The stream buffers its text and exec() blocks, so without this flush the address might not
    // appear until much later.
    out.flush();
    // A line on standard input (Enter in the terminal) asks for the shops' state.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        // The input has to be read away, or the notifier would fire again at once for the same
        // bytes. A line over 256 bytes takes several reads and prints the state once for each.
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // An input at its end stays readable, so the notifier would fire without pause; the server
        // goes on running without it.
        if (n <= 0) {
            input.setEnabled(false); // end of input (started in the background)
            return;
        }
        out << sampleState(marketplace);
        out.flush();
    });
    return app.exec();
}
