#pragma once

namespace relquill {

class PostWindow;

// The Post window on a small or scaled screen: when the window is narrower than its toolbar, the
// buttons that would be cut off move to a second row, so every button stays visible; the window
// cannot be made narrower than the first row's tag buttons or so low that the editor vanishes.
void fitPostWindowToSmallScreens(PostWindow& window);

} // namespace relquill
