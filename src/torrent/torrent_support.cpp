/*
 * Ties the torrent module's loader to the announce address: the address is read from the secret
 * store through a callback, and the settings dialog's saved signal is passed on as announceSaved.
 */
#include "torrent/torrent_support.h"

#include "platform/secret_store.h"
#include "torrent/announce_dialog.h"

#include <QPointer>

namespace relquill {

TorrentSupport::TorrentSupport(SecretStore& secrets, MessageBoxes& boxes, QStringList moduleFiles)
    : m_secrets(secrets)
    , m_boxes(boxes)
    , m_maker(std::move(moduleFiles)) {}

// Defined here, where AnnounceDialog is a complete type, as the unique_ptr needs to delete it.
TorrentSupport::~TorrentSupport() = default;

void TorrentSupport::readAnnounce(std::function<void(const QString&)> done) {
    const QPointer<TorrentSupport> alive(this);
    m_secrets.readPassword(AnnounceDialog::secretKey(),
                           [alive, done = std::move(done)](std::optional<QString> stored) {
                               // If this object is gone when the answer comes, `done` is dropped
                               // uncalled.
                               if (alive)
                                   done(stored.value_or(QString()).trimmed());
                           });
}

void TorrentSupport::showSettings() {
    // Connecting only on creation keeps one save from emitting announceSaved several times.
    if (!m_dialog) {
        m_dialog = std::make_unique<AnnounceDialog>(m_secrets, m_boxes);
        connect(m_dialog.get(), &AnnounceDialog::saved, this, &TorrentSupport::announceSaved);
    }
    m_dialog->showForEditing();
}

bool TorrentSupport::loadMaker() {
    return m_maker.load().module != nullptr;
}

QString TorrentSupport::moduleError() const {
    return m_maker.error();
}

} // namespace relquill
