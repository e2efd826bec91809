#pragma once

#include "hosting/custom_uploader.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

class QHttpMultiPart;
class QObject;

namespace relquill {

// One picture's request as an uploader file describes it. The only file it carries is `picture`.
struct UploadRequest {
    QNetworkRequest request;
    QByteArray body;                // Binary
    QHttpMultiPart* form = nullptr; // MultipartFormData, owned by the parent given
    qint64 size = 0;                // the bytes to send
    QString error;                  // why it cannot be sent
};

UploadRequest buildUploadRequest(const CustomUploader& uploader, const QString& picture, QObject* parent);

} // namespace relquill
