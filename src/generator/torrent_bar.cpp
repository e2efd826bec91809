/*
 * Shows one of two faces in a single row: a start button, or progress, status text and a stop
 * button. setMaking switches between them and restarts the clock that setProgress reads for its
 * speed and time estimates, so a run has to begin with setMaking(true). The bar does no torrent
 * work itself; clicks and menu choices leave it as signals.
 */
#include "generator/torrent_bar.h"

#include "torrent/hashing_progress.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

namespace relquill {

TorrentBar::TorrentBar(QWidget* parent)
    : QWidget(parent)
    , m_make(new QPushButton(QStringLiteral("торрент…"), this))
    , m_progress(new QProgressBar(this))
    , m_text(new QLabel(this))
    , m_cancel(new QPushButton(QStringLiteral("остановить"), this))
    , m_choice(new QMenu(this)) {
    m_progress->setRange(0, 100);
    m_progress->setFixedWidth(80);
    // Plain text keeps the label from treating status text as rich text markup.
    m_text->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_progress);
    layout->addWidget(m_text);
    layout->addWidget(m_cancel);
    layout->addWidget(m_make);
    setMaking(false);
    connect(m_make, &QPushButton::clicked, this, &TorrentBar::makeClicked);
    connect(m_cancel, &QPushButton::clicked, this, &TorrentBar::cancelClicked);
}

void TorrentBar::comeLastInTabOrder() {
    // The focus chain is a ring, so the widget before the window itself is the last one in Tab
    // order.
    QWidget* last = window()->previousInFocusChain();
    // Steps back past the bar and its own children, since the anchor for setTabOrder must lie
    // outside the bar; reaching the window ends the walk.
    while (last != window() && (last == this || isAncestorOf(last)))
        last = last->previousInFocusChain();
    QWidget::setTabOrder(last, m_cancel);
    QWidget::setTabOrder(m_cancel, m_make);
}

void TorrentBar::setMaking(bool making) {
    // While making, "остановить" takes the place of "торрент…", leaving the status line its room.
    m_make->setEnabled(!making);
    m_make->setVisible(!making);
    for (QWidget* part :
         {static_cast<QWidget*>(m_progress), static_cast<QWidget*>(m_text), static_cast<QWidget*>(m_cancel)})
        part->setVisible(making);
    // Only a start resets these; after the end the old values stay, hidden, until the next run.
    if (making) {
        m_progress->setValue(0);
        m_text->setText(QStringLiteral("читаю папку…"));
        m_clock.start();
    }
}

void TorrentBar::setProgress(std::uint64_t done, std::uint64_t total) {
    // The clock gives nanoseconds and the helper takes seconds: 2,500,000,000 becomes 2.5.
    const HashingProgress progress =
        hashingProgress(done, total, static_cast<double>(m_clock.nsecsElapsed()) / 1e9);
    m_progress->setValue(progress.percent);
    const std::string text = hashingProgressText(progress);
    m_text->setText(text.empty() ? QStringLiteral("хеширую…") : QString::fromStdString(text));
}

void TorrentBar::offerChoice(const QString& dropped) {
    m_choice->clear();
    const QFileInfo file(dropped);
    const QString folder = file.absolutePath();
    // A file directly in a drive's root has a parent without a name, so there is no folder to
    // offer and the choice is dropped as for a folder.
    if (dropped.isEmpty() || !file.isFile() || QFileInfo(folder).fileName().isEmpty()) {
        m_make->setMenu(nullptr);
        return;
    }
    // The path is captured by value because the action fires long after this call has returned.
    const auto offer = [this](const QString& caption, const QString& content) {
        QAction* action = m_choice->addAction(caption);
        action->setToolTip(QDir::toNativeSeparators(content));
        connect(action, &QAction::triggered, this, [this, content] { emit makeOf(content); });
    };
    // Names of shared files: shown as written (an "&" is no mnemonic).
    const auto plain = [](QString name) { return name.replace(QLatin1Char('&'), QStringLiteral("&&")); };
    offer(QStringLiteral("папки «%1»").arg(plain(QFileInfo(folder).fileName())), folder);
    offer(QStringLiteral("только файла «%1»").arg(plain(file.fileName())), file.absoluteFilePath());
    m_make->setMenu(m_choice);
}

QString TorrentBar::progressText() const {
    return m_text->text();
}

} // namespace relquill
