/*
 * Turns an uploader's description and one picture into a network request ready to send. The
 * address is built and checked first, then the picture is read, and only then are headers and body
 * filled in, so a refused address costs no reading. The uploader's texts pass through expanded()
 * on the way. The result carries either the raw picture or a multipart form, and sameOrigin stands
 * apart, comparing two addresses for the sender.
 */
#include "hosting/upload_request.h"

#include "hosting/image_uploader.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace relquill {

namespace {

// The caller picks the form of the name: percent-encoded for the address, plain for parameters,
// headers and form fields.
QString expanded(const std::string& text, const QString& fileName) {
    return QString::fromStdString(expandRequestText(text, fileName.toStdString()));
}

// Judged by the suffix alone, not by the bytes; an unknown or absent suffix counts as PNG.
QByteArray imageType(const QString& file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("gif") || suffix == QLatin1String("webp"))
        return "image/" + suffix.toLatin1();
    return "image/png";
}

// A form field's name or file name inside a quoted Content-Disposition value.
QByteArray quotedValue(const QString& text) {
    QByteArray value = text.toUtf8();
    // Backslashes must be doubled first: a"b becomes a\"b, but in the other order the added
    // backslash would be doubled too and the quote would end the value. Line breaks become blanks
    // so that a name cannot start a new header line.
    value.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', ' ').replace('\n', ' ');
    return '"' + value + '"';
}

// The picture's bytes, or why not. A link in the last step of the path is not followed (a link planted
// where a screenshot was written must not make a private file the picture), nor is anything but a
// regular file read.
std::optional<QByteArray> pictureBytes(const QString& picture, QString& error) {
    // Set before anything is tried, so each early return below already has its message.
    error = QStringLiteral("не прочитать ") + picture;
#ifdef _WIN32
    if (QFileInfo(picture).isSymLink()) {
        error += QStringLiteral(": это ссылка");
        return std::nullopt;
    }
    QFile file(picture);
    if (!QFileInfo(picture).isFile() || file.size() > ImageUploader::kLargestPicture ||
        !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
#else
    // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps the open from waiting on a
    // pipe that has no writer.
    const int descriptor = ::open(QFile::encodeName(picture).constData(),
                                  O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        if (errno == ELOOP)
            error += QStringLiteral(": это ссылка");
        return std::nullopt;
    }
    QFile file;
    struct stat status {};
    // The checks ask the open descriptor, not the path, so they concern the very file that is
    // read. Once file.open succeeds, AutoCloseHandle makes QFile close the descriptor; until then
    // it is closed by hand.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > ImageUploader::kLargestPicture ||
        !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return std::nullopt;
    }
    // One byte over the limit is asked for, so a file that grew after fstat shows up as too large
    // instead of being cut short.
    const QByteArray bytes = file.read(ImageUploader::kLargestPicture + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > ImageUploader::kLargestPicture)
        return std::nullopt;
    error.clear();
    return bytes;
#endif
}

} // namespace

bool sameOrigin(const QUrl& first, const QUrl& second) {
    const auto defaultPort = [](const QUrl& url) {
        return url.scheme() == QLatin1String("https") ? 443 : 80;
    };
    return first.scheme().compare(second.scheme(), Qt::CaseInsensitive) == 0 &&
           first.host().compare(second.host(), Qt::CaseInsensitive) == 0 &&
           first.port(defaultPort(first)) == second.port(defaultPort(second));
}

UploadRequest buildUploadRequest(const CustomUploader& uploader, const QString& picture, QObject* parent) {
    UploadRequest built;
    const QString fileName = QFileInfo(picture).fileName();
    // The name goes into the address percent-encoded, as it goes into the parameters.
    const QString encodedName = QString::fromLatin1(QUrl::toPercentEncoding(fileName));
    // StrictMode makes a malformed address invalid instead of letting QUrl repair it.
    QUrl address(expanded(uploader.requestUrl, encodedName), QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty() ||
        (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))) {
        built.error = QStringLiteral("адрес запроса загрузчика не годится");
        return built;
    }
    if (!uploader.parameters.empty()) {
        // Starts from the query already written in the address, so the parameters are added to it.
        QUrlQuery query(address);
        // Encoded here because QUrlQuery would take a raw & or % as syntax: the value a&b goes in
        // as a%26b.
        for (const auto& [name, value] : uploader.parameters)
            query.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(expanded(name, fileName))),
                               QString::fromUtf8(QUrl::toPercentEncoding(expanded(value, fileName))));
        address.setQuery(query);
    }
    const std::optional<QByteArray> read = pictureBytes(picture, built.error);
    if (!read)
        return built;
    const QByteArray& bytes = *read;

    built.request.setUrl(address);
    built.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                               QNetworkRequest::UserVerifiedRedirectPolicy); // same origin only
    built.request.setMaximumRedirectsAllowed(ImageUploader::kMostRedirects);
    built.request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("relquill"));
    // These come after the default User-Agent, so an uploader that names its own replaces it.
    for (const auto& [name, value] : uploader.headers)
        built.request.setRawHeader(expanded(name, fileName).toUtf8(), expanded(value, fileName).toUtf8());

    if (uploader.body == UploadBody::Binary) {
        // Set after the uploader's headers, so the picture's type wins over a Content-Type given
        // there.
        built.request.setHeader(QNetworkRequest::ContentTypeHeader, imageType(picture));
        built.body = bytes;
        built.size = bytes.size();
        return built;
    }
    built.form = new QHttpMultiPart(QHttpMultiPart::FormDataType, parent);
    for (const auto& [name, value] : uploader.arguments) {
        QHttpPart field;
        field.setRawHeader("Content-Disposition", "form-data; name=" + quotedValue(expanded(name, fileName)));
        const QByteArray text = expanded(value, fileName).toUtf8();
        field.setBody(text);
        // Only values and picture bytes are counted, not boundaries or part headers: a 3-byte
        // value and a 1000-byte picture give 1003.
        built.size += text.size();
        built.form->append(field);
    }
    QHttpPart filePart;
    filePart.setRawHeader("Content-Disposition",
                          "form-data; name=" + quotedValue(expanded(uploader.fileFormName, fileName)) +
                              "; filename=" + quotedValue(fileName));
    filePart.setRawHeader("Content-Type", imageType(picture));
    filePart.setBody(bytes);
    built.form->append(filePart);
    built.size += bytes.size();
    return built;
}

} // namespace relquill
