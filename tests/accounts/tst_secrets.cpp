// Where passwords and the application secret live: the desktop's secret
// store (a real secret service, started for the test program by
// support/with-secret-service.sh), the data file where none answers, and
// what a data folder moved away from its yunque.ini or its secret store says.

#include "accounts/AppKeyConfig.h"
#include "accounts/AppKeyDialog.h"
#include "accounts/Accounts.h"
#include "accounts/PasswordCipher.h"
#include "accounts/SecretStore.h"
#include "api/ApiConfig.h"
#include "store/AppPaths.h"
#include "ScriptedPrompter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "AccountsFixture.h"
#include "TestMain.h"

using namespace yq;

namespace {

// Stands in the database column in place of a password or secret that went into the secret store.
const QString kMark = QString::fromLatin1(kSecretStoreMark);
const QString kFallback = QString::fromUtf8(kSecretStoreFallbackMessage);

// Adds an account the way the window does, through the editor. The result is true only if the
// editor objected to no field.
bool Save(Database &db, Prompter &prompter, const QString &name, const QString &password)
{
    AccountEditor editor(db, prompter);
    editor.beginNew();
    return editor.save(name, password, QString()) == AccountEditor::Field::None;
}

// Gives an empty row when the name is absent, so a test that expects a password to be unreadable
// must also check that the row was found.
AccountRow RowNamed(Database &db, const QString &name)
{
    for (const AccountRow &row : ListAccounts(db))
        if (row.userName == name)
            return row;
    return {};
}

// Reads the store directly, past the account code. A missing entry and a store that does not
// answer both give nullopt, so a nullopt check means something only where the store is known to
// run.
std::optional<QString> StoreEntry(const QString &key)
{
    QString value;
    if (secretStore().read(SecretServiceName(), key, &value) != SecretStore::Status::Ok)
        return std::nullopt;
    return value;
}

// Every byte of every file in the folder.
QByteArray FolderBytes(const QString &dir)
{
    // Files that cannot be opened are left out silently, so a search that finds nothing proves
    // something only together with a check that the result is not empty.
    QByteArray all;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

// The data folder copied to another place, which gets a yunque.ini of its
// own (new key parts on first use); settings and paths follow the copy.
struct MovedFolder {
    QTemporaryDir dir;
    // Declared after dir and therefore destroyed before it, so the database is closed by the time
    // its folder is removed.
    std::unique_ptr<Database> db;

    // Takes the database away from the fixture it copies: from.db is null afterwards, and tests
    // must go on with the db of the copy.
    explicit MovedFolder(test::AccountsFixture &from)
    {
        // Closed before copying, so that no file is copied while the database still has it open.
        from.db.reset();
        // Every file but the settings.
        const QDir source(from.dir.path());
        // Takes the top level only; subfolders and hidden files stay behind.
        for (const QString &name : source.entryList(QDir::Files))
            if (name != QLatin1String("yunque.ini"))
                QFile::copy(source.filePath(name), dir.filePath(name));
        // Paths and settings are shared by the whole program, and both must point to the copy
        // before its database is opened and passwords are read. Nothing here points them back.
        AppPaths::setDataDir(dir.path());
        Settings::instance().load(dir.path());
        db = Database::open(dir.filePath(QStringLiteral("TBData.db")));
    }
};

} // namespace

// Runs against a live secret service. The tests save through the same editor and record functions
// as the windows do, then compare three views: the raw database column, the entry in the store and
// the value read back. Each test starts with a fresh fixture and an empty prompter, so texts()
// lists just what that test caused.
class TestSecretStore : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::AccountsFixture> m_fx;
    ScriptedPrompter m_prompter;

    // Valid only while the fixture's database is open, so not after m_fx->db.reset() or once a
    // MovedFolder has been made.
    Database &db() { return *m_fx->db; }

private Q_SLOTS:
    void initTestCase()
    {
        // Fails instead of skipping, so a run without the wrapper script cannot pass unnoticed.
        // After a failure here QTest runs none of the test functions.
        QVERIFY2(qgetenv("YQ_SECRET_SERVICE") == "1",
                 "no secret service: run the program through tests/support/with-secret-service.sh, as ctest does");
    }
    void init()
    {
        m_fx = std::make_unique<test::AccountsFixture>();
        m_prompter.clear();
    }
    void cleanup() { m_fx.reset(); }

