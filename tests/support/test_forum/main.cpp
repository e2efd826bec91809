// relquill-test-forum: the test forum on 127.0.0.1 for trying the program by hand.
//   relquill-test-forum --port 8080 [--host NAME] [--user NAME] [--password TEXT] [--messages NEW/UNREAD]
//   [--fault NAME] [--tls CERT KEY]
#include "support/test_forum/test_forum.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTextStream>

#include <map>

using relquill::test::TestForum;

// Turns the command line into settings on one TestForum, then serves until the process is stopped.
// Settings are all applied before listening starts, so the first request already meets the chosen
// user, messages, fault and TLS. A bad command line ends with exit code 2 and a failure to listen
// with 1, each with a line on stderr.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A forum on 127.0.0.1 that relquill can log in to."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port (default 8080)."),
                                        QStringLiteral("N"), QStringLiteral("8080"));
    const QCommandLineOption hostOption(
        QStringLiteral("host"),
        QStringLiteral("Forum host the program was built for, written into the "
                       "log-in redirect (default 127.0.0.1)."),
        QStringLiteral("NAME"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("Accepted user name."),
                                        QStringLiteral("NAME"), QStringLiteral("member"));
    const QCommandLineOption passwordOption(QStringLiteral("password"), QStringLiteral("Accepted password."),
                                            QStringLiteral("TEXT"), QStringLiteral("secret"));
    const QCommandLineOption messagesOption(QStringLiteral("messages"),
                                            QStringLiteral("Private messages shown, NEW/UNREAD."),
                                            QStringLiteral("NEW/UNREAD"), QStringLiteral("0/0"));
    // These names are only help text; the map of faults below decides what is accepted, so a new
    // fault has to be added in both places.
    const QCommandLineOption faultOption(
        QStringLiteral("fault"),
        QStringLiteral("two-parts, slow, silent, close-mid-reply, huge, bad-bytes, no-markers, expired, "
                       "garbage."),
        QStringLiteral("NAME"));
    parser.addOptions({portOption, hostOption, userOption, passwordOption, messagesOption, faultOption});
    // A QCommandLineOption takes at most one value, so --tls is a plain switch and its two paths
    // arrive as positional arguments.
    parser.addPositionalArgument(QStringLiteral("CERT KEY"), QStringLiteral("With --tls: PEM files."));
    const QCommandLineOption tlsOption(
        QStringLiteral("tls"),
        QStringLiteral(
            "Speak TLS with the PEM certificate CERT and the PEM key KEY (named after the option)."));
    parser.addOption(tlsOption);
    // Handles --help and unknown options by ending the process itself, so every option has to be
    // added before this call.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // The upper bound protects the cast to quint16 below: 70000 would otherwise wrap round to port
    // 4464. Text that is not a number leaves portOk false.
    if (!portOk || port > 65535) {
        err << "bad port\n";
        return 2;
    }
    const std::map<QString, TestForum::Fault> faults = {
        {QStringLiteral("two-parts"), TestForum::Fault::TwoParts},
        {QStringLiteral("slow"), TestForum::Fault::Slow},
        {QStringLiteral("silent"), TestForum::Fault::Silent},
        {QStringLiteral("close-mid-reply"), TestForum::Fault::CloseMidReply},
        {QStringLiteral("huge"), TestForum::Fault::Huge},
        {QStringLiteral("bad-bytes"), TestForum::Fault::BadBytes},
        {QStringLiteral("no-markers"), TestForum::Fault::NoMarkers},
        {QStringLiteral("expired"), TestForum::Fault::ExpiredSession},
        {QStringLiteral("garbage"), TestForum::Fault::Garbage}};

    TestForum forum;
    forum.setHostName(parser.value(hostOption));
    forum.setCredentials(parser.value(userOption), parser.value(passwordOption));
    forum.setMemberName(parser.value(userOption));
    // "3/5" gives 3 new and 5 unread. A missing or non-numeric part counts as 0, so "3" means 3
    // and 0, with no error.
    const QStringList counts = parser.value(messagesOption).split(QLatin1Char('/'));
    forum.setMessages(counts.value(0).toInt(), counts.value(1).toInt());
    if (parser.isSet(faultOption)) {
        // The match is exact and case-sensitive: "slow" is found, "Slow" ends the program.
        const auto fault = faults.find(parser.value(faultOption));
        if (fault == faults.end()) {
            err << "unknown fault\n";
            return 2;
        }
        forum.setFault(fault->second);
    }
    if (parser.isSet(tlsOption)) {
        const QStringList files = parser.positionalArguments();
        // value() gives an empty name when an argument is missing, so building the files is
        // harmless; the count is checked before either is opened.
        QFile certificateFile(files.value(0));
        QFile keyFile(files.value(1));
        if (files.size() != 2 || !certificateFile.open(QIODevice::ReadOnly) ||
            !keyFile.open(QIODevice::ReadOnly)) {
            err << "--tls needs a readable PEM certificate and key\n";
            return 2;
        }
        const QSslCertificate certificate(certificateFile.readAll(), QSsl::Pem);
        // Kept in a variable because the key may be parsed twice, and a second readAll() would
        // return nothing.
        const QByteArray keyBytes = keyFile.readAll();
        // QSslKey has to be told the algorithm, so EC is tried first and RSA when that gives a
        // null key.
        QSslKey key(keyBytes, QSsl::Ec, QSsl::Pem);
        if (key.isNull())
            key = QSslKey(keyBytes, QSsl::Rsa, QSsl::Pem);
        if (certificate.isNull() || key.isNull()) {
            err << "--tls: the certificate or the key is not PEM\n";
            return 2;
        }
        forum.setTls(certificate, key);
    }
    if (!forum.listen(static_cast<quint16>(port))) {
        err << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    // Only request lines are shown: the log-in body (with the password) never is.
    QObject::connect(&forum, &TestForum::requestReceived, &forum,
                     [&out](const QByteArray& line) { out << line << Qt::endl; });
    // The port is read back from the forum, so the line shows the one in use. Qt::endl flushes,
    // which lets a reader see the address before the event loop starts.
    out << "test forum on " << (parser.isSet(tlsOption) ? "https" : "http") << "://127.0.0.1:" << forum.port()
        << Qt::endl;
    // The request logger holds a reference to out, which stays valid because out is declared
    // before forum and so is destroyed after it.
    return app.exec();
}
