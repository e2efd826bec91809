/*
 * Builds the post editor's window and moves text in and out of it: generate() fills it from a
 * template, restore() from a saved record, and the toolbar, made from one table, edits the
 * selection or sends the text on. Inside the editor a line break is one character; postText()
 * makes it CR LF again on the way out. Whether generate() asks before replacing the text rests on
 * Qt's modified flags together with m_restored, so code that sets the text must leave these right.
 * The constructor's order matters, as later steps use the widgets made before them.
 */
#include "post/post_window.h"

#include "core/named_values.h"
#include "core/release_values.h"
#include "platform/clipboard.h"
#include "platform/data_opener.h"
#include "platform/message_boxes.h"
#include "post/address_tags.h"
#include "post/bbcode_converter.h"
#include "post/bbcode_highlighter.h"
#include "post/post_keyboard.h"
#include "post/post_placement.h"
#include "post/post_window_texts.h"
#include "post/publish_bar.h"
#include "post/report_font.h"
#include "post/template_expansion.h"
#include "widgets/desktop_look.h"
#include "widgets/editor_text.h"
#include "widgets/plain_text.h"
#include "widgets/window_sizing.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

namespace relquill {

namespace {

enum class Action { Wrap, Bullet, Copy, NewTopic, Preview };
enum class Style { Normal, Bold, Italic, Underline };

struct ToolButton {
    // Doubles as the tag a Wrap button inserts and as the object name button() searches for, so a
    // new caption changes the BBCode and must be matched in usePostKeyboard() and the placement
    // code.
    const char* caption;
    int left;
    int width;
    Style style;
    Action action;
};

constexpr ToolButton kButtons[] = {
    {"b", 10, 20, Style::Bold, Action::Wrap},
    {"i", 30, 20, Style::Italic, Action::Wrap},
    {"u", 50, 20, Style::Underline, Action::Wrap},
    {"list", 85, 45, Style::Normal, Action::Wrap},
    {"[*]", 130, 20, Style::Normal, Action::Bullet},
    {"center", 160, 45, Style::Normal, Action::Wrap},
    {"spoiler", 205, 45, Style::Normal, Action::Wrap},
    {"quote", 250, 45, Style::Normal, Action::Wrap},
    {"code", 295, 45, Style::Normal, Action::Wrap},
    {"img", 345, 35, Style::Normal, Action::Wrap},
    {"url", 380, 35, Style::Normal, Action::Wrap},
    {"копировать", 425, 75, Style::Normal, Action::Copy},
    {"создать тему", 500, 80, Style::Normal, Action::NewTopic},
    {"просмотр", 580, 80, Style::Normal, Action::Preview},
};

constexpr int kButtonTop = 5;
constexpr int kButtonHeight = 20;
constexpr int kTitleHeight = 20;
constexpr int kToolbarHeight = 30;

// The editor keeps one character per line break; CR LF, a lone CR and a lone LF all become one.
QString forEditor(const std::string& text) {
    QString result = QString::fromStdString(text);
    // CR LF must go first: were the CR replaced before it, "a\r\nb" would become "a\n\nb", with an
    // empty line added.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

// The length of the editor's content without a final line break that ends a non-empty line.
qsizetype readableLength(const QString& content) {
    const qsizetype size = content.size();
    // "a\n" gives 1, but "a\n\n" stays at 3 because its last break ends an empty line. The size
    // test keeps a lone "\n" and guards the access at size - 2.
    if (size >= 2 && content.endsWith(QLatin1Char('\n')) && content.at(size - 2) != QLatin1Char('\n'))
        return size - 1;
    return size;
}

} // namespace

// The four references are kept and used long after construction, so their objects must outlive the
// window.
PostWindow::PostWindow(NamedValues& named, Clipboard& clipboard, ShellOpener& shell, MessageBoxes& boxes,
                       std::filesystem::path programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_named(named)
    , m_clipboard(clipboard)
    , m_shell(shell)
    , m_boxes(boxes)
    , m_programFolder(std::move(programFolder)) {
    setWindowTitle(QStringLiteral("Код для вставки"));
    setFont(classicFont());
    move(35, 105);
    setOuterSize(*this, {722, 467}, WindowFrame::Sizeable);

    m_title = new QLineEdit(this);
    m_title->setFixedHeight(kTitleHeight);

    auto* toolbar = new QWidget(this);
    toolbar->setFixedHeight(kToolbarHeight);
    buildToolbar(toolbar);

    m_editor = new QPlainTextEdit(this);
    m_editor->installEventFilter(this);
    m_editor->viewport()->installEventFilter(this); // tooltips over marked problems
    std::string tableProblem;
    m_highlighter = new BbcodeHighlighter(
        m_editor->document(),
        BbcodeKnownTags::fromTable(TagTable::load(tagTableFile(m_programFolder), &tableProblem)));
    tellUnreadTagTable(*this, m_boxes, tableProblem);
    m_reportFont = new ReportFont(*m_editor);
    // Needs both m_editor and m_highlighter; later palette changes come here through
    // eventFilter().
    followPalette();
    m_editPause.setSingleShot(true);
    m_editPause.setInterval(kEditPause);
    connect(&m_editPause, &QTimer::timeout, this, &PostWindow::editsPaused);
    // Starting a running QTimer restarts it, so signals at 0, 200 and 400 ms lead to one
    // editsPaused() at about 700 ms.
    connect(m_highlighter, &BbcodeHighlighter::edited, &m_editPause, qOverload<>(&QTimer::start));
    connect(m_editor, &QPlainTextEdit::textChanged, this, &PostWindow::changed);
    connect(m_title, &QLineEdit::textChanged, this, &PostWindow::changed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(toolbar);
    layout->addWidget(m_editor, 1);
    m_problems = new QLabel(this);
    m_problems->setTextFormat(Qt::PlainText); // messages quote the member's text
    m_problems->setToolTip(QStringLiteral("F8 — следующая ошибка, Shift+F8 — предыдущая"));
    m_problems->setContentsMargins(4, 2, 4, 2);
    // A long message is cut at the window's edge rather than widening the window.
    m_problems->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_problems->setVisible(false);
    layout->addWidget(m_problems);
    m_publishBar = new PublishBar(this);
    layout->addWidget(m_publishBar);
    connect(m_highlighter, &BbcodeHighlighter::checked, this, &PostWindow::countProblems);
    // This call and the next find buttons by caption and use their geometry, so they follow
    // buildToolbar(). The NoFocus policy set there becomes TabFocus here, which still takes no
    // focus on a click.
    usePostKeyboard(*this);
    fitPostWindowToSmallScreens(*this);
}

void PostWindow::buildToolbar(QWidget* toolbar) {
    for (const ToolButton& tool : kButtons) {
        const QString caption = QString::fromUtf8(tool.caption);
        auto* button = new QPushButton(caption, toolbar);
        button->setObjectName(caption);
        button->setGeometry(tool.left, kButtonTop, tool.width, kButtonHeight);
        button->setFocusPolicy(Qt::NoFocus); // the selection in the editor must survive the click
        QFont font = button->font();
        font.setBold(tool.style == Style::Bold);
        font.setItalic(tool.style == Style::Italic);
        font.setUnderline(tool.style == Style::Underline);
        button->setFont(font);
        fitFontToWidth(button); // "spoiler", "копировать", "создать тему" are tight in a fallback font
        switch (tool.action) {
        case Action::Wrap:
            connect(button, &QPushButton::clicked, this, [this, caption] { wrapSelection(caption); });
            break;
        case Action::Bullet:
            connect(button, &QPushButton::clicked, this, [this] { replaceSelection(QStringLiteral("[*]")); });
            break;
        case Action::Copy:
            connect(button, &QPushButton::clicked, this, &PostWindow::copyPost);
            break;
        case Action::NewTopic:
            connect(button, &QPushButton::clicked, this, &PostWindow::openNewTopic);
            break;
        case Action::Preview:
            connect(button, &QPushButton::clicked, this, &PostWindow::preview);
            break;
        }
    }
}

QPushButton* PostWindow::button(const QString& caption) const {
    // The buttons are children of the toolbar, not of the window; findChild() reaches them because
    // it searches recursively. An unknown caption gives null.
    return findChild<QPushButton*>(caption);
}

QString PostWindow::postText() const {
    QString content = editorText(*m_editor); // keeps no-break spaces
    // Must precede the CR LF conversion, as readableLength() looks for single LF characters:
    // "a\nb\n" is cut to "a\nb" and leaves as "a\r\nb".
    content.truncate(readableLength(content));
    content.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return content;
}

QString PostWindow::titleText() const {
    return m_title->text();
}

void PostWindow::generate(const ReleaseValues& values) {
    // The member's own edits are not thrown away without a word, and Ctrl+Z still brings them back.
    const bool edited = isEdited();
    // A refusal keeps the text, the title and the new-topic address, but still brings the window
    // forward. An unedited post is replaced without a question.
    if (edited &&
        !m_boxes.askYesNo(QStringLiteral("Текст поста изменён после генерации. Заменить его новым?"),
                          windowTitle(), MessageBoxes::Icon::Question)) {
        showInFront();
        return;
    }
    TemplateExpansion expansion(values, m_named, m_programFolder);
    const TemplateExpansion::Result result = boundForPostWindow(expansion.expand(), m_boxes);
    m_newTopicAddress = QString::fromStdString(values.newTopicAddress());
    replaceContent(forEditor(result.postText), QString::fromStdString(result.title), edited);
    showInFront();
}

void PostWindow::replaceContent(const QString& text, const QString& title, bool undoable) {
    // Setting or inserting a title moves the caret to its end, so the old position is put back
    // below.
    const int caret = m_title->cursorPosition();
    if (undoable) {
        // One step to undo each: what the member had comes back whole.
        QTextCursor cursor(m_editor->document());
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
        cursor.endEditBlock();
        // Selecting and inserting keeps the title's undo history, which setText() would clear.
        m_title->selectAll();
        m_title->insert(title);
    } else {
        // Generated text is where editing starts: it is no step to undo.
        m_editor->setPlainText(text);
        m_title->setText(title);
    }
    showFromTheStart();
    // Inserting text sets the modified flags, so they are cleared only after the change; otherwise
    // isEdited() would be true for a freshly generated post and the next generate() would ask
    // needlessly.
    m_editor->document()->setModified(false);
    m_title->setCursorPosition(caret);
    m_title->setModified(false);
    m_restored = false;
}

// A new post is read from its top left (a long report in it, too), in a fixed-width font when it
// holds a report.
void PostWindow::showFromTheStart() {
    m_reportFont->follow(m_editor->toPlainText());
    m_editor->moveCursor(QTextCursor::Start);
    m_editor->horizontalScrollBar()->setValue(0);
    m_editor->verticalScrollBar()->setValue(0);
}

QAction* PostWindow::fixedFontAction() const {
    return m_reportFont->action();
}

void PostWindow::showInFront() {
    show();
    raise();
    activateWindow();
}

bool PostWindow::isEdited() const {
    // m_restored covers a recovered post: setPlainText() and setText() reset Qt's modified flags,
    // which alone would make it look untouched.
    return m_restored || m_editor->document()->isModified() || m_title->isModified();
}

RecoveryRecord PostWindow::recoveryRecord() const {
    RecoveryRecord record;
    record.kind = RecoveryRecord::Kind::Post;
    record.title = m_title->text().toStdString();
    // Taken from the editor rather than from postText(), so a final line break is kept in the
    // record.
    record.text = editorText(*m_editor).toStdString();
    return record;
}

void PostWindow::restore(const RecoveryRecord& record, const ReleaseValues* release) {
    // Without a release the address stays as it was; if it is still empty, openNewTopic() does
    // nothing.
    if (release)
        m_newTopicAddress = QString::fromStdString(release->newTopicAddress());
    m_editor->setPlainText(QString::fromStdString(record.text));
    showFromTheStart();
    m_title->setText(QString::fromStdString(record.title));
    m_restored = true;
    showInFront();
    // The signals from setting the text can fire before m_restored is set; after this one,
    // listeners find isEdited() true.
    emit changed();
}

void PostWindow::wrapSelection(const QString& tag) {
    // selectedText() marks line breaks with U+2029, which insertText() turns into line breaks
    // again, so a selection of several lines survives the wrapping.
    const QString selected = m_editor->textCursor().selectedText();
    if (tagAsksForAddress(tag.toStdString(), selected.toStdString())) {
        insertAddressTag(tag, selected);
        return;
    }
    const QString closing = QStringLiteral("[/%1]").arg(tag);
    // The two-argument arg() fills both places in one go, so a "%1" inside the selected text stays
    // as written.
    replaceSelection(QStringLiteral("[%1]%2").arg(tag, selected) + closing);
    if (selected.isEmpty()) {
        // An empty pair waits for its content: the caret goes between the tags.
        QTextCursor cursor = m_editor->textCursor();
        // For "b" the caret stands after the 7 characters of "[b][/b]"; going back 4, the length
        // of "[/b]", puts it at 3.
        cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, static_cast<int>(closing.size()));
        m_editor->setTextCursor(cursor);
    }
}

void PostWindow::replaceSelection(const QString& text) {
    // One edit block, so that a single undo takes the whole replacement back.
    QTextCursor cursor = m_editor->textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    // textCursor() returns a copy, so it is handed back: the caret ends up after the inserted
    // text, where wrapSelection() starts counting.
    m_editor->setTextCursor(cursor);
}

void PostWindow::copyPost() {
    m_clipboard.setText(postText());
}

void PostWindow::openNewTopic() {
    if (!m_newTopicAddress.isEmpty())
        openWebAddressFromData(m_shell, m_boxes, m_newTopicAddress);
}

void PostWindow::preview() {
    emit previewRequested(postText());
    emit captionRequested(titleText());
}

void PostWindow::editsPaused() {
    // On a direct call the pause may still be running; stopping it keeps the same text from being
    // sent twice.
    m_editPause.stop();
    emit postEdited(postText());
}

void PostWindow::selectAll() {
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(0);
    // A line break takes one position in the document and one character in the plain text, so the
    // length serves as a position: "ab\n" is selected from 0 to 2.
    cursor.setPosition(static_cast<int>(readableLength(m_editor->toPlainText())), QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
}

void PostWindow::followPalette() {
    m_highlighter->setEditorBackground(m_editor->palette().color(QPalette::Base));
}

bool PostWindow::showProblemTip(const QHelpEvent& event) {
    // The event comes from the viewport, whose coordinates cursorForPosition() expects.
    const QTextCursor cursor = m_editor->cursorForPosition(event.pos());
    const QString message = m_highlighter->problemAt(cursor.block(), cursor.positionInBlock());
    if (message.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event.globalPos(), plainHint(message), m_editor->viewport());
    // Uses up the event with or without a message, so the editor does no tooltip handling of its
    // own.
    return true;
}

bool PostWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor->viewport() && event->type() == QEvent::ToolTip)
        return showProblemTip(*static_cast<QHelpEvent*>(event));
    if (watched == m_editor && event->type() == QEvent::PaletteChange)
        followPalette();
    if (watched == m_editor && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Runs when A is released with Ctrl still down, after the editor's own Ctrl+A has selected
        // everything on the press, and narrows that selection to the readable part.
        if (key->key() == Qt::Key_A && key->modifiers().testFlag(Qt::ControlModifier))
            selectAll();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace relquill
