/*
 * Runs a loopback HTTP/1.1 server on the Qt event loop and answers one request per connection.
 * accept() hooks a new socket up to readFrom(), which collects bytes until the request is
 * complete; handle() then logs it, applies a queued fault if one matches, and gets the answer from
 * route(), which httpAnswer() turns into bytes. Applications, sessions, shops, pages, quotas and
 * faults are kept in the private object: the public setters fill it and request handling reads it,
 * so a test sets things up before its client sends. The free functions near the top decode form
 * text and compute the md5 signature.
 */
#include "MarketplacePrivate.h"

#include "AuthPages.h"
#include "UpdaterPages.h"
#include "ShopPages.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QUrl>

#include <algorithm>

namespace yq::sandbox {

namespace {

// Checked only while the blank line that ends the headers has not arrived; after that the wait is
// governed by Content-Length.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
// Fields that belong to the relay itself. route() strips them before calling gateway(), since
// signedText() would count them like any other parameter.
const char *const kRelayFields[] = {"codeid", "qzversion", "t"};

// Page handlers may return any status, so codes not listed get a neutral phrase; the number is
// what a client acts on.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Content-Length is taken from the body as passed in, even for HEAD, where the body is left out. A
// fault that shortens the body before this call therefore sends consistent headers, while one that
// cuts the returned bytes leaves the headers promising more than arrives.
QByteArray httpAnswer(const PageAnswer &a, bool headOnly)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reasonPhrase(a.status) + "\r\n";
    out += "Server: yunque-sandbox\r\n";
    if (!a.contentType.isEmpty())
        out += "Content-Type: " + a.contentType + "\r\n";
    for (const auto &h : a.headers)
        out += h.first + ": " + h.second + "\r\n";
    out += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
    // One request per connection: a client never reuses a connection that a
    // fault is about to kill, so what it sees is exactly the injected fault.
    out += "Connection: close\r\n\r\n";
    if (!headOnly)
        out += a.body;
    return out;
}

// GB18030 is a superset of GBK, so it suits pages declared as gbk. The encoder may be absent from
// a Qt build; the text then goes out as UTF-8, which is the same for ASCII.
QByteArray gbk(const QString &text)
{
    QStringEncoder enc("GB18030");
    if (!enc.isValid())
        return text.toUtf8();
    return enc.encode(text);
}

QString percentDecode(QByteArray bytes)
{
    // Must come before the percent decoding: "a%2Bb+c" gives "a+b c", whereas the other order
    // would turn the escaped plus into a space too.
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

} // namespace

// --- small value types ------------------------------------------------------

QString ReceivedRequest::param(const QString &name) const
{
    // The first of several equal names wins. Query fields are stored ahead of body fields, so on a
    // POST the query's value hides the form's. An absent and an empty parameter look alike here;
    // hasParam() tells them apart.
    for (const auto &p : params)
        if (p.first == name)
            return p.second;
    return {};
}

bool ReceivedRequest::hasParam(const QString &name) const
{
    return std::any_of(params.begin(), params.end(), [&](const auto &p) { return p.first == name; });
}

QByteArray ReceivedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// The pointer leads into the skus list, so appending or removing SKUs can invalidate it.
Sku *Item::sku(const QString &skuId)
{
    for (auto &s : skus)
        if (s.skuId == skuId)
            return &s;
    return nullptr;
}

// Compares the whole text, so the same pairs in another order do not match:
// "1627207:28341;20509:28383" is not found as "20509:28383;1627207:28341".
Sku *Item::skuByProperties(const QString &properties)
{
    for (auto &s : skus)
        if (s.properties == properties)
            return &s;
    return nullptr;
}

void Item::recount()
{
    // Without SKUs, num is the item's own stock, and summing an empty list would wipe it to 0.
    // With SKUs of 3 and 4, num becomes 7 whatever it was before.
    if (skus.isEmpty())
        return;
    num = 0;
    for (const auto &s : skus)
        num += s.quantity;
}

Item &Shop::addItem(const QString &numIid, const QString &title, const QString &price, int num, const QString &outerId)
{
    // Creates the entry or reuses the one with this id. Adding an id again overwrites the fields
    // set below but keeps its SKUs, approve status and other fields.
    Item &it = items[numIid];
    it.numIid = numIid;
    it.title = title;
    it.nick = nick;
    it.price = price;
    it.num = num;
    it.outerId = outerId;
    return it;
}

Item *Shop::item(const QString &numIid)
{
    auto it = items.find(numIid);
    return it == items.end() ? nullptr : &it.value();
}

// Builds the text between the two secrets of signMd5(). Names are compared as UTF-8 bytes, so
// upper case sorts before lower case, and the stable sort keeps repeated names in their given
// order. For example v=2.0, method=x, sign=Q and an empty t give "methodxv2.0".
QByteArray signedText(const QList<QPair<QString, QString>> &params)
{
    QList<QPair<QByteArray, QByteArray>> sorted;
    for (const auto &p : params)
        if (p.first != QLatin1String("sign") && !p.first.isEmpty() && !p.second.isEmpty())
            sorted.append({p.first.toUtf8(), p.second.toUtf8()});
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QByteArray text;
    for (const auto &p : sorted)
        text += p.first + p.second;
    return text;
}

QString signMd5(const QList<QPair<QString, QString>> &params, const QString &secret)
{
    const QByteArray text = secret.toUtf8() + signedText(params) + secret.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper());
}

