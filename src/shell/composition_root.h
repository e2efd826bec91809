#pragma once

#include "core/named_values.h"
#include "platform/platform.h"
#include "platform/tray_icon.h"
#include "shell/settings_store.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace relquill {

class MainWindow;

// Builds every window and worker of the program in a fixed order, keeps them for the whole run and
// makes every connection between them. A window never calls another one directly: this is the one
// file that tells how the program hangs together.
class CompositionRoot {
public:
    // The whole start: "/ih" as the first argument shows the information box and builds nothing
    // (nullptr); otherwise everything is built. `arguments` excludes the program's own name.
    static std::unique_ptr<CompositionRoot> create(Platform& platform, const QString& programFolder,
                                                   const QStringList& arguments,
                                                   std::unique_ptr<TrayIcon> tray = {});

    // `tray` defaults to the desktop's own tray icon.
    CompositionRoot(Platform& platform, const QString& programFolder, std::unique_ptr<TrayIcon> tray = {});
    ~CompositionRoot();
    CompositionRoot(const CompositionRoot&) = delete;
    CompositionRoot& operator=(const CompositionRoot&) = delete;

    // The start-up actions, then the main window shown centred. False when this start is to end
    // at once (its file was handed over to a program already running).
    bool start(const QStringList& arguments);

    // True once the close sequence has run; the event loop is told to end at that moment too.
    bool hasEnded() const { return m_ended; }

    MainWindow& mainWindow() { return *m_mainWindow; }
    NamedValues& values() { return m_values; }
    SettingsStore& settings() { return m_settings; }
    TrayIcon& tray() { return *m_tray; }

    static void showInformation(MessageBoxes& boxes);

private:
    void build();
    void connectAll();

    Platform& m_platform;
    QString m_programFolder;
    NamedValues m_values;
    SettingsStore m_settings;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<MainWindow> m_mainWindow;
    // Further members arrive here in build order; see build().
    bool m_ended = false;
};

} // namespace relquill
