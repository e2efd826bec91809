#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <cstdint>

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;

namespace relquill {

// The Release form's torrent controls, at the right of its status bar: "торрент…", and while a torrent
// is made, its progress with the speed and the time left, and a button that stops it.
class TorrentBar : public QWidget {
    Q_OBJECT
public:
    explicit TorrentBar(QWidget* parent = nullptr);

    // Puts the bar's buttons last in the Tab order of its window (after controls made since), as they lie
    // at the window's bottom right.
    void comeLastInTabOrder();
    // While making: the progress shows and "торрент…" waits.
    void setMaking(bool making);
    void setProgress(std::uint64_t done, std::uint64_t total);
    // The member dropped this last: a file makes "торрент…" offer its folder (first: a release is
    // usually the folder) or the file alone; a folder, or nothing, takes away the choice.
    void offerChoice(const QString& dropped);

    QPushButton* makeButton() const { return m_make; }
    QPushButton* cancelButton() const { return m_cancel; }
    QProgressBar* progressBar() const { return m_progress; }
    QString progressText() const;

signals:
    void makeClicked();
    // One of the offered choices: the torrent of this file or folder.
    void makeOf(const QString& content);
    void cancelClicked();

private:
    QPushButton* m_make;
    QProgressBar* m_progress;
    QLabel* m_text;
    QPushButton* m_cancel;
    QMenu* m_choice;
    QElapsedTimer m_clock;
};

} // namespace relquill
