// Reading the login and authorization pages without a browser: the session
// key of a final page, page kinds by address, the version rule of the form
// submission, and masking for the diagnostic pane.

#include "TestMain.h"
#include "TempDataDir.h"

#include "accounts/AppKeyConfig.h"
#include "accounts/LoginPages.h"
#include "api/ApiConfig.h"

#include <QTest>

using namespace yq;

// Feeds strings and PageFacts straight into the page functions, without window, browser or server.
// What these functions read besides their arguments is the global configuration, which is why
// cleanup() matters.
class TestLoginPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Qt Test calls this after every test function and after each data row, failed ones
        // included. Without it the session key or the addresses set by one test would influence
        // the next.
        apiConfig() = ApiConfig();
        Settings::instance().clearOverrides();
    }

    void sessionKeyFromResult_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("key");
        // The usual form: the key starts after "top_session=" and ends before the next "&", giving
        // "6102a8f".
        QTest::newRow("four parameters")
            << "top_appkey=12345678&top_parameters=ZXhwaXJlcz0x&top_session=6102a8f&top_sign=Qm9n"
            << "6102a8f";
        // A browser shows "&timestamp" as "×tamp", so "×" has to end the key just as "&" does.
        // Otherwise "6102a8f×tamp=1766" would be taken for the key.
        QTest::newRow("× after the key") << "top_appkey=1&top_session=6102a8f×tamp=1766&top_sign=x"
                                         << "6102a8f";
        QTest::newRow("last parameter") << "top_appkey=1&top_session=6102a8f"
                                        << "6102a8f";
        QTest::newRow("line end after the key") << "top_appkey=1&top_session=6102a8f\n"
                                                << "6102a8f";
        // A missing parameter gives an empty key. QString compares null and empty as equal, so
        // either result passes.
        QTest::newRow("no session") << "top_appkey=1&top_sign=x"
                                    << "";
    }

    void sessionKeyFromResult()
    {
        QFETCH(QString, result);
        QFETCH(QString, key);
        QCOMPARE(SessionKeyFromResult(result), key);
    }

    void resultTextFromBodyOrPre()
    {
        PageFacts facts;
        // The line ends around the result are stripped, while the parameters between them stay as
        // they are.
        facts.text = QStringLiteral("\ntop_appkey=1&top_session=abc\n");
        QCOMPARE(AuthorizationResultText(facts), QStringLiteral("top_appkey=1&top_session=abc"));
        facts.text = QStringLiteral("请登录");
        QCOMPARE(AuthorizationResultText(facts), QString());
        // The body text still holds the login prompt, which is no result, so the text of the pre
        // element is used instead.
        facts.preText = QStringLiteral("top_appkey=1&top_session=abc");
        QCOMPARE(AuthorizationResultText(facts), QStringLiteral("top_appkey=1&top_session=abc"));
    }

    void pageKindsByAddress()
    {
        test::TempDataDir dir;
        Settings &s = Settings::instance();
        s.overrideValue(kLoginPageUrl, QStringLiteral("https://login.example.com/member/login.jhtml"));
        s.overrideValue(kContainerPageUrl, QStringLiteral("https://container.example.com/container"));
        s.overrideValue(kApiContainerUrl, QStringLiteral("https://api.example.com/container"));
        s.overrideValue(kAuthContainerUrl, QStringLiteral("https://oauth.example.com/container"));
        QVERIFY(IsLoginPage(QStringLiteral("https://login.example.com/member/login.jhtml?redirect_url=%2F")));
        // The path alone does not make a login page: the host has to match the configured one as
        // well. The query, as in the line above, plays no part.
        QVERIFY(!IsLoginPage(QStringLiteral("https://evil.example.net/member/login.jhtml")));
        for (const char *url : {"https://container.example.com/container?appkey=1", "https://api.example.com/container",
                                "https://oauth.example.com/container?x=1"})
            QVERIFY2(IsContainerPage(QString::fromLatin1(url)), url);
        // The permission test knows the login page and the application's own container only.
        QVERIFY(!FailsPermissionTest(QStringLiteral("https://container.example.com/container?appkey=1")));
        // This address counts as a container page in the loop above but fails here, so the two
        // functions must not be exchanged for one another.
        QVERIFY(FailsPermissionTest(QStringLiteral("https://api.example.com/container")));
        QVERIFY(FailsPermissionTest(QStringLiteral("https://www.example.com/member/home.htm")));
    }

    void formSubmittedUnlessTheEngineCannot_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("submits");
        // An unknown version is treated as able to submit; 9 and 10 are the versions tested as
        // unable, and 11 submits again.
        QTest::newRow("unknown") << "" << true;
        QTest::newRow("9.0000") << "9.0000" << false;
        QTest::newRow("10.0000") << "10.0000" << false;
        QTest::newRow("11.0000") << "11.0000" << true;
    }

    void formSubmittedUnlessTheEngineCannot()
    {
        QFETCH(QString, version);
        QFETCH(bool, submits);
        QCOMPARE(SubmitsLoginForm(version), submits);
        // The third value of the script's argument list is the submit flag. For 10.0000 the script
        // must not contain "true" there, so contains() has to return the same value as submits.
        QCOMPARE(FillLoginFormScript(QStringLiteral("n"), QStringLiteral("p"), submits)
                     .contains(QStringLiteral("[\"n\",\"p\",true]")),
                 submits);
    }

    void maskingHidesKeysAndPassword()
    {
        // Four ways to be masked meet in one text: "61found" is passed in, "61other" is known by
        // its parameter name, "61current" by being the key in use, and the password appears both
        // plain and percent-encoded. Application key and signature stay readable.
        apiConfig().sessionKey = QStringLiteral("61current");
        const QString text = QStringLiteral("top_appkey=1&top_session=61found&top_sign=s&session=61other&x=61current "
                                            "pw=p@ss word p%40ss%20word");
        const QString masked = MaskLoginText(text, QStringLiteral("61found"), QStringLiteral("p@ss word"));
        QCOMPARE(masked, QStringLiteral("top_appkey=1&top_session=****&top_sign=s&session=****&x=**** pw=**** ****"));
    }
};

YQ_REGISTER_TEST(TestLoginPages)
#include "tst_loginpages.moc"
