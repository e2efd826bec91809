#include "generator/form_keyboard.h"

#include "generator/release_form.h"
#include "widgets/keyboard_access.h"

#include <QPushButton>

namespace relquill {

void useFormKeyboard(ReleaseForm& form) {
    addClickShortcut(*form.saveButton(), QKeySequence(Qt::CTRL | Qt::Key_S));
    addClickShortcut(*form.generateButton(), QKeySequence(Qt::CTRL | Qt::Key_G));
}

} // namespace relquill