QList<QPair<QString, QString>> decodeForm(const QByteArray &form)
{
    // Splitting happens before decoding, so an escaped "&" or "=" stays inside its name or value.
    // "a=1&&b&c=x=y" gives a="1", b="" and c="x=y": empty pieces are dropped, and only the first
    // "=" separates.
    QList<QPair<QString, QString>> out;
    for (const QByteArray &piece : form.split('&')) {
        if (piece.isEmpty())
            continue;
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0)
            out.append({percentDecode(piece), QString()});
        else
            out.append({percentDecode(piece.left(eq)), percentDecode(piece.mid(eq + 1))});
    }
    return out;
}

// --- Marketplace ------------------------------------------------------------

Marketplace::Marketplace(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this))
{
    d->applications.insert(QString::fromLatin1(kSampleAppKey), QString::fromLatin1(kSampleAppSecret));
    d->applications.insert(QString::fromLatin1(kSecondAppKey), QString::fromLatin1(kSecondAppSecret));
    // Connected once here rather than in start(), so stopping and starting again does not accept
    // each connection twice.
    connect(&d->server, &QTcpServer::newConnection, this, [this] { d->accept(); });
    new AuthPages(*this);    // the login and authorization pages
    new UpdaterPages(*this); // the version page and the signed executable
    new ShopPages(*this);    // a shop's search result pages
}

Marketplace::~Marketplace()
{
    // Done while d still exists, because aborting a socket emits signals whose handlers use it.
    stop();
}

bool Marketplace::start(quint16 port)
{
    // An already running server keeps its port, even when another one is asked for.
    if (d->server.isListening())
        return true;
    return d->server.listen(QHostAddress::LocalHost, port);
}

void Marketplace::stop()
{
    // Closing the server only ends listening; accepted sockets, including stalled ones, have to be
    // aborted one by one. The abort merely schedules their deletion, so the list does not change
    // during the loop. Shops, sessions and queued faults survive for a later start().
    d->server.close();
    for (const auto &s : std::as_const(d->connections))
        if (s)
            s->abort();
    d->connections.clear();
}

quint16 Marketplace::port() const
{
    // This is 0 while the server is not listening, so the addresses built from it below are usable
    // only after a successful start().
    return d->server.serverPort();
}
QString Marketplace::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}
QString Marketplace::gatewayUrl() const
{
    return baseUrl() + QStringLiteral("/router/rest");
}
QString Marketplace::relayUrl() const
{
    return baseUrl() + QStringLiteral("/openapi/getdata.aspx");
}
QString Marketplace::relayAddress() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void Marketplace::addApplication(const QString &key, const QString &secret)
{
    d->applications.insert(key, secret);
}

Shop &Marketplace::shop(const QString &nick)
{
    // An unknown nick gets a new empty shop, not an error; hasShop() asks without creating one.
    // The nick is set here because addItem() copies it into the items.
    auto it = d->shops.find(nick);
    if (it == d->shops.end()) {
        it = d->shops.emplace(nick, Shop()).first;
        it->second.nick = nick;
    }
    return it->second;
}

bool Marketplace::hasShop(const QString &nick) const
{
    return d->shops.count(nick) != 0;
}

QString Marketplace::issueSession(const QString &nick, const QStringList &scopes)
{
    // Shaped like the marketplace's keys: "61" and 40 more hexadecimal digits.
    QByteArray seed(32, Qt::Uninitialized);
    // fillRange() counts 32-bit words, not bytes: 32 bytes are 8 words.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(seed.data()), seed.size() / 4);
    const QString key =
        QStringLiteral("61") + QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex());
    addSession(key, nick, scopes);
    return key;
}

