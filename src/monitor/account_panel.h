#pragma once

#include <QDateTime>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QMenu;

namespace relquill {

class NamedValues;
class ShellOpener;

// The strip of the main window that greets the logged-in member and shows the figures of the last
// polled forum page. Its right-button menu chooses how often the page is polled; its search box sends
// the typed words to the tracker search in the browser. Built hidden; shown on the first log-in for
// the rest of the run.
//
// It knows when its figures were last read from a page. When the last poll failed, or no page has
// been read for more than two poll intervals, the figures are greyed and the panel's tooltip says when
// they were read and why the last try failed; the same line goes out through `freshnessChanged`.
class AccountPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 271;
    static constexpr int kHeight = 95;

    // `values`: `msg` is read, `update_time` written. `shell` opens the search address on `forumHost`.
    AccountPanel(NamedValues& values, ShellOpener& shell, QString forumHost, QWidget* parent = nullptr);

    // Inputs.
    void showPanel();
    // An empty text is a figure no page has given yet: it and the figures after it keep what they
    // show. The private-message figures are refreshed from `msg` in any case.
    void showFigures(const QString& name, const QString& uploaded, const QString& downloaded,
                     const QString& ratio);
    // After a log-out: no greeting, the figures back to zeros and nothing stale to tell.
    void clearFigures();
    // A row of the interval menu chosen (also what the menu's rows call).
    void chooseInterval(int row);
    // The tracker search for a typed text, as the search box's Enter does.
    void search(const QString& typed);

    // The figures were just read from a page, or the last poll brought none (`reason` says why).
    void figuresRead();
    void figuresNotRead(const QString& reason);
    // Tick of the freshness timer: figures grow stale with time alone too.
    void checkFreshness();
    // "обновлено в HH:MM, <why>" while the figures are stale, else empty.
    QString staleLine() const { return m_staleLine; }
    QTimer* freshnessTimer() { return &m_freshnessTimer; }
    // Tests move time with this instead of waiting for it.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Data for the main window: how much it grows to make room for the panel.
    int panelHeight() const { return kHeight; }

    // What a member sees, for tests.
    QString caption() const;
    QLabel* uploadedLabel() const { return m_uploaded; }
    QLabel* downloadedLabel() const { return m_downloaded; }
    QLabel* ratioLabel() const { return m_ratio; }
    QLabel* messagesLabel() const { return m_messages; }
    QLineEdit* searchBox() const { return m_searchBox; }
    QMenu* intervalMenu() const { return m_menu; }

signals:
    void intervalChosen(int milliseconds);
    // The figures went stale (the line that says so) or fresh again (empty).
    void freshnessChanged(const QString& staleLine);
    // `update_time` changed and belongs in config.ini (the composition root has the settings store
    // write it; a failed write leaves the running interval in force).
    void settingsChanged();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* addLabel(const QString& text, int left, int top, int width, int height);
    QLabel* addValue(int top, const QString& colour);
    void setValue(QLabel* label, const QString& text);
    void buildMenu();

    NamedValues& m_values;
    ShellOpener& m_shell;
    QString m_forumHost;
    QLabel* m_caption = nullptr;
    QLabel* m_uploaded = nullptr;
    QLabel* m_downloaded = nullptr;
    QLabel* m_ratio = nullptr;
    QLabel* m_messages = nullptr;
    bool m_valuesSized = false;
    QLineEdit* m_searchBox = nullptr;
    QMenu* m_menu = nullptr;
    std::function<QDateTime()> m_clock;
    QTimer m_freshnessTimer;
    QDateTime m_lastRead; // invalid until the first page
    QString m_failure;    // why the last poll failed; empty when it did not
    QString m_staleLine;
    void showFreshness();
};

} // namespace relquill
