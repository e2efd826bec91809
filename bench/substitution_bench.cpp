// Placeholder substitution over large templates: the time must grow with the template and the values,
// never with their product.
#include "core/placeholder_substitution.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace relquill;

constexpr std::size_t kNoLimit = std::size_t(-1);

// An 80 KB template in which a 2 000-character value lands between thousands of placeholders: every
// replacement joins the gaps on either side into one that keeps growing.
void eightyKilobyteTemplateWithLongValue(benchmark::State& state) {
    std::string text = "%";
    while (text.size() < 80 * 1024)
        text += "x%f%";
    const std::vector<std::string> identifiers = {"f", "title", "year"};
    const std::vector<std::string> values = {std::string(2000, 'v'), "Title", "2008"};
    for (auto _ : state)
        benchmark::DoNotOptimize(substitutePlaceholders(text, identifiers, values, kNoLimit));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(eightyKilobyteTemplateWithLongValue)->Unit(benchmark::kMillisecond);

// The same growth scaled: 20, 40 and 80 KB of template should take about 1, 2 and 4 times as long.
void joiningGapsScaled(benchmark::State& state) {
    std::string text = "%";
    while (text.size() < static_cast<std::size_t>(state.range(0)) * 1024)
        text += "x%f%";
    const std::vector<std::string> identifiers = {"f"};
    const std::vector<std::string> values = {std::string(2000, 'v')};
    for (auto _ : state)
        benchmark::DoNotOptimize(substitutePlaceholders(text, identifiers, values, kNoLimit));
}
BENCHMARK(joiningGapsScaled)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond);

// A value holding "%" over 300 fields and 80 KB: once one pass over the text per field (24 MB scanned),
// now the same walk over the signs as without it.
void percentInAValueOver300Fields(benchmark::State& state) {
    std::vector<std::string> identifiers;
    std::vector<std::string> values;
    for (int i = 0; i < 300; ++i) {
        identifiers.push_back("field" + std::to_string(i));
        values.push_back(i == 0 ? "100%" : "value " + std::to_string(i));
    }
    std::string text;
    for (int i = 0; text.size() < 80 * 1024; ++i)
        text += "[b]Поле:[/b] %field" + std::to_string(i % 300) + "%{br}\r\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(substitutePlaceholders(text, identifiers, values, kNoLimit));
}
BENCHMARK(percentInAValueOver300Fields)->Unit(benchmark::kMillisecond);

// Values that feed on themselves: each holds its successor's placeholder twice, so the text doubles
// per field until the size limit stops it.
void selfFeedingValuesUpToTheLimit(benchmark::State& state) {
    std::vector<std::string> identifiers;
    std::vector<std::string> values;
    for (int i = 0; i < 64; ++i) {
        identifiers.push_back("f" + std::to_string(i));
        values.push_back("%f" + std::to_string(i + 1) + "%%f" + std::to_string(i + 1) + "%");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(substitutePlaceholders("%f0%", identifiers, values, 8 << 20));
}
BENCHMARK(selfFeedingValuesUpToTheLimit)->Unit(benchmark::kMillisecond);

} // namespace
