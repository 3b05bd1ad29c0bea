// The result list of the program's real main window, shown, under its heaviest uses on 100,000 rows,
// the same source on every platform: rows appended from a worker as the query appends its answers,
// the de-duplication and the filter on a worker as their buttons start them while the UI thread runs
// the message loop, and the export on the UI thread as its button runs it, answered through the
// dialogs' seams. The time is that of the work alone, from its start to its last row. Each reports
// maxWaitMs, the longest a call from another thread waited for the UI thread (bench/ui_call_probe.h):
// how long at a stretch the window could not answer its user; and maxGapMs, the longest interval
// between two ticks of the UI thread's loop (bench/ui_ticks.h), which also waits for every paint
// pending.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "bench/bid_rows.h"
#include "bench/ui_call_probe.h"
#include "bench/ui_ticks.h"
#include "bench/window_benchmark_main.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gbk_literal.h"
#include "platform/list_control.h"
#include "platform/pending_events.h"
#include "platform/ui_bridge.h"
#include "research/shared_state.h"
#include "research/word_list.h"

namespace {

constexpr int kRows = 100000;

const std::vector<platform::ListRow>& benchRows() {
    static const auto* rows = new std::vector<platform::ListRow>(bench_support::bidRows(kRows));
    return *rows;
}

platform::ListControl& resultList() { return *research::mainControls().resultList; }

// The main window, shown and painted, its list holding the first `rows` of benchRows().
std::unique_ptr<app::MainWindow> shownWindow(int rows) {
    research::createLocks();
    auto window = std::make_unique<app::MainWindow>();
    window->window().show();
    if (rows > 0) {
        resultList().appendRows({benchRows().begin(), benchRows().begin() + rows}, 0);
    }
    // The first painting is no part of what is measured, nor the one a list may put off for a
    // moment after many rows (a tenth of a second on Windows).
    bench_support::UiTicks& ticks = bench_support::uiTicks();
    const auto shown = std::chrono::steady_clock::now();
    ticks.start();
    while (std::chrono::steady_clock::now() - shown < std::chrono::milliseconds(300)) ticks.waitForNextTick();
    ticks.stop();
    return window;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs `work` on a worker while the UI thread runs the program's message loop, as after a click,
// and returns how long the work took. The probe stops and the ticks stop after the first one past the
// work; then the worker closes the main window, which ends the loop. The close is not counted: under wine without
// a window manager, hiding a window waits two seconds for a manager that never answers.
template <class Work>
double onWorkerWhileLoopRuns(Work work, bench_support::UiCallProbe& probe) {
    double seconds = 0;
    std::thread worker([&] {
        const Clock::time_point start = Clock::now();
        work();
        seconds = secondsSince(start);
        probe.stop();
        bench_support::uiTicks().waitForNextTick();
        platform::runOnUiThread([] {
            bench_support::uiTicks().stop();
            platform::closeWindow(research::mainControls().mainWindow);
        });
    });
    bench_support::uiTicks().start();
    probe.start();
    bench_support::benchmarkApplication()->run();
    worker.join();
    return seconds;
}

// 100,000 rows appended from a worker into the shown list, one answer of state.range(0) rows at a
// time, each numbered on from the rows before it.
void AppendFromWorker(benchmark::State& state) {
    const size_t perAnswer = static_cast<size_t>(state.range(0));
    bench_support::UiTicks& ticks = bench_support::uiTicks();
    double maxGap = 0;
    double maxWait = 0;
    bench_support::UiCallProbe probe;
    for (auto _ : state) {
        std::vector<std::vector<platform::ListRow>> answers;
        for (size_t first = 0; first < benchRows().size(); first += perAnswer) {
            answers.emplace_back(benchRows().begin() + static_cast<std::ptrdiff_t>(first),
                                 benchRows().begin() + static_cast<std::ptrdiff_t>(first + perAnswer));
        }
        auto window = shownWindow(0);
        state.SetIterationTime(onWorkerWhileLoopRuns([&] {
            for (std::vector<platform::ListRow>& answer : answers) resultList().appendRows(std::move(answer), 0);
        }, probe));
        maxGap = std::max(maxGap, ticks.longestGapMs());
        maxWait = std::max(maxWait, probe.longestWaitMs());
        if (resultList().rowCount() != kRows || resultList().cellText(kRows - 1, 0) != std::to_string(kRows)) {
            state.SkipWithError("rows lost or misnumbered");
        }
        window.reset();
    }
    state.counters["maxGapMs"] = maxGap;
    state.counters["maxWaitMs"] = maxWait;
}
BENCHMARK(AppendFromWorker)->Arg(200)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The delete words of the filter runs: two modifiers, found in about a fifth of the bid words.
const char* const kDeleteWords = "网红\r\n冬季";

// One word-list pass over 100,000 rows on a worker, as its button starts it.
void passBenchmark(benchmark::State& state, void (*pass)()) {
    bench_support::UiTicks& ticks = bench_support::uiTicks();
    double maxGap = 0;
    double maxWait = 0;
    bench_support::UiCallProbe probe;
    int removed = 0;
    for (auto _ : state) {
        auto window = shownWindow(kRows);
        platform::setControlText(research::mainControls().deleteWordsBox, platform::gbk(kDeleteWords));
        state.SetIterationTime(onWorkerWhileLoopRuns(pass, probe));
        maxGap = std::max(maxGap, ticks.longestGapMs());
        maxWait = std::max(maxWait, probe.longestWaitMs());
        removed = kRows - resultList().rowCount();
        if (removed == 0 || resultList().cellText(0, 0) != "1") state.SkipWithError("nothing removed or not renumbered");
        window.reset();
    }
    state.counters["removed"] = removed;
    state.counters["maxGapMs"] = maxGap;
    state.counters["maxWaitMs"] = maxWait;
}

void BM_Dedupe(benchmark::State& state) { passBenchmark(state, &research::dedupeWordList); }
void BM_Filter(benchmark::State& state) { passBenchmark(state, &research::filterWordList); }
BENCHMARK(BM_Dedupe)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// A folder of the benchmark's own under the system's temporary folder, removed at its end.
class TempFolder {
public:
    TempFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("quorvik-window-list-bench-" +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path file(const char* name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The export of the 100,000 rows as the export button runs it, to a file of the type `name` ends
// in, the save dialog and the question "open it now?" (No) answered through their seams.
void exportBenchmark(benchmark::State& state, const char* name) {
    bench_support::UiTicks& ticks = bench_support::uiTicks();
    auto window = shownWindow(kRows);
    const TempFolder folder;
    const std::filesystem::path path = folder.file(name);
    double maxGap = 0;
    double maxWait = 0;
    bench_support::UiCallProbe probe;
    for (auto _ : state) {
        platform::clearShownMessages();
        platform::queueSaveFileName(path);
        platform::queueMessageAnswer(platform::Answer::No);
        ticks.start();
        probe.start();
        const Clock::time_point start = Clock::now();
        window->onExportClicked();
        state.SetIterationTime(secondsSince(start));
        probe.stop();
        ticks.waitForNextTick();
        ticks.stop();
        maxGap = std::max(maxGap, ticks.longestGapMs());
        maxWait = std::max(maxWait, probe.longestWaitMs());
        // A written file is followed by the one question whether to open it.
        if (platform::shownMessages() != std::vector<std::string>{platform::gbk("文件已经导出 是否马上打开？")}) {
            state.SkipWithError("export failed");
        }
    }
    std::error_code missing;
    const auto bytes = std::filesystem::file_size(path, missing);
    if (missing) state.SkipWithError("no file written");
    state.counters["bytes"] = static_cast<double>(missing ? 0 : bytes);
    state.counters["maxGapMs"] = maxGap;
    state.counters["maxWaitMs"] = maxWait;
}

void BM_ExportXls(benchmark::State& state) { exportBenchmark(state, "rows.xls"); }
void BM_ExportXlsx(benchmark::State& state) { exportBenchmark(state, "rows.xlsx"); }
BENCHMARK(BM_ExportXls)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return bench_support::runWindowBenchmarks(argc, argv); }
