// The export text of 100,000 bid-word rows alone. The whole export to a .xls and a .xlsx file, as the
// export button runs it in the real window, is in window_list_bench.cpp.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bid_rows.h"
#include "platform/gbk_literal.h"
#include "research/export_text.h"

namespace {

void BM_ExportText(benchmark::State& state) {
    std::vector<platform::ListRow> rows = bench_support::bidRows(static_cast<int>(state.range(0)));
    std::vector<std::string> titles;
    for (const char* title : {"编号", "关键词", "展现指数", "点击指数", "点击率", "点击转化率", "市场均价", "竞争度"}) {
        titles.push_back(platform::gbk(title));
    }
    size_t bytes = 0;
    for (auto _ : state) bytes = research::exportText(titles, rows).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportText)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
