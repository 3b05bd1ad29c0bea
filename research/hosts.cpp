/*
 * Builds platform addresses from the configured scheme, back-end host and path.
 */
#include "research/hosts.h"

namespace research {

std::string platformAddress(std::string_view path) {
    return hosts().platformScheme + hosts().backendHost + std::string(path);
}

}  // namespace research
