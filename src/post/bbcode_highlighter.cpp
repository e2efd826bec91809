#include "post/bbcode_highlighter.h"

#include "core/contrast.h"

#include "post/bbcode_check.h"
#include "post/bbcode_tokens.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <numeric>
#include <string_view>
#include <vector>

namespace relquill {

namespace {

enum BlockState { kOutsideCode = 0, kInsideCode = 1 };

// The problems of one line, valid while the line keeps the revision they were found in.
class LineProblems : public QTextBlockUserData {
public:
    struct Mark {
        int start;
        int length;
        QString message;
        bool operator==(const Mark&) const = default;
    };
    int revision = -1;
    std::vector<Mark> marks;
};

// Finds the UTF-16 position of increasing UTF-8 byte offsets of the same text in one forward walk.
class Utf16Walker {
public:
    explicit Utf16Walker(const QString& text)
        : m_text(text) {}
    int at(std::size_t byte) {
        while (m_byte < byte && m_unit < m_text.size()) {
            const char16_t unit = m_text.at(m_unit).unicode();
            if (QChar::isHighSurrogate(unit) && m_unit + 1 < m_text.size() &&
                QChar::isLowSurrogate(m_text.at(m_unit + 1).unicode())) {
                m_byte += 4;
                m_unit += 2;
            } else {
                m_byte += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3; // a lone surrogate becomes U+FFFD
                m_unit += 1;
            }
        }
        return static_cast<int>(m_unit);
    }

private:
    const QString& m_text;
    qsizetype m_unit = 0;
    std::size_t m_byte = 0;
};

QTextCharFormat coloured(const QColor& colour) {
    QTextCharFormat format;
    format.setForeground(colour);
    return format;
}

} // namespace

BbcodeHighlighter::BbcodeHighlighter(QTextDocument* document, BbcodeKnownTags tags)
    : QSyntaxHighlighter(document)
    , m_tags(std::move(tags)) {
    setDarkBackground(false);
    m_checkTimer.setSingleShot(true);
    m_checkTimer.setInterval(kCheckPause);
    connect(&m_checkTimer, &QTimer::timeout, this, &BbcodeHighlighter::checkNow);
    m_edits = connect(document, &QTextDocument::contentsChange, this, &BbcodeHighlighter::textEdited);
    textEdited();
}

// The base class clears the document's formats on its way out, which reports a change of contents.
BbcodeHighlighter::~BbcodeHighlighter() {
    disconnect(m_edits);
}

void BbcodeHighlighter::setDarkBackground(bool dark) {
    setEditorBackground(dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(Qt::white));
}

void BbcodeHighlighter::setEditorBackground(const QColor& background) {
    const bool dark = background.lightness() < 128;
    m_tag = coloured(dark ? QColor(0x99, 0xc1, 0xf1) : QColor(0x1a, 0x5f, 0xb4));
    m_argument = coloured(dark ? QColor(0xf9, 0xc0, 0x6b) : QColor(0x98, 0x6a, 0x00));
    m_code = coloured(dark ? QColor(0x8f, 0xf0, 0xa4) : QColor(0x1e, 0x7b, 0x3a));
    const QColor problem = dark ? QColor(0xff, 0x7b, 0x63) : QColor(0xe0, 0x1b, 0x24);
    // The wavy line is thin: it must stand out at least as much as a graphic does (3:1).
    const Rgb readable = readableOn(Rgb{problem.red(), problem.green(), problem.blue()},
                                    Rgb{background.red(), background.green(), background.blue()}, 3.0);
    m_problemColour = QColor(readable.red, readable.green, readable.blue);
    if (document())
        rehighlight();
}

// Formats set by the highlighter also report a change of contents; only a new text starts the pause.
void BbcodeHighlighter::textEdited() {
    const int revision = document()->revision();
    const int characters = document()->characterCount();
    if (revision == m_seenRevision && characters == m_seenCharacters)
        return;
    m_seenRevision = revision;
    m_seenCharacters = characters;
    m_checkTimer.start();
    emit edited();
}

void BbcodeHighlighter::highlightBlock(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string_view line(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    BbcodeTokenizer tokenizer(line, previousBlockState() == kInsideCode);
    Utf16Walker walker(text);
    BbcodeToken token;
    while (tokenizer.next(token)) {
        if (token.kind == BbcodeTokenKind::Text)
            continue;
        const int start = walker.at(token.offset);
        if (token.kind == BbcodeTokenKind::Code) {
            setFormat(start, walker.at(token.offset + token.length) - start, m_code);
            continue;
        }
        if (m_tags.find(token.name) == BbcodeKnownTags::kNone)
            continue; // ordinary bracketed text, or an unknown tag the checker marks
        if (!token.hasArgument) {
            setFormat(start, walker.at(token.offset + token.length) - start, m_tag);
            continue;
        }
        const std::size_t argument = static_cast<std::size_t>(token.argument.data() - line.data());
        const int argumentStart = walker.at(argument);
        const int argumentEnd = walker.at(argument + token.argument.size());
        setFormat(start, argumentStart - start, m_tag);
        setFormat(argumentStart, argumentEnd - argumentStart, m_argument);
        setFormat(argumentEnd, walker.at(token.offset + token.length) - argumentEnd, m_tag);
    }
    setCurrentBlockState(tokenizer.insideCode() ? kInsideCode : kOutsideCode);

    const auto* problems = static_cast<const LineProblems*>(currentBlockUserData());
    if (problems && problems->revision == currentBlock().revision()) {
        for (const LineProblems::Mark& mark : problems->marks)
            markProblems(mark.start, mark.length);
    }
}

// A wavy underline over whatever colour the span already has.
void BbcodeHighlighter::markProblems(int start, int length) {
    for (int i = start; i < start + length; ++i) {
        QTextCharFormat marked = format(i);
        marked.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        marked.setUnderlineColor(m_problemColour);
        setFormat(i, 1, marked);
    }
}

void BbcodeHighlighter::checkNow() {
    m_checkTimer.stop();
    QTextDocument* document = this->document();
    QString text = document->toRawText(); // keeps no-break spaces; lines end in paragraph separators
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const QByteArray utf8 = text.toUtf8();
    const std::vector<BbcodeProblem> problems =
        checkBbcode(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), m_tags);

    // Starts come in text order; ends are walked in their own order.
    std::vector<int> starts(problems.size());
    std::vector<int> ends(problems.size());
    Utf16Walker startWalker(text);
    for (std::size_t i = 0; i < problems.size(); ++i)
        starts[i] = startWalker.at(problems[i].offset);
    std::vector<std::size_t> byEnd(problems.size());
    std::iota(byEnd.begin(), byEnd.end(), std::size_t{0});
    std::sort(byEnd.begin(), byEnd.end(), [&](std::size_t a, std::size_t b) {
        return problems[a].offset + problems[a].length < problems[b].offset + problems[b].length;
    });
    Utf16Walker endWalker(text);
    for (const std::size_t i : byEnd)
        ends[i] = endWalker.at(problems[i].offset + problems[i].length);
    m_found.clear();
    for (std::size_t i = 0; i < problems.size(); ++i)
        m_found.push_back(
            {starts[i], std::max(ends[i], starts[i]), QString::fromStdString(problems[i].message)});

    // Every line in order: a line whose marks differ from what it has is highlighted again.
    std::size_t next = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const int blockStart = block.position();
        const int blockEnd = blockStart + block.length() - 1; // without the line's separator
        std::vector<LineProblems::Mark> marks;
        for (; next < problems.size() && starts[next] <= blockEnd; ++next) {
            int start = starts[next];
            const int end = std::min(ends[next], blockEnd);
            if (end <= start) // a span that starts at the line break: mark the line's last character
                start = std::max(blockStart, blockEnd - 1);
            marks.push_back({start - blockStart, std::max(end, start + 1) - start,
                             QString::fromStdString(problems[next].message)});
        }
        auto* old = static_cast<LineProblems*>(block.userData());
        if (!old && marks.empty())
            continue;
        if (old && old->revision == block.revision() && old->marks == marks)
            continue;
        auto* fresh = new LineProblems;
        fresh->revision = block.revision();
        fresh->marks = std::move(marks);
        block.setUserData(fresh); // the block deletes the old data
        rehighlightBlock(block);
    }
    emit checked();
}

QString BbcodeHighlighter::problemAt(const QTextBlock& block, int positionInBlock) const {
    const auto* problems = static_cast<const LineProblems*>(block.userData());
    if (!problems || problems->revision != block.revision())
        return {};
    QStringList messages;
    for (const LineProblems::Mark& mark : problems->marks) {
        if (positionInBlock >= mark.start && positionInBlock <= mark.start + mark.length)
            messages << mark.message;
    }
    return messages.join(QLatin1Char('\n'));
}

} // namespace relquill
