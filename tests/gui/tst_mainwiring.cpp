// The main window put together with the features it starts: the API
// configuration at creation, the account box and the quota panel on the first
// tick, the chain host behind both progress panels.

#include "ShellFixture.h"
#include "TestMain.h"

#include "accounts/AccountBox.h"
#include "accounts/AppKeyConfig.h"
#include "accounts/Accounts.h"
#include "api/ApiConfig.h"
#include "api/CallChain.h"
#include "widgets/ProgressPanel.h"
#include "Marketplace.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTest>

using namespace yq;
using namespace yq::test;

// Runs the main window against a real test database and, where quota matters, a sandbox
// marketplace acting as the relay. Each test fills its own ShellFixture with accounts and
// parameters first, then calls show(), because the API configuration is expected right after
// creation while the account box and quota panel fill later, on a tick. The later tests act on the
// finished window by a pick, a command or a button. The tests share the one object behind
// apiConfig(), so cleanup() puts it back between them.
class TestMainWiring : public QObject
{
    Q_OBJECT

    static void addAccount(ShellFixture &shell, const QString &name)
    {
        AccountEditor editor(*shell.db, shell.prompter);
        editor.beginNew();
        QCOMPARE(editor.save(name, QStringLiteral("pw-") + name, QString()), AccountEditor::Field::None);
    }

    static void useRelay(ShellFixture &shell, const QString &address)
    {
        // The stored record is read first and only two fields are changed, so its other values are
        // written back as they were.
        AppKeyRecord record = ReadAppKeyRecord(*shell.db);
        record.relayOn = true;
        record.relayAddress = address;
        SaveAppKeyRecord(*shell.db, record);
    }

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also after a failed one, so
    // no account or relay setting reaches the next.
    void cleanup() { apiConfig() = ApiConfig(); }

    void startLoadsAccountsAndQuotaFromTheRelay()
    {
        sandbox::Marketplace market;
        QVERIFY(market.start());
        // Only the second account has a quota here, so 9876 in the panel shows that the request
        // named that account.
        market.setQuota(QStringLiteral("店铺B"), QStringLiteral("9876"));

        ShellFixture shell;
        addAccount(shell, QStringLiteral("店铺A"));
        addAccount(shell, QStringLiteral("店铺B"));
        // The stored account is the second one, so a box that merely showed its first entry would
        // fail.
        SetParameter(*shell.db, nm::SelectedAccount, QStringLiteral("店铺B"));
        useRelay(shell, market.relayAddress());

        MainWindow &window = shell.show();
        QCOMPARE(apiConfig().apiUrl,
                 QStringLiteral("http://") + market.relayAddress() + QStringLiteral("/openapi/getdata.aspx"));

        QComboBox *users = window.accountBox();
        // The entries arrive on a tick, hence the wait; the checks after it do not wait, so
        // selection and configuration must be set together with the entries.
        QTRY_COMPARE(users->count(), 2);
        QCOMPARE(users->currentText(), QStringLiteral("店铺B"));
        QCOMPARE(apiConfig().accountName, QStringLiteral("店铺B"));
        // %E5%BA%97%E9%93%BA is 店铺 in percent-encoded UTF-8, followed by a plain B. What comes
        // after the version key is left open.
        QVERIFY(apiConfig().relaySuffix.startsWith(QStringLiteral("&codeid=%E5%BA%97%E9%93%BAB&qzversion=")));
        QTRY_COMPARE(window.flowPanel()->text(), QStringLiteral("当月淘宝API剩余流量:9876"));
        QVERIFY(window.flowPanel()->isVisibleTo(&window));
    }

    void quotaPanelHiddenWithoutAccount()
    {
        ShellFixture shell;
        SetParameter(*shell.db, nm::LastSourceDownload, QStringLiteral("2026/12/18 10:00:00"));
        MainWindow &window = shell.show();
        // The same tick that loads the accounts shows the source time stamp.
        QTRY_COMPARE(window.sourceUpdateLabel()->text(), QStringLiteral("更新时间:2026/12/18 10:00:00"));
        // The time stamp above proves that the tick has run, so an empty box means no accounts
        // rather than not loaded yet.
        QCOMPARE(window.accountBox()->count(), 0);
        QVERIFY(!window.flowPanel()->isVisibleTo(&window));
    }

    void pickingAnAccountKeepsItAndRefreshesTheQuota()
    {
        sandbox::Marketplace market;
        QVERIFY(market.start());
        market.setQuota(QStringLiteral("a2"), QStringLiteral("12"));

        ShellFixture shell;
        addAccount(shell, QStringLiteral("a1"));
        addAccount(shell, QStringLiteral("a2"));
        useRelay(shell, market.relayAddress());
        MainWindow &window = shell.show();
        QComboBox *users = window.accountBox();
        QTRY_COMPARE(users->count(), 2);

        users->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt keeps for choices by the user, so
        // the test emits it by hand.
        Q_EMIT users->activated(1);
        QCOMPARE(GetParameter(*shell.db, nm::SelectedAccount), QStringLiteral("a2"));
        QCOMPARE(apiConfig().accountName, QStringLiteral("a2"));
        QVERIFY(!apiConfig().relaySuffix.contains(QStringLiteral("&t=data")));
        // No wait here, unlike at startup: the pick has to finish its quota request before the
        // signal returns.
        QCOMPARE(window.flowPanel()->text(), QStringLiteral("当月淘宝API剩余流量:12"));
    }

    void configurationCommandsDoNothingWhileAChainRuns_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::newRow("account menu") << "actAccountAdmin"
                                      << "frmAccountAdmin";
        QTest::newRow("account button") << "_AccountAdmin"
                                        << "frmAccountAdmin";
        QTest::newRow("key menu") << "actAppKey"
                                  << "frmAppKey";
    }

    void configurationCommandsDoNothingWhileAChainRuns()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        ShellFixture shell;
        MainWindow &main = shell.show();
        // The visible panel alone stands for a running chain; no chain is started here.
        main.progressPanel2()->showPanel();
        QAction *action = main.command(command);
        // Without this check a wrong command name would crash on trigger() instead of failing the
        // row.
        QVERIFY(action);
        action->trigger();
        // findChild() searches all descendants by object name, so a dialog owned by the main
        // window would be found.
        QVERIFY(!main.findChild<QWidget *>(window));
        QVERIFY(shell.prompter.shown().isEmpty());
    }

    void cancelButtonGoesThroughTheChainHost()
    {
        ShellFixture shell;
        MainWindow &window = shell.show();
        window.progressPanel1()->showPanel();
        QVERIFY(window.isProgressShowing());
        shell.control<QAbstractButton>(QStringLiteral("_Cancel1"))->click();
        // click() delivers its signal at once, so both the raised flag and the hidden panel can be
        // checked without waiting.
        QVERIFY(window.chainHost().cancelFlag());
        QVERIFY(!window.isProgressShowing());
    }
};

YQ_REGISTER_TEST(TestMainWiring)
#include "tst_mainwiring.moc"
