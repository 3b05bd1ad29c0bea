// The seller's own actions on the result list of the program's real main window, shown, at 100,000
// rows: a sort by a number column (展现指数) and by 关键词 as the header's click runs it, and the
// deletion of 50,000 rows with the renumbering, as the deletion of a selection runs it. Beside each,
// its baseline in the same run: std::stable_sort of the bare values, and the removal of the same
// rows from a plain vector of rows. maxWaitMs is the longest a call from another thread waited for
// the UI thread meanwhile (bench/ui_call_probe.h).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "bench/bid_rows.h"
#include "bench/ui_call_probe.h"
#include "bench/window_benchmark_main.h"
#include "platform/list_control.h"
#include "research/list_actions.h"
#include "research/shared_state.h"

namespace {

constexpr int kRows = 100000;
constexpr int kImpressionColumn = 2;
constexpr int kKeywordColumn = 1;

const std::vector<platform::ListRow>& benchRows() {
    static const auto* rows = new std::vector<platform::ListRow>(bench_support::bidRows(kRows));
    return *rows;
}

platform::ListControl& resultList() { return *research::mainControls().resultList; }

std::unique_ptr<app::MainWindow> shownWindow() {
    research::createLocks();
    auto window = std::make_unique<app::MainWindow>();
    window->window().show();
    resultList().appendRows(benchRows(), 0);
    return window;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A header's click on `column`, from the query's order each time (a click on 编号 first, not timed).
void sortBenchmark(benchmark::State& state, int column) {
    auto window = shownWindow();
    bench_support::UiCallProbe probe;
    double maxWait = 0;
    for (auto _ : state) {
        research::sortWordList(0);
        probe.start();
        const Clock::time_point start = Clock::now();
        research::sortWordList(column);
        state.SetIterationTime(secondsSince(start));
        probe.stop();
        maxWait = std::max(maxWait, probe.longestWaitMs());
        if (resultList().sortIndicator() != platform::SortIndicator{column, true} ||
            resultList().rowCount() != kRows) {
            state.SkipWithError("not sorted");
        }
    }
    state.counters["maxWaitMs"] = maxWait;
}

void SortByImpressions(benchmark::State& state) { sortBenchmark(state, kImpressionColumn); }
void SortByKeyword(benchmark::State& state) { sortBenchmark(state, kKeywordColumn); }
BENCHMARK(SortByImpressions)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(SortByKeyword)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BaselineStableSortOfNumbers(benchmark::State& state) {
    std::vector<double> values;
    for (const platform::ListRow& row : benchRows()) {
        double value = 0;
        std::from_chars(row[kImpressionColumn].data(), row[kImpressionColumn].data() + row[kImpressionColumn].size(),
                        value);
        values.push_back(value);
    }
    for (auto _ : state) {
        std::vector<double> sorted = values;
        std::stable_sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
}
void BaselineStableSortOfKeywords(benchmark::State& state) {
    std::vector<std::string> words;
    for (const platform::ListRow& row : benchRows()) words.push_back(row[kKeywordColumn]);
    for (auto _ : state) {
        std::vector<std::string> sorted = words;
        std::stable_sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BaselineStableSortOfNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineStableSortOfKeywords)->Unit(benchmark::kMillisecond);

// Every other row: 50,000 selected rows as far apart as they can be.
std::vector<int> everyOtherRow() {
    std::vector<int> rows;
    for (int row = 0; row < kRows; row += 2) rows.push_back(row);
    return rows;
}

// The deletion step of the selection's deletion: the rows removed and the list renumbered in one step.
void DeleteHalfTheRows(benchmark::State& state) {
    bench_support::UiCallProbe probe;
    double maxWait = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = shownWindow();
        state.ResumeTiming();
        probe.start();
        resultList().deleteRows(everyOtherRow(), 0);
        probe.stop();
        maxWait = std::max(maxWait, probe.longestWaitMs());
        if (resultList().rowCount() != kRows / 2 || resultList().cellText(kRows / 2 - 1, 0) != std::to_string(kRows / 2)) {
            state.SkipWithError("rows not removed or not renumbered");
        }
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["maxWaitMs"] = maxWait;
}
BENCHMARK(DeleteHalfTheRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BaselineRemoveHalfOfAVector(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<platform::ListRow> rows = benchRows();
        state.ResumeTiming();
        size_t i = 0;
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const platform::ListRow&) { return i++ % 2 == 0; }),
                   rows.end());
        benchmark::DoNotOptimize(rows.data());
        state.PauseTiming();
        rows = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BaselineRemoveHalfOfAVector)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return bench_support::runWindowBenchmarks(argc, argv); }
