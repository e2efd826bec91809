#pragma once

#include <QColor>

class QWidget;

namespace relquill {

// A window or panel drawn on a colour of its own rather than the palette's: its text is fixed too,
// black or white, whichever reads on it, so a dark desktop theme cannot put light text on it.
void paintOnColour(QWidget* widget, const QColor& background);

// A text colour the program chose, drawn on a background that follows the palette. On a light
// background it stays exactly as chosen; on a dark one it is lightened just enough to read.
QColor readableTextOn(const QColor& chosen, const QColor& background);

} // namespace relquill
