/*
 * Serves a small fake forum with log-in, index and portal pages, plain or over TLS, and can spoil
 * its answers on demand. accept gives each connection a buffer and a number; readFrom cuts whole
 * requests out of the buffer, records and announces them, and passes them to answer. There a
 * matching responder writes its own bytes; otherwise pageFor chooses the page, framedResponse
 * wraps it and deliver sends it. The fault setting works in two places: some faults change the
 * page, others the way it is sent.
 */
#include "support/test_forum/test_forum.h"

#include "core/cp1251.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace relquill::test {

namespace {

constexpr int kTwoPartsGapMs = 300;
constexpr int kSlowAnswerMs = 3000;
// Small enough that a longer page needs several chunks.
constexpr qsizetype kChunkBytes = 1000;
// At 3 ms a byte, an answer of 1000 bytes takes about 3 s, so long pages make slow tests.
constexpr int kByteGapMs = 3;
// Large enough to arrive in many pieces, small enough to arrive within the collection window even
// in a sanitizer build on a busy machine.
constexpr qsizetype kHugePadding = qsizetype(4) * 1024 * 1024;

QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

// The value of one parameter of a query or form body, %XX decoded to bytes.
std::optional<QByteArray> parameter(const QByteArray& query, const QByteArray& name) {
    // The first match wins and a piece without "=" is passed over. "sid=" gives an empty value and
    // a missing sid gives nullopt, so callers can tell them apart. A "+" is not turned into a
    // space.
    for (const QByteArray& pair : query.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0 || pair.left(equals) != name)
            continue;
        return QByteArray::fromPercentEncoding(pair.mid(equals + 1));
    }
    return std::nullopt;
}

QByteArray page(const QByteArray& content) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Tarnhall</title></head>\n<body>\n" +
           content + "\n</body></html>\n";
}

} // namespace

// Read when a connection comes in, so a change affects later connections and not those already
// open.
void TlsCapableServer::setTls(const QSslCertificate& certificate, const QSslKey& key) {
    m_certificate = certificate;
    m_key = key;
}

void TlsCapableServer::incomingConnection(qintptr descriptor) {
    if (!isTls()) {
        QTcpServer::incomingConnection(descriptor);
        return;
    }
    auto* socket = new QSslSocket(this);
    // The server still has no claim on the socket when this fails, so it is deleted here.
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Certificate and key must be set before startServerEncryption, which begins the handshake
    // with them. The client is not asked for a certificate of its own.
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    // A client that refuses the certificate ends the handshake; the connection then just closes.
    connect(socket, &QSslSocket::sslErrors, socket, [socket] { socket->abort(); });
    socket->startServerEncryption();
    // Queued before the handshake is over, so accept treats it like a plain socket; readyRead then
    // brings the decrypted bytes.
    addPendingConnection(socket);
}

TestForum::TestForum(QObject* parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &TestForum::accept);
}

