// One syncfs per file system that a commit wrote on.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <utility>

#include "platform/commit/commit_internal.h"
#include "platform/files/drive.h"

namespace meridax::staging {

FileSystems::FileSystems() {
  // The data folder first, for the journal: by the descriptor this process holds it with, or
  // one of its own where the commit does not hold it yet.
  struct stat data {};
  if (const int fd = DataFolderDescriptor(); fd >= 0 && ::fstat(fd, &data) == 0) {
    held_.push_back({fd, DataPath(), data.st_dev, Fd()});
  } else if (Fd own(::open(DataPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
             own && ::fstat(own.get(), &data) == 0) {
    held_.push_back({own.get(), DataPath(), data.st_dev, std::move(own)});
  }
}

bool FileSystems::Holds(dev_t dev) const {
  return std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.dev == dev; });
}

FileSystems::FileSystems(const std::vector<std::filesystem::path>& folders) : FileSystems() {
  for (const auto& folder : folders) {
    struct statx st {};
    if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_TYPE, &st) != 0) {
      throw IoError("フォルダを読めません", folder, errno);
    }
    if (Holds(makedev(st.stx_dev_major, st.stx_dev_minor))) continue;
    Fd own(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!own) throw IoError("フォルダを読めません", folder, errno);
    held_.push_back(
        {own.get(), folder, makedev(st.stx_dev_major, st.stx_dev_minor), std::move(own)});
  }
}

FileSystems::FileSystems(const std::vector<std::pair<int, std::filesystem::path>>& folders)
    : FileSystems() {
  for (const auto& [fd, folder] : folders) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw IoError("フォルダを読めません", folder, errno);
    if (!Holds(st.st_dev)) held_.push_back({fd, folder, st.st_dev, Fd()});
  }
}

void FileSystems::Sync(std::size_t point) const {
  PassCommitPoint(CommitPoint::kSync, point);
  for (const Held& h : held_) {
    if (::syncfs(h.fd) != 0) throw IoError("書き込めません", h.folder, errno);
  }
}

}  // namespace meridax::staging
