#include "generator/form_placement.h"

#include "generator/release_form.h"
#include "widgets/window_placement.h"

#include <QPushButton>
#include <QScreen>

namespace relquill {

namespace {
constexpr int kBarMargin = 4;
constexpr int kFieldAreaHeight = 130; // a field's control and the start of its hint
constexpr int kStatusHeight = 22;
} // namespace

void fitFormToScreens(ReleaseForm& form) {
    const QWidget* bar = form.generateButton()->parentWidget();
    form.setMinimumSize(form.generateButton()->geometry().right() + 1 + kBarMargin,
                        bar->height() + kFieldAreaHeight + kStatusHeight);
    keepOnScreen(form);
}

} // namespace relquill

namespace relquill {

namespace {
constexpr int kLargestSide = 100000; // no screen is larger; anything beyond is no size
} // namespace

QString formSizeText(const ReleaseForm& form) {
    const QSize size = form.isMaximized() || form.isFullScreen() ? form.normalGeometry().size() : form.size();
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

void giveFormSize(ReleaseForm& form, const QString& size) {
    const QStringList sides = size.split(QLatin1Char('x'));
    if (sides.size() != 2)
        return;
    bool wide = false;
    bool high = false;
    const int width = sides[0].toInt(&wide);
    const int height = sides[1].toInt(&high);
    if (!wide || !high || width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide)
        return;
    const QScreen* screen = form.screen();
    if (!screen) {
        form.resize(QSize(width, height).expandedTo(form.minimumSize()));
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize frame = form.frameGeometry().size() - form.geometry().size();
    form.resize(QSize(width, height).boundedTo(area.size() - frame).expandedTo(form.minimumSize()));
    // A form grown where it stands may now reach past the screen's edge: it moves back onto it.
    const QRect placed = fittedInto(form.frameGeometry(), area);
    if (placed.topLeft() != form.frameGeometry().topLeft())
        form.move(placed.topLeft());
}

} // namespace relquill
