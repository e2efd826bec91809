/*
 * Runs the openssl tool to make a small CA and one certificate with its key for each kind of
 * server, as PEM files in a temporary folder. The constructor does this work in order, the CA
 * first because makeServer signs with its key, and stops at the first step that fails. run leaves
 * a message in m_error, which ok() and error() report. The accessors afterwards build paths from
 * baseName and read the files anew on each call.
 */
#include "support/test_forum/test_certificates.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace relquill::test {

namespace {

// Elliptic-curve keys: made in no time, and what servers use today.
const QStringList kNewKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes")};

// The names must match those the constructor gives to makeServer, because both sides build the
// file paths from them.
QString baseName(TestCertificates::Server server) {
    switch (server) {
    case TestCertificates::Server::Good:
        return QStringLiteral("good");
    case TestCertificates::Server::Expired:
        return QStringLiteral("expired");
    case TestCertificates::Server::OtherHost:
        return QStringLiteral("other");
    case TestCertificates::Server::SelfSigned:
        return QStringLiteral("self");
    }
    // Reached only with a value outside the enum.
    return {};
}

// A file that cannot be opened gives no bytes, from which Qt builds a null certificate or key; the
// constructor tests for that at the end.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TestCertificates::TestCertificates() {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // Names the address both as an IP entry and as a DNS entry, so a client that looks at either
    // kind finds it.
    const QString loopback = QStringLiteral("IP:127.0.0.1,DNS:127.0.0.1");
    // The steps are chained with &&, so a failure skips the rest. The "other" certificate has a
    // good issuer and dates and only the wrong name, and "expired" differs from "good" in its days
    // alone, so each shows one fault. The self-signed one gets its alternative name through
    // -addext, having no extension file.
    const bool made =
        run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + kNewKey +
            QStringList{QStringLiteral("-keyout"), path(QStringLiteral("ca.key")), QStringLiteral("-out"),
                        caFile(), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                        QStringLiteral("/CN=relquill throw-away test CA")}) &&
        makeServer(QStringLiteral("good"), QStringLiteral("127.0.0.1"), loopback, 2) &&
        makeServer(QStringLiteral("expired"), QStringLiteral("127.0.0.1"), loopback, -1) &&
        makeServer(QStringLiteral("other"), QStringLiteral("forum.other.example"),
                   QStringLiteral("DNS:forum.other.example"), 2) &&
        run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + kNewKey +
            QStringList{QStringLiteral("-keyout"), keyFile(Server::SelfSigned), QStringLiteral("-out"),
                        certificateFile(Server::SelfSigned), QStringLiteral("-days"), QStringLiteral("2"),
                        QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                        QStringLiteral("subjectAltName=") + loopback});
    // Checked only when the tools succeeded, so an earlier message is not overwritten. The good
    // pair stands for the others, which are made with the same key type and format.
    if (made && (certificate(Server::Good).isNull() || key(Server::Good).isNull()))
        m_error = QStringLiteral("openssl made files Qt cannot read");
}

// Blocks until the tool ends, for a minute at most. An empty path means the tool was not found,
// which gets its own message because the remedy is to install it.
bool TestCertificates::run(const QStringList& arguments) {
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        m_error = QStringLiteral("the openssl tool is not installed");
        return false;
    }
    QProcess process;
    // openssl reports errors on standard error; merging the channels brings that text into the
    // message built from readAll.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(openssl, arguments);
    // waitForFinished is also false when the process could not start or ran out of time, so the
    // exit status and code are looked at only for one that ended.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2")
                      .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

// A key, a request and a certificate signed by the CA; negative days give one already expired.
bool TestCertificates::makeServer(const QString& name, const QString& commonName, const QString& altNames,
                                  int days) {
    // The extensions go in a file because signing a request with x509 does not by default copy
    // those the request holds.
    const QString extensions = path(name + QStringLiteral(".ext"));
    QFile file(extensions);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=" + altNames.toUtf8() +
               "\n");
    // Closing flushes the text to disk before openssl, a separate process, reads it.
    file.close();
    const QString request = path(name + QStringLiteral(".csr"));
    // First the key and request, then the signature. The serial file is named inside the temporary
    // folder and created when missing, so nothing is written beside the tests and the certificates
    // of this CA get differing serial numbers.
    return run(QStringList{QStringLiteral("req")} + kNewKey +
               QStringList{QStringLiteral("-keyout"), path(name + QStringLiteral(".key")),
                           QStringLiteral("-out"), request, QStringLiteral("-subj"),
                           QStringLiteral("/CN=") + commonName}) &&
           run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                QStringLiteral("-CA"), caFile(), QStringLiteral("-CAkey"), path(QStringLiteral("ca.key")),
                QStringLiteral("-CAcreateserial"), QStringLiteral("-CAserial"),
                path(QStringLiteral("ca.srl")), QStringLiteral("-days"), QString::number(days),
                QStringLiteral("-extfile"), extensions, QStringLiteral("-out"),
                path(name + QStringLiteral(".pem"))});
}

QString TestCertificates::caFile() const {
    return path(QStringLiteral("ca.pem"));
}

QString TestCertificates::certificateFile(Server server) const {
    return path(baseName(server) + QStringLiteral(".pem"));
}

QString TestCertificates::keyFile(Server server) const {
    return path(baseName(server) + QStringLiteral(".key"));
}

QSslCertificate TestCertificates::certificate(Server server) const {
    return QSslCertificate(contents(certificateFile(server)), QSsl::Pem);
}

// The algorithm must agree with the key type in kNewKey: an RSA key read as Ec would give a null
// key.
QSslKey TestCertificates::key(Server server) const {
    return QSslKey(contents(keyFile(server)), QSsl::Ec, QSsl::Pem);
}

} // namespace relquill::test
