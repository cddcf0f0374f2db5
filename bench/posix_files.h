// Real files for the digest benchmarks. The native build has no file system platform of its own,
// so the benchmarks open real files with POSIX calls: each Read is one read(2) of the block the
// digest loop asks for, as on Windows each is one ReadFile.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "sysinfo/errors.h"
#include "sysinfo/platform.h"

class PosixReadStream : public ReadStream {
public:
  explicit PosixReadStream(int fd) : fd_(fd) {}
  ~PosixReadStream() override { close(fd_); }
  std::uint64_t Size() override {
    struct stat info {};
    if (fstat(fd_, &info) != 0) throw EReadError(u"fstat");
    return static_cast<std::uint64_t>(info.st_size);
  }
  std::uint64_t Position() override { return static_cast<std::uint64_t>(lseek(fd_, 0, SEEK_CUR)); }
  void Seek(std::uint64_t offset) override {
    if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) throw EReadError(u"lseek");
  }
  std::size_t Read(void* buffer, std::size_t count) override {
    std::size_t done = 0;
    while (done < count) {  // short only at the end, as ReadStream promises
      const ssize_t n = read(fd_, static_cast<char*>(buffer) + done, count - done);
      if (n < 0) throw EReadError(u"read");
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

private:
  int fd_;
};

// The file at path, opened for reading; raises EFOpenError as the platform does.
inline std::unique_ptr<ReadStream> OpenPosixFile(const std::u16string& path) {
  const int fd = open(ToUtf8(path).c_str(), O_RDONLY);
  if (fd < 0) throw EFOpenError(u"Datei " + path + u" kann nicht geöffnet werden. ");
  return std::make_unique<PosixReadStream>(fd);
}

// The file named by the environment variable, or "" without one.
inline std::string BenchFile(const char* variable) {
  const char* path = std::getenv(variable);
  return path ? path : "";
}

// The size of the file at path; -1 where there is none.
inline std::int64_t FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}
