#pragma once

#include <QObject>
#include <QString>

namespace relquill {

class DesktopNotifier;
class NamedValues;
class NewMessagePopup;
class SoundPlayer;

// Announces new private messages: through the desktop's notification service where the member (or
// the session) wants it and a service is there, else with the program's own popup. Either way the
// member hears the sound once and "Открыть" leads to the inbox.
class NewMessageNotice : public QObject {
    Q_OBJECT
public:
    NewMessageNotice(NamedValues& values, NewMessagePopup& popup, DesktopNotifier& notifier,
                     SoundPlayer& sound, QString soundPath = QStringLiteral("sounds/incoming.wav"),
                     QObject* parent = nullptr);

    // config.ini's [general] notify, and whether this desktop lets the program place its own windows.
    void setPreference(const QString& setting, bool windowsPlaceable);

    // Input: announces the current figures (`msg`).
    void announce();

signals:
    void openInbox();

private:
    NamedValues& m_values;
    NewMessagePopup& m_popup;
    DesktopNotifier& m_notifier;
    SoundPlayer& m_sound;
    QString m_soundPath;
    QString m_setting;
    bool m_windowsPlaceable = true;
};

} // namespace relquill
