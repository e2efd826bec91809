#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

namespace relquill {

class NamedValues;

// Sends one request at a time to the forum over a kept-alive TCP connection and reports what came
// back within a fixed collection window. Host and port are read from the named values `host` and
// `port` at every connect; construction sets them to the built-in forum host and port.
//
// Replies are not interpreted: every block that arrived since the last send, each followed by CR LF.
// The buffer survives a report, so bytes arriving after a window has ended open a new window whose
// report again holds everything since the request.
class ForumTransport : public QObject {
    Q_OBJECT
public:
    static constexpr int kCollectionWindowMs = 1000;
    // The longest the user-interface thread waits for a connection to be accepted or refused.
    static constexpr int kConnectWaitMs = 5000;
    // More than any forum page; a peer that keeps sending cannot exhaust memory.
    static constexpr qsizetype kMaxBufferBytes = qsizetype(64) * 1024 * 1024;

    explicit ForumTransport(NamedValues& values, QObject* parent = nullptr);
    ~ForumTransport() override;

    // `request` holds the bytes as they go on the wire.
    void send(const QByteArray& request);
    void close();
    // 1 while a connection is open, else 0.
    int connected() const;

    bool collecting() const { return m_window.isActive(); }
    // The end of the collection window; public so tests can end a window at once.
    void endCollectionWindow();

signals:
    void reply(const QByteArray& text);

private:
    void connectToForum();
    void takeArrivedBytes();
    void openWindow();

    NamedValues& m_values;
    QTcpSocket m_socket;
    QTimer m_window;
    QByteArrayList m_items;
    qsizetype m_bufferBytes = 0;
};

} // namespace relquill
