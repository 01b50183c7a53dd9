/*
 * Checks that passwords survive enciphering and deciphering, and that the bytes are those of
 * separate DES blocks under a key made from two settings and the member name. Each slot runs in a
 * data folder of its own, whose settings file holds the two key parts. Slots that need known bytes
 * override the parts through Settings; the others let the cipher generate them on first use.
 * Reading a stored text back takes the same parts and the same name.
 */
#include "accounts/PasswordCipher.h"
#include "store/TextHelpers.h"

#include <QSettings>
#include <QTest>

#include "TempDataDir.h"
#include "TestMain.h"

using namespace yq;

class TestPasswordCipher : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::TempDataDir> m_dir;

private Q_SLOTS:
    void init() { m_dir = std::make_unique<test::TempDataDir>(); }
    void cleanup()
    {
        // Overrides sit in the one shared Settings object and would otherwise reach the next slot.
        Settings::instance().clearOverrides();
        m_dir.reset();
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("member");
        // The expected size is the UTF-8 length rounded up to whole 8-byte blocks: 5 bytes give 8
        // and 12 give 16, while exactly 8 stay 8 with no extra padding block.
        QTest::addColumn<int>("cipherBytes");
        QTest::newRow("ascii") << "pass1"
                               << "myshop" << 8;
        QTest::newRow("chinese") << "密码测试"
                                 << "小店:客服" << 16; // 12 UTF-8 bytes
        QTest::newRow("8 bytes") << "12345678"
                                 << "shop" << 8;
        QTest::newRow("16 bytes") << "abcdefgh12345678"
                                  << "shop" << 16;
        QTest::newRow("empty name") << "x'y z"
                                    << "" << 8;
    }

    void roundTrip()
    {
        QFETCH(QString, password);
        QFETCH(QString, member);
        QFETCH(int, cipherBytes);
        const QString stored = EncipherPassword(password, member);
        // Decoded before measuring, since the stored text is longer than its bytes: two bytes
        // already take three characters.
        QCOMPARE(DecodeText6(stored).size(), cipherBytes);
        QVERIFY(!stored.contains(password));
        QCOMPARE(DecipherPassword(stored, member), password);
    }

    // Blocks enciphered on their own with standard DES, as another DES
    // implementation computes them (key "ABCD1234", zero fill).
    void matchesStandardDesPerBlock()
    {
        Settings::instance().overrideValue(kPasswordKeyPart1, QStringLiteral("ABCD1234"));
        Settings::instance().overrideValue(kPasswordKeyPart2, QStringLiteral("zzzzzzzz"));
        // Eleven bytes make two blocks, the second being abc and five zeros. Part 1 fills the key
        // alone, so neither part 2 nor the name affects the result.
        QCOMPARE(DecodeText6(EncipherPassword(QStringLiteral("12345678abc"), QStringLiteral("shop"))).toHex(),
                 QByteArray("199f0e9ad81567bc9e5fc837177a5572"));
    }

    // The key is part 1, the encoded name and part 2 joined, then cut to eight bytes: K1k1, OM8
    // and L2l2 give K1k1OM8L. A first part of eight or more characters leaves no room for the
    // name.
    void keyTakesFirstEightBytes_data()
    {
        QTest::addColumn<QString>("part1");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QByteArray>("key");
        // EncodeText6("ab") = "OM8", EncodeText6("") = "".
        QTest::newRow("name fills") << "K1k1"
                                    << "ab" << QByteArray("K1k1OM8L");
        QTest::newRow("empty name") << "K1k1"
                                    << "" << QByteArray("K1k1L2l2");
        QTest::newRow("long part 1") << "123456789"
                                     << "ab" << QByteArray("12345678");
    }

    void keyTakesFirstEightBytes()
    {
        QFETCH(QString, part1);
        QFETCH(QString, member);
        QFETCH(QByteArray, key);
        Settings::instance().overrideValue(kPasswordKeyPart1, part1);
        Settings::instance().overrideValue(kPasswordKeyPart2, QStringLiteral("L2l2"));
        QCOMPARE(EncodeText6("ab"), QStringLiteral("OM8"));
        QCOMPARE(PasswordKeyBytes(member), key);
    }

    void zeroFillsShortKey()
    {
        Settings::instance().overrideValue(kPasswordKeyPart1, QStringLiteral("K"));
        Settings::instance().overrideValue(kPasswordKeyPart2, QStringLiteral("2"));
        // The explicit length keeps the six zeros, which would otherwise end the literal after K2.
        QCOMPARE(PasswordKeyBytes(QString()), QByteArray("K2\0\0\0\0\0\0", 8));
    }

    // Zeros fill up the last block and are dropped again on deciphering, so a password that itself
    // ends in a null char could not be restored.
    void refusesTrailingNullChar()
    {
        try {
            EncipherPassword(QStringLiteral("abc") + QChar(0), QStringLiteral("shop"));
            QFAIL("accepted");
        } catch (const PasswordCipherError &e) {
            QCOMPARE(e.text(), QStringLiteral("Error: the last char is NULL char."));
        }
    }

    // Only the first key bytes reach DES, so the names differ at their start.
    void namesGiveDifferentCiphertexts()
    {
        const QString a = EncipherPassword(QStringLiteral("same-pass"), QStringLiteral("alpha"));
        const QString b = EncipherPassword(QStringLiteral("same-pass"), QStringLiteral("bravo"));
        const QString c = EncipherPassword(QStringLiteral("same-pass"), QStringLiteral("小店"));
        QVERIFY(a != b);
        QVERIFY(a != c);
        QVERIFY(DecipherPassword(a, QStringLiteral("bravo")) != QStringLiteral("same-pass"));
    }

    void keyPartsGeneratedOnceAndKeptInSettingsFile()
    {
        // This first use generates the parts and writes them; the separate QSettings object then
        // reads what is really on disk.
        const QString stored = EncipherPassword(QStringLiteral("pw-1"), QStringLiteral("shop"));
        QSettings ini(Settings::instance().filePath(), QSettings::IniFormat);
        const QString part1 = ini.value(QStringLiteral("accounts/key_part1")).toString();
        const QString part2 = ini.value(QStringLiteral("accounts/key_part2")).toString();
        QVERIFY(!part1.isEmpty());
        // Eight characters of part 2 fill the key however short part 1 and the name are.
        QVERIFY(part2.size() >= 8);
        QVERIFY(
            !(QFile::permissions(Settings::instance().filePath()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));

        // The next start reads the same parts back.
        Settings::instance().load(m_dir->path());
        QCOMPARE(DecipherPassword(stored, QStringLiteral("shop")), QStringLiteral("pw-1"));
        QCOMPARE(PasswordKeyPart1(), part1);
        QCOMPARE(PasswordKeyPart2(), part2);

        // Another data folder gets parts of its own.
        test::TempDataDir other;
        // Settings follow the newly made folder, so the old text now meets a different key.
        QVERIFY(PasswordKeyPart2() != part2);
        QVERIFY(DecipherPassword(stored, QStringLiteral("shop")) != QStringLiteral("pw-1"));
    }
};

YQ_REGISTER_TEST(TestPasswordCipher)
#include "tst_passwordcipher.moc"
