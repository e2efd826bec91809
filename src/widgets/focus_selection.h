#pragma once

class QAbstractItemView;

namespace relquill {

// Draws a list's selected rows in the highlight colours only while the list has the keyboard focus, and
// in a pale tint of the highlight with the list's own text colour without it, as desktops draw a list
// the keys do not go to: a member on the keyboard sees whether the list or the box beside it takes what
// is typed, and still sees which row is current.
void showFocusInSelection(QAbstractItemView& view);

} // namespace relquill
