/*
 * Binds the form's keys, two through its buttons and one as a direct call.
 */
#include "generator/form_keyboard.h"

#include "generator/release_form.h"
#include "widgets/keyboard_access.h"

#include <QPushButton>
#include <QShortcut>

namespace relquill {

void useFormKeyboard(ReleaseForm& form) {
    addClickShortcut(*form.saveButton(), QKeySequence(Qt::CTRL | Qt::Key_S));
    addClickShortcut(*form.generateButton(), QKeySequence(Qt::CTRL | Qt::Key_G));
    // The form is the shortcut's parent and the connection's context, so the captured reference is
    // valid whenever this runs.
    auto* saveAs = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &form);
    QObject::connect(saveAs, &QShortcut::activated, &form, [&form] { form.saveAsNow(); });
}

} // namespace relquill
