#include "research/query_run.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "platform/controls.h"
#include "platform/gbk_literal.h"
#include "platform/ui_bridge.h"
#include "research/shared_state.h"

namespace research {
namespace {

struct RunState {
    std::mutex mutex;
    std::shared_ptr<QueryStop> stop;  // null while no run is under way
};

RunState& runState() {
    static auto* state = new RunState;
    return *state;
}

void showButton(const char* caption, bool enabled) {
    if (platform::Control* button = mainControls().queryButton) {
        platform::setControlText(button, platform::gbk(caption));
        platform::setControlEnabled(button, enabled);
    }
}

}  // namespace

void QueryStop::request() { requested_.store(true); }

void QueryStop::pause(std::chrono::milliseconds duration) {
    // Short sleeps of their own length, not one wait for a point of the steady clock: a clock that
    // the process reads moved (as a test's fake clock does) must not stretch the pause.
    constexpr std::chrono::milliseconds kStep(20);
    const auto end = std::chrono::steady_clock::now() + duration;
    while (!requested_.load()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, kStep));
    }
}

bool beginQueryRun() {
    RunState& state = runState();
    {
        std::lock_guard lock(state.mutex);
        if (state.stop) return false;
        state.stop = std::make_shared<QueryStop>();
    }
    showButton("停止查询", true);
    return true;
}

void requestQueryStop() {
    RunState& state = runState();
    {
        std::lock_guard lock(state.mutex);
        if (!state.stop || state.stop->requested()) return;
        state.stop->request();
    }
    showButton("正在停止…", false);
}

bool queryRunUnderWay() {
    RunState& state = runState();
    std::lock_guard lock(state.mutex);
    return state.stop != nullptr;
}

std::shared_ptr<QueryStop> currentQueryStop() {
    RunState& state = runState();
    std::lock_guard lock(state.mutex);
    return state.stop ? state.stop : std::make_shared<QueryStop>();
}

void endQueryRun() {
    // On the UI thread, as the clicks are: a click comes either before the end, on the run under way,
    // or after it, on a button that reads "开始查询" again.
    platform::onUiThread([] {
        RunState& state = runState();
        {
            std::lock_guard lock(state.mutex);
            if (!state.stop) return;
            state.stop.reset();
        }
        showButton("开始查询", true);
    });
}

}  // namespace research
