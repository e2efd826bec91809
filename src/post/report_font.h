#pragma once

#include <QObject>

class QAction;
class QPlainTextEdit;

namespace relquill {

// A fixed-width font for an editor that shows a report set in columns (a MediaInfo report in a post):
// it turns on by itself for a text that holds one, and the editor's context menu offers it as a
// switch, "моноширинный шрифт", for any text.
class ReportFont : public QObject {
    Q_OBJECT
public:
    explicit ReportFont(QPlainTextEdit& editor);

    // A new text in the editor: the fixed-width font when it holds a report, the usual one when not.
    void follow(const QString& text);
    QAction* action() const { return m_action; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(bool fixed);

    QPlainTextEdit& m_editor;
    QAction* m_action;
};

} // namespace relquill
