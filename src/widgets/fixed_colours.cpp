#include "widgets/fixed_colours.h"

#include "core/contrast.h"

#include <QPalette>
#include <QWidget>

namespace relquill {

namespace {

Rgb rgb(const QColor& colour) {
    return {colour.red(), colour.green(), colour.blue()};
}

QColor qColor(Rgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

} // namespace

void paintOnColour(QWidget* widget, const QColor& background) {
    const QColor text = qColor(textColourOn(rgb(background)));
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, background);
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        colours.setColor(group, QPalette::WindowText, text);
    // Disabled captions stay greyed, but a grey that still reads on this background.
    colours.setColor(QPalette::Disabled, QPalette::WindowText,
                     qColor(readableOn(rgb(colours.color(QPalette::Disabled, QPalette::WindowText)),
                                       rgb(background), 3.0)));
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

QColor readableTextOn(const QColor& chosen, const QColor& background) {
    if (textColourOn(rgb(background)) == Rgb{0, 0, 0})
        return chosen; // a light background: the program's own colour, as it always was
    return qColor(readableOn(rgb(chosen), rgb(background)));
}

} // namespace relquill
