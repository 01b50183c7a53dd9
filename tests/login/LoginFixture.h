#pragma once

// The main window against the local marketplace, with one shop account whose
// member password the sandbox knows, the built-in key of the sandbox and every
// marketplace host pointed at it.

#include "AuthPages.h"
#include "Marketplace.h"
#include "TempDataDir.h"

#include "accounts/AppKeyConfig.h"
#include "accounts/Accounts.h"
#include "accounts/LoginFlow.h"
#include "accounts/LoginPages.h"
#include "api/ApiConfig.h"
#include "app/MainWindow.h"
#include "widgets/ProgressPanel.h"
#include "app/ShellSettings.h"
#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Schema.h"
#include "ScriptedPrompter.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>

#include <memory>

namespace yq::test {

// WebEngine's first start is slow on a small machine.
inline constexpr int kPageTimeoutMs = 30000;

// Waits as the QTRY_ macros do. (QTest::qWaitFor sleeps between short event
// runs, which slows the browser engine's own tasks on this thread badly.)
template<typename Predicate> bool waitUntil(Predicate done, int timeoutMs = kPageTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

class LoginFixture
{
public:
    static inline const QString kNick = QStringLiteral("测试小店");
    // Quotes, a backslash and script-ish text: typed exactly as stored.
    static inline const QString kPassword = QStringLiteral("pa\"ss'\\w0rd</script>密");

    explicit LoginFixture(bool selectAccount = true, const QString &storedPassword = kPassword)
    {
        market.start();
        market.shop(kNick).password = kPassword;
        market.shop(kNick).addItem(QStringLiteral("600000000001"), QStringLiteral("连衣裙"), QStringLiteral("89.00"),
                                   5);

        pointAtMarket();

        db = Database::open(dir.filePath(QStringLiteral("TBData.db")));
        CreateBaseTables(*db);
        RunMigration(*db);
        AppKeyRecord record = ReadAppKeyRecord(*db);
        record.ownKey = false;
        record.selectKey = 0;
        record.relayOn = false;
        SaveAppKeyRecord(*db, record);

        AccountEditor editor(*db, prompter);
        editor.beginNew();
        editor.save(kNick, storedPassword, QString());
        if (selectAccount)
            SetParameter(*db, nm::SelectedAccount, kNick);
    }
    ~LoginFixture()
    {
        window.reset();
        apiConfig() = ApiConfig();
        Settings::instance().clearOverrides();
    }

    // Every marketplace host at the sandbox, its built-in key (settings of
    // this run; loading a yunque.ini again drops them).
    void pointAtMarket()
    {
        Settings &s = Settings::instance();
        const QString base = market.baseUrl();
        s.overrideValue(kMakerBaseUrl, base);
        s.overrideValue(kTipsDelayMs, QStringLiteral("0"));
        s.overrideValue(kGatewayUrl, market.gatewayUrl());
        s.overrideValue(kContainerPageUrl, base + QStringLiteral("/container"));
        s.overrideValue(kApiContainerUrl, base + QStringLiteral("/container"));
        s.overrideValue(kAuthContainerUrl, base + QStringLiteral("/container"));
        s.overrideValue(kLoginPageUrl, base + QStringLiteral("/member/login.jhtml"));
        s.overrideValue(kOpenPlatformUrl, QStringLiteral("https://open.example.com/"));
        s.overrideValue(kBuiltinKey1, QString::fromLatin1(sandbox::Marketplace::kSampleAppKey));
        s.overrideValue(kBuiltinSecret1, QString::fromLatin1(sandbox::Marketplace::kSampleAppSecret));
    }

    sandbox::AuthPages &auth() { return sandbox::AuthPages::of(market); }

    MainWindow &show()
    {
        window = std::make_unique<MainWindow>(*db, prompter);
        window->show();
        if (!waitUntil([this] { return window->accountBox()->count() > 0; }, 5000))
            qWarning("the account box stayed empty");
        return *window;
    }

    LoginFlow &flow() const { return window->login(); }
    QAction *command(const char *name) const { return window->command(QString::fromLatin1(name)); }
    bool progressShown() const { return window->progressPanel2()->isPanelVisible(); }
    bool panelInFront() const { return window->browserPanel1()->isVisible(); }

    // Clicks an element of the page the visible browser shows.
    void clickInBrowser(const QString &id) const
    {
        flow().browser()->page()->runJavaScript(QStringLiteral("document.getElementById('%1').click()").arg(id));
    }

    QList<sandbox::ReceivedRequest> received(const QString &path, const QString &method = QString()) const
    {
        QList<sandbox::ReceivedRequest> out;
        for (const auto &r : market.received())
            if (r.path == path && (method.isEmpty() || r.method == method))
                out << r;
        return out;
    }

    sandbox::Marketplace market;
    TempDataDir dir;
    std::unique_ptr<Database> db;
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> window;
};

} // namespace yq::test
