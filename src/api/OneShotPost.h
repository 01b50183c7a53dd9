#pragma once

// One HTTP/1.1 POST on a connection of its own ("Connection: close"), sent
// exactly once. Qt's HTTP layer resends a request by itself when the
// connection closes before the first byte of the answer — right for reading
// calls, wrong for a call that adds to a value, which the marketplace may
// already have carried out. This sender never repeats anything: every cut,
// time-out or close ends in failed().
//
// The transfer time-out counts from the last progress, as
// QNetworkRequest::setTransferTimeout does. https goes through QSslSocket.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpSocket;
class QTimer;

namespace yq {

class OneShotPost : public QObject
{
    Q_OBJECT
public:
    struct Headers {
        QByteArray contentType;
        QByteArray userAgent;
        QByteArray referer; // left out when empty
    };

    explicit OneShotPost(QObject *parent = nullptr);
    ~OneShotPost() override;

    // Starts the POST; false (and nothing sent) for a URL it cannot carry.
    bool start(const QUrl &url, const Headers &headers, const QByteArray &body, int timeoutMs);
    // Drops the connection without a signal.
    void abort();

Q_SIGNALS:
    // The whole answer arrived: its status and its (de-chunked) body.
    void finished(int status, const QByteArray &body);
    // The answer did not arrive whole.
    void failed();

private:
    void onConnected();
    void onReadyRead();
    void onClosed();
    void onTimeout();
    void touch(); // progress: the time-out starts again
    void fail();
    bool parseHead();    // false: wait for more bytes
    bool bodyComplete(); // the body is all there (de-chunks into m_body)
    void succeed();

    QTcpSocket *m_socket = nullptr;
    QTimer *m_timer;
    QByteArray m_request;
    QByteArray m_buffer;
    QByteArray m_body;
    int m_timeoutMs = 0;
    int m_status = 0;
    qint64 m_contentLength = -1;
    bool m_chunked = false;
    bool m_headParsed = false;
    bool m_ended = false;
};

} // namespace yq
