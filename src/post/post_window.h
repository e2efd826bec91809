#pragma once

#include "core/recovery_record.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <filesystem>

class QAction;
class QHelpEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace relquill {

class Clipboard;
class NamedValues;
class ReleaseValues;
class MessageBoxes;
class ShellOpener;
class BbcodeHighlighter;
class PublishBar;
class ReportFont;

// The generated post: the topic title in a one-line box, the post text in an editor, and a tag
// toolbar that wraps the selection in BBCode tags, copies the post, opens the section's new-topic page
// and sends the post to the preview. Closing only hides the window.
class PostWindow : public QWidget {
    Q_OBJECT
public:
    // `programFolder` is where template paths resolve (empty: the current folder).
    PostWindow(NamedValues& named, Clipboard& clipboard, ShellOpener& shell, MessageBoxes& boxes,
               std::filesystem::path programFolder = {}, QWidget* parent = nullptr);

    // The editor's text with CR LF between lines and a final line break dropped when its line is
    // not empty: what copy and preview send.
    QString postText() const;
    QString titleText() const;

    QLineEdit* titleBox() const { return m_title; }
    QPlainTextEdit* editor() const { return m_editor; }
    QPushButton* button(const QString& caption) const;
    // "опубликовать", "сохранить черновик" and what a publication is doing, under the editor.
    PublishBar& publishBar() const { return *m_publishBar; }
    // Colours the editor's BBCode and marks its problems (the tag table of the program folder).
    BbcodeHighlighter& highlighter() const { return *m_highlighter; }
    // The editor's context-menu switch to a fixed-width font, on by itself for a post with a report.
    QAction* fixedFontAction() const;

    // Edits are sent on (postEdited) once typing pauses for this long.
    static constexpr int kEditPause = 300; // ms
    QTimer& editPauseTimer() { return m_editPause; }
    // What the pause timer runs: sends the post text as it now stands.
    void editsPaused();

    // Whether the member changed the title or the text since the last generate (a restored post
    // always counts as changed).
    bool isEdited() const;
    // The title and the text as they stand, to survive a crash; and putting them back (shown, and
    // counted as changed). With the release the post was generated from, "создать тему" opens that
    // release's new-topic page again.
    RecoveryRecord recoveryRecord() const;
    void restore(const RecoveryRecord& record, const ReleaseValues* release = nullptr);

public slots:
    // Expands the release's chosen template into the editor and the title box, then shows the window.
    // The release values are read during the call only.
    void generate(const ReleaseValues& values);

    // F8 and Shift+F8: puts the caret on the next (previous) BBCode problem after (before) it, going
    // round at the end, and shows its message under the editor.
    void jumpToProblem(bool forward);
    // The line under the editor: the number of problems, or the message of the one jumped to.
    QString problemLine() const;

signals:
    // "просмотр": the post text first, then the title.
    void previewRequested(const QString& postText);
    void captionRequested(const QString& title);
    // The post text after a pause in editing, for a preview that follows the typing.
    void postEdited(const QString& postText);
    // The title or the text changed, by the member or by a generate.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar(QWidget* toolbar);
    void wrapSelection(const QString& tag);
    // [img] and [url] without an address to wrap: asks for it (offering one from the clipboard).
    void insertAddressTag(const QString& tag, const QString& selected);
    void replaceSelection(const QString& text);
    void copyPost();
    void openNewTopic();
    void preview();
    void selectAll();
    bool showProblemTip(const QHelpEvent& event);
    void followPalette();
    void countProblems();
    int problemAfterCaret(bool forward) const;
    void replaceContent(const QString& text, const QString& title, bool undoable);
    void showInFront();
    void showFromTheStart();

    NamedValues& m_named;
    Clipboard& m_clipboard;
    ShellOpener& m_shell;
    MessageBoxes& m_boxes;
    std::filesystem::path m_programFolder;
    QString m_newTopicAddress;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    BbcodeHighlighter* m_highlighter = nullptr;
    ReportFont* m_reportFont = nullptr;
    QLabel* m_problems = nullptr;
    PublishBar* m_publishBar = nullptr;
    int m_problemShown = -1; // the problem F8 jumped to last
    QTimer m_editPause;
    bool m_restored = false;
};

} // namespace relquill
