// Whole keyword query runs in the window against the simulator. One answer into rows is in
// report_bench.cpp; many rows into the list from a worker in window_list_bench.cpp.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sys/resource.h>

#include <QApplication>
#include <QFile>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/main_window.h"
#include "bench/qt_benchmark_main.h"
#include "platform/certificate_trust.h"
#include "platform/gbk_literal.h"
#include "platform/list_control.h"
#include "platform/controls.h"
#include "research/keyword_query.h"
#include "research/shared_state.h"
#include "sim/accounts.h"
#include "sim/report.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_hosts.h"
#include "web/text.h"

namespace {

// A whole run of 200 keywords with no pause against the simulator at 200 records each.
void WholeRun(benchmark::State& state) {
    setenv("QUORVIK_SIM", QUORVIK_BUILD_SIM, 0);
    testing_support::SimProcess sim({"--records", "200"});
    if (!sim.running()) {
        state.SkipWithError((std::string("the simulator did not start: ") + std::getenv("QUORVIK_SIM")).c_str());
        return;
    }
    // Over HTTPS, as the platform answers, with the simulator's authority trusted as the demo does.
    QFile authority(QStringLiteral(QUORVIK_SIM_CA_FILE));
    if (!authority.open(QIODevice::ReadOnly)) {
        state.SkipWithError("cannot read the simulator's certificate authority");
        return;
    }
    platform::trustCertificateAuthority(authority.readAll().toStdString());
    testing_support::testHosts().backendHost = sim.platformHost();
    httplib::Client client("127.0.0.1", sim.port());
    auto login = client.Post("/login", httplib::Params{{"username", std::string(sim::kDemoUser)},
                                                       {"password", std::string(sim::kDemoPassword)}});
    if (!login) {
        state.SkipWithError(("the simulator's login did not answer: " + httplib::to_string(login.error())).c_str());
        return;
    }
    std::string cookies;
    for (const auto& [name, value] : login->headers) {
        if (name == "Set-Cookie") cookies += (cookies.empty() ? "" : "; ") + value.substr(0, value.find(';'));
    }
    auto info = client.Get("/bpenv/getLoginUserInfo.htm", {{"Cookie", cookies}});
    research::sessionCookies().set(cookies);
    research::sessionToken().set(web::textBetween(info->body, "token\":\"", "\",\""));
    std::string box;
    for (int k = 0; k < 200; ++k) box += platform::gbk("关键词") + std::to_string(k) + "\r\n";
    for (auto _ : state) {
        state.PauseTiming();
        app::MainWindow window;
        research::createLocks();
        platform::setComboIndex(research::mainControls().delayCombo, 0);
        platform::setControlText(research::mainControls().keywordBox, box);
        std::atomic<bool> done{false};
        state.ResumeTiming();
        std::thread worker([&] {
            research::runKeywordQuery();
            done = true;
        });
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        worker.join();
        state.PauseTiming();
        if (research::mainControls().resultList->rowCount() != 200 * 200) {
            // Timing stays paused: resuming it after the error fails Google Benchmark's own check.
            state.SkipWithError("rows missing");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["keywordsPerSecond"] = benchmark::Counter(200.0 * state.iterations(), benchmark::Counter::kIsRate);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakMiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(WholeRun)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }
