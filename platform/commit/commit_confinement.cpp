// Folders of journals and records kept inside the data folder; the stops over an interrupted
// commit.

#include "platform/commit/commit_confinement.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/files/drive.h"
#include "platform/files/io_error.h"

namespace meridax::staging {
namespace {

// The components of a relative path; nothing when one of them climbs.
std::optional<std::vector<std::string>> Components(const std::filesystem::path& path) {
  std::vector<std::string> parts;
  for (const auto& part : path) {
    const std::string& text = part.native();
    if (text.empty() || text == "." || text == "/") continue;
    if (text == "..") return std::nullopt;
    parts.push_back(text);
  }
  return parts;
}

// Opens `relative` below the folder `data` without following any link: each component in turn,
// where the kernel cannot resolve it in one call so.
Fd OpenBeneath(int data, const std::string& relative) {
  open_how how{};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  long fd;
  do {  // EAGAIN: a rename in the data folder raced the lookup
    fd = Retried([&] { return ::syscall(SYS_openat2, data, relative.c_str(), &how, sizeof how); });
  } while (fd < 0 && errno == EAGAIN);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return Fd(static_cast<int>(fd));
  const auto parts = Components(relative);
  if (!parts) {
    errno = EXDEV;
    return Fd();
  }
  Fd folder(::fcntl(data, F_DUPFD_CLOEXEC, 0));
  for (const auto& part : *parts) {
    if (!folder) return folder;
    folder =
        Fd(::openat(folder.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return folder;
}

}  // namespace

std::optional<std::string> RecordedFolder::Relative(std::string_view recorded) {
  std::filesystem::path path{std::string(recorded)};
  if (path.is_absolute()) {
    // An earlier version's record named the folder whole: read where it lies inside.
    const auto data =
        Components(std::filesystem::absolute(DataPath()).lexically_normal().relative_path());
    const auto named = Components(path.relative_path());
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
  std::string relative = ".";
  for (const auto& part : *parts) relative += "/" + part;
  return relative;
}

RecordedFolder RecordedFolder::Open(std::string_view recorded) {
  RecordedFolder folder;
  const auto relative = Relative(recorded);
  if (!relative) {
    folder.state_ = State::kOutside;
    folder.path_ = std::string(recorded);
    return folder;
  }
  folder.path_ = (DataPath() / *relative).lexically_normal();
  // The data folder itself may be reached through a link: a drive is finished where it is.
  const Fd data(::open(DataPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  Fd fd = data ? OpenBeneath(data.get(), *relative) : Fd();
  const int error = errno;
  if (fd) {
    folder.state_ = State::kOpen;
    folder.fd_ = std::move(fd);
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

void RecordedFolder::ForEachName(const std::function<void(const dirent64&)>& each) const {
  if (::lseek(fd_.get(), 0, SEEK_SET) != 0) throw IoError("フォルダを読めません", path_, errno);
  ForEachNameIn(fd_.get(), path_, std::size_t{1} << 16, each);
}

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

void StopOver(const std::string& what, const std::filesystem::path& path, const Journal& journal,
              std::string_view detail, const std::filesystem::path& folderToMake,
              bool nameATarget) {
  std::string note(detail);
  note += "。何も変更していません。";
  if (!folderToMake.empty()) note += "フォルダ " + folderToMake.string() + " を作り、";
  note += "この記録を削除してから";
  const JournalFolder* first = nullptr;
  for (const JournalFolder& f : journal.folders) {
    if (!f.entries.empty()) {
      first = &f;
      break;
    }
  }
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
