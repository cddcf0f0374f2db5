// Windows Installer products as the seam reports them, on products that msiexec installs and
// removes in this test's own prefix: one for the machine, one for the user (msi_fixtures, with
// the product codes and versions that CMake names).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "sysinfo/ascii_case.h"
#include "sysinfo/errors.h"
#include "sysinfo/platform.h"
#include "sysinfo/win32/installed_products_win32.h"
#include "sysinfo/win32/tests/win32_test_files.h"

namespace {

// Runs msiexec.exe of the system directory with these arguments, quietly, and waits for its end;
// its exit code, or -1 when it did not start.
long Msiexec(const std::wstring& arguments) {
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(system, length) + L"\\msiexec.exe\" " + arguments + L" /qn";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return -1;
  WaitForSingleObject(process.hProcess, 120000);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<long>(code);
}

struct TestProduct {
  const char16_t* Code;
  const char16_t* Version;
  const wchar_t* Package;  // in msi_fixtures beside the test program
};

const TestProduct kProducts[] = {
    {KORVEL_MACHINE_PRODUCT, KORVEL_MACHINE_PRODUCT_VERSION, L"product_machine.msi"},
    {KORVEL_USER_PRODUCT, KORVEL_USER_PRODUCT_VERSION, L"product_user.msi"},
};

// The three ways to ask: the seam, msi.dll with MsiGetProductInfoExW, and msi.dll as a Windows
// Installer older than 3.0 has it (without that function).
struct Way {
  const char* Name;
  std::optional<std::u16string> (*Ask)(const std::u16string& code);
};
const Way kWays[] = {
    {"the seam", [](const std::u16string& code) { return Platform::Current().InstalledProductVersion(code); }},
    {"MsiGetProductInfoExW",
     [](const std::u16string& code) { return InstalledProductVersion(SystemInstallerFunctions(), code); }},
    {"MsiQueryProductStateW and MsiGetProductInfoW",
     [](const std::u16string& code) {
       InstallerFunctions older = SystemInstallerFunctions();
       older.GetProductInfoEx = nullptr;
       return InstalledProductVersion(older, code);
     }},
};

TEST(InstalledProducts, MsiDllHasTheFunctionsAsked) {
  const InstallerFunctions& functions = SystemInstallerFunctions();
  EXPECT_NE(functions.QueryProductState, nullptr);
  EXPECT_NE(functions.GetProductInfo, nullptr);
  EXPECT_NE(functions.GetProductInfoEx, nullptr);
  EXPECT_FALSE(InstalledProductVersion(InstallerFunctions{}, KORVEL_MACHINE_PRODUCT)) << "no functions, no answer";
}

TEST(InstalledProducts, AreReportedWithTheirVersionWhileInstalledForTheMachineOrTheUser) {
  const std::wstring folder = ProgramDirectory() + L"msi_fixtures\\";
  for (const TestProduct& product : kProducts) {
    const std::wstring code(product.Code, product.Code + std::char_traits<char16_t>::length(product.Code));
    Msiexec(L"/x " + code);  // left installed by a run that stopped halfway
    ASSERT_EQ(Msiexec(L"/i \"" + folder + product.Package + L"\""), 0) << ToUtf8(product.Code);
  }
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.Name);
    for (const TestProduct& product : kProducts) {
      EXPECT_EQ(ToUtf8(way.Ask(product.Code).value_or(u"none")), ToUtf8(product.Version)) << ToUtf8(product.Code);
      EXPECT_EQ(ToUtf8(way.Ask(AsciiLowered(product.Code)).value_or(u"none")), ToUtf8(product.Version));
    }
    const std::u16string machine = KORVEL_MACHINE_PRODUCT;
    for (const std::u16string& other :
         {std::u16string(u"{F00DBABE-0000-4000-8000-000000000001}"), machine.substr(1, 36), machine + u" ",
          machine.substr(0, 37) + u"}}", std::u16string(u"{7D42A9E1-5B3C-4A86-9F10-2E8C6B4D0A5G}"),
          machine.substr(0, 10) + std::u16string(1, u'\0') + machine.substr(11), std::u16string()}) {
      EXPECT_FALSE(way.Ask(other)) << ToUtf8(other);
    }
  }
  for (const TestProduct& product : kProducts) {
    const std::wstring code(product.Code, product.Code + std::char_traits<char16_t>::length(product.Code));
    EXPECT_EQ(Msiexec(L"/x " + code), 0) << ToUtf8(product.Code);
  }
  for (const Way& way : kWays) {
    for (const TestProduct& product : kProducts) EXPECT_FALSE(way.Ask(product.Code)) << way.Name << " after removal";
  }
}

}  // namespace