void Marketplace::addSession(const QString &key, const QString &nick, const QStringList &scopes)
{
    // Flattens both ways of giving scopes, so {"item,usergrade"} and {"item", "usergrade"} end up
    // the same. The session's flag is set only when both are present; "item" alone leaves it
    // false.
    QStringList all;
    for (const QString &s : scopes)
        for (const QString &part : s.split(QLatin1Char(','), Qt::SkipEmptyParts))
            all << part.trimmed();
    // Called for its side effect: the shop exists as soon as a session refers to it.
    shop(nick);
    d->sessions.insert(key,
                       Session{nick, all.contains(QLatin1String("item")) && all.contains(QLatin1String("usergrade"))});
}

void Marketplace::revokeSession(const QString &key)
{
    d->sessions.remove(key);
}

void Marketplace::injectFault(Fault fault, const QString &method, int count)
{
    // A count of zero or less must not be queued, because takeFault() hands out an entry before it
    // looks at the remaining count, so it would still strike once.
    if (count > 0)
        d->faults.append({fault, method, count});
}

void Marketplace::clearFaults()
{
    d->faults.clear();
}

QList<ReceivedRequest> Marketplace::received() const
{
    return d->received;
}
void Marketplace::clearReceived()
{
    d->received.clear();
}

void Marketplace::setPage(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    // The status stays 200 and the body is sent byte for byte, so the caller encodes it to match
    // contentType. A page set here also replaces a built-in one of the same path, since route()
    // looks here first.
    PageAnswer a;
    a.body = body;
    a.contentType = contentType;
    d->pages.insert(path, a);
}

void Marketplace::setPageHandler(const QString &path, PageHandler handler)
{
    // Handlers for the gateway and relay paths are not reached, as route() tests those two first.
    d->handlers.insert(path, std::move(handler));
}

void Marketplace::setQuota(const QString &codeid, const QString &text)
{
    d->quotas.insert(codeid, text);
}

void Marketplace::setTimestampCheck(bool on)
{
    d->timestampCheck = on;
}

// --- server plumbing --------------------------------------------------------

