// The unavoidable cost of Korvel's start-up on a tree: walk every folder below TREE and read
// every package.xml whole, with nothing else. startup_bench.py sets Korvel's time against it.
//   startup_reference.exe TREE
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::size_t ReadTree(const std::wstring& folder, std::vector<char>& buffer) {
  std::size_t files = 0;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = folder + L"\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      files += ReadTree(path, buffer);
    } else if (lstrcmpiW(name.c_str(), L"package.xml") == 0) {
      HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE) continue;
      buffer.resize(data.nFileSizeLow);
      DWORD read = 0;
      if (ReadFile(file, buffer.data(), data.nFileSizeLow, &read, nullptr) && read == data.nFileSizeLow) ++files;
      CloseHandle(file);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return files;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  std::vector<char> buffer;
  return ReadTree(argv[1], buffer) > 0 ? 0 : 1;
}
