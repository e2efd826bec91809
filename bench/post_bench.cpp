// Post text and preview: BBCode conversion of a large post against the cost of copying it once per
// table row, template expansion of a large template, and the time from "просмотр" to the page shown.
#include "core/named_values.h"
#include "core/release_values.h"
#include "platform/webengine_html_view.h"
#include "post/bbcode_converter.h"
#include "post/preview_window.h"
#include "post/tag_table.h"
#include "post/template_expansion.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace relquill;

// Times three kinds of work on a post: converting BBCode with a 100-row tag table, expanding a
// template over 300 fields, and previewing a 2 MiB post from show() to the web view's
// loadFinished. mebibytePost() feeds the conversion, the plain copying it is held against and,
// doubled, the preview. Inputs are built before each timing loop. The preview benchmark also sets
// up a QApplication and reports its time by hand, from a clock read around the event loop that
// waits for the load.
constexpr std::size_t kMiB = 1024 * 1024;

// 100 rows as a forum table has them: simple tags as plain rows, tags with an argument as patterns.
TagTable hundredRowTable() {
    std::string table;
    const char* simple[] = {"b", "i", "u", "s", "center", "quote", "code", "list", "spoiler", "hr"};
    for (int i = 0; i < 70; ++i) {
        // The first ten tags keep their plain names and later ones get their number, so no tag
        // repeats: i = 2 gives "u", i = 12 gives "u12".
        const std::string tag = simple[i % 10] + (i < 10 ? std::string() : std::to_string(i));
        table += "[" + tag + "];<" + tag + ">\r\n[/" + tag + "];</" + tag + ">\r\n";
        if (i >= 34)
            break; // 35 tags, 70 plain rows
    }
    for (int i = 0; i < 30; ++i) {
        std::string tag = "t" + std::to_string(i);
        // Two of the patterns, url and img, occur in the post; t2 to t29 never match anything and
        // cost only the search.
        if (i < 2)
            tag = i == 0 ? "url" : "img";
        table.append("[").append(tag).append("]$[/").append(tag).append("];<a href=\"$\">$</a>\r\n");
    }
    return TagTable::fromText(table);
}

std::string mebibytePost() {
    const std::string paragraph =
        "[b]Название:[/b] Ocean Tales <3\r\n[i]Год:[/i] 2008, [u]жанр[/u]: приключения & море\r\n"
        "[url]http://127.0.0.1/t/12345[/url] [img]img/cover.jpg[/img]\r\n"
        "[spoiler][code][b]raw[/b][/code][/spoiler] Обычный текст описания релиза, строка за строкой.\r\n";
    std::string post;
    while (post.size() < kMiB)
        post += paragraph;
    // Cuts the overshoot so that the post is exactly 1 MiB; the cut goes by bytes and may fall
    // inside a tag or a letter.
    post.resize(kMiB);
    return post;
}

void convertMebibyteWith100Rows(benchmark::State& state) {
    const TagTable table = hundredRowTable();
    const std::string post = mebibytePost();
    for (auto _ : state)
        benchmark::DoNotOptimize(convertBbcode(post, table, "<html><body>%1</body></html>"));
    // Counts the rows the table really holds, which shows whether the text above was parsed into
    // the intended 100.
    state.counters["rows"] = static_cast<double>(table.rows().size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * post.size()));
}
BENCHMARK(convertMebibyteWith100Rows)->Unit(benchmark::kMillisecond);

// The floor: the text copied once per row.
void copyMebibyte100Times(benchmark::State& state) {
    const std::string post = mebibytePost();
    std::string copy(post.size(), '\0');
    for (auto _ : state) {
        for (int row = 0; row < 100; ++row) {
            std::memcpy(copy.data(), post.data(), post.size());
            // Makes the compiler treat each copy as used; otherwise it could drop the repeated
            // copies.
            benchmark::ClobberMemory();
        }
    }
    // Counts the post once, not 100 times, so the rate can be compared directly with that of
    // convertMebibyteWith100Rows.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * post.size()));
}
BENCHMARK(copyMebibyte100Times)->Unit(benchmark::kMillisecond);

