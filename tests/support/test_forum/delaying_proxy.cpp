#include "support/test_forum/delaying_proxy.h"

#include <QTcpSocket>
#include <QTimer>

namespace relquill::test {

namespace {

// Everything `from` reads reaches `to` `delayMs` later, in order; so does its close.
void forwardDelayed(QTcpSocket* from, QTcpSocket* to, int delayMs) {
    QObject::connect(from, &QTcpSocket::readyRead, to, [from, to, delayMs] {
        const QByteArray block = from->readAll();
        QTimer::singleShot(delayMs, to, [to, block] { to->write(block); });
    });
    QObject::connect(from, &QTcpSocket::disconnected, to,
                     [to, delayMs] { QTimer::singleShot(delayMs, to, [to] { to->disconnectFromHost(); }); });
}

} // namespace

DelayingProxy::DelayingProxy(quint16 targetPort, int delayMs, QObject* parent)
    : QObject(parent)
    , m_targetPort(targetPort)
    , m_delayMs(delayMs) {
    connect(&m_server, &QTcpServer::newConnection, this, &DelayingProxy::accept);
}

bool DelayingProxy::listen() {
    return m_server.listen(QHostAddress::LocalHost);
}

void DelayingProxy::accept() {
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        auto* forum = new QTcpSocket(client);
        forwardDelayed(client, forum, m_delayMs);
        forwardDelayed(forum, client, m_delayMs);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        // Bytes written before the connection to the forum stands wait in its buffer.
        forum->connectToHost(QHostAddress::LocalHost, m_targetPort);
    }
}

} // namespace relquill::test
