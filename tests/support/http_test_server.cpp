/*
 * Runs a cpp-httplib server on a loopback port the system picks, serving on a background thread.
 * start binds, launches the thread and waits until the server accepts connections. The destructor
 * stops the server and joins the thread.
 */
#include "tests/support/http_test_server.h"

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

namespace testing_support {

HttpTestServer::HttpTestServer(Transport transport) {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    if (transport == Transport::https) {
        server_ = std::make_unique<httplib::SSLServer>(QUORVIK_SIM_CERT_FILE, QUORVIK_SIM_KEY_FILE);
        return;
    }
#endif
    (void)transport;
    server_ = std::make_unique<httplib::Server>();
}

HttpTestServer::~HttpTestServer() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

void HttpTestServer::start() {
    const int port = server_->bind_to_any_port("127.0.0.1");
    if (port < 0) throw std::runtime_error("HTTP test server: cannot bind a port of 127.0.0.1");
    port_ = port;
    // Set when the serving ends; before the server runs only when it cannot listen.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([this, ended] {
        server_->listen_after_bind();
        *ended = true;
    });
    // Spins until the server runs. If listen_after_bind returned first, listening failed, so the
    // thread is joined before throwing.
    while (!server_->is_running()) {
        if (*ended) {
            thread_.join();
            throw std::runtime_error("HTTP test server: cannot listen on 127.0.0.1:" + std::to_string(port_));
        }
        std::this_thread::yield();
    }
}

}  // namespace testing_support
