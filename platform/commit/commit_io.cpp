// Reading, writing and holding the mechanism's own files.

#include "platform/commit/commit_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "platform/commit/commit_calls.h"

namespace meridax::staging {

// The type and size checks run on the opened descriptor, so they hold for the very file returned,
// whatever the name stands for afterwards.
sys::Opened OpenRegularAt(int dir, const char* name, int flags, off_t largest, off_t* size) {
  sys::Opened opened = sys::OpenAt(dir, name, flags | O_NOFOLLOW | O_NONBLOCK);
  if (!opened) return opened;
  struct stat st {};
  if (sys::FStat(opened.fd.get(), st) != 0 || !S_ISREG(st.st_mode) || st.st_size > largest) {
    opened.fd.Reset();
    opened.error = EINVAL;
    return opened;
  }
  if (size) *size = st.st_size;
  return opened;
}

std::string ReadWhole(int fd, const std::filesystem::path& path) {
  std::string text;
  char buffer[65536];
  for (;;) {
    std::size_t n = 0;
    // Reads in 64 KiB blocks until a read returns zero bytes, and any failure throws naming
    // `path`.
    if (const int error = sys::Read(fd, buffer, sizeof buffer, n)) {
      Fail("読み込めません", path, error);
    }
    if (n == 0) return text;
    text.append(buffer, n);
  }
}

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path,
              const char* failure) {
  while (!bytes.empty()) {
    std::size_t n = 0;
    // A short write is continued from where it stopped.
    if (const int error = sys::Write(fd, bytes.data(), bytes.size(), n)) Fail(failure, path, error);
    bytes.remove_prefix(n);
  }
}

bool StillNamed(int fd, int dir, const char* name) {
  // A link put under the name is not the file held, wherever it leads.
  struct stat held {
  }, named{};
  // False too when either stat fails, as when the name has been removed.
  return sys::FStat(fd, held) == 0 && sys::FStatAt(dir, name, named, AT_SYMLINK_NOFOLLOW) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

Fd CreateHeldFile(const std::filesystem::path& record, std::string_view header) {
  const std::filesystem::path folder = record.parent_path();
  const auto holdAndWrite = [&](const Fd& fd) {
    if (const int error = sys::Flock(fd.get(), LOCK_EX)) {
      Fail("所有者の記録をロックできません", folder, error);
    }
    WriteAll(fd.get(), header, folder);
  };
  // With O_TMPFILE the file has no name while it is locked and its header written; linking it
  // through /proc/self/fd with AT_SYMLINK_FOLLOW names the open file itself, so the record appears
  // already held and whole.
  if (sys::Opened made = sys::OpenAt(AT_FDCWD, folder.c_str(), O_TMPFILE | O_RDWR, 0666); made) {
    holdAndWrite(made.fd);
    const std::string self = "/proc/self/fd/" + std::to_string(made.fd.get());
    const int error =
        sys::LinkAt(AT_FDCWD, self.c_str(), AT_FDCWD, record.c_str(), AT_SYMLINK_FOLLOW);
    if (error == 0) return std::move(made.fd);
    // Any link error other than EEXIST drops the unnamed file and falls through to the named way
    // below.
    if (error == EEXIST) return Fd();
  }
  // O_EXCL makes creation fail where the name stands already, so two creators never share one
  // record.
  sys::Opened made = sys::OpenAt(AT_FDCWD, record.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
  if (!made) {
    if (made.error == EEXIST) return Fd();
    Fail("書き込めません", folder, made.error);
  }
  try {
    holdAndWrite(made.fd);
  } catch (...) {
    // A failed lock or write removes the name before rethrowing, so no record without an owner is
    // left.
    sys::UnlinkAt(AT_FDCWD, record.c_str());
    throw;
  }
  // A sweep that took it before its lock took it for a record cut by a power loss, and
  // removed it: another name is taken.
  if (!StillNamed(made.fd.get(), AT_FDCWD, record.c_str())) return Fd();
  return std::move(made.fd);
}

}  // namespace meridax::staging
