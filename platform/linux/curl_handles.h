#pragma once
// Owners of libcurl's handles, so that every handle of a call is released on every way out of it.

#include <curl/curl.h>

#include <mutex>
#include <string>
#include <utility>

namespace platform {

// Move-only owners of the curl handles.
template <class Handle, void (*release)(Handle*)>
class CurlOwner {
public:
    CurlOwner() = default;
    explicit CurlOwner(Handle* handle) : handle_(handle) {}
    CurlOwner(CurlOwner&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    CurlOwner& operator=(CurlOwner&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    CurlOwner(const CurlOwner&) = delete;
    CurlOwner& operator=(const CurlOwner&) = delete;
    ~CurlOwner() {
        if (handle_ != nullptr) release(handle_);
    }
    Handle* get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    Handle* handle_ = nullptr;
};

inline void releaseEasy(CURL* handle) { curl_easy_cleanup(handle); }
inline void releaseUrl(CURLU* handle) { curl_url_cleanup(handle); }
inline void releaseList(curl_slist* list) { curl_slist_free_all(list); }
inline void releaseMulti(CURLM* handle) { curl_multi_cleanup(handle); }
inline void releasePart(char* text) { curl_free(text); }

using CurlEasy = CurlOwner<CURL, releaseEasy>;
using CurlUrl = CurlOwner<CURLU, releaseUrl>;
using CurlMulti = CurlOwner<CURLM, releaseMulti>;
using CurlText = CurlOwner<char, releasePart>;

// A header list grows by appending; curl_slist_append gives a new head only for the first item.
class CurlHeaderList {
public:
    bool append(const std::string& line) {
        curl_slist* head = curl_slist_append(list_.get(), line.c_str());
        if (head == nullptr) return false;
        if (!list_) list_ = CurlOwner<curl_slist, releaseList>(head);
        return true;
    }
    curl_slist* get() const { return list_.get(); }

private:
    CurlOwner<curl_slist, releaseList> list_;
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

// libcurl's global state, made once for the process; false when curl cannot start.
inline bool curlReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

}  // namespace platform
