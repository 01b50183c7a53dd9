/*
 * Checks how the _AppKey row becomes the global ApiConfig, both at start-up through
 * LoadApiConfig() and when AppKeyDialog is confirmed. The row decides between an own key and a
 * built-in pair, and between the gateway and a relay server; the retired relay address is replaced
 * by one looked up on a page of the sandbox Marketplace. Each test starts with its own database,
 * sandbox server and default config, and with settings overridden so that keys and addresses are
 * known. The tests compare the config with the raw row, since an address that was looked up goes
 * only into the config.
 */
#include "store/MarketplaceAddresses.h"
#include "accounts/AppKeyConfig.h"
#include "accounts/AppKeyDialog.h"
#include "api/ApiConfig.h"
#include "ScriptedPrompter.h"

#include "Marketplace.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include "AccountsFixture.h"
#include "TestMain.h"

using namespace yq;

namespace {

// Both addresses are put into the settings by init(), so the tests do not depend on the values the
// program itself uses. They must differ, or a fallback could not be told from an address left as
// it was.
const QString kRetired = QStringLiteral("10.0.0.9");
const QString kFallback = QStringLiteral("10.9.9.9");

// Gives the URL of a local port on which this program no longer listens: listen() without a port
// number takes a free one, and the server closes it when it goes out of scope. A lookup sent there
// finds no page.
QString ClosedPortUrl()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
}

} // namespace

