/*
 * Runs AccountBox against a real database and a bare QComboBox, and looks at the combo's current
 * entry, the kept-account parameter and the global apiConfig() together. Loading goes from the
 * _Account table and the parameter into the combo and the config; picking an entry goes from the
 * combo back to the parameter and the config. The account window is modal, so the tests that open
 * it first queue a zero timer, which acts and closes the window from inside its event loop. init()
 * rebuilds database, combo and config before each test.
 */
#include "accounts/AccountBox.h"
#include "accounts/AccountForms.h"
#include "accounts/PasswordCipher.h"
#include "api/ApiConfig.h"
#include "api/Signing.h"
#include "store/Version.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "ScriptedPrompter.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "AccountsFixture.h"
#include "TestMain.h"

using namespace yq;

class TestAccountBox : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::AccountsFixture> m_fx;
    std::unique_ptr<QComboBox> m_combo;
    ScriptedPrompter m_prompter;

    // Usable only between init() and cleanup(), while m_fx is set.
    Database &db() { return *m_fx->db; }

    // The SQL trims the name because init() stores one with spaces round it, while callers pass
    // the trimmed form. Returns the text still enciphered, or a null string if no row matches.
    QString storedPassword(const QString &name)
    {
        auto st = db().prepare(QStringLiteral("select Password from _Account where trim(UserName) = ?1"));
        st.bind(1, name);
        return st.step() ? st.text(0) : QString();
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<test::AccountsFixture>();
        m_combo = std::make_unique<QComboBox>();
        // The config is global, so without this the account left by one test would still be set in
        // the next.
        apiConfig() = ApiConfig();
        auto ins = db().prepare(QStringLiteral("insert into _Account (UserName, Password) values (?1, ?2)"));
        // The tests expect these at combo indexes 0, 1 and 2. The first must be listed without its
        // spaces, and the apostrophe in the second must pass through the queries unchanged.
        for (const QString &name : {QStringLiteral(" 小店 "), QStringLiteral("O'Neil:客服"), QStringLiteral("shop3")}) {
            // The trimmed name goes into the cipher, because the password is later read with the
            // name as the config holds it.
            ins.bindAll(name, EncipherPassword(QStringLiteral("pw"), name.trimmed())).exec();
            ins.reset();
        }
    }
    void cleanup()
    {
        m_combo.reset();
        m_fx.reset();
    }

    void listSelectsKeptAccount_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("simpleSku");
        QTest::addColumn<int>("index");
        QTest::newRow("kept, alias mode") << "O'Neil:客服" << false << 1;
        QTest::newRow("kept, simple sku") << "小店" << true << 0;
        // Index -1 means no selection; name and password in the config must then be empty, even
        // though the parameter still says "gone".
        QTest::newRow("missing account") << "gone" << false << -1;
        QTest::newRow("nothing kept") << "" << true << -1;
    }

    void listSelectsKeptAccount()
    {
        QFETCH(QString, kept);
        QFETCH(bool, simpleSku);
        QFETCH(int, index);
        // Must be stored before the box is loaded, since GetUserList() takes the selection from
        // this parameter.
        SetParameter(db(), nm::SelectedAccount, kept);
        AccountBox box(m_combo.get(), db(), m_prompter);
        box.GetUserList(simpleSku);

        QCOMPARE(m_combo->count(), 3);
        QCOMPARE(m_combo->itemText(0), QStringLiteral("小店"));
        QCOMPARE(m_combo->currentIndex(), index);
        const ApiConfig &config = apiConfig();
        const QString name = index >= 0 ? kept : QString();
        QCOMPARE(config.accountName, name);
        // The config carries the password as stored, still enciphered; the next check deciphers it
        // with the account name.
        QCOMPARE(config.accountPassword, index >= 0 ? storedPassword(kept) : QString());
        if (index >= 0)
            QCOMPARE(DecipherPassword(config.accountPassword, config.accountName), QStringLiteral("pw"));
        // The marker depends on the mode alone: for "gone" with simpleSku false the name is empty,
        // yet the suffix still ends in "&t=data".
        QCOMPARE(config.relaySuffix, BuildRelaySuffix(name, FileVersionText(), !simpleSku));
        QCOMPARE(config.relaySuffix.endsWith(QStringLiteral("&t=data")), !simpleSku);
    }

    void pickingAnAccountKeepsItAndDropsDataMarker()
    {
        AccountBox box(m_combo.get(), db(), m_prompter);
        box.GetUserList(false);
        QVERIFY(apiConfig().relaySuffix.endsWith(QStringLiteral("&t=data")));
        QSignalSpy changed(&box, &AccountBox::accountChanged);

        m_combo->setCurrentIndex(2);
        // QComboBox emits activated() only for a choice made by the user, so setCurrentIndex()
        // does not count as picking and the signal is sent by hand.
        Q_EMIT m_combo->activated(2);

        QCOMPARE(changed.count(), 1);
        QCOMPARE(GetParameter(db(), nm::SelectedAccount), QStringLiteral("shop3"));
        QCOMPARE(apiConfig().accountName, QStringLiteral("shop3"));
        QCOMPARE(apiConfig().accountPassword, storedPassword(QStringLiteral("shop3")));
        QVERIFY(apiConfig().relaySuffix.startsWith(QStringLiteral("&codeid=shop3&qzversion=")));
        QVERIFY(!apiConfig().relaySuffix.contains(QStringLiteral("&t=data")));

        // Survives a restart through parameter 3.
        QComboBox again;
        // This box and combo share only the database and the global config with the first pair, so
        // the selection has to come from the stored parameter.
        AccountBox next(&again, db(), m_prompter);
        next.GetUserList(false);
        QCOMPARE(again.currentText(), QStringLiteral("shop3"));
    }

    void adminCommandWaitsForProgressPanels()
    {
        ScriptedPrompter prompter;
        QWidget owner;
        AccountBox box(m_combo.get(), db(), m_prompter);
        // The first predicate answers true, so the command returns false before it creates the
        // window or fills the combo.
        QVERIFY(!AccountAdminClick(
            &owner, db(), prompter, box, [] { return true; }, [] { return false; }));
        QVERIFY(!owner.findChild<frmAccountAdmin *>());
        QCOMPARE(m_combo->count(), 0);

        // Closing the window reloads the box.
        QTimer::singleShot(0, this, [] {
            if (auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                window->reject();
        });
        QVERIFY(AccountAdminClick(
            &owner, db(), prompter, box, [] { return false; }, [] { return false; }));
        QCOMPARE(m_combo->count(), 3);
        // The owner keeps the closed window as its child; the second run below must show this one
        // again instead of adding another.
        auto *kept = owner.findChild<frmAccountAdmin *>();
        QVERIFY(kept);
        QTimer::singleShot(0, this, [] {
            if (auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                window->reject();
        });
        // Empty functions are accepted in place of both predicates and do not block the command.
        AccountAdminClick(&owner, db(), prompter, box, {}, {});
        QCOMPARE(owner.findChildren<frmAccountAdmin *>().size(), 1);
    }

    // The account added in the window is picked, so the first "登录" uses it.
    void accountJustAddedIsPicked_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<int>("changes");
        QTest::newRow("none added") << QStringList{} << "shop3" << 0;
        QTest::newRow("one added") << QStringList{QStringLiteral("我的小店")} << "我的小店" << 1;
        // Two new accounts leave no single one to pick, so "shop3" stays selected and
        // accountChanged is not emitted.
        QTest::newRow("two added") << QStringList{QStringLiteral("店A"), QStringLiteral("店B")} << "shop3" << 0;
    }
    void accountJustAddedIsPicked()
    {
        QFETCH(QStringList, added);
        QFETCH(QString, picked);
        QFETCH(int, changes);
        SetParameter(db(), nm::SelectedAccount, QStringLiteral("shop3"));
        ScriptedPrompter prompter;
        QWidget owner;
        AccountBox box(m_combo.get(), db(), m_prompter);
        box.GetUserList(false);
        QSignalSpy changed(&box, &AccountBox::accountChanged);
        QTimer::singleShot(0, this, [&] {
            // The rows are inserted while the window is open, so they were not there when the
            // command started. They go straight into the table, without the window's own add
            // dialog.
            auto ins = db().prepare(QStringLiteral("insert into _Account (UserName, Password) values (?1, ?2)"));
            for (const QString &name : added) {
                ins.bindAll(name, EncipherPassword(QStringLiteral("pw"), name)).exec();
                ins.reset();
            }
            if (auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                window->reject();
        });
        QVERIFY(AccountAdminClick(&owner, db(), prompter, box, {}, {}));
        QCOMPARE(m_combo->count(), 3 + added.size());
        QCOMPARE(m_combo->currentText(), picked);
        QCOMPARE(GetParameter(db(), nm::SelectedAccount), picked);
        QCOMPARE(apiConfig().accountName, picked);
        QCOMPARE(apiConfig().accountPassword, storedPassword(picked));
        QCOMPARE(changed.count(), changes);
    }
};

YQ_REGISTER_TEST(TestAccountBox)
#include "tst_accountbox.moc"
