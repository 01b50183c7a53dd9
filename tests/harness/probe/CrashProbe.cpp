// A test program whose second test function crashes, for test_harness.

#include "TestMain.h"

#include <QTest>

#include <csignal>
#include <sys/resource.h>

class CrashProbe : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void coreLimit()
    {
        rlimit limit{};
        getrlimit(RLIMIT_CORE, &limit);
        qInfo("core limit %lld", static_cast<long long>(limit.rlim_cur));
    }
    void crash() { std::raise(SIGSEGV); }
};

YQ_REGISTER_TEST(CrashProbe)

#include "CrashProbe.moc"
