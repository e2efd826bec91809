#include "cli/cli_shots_upload.h"

#include "core/file_io.h"
#include "generator/shot_fill.h"
#include "hosting/image_uploader.h"
#include "hosting/uploader_file.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>

#include <memory>

namespace relquill {

std::optional<CustomUploader> readUploaderFile(const std::filesystem::path& file, std::string& error) {
    const FileRead read = readFile(file, 256 * 1024);
    if (!read.ok()) {
        error = read.failure == ReadFailure::Missing ? "no such file: " + pathToUtf8(file)
                                                     : readFailureMessage(file, read.failure);
        return std::nullopt;
    }
    UploaderRead uploader = readCustomUploader(read.bytes);
    if (!uploader.uploader)
        error = pathToUtf8(file.filename()) + ": " + uploader.error;
    return std::move(uploader.uploader);
}

ShotsUpload uploadShots(const std::vector<std::filesystem::path>& pictures, const CustomUploader& uploader) {
    ShotsUpload result;
    static int argc = 1;
    static char name[] = "relquill-cli";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);
    QNetworkAccessManager network;
    ImageUploader upload(network);
    QEventLoop loop;
    QList<UploadedPicture> done;
    bool ended = false;
    QObject::connect(&upload, &ImageUploader::finished, &loop, [&](const QList<UploadedPicture>& pictures) {
        done = pictures;
        ended = true;
        loop.quit();
    });
    QStringList files;
    for (const std::filesystem::path& picture : pictures)
        files << QString::fromStdString(pathToUtf8(picture));
    if (!upload.upload(uploader, files)) {
        result.error = "nothing to upload";
        return result;
    }
    if (!ended) // every picture may fail before it is sent, ending the run before the loop runs
        loop.exec();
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
