// BBCode checks: the checker over a 1 MiB post against one plain pass over it, one keystroke in the
// middle of a 1 MiB post in the editor with its highlighter (target: well under 5 ms), and the check
// that runs when typing pauses. And what a hostile release file's long lines cost the Post window.
#include "platform/message_boxes.h"
#include "post/bbcode_check.h"
#include "post/bbcode_highlighter.h"
#include "post/bbcode_tags.h"
#include "post/post_window_texts.h"
#include "post/tag_table.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <string>

namespace {

using namespace relquill;

constexpr std::size_t kMiB = 1024 * 1024;

BbcodeKnownTags forumTags() {
    return BbcodeKnownTags::fromTable(TagTable::fromText(
        "[code];<pre>\r\n[/code];</pre>\r\n[b];<b>\r\n[/b];</b>\r\n[i];<i>\r\n[/i];</i>\r\n[u];<u>\r\n[/u];</"
        "u>\r\n"
        "[url]$[/url];<a href=\"$\">$</a>\r\n[url=$];<a href=\"$\">\r\n[/url];</a>\r\n"
        "[img]$[/img];<img src=\"$\">\r\n[quote];<q>\r\n[quote=$];<q>\r\n[/quote];</q>\r\n"
        "[spoiler];<details>\r\n[spoiler=$];<details>\r\n[/spoiler];</details>\r\n"
        "[list];<ul>\r\n[*];<li>\r\n[/list];</ul>\r\n[color=$];<span>\r\n[/color];</span>\r\n"));
}

// A release post as members write them, repeated to 1 MiB; every paragraph closes what it opens, and
// one [b] near the top stays open, so the check has something to report.
std::string mebibytePost() {
    const std::string paragraph =
        "[b]Название:[/b] Ocean Tales [2008] [PC] [DVD5]\r\n[i]Год:[/i] 2008, [u]жанр[/u]: приключения\r\n"
        "[url=http://127.0.0.1/t/12345]тема[/url] [img]http://127.0.0.1/cover.jpg[/img]\r\n"
        "[spoiler=Скриншоты][code][b]raw[/code][/spoiler] [quote]Обычный текст описания.[/quote]\r\n"
        "[list]\r\n[*]один\r\n[*]два\r\n[/list]\r\n";
    std::string post = "[b]\r\n";
    while (post.size() + paragraph.size() < kMiB)
        post += paragraph;
    return post;
}

void checkMebibytePost(benchmark::State& state) {
    const BbcodeKnownTags tags = forumTags();
    const std::string post = mebibytePost();
    for (auto _ : state)
        benchmark::DoNotOptimize(checkBbcode(post, tags));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * post.size()));
}
BENCHMARK(checkMebibytePost)->Unit(benchmark::kMillisecond);

// The floor: one pass that looks at every byte.
void onePassOverMebibytePost(benchmark::State& state) {
    const std::string post = mebibytePost();
    for (auto _ : state)
        benchmark::DoNotOptimize(std::count(post.begin(), post.end(), '['));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * post.size()));
}
BENCHMARK(onePassOverMebibytePost)->Unit(benchmark::kMillisecond);

// The application lives until the process ends: taking it down among the static objects at exit
// would outlive parts of Qt it needs.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "bench_bbcode";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (!app) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
    }
}

// The post editor as the Post window builds it, holding a 1 MiB post, shown and highlighted.
struct Editor {
    Editor() {
        editor.resize(700, 400);
        editor.show();
        QCoreApplication::processEvents();
        editor.setPlainText(QString::fromStdString(mebibytePost()).replace(QStringLiteral("\r\n"), "\n"));
        QCoreApplication::processEvents();
        highlighter.checkNow();
    }
    bool applicationReady = (ensureApplication(), true); // before the first widget
    QPlainTextEdit editor;
    BbcodeHighlighter highlighter{editor.document(), forumTags()};
};

void keystrokeInMiddleOfMebibytePost(benchmark::State& state) {
    Editor editor;
    QTextDocument* document = editor.editor.document();
    QTextCursor cursor(document->findBlockByNumber(document->blockCount() / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    for (auto _ : state) {
        cursor.insertText(QStringLiteral("x"));
        benchmark::DoNotOptimize(document->revision());
    }
    state.counters["lines"] = document->blockCount();
}
BENCHMARK(keystrokeInMiddleOfMebibytePost)->Unit(benchmark::kMicrosecond);

// The whole-text check when typing pauses: text out of the document, checker, marks compared line by line.
void checkAfterPauseInMebibytePost(benchmark::State& state) {
    Editor editor;
    for (auto _ : state)
        editor.highlighter.checkNow();
}
BENCHMARK(checkAfterPauseInMebibytePost)->Unit(benchmark::kMillisecond);

class SilentBoxes : public MessageBoxes {
public:
    void inform(const QString&, const QString&, Icon) override {}
    bool askYesNo(const QString&, const QString&, Icon) override { return false; }
};

// A post line of 3 000 000 characters and a 1 MB title, as they reach the Post window's editor and
// title box (once 190 s and 22 s of layout).
void showThreeMillionCharacterLineAndMegabyteTitle(benchmark::State& state) {
    ensureApplication();
    SilentBoxes boxes;
    QPlainTextEdit editor;
    QLineEdit title;
    editor.resize(700, 400);
    editor.show();
    title.show();
    TemplateExpansion::Result generated{
        "[b]" + std::string(3000000, 'v') + "[/b]\r\n", std::string(1 << 20, 't'), {}};
    for (auto _ : state) {
        const TemplateExpansion::Result shown = boundForPostWindow(generated, boxes);
        editor.setPlainText(QString::fromStdString(shown.postText));
        title.setText(QString::fromStdString(shown.title));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(editor.document()->documentLayout()->documentSize());
    }
}
BENCHMARK(showThreeMillionCharacterLineAndMegabyteTitle)->Unit(benchmark::kMillisecond);

} // namespace
