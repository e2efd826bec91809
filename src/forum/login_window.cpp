#include "forum/login_window.h"

#include "core/named_values.h"
#include "widgets/desktop_look.h"
#include "widgets/fixed_colours.h"
#include "widgets/keyboard_access.h"
#include "widgets/window_sizing.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace relquill {

LoginWindow::LoginWindow(NamedValues& values, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_values(values)
    , m_userName(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_save(new QCheckBox(QString::fromUtf8("сохранить пароль"), this))
    , m_autoLogIn(new QCheckBox(QString::fromUtf8("автозаход"), this))
    , m_logIn(new QPushButton(QString::fromUtf8("войти"), this)) {
    setWindowTitle(QString::fromUtf8("вход"));
    setOuterSize(*this, {177, 156}, WindowFrame::Tool);
    paintOnColour(this, QColor(0xA6, 0xCA, 0xF0));
    setFont(classicFont());

    m_userName->setGeometry(10, 10, 150, 20);
    m_userName->setToolTip(QString::fromUtf8("логин от форума"));
    m_userName->setPlaceholderText(userNameHint());
    m_password->setGeometry(10, 35, 150, 20);
    m_password->setToolTip(QString::fromUtf8("пароль от форума"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(passwordHint());
    m_save->setGeometry(30, 60, 115, 20);
    m_save->setToolTip(QString::fromUtf8("сохранить имя пользователя и пароль"));
    m_autoLogIn->setGeometry(30, 80, 100, 20);
    m_autoLogIn->setToolTip(QString::fromUtf8("автоматически подключаться при запуске программы"));
    m_logIn->setGeometry(55, 105, 70, 20);

    // Reading order: the name, the password, the boxes below them, then the button.
    setTabOrder(m_userName, m_password);
    setTabOrder(m_password, m_save);
    setTabOrder(m_save, m_autoLogIn);
    setTabOrder(m_autoLogIn, m_logIn);
    useWindowKeys(*this, {.defaultButton = m_logIn, .closeOnEscape = true});

    connect(m_logIn, &QPushButton::clicked, this, &LoginWindow::logInNow);
    connect(m_userName, &QLineEdit::textEdited, this, &LoginWindow::userNameEdited);
    // The switch takes effect at once; it reaches config.ini when the program ends.
    connect(m_autoLogIn, &QCheckBox::toggled, this,
            [this](bool ticked) { m_values.set("autoconnect", ticked ? 1 : 0); });
}

void LoginWindow::fillFromSettings() {
    if (m_filled)
        return;
    m_filled = true;
    m_userName->setText(QString::fromStdString(m_values.text("username")));
    keep(QString::fromStdString(m_values.text("password")), m_userName->text());
    m_proven = {m_keptFor, m_keptPassword};
    const Value& autoconnect = m_values.get("autoconnect");
    if (!autoconnect.toText().empty() && autoconnect.toNumber() != 0)
        m_autoLogIn->setChecked(true);
    if (!m_userName->text().isEmpty())
        m_save->setChecked(true);
}

void LoginWindow::passwordArrived() {
    if (m_password->text().isEmpty() && m_keptPassword.isEmpty()) {
        keep(QString::fromStdString(m_values.text("password")),
             QString::fromStdString(m_values.text("username")));
        m_proven = {m_keptFor, m_keptPassword};
    }
}

void LoginWindow::keep(const QString& password, const QString& userName) {
    m_keptPassword = password;
    m_keptFor = password.isEmpty() ? QString() : userName;
    m_password->setPlaceholderText(password.isEmpty() ? passwordHint() : savedPasswordHint());
}

void LoginWindow::userNameEdited(const QString& userName) {
    if (!m_keptPassword.isEmpty() && userName != m_keptFor)
        keep({}, {});
}

void LoginWindow::loggedOut() {
    m_pressed.reset();
    if (m_save->isChecked())
        return;
    keep({}, {});
    m_proven = {};
    if (m_values.text("username").empty() && m_values.text("password").empty())
        return;
    m_values.set("username", std::string());
    m_values.set("password", std::string());
    emit settingsChanged();
}

void LoginWindow::logInNow() {
    // The password leaves the box once handed over, so the widget holds no copy of it; a later press
    // with the box left empty uses it again, for the same user name.
    if (!m_password->text().isEmpty()) {
        keep(m_password->text(), m_userName->text());
        m_password->clear();
    }
    // Remembered before the log-in starts: it may end before the signal returns.
    m_pressed = PressedLogIn{{m_userName->text(), password()}, m_save->isChecked()};
    emit logInRequested();
    hide();
}

void LoginWindow::logInSucceeded() {
    if (!m_pressed)
        return;
    const PressedLogIn pressed = *std::exchange(m_pressed, std::nullopt);
    m_proven = pressed.credentials;
    m_values.set("username", pressed.save ? pressed.credentials.userName.toStdString() : std::string());
    m_values.set("password", pressed.save ? pressed.credentials.password.toStdString() : std::string());
    emit settingsChanged();
}

void LoginWindow::logInFailed() {
    if (!std::exchange(m_pressed, std::nullopt))
        return;
    // The next press with the box left empty tries what worked before, not what just failed.
    if (m_password->text().isEmpty())
        keep(m_proven.userName == m_userName->text() ? m_proven.password : QString(), m_proven.userName);
}

QString LoginWindow::userName() const {
    return m_userName->text();
}

QString LoginWindow::password() const {
    // What the member typed after the press counts, as the box is read when the submission is built.
    if (!m_password->text().isEmpty())
        return m_password->text();
    return m_userName->text() == m_keptFor ? m_keptPassword : QString();
}

void LoginWindow::setVisible(bool visible) {
    const bool shownAlready = visible && isVisible();
    QWidget::setVisible(visible);
    if (shownAlready) {
        raise();
        activateWindow();
    }
}

void LoginWindow::showEvent(QShowEvent* event) {
    // "сохранить пароль" is wider than its box in a fallback font. Fitted when the window first shows,
    // not at start: measuring loads fonts that a window never opened has no need of.
    if (!m_captionsFitted) {
        m_captionsFitted = true;
        fitFontToWidth(m_save);
        fitFontToWidth(m_autoLogIn);
    }
    moveToScreenCentre(this);
    QWidget::showEvent(event);
    // The window opens to be typed in: it takes the keyboard, the caret in the first box still to
    // fill (the password when a name is there already).
    (m_userName->text().isEmpty() ? m_userName : m_password)->setFocus(Qt::OtherFocusReason);
    activateWindow();
}

} // namespace relquill
