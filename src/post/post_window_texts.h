#pragma once

#include "post/template_expansion.h"

#include <string>

class QObject;

namespace relquill {

class MessageBoxes;

// The generated texts as the Post window can hold them: post lines and the title cut to what its
// editor and title box lay out at once. When something was cut, a message box says what and where
// before the texts go in; it also names a template that is there but could not be read.
TemplateExpansion::Result boundForPostWindow(TemplateExpansion::Result result, MessageBoxes& boxes);

// When the tag table is there but cannot be read, says so (naming the file) once the event loop runs:
// the window works on without tag colours and checks.
void tellUnreadTagTable(QObject& window, MessageBoxes& boxes, const std::string& problem);

} // namespace relquill
