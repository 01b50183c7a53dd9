// The desktop keeps the session of each account's last login for yunque-sync,
// which cannot log in itself, and a logout forgets it.

#include "ShellFixture.h"
#include "TestMain.h"

#include "accounts/LoginFlow.h"
#include "accounts/SecretStore.h"
#include "accounts/SessionKeys.h"
#include "api/ApiConfig.h"

#include <QTest>

using namespace yq;

class SessionKeysTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loginKeepsTheSessionLogoutForgetsIt()
    {
        test::ShellFixture f;
        MainWindow &window = f.show();
        const QString account = QStringLiteral("shop1");
        apiConfig().accountName = account;
        apiConfig().sessionKey = QStringLiteral("6100first");
        Q_EMIT window.login().loggedIn();
        QCOMPARE(SavedSessionKey(*f.db, account), std::optional<QString>(QStringLiteral("6100first")));

        // The short authorization's wider session replaces it for later calls.
        apiConfig().sessionKey = QStringLiteral("6100wider");
        Q_EMIT window.login().shortAuthorized();
        QCOMPARE(SavedSessionKey(*f.db, account), std::optional<QString>(QStringLiteral("6100wider")));

        apiConfig().sessionKey.clear();
        Q_EMIT window.login().loggedOut();
        QCOMPARE(SavedSessionKey(*f.db, account), std::nullopt);
        QString left;
        QVERIFY(secretStore().read(SecretServiceName(), SessionSecretKey(account), &left) != SecretStore::Status::Ok);
        apiConfig() = ApiConfig();
    }
};

YQ_REGISTER_TEST(SessionKeysTest)
#include "tst_sessionkeys.moc"
