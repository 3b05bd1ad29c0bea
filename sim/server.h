#pragma once
// The simulator: cpp-httplib servers on 127.0.0.1 that play the platform's login page, login-info
// endpoint and report, the use counter and the notice page, with the faults its options ask for. One
// listens over HTTPS (the platform's pages, as the platform serves them), one over plain HTTP (the
// counter and the notice); both answer every path. Their state (sessions, counts, fault budgets) is
// shared by the servers' worker threads under one lock.

#include <memory>

#include "sim/options.h"

namespace sim {

class Simulator {
  public:
    explicit Simulator(SimOptions options);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Binds 127.0.0.1 at the options' plain and HTTPS ports (0: a free one). The plain port, or -1 when
    // either port cannot be had or the certificate and key cannot be read.
    int bind();
    // The HTTPS port once bind() has succeeded, else -1.
    int httpsPort() const;
    // Answers requests on both ports until stop(); false when bind() has not succeeded.
    bool serve();
    // Ends serve() and every stalled answer; callable from any thread, before or during serve().
    void stop();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace sim
