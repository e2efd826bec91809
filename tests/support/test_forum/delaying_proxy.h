#pragma once

#include <QObject>
#include <QTcpServer>

namespace relquill::test {

// A far-away forum on loopback: listens on 127.0.0.1 and passes every connection on to `targetPort`,
// holding each block of bytes, and each close, for `delayMs` in either direction. The bytes are not
// looked at, so TLS passes through it as it would through a slow link.
class DelayingProxy : public QObject {
    Q_OBJECT
public:
    DelayingProxy(quint16 targetPort, int delayMs, QObject* parent = nullptr);
    bool listen();
    quint16 port() const { return m_server.serverPort(); }

private:
    void accept();

    QTcpServer m_server;
    quint16 m_targetPort;
    int m_delayMs;
};

} // namespace relquill::test
