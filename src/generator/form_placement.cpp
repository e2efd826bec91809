#include "generator/form_placement.h"

#include "generator/release_form.h"
#include "widgets/window_placement.h"

#include <QPushButton>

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
