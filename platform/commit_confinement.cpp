// Folders of journals and records kept inside the data folder; the stops over an interrupted
// commit.

#include "platform/commit_confinement.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "platform/drive.h"
#include "platform/io_error.h"

namespace meridax::staging {
namespace {

// The components of a relative path; nothing when one of them climbs.
std::optional<std::vector<std::string>> Components(const std::filesystem::path& path) {
  // Components skips empty parts, "." and a root "/", so "a//./b/" gives {"a", "b"} and an
  // absolute path is read as relative to its root.
  std::vector<std::string> parts;
  for (const auto& part : path) {
    const std::string& text = part.native();
    if (text.empty() || text == "." || text == "/") continue;
    // Any ".." rejects the whole path rather than resolving it, so even "a/../b", which stays
    // inside, is refused.
    if (text == "..") return std::nullopt;
    parts.push_back(text);
  }
  return parts;
}

// Opens `relative` below the folder `data` without following any link: each component in turn,
// where the kernel cannot resolve it in one call so.
int OpenBeneath(int data, const std::string& relative) {
  open_how how{};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  // In a single call the kernel refuses any step that leaves `data` or crosses a symbolic or /proc
  // magic link.
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  int fd;
  do {
    fd = static_cast<int>(::syscall(SYS_openat2, data, relative.c_str(), &how, sizeof how));
  } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
  // Only ENOSYS or EPERM fall back to walking by hand. Other failures are returned as they are,
  // such as ELOOP for a link or EXDEV for an escape.
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return fd;
  const auto parts = Components(relative);
  if (!parts) {
    // A climbing path gets EXDEV, the error openat2 gives for an escape, so Open treats both alike
    // as outside.
    errno = EXDEV;
    return -1;
  }
  // This is a copy, since each step below closes the descriptor it walked from, and `data` stays
  // the caller's to close.
  fd = ::dup(data);
  for (const auto& part : *parts) {
    // O_NOFOLLOW makes a link component fail with ELOOP, which Open reads as outside, the same as
    // openat2's refusal.
    const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // errno is kept before close can overwrite it.
    const int error = errno;
    ::close(fd);
    if (next < 0) {
      errno = error;
      return -1;
    }
    fd = next;
  }
  return fd;
}

}  // namespace

std::optional<std::string> RecordedFolder::Relative(std::string_view recorded) {
  std::filesystem::path path{std::string(recorded)};
  if (path.is_absolute()) {
    // An earlier version's record named the folder whole: read where it lies inside.
    const auto data =
        Components(std::filesystem::absolute(DataPath()).lexically_normal().relative_path());
    const auto named = Components(path.relative_path());
    // The record must begin with every component of the data folder's normalised absolute path.
    // For example, data /d/x and a record of /d/x/a/b leave a/b; a record of /d/y gives nothing.
    if (!data || !named || named->size() < data->size() ||
        !std::equal(data->begin(), data->end(), named->begin())) {
      return std::nullopt;
    }
    std::filesystem::path inside;
    for (auto it = named->begin() + static_cast<std::ptrdiff_t>(data->size()); it != named->end();
         ++it) {
      inside /= *it;
    }
    path = inside;
  }
  const auto parts = Components(path);
  if (!parts) return std::nullopt;
  // The result always starts with ".": "a/b" gives "./a/b", and an empty path gives "." for the
  // data folder itself.
  std::string relative = ".";
  for (const auto& part : *parts) relative += "/" + part;
  return relative;
}

RecordedFolder RecordedFolder::Open(std::string_view recorded) {
  RecordedFolder folder;
  const auto relative = Relative(recorded);
  if (!relative) {
    // A record that climbs or lies outside is never opened; path_ keeps its text for what a stop
    // names.
    folder.state_ = State::kOutside;
    folder.path_ = std::string(recorded);
    return folder;
  }
  folder.path_ = (DataPath() / *relative).lexically_normal();
  // The data folder itself may be reached through a link: a drive is finished where it is.
  const int data = ::open(DataPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int fd = data < 0 ? -1 : OpenBeneath(data, *relative);
  // This is saved before close; when the data folder itself cannot be opened, that open's error
  // decides the state.
  const int error = errno;
  if (data >= 0) ::close(data);
  if (fd >= 0) {
    folder.state_ = State::kOpen;
    folder.fd_ = fd;
  } else if (error == ELOOP || error == EXDEV) {
    folder.state_ = State::kOutside;
  } else if (error == ENOENT) {
    folder.state_ = State::kGone;
  } else {
    folder.state_ = State::kUnreadable;
    folder.error_ = error;
  }
  return folder;
}

RecordedFolder::RecordedFolder(RecordedFolder&& other) noexcept
    : state_(other.state_),
      fd_(std::exchange(other.fd_, -1)),
      error_(other.error_),
      path_(std::move(other.path_)) {}

RecordedFolder::~RecordedFolder() {
  if (fd_ >= 0) ::close(fd_);
}

void RecordedFolder::ForEachName(const std::function<void(const dirent64&)>& each) const {
  static constexpr std::size_t kBlock = 1 << 16;
  const std::unique_ptr<char[]> block(new char[kBlock]);
  // Rewinding lets the same descriptor be listed again from its first entry.
  if (::lseek(fd_, 0, SEEK_SET) != 0) throw IoError("フォルダを読めません", path_, errno);
  for (;;) {
    const long n = ::syscall(SYS_getdents64, fd_, block.get(), kBlock);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw IoError("フォルダを読めません", path_, errno);
    if (n == 0) return;
    // Each entry's d_reclen is its length in the block, so the walk steps entry by entry through
    // the n bytes filled.
    for (long at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(block.get() + at);
      each(*entry);
      at += entry->d_reclen;
    }
  }
}

bool IsPlainName(std::string_view name) {
  // IsPlainName accepts a name of a single entry in a folder: not empty, not "." or "..", and
  // without a slash.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

void StopOver(const std::string& what, const std::filesystem::path& path, const Journal& journal,
              std::string_view detail, const std::filesystem::path& folderToMake,
              bool nameATarget) {
  std::string note(detail);
  note += "。何も変更していません。";
  if (!folderToMake.empty()) note += "フォルダ " + folderToMake.string() + " を作り、";
  note += "この記録を削除してから";
  // The first journal folder that has entries supplies the target named when the journal carries
  // no step.
  const JournalFolder* first = nullptr;
  for (const JournalFolder& f : journal.folders) {
    if (!f.entries.empty()) {
      first = &f;
      break;
    }
  }
  // The note names the step's caption if there is one; otherwise the first target's path when
  // `nameATarget` asks; else only the interrupted process.
  if (!journal.step.empty()) {
    note += "「" + journal.step + "」";
  } else if (first && nameATarget) {
    note += "、" + (first->folder / first->entries.front().name).string() + " を書く処理";
  } else {
    note += "、中断した処理";
  }
  note += "をもう一度実行してください（その出力はすべて元のファイルから作り直されます）";
  throw IoError(IoError(what, path), note);
}

}  // namespace meridax::staging
