#include "shell/single_instance_relay.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

namespace relquill {

namespace {
constexpr int kHandOverWaitMs = 3000;

QString channelPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("relquill-myapp"));
}
} // namespace

SingleInstanceRelay::SingleInstanceRelay(QString folder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder)) {}

SingleInstanceRelay::~SingleInstanceRelay() {
    if (m_server)
        m_server->close();
}

QString SingleInstanceRelay::defaultFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

void SingleInstanceRelay::start(const QStringList& arguments) {
    const QString argument = arguments.value(0);
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(channelPath(m_folder) + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0); // only a lock whose process has died is stale
    if (m_lock->tryLock(0)) {
        const QString name = channelPath(m_folder);
        QLocalServer::removeServer(name); // a socket left by a crashed run
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        m_server->setMaxPendingConnections(64);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceRelay::accept);
        if (!m_server->listen(name)) {
            delete m_server;
            m_server = nullptr;
        }
        if (!argument.isEmpty())
            emit file(argument);
        return;
    }
    m_lock.reset();
    if (argument.isEmpty())
        return; // an ordinary, independent program
    // Only this process knows the folder a relative path is relative to.
    handOver(QFileInfo(argument).absoluteFilePath());
}

void SingleInstanceRelay::handOver(const QString& path) {
    m_handingOver = true;
    m_handOverPath = path;
    m_handOverWritten = 0;
    const QByteArray message = path.toUtf8().left(kMaxMessageBytes);
    auto* socket = new QLocalSocket(this);
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [this, socket] { finishHandOver(socket, false); });
    connect(socket, &QLocalSocket::connected, socket, [socket, message] {
        socket->write(message);
        socket->disconnectFromServer(); // once what was written has gone
    });
    connect(socket, &QLocalSocket::bytesWritten, socket,
            [this](qint64 bytes) { m_handOverWritten += bytes; });
    connect(socket, &QLocalSocket::disconnected, socket, [this, socket, size = message.size()] {
        finishHandOver(socket, m_handOverWritten == size && socket->error() != QLocalSocket::PeerClosedError);
    });
    connect(socket, &QLocalSocket::errorOccurred, socket, [this, socket] {
        if (socket->state() == QLocalSocket::UnconnectedState)
            finishHandOver(socket, false);
    });
    deadline->start(kHandOverWaitMs);
    // From the event loop, so that even a channel that is not there answers after start() returns.
    QMetaObject::invokeMethod(
        socket,
        [socket, name = channelPath(m_folder)] { socket->connectToServer(name, QIODevice::WriteOnly); },
        Qt::QueuedConnection);
}

void SingleInstanceRelay::finishHandOver(QLocalSocket* socket, bool taken) {
    if (!m_handingOver)
        return; // the end was reported already (an error and a disconnection both say so)
    m_handingOver = false;
    socket->disconnect();
    socket->deleteLater();
    if (taken) {
        emit handedOver();
        return;
    }
    // The program that holds the channel does not take the file: it opens here, not nowhere.
    emit file(m_handOverPath);
    emit handOverFailed();
}

void SingleInstanceRelay::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        m_pending.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QByteArray& buffer = m_pending[socket];
            buffer += socket->readAll();
            if (buffer.size() > kMaxMessageBytes) { // too long for a message: dropped
                m_pending.remove(socket);
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { finishMessage(socket); });
        if (socket->state() != QLocalSocket::ConnectedState)
            finishMessage(socket);
    }
}

void SingleInstanceRelay::finishMessage(QLocalSocket* socket) {
    socket->deleteLater();
    const auto it = m_pending.find(socket);
    if (it == m_pending.end())
        return;
    const QByteArray message = it.value() + socket->readAll();
    m_pending.erase(it);
    if (!message.isEmpty() && message.size() <= kMaxMessageBytes)
        emit file(QString::fromUtf8(message));
}

} // namespace relquill