void Marketplace::Private::accept()
{
    // One signal can stand for several waiting connections, hence the loop.
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        connections.append(socket);
        QObject::connect(socket, &QTcpSocket::readyRead, q, [this, socket] { readFrom(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The QPointer is already null when destroyed is emitted, so sweeping out null entries
        // removes the right one.
        QObject::connect(socket, &QObject::destroyed, q,
                         [this] { connections.removeIf([](const QPointer<QTcpSocket> &p) { return p.isNull(); }); });
    }
}

void Marketplace::Private::readFrom(QTcpSocket *socket)
{
    if (socket->property("yq_done").toBool()) {
        socket->readAll(); // one request per connection; anything after it is ignored
        return;
    }
    // A request may arrive in any number of pieces. Whatever is incomplete is kept on the socket
    // and parsed again from the start when more comes in.
    QByteArray buffer = socket->property("yq_buffer").toByteArray() + socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (buffer.size() > kMaxHeaderBytes)
            socket->abort();
        else
            socket->setProperty("yq_buffer", buffer);
        return;
    }
    // Splitting at the line feed leaves a carriage return on each line, which the trimmed() calls
    // remove.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    ReceivedRequest r;
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    if (start.size() < 2) {
        socket->abort();
        return;
    }
    r.method = QString::fromLatin1(start[0]);
    // Without a Content-Length header, or with one that is not a number, the body counts as empty.
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        r.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        if (r.headers.last().first.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = r.headers.last().second.toLongLong();
    }
    // The 4 is the blank-line separator: with headerEnd at 100 and a Content-Length of 20, the
    // request is complete at 124 bytes.
    if (buffer.size() < headerEnd + 4 + contentLength) {
        socket->setProperty("yq_buffer", buffer);
        return;
    }
    // Marked as done before handle() runs, so that a slot or page handler that spins the event
    // loop cannot get the same request answered twice.
    socket->setProperty("yq_buffer", QVariant());
    socket->setProperty("yq_done", true);
    r.body = buffer.mid(headerEnd + 4, contentLength);

    const QByteArray target = start[1];
    const qsizetype qm = target.indexOf('?');
    // The target is split at the first "?" before decoding, so an escaped one stays in the path.
    // Unlike in form text, a "+" here remains a plus.
    r.path = QString::fromUtf8(QByteArray::fromPercentEncoding(qm < 0 ? target : target.left(qm)));
    if (qm >= 0) {
        r.query = QString::fromLatin1(target.mid(qm + 1));
        r.params = decodeForm(target.mid(qm + 1));
    }
    if (r.method == QLatin1String("POST"))
        r.params += decodeForm(r.body);

    const Outcome out = handle(r);
    if (out.stall)
        return; // held open until the client gives up or the marketplace stops
    socket->write(out.bytes);
    // flush() hands the bytes to the system first, because abort() discards what is still in the
    // socket's write buffer and the client would miss the partial answer.
    if (out.reset) {
        socket->flush();
        socket->abort();
        return;
    }
    socket->disconnectFromHost(); // flushes first
}

// Takes the oldest fault that fits and leaves the ones it passes over in the queue. A fault with a
// method fits only API requests for that method; one without fits everything. With "a" twice and
// then an unnamed fault queued, a request for "b" uses up the unnamed one, and "a" still has both.
// *fault is written only when true is returned.
bool Marketplace::Private::takeFault(const QString &apiMethod, bool isApiRequest, Fault *fault)
{
    for (qsizetype i = 0; i < faults.size(); ++i) {
        PendingFault &f = faults[i];
        if (!f.method.isEmpty() && (!isApiRequest || f.method != apiMethod))
            continue;
        *fault = f.fault;
        // The fault is copied out beforehand because f dangles once its entry is removed.
        if (--f.remaining <= 0)
            faults.removeAt(i);
        return true;
    }
    return false;
}

Outcome Marketplace::Private::handle(ReceivedRequest r)
{
    // Logged before any fault is applied, so received() also shows requests that were refused or
    // stalled. A directly connected slot runs before the fault lookup and can still inject one for
    // this very request.
    received.append(r);
    Q_EMIT q->requestReceived(r);

    const bool isApi = r.path == QLatin1String("/router/rest") || r.path == QLatin1String("/openapi/getdata.aspx");
    const bool headOnly = r.method == QLatin1String("HEAD");
    Fault fault;
    const bool faulty = takeFault(isApi ? r.param(QStringLiteral("method")) : QString(), isApi, &fault);
    if (faulty) {
        // Faults that replace the call return from this switch, before route() could change a
        // shop. The others fall through and spoil the finished answer in the second switch. A new
        // fault needs a case in one of the two, or the client gets the normal answer.
        switch (fault) {
        case Fault::Refuse: {
            // Headers promising a body that never comes: a close before the first
            // byte would make the client's HTTP library resend the request by itself.
            PageAnswer a;
            a.contentType = "text/html";
            a.body = QByteArray(64, ' ');
            // Always built with its body, so the announced length is 64; the cut after the blank
            // line then sends none of it.
            const QByteArray full = httpAnswer(a, false);
            return Outcome{false, full.left(full.indexOf("\r\n\r\n") + 4)};
        }
        case Fault::Stall: return Outcome{true, {}};
        case Fault::Http500: {
            PageAnswer a;
            a.status = 500;
            a.contentType = "text/html; charset=utf-8";
            a.body = "<html><body><h1>500 Internal Server Error</h1></body></html>";
            return Outcome{false, httpAnswer(a, headOnly)};
        }
        case Fault::HtmlPage: {
            // What a captive portal or a proxy's sign-in shows, with a 200.
            PageAnswer a;
            a.contentType = "text/html; charset=utf-8";
            a.body = "<!DOCTYPE html><html><head><title>Sign in</title></head><body>"
                     "<form action=\"/login\" method=\"post\"><input name=\"user\"></form></body></html>";
            return Outcome{false, httpAnswer(a, headOnly)};
        }
        case Fault::Limited:
        case Fault::IspError:
        case Fault::BusinessError:
        case Fault::InsufficientPermissions: return Outcome{false, httpAnswer(faultAnswer(fault), headOnly)};
        default: break; // the answer is produced, then spoiled below
        }
    }

    PageAnswer a = route(r);
    if (!faulty)
        return Outcome{false, httpAnswer(a, headOnly)};
    switch (fault) {
    // Shortened before httpAnswer(), so a 100-byte body goes out as a complete 50-byte one, and
    // the damage shows only when the XML is parsed.
    case Fault::TruncatedXml: a.body.truncate(a.body.size() / 2); return Outcome{false, httpAnswer(a, headOnly)};
    case Fault::MalformedXml: {
        // The closing tag of the root loses its name and a stray "<" opens nothing.
        const qsizetype last = a.body.lastIndexOf("</");
        // "<a><b/></a>" becomes "<a><b/><</>&". A body without a closing tag is kept whole and
        // gets the same tail.
        a.body = (last < 0 ? a.body : a.body.left(last)) + "<</>&";
        return Outcome{false, httpAnswer(a, headOnly)};
    }
    // With no bytes to write, readFrom() goes straight to closing the connection, although route()
    // has already carried out the call.
    case Fault::ApplyThenDrop: return Outcome{false, {}};
    case Fault::CutInSku: {
        qsizetype count = 0;
        for (qsizetype at = a.body.indexOf("<sku>"); at >= 0; at = a.body.indexOf("<sku>", at + 1))
            ++count;
        // The fallback for an answer without any <sku>; the loop below then does not run and at
        // stays -1.
        qsizetype cut = a.body.size() / 2;
        qsizetype at = -1;
        // Steps to the middle element: with 3 of them it runs twice and stops at the second, with
        // 1 it runs once. Starting from -1 makes the first search begin at 0.
        for (qsizetype i = 0; i <= count / 2 && count > 0; ++i)
            at = a.body.indexOf("<sku>", at + 1);
        if (at >= 0) {
            const qsizetype end = a.body.indexOf("</sku>", at);
            // Halfway between the opening and closing tag: 200 and 260 give a cut at 230, inside
            // the element.
            cut = at + (end - at) / 2;
        }
        a.body.truncate(cut);
        return Outcome{false, httpAnswer(a, headOnly)};
    }
    case Fault::MisnestedXml: {
        // The first closing tag inside the answer names another element.
        const qsizetype first = a.body.indexOf("</");
        if (first >= 0)
            a.body.insert(first + 2, "x");
        return Outcome{false, httpAnswer(a, headOnly)};
    }
    case Fault::ResetMidAnswer: {
        // Cut after the headers are built, unlike the truncation above: a 100-byte body is
        // announced in full, 50 bytes are sent, and the reset flag makes readFrom() abort. For
        // HEAD there is no body to halve, so all the headers go out.
        const QByteArray full = httpAnswer(a, headOnly);
        const qsizetype headerLength = full.indexOf("\r\n\r\n") + 4;
        return Outcome{false, full.left(headerLength + (full.size() - headerLength) / 2), true};
    }
    default: return Outcome{false, httpAnswer(a, headOnly)};
    }
}

PageAnswer Marketplace::Private::route(const ReceivedRequest &r)
{
    // The order of these tests is the precedence: gateway and relay, then handlers, then fixed
    // pages, then the built-in pages, then 404.
    if (r.path == QLatin1String("/router/rest"))
        return gateway(r.params);
    if (r.path == QLatin1String("/openapi/getdata.aspx")) {
        // Works on a copy, so the request itself keeps the relay's fields.
        QList<QPair<QString, QString>> params = r.params;
        params.removeIf([](const QPair<QString, QString> &p) {
            return std::any_of(std::begin(kRelayFields), std::end(kRelayFields),
                               [&](const char *f) { return p.first == QLatin1String(f); });
        });
        return gateway(params);
    }
    if (const auto h = handlers.constFind(r.path); h != handlers.constEnd())
        return (*h)(r);
    if (const auto p = pages.constFind(r.path); p != pages.constEnd())
        return *p;
    PageAnswer a;
    if (r.path == QLatin1String("/YunquePDR/getflow.asp")) {
        // An account without a quota set gets a 200 with an empty body, not a 404.
        a.body = gbk(quotas.value(r.param(QStringLiteral("codeid"))));
        return a;
    }
    if (r.path == QLatin1String("/remoteip.htm")) {
        // Carries the port in use, so a client that takes the relay's address from this page comes
        // back to this server.
        a.body = "<html><head><title>remoteip</title></head><body><remoteip>" + q->relayAddress().toLatin1()
                 + "</remoteip></body></html>";
        return a;
    }
    if (r.path == QLatin1String("/YQTIPS.asp")) {
        a.body = gbk(QStringLiteral("云鹊本地测试市场已启动,所有店铺均为示例数据.\r\n"
                                    "本地测试市场<BR>不连接真实的淘宝服务器.\r\n"));
        return a;
    }
    a.status = 404;
    a.body = "<html><body><h1>404 Not Found</h1></body></html>";
    return a;
}

} // namespace yq::sandbox
