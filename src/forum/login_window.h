#pragma once

#include "forum/login_fields.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace relquill {

class NamedValues;

// Where the member types the forum user name and password and starts the log-in. Built hidden;
// closing it from its frame only hides it and the fields keep their texts.
//
// A password leaves the box once handed over (and a saved one never enters it): it is kept with the
// user name it was typed or saved with, and the box then reads "пароль сохранён". It counts only for
// that name: editing the name forgets it, so another member's name never goes out with it.
//
// What "сохранить пароль" asks for is done once the forum has taken the credentials: a log-in that
// fails (a mistyped password, a forum that does not answer) leaves the saved ones as they were, and
// the password kept for the next press goes back to the last one that worked.
class LoginWindow : public QWidget, public LoginFields {
    Q_OBJECT
public:
    explicit LoginWindow(NamedValues& values, QWidget* parent = nullptr);

    // Takes the user name, password and automatic log-in switch from the loaded settings. Only the
    // first call does anything.
    void fillFromSettings();
    // Exactly what pressing "войти" does; the window need not be visible.
    void logInNow();
    // The password read from the secret store after start-up: kept for the loaded user name unless
    // the member has typed a password meanwhile.
    void passwordArrived();
    // After "выйти из аккаунта": a password kept for this run only is forgotten, and so is the saved one
    // when "сохранить пароль" is no longer ticked (settingsChanged then takes it out of the store).
    void loggedOut();
    // The end of the log-in that the last press started. Succeeded: the credentials it used are saved,
    // or the saved ones cleared, as "сохранить пароль" said at the press. Failed: nothing is saved.
    void logInSucceeded();
    void logInFailed();

    static QString savedPasswordHint() { return QString::fromUtf8("пароль сохранён"); }
    // What the boxes say while empty (the password box says savedPasswordHint while one is kept).
    static QString userNameHint() { return QString::fromUtf8("имя на форуме"); }
    static QString passwordHint() { return QString::fromUtf8("пароль"); }

    QString userName() const override;
    QString password() const override;

    QLineEdit* userNameField() const { return m_userName; }
    QLineEdit* passwordField() const { return m_password; }
    QCheckBox* saveBox() const { return m_save; }
    QCheckBox* autoLogInBox() const { return m_autoLogIn; }
    QPushButton* logInButton() const { return m_logIn; }
    // Showing the window while it is open behind another brings it forward with the keyboard.
    void setVisible(bool visible) override;

signals:
    void logInRequested();
    // The user name, password and the automatic log-in switch in the named values changed and belong
    // in config.ini (the composition root has the settings store write them).
    void settingsChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Credentials {
        QString userName;
        QString password;
    };
    struct PressedLogIn {
        Credentials credentials;
        bool save = false;
    };

    void keep(const QString& password, const QString& userName);
    void userNameEdited(const QString& userName);

    NamedValues& m_values;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    QCheckBox* m_save;
    QCheckBox* m_autoLogIn;
    QPushButton* m_logIn;
    bool m_filled = false;
    bool m_captionsFitted = false;
    // The password handed over or saved, and whose it is; the box itself stays empty.
    QString m_keptPassword;
    QString m_keptFor;
    // The last password that was saved or worked, and whose: what a failed log-in goes back to.
    Credentials m_proven;
    // What the last press sent, until its log-in ends.
    std::optional<PressedLogIn> m_pressed;
};

} // namespace relquill
