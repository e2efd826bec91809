#include "shell/shell_resources.h"

#include "widgets/drawn_icon.h"

#include <QString>

// Resources of a static library must be registered by hand before their first use.
static void registerShellResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(shell_resources);
        return true;
    }();
    (void)registered;
}

namespace relquill {

namespace {
QString resourcePath(ShellPicture picture) {
    switch (picture) {
    case ShellPicture::Icon0:
        return QStringLiteral(":/relquill/ICON0.png");
    case ShellPicture::Icon1:
        return QStringLiteral(":/relquill/ICON1.png");
    case ShellPicture::Icon2:
        return QStringLiteral(":/relquill/ICON2.png");
    case ShellPicture::Icon3:
        return QStringLiteral(":/relquill/ICON3.png");
    case ShellPicture::Bitmap0:
        return QStringLiteral(":/relquill/BITMAP0.png");
    }
    return {};
}
} // namespace

QPixmap shellPixmap(ShellPicture picture) {
    registerShellResources();
    return pngPixmap(resourcePath(picture));
}

QIcon shellIcon(ShellPicture picture) {
    registerShellResources();
    if (picture != ShellPicture::Icon0)
        return QIcon(resourcePath(picture));
    // The program icon: drawn for every size and scale, the 32-pixel bitmap where it fits exactly.
    return drawnIcon(QStringLiteral(":/relquill/program"));
}

} // namespace relquill
