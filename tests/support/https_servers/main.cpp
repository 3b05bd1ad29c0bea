// The HTTPS servers of https_servers.h for a test in another process (the Windows tests under wine):
// prints one line, the ports of the servers in the order of HttpsServer and the test authority in base64
// DER, then serves until it is ended.

#include <openssl/evp.h>
#include <pthread.h>
#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "tests/support/https_servers.h"

int main() {
    // The end comes as a signal that this thread waits for (the server threads inherit the mask),
    // sent by the script that started the servers or, should that be killed, on its death.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    using testing_support::HttpsServer;
    testing_support::HttpsServers servers;
    const std::string& der = servers.authorityDer();
    std::string base64(4 * ((der.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                        reinterpret_cast<const unsigned char*>(der.data()), static_cast<int>(der.size()));
    base64.resize(static_cast<size_t>(length));
    for (HttpsServer which : testing_support::allHttpsServers) std::printf("%d ", servers.port(which));
    std::printf("%s\n", base64.c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&ending, &signal);
    return 0;
}
