// The Release form and its screenshot strip: which field receives the screenshots, and receiving them;
// and the jobs that stop when the form closes.
#include "generator/field_panel.h"
#include "generator/form_torrent.h"
#include "generator/media_drop.h"
#include "generator/release_form.h"
#include "generator/shot_fill.h"
#include "generator/shot_panel.h"

#include <QStatusBar>

namespace relquill {

const FieldDefinition* ReleaseForm::shotsTarget() const {
    const std::optional<std::size_t> field = shotsField(m_model.fields());
    return field && *field < m_panels.size() ? &m_model.fields()[*field] : nullptr;
}

// Asked like every other fill when the field holds something else already.
void ReleaseForm::fillShots(const QString& bbcode) {
    const std::optional<std::size_t> field = shotsField(m_model.fields());
    if (!field || *field >= m_panels.size())
        return;
    const QString note = applyFills({{*field, bbcode.toStdString()}}, QStringLiteral("Скриншоты"));
    m_statusBar->showMessage(m_statusBar->currentMessage() + note);
}

// A closed form, or one whose changes were given up, has nothing running that could fill it later.
void ReleaseForm::stopJobs() {
    m_media->forget();
    m_shots->stop();
    m_torrent->cancel();
}

} // namespace relquill
