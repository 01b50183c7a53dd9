// The plan's tray icon on its own: hidden with its initial hint at first,
// frames that wrap while animated and fall back to the first when stopped,
// and a menu with the single cancel entry.

#include "TestMain.h"

#include "plan/PlanTray.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace yq;

class TestPlanTray : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsHiddenWithItsInitialHint()
    {
        PlanTray tray;
        QVERIFY(!tray.isShown());
        QCOMPARE(tray.hint(), QString::fromUtf8(kPlanInitialHint));
        QCOMPARE(tray.frame(), 0);
        QVERIFY(!tray.isAnimating());
    }

    void framesWrapWhileAnimatedAndStopOnTheFirst()
    {
        Settings::instance().overrideValue(kPlanFrameMs, QStringLiteral("1"));
        PlanTray tray;
        QVERIFY(tray.frameCount() > 1);
        tray.startAnimation();
        QTRY_COMPARE(tray.frame(), tray.frameCount() - 1);
        QTRY_COMPARE(tray.frame(), 0); // wrapped
        QTRY_COMPARE(tray.frame(), 1);
        tray.stopAnimation();
        QCOMPARE(tray.frame(), 0);
        QVERIFY(!tray.isAnimating());
        Settings::instance().clearOverrides();
    }

    void menuHoldsOnlyTheCancelEntry()
    {
        PlanTray tray;
        QSignalSpy cancel(&tray, &PlanTray::cancelRequested);
        QCOMPARE(tray.menu()->objectName(), QStringLiteral("_PopupMenuSync"));
        QCOMPARE(tray.menu()->actions().size(), 1);
        QCOMPARE(tray.menu()->actions().first()->text(), QString::fromUtf8(kCancelPlanCaption));
        tray.menu()->actions().first()->trigger();
        QCOMPARE(cancel.count(), 1);
    }
};

YQ_REGISTER_TEST(TestPlanTray)
#include "tst_plantray.moc"
