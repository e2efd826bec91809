#include "generator/field_panel.h"
#include "generator/release_form.h"
#include "generator/release_saver.h"
#include "platform/message_boxes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QStatusBar>

// The Release form's unsaved changes: whether there are any, the question before they go, and what a
// crash must not take.

namespace relquill {

std::vector<QString> ReleaseForm::currentValues() const {
    std::vector<QString> values;
    values.reserve(m_panels.size());
    for (const FieldPanel* panel : m_panels)
        values.push_back(panel->value());
    return values;
}

void ReleaseForm::markUnmodified() {
    m_unmodifiedValues = currentValues();
    m_restored = false;
    showTitle();
}

// "*name.rql — caption": the file the form belongs to, and a mark while it holds unsaved changes.
void ReleaseForm::showTitle() {
    QString title = m_caption;
    if (!m_releaseFilePath.isEmpty())
        title = QFileInfo(m_releaseFilePath).fileName() + QStringLiteral(" — ") + m_caption;
    if (isModified())
        title.prepend(QLatin1Char('*'));
    setWindowTitle(title);
}

bool ReleaseForm::isModified() const {
    return m_restored || currentValues() != m_unmodifiedValues;
}

bool ReleaseForm::saveNow() {
    return settleSaved(m_saver->save(*this, m_releaseFilePath));
}

bool ReleaseForm::saveAsNow() {
    return settleSaved(m_saver->saveAs(*this, m_releaseFilePath));
}

bool ReleaseForm::settleSaved(const QString& path) {
    if (path.isEmpty())
        return false;
    m_releaseFilePath = path;
    markUnmodified();
    m_statusBar->showMessage(QStringLiteral("Сохранено: %1").arg(QFileInfo(path).fileName()));
    emit settled();
    return true;
}

void ReleaseForm::giveUpChanges() {
    stopJobs();
    markUnmodified();
    emit settled();
}

bool ReleaseForm::confirmClose() {
    if (!isModified())
        return true;
    const QString caption = m_caption.isEmpty() ? QStringLiteral("relquill") : m_caption;
    switch (m_boxes.askToSave(QStringLiteral("Сохранить изменения в релизе?"), caption)) {
    case MessageBoxes::SaveAnswer::Save:
        return saveNow();
    case MessageBoxes::SaveAnswer::Discard:
        giveUpChanges();
        return true;
    case MessageBoxes::SaveAnswer::Cancel:
        break;
    }
    return false;
}

// "отмена" and the close box only hide the form (it keeps its values), but not before a modified one
// has asked.
void ReleaseForm::closeEvent(QCloseEvent* event) {
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    stopJobs();
    QWidget::closeEvent(event);
    emit settled();
}

QString ReleaseForm::displayName() const {
    QString name = m_caption.isEmpty() ? QString::fromStdString(m_model.section().name) : m_caption;
    if (!m_releaseFilePath.isEmpty())
        name += QStringLiteral(" (%1)").arg(QFileInfo(m_releaseFilePath).fileName());
    return name;
}

RecoveryRecord ReleaseForm::recoveryRecord() const {
    RecoveryRecord record;
    record.kind = RecoveryRecord::Kind::Form;
    record.section = m_model.section().name;
    record.releaseFile = m_releaseFilePath.toStdString();
    if (m_templates->currentIndex() >= 0)
        record.templateName = m_templates->currentText().toStdString();
    for (const FieldPanel* panel : m_panels)
        record.values.emplace_back(panel->definition().identifier, panel->value().toStdString());
    return record;
}

void ReleaseForm::restore(const RecoveryRecord& record) {
    m_releaseFilePath = QString::fromStdString(record.releaseFile);
    // Fields the section no longer has are left out, as when a release file is loaded.
    for (FieldPanel* panel : m_panels) {
        QString value;
        for (const auto& [identifier, text] : record.values) {
            if (identifier == panel->definition().identifier) {
                value = QString::fromStdString(text);
                break;
            }
        }
        panel->replaceValue(value);
    }
    if (const int index = m_templates->findText(QString::fromStdString(record.templateName)); index >= 0)
        m_templates->setCurrentIndex(index);
    m_restored = true;
    emit changed();
}

} // namespace relquill
