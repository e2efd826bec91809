/*
 * Takes one torrent from the member's click to a saved file and filled fields. make() settles the
 * content, withAnnounce() obtains the tracker address, withOutput() the target path, start()
 * launches the job, and finish() writes the bytes and updates the form. Any of these steps may end
 * the run. Answers can arrive late, so state is carried between steps: m_run tells a current
 * answer from a stale one, m_awaitingAnnounce holds a run paused for the settings, and m_making
 * holds the run the job works on.
 */
#include "generator/form_torrent.h"

#include "core/file_io.h"
#include "generator/release_form.h"
#include "generator/section_catalogue.h"
#include "generator/torrent_bar.h"
#include "generator/torrent_fill.h"
#include "platform/file_dialogs.h"
#include "platform/message_boxes.h"
#include "torrent/torrent_support.h"

#include <QDir>
#include <QFileInfo>

namespace relquill {

namespace {
const QString kCaption = QStringLiteral("Торрент");
}

FormTorrent::FormTorrent(ReleaseForm& form, NamedValues& values, FileDialogs& dialogs, MessageBoxes& boxes,
                         TorrentBar& bar)
    : QObject(&form)
    , m_form(form)
    , m_values(values)
    , m_dialogs(dialogs)
    , m_boxes(boxes)
    , m_bar(bar) {
    connect(&bar, &TorrentBar::makeClicked, this, [this] { make(); });
    connect(&bar, &TorrentBar::makeOf, this, &FormTorrent::make);
    connect(&bar, &TorrentBar::cancelClicked, this, &FormTorrent::cancel);
}

FormTorrent::~FormTorrent() = default;

void FormTorrent::setSupport(TorrentSupport* support) {
    // Without this the previous support's announceSaved could still resume a run.
    if (m_support)
        disconnect(m_support, nullptr, this, nullptr);
    m_support = support;
    if (!support)
        return;
    // The member was asked for the announce address and has typed it: the torrent goes on.
    connect(support, &TorrentSupport::announceSaved, this, [this] {
        // Moving the run out empties the member first, so saving the address again resumes
        // nothing, and withAnnounce() may park a run there anew.
        if (std::unique_ptr<Pending> pending = std::move(m_awaitingAnnounce))
            withAnnounce(*pending);
    });
}

void FormTorrent::setDropped(const QString& path) {
    m_dropped = path;
    m_bar.offerChoice(path);
}

void FormTorrent::make(const QString& chosen) {
    if (isMaking())
        return;
    // A new number makes answers to earlier requests stale: one asked under 3 is dropped once
    // m_run is 4.
    ++m_run;
    m_awaitingAnnounce.reset();
    if (!m_support) {
        fail(QStringLiteral("Торренты в этой сборке недоступны."));
        return;
    }
    // A given path that no longer exists is treated as none given, and contentPath() decides.
    const QString content =
        !chosen.isEmpty() && QFileInfo::exists(chosen) ? QDir::cleanPath(chosen) : contentPath();
    // Empty means the folder dialog gave no folder, so the run ends without a message.
    if (!content.isEmpty())
        withAnnounce({content, {}});
}

void FormTorrent::cancel() {
    ++m_run; // an answer still on its way about the announce address starts nothing
    m_awaitingAnnounce.reset();
    m_job.cancel(); // a result already on its way counts as stopped too
}

QString FormTorrent::contentPath() {
    if (!m_dropped.isEmpty() && QFileInfo::exists(m_dropped))
        return QDir::cleanPath(m_dropped);
    const QString release = m_form.releaseFilePath();
    const QString picked =
        m_dialogs.openFolder(QStringLiteral("Папка раздачи"),
                             release.isEmpty() ? QString::fromStdString(pathToUtf8(programFolderOf(m_values)))
                                               : QFileInfo(release).absolutePath());
    return picked.isEmpty() ? QString() : QDir::cleanPath(picked);
}

// NAME.torrent beside the release file; while the release has no file, where the member says (first
// offered beside the shared file or folder), as a new release is saved.
QString FormTorrent::outputPath(const QString& content) {
    const QString name = QFileInfo(content).fileName();
    // The path arrives cleaned, so "D:/Films/" has become "D:/Films" and gives "Films"; a bare
    // root such as "/" still has no name.
    if (name.isEmpty()) {
        fail(QStringLiteral("%1: у папки нет имени для торрента.").arg(content));
        return {};
    }
    const QString release = m_form.releaseFilePath();
    QString output;
    if (!release.isEmpty()) {
        output = QDir(QFileInfo(release).absolutePath()).filePath(name + QStringLiteral(".torrent"));
    } else {
        output = m_dialogs.saveFile(
            QStringLiteral("Сохранить торрент"),
            QDir(QFileInfo(content).absolutePath()).filePath(name + QStringLiteral(".torrent")),
            QStringLiteral("Торрент (*.torrent)"));
        if (output.isEmpty())
            return {};
        // Added before the checks below, so that they look at the name that is really written.
        if (!output.endsWith(QStringLiteral(".torrent"), Qt::CaseInsensitive))
            output += QStringLiteral(".torrent");
    }
    const QFileInfo file(output);
    if (file.isDir()) {
        fail(QStringLiteral("%1: это папка.").arg(output));
        return {};
    }
    // exists() follows a link, so a link whose target is missing is caught only by isSymLink().
    if ((file.exists() || file.isSymLink()) &&
        !m_boxes.askYesNo(QStringLiteral("Файл %1 уже есть. Заменить его?").arg(output), kCaption,
                          MessageBoxes::Icon::Question))
        return {};
    return output;
}

void FormTorrent::withAnnounce(const Pending& pending) {
    const QPointer<FormTorrent> alive(this);
    m_support->readAnnounce([alive, pending, run = m_run](const QString& announce) {
        // The answer may come after this object is gone, so alive is tested before anything is
        // reached through it. A job already running or a changed m_run also drops the answer.
        if (!alive || alive->isMaking() || alive->m_run != run)
            return;
        if (announce.isEmpty() &&
            alive->m_boxes.askYesNo(QStringLiteral("Адрес анонса трекера не задан. Задать его сейчас?\r\n"
                                                   "(Нет — торрент без адреса анонса.)"),
                                    kCaption, MessageBoxes::Icon::Question)) {
            // Parked before the settings open, so an address saved while they are showing finds
            // the run. announceSaved then sends it through withAnnounce() again, which reads the
            // address afresh.
            alive->m_awaitingAnnounce = std::make_unique<Pending>(pending);
            alive->m_support->showSettings();
            return;
        }
        alive->withOutput(pending, announce);
    });
}

void FormTorrent::withOutput(Pending pending, const QString& announce) {
    pending.output = outputPath(pending.content);
    // An empty path means the member declined or fail() has already spoken.
    if (!pending.output.isEmpty())
        start(pending, announce);
}

void FormTorrent::start(const Pending& pending, const QString& announce) {
    // Loaded here, on the window thread; the job takes the module's interface along.
    const LoadedModule<TorrentModule> module = m_support->maker().load();
    if (!module.module) {
        fail(QStringLiteral("Торренты недоступны: %1").arg(m_support->moduleError()));
        return;
    }
    const std::filesystem::path folder = programFolderOf(m_values);
    TorrentJobRequest request;
    request.path = pending.content;
    request.leaveOut = configuredLeaveOut(folder / "config.ini");
    request.limits = sectionPieceLimits(folder / pathFromUtf8(kCatalogueFile), m_form.sectionName());
    request.options.announce = announce.toStdString();
    // finish() reads the output path from here; the job is not given it.
    m_making = pending;
    // The job gets its own copies of the request and the module and uses no member of this object.
    // The result and progress callbacks do use it.
    m_job =
        runThenCallback([request = std::move(request), module](
                            const JobControl& control) { return makeTorrentJob(request, module, control); },
                        this, [this](const TorrentJobResult& result) { finish(result); },
                        [this](std::uint64_t done, std::uint64_t total) { m_bar.setProgress(done, total); });
    m_bar.setMaking(true);
    emit status(QStringLiteral("Торрент: %1…").arg(QFileInfo(pending.content).fileName()));
}

void FormTorrent::finish(const TorrentJobResult& result) {
    m_bar.setMaking(false);
    // A job may finish just before it is stopped; the result's own flag is then unset, and
    // m_job.cancelled() keeps the bytes from being written.
    if (result.made.cancelled || m_job.cancelled()) {
        emit status(QStringLiteral("Торрент не сделан: остановлен"));
        return;
    }
    if (!result.error().empty()) {
        fail(QString::fromStdString(torrentFailureText(result.error())));
        return;
    }
    // Written before the form is touched: a failed write leaves the release's recorded torrent and
    // its fields as they were.
    if (std::string why;
        !writeFileAtomically(pathFromUtf8(m_making.output.toStdString()), result.made.bytes, &why)) {
        fail(QStringLiteral("%1: не удалось записать (%2).")
                 .arg(m_making.output, QString::fromStdString(why)));
        return;
    }
    m_form.recordTorrent(m_making.output); // kept with the release, for publishing
    const QString filled = m_form.applyFills(
        torrentFills(m_form.fieldDefinitions(), result.content, result.made.infoHash), kCaption);
    QString text = QStringLiteral("Торрент сохранён: %1").arg(m_making.output) + filled;
    if (!result.content.leftOut.empty()) {
        QStringList names;
        for (const LeftOut& left : result.content.leftOut)
            names << QString::fromStdString(left.path);
        text += QStringLiteral(" — не вошли: %1").arg(names.join(QStringLiteral(", ")));
    }
    emit status(text);
}

void FormTorrent::fail(const QString& reason) {
    m_boxes.inform(reason, kCaption, MessageBoxes::Icon::Error);
    emit status(QStringLiteral("Торрент не сделан"));
}

} // namespace relquill
