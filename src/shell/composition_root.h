#pragma once

#include "core/named_values.h"
#include "platform/platform.h"
#include "platform/tray_icon.h"
#include "shell/settings_store.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace relquill {

class MainWindow;
class ReleaseFileOpener;
class SingleInstanceRelay;

// Builds every window and worker of the program in a fixed order, keeps them for the whole run and
// makes every connection between them. A window never calls another one directly: this is the one
// file that tells how the program hangs together.
class CompositionRoot {
public:
    // The whole start: "/ih" as the first argument shows the information box and builds nothing
    // (nullptr); otherwise everything is built. `arguments` excludes the program's own name.
    static std::unique_ptr<CompositionRoot> create(Platform& platform, const QString& programFolder,
                                                   const QStringList& arguments,
                                                   std::unique_ptr<TrayIcon> tray = {},
                                                   const QString& relayFolder = {});

    // `tray` defaults to the desktop's own tray icon, `relayFolder` (where the channel between two
    // starts lives) to the user's private runtime folder.
    CompositionRoot(Platform& platform, const QString& programFolder, std::unique_ptr<TrayIcon> tray = {},
                    const QString& relayFolder = {});
    ~CompositionRoot();
    CompositionRoot(const CompositionRoot&) = delete;
    CompositionRoot& operator=(const CompositionRoot&) = delete;

    // The start-up actions, then the main window shown centred. False when this start is to end
    // at once (its file was handed over to a program already running).
    bool start(const QStringList& arguments);

    // True once the program is to end: after the close sequence, or when a start handed its file over.
    bool hasEnded() const { return m_ended; }
    // Runs at that moment; the program's main ends its event loop here.
    void setEndHandler(std::function<void()> handler) { m_endHandler = std::move(handler); }

    MainWindow& mainWindow() { return *m_mainWindow; }
    NamedValues& values() { return m_values; }
    SettingsStore& settings() { return m_settings; }
    TrayIcon& tray() { return *m_tray; }
    ReleaseFileOpener& releaseFileOpener() { return *m_opener; }
    SingleInstanceRelay& relay() { return *m_relay; }

    static void showInformation(MessageBoxes& boxes);

private:
    void build(const QString& relayFolder);
    void connectAll();
    void endAtOnce();

    Platform& m_platform;
    QString m_programFolder;
    NamedValues m_values;
    SettingsStore m_settings;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<MainWindow> m_mainWindow;
    // Further windows and workers arrive here in build order; see build().
    std::unique_ptr<ReleaseFileOpener> m_opener;
    std::unique_ptr<SingleInstanceRelay> m_relay;
    std::function<void()> m_endHandler;
    bool m_ended = false;
};

} // namespace relquill
