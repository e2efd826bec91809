#include "widgets/window_sizing.h"

#include <QWidget>

namespace relquill {

namespace {

// The classic desktop's frame at 96 dots per inch: borders on both sides, the title bar on top.
constexpr int kFixedBorder = 3;
constexpr int kSizingBorder = 4;
constexpr int kCaption = 19;
constexpr int kToolCaption = 16;

bool sizeable(WindowFrame frame) {
    return frame == WindowFrame::Sizeable || frame == WindowFrame::SizeableTool;
}

} // namespace

QSize clientSize(QSize outer, WindowFrame frame) {
    const int border = sizeable(frame) ? kSizingBorder : kFixedBorder;
    const bool tool = frame == WindowFrame::Tool || frame == WindowFrame::SizeableTool;
    const int caption = tool ? kToolCaption : kCaption;
    return {outer.width() - 2 * border, outer.height() - 2 * border - caption};
}

void setOuterSize(QWidget& window, QSize outer, WindowFrame frame) {
    const QSize client = clientSize(outer, frame);
    if (sizeable(frame))
        window.resize(client);
    else
        window.setFixedSize(client);
}

} // namespace relquill
