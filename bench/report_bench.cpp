// The keyword query's parsing of one answer: from the raw body to the cleaned cells. Free of the
// window, so it runs on Windows too.

#include <benchmark/benchmark.h>

#include <string>

#include "research/keyword_query.h"
#include "sim/report.h"
#include "web/text.h"

namespace {

// From the raw body of a 5,000-record answer (about 700 KB) to the cleaned cells.
void AnswerToRows(benchmark::State& state) {
    const auto records = sim::recordsFor("男装", "2024-3-9", 5000);
    const std::string body = sim::reportAnswer("男装", records, sim::ReportLayout::oneLine);
    size_t rows = 0;
    for (auto _ : state) {
        rows = research::rowsFromAnswer(web::urlDecode(body, true)).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(AnswerToRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
