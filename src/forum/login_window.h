#pragma once

#include "forum/login_fields.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace relquill {

class NamedValues;

// Where the member types the forum user name and password and starts the log-in. Built hidden;
// closing it from its frame only hides it and the fields keep their texts.
class LoginWindow : public QWidget, public LoginFields {
    Q_OBJECT
public:
    explicit LoginWindow(NamedValues& values, QWidget* parent = nullptr);

    // Takes the user name, password and automatic log-in switch from the loaded settings. Only the
    // first call does anything.
    void fillFromSettings();
    // Exactly what pressing "войти" does; the window need not be visible.
    void logInNow();
    // The password read from the secret store after start-up: fills the password field unless the
    // member has typed one meanwhile.
    void passwordArrived();

    QString userName() const override;
    QString password() const override;

    QLineEdit* userNameField() const { return m_userName; }
    QLineEdit* passwordField() const { return m_password; }
    QCheckBox* saveBox() const { return m_save; }
    QCheckBox* autoLogInBox() const { return m_autoLogIn; }
    QPushButton* logInButton() const { return m_logIn; }

signals:
    void logInRequested();
    // The user name, password and the automatic log-in switch in the named values changed and belong
    // in config.ini (the composition root has the settings store write them).
    void settingsChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    NamedValues& m_values;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    QCheckBox* m_save;
    QCheckBox* m_autoLogIn;
    QPushButton* m_logIn;
    bool m_filled = false;
    bool m_captionsFitted = false;
    // The password handed over by the last press; the box itself is emptied then.
    QString m_handedPassword;
};

} // namespace relquill
