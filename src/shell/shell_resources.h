#pragma once

#include <QIcon>
#include <QPixmap>

namespace relquill {

// The program's own pictures, built into the executable.
enum class ShellPicture { Icon0, Icon1, Icon2, Icon3, Bitmap0 };

// The picture; a null pixmap when it cannot be loaded (the program goes on without it).
QPixmap shellPixmap(ShellPicture picture);
QIcon shellIcon(ShellPicture picture);

} // namespace relquill
