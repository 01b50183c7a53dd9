/*
 * Sends one POST over its own socket and collects the answer until its end is known. start()
 * builds the whole request, onConnected() writes it, and onReadyRead() gathers bytes into
 * m_buffer, which parseHead() strips down to the body and bodyComplete() measures. Socket events,
 * the timer and the parser all end in succeed() or fail(), and m_ended lets just the first of them
 * emit. Nothing clears m_ended or the parsed state, so an object serves a single start().
 */
#include "api/OneShotPost.h"

#include <QTcpSocket>
#include <QTimer>
#include <QtNetwork/qtnetworkglobal.h>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

namespace yq {

namespace {

// Limit for a head whose blank line has not arrived: past 65536 buffered bytes parseHead() fails
// instead of waiting on.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;

} // namespace

OneShotPost::OneShotPost(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &OneShotPost::onTimeout);
}

OneShotPost::~OneShotPost()
{
    abort();
}

bool OneShotPost::start(const QUrl &url, const Headers &headers, const QByteArray &body, int timeoutMs)
{
    const QString scheme = url.scheme().toLower();
    const bool tls = scheme == QLatin1String("https");
    if ((!tls && scheme != QLatin1String("http")) || url.host().isEmpty())
        return false;
#if QT_CONFIG(ssl)
    if (tls && !QSslSocket::supportsSsl())
        return false;
#else
    if (tls)
        return false;
#endif
    const int defaultPort = tls ? 443 : 80;
    const int port = url.port(defaultPort);
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl returns an IPv6 host without its brackets, and the Host field needs them to tell
    // address from port: ::1 on http port 8080 becomes [::1]:8080.
    if (host.contains(':'))
        host = '[' + host + ']';
    if (port != defaultPort)
        host += ':' + QByteArray::number(port);

    m_request = "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    m_request += "Content-Type: " + headers.contentType + "\r\n";
    m_request += "User-Agent: " + headers.userAgent + "\r\n";
    if (!headers.referer.isEmpty())
        m_request += "Referer: " + headers.referer + "\r\n";
    m_request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    m_request += "Connection: close\r\n\r\n" + body;

#if QT_CONFIG(ssl)
    if (tls) {
        auto *ssl = new QSslSocket(this);
        m_socket = ssl;
        // The write waits for encrypted rather than connected, so the request is not handed over
        // before the TLS handshake is done.
        connect(ssl, &QSslSocket::encrypted, this, &OneShotPost::onConnected);
        ssl->connectToHostEncrypted(url.host(), quint16(port));
    } else
#endif
    {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, &OneShotPost::onConnected);
        m_socket->connectToHost(url.host(), quint16(port));
    }
    connect(m_socket, &QTcpSocket::readyRead, this, &OneShotPost::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &OneShotPost::onClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The peer closing after a close-delimited body is the normal end.
        if (error == QAbstractSocket::RemoteHostClosedError)
            onClosed();
        else
            fail();
    });
    // Bytes going out count as progress too, so a long upload does not time out while it still
    // moves.
    connect(m_socket, &QTcpSocket::bytesWritten, this, &OneShotPost::touch);
    m_timeoutMs = timeoutMs;
    touch();
    return true;
}

