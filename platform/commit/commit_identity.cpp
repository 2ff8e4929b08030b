// What tells a temporary a step made from a file made later under its name.

#include "platform/commit/commit_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <random>

#include "platform/commit/commit_calls.h"

namespace meridax::staging {

namespace {

// Where the file system has no handles, the random mark of a temporary (IdentityOf).
constexpr const char* kMarkAttribute = "user.meridax.stage";

// The mark of `path` below `dir` (of `dir` itself for an empty path); none where it has none.
// Below a folder no call reads an attribute by name without following a link: the file is
// opened first, not following one.
std::string ReadMark(int dir, const char* path) {
  char value[32];
  std::size_t size = 0;
  if (*path == '\0') {
    if (sys::FGetXattr(dir, kMarkAttribute, value, sizeof value, size) != 0) return {};
  } else {
    const sys::Opened file = sys::OpenAt(dir, path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (!file || sys::FGetXattr(file.fd.get(), kMarkAttribute, value, sizeof value, size) != 0) {
      return {};
    }
  }
  return std::string(value, size);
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
  const int why = sys::NameToHandleAt(dir, path, handle.head, mount, flags);
  if (why == 0) {
    std::string identity = "h" + std::to_string(handle.head.handle_type) + ":";
    identity.append(reinterpret_cast<const char*>(handle.bytes), handle.head.handle_bytes);
    return identity;
  }
  errno = why;
  if (why != EOPNOTSUPP && why != EOVERFLOW) return std::nullopt;
  struct statx st {};
  if (const int error = sys::StatxAt(dir, path, flags | AT_SYMLINK_NOFOLLOW,
                                     STATX_TYPE | STATX_INO | STATX_BTIME, st);
      error != 0) {
    errno = error;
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
    if (sys::FSetXattr(dir, kMarkAttribute, made.data(), made.size(), XATTR_CREATE) == 0) {
      identity += ":" + made;
    }
  } else if (S_ISREG(st.stx_mode)) {
    if (const std::string read = ReadMark(dir, path); !read.empty()) identity += ":" + read;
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
