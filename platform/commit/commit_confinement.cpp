// Folders of journals and records kept inside the data folder; the stops over an interrupted
// commit.

#include "platform/commit/commit_confinement.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "platform/commit/commit_calls.h"
#include "platform/commit/data_folder_hold.h"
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

// One component after another, not following a link, where the kernel cannot resolve a
// path beneath a folder in one call. Asked for a folder, the kernel says ENOTDIR of a link as of
// a file: what stands under the name tells a link (outside, ELOOP as the one call says) from a
// file in the folder's place.
sys::Opened OpenEachComponent(int data, const std::vector<std::string>& parts) {
  // A description of its own, listed from its start (a duplicate would share the offset).
  sys::Opened folder = sys::OpenAt(data, ".", O_RDONLY | O_DIRECTORY);
  for (const auto& part : parts) {
    if (!folder) break;
    sys::Opened next =
        sys::OpenAt(folder.fd.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (struct stat st{}; next.error == ENOTDIR && sys::FStatAt(folder.fd.get(), part.c_str(), st,
                                                                AT_SYMLINK_NOFOLLOW) == 0) {
      next.error = S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR;
    }
    folder = std::move(next);
  }
  return folder;
}

// Opens `relative` below the folder `data` without following any link: in one call where the
// kernel can (openat2), else a component at a time; either way a link is ELOOP.
sys::Opened OpenBeneath(int data, const std::string& relative) {
  sys::Opened opened;
  do {  // EAGAIN: a rename in the data folder raced the lookup
    opened = sys::OpenAt2(data, relative.c_str(), O_RDONLY | O_DIRECTORY,
                          RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS);
  } while (opened.error == EAGAIN);
  // Kernels before openat2, and filters that refuse it (ENOSYS, EPERM).
  if (opened.error != ENOSYS && opened.error != EPERM) return opened;
  const auto parts = Components(relative);
  if (!parts) {
    opened.error = EXDEV;
    return opened;
  }
  return OpenEachComponent(data, *parts);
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

DataFolderDir::DataFolderDir() : fd_(DataFolderDescriptor()) {
  if (fd_ >= 0) return;
  sys::Opened opened = sys::OpenAt(AT_FDCWD, DataPath().c_str(), O_RDONLY | O_DIRECTORY);
  if (opened.error && opened.error != ENOENT)
    Fail("フォルダを読めません", DataPath(), opened.error);
  own_ = std::move(opened.fd);
  fd_ = own_.get();
}

int DataFolderDir::FromStart() const {
  if (fd_ >= 0 && (listed_ || !own_)) {
    if (const int error = sys::SeekToStart(fd_)) Fail("フォルダを読めません", DataPath(), error);
  }
  listed_ = true;
  return fd_;
}

RecordedFolder RecordedFolder::Open(const DataFolderDir& data, std::string_view recorded) {
  RecordedFolder folder;
  const auto relative = Relative(recorded);
  if (!relative) {
    folder.state_ = State::kOutside;
    folder.path_ = std::string(recorded);
    return folder;
  }
  folder.path_ = (DataPath() / *relative).lexically_normal();
  // The data folder itself may be reached through a link: a drive is finished where it is.
  sys::Opened opened;
  opened.error = ENOENT;
  if (data.stands()) opened = OpenBeneath(data.fd(), *relative);
  const int error = opened.error;
  if (opened) {
    folder.state_ = State::kOpen;
    folder.fd_ = std::move(opened.fd);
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

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

void StopOver(const std::string& what, const std::filesystem::path& path, const Journal& journal,
              std::string_view detail, const std::filesystem::path& folderToMake, bool nameATarget,
              bool nothingChanged) {
  std::string note(detail);
  note += nothingChanged ? "。何も変更していません。" : "。一部のファイルは置き換え済みです。";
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
