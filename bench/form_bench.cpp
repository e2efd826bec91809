// Opening a Release form for a section of 300 fields: the logic alone, and the whole window.
#include "core/cp1251.h"
#include "core/named_values.h"
#include "generator/release_form.h"
#include "generator/release_form_model.h"
#include "platform/qt_desktop_services.h"
#include "platform/shell_opener.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

// Writes a section of 300 fields into a temporary program folder and times opening it in two ways:
// loadReleaseAsForm() alone, then a whole ReleaseForm window. Both benchmarks share one folder,
// which the first of them to run creates before its timing loop, so writing the files is not in
// the figures. Only the window benchmark needs a QApplication, and it starts one before making any
// widget.
constexpr int kFields = 300;

class NullShell : public relquill::ShellOpener {
public:
    void openUrl(const QString&) override {}
    void openDocument(const QString&) override {}
};

// Replaces a file that already exists. The text is written in Windows-1251, and binary mode keeps
// its CRLF line ends as given.
void put(const std::filesystem::path& file, const std::string& utf8) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << relquill::utf8ToCp1251(utf8);
}

// A program folder with one section of 300 fields (every kind, every key) and its list files.
const std::filesystem::path& programFolder() {
    // Stays until the process exits, then removes the folder from disk; it is declared first
    // because the initialiser below takes its path.
    static QTemporaryDir dir;
    static const std::filesystem::path folder = [] {
        const std::filesystem::path root = dir.path().toStdString();
        put(root / "release/conf.ini", "[Фильмы]\r\nDir=films\r\nCaption=Фильм\r\nAuthor=bench\r\n"
                                       "URL=http://127.0.0.1/new\r\nMask=%f0% (%f1%)\r\nRules=rules.txt\r\n");
        std::string fields;
        const char* types[] = {"word", "combobox", "text"};
        for (int i = 0; i < kFields; ++i) {
            // Field 4, for example, is a combobox with Multiple=0 and list4.txt, and field 5 a
            // text field with Multiple=1 and list5.txt.
            const std::string n = std::to_string(i);
            fields += "[f" + n + "]\r\nName=Поле номер " + n + "\r\nType=" + types[i % 3] +
                      "\r\nHint=Подсказка к полю " + n +
                      "/r/nвторая строка\r\nMultiple=" + (i % 2 ? "1" : "0") + "\r\nFile=list" +
                      std::to_string(i % 10) + ".txt\r\n";
        }
        put(root / "release/films/null.ini", fields);
        for (int l = 0; l < 10; ++l) {
            std::string list;
            for (int v = 0; v < 50; ++v)
                list += "значение " + std::to_string(v) + "\r\n";
            put(root / ("release/films/list" + std::to_string(l) + ".txt"), list);
        }
        for (int t = 0; t < 8; ++t)
            put(root / ("release/films/tpl/template" + std::to_string(t) + ".tpl"), "{blank}=x\r\n");
        return root;
    }();
    return folder;
}

void startApplication() {
    // Static because QApplication keeps using argc and argv after this call returns.
    static int argc = 1;
    static char name[] = "bench_form";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance())
        return;
    // Offscreen is only the default: a platform already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv); // lives until the benchmark program ends
}

void loadReleaseAsForm300Fields(benchmark::State& state) {
    const auto& folder = programFolder();
    for (auto _ : state) {
        auto release = relquill::loadReleaseAsForm(folder, "Фильмы", [](const std::string&) { return "v"; });
        benchmark::DoNotOptimize(release);
    }
}
BENCHMARK(loadReleaseAsForm300Fields)->Unit(benchmark::kMillisecond);

void openReleaseForm300Fields(benchmark::State& state) {
    startApplication();
    const auto saved = std::filesystem::current_path();
    relquill::NamedValues values;
    values.set("curdir", programFolder().string());
    NullShell shell;
    relquill::QtFileDialogs dialogs; // never opened here
    relquill::QtMessageBoxes boxes;
    for (auto _ : state) {
        // Built and destroyed within the loop, so construction and teardown count towards the
        // time.
        relquill::ReleaseForm form(values, shell, dialogs, boxes);
        form.show();
        form.openForSection(QStringLiteral("Фильмы"));
        QApplication::processEvents();
        benchmark::DoNotOptimize(form.fieldCount());
    }
    // Puts the working directory back for whatever benchmark runs next.
    std::filesystem::current_path(saved);
}
BENCHMARK(openReleaseForm300Fields)->Unit(benchmark::kMillisecond);

} // namespace
