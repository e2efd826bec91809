/*
 * Offers publishing and draft saving, and shows how the publication goes. Clicks leave only as
 * signals; the owner answers by calling the show methods, which switch between the running and the
 * ended state. The topic button is hidden at the start and whenever a run begins, and appears only
 * once an address is given.
 */
#include "post/publish_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSizePolicy>

namespace relquill {

PublishBar::PublishBar(QWidget* parent)
    : QWidget(parent)
    , m_publish(new QPushButton(QStringLiteral("опубликовать"), this))
    , m_draft(new QPushButton(QStringLiteral("сохранить черновик"), this))
    , m_stop(new QPushButton(QStringLiteral("остановить"), this))
    , m_topic(new QPushButton(this))
    , m_status(new QLabel(this)) {
    m_publish->setObjectName(QStringLiteral("опубликовать"));
    m_publish->setToolTip(QStringLiteral("Создать тему на форуме с этим заголовком, текстом и торрентом"));
    m_draft->setToolTip(QStringLiteral("Сохранить тему на форуме черновиком"));
    m_stop->setVisible(false);
    m_topic->setVisible(false);
    m_topic->setFlat(true);
    m_topic->setCursor(Qt::PointingHandCursor);
    m_status->setTextFormat(Qt::PlainText);
    // A long message is cut at the window's edge rather than widening the window; the tooltip has it all.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_publish);
    layout->addWidget(m_draft);
    layout->addWidget(m_stop);
    // The stretch of 1 gives the status all spare width, which keeps the topic button at the right
    // edge.
    layout->addWidget(m_status, 1);
    layout->addWidget(m_topic);

    // Both buttons share one signal, and its flag tells a draft (true) from a publication (false).
    connect(m_publish, &QPushButton::clicked, this, [this] { emit publishRequested(false); });
    connect(m_draft, &QPushButton::clicked, this, [this] { emit publishRequested(true); });
    connect(m_stop, &QPushButton::clicked, this, &PublishBar::stopRequested);
    // The address is read at the click, not when connecting, so the button opens the one set last.
    connect(m_topic, &QPushButton::clicked, this, [this] { emit topicOpened(m_address); });
}

QString PublishBar::statusText() const {
    return m_status->text();
}

void PublishBar::showRunning(const QString& text) {
    // Disabled at once, so a double click cannot ask twice.
    m_publish->setEnabled(false);
    m_draft->setEnabled(false);
    m_stop->setVisible(true);
    m_topic->setVisible(false);
    m_status->setText(text);
    m_status->setToolTip(text);
}

// The topic button is left alone here: after a run that made no topic it stays hidden, as
// showRunning left it.
void PublishBar::showEnded(const QString& text) {
    m_publish->setEnabled(true);
    m_draft->setEnabled(true);
    m_stop->setVisible(false);
    m_status->setText(text);
    m_status->setToolTip(text);
}

void PublishBar::showTopic(const QString& address) {
    // Ending the run first frees the buttons and sets the status; the address then goes on its own
    // button.
    showEnded(QStringLiteral("Тема создана:"));
    m_address = address;
    m_topic->setText(address);
    m_topic->setToolTip(QStringLiteral("Открыть тему в браузере"));
    m_topic->setVisible(true);
}

} // namespace relquill
