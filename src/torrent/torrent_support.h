#pragma once

#include "torrent/module_torrent_maker.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace relquill {

class AnnounceDialog;
class MessageBoxes;
class SecretStore;

// What every Release form's torrent shares: the torrent module (loaded with the first torrent) and the
// tracker's announce address, which lives in the secret store and is typed in "Настройки торрента".
class TorrentSupport : public QObject {
    Q_OBJECT
public:
    // `moduleFiles` as ModuleTorrentMaker takes them.
    TorrentSupport(SecretStore& secrets, MessageBoxes& boxes, QStringList moduleFiles = {});
    ~TorrentSupport() override;

    // The stored announce address, "" when there is none (or the store cannot give it); later, on
    // this thread, and only while this lives.
    void readAnnounce(std::function<void(const QString&)> done);
    // Shows "Настройки торрента" (made on first use) in front.
    void showSettings();
    // Null until first shown.
    AnnounceDialog* settingsDialog() const { return m_dialog.get(); }

    // Loads the module on this thread (the window's) before a worker makes a torrent through it; false
    // with the reason in moduleError() when there is none.
    bool loadMaker();
    QString moduleError() const;
    ModuleTorrentMaker& maker() { return m_maker; }

signals:
    // The member saved an announce address in the settings.
    void announceSaved();

private:
    SecretStore& m_secrets;
    MessageBoxes& m_boxes;
    ModuleTorrentMaker m_maker;
    std::unique_ptr<AnnounceDialog> m_dialog;
};

} // namespace relquill
