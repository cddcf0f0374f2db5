/*
 * Adds a catalog file, removes one by name, and judges whether a file is signed, all through the
 * function pointers of a TrustEntryPoints table. Each operation first checks that every entry
 * point it will call is present, then acquires an administrator context held by AdminContext.
 * CatalogContext and FileHandle release their handles in their destructors; because locals are
 * destroyed in reverse order, a catalog context is always released before the administrator
 * context it names. IsDigitallySigned hashes the file, looks the hash up among catalogs, and
 * verifies against the listing catalog if there is one, otherwise verifies the file on its own.
 */
#include "cattool/catalog_operations.h"

#include "sysinfo/number_text.h"

namespace {

constexpr DWORD kHashBufferSize = 20;

// A catalog administrator context, released on every path once acquired.
class AdminContext {
public:
  explicit AdminContext(const TrustEntryPoints& trust) : trust_(trust) {
    HCATADMIN admin = nullptr;
    // Counts as acquired only if the call succeeds and yields a non-null handle; otherwise handle_
    // stays null, operator bool is false and the destructor releases nothing.
    if (trust_.CryptCATAdminAcquireContext(&admin, nullptr, 0) && admin) handle_ = admin;
  }
  ~AdminContext() {
    if (handle_) trust_.CryptCATAdminReleaseContext(handle_, 0);
  }
  AdminContext(const AdminContext&) = delete;
  AdminContext& operator=(const AdminContext&) = delete;

  explicit operator bool() const { return handle_ != nullptr; }
  HCATADMIN get() const { return handle_; }

private:
  // Held by reference: the table must outlive this object.
  const TrustEntryPoints& trust_;
  HCATADMIN handle_ = nullptr;
};

// A catalog context obtained under an administrator context; released before it.
class CatalogContext {
public:
  CatalogContext(const TrustEntryPoints& trust, const AdminContext& admin, HCATINFO catalog)
      : trust_(trust), admin_(admin), handle_(catalog) {}
  ~CatalogContext() {
    if (handle_) trust_.CryptCATAdminReleaseCatalogContext(admin_.get(), handle_, 0);
  }
  CatalogContext(const CatalogContext&) = delete;
  CatalogContext& operator=(const CatalogContext&) = delete;

