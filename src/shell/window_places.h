#pragma once

#include <QRect>
#include <QString>

namespace relquill {

// The places of the Post and Preview windows, kept per member in config.ini's [windows] section as
// "x,y,width,height" of the frame (key "post" or "preview"). An absent or unreadable entry is an
// empty rectangle.
QRect readWindowPlace(const QString& configPath, const char* key);
void writeWindowPlace(const QString& configPath, const char* key, const QRect& frame);

} // namespace relquill
