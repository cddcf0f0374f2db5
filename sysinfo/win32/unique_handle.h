// Owning wrappers for Win32 handles: each closes its handle exactly once, on every path.
#pragma once

#include <windows.h>

#include <utility>

// Owns one handle whose type, empty value and closing call come from Traits; copying is deleted,
// so exactly one object holds a given handle.
template <typename Traits>
class UniqueWin32 {
public:
  using Handle = typename Traits::Handle;
  UniqueWin32() = default;
  explicit UniqueWin32(Handle handle) : handle_(handle) {}
  ~UniqueWin32() { reset(); }
  // The moved-from object is left holding Traits::Invalid(), so its destructor closes nothing.
  UniqueWin32(UniqueWin32&& other) noexcept : handle_(std::exchange(other.handle_, Traits::Invalid())) {}
  UniqueWin32& operator=(UniqueWin32&& other) noexcept {
    // Without this check, a self-move would close the handle in reset and then store the closed
    // value again.
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, Traits::Invalid());
    }
    return *this;
  }
  UniqueWin32(const UniqueWin32&) = delete;
  UniqueWin32& operator=(const UniqueWin32&) = delete;

  Handle get() const { return handle_; }
  // Null also counts as empty, so a handle that is null or Invalid() is never passed to Close.
  explicit operator bool() const { return handle_ != Traits::Invalid() && handle_ != nullptr; }
  // After release the caller owns the handle and must close it.
  Handle release() { return std::exchange(handle_, Traits::Invalid()); }
  // With no argument, reset closes any held handle and leaves the object empty.
  void reset(Handle handle = Traits::Invalid()) {
    if (*this) Traits::Close(handle_);
    handle_ = handle;
  }

private:
  Handle handle_ = Traits::Invalid();
};

struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { CloseHandle(h); }
};
struct FindHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { FindClose(h); }
};
struct LibraryHandleTraits {
  using Handle = HMODULE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { FreeLibrary(h); }
};

using UniqueHandle = UniqueWin32<KernelHandleTraits>;        // files, processes, threads
using UniqueFindHandle = UniqueWin32<FindHandleTraits>;      // FindFirstFileW
using UniqueLibrary = UniqueWin32<LibraryHandleTraits>;      // LoadLibrary*
