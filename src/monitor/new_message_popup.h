#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QFrame;

namespace relquill {

class NamedValues;
class SoundPlayer;

// The small borderless window that rises above the lower right corner of the screen when new private
// messages arrive, with a sound. A left click asks for the inbox and folds it away, a right click only
// folds it away; it never goes away by itself. Built hidden at start and reused.
class NewMessagePopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStepMs = 10;
    static constexpr int kOpacity = 200; // of 255

    // `values` gives `msg`, read when the popup is raised. `soundPath` is relative to the current folder.
    NewMessagePopup(NamedValues& values, SoundPlayer& sound,
                    QString soundPath = QStringLiteral("sounds/incoming.wav"), QWidget* parent = nullptr);

    // Input: shows the popup with the current figures (a fresh reveal even when it is already shown).
    void raisePopup();
    // Folds the popup away and hides it.
    void foldAway();
    // One 10 ms step of the running animation; public so that tests step it by hand.
    void animationStep();

    bool isRevealing() const { return m_animation == Animation::Reveal; }
    bool isFolding() const { return m_animation == Animation::FoldAway; }
    // The text as built (lines joined by CR LF), and the lines the window has room for.
    QString text() const { return m_text; }
    QStringList shownLines() const;

signals:
    void openInbox();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Animation { None, Reveal, FoldAway };

    void finishReveal();
    void playPendingSound();

    NamedValues& m_values;
    SoundPlayer& m_sound;
    QString m_soundPath;
    QWidget* m_panel = nullptr;
    QString m_text;
    QTimer m_timer;
    Animation m_animation = Animation::None;
    int m_frame = 0;
    bool m_soundPending = false;
};

} // namespace relquill
