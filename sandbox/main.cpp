// yunque-sandbox: the local marketplace with two sample shops, on 127.0.0.1.

#include "Marketplace.h"
#include "SampleShops.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace yq::sandbox;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("yunque-sandbox"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local marketplace for trying and testing Yunque."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: a free port)."),
                                        QStringLiteral("N"), QStringLiteral("18086"));
    const QCommandLineOption printOption(QStringLiteral("print-config"),
                                         QStringLiteral("Print the yunque.ini lines that point Yunque here, then exit."));
    parser.addOption(portOption);
    parser.addOption(printOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!ok || port > 65535) {
        err << "yunque-sandbox: invalid port " << parser.value(portOption) << "\n";
        return 2;
    }
    if (parser.isSet(printOption)) {
        out << sampleConfig(quint16(port));
        return 0;
    }

    Marketplace marketplace;
    addSampleShops(marketplace);
    if (!marketplace.start(quint16(port))) {
        err << "yunque-sandbox: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    out << "yunque-sandbox: serving " << marketplace.baseUrl() << " (gateway " << marketplace.gatewayUrl()
        << "); stop with Ctrl+C\n";
    out.flush();
    return app.exec();
}
