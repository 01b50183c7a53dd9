#pragma once

// The maker's update pages on the local marketplace: the version page
// "/Yunque/versioninfo.asp" (plain text), the executable "/Yunque/Yunque.exe"
// and its detached Ed25519 signature "/Yunque/Yunque.exe.sig" (64 bytes).
// Nothing is published until publish() is called: the three paths answer 404.
//
// The maker's signing key is made at random for each marketplace and kept in
// memory only, unless useTestKey() switches to the fixed test key pair that
// yunque-sandbox signs with (its public key is in the printed settings);
// point the updater's update/public_key at publicKeyHex().
//
//     auto &pages = yq::sandbox::UpdaterPages::of(marketplace);
//     pages.publish("1.0.0.2", executableBytes);
//     pages.setSignature(QByteArray(64, 'x'));   // a forged signature
//     pages.useTestKey();
//     pages.publishBuild(yunqueBytes);           // the same build, one number higher

#include <QByteArray>
#include <QObject>
#include <QString>

namespace yq::sandbox {

class Marketplace;

class UpdaterPages : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kVersionPath = "/Yunque/versioninfo.asp";
    static constexpr const char *kExecutablePath = "/Yunque/Yunque.exe";
    static constexpr const char *kSignaturePath = "/Yunque/Yunque.exe.sig";

    // THE TEST KEY: its private half is published with the sandbox's source,
    // so anybody can sign with it. It exists only so that an updater pointed at
    // the local marketplace can be seen installing; a real installation never
    // carries this public key.
    static constexpr const char *kTestPublicKeyHex = "0bb7fd45d5e5840cbfcc4553c75fea9eabf03da8b825a2c83536972d9a62f591";

    // Registers the pages with the marketplace, which owns the object.
    explicit UpdaterPages(Marketplace &marketplace);
    static UpdaterPages &of(Marketplace &marketplace);

    // Signs from now on with the test key pair above.
    void useTestKey();
    QByteArray publicKey() const { return m_publicKey; } // 32 bytes
    QString publicKeyHex() const { return QString::fromLatin1(m_publicKey.toHex()); }
    // A signature of the data with the maker's key (64 bytes).
    QByteArray sign(const QByteArray &data) const;

    // The version page's text, sent exactly as given; the executable, signed.
    void publish(const QByteArray &versionText, const QByteArray &executable);
    void setVersionText(const QByteArray &text)
    {
        m_version = text;
        m_hasVersion = true;
    }
    void setSignature(const QByteArray &signature)
    {
        m_signature = signature;
        m_hasSignature = true;
    }
    void removeSignature() { m_hasSignature = false; }

    // Yunque's version note ("major.minor.release.build", an ELF note owned by
    // "Yunque" of type 1) read from an executable: "0" when it has none; and
    // a copy of the executable whose note says `version` instead: empty when
    // it has none or the version is not four numbers.
    static QString versionOf(const QByteArray &executable);
    static QByteArray withVersion(const QByteArray &executable, const QString &version);
    // Publishes a copy of a Yunque executable as a newer build: its version
    // note says `version`, or by default its own version with the last number
    // one higher; signed. Returns the published version, empty (and nothing
    // published) when the executable carries no version note.
    QString publishBuild(const QByteArray &executable, const QString &version = QString());
    void removeExecutable() { m_hasExecutable = false; }

private:
    QByteArray m_privateKey;
    QByteArray m_publicKey;
    QByteArray m_version;
    QByteArray m_executable;
    QByteArray m_signature;
    bool m_hasVersion = false;
    bool m_hasExecutable = false;
    bool m_hasSignature = false;
};

} // namespace yq::sandbox
