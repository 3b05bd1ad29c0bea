#pragma once
// A raw-socket HTTP server on 127.0.0.1 for the faults a real server never makes: an answer that stops
// mid-body, a reset, a stall. It records every request exactly as it arrived on the wire and hands
// each connection, one at a time, to the test's script.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testing_support {

class RawConnection {
public:
    explicit RawConnection(int socket) : socket_(socket) {}
    void send(std::string_view bytes);  // all of them, or as many as the peer takes
    void reset();                       // closes at once with RST instead of FIN
    // Waits until the peer closes or `seconds` pass, sending nothing: a stalled server.
    void stall(int seconds);

private:
    int socket_;
};

class LoopbackServer {
public:
    // `script` answers one request; the connection closes when it returns.
    using Script = std::function<void(const std::string& request, RawConnection& connection)>;
    // Listens on a free port of 127.0.0.1; throws std::runtime_error, saying why, when it cannot.
    explicit LoopbackServer(Script script);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string url(std::string_view path = "/") const;
    std::vector<std::string> requests() const;  // header block and body of each, in order

    // A script that answers every request with these bytes.
    static Script answering(std::string response);

private:
    void serve();

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// Header lines ("Name: value\r\n" each) other than Host and Connection, sorted. Which lines go out is
// the caller's; their order, where Host goes and whether "Connection: Keep-Alive" is added are the
// transport's own (the Linux one sends Host and Cookie first and keeps a replaced line in its first
// place, the Windows one sends Host last and moves a replaced line to its last place).
std::vector<std::string> sortedHeaderLines(std::string_view block);

// sortedHeaderLines of a recorded request: the lines between its request line and the empty line.
std::vector<std::string> requestHeaderLines(std::string_view request);

// A loopback port on which nothing listens, so a connect is refused.
int closedLoopbackPort();

// True when something accepts a connection on this loopback port now.
bool loopbackPortAccepts(int port);

}  // namespace testing_support
