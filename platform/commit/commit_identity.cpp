// What tells a temporary a step made from a file made later under its name.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <random>

#include "platform/commit/commit_internal.h"

namespace meridax::staging {

namespace {

// Where the file system has no handles, the random mark of a temporary (IdentityOf).
constexpr const char* kMarkAttribute = "user.meridax.stage";

// The mark of `path` below `dir` (of `dir` itself for an empty path); -1 where it has none.
ssize_t ReadMark(int dir, const char* path, char* value, std::size_t size) {
  if (*path == '\0') return ::fgetxattr(dir, kMarkAttribute, value, size);
  if (dir == AT_FDCWD) return ::lgetxattr(path, kMarkAttribute, value, size);
  // Below a folder held open: no call reads an attribute by name there without following a link.
  const Fd fd(::openat(dir, path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return fd ? ::fgetxattr(fd.get(), kMarkAttribute, value, size) : -1;
}

}  // namespace

std::optional<std::string> IdentityOf(int dir, const char* path, bool mark) {
  struct {
    file_handle head;
    unsigned char bytes[MAX_HANDLE_SZ];
  } handle{};
  handle.head.handle_bytes = MAX_HANDLE_SZ;
  int mount = 0;
  const int flags = *path == '\0' ? AT_EMPTY_PATH : 0;
  if (::name_to_handle_at(dir, path, &handle.head, &mount, flags) == 0) {
    std::string identity = "h" + std::to_string(handle.head.handle_type) + ":";
    identity.append(reinterpret_cast<const char*>(handle.bytes), handle.head.handle_bytes);
    return identity;
  }
  if (errno != EOPNOTSUPP && errno != EOVERFLOW) return std::nullopt;
  struct statx st {};
  if (::statx(dir, path, flags | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &st) !=
      0) {
    return std::nullopt;
  }
  std::string identity = "i" + std::to_string(st.stx_mode & S_IFMT) + ":" +
                         std::to_string(st.stx_dev_major) + ":" + std::to_string(st.stx_dev_minor) +
                         ":" + std::to_string(st.stx_ino);
  if (st.stx_mask & STATX_BTIME) {
    identity +=
        ":" + std::to_string(st.stx_btime.tv_sec) + "." + std::to_string(st.stx_btime.tv_nsec);
  }
  if (mark) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const std::string made = std::to_string(random());
    if (::fsetxattr(dir, kMarkAttribute, made.data(), made.size(), XATTR_CREATE) == 0) {
      identity += ":" + made;
    }
  } else if (char value[32]; S_ISREG(st.stx_mode)) {
    const ssize_t n = ReadMark(dir, path, value, sizeof value);
    if (n > 0) identity.append(":").append(value, static_cast<std::size_t>(n));
  }
  return identity;
}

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

}  // namespace meridax::staging
