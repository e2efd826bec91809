/*
 * Listens on a system-chosen loopback port, gathers each connection's bytes until a whole HTTP
 * request is there, records it and asks a callback what to reply. Bytes go from the sockets
 * MaybeTlsServer makes into TestImageHost::read, and the HostAnswer that comes back decides when
 * and how the reply is written. Each connection carries one exchange, since the reply announces a
 * close and the socket is then disconnected. Everything runs on signals and timers, so the
 * thread's event loop must be turning for an answer to leave.
 */
#pragma once

// An image host on 127.0.0.1 for the uploader's tests: it answers each request as the test tells it
// (or never), and keeps what it was sent.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace relquill::test {

struct HostRequest {
    QByteArray method;
    QByteArray target; // path and query
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Names match in any letter case and the first match wins. A missing header and an empty one
    // both give an empty array.
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
};

struct HostAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    bool silent = false; // never answers
    int delay = 0;       // milliseconds before the answer
    int trickle = 0;     // milliseconds between the body's bytes, sent one at a time
};

// A server that speaks TLS with the certificate it is given, plain without one.
class MaybeTlsServer : public QTcpServer {
public:
    QSslCertificate certificate;
    QSslKey key;

protected:
    void incomingConnection(qintptr descriptor) override {
        // A QSslSocket behaves as a plain TCP socket until encryption is started, so one type
        // serves both modes.
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        if (!certificate.isNull()) {
            socket->setLocalCertificate(certificate);
            socket->setPrivateKey(key);
            socket->startServerEncryption();
        }
        // Overriding incomingConnection replaces Qt's own queueing; without this call
        // nextPendingConnection would have nothing to return.
        addPendingConnection(socket);
    }
};

class TestImageHost : public QObject {
public:
    using Answerer = std::function<HostAnswer(const HostRequest&, int number)>;

    // Over TLS when `certificate` is given.
    explicit TestImageHost(Answerer answerer, const QSslCertificate& certificate = QSslCertificate(),
                           const QSslKey& key = QSslKey())
        : m_answerer(std::move(answerer)) {
        // Set before listening, because incomingConnection consults the certificate for each
        // connection and address() picks the scheme by it.
        m_server.certificate = certificate;
        m_server.key = key;
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is drained.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    void setAnswerer(Answerer answerer) { m_answerer = std::move(answerer); }
    quint16 port() const { return m_server.serverPort(); }
    QByteArray address(const QByteArray& path = "/upload") const {
        return (m_server.certificate.isNull() ? "http" : "https") + QByteArray("://127.0.0.1:") +
               QByteArray::number(port()) + path;
    }
    const QList<HostRequest>& requests() const { return m_requests; }
    int mostAtOnce() const { return m_mostAtOnce; }

private:
    // Runs for each arriving piece and parses the buffer from its start again; nothing is recorded
    // until head and body are both complete.
    void read(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        HostRequest request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        // Stays 0 without a Content-Length, so such a request is complete at its blank line.
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // With 50 bytes before the blank line and a Content-Length of 10, 64 bytes are needed.
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        // This ends the life of what `buffer` refers to, so the body has to be copied out first.
        m_buffers.remove(socket);
        m_requests.append(request);
        ++m_open;
        m_mostAtOnce = std::max(m_mostAtOnce, m_open);
        // The request is already in the list, so numbering starts at 1.
        const HostAnswer answer = m_answerer(request, static_cast<int>(m_requests.size()));
        // A silent request is never taken off m_open and goes on counting towards later peaks.
        if (answer.silent)
            return;
        // Captures by value, as it may run after read() has returned.
        const auto respond = [this, socket, answer] {
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) +
                               " Status\r\nContent-Type: " + answer.contentType +
                               "\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                               "\r\nConnection: close\r\n";
            for (const auto& [name, value] : answer.headers)
                reply += name + ": " + value + "\r\n";
            if (answer.trickle > 0) {
                socket->write(reply + "\r\n");
                auto* timer = new QTimer(socket);
                connect(timer, &QTimer::timeout, socket,
                        [socket, timer, body = answer.body, sent = qsizetype{0}]() mutable {
                            // The close takes a tick of its own: three bytes at 10 ms go out at
                            // 10, 20 and 30, and the disconnect comes at 40.
                            if (sent == body.size()) {
                                timer->stop();
                                socket->disconnectFromHost();
                                return;
                            }
                            socket->write(body.mid(sent++, 1));
                        });
                timer->start(answer.trickle);
                // The request stops counting as open when the trickle starts, not when it ends.
                --m_open;
                return;
            }
            socket->write(reply + "\r\n" + answer.body);
            // Qt sends what is still waiting to be written before it closes the connection.
            socket->disconnectFromHost();
            --m_open;
        };
        // The socket is the timer's context, so a socket destroyed during the delay cancels the
        // answer. Until then the request counts as open, which lets mostAtOnce() see overlapping
        // uploads.
        if (answer.delay > 0)
            QTimer::singleShot(answer.delay, socket, respond);
        else
            respond();
    }

    Answerer m_answerer;
    MaybeTlsServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<HostRequest> m_requests;
    int m_open = 0;
    int m_mostAtOnce = 0;
};

} // namespace relquill::test
