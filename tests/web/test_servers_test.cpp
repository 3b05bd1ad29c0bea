// The loopback servers of the web tests give up at once, saying why, when they cannot have a port of
// 127.0.0.1, instead of leaving their test to wait for ctest's time-out. Here they cannot because the
// process may open no more descriptors.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

TEST(TestServers, TheRawServerGivesUpWithoutAPort) {
    std::string failure;
    {
        NoFreeDescriptors none;
        try {
            testing_support::LoopbackServer server(testing_support::LoopbackServer::answering(""));
        } catch (const std::runtime_error& e) {
            failure = e.what();
        }
    }
    EXPECT_THAT(failure, HasSubstr("127.0.0.1")) << "the server started without a socket";
}

TEST(TestServers, TheHttpServerGivesUpWithoutAPort) {
    // Shared with the starting thread, which a start that never gives up keeps for good.
    auto server = std::make_shared<testing_support::HttpTestServer>();
    auto outcome = std::make_shared<std::promise<std::string>>();
    std::future<std::string> failure = outcome->get_future();
    {
        NoFreeDescriptors none;
        std::thread([server, outcome] {
            try {
                server->start();
                outcome->set_value("");
            } catch (const std::runtime_error& e) {
                outcome->set_value(e.what());
            }
        }).detach();
        ASSERT_EQ(failure.wait_for(std::chrono::seconds(20)), std::future_status::ready)
            << "start() still waits for a server that cannot run";
    }
    EXPECT_THAT(failure.get(), HasSubstr("127.0.0.1")) << "the server started without a socket";
}

}  // namespace
