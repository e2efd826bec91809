#pragma once

#include <QObject>

class QAction;
class QWidget;

namespace relquill {

class MainWindow;

// The keys that work in every window of the program: Ctrl+O opens a release, F1 the help and Ctrl+Q
// asks "Выйти?" as "выйти" does. Each does exactly what its menu row or button does.
class ProgramShortcuts : public QObject {
public:
    explicit ProgramShortcuts(MainWindow& main);

    // The keys work while `window` is the active one; the main window is covered from the start.
    void cover(QWidget& window);

private:
    QAction* m_openRelease;
    QAction* m_help;
    QAction* m_quit;
};

} // namespace relquill