TestForum::~TestForum() {
    const auto sockets = m_pending.keys();
    // abort can emit disconnected at once, and its handler edits m_pending and schedules a second
    // deletion, so the link to this object is cut first.
    for (QTcpSocket* socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

// The size is counted in bytes, so the body must already be encoded.
QByteArray TestForum::httpResponse(const QByteArray& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n" + body;
}

QByteArray TestForum::framedResponse(const QByteArray& body) const {
    // Length leaves the switch for the plain answer at the end; the other two framings return
    // their own.
    switch (m_framing) {
    case Framing::Length:
        break;
    case Framing::Chunked: {
        QByteArray response = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\n"
                              "Transfer-Encoding: chunked\r\nConnection: keep-alive\r\n\r\n";
        // Sizes are in hex: a body of 2500 bytes goes out as 3e8, 3e8 and 1f4. The ";piece=1"
        // extension and the trailer after the zero chunk are legal parts that a client has to
        // skip.
        for (qsizetype at = 0; at < body.size(); at += kChunkBytes) {
            const QByteArray chunk = body.mid(at, kChunkBytes);
            response += QByteArray::number(chunk.size(), 16) + ";piece=1\r\n" + chunk + "\r\n";
        }
        return response + "0\r\nX-Trailer: end\r\n\r\n";
    }
    case Framing::Close:
        // With no length given, only the end of the connection marks the end of the body, so
        // answer has to close it.
        return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\nConnection: close\r\n\r\n" +
               body;
    }
    return httpResponse(body);
}

bool TestForum::listen(quint16 port) {
    // Port 0 lets the system choose, and port() then tells which it was.
    return m_server.listen(QHostAddress::LocalHost, port);
}

quint16 TestForum::port() const {
    return m_server.serverPort();
}

void TestForum::setCredentials(const QString& user, const QString& password) {
    m_user = user;
    m_password = password;
}

// The texts go into the portal page as given, without HTML escaping, so a test can put odd forms
// there.
void TestForum::setFigures(const QString& uploaded, const QString& downloaded, const QString& ratio) {
    m_uploaded = uploaded;
    m_downloaded = downloaded;
    m_ratio = ratio;
}

void TestForum::setMessages(int newCount, int unreadCount) {
    m_newMessages = newCount;
    m_unreadMessages = unreadCount;
}

void TestForum::closeConnections() {
    // A copy of the keys, since a socket that disconnects at once is removed from m_pending during
    // the loop.
    const auto sockets = m_pending.keys();
    for (QTcpSocket* socket : sockets)
        socket->disconnectFromHost();
}

void TestForum::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // The entry marks the connection as live: readFrom ignores a socket without one, and
        // closeConnections goes through these keys.
        m_pending.insert(socket, {});
        // Each connection gets a new number, which its requests carry, so a test can see whether
        // two of them shared a connection.
        m_connectionIds.insert(socket, ++m_connectionCount);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Both entries go before the deferred deletion, so nothing finds the socket in the
            // meantime.
            m_pending.remove(socket);
            m_connectionIds.remove(socket);
            socket->deleteLater();
        });
    }
}

void TestForum::readFrom(QTcpSocket* socket) {
    // An upper limit of 1 GiB on the announced body, which keeps the sum of head and body well
    // inside the type's range.
    constexpr qlonglong kMaxBodyBytes = qlonglong(1) << 30;
    if (!m_pending.contains(socket))
        return;
    m_pending[socket] += socket->readAll();
    for (;;) {
        // Looked up again each time: answering may close the connection and drop its buffer.
        const auto pending = m_pending.find(socket);
        if (pending == m_pending.end())
            return;
        QByteArray& buffer = *pending;
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // The head excludes the blank line, hence the 4 added later. A length that is no number
        // counts as 0, and with several Content-Length lines the last one holds.
        const QByteArray head = buffer.left(headEnd);
        qsizetype bodyLength = 0;
        for (const QByteArray& line : head.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            // Never backwards, and never so far that the request's end overflows.
            if (trimmed.toLower().startsWith("content-length:"))
                bodyLength = qBound(0LL, trimmed.mid(15).trimmed().toLongLong(), kMaxBodyBytes);
        }
        const qsizetype total = headEnd + 4 + bodyLength;
        if (buffer.size() < total)
            return;
        Request request;
        request.bytes = buffer.left(total);
        request.body = buffer.mid(headEnd + 4, bodyLength);
        request.connection = m_connectionIds.value(socket);
        const qsizetype lineEnd = head.indexOf("\r\n");
        // A request without headers has no line break in its head, so the whole head is then the
        // request line. Missing words become empty arrays.
        const QList<QByteArray> words = (lineEnd < 0 ? head : head.left(lineEnd)).split(' ');
        request.method = words.value(0);
        request.target = words.value(1);
        // Taken out before the signal and the answer, since either may drop the buffer this
        // reference points to. The bytes left over are the next request.
        buffer.remove(0, total);
        // Recorded before the signal, so a slot already finds the request in the list.
        m_requests.append(request);
        emit requestReceived(request.method + ' ' + request.target);
        answer(socket, request);
    }
}

void TestForum::answer(QTcpSocket* socket, const Request& request) {
    // Keys are prefixes of "METHOD target": "GET /index.php" also fits "GET /index.php?sid=1". A
    // responder's bytes are written as they are, past the framing and the faults.
    for (auto responder = m_responders.cbegin(); responder != m_responders.cend(); ++responder) {
        if ((request.method + ' ' + request.target).startsWith(responder.key())) {
            socket->write(responder.value()(request));
            return;
        }
    }
    // The close after this is left out when a fault is set, because Slow, TwoParts and ByteByByte
    // write later and would find the connection gone.
    deliver(socket, framedResponse(pageFor(request)));
    // Written bytes still go out before the close.
    if (m_framing == Framing::Close && m_fault == Fault::None)
        socket->disconnectFromHost();
}

