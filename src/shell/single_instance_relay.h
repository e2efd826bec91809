#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace relquill {

// Makes a second start of the program hand its release file to the running one instead of becoming
// a second program. The first start owns a local channel, private to the user (a lock file decides
// the owner, so a socket left behind by a crashed run never blocks a start). A message is the bytes
// of one path (UTF-8), one connection per message. Handing over runs in the event loop: a start
// never waits on the channel, and a hand-over that fails opens the file in this start instead.
class SingleInstanceRelay : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxMessageBytes = 65535;

    // `folder` holds the channel and its lock; by default the user's private runtime folder.
    explicit SingleInstanceRelay(QString folder = defaultFolder(), QObject* parent = nullptr);
    ~SingleInstanceRelay() override;

    static QString defaultFolder();

    // `arguments` are the command-line arguments after the program's own name.
    void start(const QStringList& arguments);
    bool isOwner() const { return m_server != nullptr; }
    // True from a start that hands a file over until handedOver() or handOverFailed().
    bool isHandingOver() const { return m_handingOver; }

signals:
    void file(const QString& path);
    void handedOver();
    // Nobody took the file: file() has offered it here, and this start runs as a program of its own.
    void handOverFailed();

private:
    void accept();
    void finishMessage(QLocalSocket* socket);
    void handOver(const QString& path);
    void finishHandOver(QLocalSocket* socket, bool taken);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QHash<QLocalSocket*, QByteArray> m_pending;
    bool m_handingOver = false;
    QString m_handOverPath;
    qint64 m_handOverWritten = 0;
};

} // namespace relquill
