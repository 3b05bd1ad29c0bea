/*
 * Rebuilds an address from its parts, leaving out the port when it is the scheme's default.
 */
#include "platform/http_transport.h"

namespace platform {

std::string joinHttpUrl(const HttpUrl& url) {
    const bool defaultPort = url.port == (url.secure ? 443 : 80);
    return url.scheme + "://" + url.host + (defaultPort ? "" : ":" + std::to_string(url.port)) + url.objectName;
}

}  // namespace platform
