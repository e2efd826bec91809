/*
 * Runs the screenshot strip of a Release form from the click to the finished BBCode. start()
 * checks the field, the video and the uploader, makes a folder and launches a job. Its result
 * comes to shotsTaken(), which either keeps the pictures or hands them to the uploader, whose
 * answer arrives in uploaded() and leaves as shotsReady(). stop() marks the run and cancels it;
 * the handlers of the results then clear up and call finish(). m_folder, m_field, m_keeping and
 * m_stopping describe the current run, so start() sets them before the job begins.
 */
#include "generator/shot_panel.h"

#include "core/file_io.h"
#include "generator/section_catalogue.h"
#include "hosting/image_uploader.h"
#include "hosting/uploader_shelf.h"
#include "platform/file_dialogs.h"
#include "platform/message_boxes.h"
#include "platform/shell_opener.h"
#include "shots/module_shot_taker.h"
#include "shots/shot_folder.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>

#include <utility>

namespace relquill {

namespace {

// A strip the program gave no module (only a form made on its own, as in a test without a taker).
const char* const kNoShotModule = "снимки экрана недоступны: нет модуля";

QString caption() {
    return QStringLiteral("Скриншоты");
}

QString stoppedText() {
    return QStringLiteral("отменено");
}

} // namespace

// The target and the release file come as functions, so they are asked for when needed and the
// strip does not hold an answer that has gone stale.
ShotPanel::ShotPanel(const NamedValues& values, FileDialogs& dialogs, MessageBoxes& boxes, ShellOpener& shell,
                     std::function<const FieldDefinition*()> target, std::function<QString()> releaseFile,
                     QWidget* parent)
    : QWidget(parent)
    , m_values(values)
    , m_dialogs(dialogs)
    , m_boxes(boxes)
    , m_shell(shell)
    , m_target(std::move(target))
    , m_releaseFile(std::move(releaseFile))
    , m_network(std::make_unique<QNetworkAccessManager>())
    , m_uploader(std::make_unique<ImageUploader>(*m_network))
    , m_take(new QPushButton(QStringLiteral("скриншоты"), this))
    , m_uploaders(new QComboBox(this))
    , m_add(new QPushButton(QStringLiteral("загрузчик…"), this))
    , m_progress(new QProgressBar(this))
    , m_stop(new QPushButton(QStringLiteral("стоп"), this))
    , m_openFolder(new QPushButton(QStringLiteral("папка"), this)) {
    m_take->setToolTip(QStringLiteral("Снять скриншоты с перетащенного видео и загрузить их на хостинг"));
    m_uploaders->setToolTip(QStringLiteral("Загрузчик картинок (файл .sxcu хостинга)"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(14);
    m_stop->setEnabled(false);
    m_openFolder->setVisible(false); // until pictures are kept here
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_take);
    layout->addWidget(m_uploaders, 1);
    layout->addWidget(m_add);
    layout->addWidget(m_progress, 1);
    layout->addWidget(m_stop);
    layout->addWidget(m_openFolder);

    connect(m_take, &QPushButton::clicked, this, &ShotPanel::start);
    connect(m_stop, &QPushButton::clicked, this, &ShotPanel::stop);
    connect(m_add, &QPushButton::clicked, this, &ShotPanel::addUploader);
    // The button stays hidden until pictures are kept, but the path is tested as well, so an empty
    // one is never passed to the shell.
    connect(m_openFolder, &QPushButton::clicked, this, [this] {
        if (!m_kept.isEmpty())
            m_shell.openDocument(m_kept);
    });
    // activated comes from the member's own pick, not from changes made in code, so refilling the
    // list does not overwrite the stored choice.
    connect(m_uploaders, &QComboBox::activated, this, [this](int index) {
        UploaderShelf(programFolder()).choose(m_uploaders->itemText(index).toStdString());
    });
    // Uploading fills the second half of the bar, after the job has filled the first: 1 of 4 MB
    // sent gives 50 + 12 = 62. An unknown total stays at 50 and avoids a division by zero.
    connect(m_uploader.get(), &ImageUploader::progressed, this, [this](qint64 sent, qint64 total) {
        m_progress->setValue(50 + static_cast<int>(total > 0 ? sent * 50 / total : 0));
    });
    connect(m_uploader.get(), &ImageUploader::finished, this, &ShotPanel::uploaded);
}

ShotPanel::~ShotPanel() {
    // Nothing may come back into a panel that is going, and nothing here waits for the run: it stops
    // at its next frame and removes its folder itself.
    m_uploader->disconnect(this);
    // The uploader works through m_network, which it holds from construction, so it goes first
    // while the network manager still exists.
    m_uploader.reset();
    m_job.cancel();
    removeShotFolder(m_folder);
}

// Worked out anew on each call, so a later change of the named value `curdir` is followed.
std::filesystem::path ShotPanel::programFolder() const {
    return programFolderOf(m_values);
}

// Read again at each showing, so uploaders added through another form's strip appear here too.
void ShotPanel::showEvent(QShowEvent* event) {
    fillUploaderList();
    QWidget::showEvent(event);
}

void ShotPanel::setUploadTimeout(int milliseconds) {
    m_uploader->setTimeout(milliseconds);
}

// Places the strip's controls after the window's other widgets in Tab order. Call it once those
// widgets exist: ones added later are not taken into account.
void ShotPanel::moveToEndOfFocusChain() {
    QWidget* last = nullptr;
    // The focus chain is a ring, so the walk starts after the window and ends on coming back to
    // it. The last widget outside the strip is the anchor; with none there is nothing to follow.
    for (QWidget* widget = window()->nextInFocusChain(); widget != window();
         widget = widget->nextInFocusChain()) {
        if (widget != this && !isAncestorOf(widget))
            last = widget;
    }
    if (!last)
        return;
    QWidget* previous = last;
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_take, m_uploaders, m_add, m_stop, m_openFolder}) {
        // Each control is hung behind the one before it, which keeps the strip's left-to-right
        // order. The progress bar is left out as it takes no input.
        setTabOrder(previous, control);
        previous = control;
    }
}

