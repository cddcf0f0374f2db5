/*
 * Keeps one process-wide TrustLibrary in a function-local static: binding replaces it, release
 * destroys it, and the accessor returns a default-built static set of entry points while none is
 * bound. DLL search narrowing is looked up at run time.
 */
#include "cattool/trust_library.h"

#include <memory>

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace {

std::unique_ptr<TrustLibrary>& Binding() {
  static std::unique_ptr<TrustLibrary> binding;
  return binding;
}

}  // namespace

void RestrictDllSearchToSystemDirectory() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (setDefault) setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

void BindTrustLibrary() {
  // Releasing first frees the old libraries before the new ones load, rather than after.
  ReleaseTrustLibrary();
  Binding() = std::make_unique<TrustLibrary>();
}

void ReleaseTrustLibrary() { Binding().reset(); }

const TrustEntryPoints& BoundTrustEntryPoints() {
  static const TrustEntryPoints unbound;
  return Binding() ? Binding()->EntryPoints() : unbound;
}
