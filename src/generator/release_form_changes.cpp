#include "generator/field_panel.h"
#include "generator/form_placement.h"
#include "generator/form_torrent.h"
#include "generator/release_form.h"
#include "generator/release_saver.h"
#include "generator/shot_panel.h"
#include "platform/message_boxes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>

#include <utility>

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

namespace {
const QString kSavedNote = QStringLiteral("Сохранено: ");
} // namespace

void ReleaseForm::markUnmodified() {
    m_unmodifiedValues = currentValues();
    m_unmodifiedExtras = m_extras;
    m_restored = false;
    showTitle();
}

// "*name.rql — caption": the file the form belongs to, and a mark while it holds unsaved changes.
void ReleaseForm::showTitle() {
    QString title = m_caption;
    if (!m_releaseFilePath.isEmpty())
        title = QFileInfo(m_releaseFilePath).fileName() + QStringLiteral(" — ") + m_caption;
    if (isModified()) {
        title.prepend(QLatin1Char('*'));
        // "Сохранено" no longer holds once something changed after the save.
        if (m_statusBar && m_statusBar->currentMessage().startsWith(kSavedNote))
            m_statusBar->clearMessage();
    }
    setWindowTitle(title);
}

namespace {
// Picking a template is no change to save: it is kept whenever the release is.
bool sameApartFromTemplate(ReleaseExtras a, const ReleaseExtras& b) {
    a.templateName = b.templateName;
    return a == b;
}

// Every surrogate is half of a pair. (QString::isValidUtf16 of Qt 6.4 lets a lone one at the end pass.)
bool pairsWhole(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isSurrogate())
            continue;
        if (!text[i].isHighSurrogate() || i + 1 == text.size() || !text[i + 1].isLowSurrogate())
            return false;
        ++i;
    }
    return true;
}
// What the member sees in a field's control, before any conversion could replace a broken character.
QString shownText(const FieldPanel& panel) {
    if (const QLineEdit* edit = panel.edit())
        return edit->text();
    if (const QComboBox* combo = panel.comboBox())
        return combo->currentText();
    if (const QPlainTextEdit* memo = panel.memo())
        return memo->toPlainText();
    return {};
}
} // namespace

bool ReleaseForm::isModified() const {
    return m_restored || currentValues() != m_unmodifiedValues ||
           !sameApartFromTemplate(m_extras, m_unmodifiedExtras);
}

// A field holding half of a character pair (pasted from a broken source) cannot be saved as it is;
// the member hears which field it is rather than find a "?" in the file later.
bool ReleaseForm::keepsEveryCharacter() {
    for (const FieldPanel* panel : m_panels) {
        if (!pairsWhole(shownText(*panel))) {
            m_boxes.inform(QStringLiteral("Релиз не сохранён.\nполе «%1»: испорченный текст (половина пары "
                                          "UTF-16) — сохранить его без потерь нельзя")
                               .arg(QString::fromStdString(panel->definition().name)),
                           QStringLiteral("relquill"), MessageBoxes::Icon::Error);
            return false;
        }
    }
    return true;
}

bool ReleaseForm::saveNow() {
    return keepsEveryCharacter() && settleSaved(m_saver->save(*this, m_releaseFilePath, keptExtras()));
}

bool ReleaseForm::saveAsNow() {
    return keepsEveryCharacter() && settleSaved(m_saver->saveAs(*this, m_releaseFilePath, keptExtras()));
}

// The form's size goes with the release (no change to save in itself, so it is not among the extras
// the form holds).
ReleaseExtras ReleaseForm::keptExtras() const {
    ReleaseExtras kept = m_extras;
    kept.formSize = formSizeText(*this).toStdString();
    return kept;
}

void ReleaseForm::noteExtras(const ReleaseExtras& extras) {
    if (extras == m_extras)
        return;
    m_extras = extras;
    emit changed();
}

void ReleaseForm::setExtras(const ReleaseExtras& extras) {
    if (extras == m_extras)
        return;
    // The post follows the typing in the Post window: only a new template or media is put to work.
    const bool reapply =
        extras.templateName != m_extras.templateName || extras.mediaPath != m_extras.mediaPath;
    m_extras = extras;
    if (reapply)
        applyExtras();
    emit changed();
}

void ReleaseForm::recordTorrent(const QString& path) {
    ReleaseExtras extras = m_extras;
    extras.torrentPath = path.toStdString();
    noteExtras(extras);
}

// The template is picked again when the section still has it; the media goes back to the screenshot
// strip and "торрент…" when it is still there; the form takes its size again.
void ReleaseForm::applyExtras() {
    giveFormSize(*this, QString::fromStdString(std::exchange(m_extras.formSize, {})));
    const int index = m_templates->findText(QString::fromStdString(m_extras.templateName));
    if (m_extras.templateName.empty() || index < 0)
        m_extras.templateName =
            m_templates->currentIndex() >= 0 ? m_templates->currentText().toStdString() : std::string();
    else
        m_templates->setCurrentIndex(index);
    const QString media = QString::fromStdString(m_extras.mediaPath);
    if (!media.isEmpty() && QFileInfo::exists(media)) {
        m_shots->setMediaPath(media);
        m_torrent->setDropped(media);
    }
}

bool ReleaseForm::settleSaved(const QString& path) {
    if (path.isEmpty())
        return false;
    m_releaseFilePath = path;
    markUnmodified();
    m_statusBar->showMessage(kSavedNote + QFileInfo(path).fileName());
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
    // With several forms open the file tells which release is meant.
    const QString question = m_releaseFilePath.isEmpty()
                                 ? QStringLiteral("Сохранить изменения в релизе?")
                                 : QStringLiteral("Сохранить изменения в релизе «%1»?")
                                       .arg(QFileInfo(m_releaseFilePath).fileName());
    switch (m_boxes.askToSave(question, caption)) {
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
    record.extras = keptExtras();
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
    m_extras = record.extras;
    applyExtras();
    m_restored = true;
    emit changed();
}

} // namespace relquill
