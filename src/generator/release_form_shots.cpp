// The Release form and its screenshot strip: which field receives the screenshots, and receiving them.
#include "generator/field_panel.h"
#include "generator/release_form.h"
#include "generator/shot_fill.h"

namespace relquill {

const FieldDefinition* ReleaseForm::shotsTarget() const {
    const std::optional<std::size_t> field = shotsField(m_model.fields());
    return field && *field < m_panels.size() ? &m_model.fields()[*field] : nullptr;
}

void ReleaseForm::fillShots(const QString& bbcode) {
    const std::optional<std::size_t> field = shotsField(m_model.fields());
    if (field && *field < m_panels.size())
        m_panels[*field]->replaceValue(bbcode);
}

} // namespace relquill
