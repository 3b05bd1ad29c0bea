#include "tests/support/https_test_servers.h"

#include <windows.h>
// windows.h first: wincrypt.h builds on its types.
#include <wincrypt.h>

#include <cstdlib>
#include <sstream>

namespace testing_support {
namespace {

// The registry part of the machine's root store, which needs no confirmation from a person as the
// user's store does. A change reaches the store that WinHttp's chain check reads once this handle is
// closed. (wine keeps no deletion made through the whole system store, only one made here.)
class MachineRootStore {
  public:
    MachineRootStore()
        : store_(CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE,
                               L"Root")) {}
    ~MachineRootStore() {
        if (store_ != nullptr) CertCloseStore(store_, 0);
    }
    MachineRootStore(const MachineRootStore&) = delete;
    MachineRootStore& operator=(const MachineRootStore&) = delete;
    HCERTSTORE get() const { return store_; }

    // Every test authority of this run and of any earlier one that ended before taking its own out.
    void removeTestAuthorities() {
        while (PCCERT_CONTEXT found = CertFindCertificateInStore(
                   store_, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_STR_W, L"Quorvik test authority", nullptr))
            CertDeleteCertificateFromStore(found);
    }

  private:
    HCERTSTORE store_;
};

}  // namespace

// Whether the authority went into the root store and has to come out again.
struct HttpsTestServers::State {
    bool trusted = false;
    ~State() {
        if (!trusted) return;
        MachineRootStore store;
        if (store.get() != nullptr) store.removeTestAuthorities();
    }
};

HttpsTestServers::HttpsTestServers() : state_(std::make_unique<State>()) {
    const char* given = std::getenv("QUORVIK_HTTPS_SERVERS");
    if (given == nullptr) {
        problem_ =
            "QUORVIK_HTTPS_SERVERS is not set: run this test through ctest, whose command starts the "
            "servers (the ci build's tests/https_test_servers)";
        return;
    }
    std::istringstream fields(given);
    for (int& port : ports_) fields >> port;
    std::string base64;
    fields >> base64;
    DWORD size = 0;
    if (!fields ||
        !CryptStringToBinaryA(base64.c_str(), 0, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr)) {
        problem_ = std::string("QUORVIK_HTTPS_SERVERS holds no ports and authority: ") + given;
        return;
    }
    std::string der(size, '\0');
    CryptStringToBinaryA(base64.c_str(), 0, CRYPT_STRING_BASE64, reinterpret_cast<BYTE*>(der.data()), &size,
                         nullptr, nullptr);
    MachineRootStore store;
    if (store.get() != nullptr) store.removeTestAuthorities();
    state_->trusted = store.get() != nullptr &&
                      CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING,
                                                       reinterpret_cast<const BYTE*>(der.data()), size,
                                                       CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    if (!state_->trusted)
        problem_ = "the test authority could not be put into the machine's root store: error " +
                   std::to_string(GetLastError());
}

HttpsTestServers::~HttpsTestServers() = default;

}  // namespace testing_support
