#pragma once

#include "core/ini_file.h"
#include "platform/tray_icon.h"
#include "shell/about_window.h"
#include "shell/composition_root.h"
#include "shell/main_window.h"
#include "support/fake_platform.h"
#include "support/fake_tray_icon.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace relquill::test {

// A whole program built on fakes in a temporary program folder.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_savedCurrent = QDir::currentPath();
    }
    void TearDown() override {
        m_root.reset();
        QDir::setCurrent(m_savedCurrent);
    }

    // Builds and starts; `trayAvailable` false plays a desktop without a tray.
    void startProgram(bool trayAvailable = true) {
        auto tray = std::make_unique<FakeTrayIcon>(trayAvailable);
        m_tray = tray.get();
        m_root =
            CompositionRoot::create(m_fakes.platform, m_folder.path(), {}, std::move(tray), relayFolder());
        ASSERT_TRUE(m_root);
        ASSERT_TRUE(m_root->start({}));
    }

    MainWindow& window() { return m_root->mainWindow(); }
    // The channel between two starts, private to the test so a running program does not answer.
    QString relayFolder() const { return m_folder.filePath(QStringLiteral("relay")); }
    QString configPath() const { return m_folder.filePath(QStringLiteral("config.ini")); }

    QTemporaryDir m_folder;
    QString m_savedCurrent;
    FakePlatform m_fakes;
    FakeTrayIcon* m_tray = nullptr;
    std::unique_ptr<CompositionRoot> m_root;
};

} // namespace relquill::test