    void addedPasswordIsNowhereInTheDataFolder()
    {
        QVERIFY(Save(db(), m_prompter, QStringLiteral("shop-a"), QStringLiteral("pass-123")));
        // No message, because the fallback warning belongs to saves that could not use the store.
        QVERIFY(m_prompter.shown().isEmpty());
        const AccountRow row = RowNamed(db(), QStringLiteral("shop-a"));
        QCOMPARE(row.password, kMark);
        QCOMPARE(StoreEntry(AccountSecretKey(QStringLiteral("shop-a"))),
                 std::optional<QString>(QStringLiteral("pass-123")));
        QCOMPARE(ReadAccountPassword(row.password, row.userName), std::optional<QString>(QStringLiteral("pass-123")));

        // Closed first, so the files are searched in their final state.
        m_fx->db.reset();
        const QByteArray files = FolderBytes(m_fx->dir.path());
        // Without this check an empty folder would pass the three searches below.
        QVERIFY(!files.isEmpty());
        QVERIFY(!files.contains("pass-123"));
        QVERIFY(!files.contains(QStringLiteral("pass-123").toUtf8().toBase64()));
        // Enciphering the same password for the same name again gives the same text, so this
        // search would find the cipher form even behind a prefix.
        QVERIFY(!files.contains(EncipherPassword(QStringLiteral("pass-123"), QStringLiteral("shop-a")).toLatin1()));
        // The folder's own files alone give nothing back.
        Settings::instance().overrideValue(kUseSystemSecretStore, QStringLiteral("0"));
        // The row holds just the mark, so with the store turned off there is nothing left to
        // decipher.
        QCOMPARE(ReadAccountPassword(row.password, row.userName), std::nullopt);
    }

