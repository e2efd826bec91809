// Adding entries to a chat log that already holds 10 000 of them: the log is never shortened and the
// whole page goes to the view after every entry.
#include "chat/chat_log.h"

#include <benchmark/benchmark.h>

#include <string>

#if __has_include(<QString>)
#include <QString>
#define RELQUILL_BENCH_QSTRING 1
#endif

namespace {

constexpr int kEntries = 10000;

relquill::ChatLog makeFullLog(std::size_t* pageSize) {
    relquill::ChatLog log("/opt/relquill/", '/', [] { return std::string("12:34:56"); });
    for (int i = 0; i < kEntries; ++i) {
        if (i % 10 == 0)
            log.addSystemLine("соединение установлено, авторизация");
        else
            log.addChatLine("участник" + std::to_string(i % 17) +
                            ";привет всем :) как дела? <b>жирный</b> ;)");
    }
    log.setPageReady([pageSize](const std::string& page) { *pageSize = page.size(); });
    return log;
}

// The log's own work per entry: preparing the message and appending it to the page.
void addChatLineAt10000Entries(benchmark::State& state) {
    std::size_t pageSize = 0;
    relquill::ChatLog log = makeFullLog(&pageSize);
    for (auto _ : state)
        log.addChatLine("anna;ещё одна строка :) с <тегом>");
    state.counters["page_bytes"] = static_cast<double>(pageSize);
    state.counters["entries"] = static_cast<double>(kEntries + state.iterations());
}
BENCHMARK(addChatLineAt10000Entries)->Unit(benchmark::kMicrosecond)->Iterations(2000);

#ifdef RELQUILL_BENCH_QSTRING
// What the window adds per entry before the view gets the page: the whole page as a QString.
void addChatLineAndConvertPageAt10000Entries(benchmark::State& state) {
    std::size_t pageSize = 0;
    relquill::ChatLog log = makeFullLog(&pageSize);
    QString converted;
    log.setPageReady([&](const std::string& page) { converted = QString::fromStdString(page); });
    for (auto _ : state) {
        log.addChatLine("anna;ещё одна строка :) с <тегом>");
        benchmark::DoNotOptimize(converted.size());
    }
    state.counters["page_bytes"] = static_cast<double>(log.page().size());
    state.counters["entries"] = static_cast<double>(kEntries + state.iterations());
}
BENCHMARK(addChatLineAndConvertPageAt10000Entries)->Unit(benchmark::kMicrosecond)->Iterations(2000);
#endif

} // namespace
