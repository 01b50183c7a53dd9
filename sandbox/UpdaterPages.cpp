#include "UpdaterPages.h"

#include "Marketplace.h"

#include <QRandomGenerator>

#include <nettle/eddsa.h>

namespace yq::sandbox {

namespace {

PageAnswer found(const QByteArray &body, const QByteArray &contentType)
{
    PageAnswer a;
    a.contentType = contentType;
    a.body = body;
    return a;
}

PageAnswer notFound()
{
    PageAnswer a;
    a.status = 404;
    a.body = "<html><body><h1>404 Not Found</h1></body></html>";
    return a;
}

const uint8_t *bytes(const QByteArray &b)
{
    return reinterpret_cast<const uint8_t *>(b.constData());
}

} // namespace

UpdaterPages::UpdaterPages(Marketplace &marketplace)
    : QObject(&marketplace)
    , m_privateKey(ED25519_KEY_SIZE, Qt::Uninitialized)
    , m_publicKey(ED25519_KEY_SIZE, Qt::Uninitialized)
{
    setObjectName(QStringLiteral("UpdaterPages"));
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(m_privateKey.data()), ED25519_KEY_SIZE / 4);
    ed25519_sha512_public_key(reinterpret_cast<uint8_t *>(m_publicKey.data()), bytes(m_privateKey));

    marketplace.setPageHandler(QLatin1String(kVersionPath), [this](const ReceivedRequest &) {
        return m_hasVersion ? found(m_version, "text/html") : notFound();
    });
    marketplace.setPageHandler(QLatin1String(kExecutablePath), [this](const ReceivedRequest &) {
        return m_hasExecutable ? found(m_executable, "application/octet-stream") : notFound();
    });
    marketplace.setPageHandler(QLatin1String(kSignaturePath), [this](const ReceivedRequest &) {
        return m_hasSignature ? found(m_signature, "application/octet-stream") : notFound();
    });
}

UpdaterPages &UpdaterPages::of(Marketplace &marketplace)
{
    return *marketplace.findChild<UpdaterPages *>(QStringLiteral("UpdaterPages"), Qt::FindDirectChildrenOnly);
}

QByteArray UpdaterPages::sign(const QByteArray &data) const
{
    QByteArray signature(ED25519_SIGNATURE_SIZE, Qt::Uninitialized);
    ed25519_sha512_sign(bytes(m_publicKey), bytes(m_privateKey), size_t(data.size()), bytes(data),
                        reinterpret_cast<uint8_t *>(signature.data()));
    return signature;
}

void UpdaterPages::publish(const QByteArray &versionText, const QByteArray &executable)
{
    setVersionText(versionText);
    m_executable = executable;
    m_hasExecutable = true;
    setSignature(sign(executable));
}

} // namespace yq::sandbox
