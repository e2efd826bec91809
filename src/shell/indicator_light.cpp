/*
 * Paints a small two-state square and signals when its state flips.
 */
#include "shell/indicator_light.h"

#include <QPainter>

namespace relquill {

IndicatorLight::IndicatorLight(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(10, 10);
}

void IndicatorLight::setOn(bool on) {
    // Setting the same state again neither repaints nor signals, so a timer may call this on every
    // tick.
    if (on == m_on)
        return;
    m_on = on;
    update();
    emit switched(on);
}

void IndicatorLight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_on ? QColor(0x00, 0x80, 0x00) : QColor(0x80, 0x80, 0x80));
}

} // namespace relquill
