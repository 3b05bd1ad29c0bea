// The loopback servers of the web tests give up at once, saying why, when they cannot have a port of
// 127.0.0.1, instead of leaving their test to wait for ctest's time-out. Here they cannot because the
// process may open no more descriptors. Not in the asan preset: UndefinedBehaviorSanitizer checks the
// dynamic type of an object through a pipe of its own, which it cannot make then, and takes every
// such object for one of the wrong type.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/http_test_server.h"
#include "tests/support/loopback_server.h"

namespace {

using testing::HasSubstr;

// For its life, no descriptor can be opened: the soft limit is lowered and every free number below
// it taken.
class NoFreeDescriptors {
public:
    NoFreeDescriptors() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 64);
        setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::dup(STDERR_FILENO)) >= 0;) held_.push_back(fd);
    }
    ~NoFreeDescriptors() {
        for (int fd : held_) ::close(fd);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }
    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

private:
    rlimit saved_{};
    std::vector<int> held_;
};

// The failure's text, read once descriptors are free again: UndefinedBehaviorSanitizer opens files to
// check the type of an object whose member is called.
std::string messageOf(const std::exception_ptr& failure) {
    if (!failure) return "";
    try {
        std::rethrow_exception(failure);
    } catch (const std::runtime_error& e) {
        return e.what();
    } catch (...) {
        return "another kind of exception";
    }
}

TEST(TestServers, TheRawServerGivesUpWithoutAPort) {
    std::exception_ptr failure;
    {
        NoFreeDescriptors none;
        try {
            testing_support::LoopbackServer server(testing_support::LoopbackServer::answering(""));
        } catch (...) {
            failure = std::current_exception();
        }
    }
    EXPECT_THAT(messageOf(failure), HasSubstr("127.0.0.1")) << "the server started without a socket";
}

TEST(TestServers, TheHttpServerGivesUpWithoutAPort) {
    // Shared with the starting thread, which a start that never gives up keeps for good.
    auto server = std::make_shared<testing_support::HttpTestServer>();
    auto outcome = std::make_shared<std::promise<std::exception_ptr>>();
    std::future<std::exception_ptr> failure = outcome->get_future();
    {
        NoFreeDescriptors none;
        std::thread([server, outcome] {
            try {
                server->start();
                outcome->set_value(nullptr);
            } catch (...) {
                outcome->set_value(std::current_exception());
            }
        }).detach();
        ASSERT_EQ(failure.wait_for(std::chrono::seconds(20)), std::future_status::ready)
            << "start() still waits for a server that cannot run";
    }
    EXPECT_THAT(messageOf(failure.get()), HasSubstr("127.0.0.1")) << "the server started without a socket";
}

}  // namespace
