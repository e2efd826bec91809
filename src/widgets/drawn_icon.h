#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace relquill {

// An icon drawn ahead of time (at build time, from its SVG) at several sizes: a resource folder with
// one square PNG a size, named by it ("16.png", "32.png", ...). Only the size that is painted is read,
// the smallest at or above the size asked for, scaled down to it; nothing is ever scaled up. So the icon
// costs nothing until it shows and needs no vector engine. A folder without such files gives a null
// icon.
QIcon drawnIcon(const QString& folder);

// A PNG picture read by Qt's own PNG reader alone. A plain QPixmap load asks every image format
// plugin installed whether it reads the format, which loads them all (and the SVG library with one).
// A null pixmap when the file is missing or is no PNG.
QPixmap pngPixmap(const QString& path);

} // namespace relquill
