#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>

namespace relquill::test {

// Runs a script of ours in the page and waits for its answer. It runs in the application world, so
// it works while the page's own script is off. An answer that comes after the wait has given up (the
// page answers every pending script when it goes) lands in state of its own, not in this frame.
inline QVariant evaluate(QWebEnginePage* page, const QString& script) {
    struct Answer {
        QVariant value;
        bool done = false;
    };
    const auto answer = std::make_shared<Answer>();
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer](const QVariant& value) {
        answer->value = value;
        answer->done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer->done; }, 20000)) << script.toStdString();
    return answer->value;
}

} // namespace relquill::test
