// Whole logins through the real browser engine against the local marketplace:
// the container, the member login page filled and sent, consent, the final
// page, the session it carries, logout and the short authorization.

#include "LoginFixture.h"
#include "TestMain.h"

#include "api/ApiRequest.h"
#include "api/HttpComponent.h"
#include "updates/PriceUpdate.h"
#include "matching/MatchedRowsModel.h"
#include "matching/MatchedViewController.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWebEngineProfile>

#include "accounts/LoginBrowser.h"
#include "accounts/SecretStore.h"
#include "store/AppPaths.h"
#include "store/Diagnostics.h"

using namespace yq;
using namespace yq::test;

namespace {

// Commands that checkSignedOut() expects disabled and a finished login expects enabled. A command
// that comes alive with the login belongs here, so both checks cover it. actUploadPrice is left
// out because a login alone does not enable it.
const char *const kSessionCommands[] = {"_FromDownload", "_DownloadGroup", "_Upload",        "actUpload",
                                        "_listing",      "_delisting",     "_OtherFunction", "actShortAuth"};

// The answer the sandbox gives to a signed request built now.
QString call(const ApiRequest &request)
{
    // The spies are connected before start(), so a signal sent early is still recorded. The
    // component lives on the stack, so the request has to end within this function.
    HttpComponent component(QStringLiteral("test"));
    QSignalSpy done(&component, &HttpComponent::done);
    QSignalSpy failed(&component, &HttpComponent::anyError);
    if (!component.start(request))
        return QStringLiteral("not started");
    // Either signal ends the wait. The second test then covers both a reported error and 10
    // seconds without any signal, since done is empty in both cases.
    if (!waitUntil([&] { return !done.isEmpty() || !failed.isEmpty(); }, 10000) || done.isEmpty())
        return QStringLiteral("transport error");
    // The body comes back whatever the gateway said in it, so a refusal such as "Insufficient
    // session permissions" reaches the caller as ordinary text and is not a transport error.
    return QString::fromUtf8(done.first().first().toByteArray());
}

} // namespace

// Each test builds its own LoginFixture, sets up the sandbox server and the settings, and only
// then shows the window and triggers a command. The session key under test sits in the global
// apiConfig(), which the window's commands and call() share, so a test that swaps the key has to
// put it back before going on.
class TestLogin : public QObject
{
    Q_OBJECT

    // Starts a login and agrees on the consent page; true once logged in.
    static bool loginWithConsent(LoginFixture &f)
    {
        // Needs f.show() first, because the window is used here. A timeout is returned as false
        // and not reported, so the caller has to wrap the call in QVERIFY.
        f.command("_Login")->trigger();
        // The panel height is the sign that the consent page has arrived. J_Agree is an element of
        // that page, so a click sent earlier would find no button.
        if (!waitUntil([&] { return f.window->browserPanel1()->height() == LoginFlow::kConsentPanelHeight; }))
            return false;
        f.clickInBrowser(QStringLiteral("J_Agree"));
        return waitUntil([&] { return f.flow().isLoggedIn(); });
    }

