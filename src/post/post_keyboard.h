#pragma once

namespace relquill {

class PostWindow;

// The Post window's keys: a shortcut for every toolbar button (Ctrl+B, Ctrl+I, Ctrl+U for the
// styles, Ctrl+Shift+C copies the post, ...; the buttons' hints name them), Tab reaches the buttons
// and leaves the editor, and Esc closes the window.
void usePostKeyboard(PostWindow& window);

} // namespace relquill