// A run has two stages, the job and then the upload; either one blocks a new start() and lets
// stop() act.
bool ShotPanel::running() const {
    return m_job.running() || m_uploader->running();
}

void ShotPanel::fillUploaderList() {
    const UploaderShelf shelf(programFolder());
    m_uploaders->clear();
    for (const std::string& name : shelf.names())
        m_uploaders->addItem(QString::fromStdString(name));
    // If the stored choice is not among the names, the list stays on the entry it already shows.
    m_uploaders->setCurrentText(QString::fromStdString(shelf.chosen()));
}

void ShotPanel::addUploader() {
    const QString file = m_dialogs.openFile(QStringLiteral("Загрузчик картинок"), QDir::homePath(),
                                            QStringLiteral("Загрузчики (*.sxcu);;Все файлы (*)"));
    if (file.isEmpty())
        return;
    const std::string problem = UploaderShelf(programFolder()).keep(pathFromUtf8(file.toStdString()));
    if (!problem.empty()) {
        m_boxes.inform(QString::fromStdString(problem), caption(), MessageBoxes::Icon::Error);
        return;
    }
    fillUploaderList();
}

// Nothing is created or changed until all checks have passed, so a refused start leaves the strip
// as it was. The first problem found is the one told.
void ShotPanel::start() {
    if (running())
        return;
    const FieldDefinition* field = m_target ? m_target() : nullptr;
    // No uploader file at all: the pictures are kept here. One that cannot be read is named instead.
    const UploaderShelf shelf(programFolder());
    const bool keeping = shelf.names().empty();
    QString problem;
    if (!field)
        problem = QStringLiteral("В разделе нет поля для скриншотов (Shots=).");
    else if (m_mediaPath.isEmpty())
        problem = QStringLiteral("Сначала перетащите на форму видео релиза.");
    else if (!keeping) {
        // Read here just to refuse early, before time is spent on pictures that could not be
        // uploaded; shotsTaken() reads the choice again for the upload itself.
        if (const UploaderRead read = shelf.chosenUploader(); !read.uploader)
            problem = QString::fromStdString(read.error);
    }
    // With no dropped path this gives an empty result, and the earlier problem text is kept.
    const std::filesystem::path video = shotVideo(pathFromUtf8(m_mediaPath.toStdString()));
    if (problem.isEmpty() && video.empty())
        problem = QStringLiteral("В %1 нет видео.").arg(m_mediaPath);
    if (!problem.isEmpty()) {
        m_boxes.inform(problem, caption(), MessageBoxes::Icon::Information);
        return;
    }
    // A folder of the run's own: a shared one could hold someone else's links where the pictures go;
    // kept pictures get a new one too, so no earlier picture is replaced.
    const std::filesystem::path keptParent = keeping ? keptFolderParent() : std::filesystem::path();
    m_folder = keeping ? makeKeptFolder(keptParent, video) : makeShotFolder();
    if (m_folder.empty() && keeping) {
        m_boxes.inform(QStringLiteral("Не создать папку для скриншотов в %1.")
                           .arg(QDir::toNativeSeparators(QString::fromStdString(pathToUtf8(keptParent)))),
                       caption(), MessageBoxes::Icon::Error);
        return;
    }
    if (m_folder.empty()) {
        m_boxes.inform(QStringLiteral("Не создать папку для скриншотов (ни в $XDG_RUNTIME_DIR, ни в %1).")
                           .arg(QDir::tempPath()),
                       caption(), MessageBoxes::Icon::Error);
        return;
    }
    // A copy, so uploaded() formats the pictures by the definition the run began with, even if the
    // form's fields have changed since.
    m_field = *field;
    m_stopping = false;
    m_keeping = keeping;
    ShotRequest request;
    request.video = video;
    request.folder = m_folder;
    request.count = field->shots;
    request.privateFiles = !keeping; // kept pictures are the member's like any other
    m_take->setEnabled(false);
    m_stop->setEnabled(true);
    // A taker that was set takes precedence over the module. Without either, an empty module
    // carrying kNoShotModule is passed on in place of an interface.
    m_progress->setValue(0);
    // The module is loaded here, on the window thread, as the torrent module is; the run takes its
    // interface along.
    const ShotTaker taker =
        m_taker ? m_taker
                : moduleShotTaker(m_module ? m_module->load()
                                           : LoadedModule<ShotsModule>{nullptr, kNoShotModule});
    // The job captures the taker and the request by value and touches no member of the panel, so
    // the panel can be destroyed while the job is still stopping. Results and progress come back
    // through the callbacks tied to `this`.
    m_job = runThenCallback(
        [taker, request](const JobControl& control) { return takeShotsJob(taker, request, control); }, this,
        [this](const ShotsTaken& taken) { shotsTaken(taken); },
        [this](std::uint64_t done, std::uint64_t total) {
            // Taking pictures fills the first half of the bar: 3 of 4 done gives 37.
            m_progress->setValue(total > 0 ? static_cast<int>(done * 50 / total) : 0);
        });
    emit told(
        QStringLiteral("Скриншоты: снимаю %1…").arg(QString::fromStdString(pathToUtf8(video.filename()))));
}

