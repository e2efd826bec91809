#pragma once

#include "generator/shot_fill.h"
#include "platform/job.h"
#include "shots/module_shot_taker.h"
#include "shots/shot_job.h"

#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;

namespace relquill {

class FileDialogs;
class ImageUploader;
class MessageBoxes;
class NamedValues;
class ShellOpener;
struct UploadedPicture;

// The Release form's screenshot strip: takes screenshots of the media last dropped onto the form,
// uploads them with the chosen uploader file and hands the BBCode of all of them to the form, with
// progress and a stop button. Nothing reaches the field unless every picture was taken and uploaded.
// The pictures go into a new private folder for each run (makeShotFolder), removed when it is over.
// Without any uploader file the pictures are kept in a new folder beside the release file (or in the
// member's pictures folder): the strip says where, offers to open it, and puts their file names into
// the field only when the member says so.
class ShotPanel : public QWidget {
    Q_OBJECT
public:
    // `target` gives, when asked, the field that receives the screenshots (null: the section has none).
    // `releaseFile` gives the form's release file ("" while it has none).
    ShotPanel(const NamedValues& values, FileDialogs& dialogs, MessageBoxes& boxes, ShellOpener& shell,
              std::function<const FieldDefinition*()> target, std::function<QString()> releaseFile,
              QWidget* parent = nullptr);
    ~ShotPanel() override;

    void setMediaPath(const QString& path) { m_mediaPath = path; }
    // The program's screenshot module, which every form shares (loaded with the first run of any).
    // Without it (and without a test's taker) screenshots are unavailable.
    void setModule(ModuleShotTaker* module) { m_module = module; }
    ModuleShotTaker* module() const { return m_module; }
    // Tests take screenshots (the screenshot module otherwise) and upload without waiting long.
    void setTaker(ShotTaker taker) { m_taker = std::move(taker); }
    void setUploadTimeout(int milliseconds);

    // Puts the strip's controls last in the window's Tab order, where they are read (under the fields).
    void moveToEndOfFocusChain();

    void start();
    // "стоп", and a form that closes: the run ends without filling anything, even when its result is
    // already on its way; the folder goes with what was written.
    void stop();
    bool running() const;

    QPushButton* takeButton() const { return m_take; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* addButton() const { return m_add; }
    // "папка": opens the folder the last run without an uploader kept its pictures in.
    QPushButton* folderButton() const { return m_openFolder; }
    QString keptFolder() const { return m_kept; }
    QComboBox* uploaderList() const { return m_uploaders; }
    QProgressBar* progress() const { return m_progress; }

signals:
    // Every picture is uploaded: the BBCode for the field.
    void shotsReady(const QString& bbcode);
    // What the strip is doing, or why it stopped; for the form's status bar.
    void told(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::filesystem::path programFolder() const;
    void fillUploaderList();
    void addUploader();
    void shotsTaken(const ShotsTaken& taken);
    void uploaded(const QList<UploadedPicture>& pictures);
    void finish(const QString& text);
    std::filesystem::path keptFolderParent() const;
    static std::filesystem::path makeKeptFolder(const std::filesystem::path& parent,
                                                const std::filesystem::path& video);
    void keep(const ShotsTaken& taken);

    const NamedValues& m_values;
    FileDialogs& m_dialogs;
    MessageBoxes& m_boxes;
    ShellOpener& m_shell;
    std::function<const FieldDefinition*()> m_target;
    std::function<QString()> m_releaseFile;
    QString m_mediaPath;
    FieldDefinition m_field;             // the one being filled
    ModuleShotTaker* m_module = nullptr; // the program's; loaded on the window thread
    ShotTaker m_taker;                   // a test's, instead of the module
    Job m_job;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<ImageUploader> m_uploader;
    std::filesystem::path m_folder; // the run's own, while it is under way
    bool m_stopping = false;
    bool m_keeping = false; // this run keeps its pictures: there is no uploader
    QString m_kept;         // the folder the last such run kept them in

    QPushButton* m_take;
    QComboBox* m_uploaders;
    QPushButton* m_add;
    QProgressBar* m_progress;
    QPushButton* m_stop;
    QPushButton* m_openFolder;
};

} // namespace relquill
