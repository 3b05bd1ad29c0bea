/*
 * Builds a throwaway certificate authority and a set of HTTPS servers on loopback ports, each
 * presenting a different certificate case: trusted, self-signed, expired, another host, revoked, a
 * second trusted origin, and one limited to TLS 1.0 and 1.1. The constructor generates keys and
 * starts a plain HTTP server for the authority's revocation list. It then puts that server's
 * address into each certificate the authority issues and starts the HTTPS servers. servePages
 * gives every HTTPS server the same test pages. The authority certificate is kept as PEM and DER
 * for clients to trust, and port maps each case to its server.
 */
#include "tests/support/https_servers.h"

#include <httplib.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <thread>

namespace testing_support {
namespace {

// Adapts an OpenSSL free function into a unique_ptr deleter, so each handle type below frees its
// object when it leaves scope.
template <class T, void (*release)(T*)>
struct Releaser {
    void operator()(T* object) const { release(object); }
};
using Key = std::unique_ptr<EVP_PKEY, Releaser<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Releaser<X509, X509_free>>;
using RevocationList = std::unique_ptr<X509_CRL, Releaser<X509_CRL, X509_CRL_free>>;
using Bio = std::unique_ptr<BIO, Releaser<BIO, BIO_free_all>>;

// Seconds in a day, the unit of the validity offsets below.
constexpr long day = 24 * 60 * 60;

// Seconds from now. A day's margin on either side: the certificates hold whatever the clocks of the
// two processes say.
struct Validity {
    long notBefore;
    long notAfter;
};
constexpr Validity current{-day, 30 * day};
constexpr Validity expiredYesterday{-30 * day, -day};

// The authority, and where its list of revoked certificates is served: WinHttp asks for it when it
// checks revocation, and refuses a certificate whose list it cannot get.
struct Authority {
    X509* certificate;
    EVP_PKEY* key;
    std::string revocationListUrl;
};

// The context names both issuer and subject so that "hash" and "keyid" values can be computed from
// their keys. X509_add_ext stores a copy, so the local extension is freed here.
void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A random serial number of 16 bytes, as public authorities give them. wine keeps the revocation status
// it learnt by serial number alone, in the prefix, so a number that came again in a later run would
// take the status of this run's certificate.
using Serial = std::array<unsigned char, 16>;

Serial randomSerial() {
    Serial serial;
    RAND_bytes(serial.data(), static_cast<int>(serial.size()));
    // Clearing the top bit keeps the DER integer positive without a leading zero byte. Setting the
    // next bit keeps the first byte nonzero, so the encoding keeps all 16 bytes. For example, 0x9A
    // becomes 0x1A | 0x40 = 0x5A.
    serial[0] = static_cast<unsigned char>((serial[0] & 0x7F) | 0x40);  // positive, and all 16 bytes long
    return serial;
}

// Reads the bytes as a big-endian BIGNUM and writes it into the given ASN1_INTEGER in place, so
// one serial can go to a certificate or to a revocation entry.
void setSerial(ASN1_INTEGER* number, const Serial& serial) {
    BIGNUM* value = BN_bin2bn(serial.data(), static_cast<int>(serial.size()), nullptr);
    BN_to_ASN1_INTEGER(value, number);
    BN_free(value);
}

// Fills the fields every certificate here shares: version 3 (stored as 2), serial, validity
// relative to now, subject organization and common name, and public key. The caller sets issuer,
// extensions and signature.
Certificate newCertificate(const char* commonName, EVP_PKEY* key, Validity validity, const Serial& serial) {
    Certificate certificate(X509_new());
    X509* raw = certificate.get();
    X509_set_version(raw, 2);
    setSerial(X509_get_serialNumber(raw), serial);
    X509_gmtime_adj(X509_getm_notBefore(raw), validity.notBefore);
    X509_gmtime_adj(X509_getm_notAfter(raw), validity.notAfter);
    X509_NAME* subject = X509_get_subject_name(raw);
    auto text = [](const char* value) { return reinterpret_cast<const unsigned char*>(value); };
    X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC, text("Quorvik tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, text(commonName), -1, -1, 0);
    X509_set_pubkey(raw, key);
    return certificate;
}

// Self-signed: the issuer equals the subject, and the certificate is its own extension issuer.
// CA:TRUE with keyCertSign and cRLSign lets it sign both the server certificates and the
// revocation list.
Certificate makeAuthority(EVP_PKEY* key) {
    Certificate certificate = newCertificate("Quorvik test authority", key, current, randomSerial());
    X509* raw = certificate.get();
    X509_set_issuer_name(raw, X509_get_subject_name(raw));
    addExtension(raw, raw, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(raw, raw, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Issued certificates and the revocation list refer back to this identifier through
    // keyid:always.
    addExtension(raw, raw, NID_subject_key_identifier, "hash");
    X509_sign(raw, key, EVP_sha256());
    return certificate;
}

// A server certificate for `names` (subject alternative names), issued by `authority` or, when that
// is nullptr, signed with its own key.
Certificate makeServerCertificate(const char* commonName, const char* names, EVP_PKEY* key,
                                  const Authority* authority, Validity validity,
                                  const Serial& serial = randomSerial()) {
    Certificate certificate = newCertificate(commonName, key, validity, serial);
    X509* raw = certificate.get();
    // Without an authority the certificate is its own signer, so issuer name, extension context
    // and signing key all come from itself.
    X509* signer = authority != nullptr ? authority->certificate : raw;
    X509_set_issuer_name(raw, X509_get_subject_name(signer));
    addExtension(raw, signer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(raw, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(raw, signer, NID_ext_key_usage, "serverAuth");
    addExtension(raw, signer, NID_subject_alt_name, names);
    addExtension(raw, signer, NID_subject_key_identifier, "hash");
    // Only issued certificates point to the authority's key and revocation list; a self-signed one
    // has no list to check.
    if (authority != nullptr) {
        addExtension(raw, signer, NID_authority_key_identifier, "keyid:always");
        addExtension(raw, signer, NID_crl_distribution_points, "URI:" + authority->revocationListUrl);
    }
    X509_sign(raw, authority != nullptr ? authority->key : key, EVP_sha256());
    return certificate;
}

// The authority's list of revoked certificates, as DER: the one of this serial number.
std::string revocationList(const Authority& authority, const Serial& revokedSerial) {
    // Builds a version 2 list (stored as 1) with lastUpdate a day ago and nextUpdate thirty days
    // ahead, the same window as current certificates, holding a single revoked entry.
    RevocationList list(X509_CRL_new());
    X509_CRL* raw = list.get();
    X509_CRL_set_version(raw, 1);
    X509_CRL_set_issuer_name(raw, X509_get_subject_name(authority.certificate));
    // One ASN1_TIME serves as lastUpdate, then revocation date, then nextUpdate. The set calls
    // store copies, so moving it forward later leaves the earlier fields unchanged.
    ASN1_TIME* time = ASN1_TIME_new();
    X509_gmtime_adj(time, current.notBefore);
    X509_CRL_set1_lastUpdate(raw, time);
    X509_REVOKED* revoked = X509_REVOKED_new();
    X509_REVOKED_set_revocationDate(revoked, time);
    // The revoked entry stores its own copy of the serial, so the temporary is freed right after.
    ASN1_INTEGER* serial = ASN1_INTEGER_new();
    setSerial(serial, revokedSerial);
    X509_REVOKED_set_serialNumber(revoked, serial);
    ASN1_INTEGER_free(serial);
    // add0 gives the entry to the list, which frees it along with itself.
    X509_CRL_add0_revoked(raw, revoked);
    X509_gmtime_adj(time, current.notAfter);
    X509_CRL_set1_nextUpdate(raw, time);
    ASN1_TIME_free(time);
    X509V3_CTX context;
    // With the authority as issuer in the context, keyid:always copies its subject key identifier,
    // so clients can match the list to the authority.
    X509V3_set_ctx(&context, authority.certificate, nullptr, nullptr, raw, 0);
    X509_EXTENSION* identifier =
        X509V3_EXT_conf_nid(nullptr, &context, NID_authority_key_identifier, "keyid:always");
    X509_CRL_add_ext(raw, identifier, -1);
    X509_EXTENSION_free(identifier);
    // Entries are sorted by serial before signing, because sorting afterwards would change the
    // content the signature covers.
    X509_CRL_sort(raw);
    X509_CRL_sign(raw, authority.key, EVP_sha256());
    unsigned char* data = nullptr;
    // With a null output pointer, i2d allocates the buffer itself; its bytes are copied into the
    // string and the buffer released.
    const int size = i2d_X509_CRL(raw, &data);
    std::string der(reinterpret_cast<char*>(data), static_cast<size_t>(size));
    OPENSSL_free(data);
    return der;
}

// Writes PEM into a memory BIO. The data pointer points into the BIO's buffer, so the text is
// copied out before the BIO is freed.
std::string pemOf(X509* certificate) {
    Bio bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), certificate);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

std::string derOf(X509* certificate) {
    unsigned char* data = nullptr;
    const int size = i2d_X509(certificate, &data);
    std::string der(reinterpret_cast<char*>(data), static_cast<size_t>(size));
    OPENSSL_free(data);
    return der;
}

// A path of its own for every run: WinHttp's revocation check keeps the lists it fetched by address.
std::string freshPath() {
    // Eight random bytes become sixteen lowercase hex digits; byte 0xA7 gives 'a' (0xA7 >> 4 = 10)
    // then '7' (0xA7 & 15 = 7).
    unsigned char bytes[8];
    RAND_bytes(bytes, sizeof bytes);
    std::string path = "/authority-";
    constexpr std::string_view digits = "0123456789abcdef";
    for (unsigned char byte : bytes) {
        path += digits[byte >> 4];
        path += digits[byte & 15];
    }
    return path + ".crl";
}

// Registers the pages every HTTPS server shares. The root echoes the Cookie and Authorization
// headers and the body, and sets a cookie, so tests can see what a request carried. /redirect
// answers 302 to its "to" parameter.
void servePages(httplib::Server& server) {
    auto echo = [](const httplib::Request& request, httplib::Response& response) {
        response.set_header("Set-Cookie", "s=2; path=/");
        response.set_content("page cookie=" + request.get_header_value("Cookie") + " authorization=" +
                                 request.get_header_value("Authorization") + " body=" + request.body,
                             "text/plain");
    };
    server.Get("/", echo);
    server.Post("/", echo);
    auto redirect = [](const httplib::Request& request, httplib::Response& response) {
        response.status = 302;
        response.set_header("Location", request.get_param_value("to"));
        response.set_content("moved", "text/plain");
    };
    server.Get("/redirect", redirect);
    server.Post("/redirect", redirect);
    // No length: the body ends where the connection does. Cut, the connection closes without TLS's
    // close_notify after the first part (the server's processing failed, so it skips the shutdown).
    server.Get("/unlengthed", [](const httplib::Request& request, httplib::Response& response) {
        const bool cut = request.has_param("cut");
        response.set_content_provider("text/plain", [cut](size_t, httplib::DataSink& sink) {
            // 15 bytes, exactly "record 1|record", stopping mid-record; the next write of 3 bytes
            // completes it with " 2|".
            sink.write("record 1|record", 15);
            // Returning false makes the server abandon the response at this point instead of
            // sending the rest.
            if (cut) return false;
            sink.write(" 2|", 3);
            sink.done();
            return true;
        });
    });
    // Cookies the test sets steer this page. "to" triggers a redirect carrying the token, "status"
    // sets the reply code, "token" is echoed in the JSON, and "cut" truncates the reply.
    server.Get("/bpenv/getLoginUserInfo.htm", [](const httplib::Request& request,
                                                 httplib::Response& response) {
        const std::string cookies = request.get_header_value("Cookie");
        // Splits the header on "; " and returns the URL-decoded value of the first item starting
        // with name=, or an empty string when there is none. For example, "a=1; to=x%2Fy" gives
        // "x/y" for "to".
        auto cookie = [&cookies](const std::string& name) {
            for (size_t at = 0; at < cookies.size();) {
                const size_t end = std::min(cookies.find("; ", at), cookies.size());
                const std::string item = cookies.substr(at, end - at);
                if (item.starts_with(name + "="))
                    return httplib::detail::decode_url(item.substr(name.size() + 1), false);
                at = end + 2;
            }
            return std::string();
        };
        // A request that already carries a token parameter is served instead of being redirected
        // again.
        if (!cookie("to").empty() && !request.has_param("token")) {
            response.status = 302;
            response.set_header(
                "Location", cookie("to") + "?token=" + httplib::detail::encode_query_param(cookie("token")));
            response.set_content("moved", "text/plain");
            return;
        }
        if (!cookie("status").empty()) response.status = std::stoi(cookie("status"));
        // The query token takes precedence over the cookie, so a redirected request reports the
        // token the redirect carried.
        const std::string token =
            request.has_param("token") ? request.get_param_value("token") : cookie("token");
        const std::string body =
            "{\"token\":\"" + token + "\",\"nick\":\"n\",\"more\":\"" + std::string(100, 'x') + "\"}";
        if (cookie("cut").empty()) {
            response.set_content(body, "application/json");
            return;
        }
        // Half of the body, then the connection closes short of the length declared.
        response.set_content_provider(body.size(), "application/json",
                                      [body](size_t, size_t, httplib::DataSink& sink) {
                                          // The declared length is the whole body, so the client
                                          // gets a short read; a 150-byte body stops after 75
                                          // bytes.
                                          sink.write(body.data(), body.size() / 2);
                                          return false;
                                      });
    });
}

}  // namespace

// Owns one server and the thread that serves it. It binds a loopback port the system picks,
// listens on the thread and waits until the server runs. Destruction stops the server before
// joining. The thread captures this, so a Served stays behind a unique_ptr and is never moved.
struct HttpsServers::Served {
    explicit Served(std::unique_ptr<httplib::Server> made) : server(std::move(made)) {
        port = server->bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server->listen_after_bind(); });
        while (!server->is_running()) std::this_thread::yield();
    }
    ~Served() {
        server->stop();
        thread.join();
    }
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
};

HttpsServers::HttpsServers() {
    // Two 2048-bit RSA keys: one for the authority, and one that every server certificate shares.
    Key authorityKey(EVP_RSA_gen(2048)), serverKey(EVP_RSA_gen(2048));
    Certificate authorityCertificate = makeAuthority(authorityKey.get());
    authorityPem_ = pemOf(authorityCertificate.get());
    authorityDer_ = derOf(authorityCertificate.get());

    // The revoked serial is chosen first because both the revocation list and the revoked
    // certificate need it.
    const Serial revokedSerial = randomSerial();
    Authority authority{authorityCertificate.get(), authorityKey.get(), ""};
    const std::string path = freshPath();
    auto revocationServer = std::make_unique<httplib::Server>();
    // The list is encoded once, when the handler is created, and kept in its capture.
    revocationServer->Get(path, [list = revocationList(authority, revokedSerial)](
                                    const httplib::Request&, httplib::Response& response) {
        response.set_content(list, "application/pkix-crl");
    });
    // The list server must run before its port is known. The address goes into the authority
    // before any certificate is issued, because each issued certificate embeds it.
    revocationList_ = std::make_unique<Served>(std::move(revocationServer));
    authority.revocationListUrl = "http://127.0.0.1:" + std::to_string(revocationList_->port) + path;

    // "IP:127.0.0.1" for the clients that read the address entry (curl), the same as a DNS entry for
    // those that compare names only (wine's WinHttp, which refuses the address entry alone).
    constexpr const char* loopback = "IP:127.0.0.1,DNS:127.0.0.1";
    EVP_PKEY* key = serverKey.get();
    struct Issued {
        HttpsServer server;
        Certificate certificate;
    };
    // issued[0] must stay the trusted certificate, since the servers below reuse it.
    const Issued issued[] = {
        {HttpsServer::trusted, makeServerCertificate("127.0.0.1", loopback, key, &authority, current)},
        {HttpsServer::selfSigned, makeServerCertificate("127.0.0.1", loopback, key, nullptr, current)},
        {HttpsServer::expired,
         makeServerCertificate("127.0.0.1", loopback, key, &authority, expiredYesterday)},
        {HttpsServer::otherHost,
         makeServerCertificate("other.test", "DNS:other.test", key, &authority, current)},
        {HttpsServer::revoked,
         makeServerCertificate("127.0.0.1", loopback, key, &authority, current, revokedSerial)},
    };
    auto serve = [this](HttpsServer which, std::unique_ptr<httplib::SSLServer> server) {
        servePages(*server);
        served_[static_cast<size_t>(which)] = std::make_unique<Served>(std::move(server));
    };
    for (const Issued& one : issued)
        serve(one.server, std::make_unique<httplib::SSLServer>(one.certificate.get(), key));
    X509* trusted = issued[0].certificate.get();
    // Reuses the trusted certificate on a separate port, giving a second origin that passes
    // verification.
    serve(HttpsServer::otherOrigin, std::make_unique<httplib::SSLServer>(trusted, key));
    // TLS 1.0 and 1.1 only, which OpenSSL offers at its lowest security level alone.
    serve(HttpsServer::tls11Only, std::make_unique<httplib::SSLServer>([&](SSL_CTX& context) {
              return SSL_CTX_use_certificate(&context, trusted) == 1 &&
                     SSL_CTX_use_PrivateKey(&context, key) == 1 &&
                     SSL_CTX_set_min_proto_version(&context, TLS1_VERSION) == 1 &&
                     SSL_CTX_set_max_proto_version(&context, TLS1_1_VERSION) == 1 &&
                     SSL_CTX_set_cipher_list(&context, "DEFAULT@SECLEVEL=0") == 1;
          }));
}

// Defined here, where Served is a complete type, so the unique_ptrs holding it can destroy it.
HttpsServers::~HttpsServers() = default;

// Returns the port of the server the constructor started for that case, indexed by the enum's
// value.
int HttpsServers::port(HttpsServer which) const {
    return served_[static_cast<size_t>(which)]->port;
}

}  // namespace testing_support
