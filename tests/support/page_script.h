#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace relquill::test {

// Runs a script of ours in the page and waits for its answer. It runs in the application world, so
// it works while the page's own script is off.
inline QVariant evaluate(QWebEnginePage* page, const QString& script) {
    QVariant answer;
    bool done = false;
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
        answer = value;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000)) << script.toStdString();
    return answer;
}

} // namespace relquill::test