class TestAppKeyConfig : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::AccountsFixture> m_fx;
    // Plays the web site that serves the relay address page, and records the requests it receives.
    std::unique_ptr<sandbox::Marketplace> m_maker;
    ScriptedPrompter m_prompter;

    Database &db() { return *m_fx->db; }

    // Sets all seven columns of the existing row; the update has no where clause and inserts
    // nothing, so the row must be there already. The secret is stored as passed, so callers
    // encipher it first.
    void storeRow(bool own, const QString &key, const QString &secret, int select, bool tower, bool retry,
                  const QString &ip)
    {
        db().prepare(QStringLiteral("update _AppKey set bCheck = ?1, appkey = ?2, AppSecret = ?3, SelectKey = ?4, "
                                    "IsTower = ?5, IsRetry = ?6, IP = ?7"))
            .bindAll(int(own), key, secret, select, int(tower), int(retry), ip)
            .exec();
    }

    // Returns the row as one flat list in the order of the select: 0 bCheck, 1 appkey, 2
    // AppSecret, 3 SelectKey, 4 IsTower, 5 IsRetry, 6 IP. Hence last() is the address and mid(3)
    // starts at SelectKey. A second row would add seven more texts.
    QStringList rowTexts()
    {
        auto st = db().prepare(
            QStringLiteral("select bCheck, appkey, AppSecret, SelectKey, IsTower, IsRetry, IP from _AppKey"));
        QStringList out;
        while (st.step())
            for (int i = 0; i < st.columnCount(); ++i)
                out << st.text(i);
        return out;
    }

    // Counts how often the address page was requested; each comparison adds 1 or 0.
    int lookups() const
    {
        int n = 0;
        for (const auto &r : m_maker->received())
            n += r.path == QLatin1String("/remoteip.htm");
        return n;
    }

    // Stops the program with the control's name if it is not found, so callers can use the pointer
    // without a check.
    template<typename T> static T *child(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<test::AccountsFixture>();
        m_maker = std::make_unique<sandbox::Marketplace>();
        // The server must be running before its base URL goes into the settings below.
        QVERIFY(m_maker->start());
        m_prompter.clear();
        apiConfig() = ApiConfig();
        Settings &s = Settings::instance();
        // These overrides last until the fixture is destroyed, whose destructor clears them. A
        // test can override a value again after init().
        s.overrideValue(kMakerBaseUrl, m_maker->baseUrl());
        s.overrideValue(kRetiredRelayAddress, kRetired);
        s.overrideValue(kFallbackRelayAddress, kFallback);
        s.overrideValue(kBuiltinKey1, QStringLiteral("11111111"));
        s.overrideValue(kBuiltinSecret1, QStringLiteral("secret-one"));
        s.overrideValue(kBuiltinKey2, QStringLiteral("22222222"));
        s.overrideValue(kBuiltinSecret2, QStringLiteral("secret-two"));
    }
    void cleanup()
    {
        m_maker.reset();
        // This also clears the settings overrides, so the closed port or gateway set by one test
        // does not reach the next.
        m_fx.reset();
    }

    void relayAddressAtStartUp_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedLookups");
        // Any address other than the retired one is used as stored, apart from the trimmed spaces,
        // and the page is not requested.
        QTest::newRow("other address") << " 10.1.1.1 " << true << QByteArray() << "10.1.1.1" << 0;
        // The count is 0 because it covers only the sandbox, while the request goes to the closed
        // port.
        QTest::newRow("retired, page unreachable") << kRetired << false << QByteArray() << kFallback << 0;
        QTest::newRow("retired, address on page")
            << kRetired << true << QByteArray("<html><remoteip> 1.2.3.4 </remoteip></html>") << "1.2.3.4" << 1;
        // A port after the address is allowed and carried over into the URLs.
        QTest::newRow("retired, address and port")
            << kRetired << true << QByteArray("<remoteip>1.2.3.4:8080</remoteip>") << "1.2.3.4:8080" << 1;
        QTest::newRow("retired, no markers") << kRetired << true << QByteArray("<html>moved</html>") << kFallback << 1;
        // The text between the markers must be a plain host, with or without a port. A path or
        // query would end up in the middle of the API URL, so the fallback is taken.
        QTest::newRow("retired, not a host")
            << kRetired << true << QByteArray("<remoteip>1.2.3.4/x?a=1</remoteip>") << kFallback << 1;
    }

    void relayAddressAtStartUp()
    {
        QFETCH(QString, stored);
        QFETCH(bool, reachable);
        QFETCH(QByteArray, page);
        QFETCH(QString, expected);
        QFETCH(int, expectedLookups);
        if (!reachable)
            Settings::instance().overrideValue(kMakerBaseUrl, ClosedPortUrl());
        // A null array means the test sets no page; it is not the same as a page without content.
        if (!page.isNull())
            m_maker->setPage(QStringLiteral("/remoteip.htm"), page);
        // The relay is switched on here, which is why the URLs below are built from the relay
        // address and not from the gateway.
        storeRow(false, QString(), QString(), 0, true, false, stored);

        // All settings and the row must be in place by now, as the lookup happens during this
        // call.
        LoadApiConfig(db());

        QCOMPARE(apiConfig().relayAddress, expected);
        // The config keeps the full call address and the bare host side by side, and both must
        // follow the address that was chosen.
        QCOMPARE(apiConfig().apiUrl, QStringLiteral("http://") + expected + QStringLiteral("/openapi/getdata.aspx"));
        QCOMPARE(apiConfig().apiBase, QStringLiteral("http://") + expected);
        QCOMPARE(lookups(), expectedLookups);
        QCOMPARE(rowTexts().last(), stored); // found for this run only
        QVERIFY(m_prompter.shown().isEmpty());
    }

    void keyChoiceAndEndpointsAtStartUp_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("select");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("base");
        // The own key wins although SelectKey is 1, which would otherwise mean the second built-in
        // pair.
        QTest::newRow("own key") << true << 1 << ""
                                 << "87654321"
                                 << "own-secret"
                                 << "https://eco.taobao.com";
        // SelectKey counts from zero: 0 is pair 1 and 1 is pair 2. The base is the gateway without
        // "/router/rest", with port 8899 kept.
        QTest::newRow("pair 1") << false << 0 << "http://127.0.0.1:8899/router/rest"
                                << "11111111"
                                << "secret-one"
                                << "http://127.0.0.1:8899";
        QTest::newRow("pair 2") << false << 1 << "https://gw.example.test/router/rest"
                                << "22222222"
                                << "secret-two"
                                << "https://gw.example.test";
        // A choice of 7 matches no pair, so key and secret stay empty instead of falling back to
        // pair 1.
        QTest::newRow("unknown choice") << false << 7 << ""
                                        << ""
                                        << ""
                                        << "https://eco.taobao.com";
    }

    void keyChoiceAndEndpointsAtStartUp()
    {
        QFETCH(bool, own);
        QFETCH(int, select);
        QFETCH(QString, gateway);
        QFETCH(QString, key);
        QFETCH(QString, secret);
        QFETCH(QString, base);
        // An empty column leaves the gateway setting alone, so that the default address is tested.
        if (!gateway.isEmpty())
            Settings::instance().overrideValue(kGatewayUrl, gateway);
        // The key is stored with spaces round it but must be used without them. Relay off and
        // retry on are the opposite of the row in the relay test, so both switches are seen in
        // either state.
        storeRow(own, QStringLiteral(" 87654321 "), EncipherAppSecret(QStringLiteral("own-secret")), select, false,
                 true, QStringLiteral("10.1.1.1"));

        LoadApiConfig(db());

        const ApiConfig &c = apiConfig();
        QCOMPARE(c.appKey, key);
        QCOMPARE(c.appSecret, secret);
        QVERIFY(!c.relayOn);
        QVERIFY(c.retryOn);
        QCOMPARE(c.apiUrl, gateway.isEmpty() ? QStringLiteral("https://eco.taobao.com/router/rest") : gateway);
        QCOMPARE(c.apiBase, base);
        // The key in use is appended to this address; with the unknown choice it simply ends after
        // "appkey=".
        QCOMPARE(c.containerUrl, QStringLiteral("https://container.open.taobao.com/container?appkey=") + key);
    }

    void secretStoredEncipheredAndOldClearSecretRead()
    {
        const QString stored = EncipherAppSecret(QStringLiteral("0123456789abcdef0123456789abcdef"));
        // Looks for the first 16 characters only, so a secret left partly readable would be
        // noticed too.
        QVERIFY(!stored.contains(QStringLiteral("0123456789abcdef")));
        // DecipherAppSecret() has to tell two forms apart: enciphered text is turned back into the
        // secret, while 32 hex digits in clear are returned as they are.
        QCOMPARE(DecipherAppSecret(stored), QStringLiteral("0123456789abcdef0123456789abcdef"));
        // A secret written in clear by an older build still works.
        QCOMPARE(DecipherAppSecret(QStringLiteral("fedcba9876543210fedcba9876543210")),
                 QStringLiteral("fedcba9876543210fedcba9876543210"));
    }

    void dialogShowsEveryControl()
    {
        // Each value differs from what an unfilled dialog might show by chance: choice 1 has to
        // tick op2, and key and address carry spaces that must not appear in the fields.
        storeRow(false, QStringLiteral("87654321 "), EncipherAppSecret(QStringLiteral("s3")), 1, true, false,
                 QStringLiteral(" 10.1.1.1 "));
        AppKeyDialog dialog(db(), m_prompter);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("配置淘宝授权证书"));
        QCOMPARE(dialog.size(), QSize(438, 339));
        QCOMPARE(child<QCheckBox>(dialog, "_chkAppKey")->text(), QStringLiteral("自定义淘宝授权应用证书"));
        QCOMPARE(child<QGroupBox>(dialog, "grpBuiltinKey")->title(), QStringLiteral("鹊岚淘宝授权证书配置"));
        QCOMPARE(child<QRadioButton>(dialog, "op1")->text(), QStringLiteral("使用鹊岚淘授权证书.1"));
        QCOMPARE(child<QRadioButton>(dialog, "op2")->text(), QStringLiteral("使用鹊岚淘授权证书.2"));
        QCOMPARE(child<QCheckBox>(dialog, "chkTower")->text(), QStringLiteral("使用淘宝聚石塔服务器(附加收费项)"));
        QCOMPARE(child<QCheckBox>(dialog, "chkRetry")->text(), QStringLiteral("调用淘宝API时，如调用失败启用重试功能"));
        // The label's text is HTML with a link, so the accessible name is what carries the plain
        // wording.
        QCOMPARE(child<QLabel>(dialog, "lnkOpenPlatform")->accessibleName(), QStringLiteral("了解淘宝开放平台"));
        QVERIFY(child<QLabel>(dialog, "lnkOpenPlatform")
                    ->text()
                    .contains(QStringLiteral("href=\"https://open.taobao.com/\"")));
        QCOMPARE(child<QLabel>(dialog, "lnkCloud")->accessibleName(), QStringLiteral("了解淘宝聚石塔"));
        QCOMPARE(child<QPushButton>(dialog, "_OK")->text(), QStringLiteral("确定"));
        QCOMPARE(child<QPushButton>(dialog, "_Cancel")->text(), QStringLiteral("取消"));
        QCOMPARE(child<QLineEdit>(dialog, "_ip")->maxLength(), 64);

        // Loaded from the row.
        QCOMPARE(child<QLineEdit>(dialog, "_AppKey")->text(), QStringLiteral("87654321"));
        QCOMPARE(child<QLineEdit>(dialog, "_AppSecret")->text(), QStringLiteral("s3"));
        QCOMPARE(child<QLineEdit>(dialog, "_AppSecret")->echoMode(), QLineEdit::Password);
        QCOMPARE(child<QLineEdit>(dialog, "_ip")->text(), QStringLiteral("10.1.1.1"));
        QVERIFY(child<QRadioButton>(dialog, "op2")->isChecked());
        QVERIFY(child<QCheckBox>(dialog, "chkTower")->isChecked());
        QVERIFY(!child<QCheckBox>(dialog, "chkRetry")->isChecked());

        // Own key fields and built-in choices take turns.
        QVERIFY(!child<QLineEdit>(dialog, "_AppKey")->isEnabled());
        QVERIFY(child<QRadioButton>(dialog, "op1")->isEnabled());
        // setChecked() emits toggled() just as a click would, and the enabled states must switch
        // at once, before anything is confirmed.
        child<QCheckBox>(dialog, "_chkAppKey")->setChecked(true);
        QVERIFY(child<QLineEdit>(dialog, "_AppSecret")->isEnabled());
        QVERIFY(!child<QRadioButton>(dialog, "op2")->isEnabled());
    }

    void ownKeyIsChecked_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("no key") << "  "
                                << "s"
                                << "请输入淘宝 App Key 值."
                                << "_AppKey";
        // Eight characters, as in a valid key, but one is a letter: the key may hold digits only.
        QTest::newRow("letter in key") << "1234a678"
                                       << "s"
                                       << "输入的 App Key 值,格式不正确."
                                       << "_AppKey";
        // A single space counts as no secret. The key is valid here, because the checks stop at
        // the first failure and the key comes first.
        QTest::newRow("no secret") << "12345678"
                                   << " "
                                   << "请输入淘宝 App Secret 值."
                                   << "_AppSecret";
    }

    void ownKeyIsChecked()
    {
        QFETCH(QString, key);
        QFETCH(QString, secret);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        // Taken before the dialog exists, to show afterwards that a refused confirmation wrote
        // nothing at all.
        const QStringList before = rowTexts();
        AppKeyDialog dialog(db(), m_prompter);
        dialog.show();
        // The own key is ticked first, which also enables the two fields that are about to receive
        // the focus.
        child<QCheckBox>(dialog, "_chkAppKey")->setChecked(true);
        child<QLineEdit>(dialog, "_AppKey")->setText(key);
        child<QLineEdit>(dialog, "_AppSecret")->setText(secret);
        QTest::mouseClick(child<QPushButton>(dialog, "_OK"), Qt::LeftButton);

        QVERIFY(dialog.isVisible());
        QCOMPARE(m_prompter.texts(), QStringList{message});
        QCOMPARE(m_prompter.shown().first().kind, Prompter::Kind::Warning);
        QCOMPARE(m_prompter.shown().first().title, QStringLiteral("提示"));
        QCOMPARE(dialog.focusWidget()->objectName(), focused);
        QCOMPARE(rowTexts(), before);
    }

    void confirmSavesAndApplies()
    {
        // With the relay off, the confirmed config must point at this gateway.
        Settings::instance().overrideValue(kGatewayUrl, m_maker->gatewayUrl());
        AppKeyDialog dialog(db(), m_prompter);
        dialog.show();
        child<QCheckBox>(dialog, "_chkAppKey")->setChecked(true);
        // Key, secret and address are all given with spare spaces. They must be trimmed both in
        // the row and in the config, while the apostrophe in the secret stays.
        child<QLineEdit>(dialog, "_AppKey")->setText(QStringLiteral(" 87654321 "));
        child<QLineEdit>(dialog, "_AppSecret")->setText(QStringLiteral("my-secret'1 "));
        // This button is disabled while the own key is on, but code can still set it. The choice
        // is saved as SelectKey 1, although the own key is the one in use.
        child<QRadioButton>(dialog, "op2")->setChecked(true);
        child<QCheckBox>(dialog, "chkTower")->setChecked(false);
        child<QCheckBox>(dialog, "chkRetry")->setChecked(true);
        child<QLineEdit>(dialog, "_ip")->setText(QStringLiteral(" 10.2.2.2 "));
        QTest::mouseClick(child<QPushButton>(dialog, "_OK"), Qt::LeftButton);

        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("配置完成,请确认")});
        QCOMPARE(m_prompter.shown().first().kind, Prompter::Kind::Information);
        // A reference to the global config, not a copy: the checks after the second confirmation
        // read the new values through it.
        const ApiConfig &c = apiConfig();
        QCOMPARE(c.appKey, QStringLiteral("87654321"));
        QCOMPARE(c.appSecret, QStringLiteral("my-secret'1"));
        QVERIFY(!c.relayOn);
        QVERIFY(c.retryOn);
        QCOMPARE(c.relayAddress, QStringLiteral("10.2.2.2"));
        QCOMPARE(c.apiUrl, m_maker->baseUrl() + QStringLiteral("/router/rest"));
        QCOMPARE(c.apiBase, m_maker->baseUrl());

        const QStringList row = rowTexts();
        QCOMPARE(row.size(), 7);
        QCOMPARE(row[0], QStringLiteral("1"));
        QCOMPARE(row[1], QStringLiteral("87654321"));
        // The row must hold the secret enciphered, while the config above has it in clear, ready
        // for use.
        QVERIFY(!row[2].contains(QStringLiteral("my-secret")));
        QCOMPARE(ReadAppSecret(row[2]), std::optional<QString>(QStringLiteral("my-secret'1")));
        // In order: SelectKey 1, relay off, retry on, and the trimmed address.
        QCOMPARE(row.mid(3), (QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"),
                                          QStringLiteral("10.2.2.2")}));

        // Turning the relay back on with the retired address looks it up again.
        m_maker->setPage(QStringLiteral("/remoteip.htm"), "<remoteip>1.2.3.4</remoteip>");
        // The same dialog object is used again. The retry box is not touched, so it is still
        // ticked and the row keeps IsRetry 1.
        dialog.show();
        child<QCheckBox>(dialog, "chkTower")->setChecked(true);
        child<QCheckBox>(dialog, "_chkAppKey")->setChecked(false);
        child<QRadioButton>(dialog, "op1")->setChecked(true);
        // The retired address together with the relay switched on is what triggers the lookup; the
        // config then uses the address from the page.
        child<QLineEdit>(dialog, "_ip")->setText(kRetired);
        QTest::mouseClick(child<QPushButton>(dialog, "_OK"), Qt::LeftButton);
        QCOMPARE(c.apiUrl, QStringLiteral("http://1.2.3.4/openapi/getdata.aspx"));
        QCOMPARE(c.appKey, QStringLiteral("11111111"));
        QCOMPARE(c.appSecret, QStringLiteral("secret-one"));
        // The row keeps the retired address as typed and not the one found, so the lookup is made
        // again at the next load.
        QCOMPARE(rowTexts().mid(3),
                 (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1"), kRetired}));
        // The own key stays stored for later.
        QCOMPARE(rowTexts()[1], QStringLiteral("87654321"));
    }

    void cancelChangesOnlyTheContainerUrl()
    {
        storeRow(true, QStringLiteral("87654321"), EncipherAppSecret(QStringLiteral("s")), 0, true, false,
                 QStringLiteral("10.1.1.1"));
        LoadApiConfig(db());
        // A value that cannot come from the row, to show that the address is rebuilt even when the
        // dialog is cancelled.
        apiConfig().containerUrl = QStringLiteral("stale");
        // A copy on purpose: a reference would change along with the config and the comparisons
        // below would prove nothing.
        ApiConfig before = apiConfig();
        const QStringList row = rowTexts();
        QWidget owner;

        // Queued before the command, which blocks until the dialog closes; the timer then edits
        // two controls and cancels from inside that loop.
        QTimer::singleShot(0, this, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            child<QLineEdit>(*dialog, "_AppKey")->setText(QStringLiteral("99999999"));
            child<QCheckBox>(*dialog, "chkTower")->setChecked(false);
            QTest::mouseClick(child<QPushButton>(*dialog, "_Cancel"), Qt::LeftButton);
        });
        // The command returns true because the dialog was shown; the result says nothing about
        // whether it was confirmed or cancelled.
        QVERIFY(AppKeyConfigClick(&owner, db(), m_prompter, [] { return false; }));

        QCOMPARE(rowTexts(), row);
        const ApiConfig &c = apiConfig();
        // Built from the stored key, not from the 99999999 typed before cancelling.
        QCOMPARE(c.containerUrl, QStringLiteral("https://container.open.taobao.com/container?appkey=87654321"));
        before.containerUrl = c.containerUrl;
        QCOMPARE(c.appKey, before.appKey);
        QCOMPARE(c.appSecret, before.appSecret);
        QCOMPARE(c.apiUrl, before.apiUrl);
        QCOMPARE(c.apiBase, before.apiBase);
        QCOMPARE(c.relayOn, before.relayOn);
        QCOMPARE(c.relayAddress, before.relayAddress);
        QVERIFY(m_prompter.shown().isEmpty());

        // Kept for the run; nothing at all while a progress panel shows.
        QCOMPARE(owner.findChildren<AppKeyDialog *>().size(), 1);
        apiConfig().containerUrl = QStringLiteral("stale");
        // With the predicate answering true the command returns false before it rebuilds the
        // container address, so the marker text set above is still there.
        QVERIFY(!AppKeyConfigClick(&owner, db(), m_prompter, [] { return true; }));
        QCOMPARE(apiConfig().containerUrl, QStringLiteral("stale"));
    }
};

YQ_REGISTER_TEST(TestAppKeyConfig)
#include "tst_appkey.moc"
