#pragma once
// The main of the benchmarks that show the program's windows, the same on every platform: the
// process's windowing environment, then Google Benchmark. Use as:
//   int main(int argc, char** argv) { return bench_support::runWindowBenchmarks(argc, argv); }

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/application.h"

namespace bench_support {

// The one Application of the process, for benchmarks that run its message loop.
inline platform::Application*& benchmarkApplication() {
    static platform::Application* application = nullptr;
    return application;
}

inline int runWindowBenchmarks(int argc, char** argv) {
#ifndef _WIN32
    // On Linux the windows go to Qt's screenless platform unless the environment names another.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
    platform::Application application(argc, argv);
    benchmarkApplication() = &application;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchmarkApplication() = nullptr;
    return 0;
}

}  // namespace bench_support
