/*
 * Resolves paths read from records below a folder one component at a time through directory
 * descriptors, opening each step with O_NOFOLLOW so that a link anywhere on the way stops the
 * walk. StaysInside vets the text first. OpenHolder walks to the folder that holds the last
 * component and hands that name back, and StatBelow, RemoveBelow and ReadBelow then act on the
 * name relative to the holder's descriptor. ForEachFileBelow walks a whole tree the same way,
 * reading each folder's listing before entering its subfolders.
 */
#include "tools/sample/below.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/files/io_error.h"

namespace meridax::sample {

namespace fs = std::filesystem;

bool StaysInside(std::string_view relative) {
  if (relative.empty()) return false;
  for (const char c : relative) {
    // Control characters refuse the path, a NUL byte among them, which would cut the name short at
    // the C calls.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = relative.find('/', from);
    // For the last part slash is npos, so the length wraps and substr takes the rest; "a//b" fails
    // on its empty middle part and "a/" on its empty last part.
    const std::string_view part = relative.substr(from, slash - from);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    from = slash + 1;
  }
}

Fd OpenHolder(const fs::path& folder, std::string_view relative, std::string& name) {
  if (!StaysInside(relative)) return Fd();
  // Only the top folder itself is opened following links; each component below it is opened with
  // O_NOFOLLOW.
  Fd dir(Retried([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  std::size_t from = 0;
  for (std::size_t slash; dir && (slash = relative.find('/', from)) != std::string_view::npos;
       from = slash + 1) {
    const std::string part(relative.substr(from, slash - from));
    // Each component is opened relative to the folder before it; a failed open leaves `dir` empty,
    // which ends the loop.
    dir = Fd(Retried([&] {
      return ::openat(dir.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }));
  }
  // For "a/b/c" the loop opens a, then b, and `name` gets "c".
  name = std::string(relative.substr(from));
  return dir;
}

std::optional<struct stat> StatBelow(const fs::path& folder, std::string_view relative) {
  std::string name;
  const Fd dir = OpenHolder(folder, relative, name);
  struct stat st;
  if (!dir || ::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return st;
}

bool RemoveBelow(const fs::path& folder, std::string_view relative) {
  std::string name;
  const Fd dir = OpenHolder(folder, relative, name);
  if (!dir) return false;
  // With flags 0, unlinkat removes no folder; a folder gives EISDIR and, like a missing name,
  // returns false, while any other error throws.
  if (::unlinkat(dir.get(), name.c_str(), 0) == 0) return true;
  if (errno == ENOENT || errno == EISDIR) return false;
  throw IoError("削除できません", folder / std::string(relative), errno);
}

std::optional<std::string> ReadBelow(const fs::path& folder, std::string_view relative) {
  std::string name;
  const Fd dir = OpenHolder(folder, relative, name);
  if (!dir) return std::nullopt;
  // Non-blocking: a pipe under the name is no file and must not hold the reader.
  const Fd file(Retried([&] {
    return ::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }));
  struct stat st;
  // The status is taken from the opened descriptor, so the regular-file check applies to exactly
  // what will be read.
  if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = Retried([&] { return ::read(file.get(), buffer, sizeof buffer); });
    if (n < 0) throw IoError("読めません", folder / std::string(relative), errno);
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

namespace {

void ListFolder(int dirFd, const fs::path& shown, const std::string& prefix,
                const std::function<void(const std::string&, const struct stat&)>& each) {
  // fdopendir takes the descriptor it is given, and closedir closes both.
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(dirFd), ::closedir);
  if (!dir) {
    const int error = errno;
    ::close(dirFd);
    throw IoError("フォルダの一覧を読めません", shown, error);
  }
  const int fd = ::dirfd(dir.get());
  std::vector<std::string> folders;
  // readdir returns null both at the end and on an error, and only errno tells them apart, so it
  // is cleared before each call.
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // Gone since the listing: nothing stands there.
      if (errno == ENOENT) continue;
      const int error = errno;
      throw IoError("読めません", shown / name, error);
    }
    // Subfolders are only noted here and entered after the listing ends, so one listing is open
    // per level at a time.
    if (S_ISDIR(st.st_mode)) {
      folders.push_back(name);
    } else {
      each(prefix + name, st);
    }
    errno = 0;
  }
  if (const int error = errno; error != 0)
    throw IoError("フォルダの一覧を読めません", shown, error);
  for (const std::string& name : folders) {
    const int sub = Retried([&] {
      return ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    });
    if (sub < 0) {
      if (errno == ENOENT) continue;
      const int error = errno;
      throw IoError("フォルダを読めません", shown / name, error);
    }
    // The recursive call takes over `sub`, which its closedir closes.
    ListFolder(sub, shown / name, prefix + name + "/", each);
  }
}

}  // namespace

void ForEachFileBelow(const fs::path& folder,
                      const std::function<void(const std::string&, const struct stat&)>& each) {
  const int fd =
      Retried([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) {
    // A missing top folder lists nothing.
    if (errno == ENOENT) return;
    throw IoError("フォルダを読めません", folder, errno);
  }
  ListFolder(fd, folder, "", each);
}

}  // namespace meridax::sample