void OneShotPost::abort()
{
    // Ending comes first and the socket is disconnected before it is closed, so closing it cannot
    // re-enter onClosed() or fail(). The socket may be the sender of the signal being handled,
    // hence deleteLater() instead of delete.
    m_ended = true;
    m_timer->stop();
    if (QTcpSocket *socket = m_socket) {
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void OneShotPost::touch()
{
    // A time-out of zero or less leaves the timer off, and the transfer may then wait without
    // limit.
    if (m_timeoutMs > 0 && !m_ended)
        m_timer->start(m_timeoutMs);
}

void OneShotPost::onConnected()
{
    touch();
    m_socket->write(m_request);
}

void OneShotPost::onReadyRead()
{
    if (m_ended || !m_socket)
        return;
    touch();
    m_buffer += m_socket->readAll();
    if (!m_headParsed && !parseHead())
        return;
    if (m_ended)
        return;
    if (bodyComplete())
        succeed();
}

void OneShotPost::onClosed()
{
    if (m_ended)
        return;
    // Bytes can still be unread when the close is reported; they are taken in before the answer is
    // judged.
    if (m_socket)
        m_buffer += m_socket->readAll();
    if (!m_headParsed && !parseHead()) {
        fail();
        return;
    }
    if (m_ended)
        return;
    // Without a length and without chunks the close ends the body.
    if (bodyComplete() || (m_contentLength < 0 && !m_chunked)) {
        if (m_contentLength < 0 && !m_chunked)
            m_body = m_buffer;
        succeed();
        return;
    }
    fail();
}

void OneShotPost::onTimeout()
{
    if (!m_ended)
        fail();
}

void OneShotPost::fail()
{
    if (m_ended)
        return;
    abort();
    Q_EMIT failed();
}

void OneShotPost::succeed()
{
    if (m_ended)
        return;
    // Local copies keep the signal's arguments valid even if a connected slot deletes this object.
    const int status = m_status;
    const QByteArray body = m_body;
    abort();
    Q_EMIT finished(status, body);
}

bool OneShotPost::parseHead()
{
    // Loops because an interim head can be followed by the real one in the same buffer: after "100
    // Continue" is cut off, the search starts again on what remains, and returns false if that is
    // not yet a whole head.
    for (;;) {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > kMaxHeadBytes)
                fail();
            return false;
        }
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
        bool ok = false;
        const int status = statusLine.value(1).toInt(&ok);
        if (!statusLine.value(0).startsWith("HTTP/") || !ok) {
            fail();
            return false;
        }
        // From here m_buffer starts at the first byte after the blank line; bodyComplete() and
        // onClosed() rely on that.
        m_buffer.remove(0, end + 4);
        if (status >= 100 && status < 200)
            continue; // an interim answer; the real one follows
        m_status = status;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                m_contentLength = value.toLongLong();
            else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
                m_chunked = true;
        }
        // Chunked framing overrides a stated length, so the two ways of finding the end never
        // compete.
        if (m_chunked)
            m_contentLength = -1;
        m_headParsed = true;
        return true;
    }
}

bool OneShotPost::bodyComplete()
{
    if (!m_chunked) {
        // With no length (-1) the end cannot be seen from the bytes, and onClosed() decides.
        // Otherwise the body is cut to the length: 5 stated and 8 buffered gives the first 5.
        if (m_contentLength < 0 || m_buffer.size() < m_contentLength)
            return false;
        m_body = m_buffer.left(m_contentLength);
        return true;
    }
    // Decodes from the start of m_buffer on each call and sets m_body only once the last chunk is
    // seen, so a partial answer leaves no trace. For "5;x=1\r\nhello\r\n0\r\n", lineEnd is 5, the
    // size is 5, the data starts at 7 and the next size line at 7 + 5 + 2 = 14, where 0 ends the
    // body.
    QByteArray body;
    qsizetype at = 0;
    for (;;) {
        const qsizetype lineEnd = m_buffer.indexOf("\r\n", at);
        if (lineEnd < 0)
            return false;
        QByteArray sizeText = m_buffer.mid(at, lineEnd - at);
        if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0)
            sizeText.truncate(semi);
        bool ok = false;
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0) {
            fail();
            return false;
        }
        // The zero chunk is enough; trailer fields after it are not waited for.
        if (size == 0) {
            m_body = body;
            return true;
        }
        const qsizetype dataStart = lineEnd + 2;
        if (m_buffer.size() < dataStart + size + 2)
            return false;
        body += m_buffer.mid(dataStart, size);
        at = dataStart + size + 2;
    }
}

} // namespace yq