// Release data without a form. The NamedValues is held by reference, so it must outlive this
// object and be the same one the expansion is given.
class BenchRelease : public ReleaseValues {
public:
    BenchRelease(const NamedValues& named, int fields)
        : m_named(named) {
        // Mixes empty, one-line and two-line values: field7 is empty, field8 is plain, field10 has
        // a {br}, and field35 is empty because the test for 7 comes first.
        for (int i = 0; i < fields; ++i) {
            m_identifiers.push_back("field" + std::to_string(i));
            m_values.push_back(
                i % 7 == 0 ? "" : "значение поля " + std::to_string(i) + (i % 5 ? "" : "{br}вторая"));
        }
    }
    std::vector<std::string> fieldIdentifiers() const override { return m_identifiers; }
    std::string fieldValue() const override {
        // The field is chosen by the current "index" value, read afresh at each call; an index
        // past the last field gives an empty string.
        const auto index = static_cast<std::size_t>(m_named.number("index"));
        return index < m_values.size() ? m_values[index] : std::string();
    }
    std::string templatePath() const override { return {}; }
    std::string titleMask() const override { return "%field1% (%field2%) [%field3%]"; }
    std::string newTopicAddress() const override { return {}; }
    std::string sectionName() const override { return {}; }

private:
    const NamedValues& m_named;
    std::vector<std::string> m_identifiers;
    std::vector<std::string> m_values;
};

void expand5000LinesOver300Fields(benchmark::State& state) {
    constexpr int kFields = 300;
    std::string templateText;
    for (int line = 0; line < 5000; ++line) {
        const int a = line % kFields;
        const int b = (line * 7 + 3) % kFields;
        templateText += line % 10 == 0 ? "{blank}" : "{field" + std::to_string(a) + "}";
        templateText += "=[b]Поле %field" + std::to_string(a) + "%:[/b] %field" + std::to_string(b) + "%\r\n";
    }
    NamedValues named;
    BenchRelease release(named, kFields);
    TemplateExpansion expansion(release, named);
    for (auto _ : state)
        benchmark::DoNotOptimize(expansion.expandContent(templateText));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * templateText.size()));
}
BENCHMARK(expand5000LinesOver300Fields)->Unit(benchmark::kMillisecond);

// From "просмотр" (the Preview window's show input) to the page loaded in the web view, 2 MiB page.
void previewTwoMebibytePage(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "post_bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app;
    // Set up once and kept for later calls. The environment, the scheme and the shared-context
    // attribute come before the constructor, since Qt WebEngine needs them in place when the
    // application starts.
    if (!app) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        registerHtmlViewScheme();
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        app = std::make_unique<QApplication>(argc, argv);
    }
    QTemporaryDir folder;
    QDir(folder.path()).mkpath("preview");
    auto view = std::make_unique<WebEngineHtmlView>();
    // Taken before the move, which leaves view null; it stays valid as long as the window keeps
    // the view.
    WebEngineHtmlView& html = *view;
    PreviewWindow window(std::move(view), folder.path().toStdString());
    const std::string body = mebibytePost() + mebibytePost();
    const QString post = QString::fromUtf8(body.data(), static_cast<qsizetype>(body.size()));

    int loads = 0;
    for (auto _ : state) {
        QEventLoop loop;
        const auto start = std::chrono::steady_clock::now();
        window.show(post);
        // Connected after show() returns, so only a load that finishes while the event loop runs
        // is noticed.
        const auto connection =
            QObject::connect(html.webView(), &QWebEngineView::loadFinished, &loop, [&](bool) {
                ++loads;
                loop.quit();
            });
        // Ends the wait after 60 seconds if no load finishes; that iteration is still timed but
        // adds nothing to loads.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(connection);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // One load for each of the 5 shows gives 1; a single show that timed out would give 0.8.
    state.counters["loads_per_show"] = static_cast<double>(loads) / static_cast<double>(state.iterations());
}
BENCHMARK(previewTwoMebibytePage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
