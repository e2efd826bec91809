#include "widgets/status_line.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace relquill {

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText); // file names and messages are shown as written
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
    // One line: line breaks of a message become spaces.
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    m_full = line;
    elide();
}

QSize ElidedLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, QLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(m_full) + 2 * margin(), QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() {
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = fontMetrics().elidedText(m_full, Qt::ElideMiddle, room);
    setText(shown);
    setToolTip(shown == m_full ? QString() : m_full);
}

StatusLine::StatusLine(QWidget* parent)
    : QStatusBar(parent)
    , m_line(new ElidedLabel(this)) {
    m_line->setIndent(3);
    // Permanent, so the status bar never hides it for a message: the line shows the message itself.
    addPermanentWidget(m_line, 1);
    connect(this, &QStatusBar::messageChanged, this, &StatusLine::follow);
}

void StatusLine::setRestingText(const QString& text) {
    m_resting = text;
    follow(currentMessage());
}

void StatusLine::follow(const QString& message) {
    m_line->setFullText(message.isEmpty() ? m_resting : message);
}

// The bar's background only: its message is the line's to show (QStatusBar would draw it again, cut off
// where the first permanent widget starts).
void StatusLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
}

} // namespace relquill