    // The short authorization's menu entry starts enabled under its disabled
    // drop-down; logout disables it with the rest.
    static void checkSignedOut(LoginFixture &f, bool afterLogout = false)
    {
        // A failing QVERIFY or QCOMPARE leaves only this helper. The failure is recorded, but the
        // calling test runs on.
        QVERIFY(apiConfig().sessionKey.isEmpty());
        QCOMPARE(f.command("_Login")->text(), QStringLiteral("登录"));
        QCOMPARE(f.command("_Login")->property("tag").toInt(), 0);
        QVERIFY(f.window->accountBox()->isEnabled());
        for (const char *name : kSessionCommands)
            if (afterLogout || qstrcmp(name, "actShortAuth") != 0)
                QVERIFY2(!f.command(name)->isEnabled(), name);
    }

private Q_SLOTS:
    void wholeLoginCapturesTheSessionTheGatewayAccepts()
    {
        // Follows one login from the signed-out window to logout. The order matters: the posts are
        // counted before consent is given, the pane is read before the logout, and the logout
        // needs the session that the earlier steps obtained.
        LoginFixture f;
        MainWindow &window = f.show();
        // Turned on before the login starts, since the end of the test looks for the login's own
        // lines in this pane.
        window.setDebugPaneShown(true);
        checkSignedOut(f);

        window.command(QStringLiteral("_Login"))->trigger();
        // Checked without waiting, so the command has to show the progress panel before trigger()
        // returns.
        QVERIFY(f.progressShown());
        QCOMPARE(window.progressPanel2()->caption(),
                 QStringLiteral("正在登录中(") + LoginFixture::kNick + QStringLiteral(")..."));

        // First authorization of the shop: the consent page, in the large panel.
        QTRY_COMPARE_WITH_TIMEOUT(window.browserPanel1()->height(), LoginFlow::kConsentPanelHeight, kPageTimeoutMs);
        QCOMPARE(f.flow().browser()->height(), LoginFlow::kConsentBrowserHeight);
        QVERIFY(f.panelInFront());
        QVERIFY(!f.progressShown());
        // The larger panel is centred vertically on the window. With a window 801 high and a panel
        // 600 high, 400.5 - 300 = 100.5, which lround() takes to 101; plain truncation would give
        // 100 and fail here.
        QCOMPARE(window.browserPanel1()->y(),
                 int(std::lround(window.height() / 2.0 - LoginFlow::kConsentPanelHeight / 2.0)));

        // The stored password was deciphered, typed and sent, once.
        const auto posts = f.received(QStringLiteral("/member/login.jhtml"), QStringLiteral("POST"));
        // Exactly one form: a second would mean the page was filled and sent again. The count also
        // guards the two first() calls below, because the test ends here if the list is empty.
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().param(QStringLiteral("TPL_username")), LoginFixture::kNick);
        QCOMPARE(posts.first().param(QStringLiteral("TPL_password")), LoginFixture::kPassword);

        f.clickInBrowser(QStringLiteral("J_Agree"));
        QTRY_VERIFY_WITH_TIMEOUT(f.flow().isLoggedIn(), kPageTimeoutMs);
        // The sandbox's record of the last session it issued is the reference. It is checked for
        // content first, as two empty strings would compare equal and hide a login without a key.
        const QString session = f.auth().lastSession(LoginFixture::kNick);
        QVERIFY(!session.isEmpty());
        QCOMPARE(apiConfig().sessionKey, session);
        QCOMPARE(window.command(QStringLiteral("_Login"))->text(), QStringLiteral("注销登录"));
        QVERIFY(!window.accountBox()->isEnabled());
        for (const char *name : kSessionCommands)
            QVERIFY2(f.command(name)->isEnabled(), name);
        // A plain login leaves the price upload disabled; the short authorization enables it.
        QVERIFY(!f.command("actUploadPrice")->isEnabled());
        QVERIFY(!f.progressShown());
        QVERIFY(!f.panelInFront());
        // The consent page had enlarged the panel, and the end of the login has to restore the
        // normal height.
        QCOMPARE(window.browserPanel1()->height(), LoginFlow::kPanelHeight);
        auto *loginStatus = window.findChild<QLabel *>(QStringLiteral("_LoginStatus"));
        // isVisibleTo() asks whether the label would show when the window does, so the result does
        // not depend on the window being on screen. The pointer is tested first, since findChild()
        // gives null for an unknown name.
        QVERIFY(loginStatus && loginStatus->isVisibleTo(&window));
        QCOMPARE(loginStatus->text(), QStringLiteral("已登录: ") + LoginFixture::kNick);

        // The client's next call carries the session, and the gateway takes it.
        const QString answer = call(BuildItemsOnsaleGet(true, QString(), 1));
        QVERIFY2(answer.contains(QStringLiteral("<items_onsale_get_response>")), qPrintable(answer));
        QVERIFY(answer.contains(QStringLiteral("600000000001")));

        // Neither the password nor the session key reached the diagnostic pane.
        const QString pane = window.debugPane()->toPlainText();
        // The two positive checks come first: without them an empty pane would pass the checks for
        // the session and the password below.
        QVERIFY(pane.contains(QStringLiteral("*LocateURL:")));
        QVERIFY(pane.contains(QStringLiteral("*SessionKey:****")));
        QVERIFY(!pane.contains(session));
        QVERIFY(!pane.contains(LoginFixture::kPassword));