void TestForum::deliver(QTcpSocket* socket, const QByteArray& response) {
    switch (m_fault) {
    // Nothing is written and the connection stays open, so the client runs into its own time
    // limit.
    case Fault::Silent:
        return;
    case Fault::TwoParts: {
        // The head first, the page 300 ms later, as a server that builds its page slowly does.
        const qsizetype split = response.indexOf("\r\n\r\n") + 4;
        socket->write(response.left(split));
        // Pushes the head out now; otherwise it could leave together with what follows.
        socket->flush();
        const QByteArray rest = response.mid(split);
        // The socket is the timer's context, so the late write is dropped if the socket is deleted
        // first. Slow relies on the same.
        QTimer::singleShot(kTwoPartsGapMs, socket, [socket, rest] { socket->write(rest); });
        return;
    }
    case Fault::Garbage:
        // The length is given because the bytes include zeros, at which a plain string would end.
        socket->write(QByteArray("\x16\x03\x01\xff\x00garbage\r\n\x00\xfe", 16));
        return;
    case Fault::Slow:
        QTimer::singleShot(kSlowAnswerMs, socket, [socket, response] { socket->write(response); });
        return;
    case Fault::ByteByByte: {
        // A child of the socket, so the timer goes with it if the client leaves early. The count
        // of bytes sent lives in the mutable lambda and carries over from tick to tick.
        auto* trickle = new QTimer(socket);
        trickle->setInterval(kByteGapMs);
        QObject::connect(trickle, &QTimer::timeout, socket,
                         [socket, trickle, response, sent = qsizetype(0)]() mutable {
                             socket->write(response.mid(sent++, 1));
                             socket->flush();
                             if (sent == response.size()) {
                                 trickle->stop();
                                 trickle->deleteLater();
                             }
                         });
        trickle->start();
        return;
    }
    case Fault::CloseMidReply:
        // Under the Length framing the client gets fewer bytes than the header announced. The half
        // is still sent before the close.
        socket->write(response.left(response.size() / 2));
        socket->disconnectFromHost();
        return;
    // No fault, or one that has already changed the page in pageFor or portalPage.
    default:
        socket->write(response);
        return;
    }
}

QByteArray TestForum::pageFor(const Request& request) const {
    const QByteArray& target = request.target;
    // Pages set by a test come before the built-in ones. Unlike responders they give only the
    // content, which still gets the page frame, the framing and the faults.
    for (auto it = m_pagesFor.cbegin(); it != m_pagesFor.cend(); ++it) {
        if ((request.method + ' ' + target).startsWith(it.key()))
            return page(it.value());
    }
    // Has to precede the log-in page check: the form posts to the same address, so the other order
    // would answer a submission with the empty form again.
    if (request.method == "POST" && target.startsWith("/ucp.php"))
        return logInResult(request.body);
    if (target.startsWith("/ucp.php?mode=login"))
        return logInPage();
    if (target.startsWith("/index.php"))
        return page("<h1>Tarnhall</h1>\n<a href=\"./portal.php?sid=" + utf8(m_sessionId) + "\">Portal</a>");
    if (target.startsWith("/portal.php")) {
        const qsizetype query = target.indexOf('?');
        // Without a "?" the search gives -1 and the whole target is parsed; "/portal.php" holds no
        // "=", so there is no sid and the visitor counts as not logged in.
        const auto sid = parameter(target.mid(query + 1), "sid");
        if (m_fault == Fault::ExpiredSession || !sid || *sid != utf8(m_sessionId))
            return page(utf8(
                QStringLiteral("<p>Вы не авторизованы.</p>\n<a href=\"./ucp.php?mode=login\">Вход</a>")));
        return portalPage();
    }
    // The page says so only in its text; the status line is still 200.
    return page("<h1>Not found</h1>");
}

