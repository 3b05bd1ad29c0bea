#pragma once
// Owners of libcurl's handles, so that every handle of a call is released on every way out of it.

#include <curl/curl.h>

#include <stdlib.h>

#include <mutex>
#include <string>
#include <utility>

#include "platform/unique_handle.h"

namespace platform {

using CurlEasy = UniqueHandle<CURL*, curl_easy_cleanup>;
using CurlUrl = UniqueHandle<CURLU*, curl_url_cleanup>;
using CurlMulti = UniqueHandle<CURLM*, curl_multi_cleanup>;
using CurlText = UniqueHandle<char*, curl_free>;
using CurlList = UniqueHandle<curl_slist*, curl_slist_free_all>;

// A header list grows by appending; curl_slist_append gives a new head only for the first item.
class CurlHeaderList {
public:
    bool append(const std::string& line) {
        curl_slist* head = curl_slist_append(list_.get(), line.c_str());
        if (head == nullptr) return false;
        if (!list_) list_ = CurlList(head);
        return true;
    }
    curl_slist* get() const { return list_.get(); }

private:
    CurlList list_;
};

// The easy handle stays in the multi handle only while the multi wait runs.
class MultiAttachment {
public:
    MultiAttachment(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {
        attached_ = curl_multi_add_handle(multi, easy) == CURLM_OK;
    }
    MultiAttachment(const MultiAttachment&) = delete;
    MultiAttachment& operator=(const MultiAttachment&) = delete;
    ~MultiAttachment() {
        if (attached_) curl_multi_remove_handle(multi_, easy_);
    }
    bool attached() const { return attached_; }

private:
    CURLM* multi_;
    CURL* easy_;
    bool attached_ = false;
};

// The process's TLS set-up, made once before its first request or page: SSLKEYLOGFILE leaves the
// environment before anything reads it (libcurl and the login browser's engine would both write every
// session's secrets, the login page's included, to the file it names), then libcurl's global state is
// made. False when curl cannot start.
inline bool curlReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        ::unsetenv("SSLKEYLOGFILE");
        ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    });
    return ready;
}

}  // namespace platform