        // The answer has to be set before the trigger, because the question is put and answered
        // inside it. The same command that logged in now logs out.
        f.prompter.answerYes();
        window.command(QStringLiteral("_Login"))->trigger();
        QCOMPARE(f.prompter.shown().last().text, QStringLiteral("是否要注销登录?"));
        checkSignedOut(f, true);
        QCOMPARE(loginStatus->text(), QString());
    }

    void logoutAnsweredNoKeepsTheSession()
    {
        // The session is compared before and after the refused logout. The disabled account box is
        // checked too, since a logout that was only half cancelled could free it while the key
        // stayed.
        LoginFixture f;
        f.show();
        QVERIFY(loginWithConsent(f));
        const QString session = apiConfig().sessionKey;
        f.prompter.answerNo();
        f.command("_Login")->trigger();
        QCOMPARE(apiConfig().sessionKey, session);
        QVERIFY(f.flow().isLoggedIn());
        QVERIFY(!f.window->accountBox()->isEnabled());
    }

    // The short authorization's session replaces the login's: the price
    // update of the window then changes the shop's price with it.
    void shortAuthorizationSessionCarriesThePriceUpdate()
    {
        LoginFixture f;
        // One matched row of the shop's item without SKUs: 89 -> 85.
        f.db->prepare(QStringLiteral("insert into TB_Object (UserID, title, outer_id, color, sku, num, price, num_iid, "
                                     "sku_id, sku_properties, approve_status) values (?, '连衣裙', 'A', '黑', 'XL', 5, "
                                     "89, '600000000001', '', '', 'onsale')"))
            .bindAll(LoginFixture::kNick)
            .exec();
        // The same outer_id, colour and size as the row above pair the two, and the price 85
        // against 89 is the change to upload. The quantities differ as well, 6 against 5, yet the
        // test expects a single price call.
        f.db->exec(QStringLiteral("insert into TB_Source (outer_id, color, sku, num, price, approve_status) "
                                  "values ('A', '黑', 'XL', 6, 85, 'onsale')"));
        // A pace of 0 ms keeps pauses between update calls from using up the time limits below.
        Settings::instance().overrideValue(kPaceUpdateMs, QStringLiteral("0"));
        MainWindow &window = f.show();
        QVERIFY(loginWithConsent(f));
        const QString loginSession = apiConfig().sessionKey;
        // The login's session is shown to be refused first. Without this step the later success
        // would not prove that the short authorization made the difference.
        QVERIFY(call(BuildItemPriceUpdate(QStringLiteral("600000000001"), QStringLiteral("79.00")))
                    .contains(QStringLiteral("Insufficient session permissions")));

        // Emptied so that the message awaited below can only come from the short authorization.
        f.prompter.clear();
        window.command(QStringLiteral("actShortAuth"))->trigger();
        QCOMPARE(window.progressPanel2()->caption(), QStringLiteral("正在获取短授权,请稍等..."));
        QTRY_COMPARE_WITH_TIMEOUT(f.prompter.lastText(),
                                  QStringLiteral("成功获取短授权,你将拥有更新商品价格的权限,请确认."), kPageTimeoutMs);
        QCOMPARE(f.prompter.shown().last().kind, Prompter::Kind::Information);
        QVERIFY(f.command("actUploadPrice")->isEnabled());
        QVERIFY(!f.progressShown());
        const QString priceSession = apiConfig().sessionKey;
        // The key in use has to be the newest one the sandbox issued and, by the next line, differ
        // from the login's. Either check alone would let a key from the wrong step pass.
        QCOMPARE(priceSession, f.auth().lastSession(LoginFixture::kNick));
        QVERIFY(priceSession != loginSession);
        // The login's own session still may not change prices.
        apiConfig().sessionKey = loginSession;
        QVERIFY(call(BuildItemPriceUpdate(QStringLiteral("600000000001"), QStringLiteral("79.00")))
                    .contains(QStringLiteral("Insufficient session permissions")));
        // Put back before the upload, which takes its session from this global; the recorded call
        // is compared with priceSession further down.
        apiConfig().sessionKey = priceSession;

        // The upload works on checked rows, so the test waits until the matched view has loaded
        // its one row with the check set.
        QTRY_COMPARE(window.matchedView().model().checkedCount(), 1);
        // The two refused calls made through call() were recorded under the same gateway path.
        // Clearing them lets the count below stand for the upload alone.
        f.market.clearReceived();
        f.prompter.clear();
        window.command(QStringLiteral("actUploadPrice"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(f.market.shop(LoginFixture::kNick).item(QStringLiteral("600000000001"))->price,
                                  QStringLiteral("85.00"), 10000);
        // Waits for the upload to finish before counting, so that a surplus call sent after the
        // price had changed would still be seen.
        QTRY_VERIFY(!f.progressShown());
        const auto calls = f.received(QStringLiteral("/router/rest"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().param(QStringLiteral("method")), QStringLiteral("taobao.item.price.update"));
        QCOMPARE(calls.first().param(QStringLiteral("session")), priceSession);
        // Comparing the whole list proves that the question was the only prompt: an error or a
        // second question would make it longer.
        QCOMPARE(f.prompter.texts(), QStringList{QString::fromUtf8(kPriceQuestion)});
        // The local row has to follow the shop, from 89 to 85. The table holds a single row, so
        // the query needs no condition.
        QCOMPARE(f.db->scalar(QStringLiteral("select price from TB_Object")).toDouble(), 85.0);

        f.command("_Login")->trigger(); // logout, answered Yes by default
        checkSignedOut(f, true);
        // Checked on its own, because checkSignedOut() does not know this command.
        QVERIFY(!f.command("actUploadPrice")->isEnabled());
    }

    void sessionKeyFromFinalPage_data()
    {
        QTest::addColumn<bool>("times");
        QTest::newRow("parameters joined by &") << false;
        // HTML still reads "&times" as an entity without its semicolon, so "&timestamp=1" in the
        // page comes out as "×tamp=1". The "&" that would end the key is gone, and the key has to
        // end at "×" instead.
        QTest::newRow("&timestamp rendered as ×") << true;
    }

    void sessionKeyFromFinalPage()
    {
        QFETCH(bool, times);
        LoginFixture f;
        // Set before the login, because the sandbox produces the final page while the login runs.
        f.auth().options(LoginFixture::kNick).timesAfterSession = times;
        f.show();
        QVERIFY(loginWithConsent(f));
        QCOMPARE(apiConfig().sessionKey, f.auth().lastSession(LoginFixture::kNick));
        // The browser did render the parameter after the key as "×tamp=".
        QString text;
        // toPlainText() returns at once and delivers the text later through the callback. The wait
        // below runs the event loop until it has come, and text has to stay in scope until then.
        f.flow().browser()->page()->toPlainText([&](const QString &t) { text = t; });
        QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), kPageTimeoutMs);
        // Compared in both directions: the plain row must not contain the sign, so a sandbox that
        // ignored the option would be noticed too.
        QCOMPARE(text.contains(QStringLiteral("×tamp=")), times);
    }

    void noAccountSelectedLoadsNothing()
    {
        // With false the fixture leaves no account selected. The warning is checked without any
        // wait, so it has to appear within the trigger itself.
        LoginFixture f(false);
        MainWindow &window = f.show();
        window.command(QStringLiteral("_Login"))->trigger();
        QCOMPARE(f.prompter.shown().size(), 1);
        QCOMPARE(f.prompter.lastText(), QStringLiteral("请选择登录目标店铺的帐号."));
        QCOMPARE(f.prompter.shown().last().kind, Prompter::Kind::Warning);
        QCOMPARE(f.prompter.shown().last().title, QStringLiteral("提示"));
        QVERIFY(!f.progressShown());
        // An empty address in both browsers shows that neither was sent anywhere, which is a
        // stronger check than a missing progress panel.
        QVERIFY(f.flow().frameBrowser()->url().isEmpty());
        QVERIFY(f.flow().browser()->url().isEmpty());
    }

    void wrongPasswordIsSentOnceAndStaysSignedOut()
    {
        // The account is stored with a password the sandbox does not accept, so the form is filled
        // and sent as usual and it is the server that turns it down.
        LoginFixture f(true, QStringLiteral("not-the-password"));
        f.show();
        f.command("_Login")->trigger();
        // The login page comes back with the marketplace's message; the user sees it.
        QTRY_VERIFY_WITH_TIMEOUT(f.panelInFront() && !f.progressShown(), kPageTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(f.flow().browser()->page()->title().contains(QStringLiteral("会员登录")),
                                 kPageTimeoutMs);
        // Counted after the login page has come back. Filling that page again would make this 2
        // and would repeat a wrong password on the user's account.
        QCOMPARE(f.received(QStringLiteral("/member/login.jhtml"), QStringLiteral("POST")).size(), 1);
        QString text;
        f.flow().browser()->page()->toPlainText([&](const QString &t) { text = t; });
        QTRY_VERIFY_WITH_TIMEOUT(text.contains(QStringLiteral("您输入的密码和账户名不匹配")), kPageTimeoutMs);
        checkSignedOut(f);
        // The refusal stays in the page, where the user can read it and carry on, so no message
        // box may appear.
        QVERIFY(f.prompter.shown().isEmpty());
    }

    // The data folder copied elsewhere, where it gets a yunque.ini of its own
    // and finds no entry in the secret store: the login says so in plain
    // words and sends nothing to the login page.
    void movedDataFolderSaysSoInsteadOfLoggingIn_data()
    {
        QTest::addColumn<bool>("inStore");
        QTest::newRow("secret store") << true;
        QTest::newRow("data file") << false;
    }
    void movedDataFolderSaysSoInsteadOfLoggingIn()
    {
        QFETCH(bool, inStore);
        // Set before the fixture is built, so that the account's password is already saved under
        // this choice.
        if (!inStore)
            Settings::instance().overrideValue(kUseSystemSecretStore, QStringLiteral("0"));
        LoginFixture f;
        f.prompter.clear();
        QTemporaryDir moved;
        // The database is closed before its file is copied, so that the copy does not depend on
        // what an open connection still holds. It is opened again from the new folder below.
        f.db.reset();
        QVERIFY(QFile::copy(f.dir.filePath(QStringLiteral("TBData.db")), moved.filePath(QStringLiteral("TBData.db"))));
        // The order counts: the data folder is switched, then its settings are loaded, and then
        // the sandbox addresses are set again. Loading after pointAtMarket() could put other
        // addresses in their place.
        AppPaths::setDataDir(moved.path());
        Settings::instance().load(moved.path());
        f.pointAtMarket();
        f.db = Database::open(moved.filePath(QStringLiteral("TBData.db")));

        f.show();
        f.command("_Login")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!f.prompter.shown().isEmpty(), kPageTimeoutMs);
        QCOMPARE(f.prompter.texts(),
                 QStringList{QStringLiteral("帐号 测试小店 的密码无法读取,请在帐号管理中重新输入")});
        QCOMPARE(f.prompter.shown().first().kind, Prompter::Kind::Warning);
        QVERIFY(!f.progressShown());
        // The dialog alone is not enough: the login must also have stopped before any form was
        // sent, with an empty password or otherwise.
        QVERIFY(f.received(QStringLiteral("/member/login.jhtml"), QStringLiteral("POST")).isEmpty());
        QVERIFY(!f.flow().isLoggedIn());
    }

    // The login browser goes to the configured marketplace hosts only; a
    // refused address is logged; a page's confirm() is answered "no".
    void browserStaysOnTheMarketplaceHosts()
    {
        LoginFixture f;
        QStringList pane;
        Diagnostics::instance().setSink([&pane](const QString &line) { pane << line; });
        // Takes the sink away even when a failing check leaves the test early. The sink refers to
        // the local list pane, and the guard, declared later, runs before that list is destroyed.
        const auto quiet = qScopeGuard([] { Diagnostics::instance().setSink({}); });
        // Declared outside the inner block so that it outlives the browser: a web engine profile
        // has to exist until the pages using it are gone.
        QWebEngineProfile profile;
        {
            LoginBrowser browser(QStringLiteral("test"));
            browser.usePage(&profile);
            QSignalSpy done(&browser, &LoginBrowser::documentComplete);
            const QString home = f.market.baseUrl() + QStringLiteral("/member/login.jhtml");
            browser.load(QUrl(home));
            QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), kPageTimeoutMs);

            // The same server under another host name is another host.
            QString other = f.market.baseUrl() + QStringLiteral("/member/login.jhtml?top_session=abc");
            // Both names lead to the same loopback server, so the load would succeed if it were
            // let through. Only the comparison of host names can refuse it.
            other.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
            browser.load(QUrl(other));
            // One navigation at a time: a page's own navigation started while
            // the refused load is pending would replace it.
            QTRY_COMPARE_WITH_TIMEOUT(pane.size(), 1, kPageTimeoutMs);
            // This time the page itself asks to leave, through script, so the rule is tried on a
            // navigation that did not come through load().
            browser.page()->runJavaScript(QStringLiteral("location.href = 'http://127.0.0.1:1/x';"));
            QTRY_COMPARE_WITH_TIMEOUT(pane.size(), 2, kPageTimeoutMs);
            // The refused address is logged with its session masked: "top_session=abc" appears as
            // "top_session=****".
            QCOMPARE(pane.first(), QStringLiteral("*拒绝打开: ")
                                       + QString(other).replace(QStringLiteral("abc"), QStringLiteral("****")));
            QCOMPARE(pane.last(), QStringLiteral("*拒绝打开: http://127.0.0.1:1/x"));
            // After two refusals the browser still stands on the page it loaded first.
            QCOMPARE(browser.url(), QUrl(home));

            QVariant answer;
            // No answer function has been set yet, so this shows the default. The result arrives
            // later through the callback; until then answer converts to an empty string and the
            // wait goes on.
            browser.page()->runJavaScript(QStringLiteral("confirm('确定要离开吗?') ? 'yes' : 'no'"),
                                          [&answer](const QVariant &v) { answer = v; });
            QTRY_COMPARE_WITH_TIMEOUT(answer.toString(), QStringLiteral("no"), kPageTimeoutMs);
            // The function receives the page's address and the question and decides by the exact
            // text, so a different question would still be answered "no".
            browser.setConfirmAnswer(
                [](const QUrl &, const QString &text) { return text == QStringLiteral("继续登录?"); });
            answer.clear();
            browser.page()->runJavaScript(QStringLiteral("confirm('继续登录?') ? 'yes' : 'no'"),
                                          [&answer](const QVariant &v) { answer = v; });
            QTRY_COMPARE_WITH_TIMEOUT(answer.toString(), QStringLiteral("yes"), kPageTimeoutMs);
        }
    }

    void networkFailure()
    {
        // Listening without a port number makes the system pick a free one. Once the probe is
        // closed nothing listens there, so a connection is refused quickly and needs no outside
        // network.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close();

        LoginFixture f;
        // Only the container address is redirected, so the very first page of the login is the one
        // that fails.
        Settings::instance().overrideValue(kContainerPageUrl,
                                           QStringLiteral("http://127.0.0.1:%1/container").arg(closedPort));
        f.show();
        f.command("_Login")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(f.prompter.lastText(), QStringLiteral("无法正常访问互联网,请检查网络是否正常."),
                                  kPageTimeoutMs);
        QCOMPARE(f.prompter.shown().last().kind, Prompter::Kind::Error);
        QVERIFY(!f.progressShown());
        checkSignedOut(f);
    }

    // Pages where the user takes over or the login ends with a message.
    void pagesThatStopTheLogin_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message"); // empty: none, the browser panel comes to the front
        QTest::addColumn<int>("posts");       // login forms sent
        // A row's first value selects the sandbox set-up in the test body, which needs a branch of
        // the same name: an unknown value changes nothing and the login would run through. The
        // post count tells whether the stop comes before the password is sent (0) or after it (1).
        QTest::newRow("picture code") << "pictureCode" << QString() << 0;
        QTest::newRow("phone verification") << "phone" << QString() << 1;
        QTest::newRow("user refused") << "refuse" << UserRefusedMessage(LoginFixture::kNick) << 1;
        QTest::newRow("unknown application key")
            << "unknownKey" << QStringLiteral("登录失败,请检查淘宝授权应用证书配置是否正确.") << 0;
        // "permission" is a marker, not the text shown; the test body exchanges it for
        // PermissionFailureMessage().
        QTest::newRow("home page, permission test") << "homeChecked"
                                                    << "permission" << 1;
    }

    void pagesThatStopTheLogin()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QFETCH(int, posts);
        LoginFixture f;
        if (message == QLatin1String("permission"))
            message = PermissionFailureMessage();
        // A reference into the sandbox's own options, so the assignments below take effect there
        // directly. They have to be made before the login starts.
        sandbox::AuthOptions &options = f.auth().options(LoginFixture::kNick);
        if (setup == QLatin1String("pictureCode"))
            f.auth().setPictureCode(true);
        else if (setup == QLatin1String("phone"))
            options.phoneVerification = true;
        else if (setup == QLatin1String("refuse"))
            options.refuseUser = true;
        else if (setup == QLatin1String("unknownKey"))
            Settings::instance().overrideValue(kBuiltinKey1, QStringLiteral("99999999"));
        else if (setup == QLatin1String("homeChecked"))
            options.landOnHomePage = true;
        MainWindow &window = f.show();
        // The check box belongs to the window, so this part of the set-up has to wait until the
        // window exists, unlike the branches above.
        if (setup == QLatin1String("homeChecked"))
            window.findChild<QCheckBox *>(QStringLiteral("chkLogin"))->setChecked(true);

        window.command(QStringLiteral("_Login"))->trigger();
        // The vanishing progress panel is the common end of these cases, whether the user takes
        // over or a message follows.
        QTRY_VERIFY_WITH_TIMEOUT(!f.progressShown(), kPageTimeoutMs);
        if (message.isEmpty()) {
            QTRY_VERIFY(f.panelInFront());
            QVERIFY(f.prompter.shown().isEmpty());
        } else {
            QTRY_COMPARE(f.prompter.lastText(), message);
        }
        QCOMPARE(f.received(QStringLiteral("/member/login.jhtml"), QStringLiteral("POST")).size(), posts);
        // Of the five rows, only the failed permission test leaves the flow marked as stopped.
        QCOMPARE(f.flow().isStopped(), setup == QLatin1String("homeChecked"));
        if (setup == QLatin1String("phone")) {
            QCOMPARE(window.browserPanel1()->height(), LoginFlow::kPanelHeight);
            // The horizontal counterpart of the centring rule: half the window's width less half
            // the panel's, rounded to the nearest integer.
            QCOMPARE(window.browserPanel1()->x(),
                     int(std::lround(window.width() / 2.0 - window.browserPanel1()->width() / 2.0)));
        }
        checkSignedOut(f);
    }

    void homePageOffersTheForcedAuthorization()
    {
        LoginFixture f;
        f.auth().options(LoginFixture::kNick).landOnHomePage = true;
        MainWindow &window = f.show();
        auto *rego = window.findChild<QPushButton *>(QStringLiteral("_rego"));
        // The button must start out hidden, or the wait for it to appear would be over at once.
        // isHidden() looks at the widget's own state, not at whether its parents are on screen.
        QVERIFY(rego && rego->isHidden());
        window.command(QStringLiteral("_Login"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!rego->isHidden(), kPageTimeoutMs);

        // Forced: the container in the visible browser, where the member is signed in.
        rego->click();
        // The member signed in on the way to the home page, so the forced run goes on to the
        // consent page without another form.
        QTRY_COMPARE_WITH_TIMEOUT(window.browserPanel1()->height(), LoginFlow::kConsentPanelHeight, kPageTimeoutMs);
        f.clickInBrowser(QStringLiteral("J_Agree"));
        QTRY_VERIFY_WITH_TIMEOUT(f.flow().isLoggedIn(), kPageTimeoutMs);
        QCOMPARE(apiConfig().sessionKey, f.auth().lastSession(LoginFixture::kNick));

        // "关闭" sends the panel back at its normal size.
        window.browserPanel1()->show();
        QTest::mouseClick(window.findChild<QLabel *>(QStringLiteral("_lblCloseBrowser")), Qt::LeftButton);
        QVERIFY(!f.panelInFront());
        QCOMPARE(window.browserPanel1()->height(), LoginFlow::kPanelHeight);
    }

    void commandsDoNothingWhileAPanelIsShown()
    {
        LoginFixture f;
        MainWindow &window = f.show();
        // Any open panel has to block the commands. This one is not what progressShown() reports,
        // so that check below can still tell whether a login put up its own panel.
        window.progressPanel1()->showPanel();
        window.command(QStringLiteral("_Login"))->trigger();
        window.command(QStringLiteral("actShortAuth"))->trigger();
        QVERIFY(f.prompter.shown().isEmpty());
        QVERIFY(!f.progressShown());
        // The tag stays 0, so the short authorization has not been marked as begun behind the open
        // panel.
        QCOMPARE(f.command("actShortAuth")->property("tag").toInt(), 0);
    }
};

// Makes the class known to the test runner. The moc file is included below because a class with
// Q_OBJECT defined in a .cpp file needs its generated code in the same translation unit.
YQ_REGISTER_TEST(TestLogin)
#include "tst_login.moc"
