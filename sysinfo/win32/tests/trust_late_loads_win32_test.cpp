// The trust check's libraries, once bound, are all it loads: a first check in a process loads no
// DLL of its own. A 32-bit Korvel checks with WOW64 file-system redirection off, where only
// LoadSystemLibrary may load a DLL (it switches redirection on around the load); a DLL that the
// check loaded by itself would come from the 64-bit system directory. A program of its own, so
// that no earlier check has loaded anything yet.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sysinfo/platform.h"
#include "sysinfo/win32/tests/win32_test_files.h"
#include "sysinfo/win32/trust_library_win32.h"

namespace {

// The names of the modules loaded in this process, in lower case: the images mapped into its
// address space, found region by region (the module lists of the process-status library are
// empty in a WOW64 process under Wine).
std::set<std::wstring> LoadedModules() {
  std::set<std::wstring> names;
  MEMORY_BASIC_INFORMATION region{};
  for (const char* address = nullptr; VirtualQuery(address, &region, sizeof(region)) == sizeof(region);
       address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.Type != MEM_IMAGE || region.AllocationBase != region.BaseAddress) continue;
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(region.AllocationBase), path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) continue;
    std::wstring name(path, n);
    name = name.substr(name.find_last_of(L'\\') + 1);
    CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
    names.insert(name);
  }
  return names;
}

TEST(TrustLibraries, AreAllThatTheFirstChecksInAProcessLoad) {
  const std::set<std::wstring> before = LoadedModules();
  ASSERT_TRUE(before.count(L"kernel32.dll")) << "the process's modules cannot be listed";
  const TrustLibrary bound;
  ASSERT_NE(bound.EntryPoints().WinVerifyTrust, nullptr);
  const std::set<std::wstring> boundModules = LoadedModules();
  for (const wchar_t* name : kTrustLibraries) {
    EXPECT_TRUE(boundModules.count(name)) << testing::PrintToString(std::wstring(name)) << " is not loaded";
  }

  // A signed file, one whose image was changed, an unsigned one, each checked through the seam.
  Platform& os = Platform::Current();
  const std::wstring fixtures = ProgramDirectory() + L"signature_fixtures\\";
  for (const wchar_t* name : {L"signed.dll", L"tampered.dll", L"unsigned.dll"}) {
    const std::unique_ptr<ReadStream> file = os.OpenRead(U16(fixtures + name));
    const SignatureFacts facts = os.CheckSignature(*file, U16(fixtures + name));
    EXPECT_EQ(facts.Status == 0, std::wstring(name) == L"signed.dll") << testing::PrintToString(std::wstring(name));
  }

  for (const std::wstring& name : LoadedModules()) {
    EXPECT_TRUE(boundModules.count(name)) << testing::PrintToString(name) << " was loaded late, by the check";
  }
}

}  // namespace
