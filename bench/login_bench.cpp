// A whole log-in (log-in page, submission, index, forum page) against a forum on loopback, plain and
// over TLS: each answer is taken as soon as it is complete, so the four requests cost a few round
// trips rather than a fixed wait apiece.
#include "core/named_values.h"
#include "forum/forum_session.h"
#include "forum/login_fields.h"
#include "platform/message_boxes.h"
#include "support/test_forum/test_certificates.h"
#include "support/test_forum/test_forum.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Fields : relquill::LoginFields {
    QString userName() const override { return QStringLiteral("member"); }
    QString password() const override { return QStringLiteral("secret"); }
};

struct CountingBoxes : relquill::MessageBoxes {
    void inform(const QString& text, const QString&, Icon) override {
        ++shown;
        last = text;
    }
    bool askYesNo(const QString&, const QString&, Icon) override { return false; }
    int shown = 0;
    QString last;
};

void logIn(benchmark::State& state, bool tls) {
    int argc = 1;
    char name[] = "bench_login";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    std::unique_ptr<relquill::test::TestCertificates> certificates;
    relquill::test::TestForum forum;
    relquill::NamedValues values;
    CountingBoxes boxes;
    Fields fields;
    // Made first: the session sets the built-in forum host and ports, which these then replace.
    relquill::ForumSession session(values, boxes, fields);
    values.set("host", "127.0.0.1");
    values.set("https", tls ? "1" : "0");
    if (tls) {
        certificates = std::make_unique<relquill::test::TestCertificates>();
        if (!certificates->ok()) {
            state.SkipWithError(certificates->error().toStdString().c_str());
            return;
        }
        forum.setTls(certificates->certificate(relquill::test::TestCertificates::Server::Good),
                     certificates->key(relquill::test::TestCertificates::Server::Good));
        values.set("cafile", certificates->caFile().toStdString());
    }
    if (!forum.listen()) {
        state.SkipWithError("no loopback port");
        return;
    }
    values.set(tls ? "https_port" : "port", forum.port());
    // Woken the moment the page is read (a polling wait would add its own naps to every step).
    QEventLoop loop;
    QObject::connect(&session, &relquill::ForumSession::pageParsed, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (auto _ : state) {
        // A new connection each time, as a log-in makes.
        session.logIn();
        limit.start(20000);
        loop.exec();
        if (!limit.isActive() || boxes.shown > 0) {
            state.SkipWithError(("the log-in did not complete: " + boxes.last.toStdString()).c_str());
            return;
        }
    }
    state.counters["requests"] = static_cast<double>(forum.requests().size());
}

void logInPlain(benchmark::State& state) {
    logIn(state, false);
}
void logInTls(benchmark::State& state) {
    logIn(state, true);
}
BENCHMARK(logInPlain)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(logInTls)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace
