#include "TestMain.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <sys/resource.h>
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
    // A crash fails the program at once: the test library's crash handler
    // would otherwise attach a debugger for a stack trace and wait for it,
    // and the kernel would write a core file of a process that carries a
    // browser engine.
    qputenv("QTEST_DISABLE_STACK_DUMP", "1");
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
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
