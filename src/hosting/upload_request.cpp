#include "hosting/upload_request.h"

#include "hosting/image_uploader.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QUrl>
#include <QUrlQuery>

namespace relquill {

namespace {

QString expanded(const std::string& text, const QString& fileName) {
    return QString::fromStdString(expandRequestText(text, fileName.toStdString()));
}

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
    value.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', ' ').replace('\n', ' ');
    return '"' + value + '"';
}

} // namespace

UploadRequest buildUploadRequest(const CustomUploader& uploader, const QString& picture, QObject* parent) {
    UploadRequest built;
    const QString fileName = QFileInfo(picture).fileName();
    QUrl address(expanded(uploader.requestUrl, fileName), QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty() ||
        (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))) {
        built.error = QStringLiteral("адрес запроса загрузчика не годится");
        return built;
    }
    if (!uploader.parameters.empty()) {
        QUrlQuery query(address);
        for (const auto& [name, value] : uploader.parameters)
            query.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(expanded(name, fileName))),
                               QString::fromUtf8(QUrl::toPercentEncoding(expanded(value, fileName))));
        address.setQuery(query);
    }
    QFile file(picture);
    if (file.size() > ImageUploader::kLargestPicture || !file.open(QIODevice::ReadOnly)) {
        built.error = QStringLiteral("не прочитать ") + picture;
        return built;
    }
    const QByteArray bytes = file.readAll();

    built.request.setUrl(address);
    built.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                               QNetworkRequest::NoLessSafeRedirectPolicy);
    built.request.setMaximumRedirectsAllowed(ImageUploader::kMostRedirects);
    built.request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("relquill"));
    for (const auto& [name, value] : uploader.headers)
        built.request.setRawHeader(expanded(name, fileName).toUtf8(), expanded(value, fileName).toUtf8());

    if (uploader.body == UploadBody::Binary) {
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
