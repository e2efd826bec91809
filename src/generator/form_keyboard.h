#pragma once

namespace relquill {

class ReleaseForm;

// The Release form's keys: Ctrl+S "сохранить", Ctrl+Shift+S "сохранить как", Ctrl+G "генерировать". Tab and
// Shift+Tab walk the button bar, the field list and the shown field; Up, Down and Enter in a field move
// between fields. Esc does not close the form: a closed form cannot be shown again, and its values would be
// out of reach.
void useFormKeyboard(ReleaseForm& form);

} // namespace relquill
