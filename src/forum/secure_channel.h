#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

namespace relquill {

// The extra certificates a member names in `cafile` (PEM), for a forum whose issuer the system does
// not know. `problem` is set, and `certificates` empty, when the file cannot be used.
struct TrustFile {
    QList<QSslCertificate> certificates;
    QString problem;
};
TrustFile loadTrustFile(const QString& path);

// Verified TLS 1.2 or later against the system's trusted certificates plus `extra`; no error is
// ever ignored.
QSslConfiguration forumTlsConfiguration(const QList<QSslCertificate>& extra);

// What went wrong, in the words a member is shown: every distinct verification failure, in the order
// the check found them.
QString verificationFailureReason(const QList<QSslError>& errors);

} // namespace relquill
