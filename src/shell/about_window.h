#pragma once

#include <QWidget>

class QLabel;

namespace relquill {

class ShellOpener;

// The program's name, version, picture and the forum's address. A click on the picture or on the
// background, or the frame's close button, only hides it.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    // `title` is the finished "relquill v…" text, set once.
    AboutWindow(const QString& title, const QString& forumHost, ShellOpener& shell,
                QWidget* parent = nullptr);

    // Makes the window visible, centred on the screen.
    void showWindow();

    QLabel* titleLabel() const { return m_title; }
    QLabel* picture() const { return m_picture; }
    QLabel* madeForLabel() const { return m_madeFor; }
    QLabel* addressLabel() const { return m_address; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setAddressHighlighted(bool on);

    ShellOpener& m_shell;
    QString m_forumHost;
    QLabel* m_title;
    QLabel* m_picture;
    QLabel* m_madeFor;
    QLabel* m_address;
};

} // namespace relquill
