#pragma once

#include <QFont>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace relquill {

// The program's classic look: "MS Sans Serif" 8 pt where the desktop has it, else the desktop's own
// sans-serif at 8 pt.
QFont classicFont(bool bold = false);

// The font a family gives at `pointSize`, or the desktop's sans-serif when the family is missing.
QFont fontOrSansSerif(const QString& family, int pointSize, bool bold = false);

// Where the fallback font is wider than the classic one, a control's text is drawn narrower (condensed,
// then smaller down to 6 pt) until it fits the control's width. Call after the control has its size.
void fitFontToWidth(QLabel* label);
void fitFontToWidth(QPushButton* button);
void fitFontToWidth(QCheckBox* box);

// Moves a top-level window so that its frame sits in the middle of the primary screen's work area.
void moveToScreenCentre(QWidget* window);

// Hints of every control: they appear 500 ms after the mouse comes to rest, stay 5000 ms, and are
// drawn in "Tahoma" 8 pt on #C0DCC0. Installs once per application; later calls do nothing.
void installHintLook();

} // namespace relquill
