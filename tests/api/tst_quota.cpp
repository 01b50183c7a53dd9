// The relay quota display.

#include "api/ApiConfig.h"
#include "api/QuotaDisplay.h"
#include "store/Settings.h"

#include "Marketplace.h"
#include "TempDataDir.h"
#include "TestMain.h"

#include <QTest>

using namespace yq;

namespace {

// Stands in for the real panel and keeps what GetFlow did to it. Only showText() makes it visible;
// setText() changes the text of a panel in whatever state it is.
struct RecordingPanel : QuotaPanel {
    bool visible = false;
    QString text;
    QStringList shown; // every text, in order
    void showText(const QString &t) override
    {
        visible = true;
        text = t;
        shown << t;
    }
    void setText(const QString &t) override
    {
        text = t;
        shown << t;
    }
    // The text is left alone, so a test can still check what was written last before or after the
    // panel was hidden.
    void hidePanel() override { visible = false; }
};

} // namespace

// GetFlow runs against a local Marketplace or an address where nothing listens. Results are
// checked straight after the call without spinning an event loop, so GetFlow must have finished by
// the time it returns.
class TestQuota : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // apiConfig() is shared by the whole process. Qt Test calls init() before each test function
    // and each data row, so a relay address set by one cannot reach the next.
    void init() { apiConfig() = ApiConfig(); }

    void showsTheRelayAnswer_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("quota");
        QTest::addColumn<QString>("text");
        // The outer spaces must be trimmed and the inner one kept, while "&codeid=x" tries to pass
        // itself off as a further parameter.
        QTest::newRow("quota") << QStringLiteral(" 店 主&codeid=x ") << QStringLiteral("12000次")
                               << QStringLiteral("当月淘宝API剩余流量:12000次");
        // An empty answer is not a failure: the panel stays visible and shows " - " in place of a
        // number. The plus sign in the name would come back as a space if it were sent unescaped.
        QTest::newRow("empty page") << QStringLiteral("shop+1") << QString()
                                    << QStringLiteral("当月淘宝API剩余流量: - ");
    }
    void showsTheRelayAnswer()
    {
        QFETCH(QString, account);
        QFETCH(QString, quota);
        QFETCH(QString, text);
        test::TempDataDir dir;
        sandbox::Marketplace market;
        QVERIFY(market.start());
        // Registered under the trimmed name, because that is the name the relay is to be asked
        // for.
        market.setQuota(account.trimmed(), quota);
        apiConfig().relayAddress = market.relayAddress();

        RecordingPanel panel;
        GetFlow(panel, account);
        // value(0) gives an empty string when nothing was shown, so that case fails the comparison
        // instead of reading past the list.
        QCOMPARE(panel.shown.value(0), QStringLiteral("Loading..."));
        QCOMPARE(panel.text, text);
        QVERIFY(panel.visible);
        const auto received = market.received();
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0].path, QStringLiteral("/YunquePDR/getflow.asp"));
        // The whole name arrives as one value: it cannot add a parameter.
        QCOMPARE(received[0].params.size(), 1);
        QCOMPARE(received[0].param(QStringLiteral("codeid")), account.trimmed());
    }

    void unreachableRelayHidesThePanel()
    {
        test::TempDataDir dir;
        Settings::instance().overrideValue(kQuotaReadTimeoutMs, QStringLiteral("500"));
        QString address;
        {
            // Starting a real server and letting it go out of scope yields a well-formed address
            // whose port was in use a moment ago.
            sandbox::Marketplace market;
            QVERIFY(market.start());
            address = market.relayAddress();
        } // stopped: nothing listens there now
        apiConfig().relayAddress = address;
        RecordingPanel panel;
        GetFlow(panel, QStringLiteral("shop"));
        QVERIFY(!panel.visible);
        // The placeholder is written even though the panel is hidden, so "Loading..." does not
        // linger as its text.
        QCOMPARE(panel.text, QStringLiteral("当月淘宝API剩余流量: - "));
        Settings::instance().clearOverrides();
    }

    void stalledRelayEndsAtTheReadTimeout()
    {
        test::TempDataDir dir;
        Settings::instance().overrideValue(kQuotaReadTimeoutMs, QStringLiteral("200"));
        sandbox::Marketplace market;
        QVERIFY(market.start());
        // The fault has to be in place before GetFlow, which sends its request within the call.
        // The relay is running here, so the 200 ms read timeout is what ends the wait.
        market.injectFault(sandbox::Fault::Stall);
        apiConfig().relayAddress = market.relayAddress();
        RecordingPanel panel;
        GetFlow(panel, QStringLiteral("shop"));
        QVERIFY(!panel.visible);
        QCOMPARE(panel.text, QStringLiteral("当月淘宝API剩余流量: - "));
        Settings::instance().clearOverrides();
    }

    void noAccountOrNoRelayHidesWithoutAsking_data()
    {
        // Each row takes away one of the two things GetFlow needs: "  " is blank once trimmed, and
        // the other row leaves the address as init() reset it.
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("relay");
        QTest::newRow("blank account") << QStringLiteral("  ") << true;
        QTest::newRow("no relay address") << QStringLiteral("shop") << false;
    }
    void noAccountOrNoRelayHidesWithoutAsking()
    {
        QFETCH(QString, account);
        QFETCH(bool, relay);
        test::TempDataDir dir;
        sandbox::Marketplace market;
        QVERIFY(market.start());
        if (relay)
            apiConfig().relayAddress = market.relayAddress();
        RecordingPanel panel;
        // Starts visible, since otherwise the check below would pass even if hidePanel() were
        // never called.
        panel.visible = true;
        GetFlow(panel, account);
        QVERIFY(!panel.visible);
        // Not even "Loading..." may appear: the decision falls before the first text is shown.
        QVERIFY(panel.shown.isEmpty());
        QVERIFY(market.received().isEmpty());
    }
};

YQ_REGISTER_TEST(TestQuota)
#include "tst_quota.moc"
