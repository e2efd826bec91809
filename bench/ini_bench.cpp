// Reading many keys of one INI file, as opening a Release form does.
#include "core/ini_file.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

// Times 1500 single-key reads: each iteration lists the sections of a generated INI file and asks
// for five keys in each of its 300 sections, passing the path anew every time.
std::filesystem::path makeFieldFile(int fields) {
    const auto path = std::filesystem::temp_directory_path() / "relquill-bench-fields.ini";
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < fields; ++i)
        out << "[field" << i << "]\r\nName=Field " << i << "\r\nType=edit\r\nHint=a hint/r/nline two\r\n"
            << "Multiple=1\r\nFile=list" << i << ".txt\r\n";
    // The stream closes on return, so the whole file is on disk before the first read.
    return path;
}

void readEveryKeyOf300Fields(benchmark::State& state) {
    const auto path = makeFieldFile(300);
    for (auto _ : state) {
        for (const auto& section : relquill::ini::sectionNames(path)) {
            for (const char* key : {"Name", "Type", "Hint", "Multiple", "File"})
                benchmark::DoNotOptimize(relquill::ini::readString(path, section, key));
        }
    }
}
BENCHMARK(readEveryKeyOf300Fields)->Unit(benchmark::kMillisecond);

} // namespace
