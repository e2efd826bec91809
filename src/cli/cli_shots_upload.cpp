/*
 * Sends pictures to an image host and waits for its answer, so that a command without a window can
 * treat the upload as one plain call. The uploader reports through a signal, and a local event
 * loop runs until the slot has stored the list and called quit. One failed picture is enough to
 * give an error and no BBCode at all.
 */
#include "cli/cli_shots_upload.h"

#include "cli/cli_failure.h"
#include "core/file_io.h"
#include "generator/shot_fill.h"
#include "hosting/image_uploader.h"
#include "hosting/uploader_file.h"
#include "platform/command_loop.h"

#include <QNetworkAccessManager>

namespace relquill {

std::optional<CustomUploader> readUploaderFile(const std::filesystem::path& file, std::string& error) {
    const FileRead read = readFile(file, 256 * 1024);
    if (!read.ok()) {
        error = readProblem(pathToUtf8(file), read.failure);
        return std::nullopt;
    }
    UploaderRead uploader = readCustomUploader(read.bytes);
    if (!uploader.uploader)
        error = pathToUtf8(file.filename()) + ": " + uploader.error;
    return std::move(uploader.uploader);
}

ShotsUpload uploadShots(const std::vector<std::filesystem::path>& pictures, const CustomUploader& uploader) {
    ShotsUpload result;
    CommandLoop loop;
    QNetworkAccessManager network;
    ImageUploader upload(network);
    QList<UploadedPicture> done;
    // Connected before upload() is called, since the signal may fire inside that call and would
    // otherwise be missed, leaving the loop waiting.
    QObject::connect(&upload, &ImageUploader::finished, [&](const QList<UploadedPicture>& pictures) {
        done = pictures;
        loop.quit();
    });
    QStringList files;
    for (const std::filesystem::path& picture : pictures)
        files << QString::fromStdString(pathToUtf8(picture));
    // A refusal returns before the loop is run, as only the finished signal ends it.
    if (!upload.upload(uploader, files)) {
        result.error = "нечего загружать";
        return result;
    }
    loop.run(); // every picture may fail before it is sent, ending the upload before the loop runs
    std::vector<HostedShot> shots;
    for (const UploadedPicture& picture : done) {
        if (!picture.error.isEmpty()) {
            result.error = pathToUtf8(pathFromUtf8(picture.file.toStdString()).filename()) + ": " +
                           picture.error.toStdString();
            return result;
        }
        shots.push_back({picture.url.toStdString(), picture.thumbnail.toStdString()});
    }
    result.bbcode = shotsBbcode(kDefaultShotTemplate, shots, "\n");
    return result;
}

} // namespace relquill
