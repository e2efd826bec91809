#pragma once

#include "post/template_expansion.h"

namespace relquill {

class MessageBoxes;

// The generated texts as the Post window can hold them: post lines and the title cut to what its
// editor and title box lay out at once. When something was cut, a message box says what and where
// before the texts go in.
TemplateExpansion::Result boundForPostWindow(TemplateExpansion::Result result, MessageBoxes& boxes);

} // namespace relquill
