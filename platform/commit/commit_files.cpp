// Files, descriptors and syncs of the commit mechanism, and its test hook.

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <utility>

#include "platform/commit/commit_internal.h"
#include "platform/commit/staged_files.h"
#include "platform/files/drive.h"

namespace meridax::staging {

namespace {

// The hook sits behind a mutex, so setting it and passing points from different threads do not
// race.
struct HookHolder {
  std::mutex mutex;
  CommitHook hook;
};

// A function-local static is built on first use, whatever the order of static initialisation.
HookHolder& TheHook() {
  static HookHolder holder;
  return holder;
}

}  // namespace

void SetCommitHook(CommitHook hook) {
  HookHolder& h = TheHook();
  std::lock_guard lock(h.mutex);
  h.hook = std::move(hook);
}

void PassCommitPoint(CommitPoint point, std::size_t index) {
  CommitHook hook;
  {
    HookHolder& h = TheHook();
    std::lock_guard lock(h.mutex);
    // The hook is copied under the lock and run outside it. A hook that calls SetCommitHook, or
    // blocks, therefore never holds the mutex.
    hook = h.hook;
  }
  if (hook) hook(point, index);
}

namespace {

// Where the file system has no handles, the random mark of a temporary (IdentityOf).
constexpr const char* kMarkAttribute = "user.meridax.stage";

}  // namespace

std::optional<std::string> IdentityOf(int dir, const char* path, bool mark) {
  struct {
    file_handle head;
    unsigned char bytes[MAX_HANDLE_SZ];
  } handle{};
  // name_to_handle_at must be told the buffer's capacity; a handle larger than MAX_HANDLE_SZ comes
  // back as EOVERFLOW.
  handle.head.handle_bytes = MAX_HANDLE_SZ;
  int mount = 0;
  // An empty path means the descriptor `dir` itself.
  const int flags = *path == '\0' ? AT_EMPTY_PATH : 0;
  if (::name_to_handle_at(dir, path, &handle.head, &mount, flags) == 0) {
    // A handle identity is "h", the handle type, ":" and then the handle's raw bytes, which Hex
    // can turn into text.
    std::string identity = "h" + std::to_string(handle.head.handle_type) + ":";
    identity.append(reinterpret_cast<const char*>(handle.bytes), handle.head.handle_bytes);
    return identity;
  }
  // Only a file system without handles or a handle too large falls back to statx. Any other error
  // returns nothing with errno as the call left it.
  if (errno != EOPNOTSUPP && errno != EOVERFLOW) return std::nullopt;
  struct statx st {};
  if (::statx(dir, path, flags | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &st) !=
      0) {
    return std::nullopt;
  }
  // For a regular file (S_IFREG is 32768) on device 8:1 with inode 42, this gives "i32768:8:1:42".
  // The birth time is appended only where statx reports it.
  std::string identity = "i" + std::to_string(st.stx_mode & S_IFMT) + ":" +
                         std::to_string(st.stx_dev_major) + ":" + std::to_string(st.stx_dev_minor) +
                         ":" + std::to_string(st.stx_ino);
  if (st.stx_mask & STATX_BTIME) {
    identity +=
        ":" + std::to_string(st.stx_btime.tv_sec) + "." + std::to_string(st.stx_btime.tv_nsec);
  }
  char value[32];
  ssize_t n = -1;
  if (mark) {
    // Each thread seeds its own generator once.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const std::string made = std::to_string(random());
    // XATTR_CREATE sets the attribute only where none exists yet. The mark joins the identity only
    // when it was newly written.
    if (::fsetxattr(dir, kMarkAttribute, made.data(), made.size(), XATTR_CREATE) == 0) {
      identity += ":" + made;
    }
  } else if (*path == '\0') {
    // An existing mark is read through the descriptor for an empty path, or by path without
    // following a link when relative to the working folder. Otherwise n stays -1 and nothing is
    // appended.
    n = ::fgetxattr(dir, kMarkAttribute, value, sizeof value);
  } else if (dir == AT_FDCWD) {
    n = ::lgetxattr(path, kMarkAttribute, value, sizeof value);
  }
  if (n > 0) identity.append(":").append(value, static_cast<std::size_t>(n));
  return identity;
}

// Each byte becomes two lowercase digits, high half first: byte 0x3f gives "3f", and empty input
// gives "".
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 15]);
  }
  return hex;
}

