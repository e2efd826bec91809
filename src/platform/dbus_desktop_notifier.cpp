/*
 * Sends notices to the desktop's notification service over D-Bus and turns its replies and signals
 * into shown(), failed() and openRequested(). The bus is joined once per object, before the first
 * notice goes out; joining also asks whether a service is there and connects to its signals, with
 * the answers arriving later through the event loop. The id from a successful reply is kept in
 * m_ours, and that set decides which clicks count.
 */
#include "platform/dbus_desktop_notifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QTimer>
#include <QVariantMap>

namespace relquill {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kOpenAction = QStringLiteral("open");
const QString kDefaultAction = QStringLiteral("default");

// Servers that understand body markup would read "<" and "&" as tags; the text is plain.
QString plainBody(const QString& text) {
    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return body.toHtmlEscaped();
}

} // namespace

DbusDesktopNotifier::DbusDesktopNotifier(BusSource source, QObject* parent)
    : DesktopNotifier(parent)
    , m_source(std::move(source))
    , m_bus(QString())
    , m_callTimeoutMs(kCallTimeoutMs) {
    // The timer is tied to this object and does not fire once the object is gone. When notify()
    // has joined earlier, this later join() returns at once.
    QTimer::singleShot(0, this, [this] { join(); });
}

DbusDesktopNotifier::DbusDesktopNotifier(const QDBusConnection& bus, int callTimeoutMs, QObject* parent)
    : DesktopNotifier(parent)
    , m_source([bus] { return bus; })
    , m_bus(QString())
    , m_callTimeoutMs(callTimeoutMs) {
    join();
}

void DbusDesktopNotifier::join() {
    if (m_joined)
        return;
    // Set before the outcome is known: a bus that could not be reached is not tried again, and
    // each later notice ends in failed().
    m_joined = true;
    m_bus = m_source();
    if (!m_bus.isConnected())
        return;
    // The watcher is set up before NameHasOwner is asked, so that a service starting or stopping
    // in between is still noticed.
    auto* watcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(
        watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString&, const QString&, const QString& newOwner) { m_running = !newOwner.isEmpty(); });

    // Running now, or started by the bus with the first notice (dunst, mako, xfce4-notifyd and others
    // are installed that way and run only once asked).
    askBus(QStringLiteral("NameHasOwner"), {kService},
           [this](const QDBusMessage& reply) { m_running = reply.arguments().value(0).toBool(); });
    askBus(QStringLiteral("ListActivatableNames"), {}, [this](const QDBusMessage& reply) {
        m_activatable = reply.arguments().value(0).toStringList().contains(kService);
    });

    // Signals of another process have no C++ signal to point at: these two connections go by name.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString)));
    // The slot signatures are matched as text at run time: renaming a slot or changing its
    // parameters still compiles, but the signal no longer arrives.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint)));
}

void DbusDesktopNotifier::askBus(const QString& method, const QVariantList& arguments,
                                 std::function<void(const QDBusMessage&)> answered) {
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"), method);
    message.setArguments(arguments);
    auto* call = new QDBusPendingCallWatcher(m_bus.asyncCall(message, m_callTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [answered = std::move(answered)](QDBusPendingCallWatcher* answer) {
                // The watcher is still emitting finished at this point, so it is deleted later
                // from the event loop.
                answer->deleteLater();
                // An error or time-out leaves the flag as it was, false at the start, so a bus
                // daemon that does not answer counts as no service.
                if (!answer->isError())
                    answered(answer->reply());
            });
}

void DbusDesktopNotifier::notify(const QString& summary, const QString& body) {
    join();
    if (!m_bus.isConnected()) {
        // Answered from the event loop, like every other outcome.
        QMetaObject::invokeMethod(this, &DesktopNotifier::failed, Qt::QueuedConnection);
        return;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("relquill"));
    // The variant's C++ type decides the type on the bus: uchar travels as a byte, while a plain 1
    // would go out as a 32-bit integer. The 0u below is unsigned for the same reason.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    message << QStringLiteral("relquill") << 0u << QStringLiteral("relquill") << summary
            << plainBody(body)
            // "default" is a click on the notice itself; "open" the button of services that show them.
            << QStringList{kDefaultAction, QStringLiteral("Открыть"), kOpenAction, QStringLiteral("Открыть")}
            << hints << -1;
    auto* call = new QDBusPendingCallWatcher(m_bus.asyncCall(message, m_callTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, &DbusDesktopNotifier::notifyAnswered);
}

void DbusDesktopNotifier::notifyAnswered(QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<uint> reply = *call;
    call->deleteLater();
    // Also true after a time-out, or when the reply does not carry the uint that Notify returns.
    if (reply.isError()) {
        emit failed();
        return;
    }
    m_ours.insert(reply.value());
    emit shown();
}

void DbusDesktopNotifier::actionInvoked(uint id, const QString& action) {
    // The service's signals can also concern notices of other programs, so an unknown id is
    // dropped before the action counts.
    if (!m_ours.contains(id) || (action != kOpenAction && action != kDefaultAction))
        return;
    emit openRequested();
}

void DbusDesktopNotifier::notificationClosed(uint id, uint) {
    // A service may give a closed id to another notice later; a click on that one must not count
    // as ours.
    m_ours.remove(id);
}

} // namespace relquill
