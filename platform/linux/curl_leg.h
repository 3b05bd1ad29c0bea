#pragma once
// One leg of a call over libcurl: what changes from leg to leg (address, verb, body, proxy,
// credentials, header lines), the wait, and what the callbacks make of the answer as it arrives.

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <string>

#include "platform/http_call.h"

namespace platform {

// The TLS info callback of every TLS context of a call: notes the server's close_notify for the leg
// that runs on this thread, which tells a body ended by a clean close from one cut off.
void noteTlsAlert(const SSL* tls, int where, int value);

// Sends the chain's current leg on `easy`, which carries the options of the whole call. `proxy` is
// the caller's proxy as curl names it. On the UI thread the wait lets pending window events run.
LegAnswer sendCurlLeg(CURL* easy, const HttpRequest& request, const RedirectChain& chain,
                      const std::string& proxy);

}  // namespace platform
