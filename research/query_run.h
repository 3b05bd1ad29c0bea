#pragma once
// The one keyword query the window may have under way: the query button starts it, reads "停止查询"
// while it runs and stops it when clicked then. There is never a second run waiting behind the first:
// a click either starts a run or stops the one under way.

#include <atomic>
#include <chrono>
#include <memory>

namespace research {

// The stop of one run: asked for from the UI thread, seen by the run's requests and by its pauses
// within 20 ms.
class QueryStop {
public:
    void request();
    bool requested() const { return requested_.load(); }
    // For web::FetchRequest::cancel: set once the stop is asked for.
    const std::atomic<bool>* flag() const { return &requested_; }
    // Waits `duration` on a steady clock, or less once the stop is asked for.
    void pause(std::chrono::milliseconds duration);

private:
    std::atomic<bool> requested_{false};
};

// UI thread: when no run is under way, marks one as begun, with a fresh stop, and the query button
// reads "停止查询"; false, changing nothing, when one is under way.
bool beginQueryRun();
// UI thread: asks the run under way to stop; the button reads "正在停止…" and takes no click until
// the run has ended. Nothing when no run is under way.
void requestQueryStop();
// Whether a run is under way, from its begin until its end; any thread.
bool queryRunUnderWay();
// The stop of the run under way; a fresh one, that nothing asks to stop, when none is marked (a run
// started without the button).
std::shared_ptr<QueryStop> currentQueryStop();
// Any thread, once the run is over: the button reads "开始查询" again and takes clicks.
void endQueryRun();

}  // namespace research
