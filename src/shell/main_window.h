#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;

namespace relquill {

class AboutWindow;
class MainMenu;
class MessageBoxes;
class NamedValues;
class ShellOpener;
class StatusPanel;
class TrayIcon;

// The hub window: the section chooser's place, the Account panel's place (hidden until the window
// grows), the status panel, the popup menu, the tray icon and the three timers. It talks to the other
// windows only through its signals and inputs; the composition root connects them.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 271;
    static constexpr int kChooserHeight = 60;
    static constexpr int kAccountHeight = 95;
    static constexpr int kStatusHeight = 67;
    static constexpr int kIndicatorIntervalMs = 100;
    static constexpr int kNewMessageIntervalMs = 5000;
    static constexpr int kDefaultPollIntervalMs = 20000;

    MainWindow(NamedValues& values, MessageBoxes& messageBoxes, ShellOpener& shell, TrayIcon& tray,
               QString forumHost, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The panels of other windows go into these places (the window takes ownership).
    void setChooserPanel(QWidget* panel);
    void setAccountPanel(QWidget* panel);
    QWidget* chooserPlace() const { return m_chooserPlace; }
    QWidget* accountPlace() const { return m_accountPlace; }

    StatusPanel* statusPanel() const { return m_status; }
    MainMenu* menu();
    // Nothing until "о программе" is first chosen.
    AboutWindow* aboutWindow() const { return m_about.get(); }
    QTimer* indicatorTimer() const { return m_indicatorTimer; }
    QTimer* newMessageTimer() const { return m_newMessageTimer; }
    QTimer* pollTimer() const { return m_pollTimer; }
    bool isGrown() const { return m_grown; }
    bool isEnding() const { return m_ending; }

    // Connection states read on every indicator tick: 1 open, 0 closed, anything else leaves the light.
    void setForumConnectionState(std::function<int()> state) { m_forumConnectionState = std::move(state); }
    void setChatConnectionState(std::function<int()> state) { m_chatConnectionState = std::move(state); }
    // The question "выйти" asks; true ends the program. Without one, the plain "Выйти?".
    void setExitQuestion(std::function<bool()> question) { m_exitQuestion = std::move(question); }
    // The new-message check that runs on every new-message tick.
    void setNewMessageCheck(std::function<void()> check) { m_newMessageCheck = std::move(check); }

    // "relquill v" and the version.
    QString titleText() const;

    // Start-up: the title label, then the window shown centred and the two ever-running timers.
    void setTitleFromVersion();
    void showCentred();
    void startTimers();

    // Inputs.
    void switchForumAvailableOn();
    void switchChatAvailableOn();
    // A second line for the tray tooltip under the title (the account figures' staleness); empty
    // for none.
    void setTrayNote(const QString& note);
    QString trayToolTip() const;
    void enableService();
    void grow(); // on every logged-in: enlarges once for the Account panel
    // Logged in: "выйти из аккаунта" is there to choose. Logged out: polling stops and the item is
    // greyed until the next log-in.
    void loggedIn();
    void loggedOut();
    void pageParsed();           // poll timer: interval from update_time, then started
    void intervalChosen(int ms); // poll timer: interval changed at once
    void setPollInterval(int ms);
    void indicatorTick();
    void newMessageTick();
    void pollTick();
    void showMenu();
    void askToExit();
    void endProgram(); // the close sequence; nothing has an effect after it
    void hideToTray();
    void showFromTray();
    void showAbout();
    void openForumRules();
    void openHelp();

signals:
    void loginClicked();
    void serviceClicked();
    void pollRequested();
    void unloadAllFormsRequested();
    void openReleaseRequested();
    void logOutRequested();
    void torrentSettingsRequested();
    void closing(); // the close sequence: the chat closes and autoconnect is saved here
    void ended();   // the program is to end now

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static QWidget* makePlace(QWidget* parent, int height);
    static void putInto(QWidget* place, QWidget* panel);

    NamedValues& m_values;
    MessageBoxes& m_messageBoxes;
    ShellOpener& m_shell;
    TrayIcon& m_tray;
    QString m_forumHost;

    QWidget* m_chooserPlace;
    QWidget* m_accountPlace;
    StatusPanel* m_status;
    MainMenu* m_menu = nullptr;
    std::unique_ptr<AboutWindow> m_about;
    QTimer* m_indicatorTimer;
    QTimer* m_newMessageTimer;
    QTimer* m_pollTimer;

    std::function<int()> m_forumConnectionState;
    std::function<int()> m_chatConnectionState;
    std::function<void()> m_newMessageCheck;
    std::function<bool()> m_exitQuestion;
    bool m_grown = false;
    bool m_loggedIn = false;
    bool m_ending = false;
    QString m_trayNote;
};

} // namespace relquill
