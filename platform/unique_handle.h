#pragma once
// The one owner of a handle that a C library or the system hands out (a curl handle, an iconv
// converter, a WinHttp handle): released exactly once, by `release`, when its owner goes; moved,
// never copied. `invalid` gives the value that stands for no handle (nullptr unless said otherwise).

#include <utility>

namespace platform {

template <class Handle>
constexpr Handle noHandle() { return Handle{}; }

template <class Handle, auto release, Handle (*invalid)() = noHandle<Handle>>
class UniqueHandle {
  public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, invalid())) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() {
        if (*this) release(handle_);
    }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != invalid(); }

  private:
    Handle handle_ = invalid();
};

}  // namespace platform