Fd OpenRegular(const std::filesystem::path& path, int flags, off_t largest, off_t* size) {
  // O_NOFOLLOW refuses a link at the end and O_NONBLOCK keeps the open from waiting on a FIFO.
  // fstat then requires a regular file no larger than `largest`.
  Fd fd(::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return fd;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > largest) {
    // The descriptor is closed before errno is set, so the close cannot overwrite EINVAL.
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
  // Reads 64 KiB blocks until read returns 0. A negative count throws with the read's errno.
  for (ssize_t n; (n = Retried([&] { return ::read(fd, buffer, sizeof buffer); })) != 0;) {
    if (n < 0) throw IoError("読み込めません", path, errno);
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    // Short writes are allowed: the loop drops what was written and writes the rest.
    const ssize_t n = Retried([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (n < 0) throw IoError("書き込めません", path, errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool StillNamed(int fd, const std::filesystem::path& path) {
  struct stat held {
  }, named{};
  // The file is the same when device and inode agree between the held descriptor and the name.
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

Fd CreateHeldFile(const std::filesystem::path& record, std::string_view header) {
  const auto holdAndWrite = [&](const Fd& fd) {
    if (Retried([&] { return ::flock(fd.get(), LOCK_EX); }) != 0) {
      throw IoError("所有者の記録をロックできません", record.parent_path(), errno);
    }
    WriteAll(fd.get(), header, record.parent_path());
  };
  // The unnamed file is locked and given its header before linkat names it through /proc/self/fd,
  // so it never appears unheld or empty. If the name exists (EEXIST), the caller takes another
  // name; any other failure falls through to a named create.
  if (Fd fd(::open(record.parent_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666)); fd) {
    holdAndWrite(fd);
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, record.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return fd;
    }
    if (errno == EEXIST) return Fd();
  }
  // O_EXCL keeps an existing file untouched: EEXIST returns none, and other failures throw naming
  // the folder.
  Fd fd(::open(record.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd) {
    if (errno == EEXIST) return Fd();
    throw IoError("書き込めません", record.parent_path(), errno);
  }
  try {
    holdAndWrite(fd);
  } catch (...) {
    ::unlink(record.c_str());
    // The half-made file was unlinked before rethrowing, so no headerless record stays under the
    // name.
    throw;
  }
  // A sweep that took it before its lock took it for a record cut by a power loss, and
  // removed it: another name is taken.
  if (!StillNamed(fd.get(), record)) return Fd();
  return fd;
}

void CopyInto(const std::filesystem::path& from, const std::filesystem::path& to) {
  const Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) {
    // A missing source is no failure: nothing is created for it.
    if (errno == ENOENT) return;
    throw IoError("複写できません", from, errno);
  }
  std::uint64_t size = 0;
  Fd out(OpenOutputFile(to, O_WRONLY | O_CREAT, size));
  if (!out) throw IoError("書き込めません", from, errno);
  bool inKernel = true;
  std::string buffer;
  for (;;) {
    ssize_t n = 0;
    if (inKernel) {
      n = Retried([&] {
        return ::copy_file_range(in.get(), nullptr, out.get(), nullptr, std::size_t{1} << 30, 0);
      });
      if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        inKernel = false;
        buffer.resize(1 << 20);
        continue;
      }
      if (n < 0 && errno == EISDIR) break;  // a folder: no content of a file to keep
    } else {
      n = Retried([&] { return ::read(in.get(), buffer.data(), buffer.size()); });
      if (n < 0 && errno == EISDIR) break;
      if (n > 0) {
        try {
          WriteAll(out.get(), std::string_view(buffer.data(), static_cast<std::size_t>(n)), to);
        } catch (const IoError&) {
          // A failure to write the copy is reported as a failure to copy `from`, with EIO.
          throw IoError("複写できません", from, EIO);
        }
      }
    }
    if (n < 0) throw IoError("複写できません", from, errno);
    if (n == 0) break;
  }
  if (out.Close() != 0) throw IoError("書き込めません", from, errno);
}

FileSystems::FileSystems(const std::vector<std::filesystem::path>& folders) {
  // The data folder first, for the journal: by the descriptor this process holds it with, or
  // one of its own where the commit does not hold it yet.
  struct stat data {};
  if (const int fd = DataFolderDescriptor(); fd >= 0 && ::fstat(fd, &data) == 0) {
    held_.push_back({fd, DataPath(), data.st_dev, Fd()});
  } else if (Fd own(::open(DataPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
             own && ::fstat(own.get(), &data) == 0) {
    // Braced initialisers are evaluated left to right, so own.get() is read before std::move(own)
    // takes the descriptor.
    held_.push_back({own.get(), DataPath(), data.st_dev, std::move(own)});
  }
  for (const auto& folder : folders) {
    struct statx st {};
    // statx follows links here, so the device is that of the folder the path leads to.
    if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_TYPE, &st) != 0) {
      throw IoError("フォルダを読めません", folder, errno);
    }
    const dev_t dev = makedev(st.stx_dev_major, st.stx_dev_minor);
    // One descriptor per file system is enough for syncfs. For example, three folders on the data
    // folder's drive add no entries.
    if (std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.dev == dev; })) {
      continue;
    }
    Fd own(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!own) throw IoError("フォルダを読めません", folder, errno);
    held_.push_back({own.get(), folder, dev, std::move(own)});
  }
}

void FileSystems::Sync(std::size_t point) const {
  PassCommitPoint(CommitPoint::kSync, point);
  for (const Held& h : held_) {
    // The first failing syncfs throws, and later file systems are then left unsynced.
    if (::syncfs(h.fd) != 0) throw IoError("書き込めません", h.folder, errno);
  }
}

}  // namespace meridax::staging
