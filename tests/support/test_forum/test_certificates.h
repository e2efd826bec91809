#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

namespace relquill::test {

// Throw-away certificates made with the openssl tool when a test starts, in a temporary folder that
// goes with this object: a CA of their own, and server certificates for the tests' TLS forums.
class TestCertificates {
public:
    enum class Server {
        Good,       // for 127.0.0.1, issued by the CA
        Expired,    // likewise, but its time ended yesterday
        OtherHost,  // issued by the CA for forum.other.example only
        SelfSigned, // for 127.0.0.1, issued by nobody but itself
    };

    TestCertificates();
    // False when openssl was not there or failed; error() says what happened.
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // The CA's certificate, PEM: what a `cafile` names.
    QString caFile() const;
    QString certificateFile(Server server) const;
    QString keyFile(Server server) const;
    QSslCertificate certificate(Server server) const;
    QSslKey key(Server server) const;

private:
    bool run(const QStringList& arguments);
    bool makeServer(const QString& name, const QString& commonName, const QString& altNames, int days);
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_error;
};

} // namespace relquill::test
