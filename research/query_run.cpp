#include "research/query_run.h"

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

void QueryStop::request() {
    {
        std::lock_guard lock(mutex_);
        requested_.store(true);
    }
    stopped_.notify_all();
}

bool QueryStop::pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return !stopped_.wait_until(lock, std::chrono::steady_clock::now() + duration, [&] { return requested_.load(); });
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
