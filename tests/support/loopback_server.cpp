/*
 * Runs the scripted HTTP test server on raw sockets, with Winsock renamed to the POSIX calls on
 * Windows. The constructor binds and listens on a free loopback port, then starts one thread
 * running serve(). That thread accepts one connection at a time, reads the request, records it
 * under mutex_, and hands it to the script over a RawConnection. It closes the socket when the
 * script returns. The free functions beside it probe loopback ports and turn recorded header
 * blocks into sorted, comparable line lists.
 */
#include "tests/support/loopback_server.h"

#include <algorithm>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace testing_support {
namespace {

#ifdef _WIN32
// Winsock under the names of the POSIX calls; a socket handle fits an int there as well.
using ssize_t = int;
// Winsock raises no SIGPIPE, so the flag the POSIX send needs to avoid that signal is zero here.
constexpr int MSG_NOSIGNAL = 0;
int poll(pollfd* entries, unsigned long count, int milliseconds) { return WSAPoll(entries, count, milliseconds); }
int close(int socket) { return ::closesocket(static_cast<SOCKET>(socket)); }

// Winsock is started once for the process, before the first socket.
struct Winsock {
    Winsock() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
};
// A namespace-scope object, so WSAStartup runs during static initialisation, before any test opens
// a socket.
const Winsock winsock;
#endif

// The last socket call's failure, in words.
std::string socketError() {
#ifdef _WIN32
    return "Winsock error " + std::to_string(WSAGetLastError());
#else
    return std::strerror(errno);
#endif
}

// A socket bound to a free port of 127.0.0.1. Throws std::runtime_error when there is none to be had:
// a test server without a port would only make its test wait for answers that never come.
int boundLoopbackSocket(int& port) {
    int listener = static_cast<int>(::socket(AF_INET, SOCK_STREAM, 0));
    if (listener < 0) throw std::runtime_error("loopback test server: no socket for 127.0.0.1: " + socketError());
    int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname then reports which one it chose.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The error text is taken before close, which could otherwise replace errno or the Winsock
        // error.
        const std::string error = socketError();
        close(listener);
        throw std::runtime_error("loopback test server: cannot bind 127.0.0.1: " + error);
    }
    port = ntohs(address.sin_port);
    return listener;
}

bool readable(int socket, int milliseconds) {
    pollfd entry{};
    entry.fd = socket;
    entry.events = POLLIN;
    // Any event counts, so a peer's hang-up also reads as readable and the following recv returns
    // 0.
    return poll(&entry, 1, milliseconds) > 0;
}

// The header block and as many body bytes as its Content-Length names.
std::string readRequest(int socket) {
    std::string request;
    char buffer[65536];
    // npos until the blank line after the headers has arrived; from then on, the total size the
    // request must reach.
    size_t expected = std::string::npos;
    // Five seconds without data ends the read, so a client that sends less than its Content-Length
    // still gets an answer.
    while (request.size() < expected && readable(socket, 5000)) {
        ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<size_t>(got));
        size_t end = request.find("\r\n\r\n");
        if (end != std::string::npos && expected == std::string::npos) {
            size_t length = 0;
            std::string lower = request.substr(0, end);
            // Header names are matched without regard to case, so the copy is lowercased and the
            // request itself stays as received.
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            size_t field = lower.find("\r\ncontent-length:");
            // 17 is the length of "\r\ncontent-length:". For "POST / HTTP/1.1\r\nContent-Length:
            // 5\r\n\r\nhello", strtoul skips the space and reads 5, so expected becomes the blank
            // line's offset plus 4 plus 5. Without the field, expected ends at the headers.
            if (field != std::string::npos) length = std::strtoul(lower.c_str() + field + 17, nullptr, 10);
            expected = end + 4 + length;
        }
    }
    return request;
}

}  // namespace

void RawConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // A failed or refused send ends the loop, so a peer that went away leaves the rest unsent
        // instead of looping.
        if (sent <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
}

void RawConnection::reset() {
    // Linger on with a zero timeout makes the later close abort the connection, which sends RST
    // instead of FIN.
    linger immediately{1, 0};
    ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&immediately), sizeof immediately);
}

void RawConnection::stall(int seconds) {
    char byte;
    // Twenty 50 ms polls per second. The MSG_PEEK recv leaves any request bytes unread and returns
    // 0 only once the peer has closed.
    for (int waited = 0; waited < seconds * 20; ++waited)
        if (readable(socket_, 50) && ::recv(socket_, &byte, 1, MSG_PEEK) <= 0) return;
}

LoopbackServer::LoopbackServer(Script script) : script_(std::move(script)) {
    listener_ = boundLoopbackSocket(port_);
    // The backlog holds connections that arrive while serve() is busy with one.
    if (::listen(listener_, 64) != 0) {
        const std::string error = socketError();
        close(listener_);
        throw std::runtime_error("loopback test server: cannot listen on 127.0.0.1:" + std::to_string(port_) + ": " +
                                 error);
    }
    // The thread starts last, once the listener and port are ready, because serve() uses both.
    thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
    stopping_ = true;
    // Joined before the listener closes, so serve() never polls a closed or reused descriptor. The
    // join waits out any script still running.
    thread_.join();
    close(listener_);
}

std::string LoopbackServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

LoopbackServer::Script LoopbackServer::answering(std::string response) {
    return [response = std::move(response)](const std::string&, RawConnection& connection) {
        connection.send(response);
    };
}

void LoopbackServer::serve() {
    while (!stopping_) {
        // The 50 ms poll lets the loop see stopping_ soon after the destructor sets it, even when
        // no client connects.
        if (!readable(listener_, 50)) continue;
        int socket = static_cast<int>(::accept(listener_, nullptr, nullptr));
        if (socket < 0) continue;
        // The whole request is read before the script runs, so the script and requests() both see
        // it complete.
        std::string request = readRequest(socket);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        RawConnection connection(socket);
        script_(request, connection);
        // A reset() by the script takes effect here, since this close is the one that sends the
        // RST.
        close(socket);
    }
}

int closedLoopbackPort() {
    int port = 0;
    int socket = boundLoopbackSocket(port);
    // Binding and then closing leaves a port the system just called free, with nothing listening
    // on it.
    close(socket);
    return port;
}

}  // namespace testing_support

namespace testing_support {

bool loopbackPortAccepts(int port) {
    int socket = static_cast<int>(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // A blocking connect: on loopback it succeeds or is refused at once.
    bool accepted = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(socket);
    return accepted;
}

std::vector<std::string> sortedHeaderLines(std::string_view block) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < block.size();) {
        size_t next = block.find("\r\n", start);
        // Each line keeps its "\r\n"; a last piece without one runs to the end of the block.
        next = next == std::string_view::npos ? block.size() : next + 2;
        std::string_view line = block.substr(start, next - start);
        // Prefixes are matched by case, so "host:" in lowercase would stay in the list.
        if (!line.starts_with("Host:") && !line.starts_with("Connection:")) lines.emplace_back(line);
        start = next;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::string> requestHeaderLines(std::string_view request) {
    // The block runs from just after the request line through the last header's "\r\n". For "GET /
    // HTTP/1.1\r\nA: 1\r\n\r\n", start is 16 and the blank line is found at 20, so the substring
    // is 22 - 16 = 6 bytes: "A: 1\r\n".
    const size_t start = request.find("\r\n") + 2;
    return sortedHeaderLines(request.substr(start, request.find("\r\n\r\n") + 2 - start));
}

}  // namespace testing_support
