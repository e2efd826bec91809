/*
 * Gives the main window one widget to place and connect to, while the accessors let other code
 * switch the lights and enable the buttons directly.
 */
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace relquill {

class IndicatorLight;

// The bottom panel of the main window: four buttons, the title label and four indicator lights.
// "войти" follows the forum-availability light.
class StatusPanel : public QWidget {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent = nullptr);

    // The panel is the Qt parent of what these accessors return: do not delete it, and do not use
    // it after the panel is gone.
    QPushButton* loginButton() const { return m_login; }
    QPushButton* serviceButton() const { return m_service; }
    QPushButton* menuButton() const { return m_menu; }
    QPushButton* exitButton() const { return m_exit; }
    QLabel* titleLabel() const { return m_title; }
    IndicatorLight* forumAvailableLight() const { return m_forumAvailable; }
    IndicatorLight* chatAvailableLight() const { return m_chatAvailable; }
    IndicatorLight* forumConnectedLight() const { return m_forumConnected; }
    IndicatorLight* chatConnectedLight() const { return m_chatConnected; }

    void setTitle(const QString& text);

signals:
    // A disabled button gives no click, so loginClicked cannot come while "войти" is disabled.
    void loginClicked();
    void serviceClicked();
    void menuClicked();
    void exitClicked();

private:
    QPushButton* addButton(const QString& caption, const QString& hint, int x);
    IndicatorLight* addLight(const QString& hint, int x);

    // None of these has an initial value here: the constructor must set each one before anything
    // reads it.
    QPushButton* m_login;
    QPushButton* m_service;
    QPushButton* m_menu;
    QPushButton* m_exit;
    QLabel* m_title;
    IndicatorLight* m_forumAvailable;
    IndicatorLight* m_chatAvailable;
    IndicatorLight* m_forumConnected;
    IndicatorLight* m_chatConnected;
};

} // namespace relquill
