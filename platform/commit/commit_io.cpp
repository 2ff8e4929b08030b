// Reading, writing and holding the mechanism's own files.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "platform/commit/commit_internal.h"

namespace meridax::staging {

Fd OpenRegularAt(int dir, const char* name, int flags, off_t largest, off_t* size) {
  Fd fd(::openat(dir, name, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return fd;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > largest) {
    fd.Reset();
    errno = EINVAL;
    return Fd();
  }
  if (size) *size = st.st_size;
  return fd;
}

std::string ReadWhole(int fd, const std::filesystem::path& path) {
  std::string text;
  char buffer[65536];
  for (ssize_t n; (n = Retried([&] { return ::read(fd, buffer, sizeof buffer); })) != 0;) {
    if (n < 0) throw IoError("読み込めません", path, errno);
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path,
              const char* failure) {
  while (!bytes.empty()) {
    const ssize_t n = Retried([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (n < 0) throw IoError(failure, path, errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool StillNamed(int fd, int dir, const char* name) {
  struct stat held {
  }, named{};
  return ::fstat(fd, &held) == 0 && ::fstatat(dir, name, &named, 0) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

Fd CreateHeldFile(const std::filesystem::path& record, std::string_view header) {
  const auto holdAndWrite = [&](const Fd& fd) {
    if (Retried([&] { return ::flock(fd.get(), LOCK_EX); }) != 0) {
      throw IoError("所有者の記録をロックできません", record.parent_path(), errno);
    }
    WriteAll(fd.get(), header, record.parent_path());
  };
  if (Fd fd(::open(record.parent_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666)); fd) {
    holdAndWrite(fd);
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, record.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return fd;
    }
    if (errno == EEXIST) return Fd();
  }
  Fd fd(::open(record.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd) {
    if (errno == EEXIST) return Fd();
    throw IoError("書き込めません", record.parent_path(), errno);
  }
  try {
    holdAndWrite(fd);
  } catch (...) {
    ::unlink(record.c_str());
    throw;
  }
  // A sweep that took it before its lock took it for a record cut by a power loss, and
  // removed it: another name is taken.
  if (!StillNamed(fd.get(), AT_FDCWD, record.c_str())) return Fd();
  return fd;
}

}  // namespace meridax::staging
