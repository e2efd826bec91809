#pragma once

#include <QSize>

class QWidget;

namespace relquill {

// The frame the desktop draws around a top-level window. Window sizes in the layouts are outer sizes
// (frame included), measured with the classic desktop's frame; Qt sizes the client area inside it.
enum class WindowFrame {
    Fixed,        // title bar, thin border that cannot be dragged
    Sizeable,     // title bar, sizing border
    Tool,         // small tool-window title bar, thin border
    SizeableTool, // small tool-window title bar, sizing border
};

// The client area of a window of `outer` pixels with `frame`.
QSize clientSize(QSize outer, WindowFrame frame);

// Gives `window` the outer size `outer`: fixed for a frame without a sizing border, the starting size
// otherwise.
void setOuterSize(QWidget& window, QSize outer, WindowFrame frame);

} // namespace relquill
