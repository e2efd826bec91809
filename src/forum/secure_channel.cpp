/*
 * Loads extra issuer certificates from a PEM file, builds the TLS configuration that trusts them
 * beside the defaults, and words verification failures for the member. Loading reports trouble
 * through `problem` instead of throwing, so a caller looks there before passing the certificates
 * on. No state is kept between calls, and the process-wide default configuration is copied, not
 * changed.
 */
#include "forum/secure_channel.h"

#include <QFile>
#include <QSslSocket>

namespace relquill {

namespace {

// More than any bundle of issuer certificates; a wrong path to a huge file is not read whole.
constexpr qint64 kMaxTrustFileBytes = qint64(4) * 1024 * 1024;

// Codes that come down to an unknown or self-signed issuer share one sentence, which lets
// verificationFailureReason fold them together. A code without a case of its own keeps Qt's text
// in parentheses.
QString reasonOf(const QSslError& error) {
    switch (error.error()) {
    case QSslError::CertificateExpired:
        return QStringLiteral("срок действия сертификата сервера истёк");
    case QSslError::CertificateNotYetValid:
        return QStringLiteral("сертификат сервера ещё не вступил в силу");
    case QSslError::HostNameMismatch:
        return QStringLiteral("сертификат выдан для другого адреса");
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
    case QSslError::CertificateRejected:
        return QStringLiteral("сертификат выдан издателем, которому нет доверия");
    case QSslError::CertificateRevoked:
        return QStringLiteral("сертификат сервера отозван");
    default:
        return QStringLiteral("сертификат сервера не прошёл проверку (%1)").arg(error.errorString());
    }
}

} // namespace

TrustFile loadTrustFile(const QString& path) {
    TrustFile trust;
    QFile file(path);
    if (!file.exists()) {
        trust.problem = QStringLiteral("файл %1 не найден").arg(path);
        return trust;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        trust.problem = QStringLiteral("файл %1 не читается").arg(path);
        return trust;
    }
    // Checked before readAll, so the limit bounds the memory taken; a file of exactly 4 MiB still
    // passes.
    if (file.size() > kMaxTrustFileBytes) {
        trust.problem = QStringLiteral("файл %1 слишком велик для списка сертификатов").arg(path);
        return trust;
    }
    trust.certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (trust.certificates.isEmpty())
        trust.problem = QStringLiteral("в файле %1 нет ни одного сертификата").arg(path);
    return trust;
}

QSslConfiguration forumTlsConfiguration(const QList<QSslCertificate>& extra) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extra.isEmpty())
        configuration.addCaCertificates(extra);
    return configuration;
}

QString verificationFailureReason(const QList<QSslError>& errors) {
    QStringList reasons;
    for (const QSslError& error : errors) {
        const QString reason = reasonOf(error);
        // Compares finished sentences, not codes: a self-signed certificate in the chain plus an
        // untrusted one gives one reason, not two. An empty error list gives an empty string.
        if (!reasons.contains(reason))
            reasons << reason;
    }
    return reasons.join(QStringLiteral("; "));
}

} // namespace relquill
