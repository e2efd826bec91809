#pragma once

#include "hosting/custom_uploader.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

class QHttpMultiPart;
class QObject;
class QUrl;

namespace relquill {

// One picture's request as an uploader file describes it. The only file it carries is `picture`.
struct UploadRequest {
    QNetworkRequest request;
    QByteArray body;                // Binary
    QHttpMultiPart* form = nullptr; // MultipartFormData, owned by the parent given
    qint64 size = 0;                // the bytes to send
    QString error;                  // why it cannot be sent
};

// The request for `picture`, read without following a link at its name. Redirects are left for the
// sender to allow (UserVerifiedRedirectPolicy): see sameOrigin.
UploadRequest buildUploadRequest(const CustomUploader& uploader, const QString& picture, QObject* parent);

// Whether two addresses share scheme, host and port (the default port of the scheme when none is
// written): where an uploader's headers and the picture may be sent again.
bool sameOrigin(const QUrl& first, const QUrl& second);

} // namespace relquill