    void storeFollowsRenamesEditsAndDeletes()
    {
        QVERIFY(Save(db(), m_prompter, QStringLiteral("A"), QStringLiteral("pw-a")));
        QVERIFY(Save(db(), m_prompter, QStringLiteral("B"), QStringLiteral("pw-b")));

        AccountEditor editor(db(), m_prompter);
        editor.beginModify(RowNamed(db(), QStringLiteral("A")));
        // The placeholder stands for an unchanged password. The editor has to carry the old value
        // over to the entry of the new name and then drop the old entry.
        QCOMPARE(editor.save(QStringLiteral("A2"), QLatin1String(kPasswordPlaceholder), QString()),
                 AccountEditor::Field::None);
        QCOMPARE(StoreEntry(AccountSecretKey(QStringLiteral("A"))), std::nullopt);
        QCOMPARE(StoreEntry(AccountSecretKey(QStringLiteral("A2"))), std::optional<QString>(QStringLiteral("pw-a")));

        editor.beginModify(RowNamed(db(), QStringLiteral("B")));
        // Here the name stays and the password changes, so the existing entry is overwritten.
        QCOMPARE(editor.save(QStringLiteral("B"), QStringLiteral("pw-b2"), QString()), AccountEditor::Field::None);
        QCOMPARE(StoreEntry(AccountSecretKey(QStringLiteral("B"))), std::optional<QString>(QStringLiteral("pw-b2")));

        // The answer has to be queued before DeleteAccounts asks its question.
        m_prompter.answerYes();
        QVERIFY(DeleteAccounts(db(), m_prompter, ListAccounts(db())));
        QCOMPARE(StoreEntry(AccountSecretKey(QStringLiteral("A2"))), std::nullopt);
        QCOMPARE(StoreEntry(AccountSecretKey(QStringLiteral("B"))), std::nullopt);
        // One question covers both rows, and the rename and the edit before it showed nothing.
        QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("是否要删除选中的 2 个项?")});
    }

    // A database written by an older build keeps working; its password moves
    // into the store at the next save.
    void olderCipherMovesIntoTheStoreWhenSaved()
    {
        // Written with plain SQL, because the editor would put the mark in the column. The older
        // form is the bare cipher text without any mark in front.
        db().prepare(QStringLiteral("insert into _Account (UserName, Password, remark) values (?1, ?2, '')"))
            .bindAll(QStringLiteral("old"), EncipherPassword(QStringLiteral("old-pw"), QStringLiteral("old")))
            .exec();
        AccountRow row = RowNamed(db(), QStringLiteral("old"));
        QCOMPARE(ReadAccountPassword(row.password, row.userName), std::optional<QString>(QStringLiteral("old-pw")));

        AccountEditor editor(db(), m_prompter);
        editor.beginModify(row);
        // Only the remark is new. Saving still reads the password through the old cipher and
        // writes it to the store.
        QCOMPARE(editor.save(QStringLiteral("old"), QLatin1String(kPasswordPlaceholder), QStringLiteral("r")),
                 AccountEditor::Field::None);
        row = RowNamed(db(), QStringLiteral("old"));
        QCOMPARE(row.password, kMark);
        QCOMPARE(StoreEntry(AccountSecretKey(QStringLiteral("old"))), std::optional<QString>(QStringLiteral("old-pw")));
        QVERIFY(m_prompter.shown().isEmpty());
    }

    // The three forms a row can have: the mark with the password in the store, a marked cipher
    // with a check value, and the bare cipher.
    void movedFolderSaysThePasswordCannotBeRead_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("secret store") << "store";
        QTest::newRow("data file") << "file";
        QTest::newRow("older build") << "older";
    }
    void movedFolderSaysThePasswordCannotBeRead()
    {
        QFETCH(QString, form);
        // A name with a colon and characters beyond ASCII has to pass through the key, the cipher
        // and the message unchanged.
        const QString name = QStringLiteral("店铺:客服");
        if (form == QLatin1String("older")) {
            db().prepare(QStringLiteral("insert into _Account (UserName, Password, remark) values (?1, ?2, '')"))
                .bindAll(name, EncipherPassword(QStringLiteral("pass-123"), name))
                .exec();
        } else {
            // Must be set before saving, since that is when the editor chooses between the store
            // and the data file.
            if (form == QLatin1String("file"))
                Settings::instance().overrideValue(kUseSystemSecretStore, QStringLiteral("0"));
            QVERIFY(Save(db(), m_prompter, name, QStringLiteral("pass-123")));
        }
        // Readable before the move, so the failure below comes from the move alone.
        QCOMPARE(ReadAccountPassword(RowNamed(db(), name).password, name),
                 std::optional<QString>(QStringLiteral("pass-123")));

        MovedFolder moved(*m_fx);
        const AccountRow row = RowNamed(*moved.db, name);
        // Proves that the row came along; RowNamed would give an empty password for a lost one.
        QVERIFY(!row.password.isEmpty());
        // In the store form the old folder's entry still exists, as nothing here deleted it, yet
        // the copied row must not reach it.
        QCOMPARE(ReadAccountPassword(row.password, name), std::nullopt);

        // Keeping the placeholder of a password that cannot be read saves nothing.
        m_prompter.clear();
        AccountEditor editor(*moved.db, m_prompter);
        editor.beginModify(row);
        // The editor reports the password field, so the window can send the user there.
        QCOMPARE(editor.save(name, QLatin1String(kPasswordPlaceholder), QStringLiteral("r")),
                 AccountEditor::Field::Password);
        QCOMPARE(m_prompter.texts(),
                 QStringList{QStringLiteral("帐号 店铺:客服 的密码无法读取,请在帐号管理中重新输入")});
        QCOMPARE(m_prompter.shown().first().kind, Prompter::Kind::Warning);
        // The unreadable text stays as it was. With its old yunque.ini or store it could still be
        // read.
        QCOMPARE(RowNamed(*moved.db, name).password, row.password);
        // Typed again, it is readable here.
        QCOMPARE(editor.save(name, QStringLiteral("pass-456"), QString()), AccountEditor::Field::None);
        QCOMPARE(ReadAccountPassword(RowNamed(*moved.db, name).password, name),
                 std::optional<QString>(QStringLiteral("pass-456")));
    }

    void appSecretInTheStoreAndInAMovedFolder()
    {
        AppKeyRecord record = ReadAppKeyRecord(db());
        record.ownKey = true;
        record.appKey = QStringLiteral("12345678");
        record.appSecret = QStringLiteral("own-secret-0123");
        SaveAppKeyRecord(db(), record);
        // Read with plain SQL, since ReadAppKeyRecord would already have replaced the mark with
        // the secret.
        QCOMPARE(db().scalar(QStringLiteral("select AppSecret from _AppKey")).toString(), kMark);
        QCOMPARE(ReadAppKeyRecord(db()).appSecret, QStringLiteral("own-secret-0123"));
        QVERIFY(!ReadAppKeyRecord(db()).secretUnreadable);

        MovedFolder moved(*m_fx);
        // The flag tells a secret that cannot be read from one that was never entered; both come
        // back without text.
        QVERIFY(ReadAppKeyRecord(*moved.db).secretUnreadable);
        const QString message = QStringLiteral("App Secret 无法读取,请在配置淘宝授权证书中重新输入");
        // Fills the shared apiConfig(). The secret stays empty there, so the mark itself is never
        // used as a secret.
        LoadApiConfig(*moved.db, &m_prompter);
        QCOMPARE(m_prompter.texts(), QStringList{message});
        QVERIFY(apiConfig().appSecret.isEmpty());

        // Cleared so that the dialog's own message is counted alone.
        m_prompter.clear();
        AppKeyDialog dialog(*moved.db, m_prompter);
        dialog.load();
        QCOMPARE(m_prompter.texts(), QStringList{message});
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("_AppSecret"))->text(), QString());
        // apiConfig() outlives the test, so it is put back to its defaults for the tests that
        // follow.
        apiConfig() = ApiConfig();
    }
};

