#pragma once

#include "post/bbcode_tags.h"

#include <QColor>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTimer>

#include <vector>

class QTextBlock;

namespace relquill {

// Colours the BBCode of a post: the tags the forum knows, their arguments, and the inside of code
// blocks, line by line. A line's only state is whether it ends inside a code block, so a keystroke
// costs the lines it touched (and the lines after them only while that state changes).
//
// Problems need the whole post (a tag opened on the first line may close on the last), so the checker
// runs over the whole text once typing pauses for kCheckPause. Each line keeps its own problems (with
// the revision of the line they were found in): an edited line drops its wavy underlines until the next
// check, and the other lines keep theirs in place however lines come and go above them.
class BbcodeHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    static constexpr int kCheckPause = 300; // ms

    BbcodeHighlighter(QTextDocument* document, BbcodeKnownTags tags);
    ~BbcodeHighlighter() override;

    // Colours readable on a dark or on a light editor background.
    void setDarkBackground(bool dark);
    // The same for the editor's own background; the problem underline keeps 3:1 against it.
    void setEditorBackground(const QColor& background);

    // Checks the whole text now and marks the problems (what the pause timer runs).
    void checkNow();
    QTimer& checkTimer() { return m_checkTimer; }

    // The problem messages marked around a position of a line (one a line), or empty.
    QString problemAt(const QTextBlock& block, int positionInBlock) const;

    // A problem of the last check: its span in the document (positions as the check found them; an
    // edit since then may have moved them) and its message. In text order.
    struct Found {
        int start = 0;
        int end = 0;
        QString message;
    };
    const std::vector<Found>& problems() const { return m_found; }

signals:
    // The text changed (colours and marks alone do not count).
    void edited();
    // A check ended; problems() holds what it found.
    void checked();

public:
    QTextCharFormat tagFormat() const { return m_tag; }
    QTextCharFormat argumentFormat() const { return m_argument; }
    QTextCharFormat codeFormat() const { return m_code; }
    QColor problemColour() const { return m_problemColour; }

protected:
    void highlightBlock(const QString& text) override;

private:
    void textEdited();
    void markProblems(int start, int length);

    BbcodeKnownTags m_tags;
    QTextCharFormat m_tag;
    QTextCharFormat m_argument;
    QTextCharFormat m_code;
    QColor m_problemColour;
    QTimer m_checkTimer;
    QMetaObject::Connection m_edits;
    int m_seenRevision = -1;
    int m_seenCharacters = -1;
    std::vector<Found> m_found;
};

} // namespace relquill
