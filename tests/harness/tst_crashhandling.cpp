#include "TestMain.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A crashing test program must fail at once instead of waiting for a
// debugger the crash handler starts to print a stack trace.
class TestCrashHandling : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void crashEndsTheProgramWithoutDebugger()
    {
        // A "gdb" first on the path that marks its start and then hangs, as
        // a debugger attaching to a large process does.
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString gdb = bin.filePath(QStringLiteral("gdb"));
        const QString started = bin.filePath(QStringLiteral("gdb-started"));
        {
            QFile script(gdb);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\ntouch '" + started.toUtf8() + "'\nsleep 30\n");
        }
        QVERIFY(QFile::setPermissions(gdb, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), bin.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.remove(QStringLiteral("YQ_TEST_CLASS"));
        probe.setProcessEnvironment(env);
        probe.setWorkingDirectory(bin.path());
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral(YQ_CRASH_PROBE), QStringList());
        QVERIFY(probe.waitForFinished(60000));
        const QByteArray output = probe.readAll();

        QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
        QVERIFY2(output.contains("Received signal 11"), output.constData());
        QVERIFY2(!QFile::exists(started), "the crash handler started a debugger");
        QVERIFY2(output.contains("core limit 0"), output.constData());
        QVERIFY(!QFile::exists(bin.filePath(QStringLiteral("core"))));
    }
};

YQ_REGISTER_TEST(TestCrashHandling)

#include "tst_crashhandling.moc"
