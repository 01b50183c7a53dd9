#pragma once

// The maker's update pages on the local marketplace: the version page
// "/Yunque/versioninfo.asp" (plain text), the executable "/Yunque/Yunque.exe"
// and its detached Ed25519 signature "/Yunque/Yunque.exe.sig" (64 bytes).
// Nothing is published until publish() is called: the three paths answer 404.
//
// The maker's signing key is made at random for each marketplace and kept in
// memory only; point the updater's update/public_key at publicKeyHex().
//
//     auto &pages = yq::sandbox::UpdaterPages::of(marketplace);
//     pages.publish("1.0.0.2", executableBytes);
//     pages.setSignature(QByteArray(64, 'x'));   // a forged signature

#include <QByteArray>
#include <QObject>
#include <QString>

namespace yq::sandbox {

class Marketplace;

class UpdaterPages : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kVersionPath = "/Yunque/versioninfo.asp";
    static constexpr const char *kExecutablePath = "/Yunque/Yunque.exe";
    static constexpr const char *kSignaturePath = "/Yunque/Yunque.exe.sig";

    // Registers the pages with the marketplace, which owns the object.
    explicit UpdaterPages(Marketplace &marketplace);
    static UpdaterPages &of(Marketplace &marketplace);

    QByteArray publicKey() const { return m_publicKey; } // 32 bytes
    QString publicKeyHex() const { return QString::fromLatin1(m_publicKey.toHex()); }
    // A signature of the data with the maker's key (64 bytes).
    QByteArray sign(const QByteArray &data) const;

    // The version page's text, sent exactly as given; the executable, signed.
    void publish(const QByteArray &versionText, const QByteArray &executable);
    void setVersionText(const QByteArray &text) { m_version = text; m_hasVersion = true; }
    void setSignature(const QByteArray &signature) { m_signature = signature; m_hasSignature = true; }
    void removeSignature() { m_hasSignature = false; }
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
