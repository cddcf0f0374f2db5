#include "installer/window/win32/taskbar_progress_win32.h"

#include <objbase.h>
#include <shobjidl.h>

#include "sysinfo/win32/system_library_win32.h"

namespace {

// Declared here so that no import library of GUIDs is needed.
constexpr GUID kTaskbarListClass = {0x56FDF344, 0xFD6D, 0x11D0, {0x95, 0x8A, 0x00, 0x60, 0x97, 0xC9, 0xA0, 0x90}};
constexpr GUID kTaskbarList3Interface = {0xEA1AFB91, 0x9E28, 0x4B86, {0x90, 0xE9, 0x9E, 0x9F, 0x8A, 0x5E, 0xEF, 0xAF}};

template <typename Function>
Function Ole32Function(HMODULE ole32, const char* name) {
  return ole32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(ole32, name))) : nullptr;
}

using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
using CoUninitializeFn = void(WINAPI*)();
using CoCreateInstanceFn = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);

}  // namespace

// The taskbar object's server (explorerframe.dll) is bound with the program's other DLLs before
// redirection goes off. It is still created and called with redirection on, so that anything it
// loads on its own comes from the system directory of the program's kind.
TaskbarProgress::TaskbarProgress(HWND window) : window_(window), ole32_(LoadSystemLibrary(L"ole32.dll")) {
  const auto initialize = Ole32Function<CoInitializeExFn>(ole32_.get(), "CoInitializeEx");
  const auto create = Ole32Function<CoCreateInstanceFn>(ole32_.get(), "CoCreateInstance");
  if (!initialize || !create) return;
  WithRedirectionOn([&] {
    const HRESULT started = initialize(nullptr, COINIT_APARTMENTTHREADED);
    comStarted_ = SUCCEEDED(started);  // S_FALSE too: this thread had COM already
    if (!comStarted_) return;
    void* list = nullptr;
    if (SUCCEEDED(create(kTaskbarListClass, nullptr, CLSCTX_INPROC_SERVER, kTaskbarList3Interface, &list)) && list) {
      list_ = static_cast<ITaskbarList3*>(list);
      if (FAILED(list_->HrInit())) {
        list_->Release();
        list_ = nullptr;
      }
    }
  });
}

TaskbarProgress::~TaskbarProgress() {
  WithRedirectionOn([&] {
    if (list_) {
      list_->SetProgressState(window_, TBPF_NOPROGRESS);
      list_->Release();
    }
    if (comStarted_) {
      if (const auto uninitialize = Ole32Function<CoUninitializeFn>(ole32_.get(), "CoUninitialize")) uninitialize();
    }
  });
}

void TaskbarProgress::Show(int done, int total, bool failed) {
  if (!Available() || total <= 0) return;
  WithRedirectionOn([&] {
    list_->SetProgressState(window_, failed ? TBPF_ERROR : TBPF_NORMAL);
    list_->SetProgressValue(window_, static_cast<ULONGLONG>(done), static_cast<ULONGLONG>(total));
  });
}
