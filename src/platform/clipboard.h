#pragma once

#include <QString>

namespace relquill {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    // The clipboard's text, empty when it holds none.
    virtual QString readText() const = 0;
};

} // namespace relquill
