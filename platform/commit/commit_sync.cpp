// One syncfs per file system that a commit wrote on.

#include "platform/commit/commit_sync.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "platform/commit/commit_calls.h"
#include "platform/commit/commit_hook.h"
#include "platform/commit/data_folder_hold.h"
#include "platform/files/drive.h"

namespace meridax::staging {

FileSystems::FileSystems() {
  // The data folder first, for the journal: by the descriptor this process holds it with, or
  // one of its own where it holds none.
  struct stat data {};
  if (const int fd = DataFolderDescriptor(); fd >= 0 && sys::FStat(fd, data) == 0) {
    held_.push_back({fd, DataPath(), data.st_dev, Fd()});
  } else if (sys::Opened own = sys::OpenAt(AT_FDCWD, DataPath().c_str(), O_RDONLY | O_DIRECTORY);
             own && sys::FStat(own.fd.get(), data) == 0) {
    const int fd = own.fd.get();
    held_.push_back({fd, DataPath(), data.st_dev, std::move(own.fd)});
  }
}

bool FileSystems::Holds(dev_t dev) const {
  return std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.dev == dev; });
}

FileSystems::FileSystems(const std::vector<Folder>& folders) {
  for (const Folder& f : folders) {
    if (!Holds(f.dev)) held_.push_back({f.fd, f.path, f.dev, Fd()});
  }
}

FileSystems::FileSystems(const std::vector<std::pair<int, std::filesystem::path>>& folders)
    : FileSystems() {
  for (const auto& [fd, folder] : folders) {
    struct stat st {};
    if (const int error = sys::FStat(fd, st); error != 0)
      Fail("フォルダを読めません", folder, error);
    if (!Holds(st.st_dev)) held_.push_back({fd, folder, st.st_dev, Fd()});
  }
}

void FileSystems::Sync(std::size_t point) const {
  PassCommitPoint(CommitPoint::kSync, point);
  for (const Held& h : held_) {
    if (const int error = sys::SyncFs(h.fd); error != 0) Fail("書き込めません", h.folder, error);
  }
}

}  // namespace meridax::staging
