#pragma once

#include "core/named_values.h"
#include "core/recovery_record.h"
#include "core/release_values.h"
#include "generator/media_fill.h"
#include "generator/release_form_model.h"
#include "media/media_properties.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QStatusBar;

namespace relquill {

class FieldPanel;
class FileDialogs;
class FormTorrent;
class MediaDrop;
class MessageBoxes;
class ReleaseSaver;
class ShotPanel;
class ShellOpener;
class StatusLine;
class TorrentBar;
class ModuleShotTaker;
class TorrentSupport;
class ValuePicker;

// The window in which the member fills in one release of one section. Create it without a parent (it
// has its own task-bar button) and send `openForSection` at once; any number may be open together.
class ReleaseForm : public QWidget, public ReleaseValues {
    Q_OBJECT
public:
    // The form owns its value picker and saves through its own saver (dialogs and boxes).
    ReleaseForm(NamedValues& values, ShellOpener& shell, FileDialogs& dialogs, MessageBoxes& boxes,
                QWidget* parent = nullptr);
    ~ReleaseForm() override;

    // Inputs from the main window.
    void openForSection(const QString& section);
    void loadValues(const QString& releaseFilePath);
    void makeCurrent() {}
    void beforeUnload() {}
    // The value picker's answer, for the field whose "+" was pressed last.
    void setPicked(const QString& value);

    // Whether the values differ from those last opened, loaded or saved (a restored form always
    // does until it is saved or its changes are given up).
    bool isModified() const;
    // Before the form goes: a modified form asks "Сохранить изменения в релизе «file»?" (without the
    // name while it has no file). True when it may go
    // (saved, or the changes given up); false when the member stays (Cancel, or a cancelled save).
    bool confirmClose();
    // Runs "сохранить": into the form's own file when it has one, else as saveAsNow(); true once the
    // values are in a file, which then becomes the form's file.
    bool saveNow();
    // "Сохранить как": asks for a path, starting at the form's file.
    bool saveAsNow();
    // The member gave the changes up: the form counts as unmodified from here on.
    void giveUpChanges();
    // How the form is named in a list of unsaved work.
    QString displayName() const;

    // Everything the member typed and picked, to survive a crash; and putting it back into a form
    // freshly opened for the same section. A restored form counts as modified.
    RecoveryRecord recoveryRecord() const;
    void restore(const RecoveryRecord& record);

    // The rest of the release, saved and loaded with its file and kept in its recovery record: the
    // template picked, the post as edited in the Post window, the media dropped last, the .torrent
    // made, the uploaded screenshots, the published topic. Any change but the template's makes the
    // form modified. The form's own size goes into the file and the record besides (formSize), and
    // comes back from them, but is no part of extras(): sizing the form is no change to save.
    const ReleaseExtras& extras() const { return m_extras; }
    // Takes all of it over: picks the template, gives the media back to the screenshot strip and
    // "торрент…" (when it is still there); announced as a change when anything differs.
    void setExtras(const ReleaseExtras& extras);
    // The .torrent just made of this release's media.
    void recordTorrent(const QString& path);

    // Release values (read at generation and saving time).
    std::vector<std::string> fieldIdentifiers() const override;
    std::string fieldValue() const override;
    std::string templatePath() const override;
    std::string titleMask() const override;
    std::string newTopicAddress() const override;
    std::string sectionName() const override;

    const SectionRecord& section() const { return m_model.section(); }
    QString releaseFilePath() const { return m_releaseFilePath; }
    QString statusText() const;
    int shownField() const { return m_shown; }
    int navigationPosition() const { return m_model.navigationPosition(); }

    // The controls, as a member sees them.
    int fieldCount() const { return static_cast<int>(m_panels.size()); }
    FieldPanel* panel(int field) const { return m_panels.at(static_cast<std::size_t>(field)); }
    QListWidget* fieldList() const { return m_fieldList; }
    QComboBox* templateList() const { return m_templates; }
    QPushButton* rulesButton() const { return m_rules; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* generateButton() const { return m_generate; }
    QSplitter* splitter() const { return m_splitter; }
    ValuePicker* valuePicker() const { return m_picker; }
    // Dropped media files and folders fill the fields that have Media= in the field definitions.
    MediaDrop* mediaDrop() const { return m_media; }
    QString mediaStatus() const;
    // The status bar's line: the author line, or the last message (elided in the middle when long).
    StatusLine* statusLine() const { return m_statusLine; }
    // Screenshots of the media last dropped, uploaded into the field with Shots=.
    ShotPanel* shotPanel() const { return m_shots; }
    // "торрент…" makes the release's torrent of the latest drop, with what every form shares.
    void setTorrentSupport(TorrentSupport* support);
    // The program's screenshot module, shared by every form.
    void setShotModule(ModuleShotTaker* module);
    TorrentBar* torrentBar() const { return m_torrentBar; }
    FormTorrent* torrent() const { return m_torrent; }
    const std::vector<FieldDefinition>& fieldDefinitions() const { return m_model.fields(); }
    // Puts `fills` into their fields, asking first (in a box captioned `caption`) whether fields the
    // member filled may be replaced; returns what the status line adds (the fields filled).
    QString applyFills(const std::vector<MediaFill>& fills, const QString& caption);

signals:
    void generateRequested();
    void saveRequested();
    // A value or the template changed by the member (or put back by restore).
    void changed();
    // Saved, or closed or given up: nothing is left for a crash to take.
    void settled();
    // A field's "+": the value picker should open this list file; its answer comes back via setPicked.
    void pickRequested(const QString& listFilePath);

private:
    void switchToField(int field);
    void moveTo(int field);
    void layOutButtonBar();
    void clearFields();
    void openRules();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void watchForChanges(FieldPanel* panel);
    std::vector<QString> currentValues() const;
    void markUnmodified();
    bool keepsEveryCharacter();
    bool settleSaved(const QString& path);
    void noteExtras(const ReleaseExtras& extras);
    ReleaseExtras keptExtras() const;
    void applyExtras();
    void showTitle();
    void fillFromMedia(const MediaReading& reading);
    const FieldDefinition* shotsTarget() const;
    void fillShots(const QString& bbcode);
    void stopJobs();

    NamedValues& m_values;
    ShellOpener& m_shell;
    MessageBoxes& m_boxes;
    ReleaseFormModel m_model;
    std::unique_ptr<ReleaseSaver> m_saver;
    ValuePicker* m_picker;
    std::vector<FieldPanel*> m_panels;
    int m_shown = -1;
    int m_pickField = -1;
    std::string m_templatePath;
    QString m_releaseFilePath;
    QString m_caption;                       // the section's
    std::vector<QString> m_unmodifiedValues; // as last opened, loaded or saved
    ReleaseExtras m_extras;
    ReleaseExtras m_unmodifiedExtras; // likewise
    bool m_restored = false;

    QWidget* m_buttonBar;
    QPushButton* m_rules;
    QPushButton* m_save;
    QPushButton* m_cancel;
    QComboBox* m_templates;
    QPushButton* m_generate;
    QSplitter* m_splitter;
    QListWidget* m_fieldList;
    QWidget* m_panelArea;
    QString m_authorLine;
    QStatusBar* m_statusBar = nullptr;
    StatusLine* m_statusLine = nullptr; // the same bar
    MediaDrop* m_media;
    ShotPanel* m_shots;
    TorrentBar* m_torrentBar;
    FormTorrent* m_torrent;
};

} // namespace relquill
