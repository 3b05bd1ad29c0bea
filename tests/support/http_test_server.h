#pragma once
// A cpp-httplib server on 127.0.0.1 and a free port, serving on its own thread for the life of the
// object. Register handlers on server() before start().

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace testing_support {

class HttpTestServer {
public:
    enum class Transport {
        plain,
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
        https,  // with the simulator's certificate for 127.0.0.1, whose authority the tests trust
#endif
    };
    explicit HttpTestServer(Transport transport = Transport::plain);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    httplib::Server& server() { return *server_; }
    // Binds, starts serving and returns once the server accepts connections; throws
    // std::runtime_error when it cannot bind or listen.
    void start();
    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace testing_support