  explicit operator bool() const { return handle_ != nullptr; }
  HCATINFO get() const { return handle_; }

private:
  const TrustEntryPoints& trust_;
  // Release needs the administrator handle, so the AdminContext must outlive this object; callers
  // declare it first.
  const AdminContext& admin_;
  HCATINFO handle_;
};

class FileHandle {
public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  void Close() {
    // Resetting to INVALID_HANDLE_VALUE makes a second Close, or the destructor after it, do
    // nothing.
    if (*this) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

private:
  HANDLE handle_;
};

bool FileExists(const std::wstring& fileName) {
  const DWORD attributes = GetFileAttributesW(fileName.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool CanAdd(const TrustEntryPoints& t) {
  return t.CryptCATAdminAcquireContext && t.CryptCATAdminReleaseContext && t.CryptCATAdminAddCatalog &&
         t.CryptCATAdminReleaseCatalogContext;
}

bool CanDelete(const TrustEntryPoints& t) {
  return t.CryptCATAdminAcquireContext && t.CryptCATAdminReleaseContext && t.CryptCATAdminRemoveCatalog;
}

bool CanVerify(const TrustEntryPoints& t) {
  return t.CryptCATAdminAcquireContext && t.CryptCATAdminReleaseContext && t.CryptCATAdminCalcHashFromFileHandle &&
         t.CryptCATAdminEnumCatalogFromHash && t.CryptCATCatalogInfoFromContext &&
         t.CryptCATAdminReleaseCatalogContext && t.WinVerifyTrust;
}

}  // namespace

std::wstring CatalogNameOf(std::wstring_view path) {
  // Takes the text after the last backslash or colon: "C:\cats\a.cat" and "C:a.cat" both give
  // "a.cat"; no separator gives the whole path.
  const size_t separator = path.find_last_of(L"\\:");
  return std::wstring(separator == std::wstring_view::npos ? path : path.substr(separator + 1));
}

std::wstring MemberTagOf(const BYTE* hash, size_t size) {
  return HexBytes<wchar_t>(hash, size);
}

bool AddCatalogFile(const std::wstring& fileName, const TrustEntryPoints& trust) {
  if (!CanAdd(trust)) return false;
  AdminContext admin(trust);
  if (!admin) return false;
  // The published signature takes writable strings; the library does not write to them.
  std::wstring path = fileName;
  std::wstring name = CatalogNameOf(fileName);
  // The returned catalog context is released as soon as this returns; success is only whether one
  // came back.
  CatalogContext added(trust, admin, trust.CryptCATAdminAddCatalog(admin.get(), path.data(), name.data(), 0));
  return static_cast<bool>(added);
}

bool DeleteCatalogFile(const std::wstring& fileName, const TrustEntryPoints& trust) {
  if (!CanDelete(trust)) return false;
  AdminContext admin(trust);
  if (!admin) return false;
  const std::wstring name = CatalogNameOf(fileName);
  // The catalog is removed by its bare name, not by the path given.
  return trust.CryptCATAdminRemoveCatalog(admin.get(), name.c_str(), 0) != FALSE;
}

bool IsDigitallySigned(const std::wstring& fileName, const TrustEntryPoints& trust) {
  // Checked before any context is acquired, so a missing file or a directory costs no catalog
  // call.
  if (!FileExists(fileName)) return false;
  if (!CanVerify(trust)) return false;
  AdminContext admin(trust);
  if (!admin) return false;

  BYTE hash[kHashBufferSize] = {};
  DWORD hashSize = kHashBufferSize;
  bool hashed = false;
  {
    // The block closes the file before the lookup; verification later goes by path, with no
    // handle.
    FileHandle file(CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    // A hash counts only if the call succeeds and reports between 1 and kHashBufferSize bytes.
    hashed = trust.CryptCATAdminCalcHashFromFileHandle(file.get(), &hashSize, hash, 0) && hashSize > 0 &&
             hashSize <= kHashBufferSize;
  }

  // Without a hash no catalog can be looked up: the file is judged as one no catalog lists.
  CatalogContext catalog(trust, admin,
                         hashed ? trust.CryptCATAdminEnumCatalogFromHash(admin.get(), hash, hashSize, 0, nullptr)
                                : nullptr);

  if (catalog) {
    CATALOG_INFO info{};
    info.cbStruct = sizeof(info);
    // A catalog whose path the database cannot tell cannot vouch for the file; a listed
    // file is judged by its catalog alone, so that is the end of it.
    if (!trust.CryptCATCatalogInfoFromContext(catalog.get(), &info, 0)) return false;
    // Forces a terminator at the buffer's end so the path passed on is terminated even if filled
    // to capacity.
    info.wszCatalogFile[MAX_PATH - 1] = L'\0';
    const std::wstring tag = MemberTagOf(hash, hashSize);
    TrustCatalogInfo member{};
    member.cbStruct = kTrustCatalogInfoSize;
    member.dwCatalogVersion = 0;
    member.pcwszCatalogFilePath = info.wszCatalogFile;
    member.pcwszMemberTag = tag.c_str();
    member.pcwszMemberFilePath = fileName.c_str();
    member.hMemberFile = nullptr;
    TrustData data = NewTrustData(WTD_UICONTEXT_INSTALL);
    data.dwUnionChoice = WTD_CHOICE_CATALOG;
    data.pChoice = &member;
    return VerifyTrust(trust, data) == 0;
  }

  // Reached when hashing failed or no catalog lists the hash.
  WINTRUST_FILE_INFO file{};
  file.cbStruct = kTrustFileInfoSize;
  file.pcwszFilePath = fileName.c_str();
  file.hFile = nullptr;
  file.pgKnownSubject = nullptr;
  TrustData data = NewTrustData(WTD_UICONTEXT_EXECUTE);
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pChoice = &file;
  return VerifyTrust(trust, data) == 0;
}
