/*
 * Lets the member view, change or remove the tracker address kept in the secret store. Opening the
 * dialog starts a read whose answer may come after the window is up; saving starts a write or a
 * removal and locks the field until the store answers. Both callbacks hold a guarded pointer,
 * since the dialog may be gone by then, and a running number tells a current read from an outdated
 * one.
 */
#include "torrent/announce_dialog.h"

#include "platform/message_boxes.h"
#include "platform/secret_store.h"
#include "torrent/announce_address.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace relquill {

namespace {
const QString kCaption = QStringLiteral("Настройки торрента");
}

AnnounceDialog::AnnounceDialog(SecretStore& secrets, MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent)
    , m_secrets(secrets)
    , m_boxes(boxes)
    , m_address(new QLineEdit(this))
    , m_save(new QPushButton(QStringLiteral("сохранить"), this))
    , m_cancel(new QPushButton(QStringLiteral("отмена"), this))
    , m_note(new QLabel(this)) {
    setWindowTitle(kCaption);
    setModal(false);
    m_address->setEchoMode(QLineEdit::Password);
    m_address->setMinimumWidth(360);
    m_address->setPlaceholderText(QStringLiteral("https://трекер/announce?key=…"));
    auto* reveal = new QCheckBox(QStringLiteral("показать"), this);
    m_note->setText(QStringLiteral("Адрес хранится в хранилище паролей рабочего стола."));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Адрес анонса трекера (с личным ключом):"), this));
    layout->addWidget(m_address);
    layout->addWidget(reveal);
    layout->addWidget(m_note);
    layout->addLayout(buttons);
    m_save->setDefault(true);

    connect(reveal, &QCheckBox::toggled, this,
            [this](bool shown) { m_address->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    connect(m_save, &QPushButton::clicked, this, &AnnounceDialog::save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString AnnounceDialog::secretKey() {
    return QString::fromUtf8(kAnnounceSecretKey);
}

void AnnounceDialog::showForEditing() {
    // Clears what an earlier showing left behind, a locked field included, before the stored
    // address is asked for.
    setBusy(false);
    m_address->clear();
    const unsigned reading = ++m_reading;
    const QPointer<AnnounceDialog> alive(this);
    m_secrets.readPassword(secretKey(), [alive, reading](std::optional<QString> stored) {
        // The answer fills the field only if it belongs to the latest read, something was stored
        // and the member has not begun typing.
        if (alive && reading == alive->m_reading && stored && alive->m_address->text().isEmpty())
            alive->m_address->setText(*stored);
    });
    show();
    raise();
    activateWindow();
}

void AnnounceDialog::setBusy(bool busy) {
    m_save->setEnabled(!busy);
    m_address->setReadOnly(busy);
}

void AnnounceDialog::save() {
    const QString address = m_address->text().trimmed();
    // An empty field passes this check on purpose: it means that the stored address is to be
    // removed.
    if (!address.isEmpty() && !isAnnounceAddress(address.toStdString())) {
        m_boxes.inform(QStringLiteral("Адрес анонса должен начинаться с http://, https:// или udp://."),
                       kCaption, MessageBoxes::Icon::Error);
        return;
    }
    ++m_reading; // a late answer of the read must not overwrite what the member typed
    setBusy(true);
    const QPointer<AnnounceDialog> alive(this);
    auto done = [alive](bool stored) {
        if (!alive)
            return;
        // Unlocked on failure too, with the text still in place, so the member can try again.
        alive->setBusy(false);
        if (!stored) {
            alive->m_boxes.inform(
                QStringLiteral("Хранилище паролей не приняло адрес анонса: он не сохранён."), kCaption,
                MessageBoxes::Icon::Error);
            return;
        }
        // The key does not stay behind in the field of a closed dialog.
        alive->m_address->clear();
        alive->accept();
        emit alive->saved();
    };
    // Both branches end in the same callback, so saved() is emitted after a removal as well.
    if (address.isEmpty())
        m_secrets.removePassword(secretKey(), done);
    else
        m_secrets.writePassword(secretKey(), address, done);
}

} // namespace relquill
