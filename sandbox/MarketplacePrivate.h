#pragma once

// Inner state of the local marketplace, shared by the server plumbing
// (Marketplace.cpp) and the REST gateway (Gateway.cpp).

#include "Marketplace.h"

#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>

namespace yq::sandbox {

struct Session {
    QString nick;
    bool canChangePrices = false;
};

// What the server does with one parsed request.
struct Outcome {
    bool stall = false; // hold the connection open, answer nothing
    QByteArray bytes; // what is written before the connection closes (a cut answer is shorter than its Content-Length)
    bool reset = false; // end with a reset, not an orderly close: every client sees the cut
};

struct Marketplace::Private {
    explicit Private(Marketplace *owner)
        : q(owner)
    {
    }

    Marketplace *q;
    QTcpServer server;
    QList<QPointer<QTcpSocket>> connections;
    QHash<QString, QString> applications; // key → secret
    std::map<QString, Shop> shops;        // references stay valid while shops are added
    QHash<QString, Session> sessions;
    struct PendingFault {
        Fault fault;
        QString method;
        int remaining;
    };
    QList<PendingFault> faults;
    QList<ReceivedRequest> received;
    QHash<QString, PageAnswer> pages;
    QHash<QString, PageHandler> handlers;
    QHash<QString, QString> quotas;
    bool timestampCheck = true;
    void accept();
    void readFrom(QTcpSocket *socket);
    Outcome handle(ReceivedRequest request);
    PageAnswer route(const ReceivedRequest &request);
    bool takeFault(const QString &apiMethod, bool isApiRequest, Fault *fault);

    // Gateway.cpp: the REST gateway over decoded form fields.
    PageAnswer gateway(const QList<QPair<QString, QString>> &params);
};

// Gateway.cpp: the marketplace's error answer, and the one an injected error fault gives.
PageAnswer errorAnswer(int code, const QString &msg, const QString &subCode = QString(),
                       const QString &subMsg = QString());
PageAnswer faultAnswer(Fault fault);

// Marketplace.cpp: name + value of the signed parameters, sorted by name (no secret).
QByteArray signedText(const QList<QPair<QString, QString>> &params);

} // namespace yq::sandbox
