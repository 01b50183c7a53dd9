#include "TestMain.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <unistd.h>

namespace yq::test {

std::vector<Registration> &registry()
{
    static std::vector<Registration> tests;
    return tests;
}

} // namespace yq::test

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The browser engine's sandbox cannot start as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("YunqueTests"));

    const QByteArray only = qgetenv("YQ_TEST_CLASS");
    int failed = 0;
    for (const auto &reg : yq::test::registry()) {
        if (!only.isEmpty() && only != reg.name)
            continue;
        std::unique_ptr<QObject> test(reg.make());
        const int rc = only.isEmpty() ? QTest::qExec(test.get()) : QTest::qExec(test.get(), argc, argv);
        if (rc != 0)
            ++failed;
    }
    return failed == 0 ? 0 : 1;
}
