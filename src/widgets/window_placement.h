#pragma once

#include <QRect>

#include <functional>

class QWidget;

namespace relquill {

// A window's frame moved and, where it must, shrunk into `area` (a screen's available geometry);
// never smaller than `minimum`.
QRect fittedInto(const QRect& frame, const QRect& area, const QSize& minimum = {});

// Where a frame of `size` goes beside `anchor`: to its right, else to its left, else below it, else
// above it, whichever fits `area` first; the right side, fitted, when none does.
QRect besideOf(const QSize& size, const QRect& anchor, const QRect& area);

// Every time `window` is shown, it is fitted into the available geometry of its screen at the scale
// of that screen. The first time, unless a remembered place was given (rememberedPlace), it opens
// beside the window that `anchor` names (when that one is shown), so it never covers it.
void keepOnScreen(QWidget& window, std::function<const QWidget*()> anchor = {});

// The first time `window` shows without a remembered place, its frame is at least `share` of its
// screen's available height (and as much wider as keeps its shape), within the screen: a window that
// is read, such as a page preview, opens at a readable size on a large screen. Later shows keep the
// size the member gave it.
void openAtLeast(QWidget& window, double share);

// Gives a window the frame it had when the member last closed the program; keepOnScreen then keeps
// it there (fitted, should the screens have changed).
void rememberedPlace(QWidget& window, const QRect& frame);

// The frame of a window kept on screen that has been shown, as rememberedPlace takes it; empty for one
// never shown.
QRect placeToRemember(const QWidget& window);

} // namespace relquill