QByteArray TestForum::logInPage() const {
    QByteArray fields = "<input type=\"hidden\" name=\"sid\" value=\"" + utf8(m_formId) + "\" />\n";
    // A second field of the same name shows how the client deals with a repeated sid.
    if (m_twoFormIds)
        fields += "<input type=\"hidden\" name=\"sid\" value=\"" + utf8(secondFormId()) + "\" />\n";
    return page(utf8(QStringLiteral("<form action=\"./ucp.php?mode=login\" method=\"post\">\n"
                                    "<input type=\"text\" name=\"username\" />\n"
                                    "<input type=\"password\" name=\"password\" />\n")) +
                fields +
                utf8(QStringLiteral("<input type=\"submit\" name=\"login\" value=\"Вход\" />\n</form>")));
}

QByteArray TestForum::logInResult(const QByteArray& body) const {
    // The program sends windows-1251; compare as text.
    const auto text = [&body](const char* name) {
        const auto value = parameter(body, name);
        // A missing field reads as an empty text and so fails against any user or password that is
        // not empty.
        if (!value)
            return QString();
        const std::string converted = cp1251ToUtf8(std::string_view(value->constData(), value->size()));
        return QString::fromUtf8(converted.data(), static_cast<qsizetype>(converted.size()));
    };
    if (text("username") != m_user || text("password") != m_password)
        return page(utf8(QStringLiteral("<p class=\"error\">Вы ввели неверный пароль.</p>\n"))) + logInPage();
    // A forum served over TLS sends the browser on over TLS too.
    const QByteArray scheme = m_server.isTls() ? "https" : "http";
    // The session id reaches the client only in this address, and the portal later expects the
    // same one back.
    return page("<meta http-equiv=\"refresh\" content=\"3; url=" + scheme + "://" + utf8(m_hostName) +
                "/index.php?sid=" + utf8(m_sessionId) + "\" />\n<p>" +
                utf8(QStringLiteral("Вы успешно вошли.")) + "</p>");
}

QByteArray TestForum::portalPage() const {
    // A page without figures, member name or log-out link, though it arrives as a normal answer.
    if (m_fault == Fault::NoMarkers)
        return page(utf8(QStringLiteral("<p>Форум временно недоступен.</p>")));
    QByteArray content = "<div class=\"stats\">\n";
    if (m_uploadShown)
        content += utf8(QStringLiteral("<a title=\"Раздал\" href=\"#\">%1</a>\n").arg(m_uploaded));
    content += utf8(QStringLiteral("<a title=\"Скачал\" href=\"#\">%1</a>\n").arg(m_downloaded));
    // 0xC3 opens a two-byte sequence that "(" cannot complete, and 0xFF never occurs in UTF-8, so
    // a strict decoder stumbles in the middle of the figures.
    if (m_fault == Fault::BadBytes) {
        // Not UTF-8 inside the ratio, then a zero byte before the member's name.
        content += utf8(QStringLiteral("<a title=\"Ратио\" href=\"#\">")) + utf8(m_ratio) + "\xFF\xC3(</a>\n";
        // Built with a count, because a literal holding just a zero byte would add nothing.
        content += QByteArray(1, '\0');
    } else {
        content += utf8(QStringLiteral("<a title=\"Ратио\" href=\"#\">%1</a>\n").arg(m_ratio));
    }
    content += "</div>\n";
    content +=
        utf8(QStringLiteral("<a href=\"./ucp.php?i=pm&amp;folder=inbox\">Новых ЛС: <strong>%1</strong>, "
                            "Непрочитанных сообщений: <strong>%2</strong></a>\n")
                 .arg(m_newMessages)
                 .arg(m_unreadMessages));
    // Both values are filled in one pass, so a member name containing "%1" stays as it is.
    content +=
        utf8(QStringLiteral("<a href=\"./ucp.php?mode=logout&amp;sid=%1\"><img src=\"./images/exit.gif\" "
                            "/> Выход [ %2 ]</a>\n")
                 .arg(m_sessionId, m_memberName));
    // The padding stands after the figures and the member name, inside a comment, so the useful
    // part comes early and the rest is bulk.
    if (m_fault == Fault::Huge)
        content += "<!-- " + QByteArray(kHugePadding, 'x') + " -->\n";
    return page(content);
}

} // namespace relquill::test
