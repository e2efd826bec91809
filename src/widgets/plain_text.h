#pragma once

#include <QString>

class QLabel;

namespace relquill {

// Text that comes from outside the program (a shared release file, a section pack, a forum reply, a
// chat frame) is shown exactly as written, never as markup. Qt guesses: a tooltip, a "What's this" or a
// label in its automatic format treats anything that looks like HTML as HTML, and HTML may load
// pictures from any local path (<img src=/dev/zero> reads that file for as long as memory lasts).

// The longest outside text a hint shows, in characters; the rest is cut and marked with "…".
inline constexpr int kLongestHint = 2000;

// A hint (tooltip, status tip, "What's this") that shows `text` literally: markup characters escaped
// inside rich text that keeps line breaks and spaces, so Qt has nothing to guess.
QString plainHint(const QString& text);

// Sets a label to show `text` literally, whatever it holds.
void setPlainText(QLabel& label, const QString& text);

} // namespace relquill
