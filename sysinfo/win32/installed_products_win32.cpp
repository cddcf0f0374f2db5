#include "sysinfo/win32/installed_products_win32.h"

#include <algorithm>
#include <vector>

#include "sysinfo/number_text.h"
#include "sysinfo/product_code.h"
#include "sysinfo/win32/system_library_win32.h"
#include "sysinfo/win32/win32_text.h"

namespace {

// From msi.h, which declares the newer names only for a newer _WIN32_MSI than the 32-bit build's.
constexpr INT kInstallStateDefault = 5;  // INSTALLSTATE_DEFAULT: installed for this context
constexpr UINT kMoreData = ERROR_MORE_DATA;
constexpr DWORD kContextUserManaged = 1, kContextUserUnmanaged = 2, kContextMachine = 4;  // MSIINSTALLCONTEXT_*
constexpr const wchar_t* kVersionString = L"VersionString";  // INSTALLPROPERTY_VERSIONSTRING
constexpr const wchar_t* kProductState = L"State";           // INSTALLPROPERTY_PRODUCTSTATE

// A property read through ask(buffer, length), which follows msi.dll's rule: length in is the
// buffer's size with the NUL, out the text's without it; ERROR_MORE_DATA asks for a larger one.
template <typename Ask>
std::optional<std::u16string> ReadProperty(Ask ask) {
  std::vector<wchar_t> buffer(64);
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD length = static_cast<DWORD>(buffer.size());
    const UINT status = ask(buffer.data(), &length);
    if (status == ERROR_SUCCESS) return U(buffer.data(), std::min<std::size_t>(length, buffer.size() - 1));
    if (status != kMoreData) return std::nullopt;
    buffer.assign(static_cast<std::size_t>(length) + 1, L'\0');
  }
  return std::nullopt;
}

}  // namespace

const InstallerFunctions& SystemInstallerFunctions() {
  static const UniqueLibrary msi = LoadSystemLibrary(L"msi.dll");
  static const InstallerFunctions functions = [] {
    InstallerFunctions found;
    if (!msi) return found;
    const auto symbol = [](const char* name) { return reinterpret_cast<void*>(GetProcAddress(msi.get(), name)); };
    found.QueryProductState = reinterpret_cast<InstallerFunctions::QueryProductStateFn>(symbol("MsiQueryProductStateW"));
    found.GetProductInfo = reinterpret_cast<InstallerFunctions::GetProductInfoFn>(symbol("MsiGetProductInfoW"));
    found.GetProductInfoEx = reinterpret_cast<InstallerFunctions::GetProductInfoExFn>(symbol("MsiGetProductInfoExW"));
    return found;
  }();
  return functions;
}

std::optional<std::u16string> InstalledProductVersion(const InstallerFunctions& functions,
                                                      const std::u16string& productCode) {
  const std::optional<std::u16string> code = ParseProductCode(productCode);
  if (!code) return std::nullopt;
  if (functions.GetProductInfoEx) {
    for (const DWORD context : {kContextMachine, kContextUserManaged, kContextUserUnmanaged}) {
      const auto property = [&](const wchar_t* name) {
        return ReadProperty([&](LPWSTR value, LPDWORD length) {
          return functions.GetProductInfoEx(W(*code), nullptr, context, name, value, length);
        });
      };
      // The state as decimal text: installed in this context when it is INSTALLSTATE_DEFAULT.
      const std::optional<std::u16string> state = property(kProductState);
      if (state != DecimalText<char16_t>(kInstallStateDefault)) continue;
      return property(kVersionString).value_or(u"");
    }
    return std::nullopt;
  }
  if (!functions.QueryProductState || !functions.GetProductInfo) return std::nullopt;
  if (functions.QueryProductState(W(*code)) != kInstallStateDefault) return std::nullopt;
  return ReadProperty([&](LPWSTR value, LPDWORD length) {
           return functions.GetProductInfo(W(*code), kVersionString, value, length);
         })
      .value_or(u"");
}