// Leaves the buttons and the folder alone: the handler that receives the cancelled result clears
// them. Both stages are cancelled, as either may be the one running.
void ShotPanel::stop() {
    if (!running())
        return;
    m_stopping = true; // a result already on its way counts as stopped too
    m_job.cancel();
    m_uploader->cancel();
}

// The kept case comes first because its folder lies among the member's own files and is removed
// only when empty, while a temporary folder goes through removeShotFolder().
void ShotPanel::shotsTaken(const ShotsTaken& taken) {
    if (m_keeping && (m_stopping || !taken.error.empty() || taken.files.empty())) {
        std::error_code ignored;
        std::filesystem::remove(std::exchange(m_folder, {}), ignored); // only while the run left it empty
        finish(QStringLiteral("Скриншоты: ") +
               (m_stopping ? stoppedText() : QString::fromStdString(taken.error)));
        return;
    }
    if (m_keeping) {
        keep(taken);
        return;
    }
    if (m_stopping || !taken.error.empty() || taken.files.empty()) {
        // exchange() empties m_folder as it hands the path over, so the destructor does not try to
        // remove the same folder again.
        removeShotFolder(std::exchange(m_folder, {}));
        finish(QStringLiteral("Скриншоты: ") +
               (m_stopping ? stoppedText() : QString::fromStdString(taken.error)));
        return;
    }
    // The choice is read afresh, so an uploader picked while the pictures were being taken is the
    // one used, and one that has become unreadable ends the run here.
    const UploaderRead read = UploaderShelf(programFolder()).chosenUploader();
    if (!read.uploader) {
        removeShotFolder(std::exchange(m_folder, {}));
        finish(QStringLiteral("Скриншоты: ") + QString::fromStdString(read.error));
        return;
    }
    QStringList files;
    for (const std::filesystem::path& file : taken.files)
        files << QString::fromStdString(pathToUtf8(file));
    emit told(QStringLiteral("Скриншоты: загружаю %1…").arg(files.size()));
    // The temporary folder must outlive this call, since the upload reads its files; uploaded()
    // removes it.
    m_uploader->upload(*read.uploader, files);
}

// One failed picture ends the whole run with its error, so the field never receives an incomplete
// set.
void ShotPanel::uploaded(const QList<UploadedPicture>& pictures) {
    removeShotFolder(std::exchange(m_folder, {}));
    if (m_stopping) {
        finish(QStringLiteral("Скриншоты: ") + stoppedText());
        return;
    }
    std::vector<HostedShot> shots;
    for (const UploadedPicture& picture : pictures) {
        if (!picture.error.isEmpty()) {
            finish(QStringLiteral("Скриншоты не загружены: ") + picture.error);
            return;
        }
        shots.push_back({picture.url.toStdString(), picture.thumbnail.toStdString()});
    }
    // A text field takes one picture a line, as members write them; a one-line field a row of them.
    const QString bbcode = QString::fromStdString(
        shotsBbcode(m_field.shotTemplate, shots, m_field.kind == FieldKind::Text ? "\r\n" : " "));
    // The closing text goes out before the BBCode, because ReleaseForm::fillShots() appends its
    // note to whatever the status bar shows at that moment.
    finish(QStringLiteral("Скриншоты: %1 загружено").arg(pictures.size()));
    emit shotsReady(bbcode);
}

// Returns the strip to idle. A path that ends a run without calling this would leave the start
// button disabled.
void ShotPanel::finish(const QString& text) {
    m_take->setEnabled(true);
    m_stop->setEnabled(false);
    m_progress->setValue(0);
    emit told(text);
}

} // namespace relquill
