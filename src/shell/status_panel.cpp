/*
 * Lays out a fixed panel of two rows, placed by pixel numbers: buttons above, the title and the
 * indicator lights below. Clicks are only passed on as the panel's own signals, so whoever owns
 * the panel decides what they do. The forum-availability light is the one input that changes a
 * button here.
 */
#include "shell/status_panel.h"

#include "shell/indicator_light.h"
#include "widgets/desktop_look.h"

#include <QLabel>
#include <QPushButton>

namespace relquill {

namespace {
constexpr int kButtonTop = 10;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 20;
// The buttons end at 10 + 20 = 30, which leaves a 5-pixel gap above this row.
constexpr int kSecondRowTop = 35;
} // namespace

StatusPanel::StatusPanel(QWidget* parent)
    : QWidget(parent) {
    setFont(classicFont());
    // Left edges step by 65: a 60-pixel button and a 5-pixel gap, so 10, 75, 140, 205.
    m_login = addButton(QStringLiteral("войти"), QStringLiteral("войти в систему"), 10);
    m_service = addButton(QStringLiteral("сервис"), QStringLiteral("дополнительные сервисы"), 75);
    m_menu = addButton(QStringLiteral("меню"), {}, 140);
    m_exit = addButton(QStringLiteral("выйти"), QStringLiteral("выйти из программы"), 205);
    // The connection below passes on changes only, so the starting state is set by hand. Nothing
    // in this class enables "сервис"; that is done through serviceButton().
    m_login->setEnabled(false);
    m_service->setEnabled(false);

    m_title = new QLabel(QStringLiteral("relquill"), this);
    m_title->setFont(classicFont(true));
    m_title->setTextFormat(Qt::PlainText); // the version comes from config.ini
    m_title->setGeometry(5, kSecondRowTop, 62, 17);

    m_forumAvailable = addLight(QStringLiteral("доступность трекера"), 205);
    m_chatAvailable = addLight(QStringLiteral("доступность чата"), 220);
    m_forumConnected = addLight(QStringLiteral("соединение с трекером"), 235);
    m_chatConnected = addLight(QStringLiteral("соединение с чатом"), 250);

    connect(m_forumAvailable, &IndicatorLight::switched, m_login, &QPushButton::setEnabled);
    connect(m_login, &QPushButton::clicked, this, &StatusPanel::loginClicked);
    connect(m_service, &QPushButton::clicked, this, &StatusPanel::serviceClicked);
    connect(m_menu, &QPushButton::clicked, this, &StatusPanel::menuClicked);
    connect(m_exit, &QPushButton::clicked, this, &StatusPanel::exitClicked);
}

void StatusPanel::setTitle(const QString& text) {
    m_title->setText(text);
    // The label grows to the right when the title is longer than its 62 pixels, as a left-aligned
    // auto-sized label does, so the version is never cut off.
    m_title->resize(qMax(62, m_title->sizeHint().width()), 17);
}

QPushButton* StatusPanel::addButton(const QString& caption, const QString& hint, int x) {
    auto* button = new QPushButton(caption, this);
    button->setGeometry(x, kButtonTop, kButtonWidth, kButtonHeight);
    button->setToolTip(hint);
    // Reached by Tab only: a mouse click does not take the keyboard focus from the field being
    // edited.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

IndicatorLight* StatusPanel::addLight(const QString& hint, int x) {
    auto* light = new IndicatorLight(this);
    light->move(x, kSecondRowTop);
    light->setToolTip(hint);
    return light;
}

} // namespace relquill
