/*
 * Sends each announcement down one of two channels and merges their open requests into a single
 * `openInbox` signal. A desktop notice is only requested here: its sound waits for `shown`, and
 * `failed` leads back to the popup.
 */
#include "monitor/new_message_notice.h"

#include "core/named_values.h"
#include "monitor/new_message_popup.h"
#include "monitor/notice_way.h"
#include "monitor/popup_layout.h"
#include "platform/desktop_notifier.h"
#include "platform/sound_player.h"

namespace relquill {

NewMessageNotice::NewMessageNotice(NamedValues& values, NewMessagePopup& popup, DesktopNotifier& notifier,
                                   SoundPlayer& sound, QString soundPath, QObject* parent)
    : QObject(parent)
    , m_values(values)
    , m_popup(popup)
    , m_notifier(notifier)
    , m_sound(sound)
    , m_soundPath(std::move(soundPath)) {
    connect(&m_popup, &NewMessagePopup::openInbox, this, &NewMessageNotice::openInbox);
    connect(&m_notifier, &DesktopNotifier::openRequested, this, &NewMessageNotice::openInbox);
    // The sound follows the notice that was really shown: the popup plays its own.
    connect(&m_notifier, &DesktopNotifier::shown, this, [this] { m_sound.play(m_soundPath); });
    // The popup reads `msg` itself when raised, so this fallback shows the figures of that moment
    // and needs nothing from the failed notice.
    connect(&m_notifier, &DesktopNotifier::failed, &m_popup, &NewMessagePopup::raisePopup);
}

// Only stored: the next `announce` uses it. Before the first call the setting is empty and windows
// count as placeable, which selects the popup.
void NewMessageNotice::setPreference(const QString& setting, bool windowsPlaceable) {
    m_setting = setting;
    m_windowsPlaceable = windowsPlaceable;
}

void NewMessageNotice::announce() {
    const NoticeWay way =
        chooseNoticeWay(m_setting.toStdString(), m_windowsPlaceable, m_notifier.isAvailable());
    if (way == NoticeWay::Popup) {
        m_popup.raisePopup();
        return;
    }
    m_notifier.notify(QStringLiteral("Tarnhall"), QString::fromStdString(noticeBody(m_values.text("msg"))));
}

} // namespace relquill