// Run by the CTest entry test_accounts_no_secret_service, with a session bus
// address that leads nowhere.
class TestSecretFallback : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::AccountsFixture> m_fx;
    ScriptedPrompter m_prompter;

    Database &db() { return *m_fx->db; }

private Q_SLOTS:
    void initTestCase()
    {
        // The reverse of the check in TestSecretStore: with a live service the fallback would not
        // happen, so the whole class is skipped.
        if (qgetenv("YQ_SECRET_SERVICE") == "1")
            QSKIP("runs as test_accounts_no_secret_service");
    }
    void init()
    {
        m_fx = std::make_unique<test::AccountsFixture>();
        m_prompter.clear();
    }
    void cleanup() { m_fx.reset(); }

    void passwordsGoIntoTheDataFileAndTheWindowSaysSoOnce()
    {
        AccountEditor editor(db(), m_prompter);
        for (const char *name : {"shop-a", "shop-b"}) {
            editor.beginNew();
            QCOMPARE(editor.save(QString::fromLatin1(name), QStringLiteral("pass-123"), QString()),
                     AccountEditor::Field::None);
        }
        // Two saves fell back to the data file, but the list holds a single warning.
        QCOMPARE(m_prompter.texts(), QStringList{kFallback});
        QCOMPARE(m_prompter.shown().first().kind, Prompter::Kind::Warning);
        QCOMPARE(m_prompter.shown().first().title, QStringLiteral("提示"));
        for (const AccountRow &row : ListAccounts(db())) {
            // The mark in front tells this form, which carries a check value, from the bare cipher
            // of an older build.
            QVERIFY2(row.password.startsWith(QLatin1String(kCheckedCipherMark)), qPrintable(row.password));
            QCOMPARE(ReadAccountPassword(row.password, row.userName),
                     std::optional<QString>(QStringLiteral("pass-123")));
        }

        // Moved with another yunque.ini, the check value tells.
        MovedFolder moved(*m_fx);
        // The other key parts decipher to something else. The check value exposes that, so the
        // caller gets nullopt and not a wrong password.
        const AccountRow row = RowNamed(*moved.db, QStringLiteral("shop-a"));
        QCOMPARE(ReadAccountPassword(row.password, row.userName), std::nullopt);
    }

    void appSecretGoesIntoTheDataFile()
    {
        AppKeyRecord record = ReadAppKeyRecord(db());
        record.ownKey = true;
        record.appKey = QStringLiteral("12345678");
        record.appSecret = QStringLiteral("own-secret");
        SaveAppKeyRecord(db(), record);
        // The raw column is checked first, then the way back through ReadAppKeyRecord.
        QVERIFY(db().scalar(QStringLiteral("select AppSecret from _AppKey"))
                    .toString()
                    .startsWith(QLatin1String(kCheckedCipherMark)));
        QCOMPARE(ReadAppKeyRecord(db()).appSecret, QStringLiteral("own-secret"));
    }
};

// Both classes sit in one program, and YQ_SECRET_SERVICE decides which of them can run its tests.
YQ_REGISTER_TEST(TestSecretStore)
YQ_REGISTER_TEST(TestSecretFallback)
#include "tst_secrets.moc"
