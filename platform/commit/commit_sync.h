#pragma once

// Syncs (commit_sync.cpp), for the commit and recovery.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/files/fd.h"

namespace meridax::staging {

// One descriptor on each file system that the folders are on (the data folder's first), so that
// what was written there reaches the disk with one syncfs each: the data of thousands of new
// files costs the same call as one.
class FileSystems {
 public:
  // A folder held open, the file system it is on, and how a failure names it.
  struct Folder {
    int fd;
    dev_t dev;
    std::filesystem::path path;
  };
  // A commit's folders, held since it staged there, the data folder first; the descriptors
  // must outlive this object.
  explicit FileSystems(const std::vector<Folder>& folders);
  // Folders held open (a journal's, confined), after the data folder as this process holds it
  // (else opened once by its path); the descriptors must outlive this object.
  explicit FileSystems(const std::vector<std::pair<int, std::filesystem::path>>& folders);
  FileSystems(const FileSystems&) = delete;
  FileSystems& operator=(const FileSystems&) = delete;

  void Sync(std::size_t point) const;

 private:
  FileSystems();
  bool Holds(dev_t dev) const;

  struct Held {
    int fd;
    std::filesystem::path folder;
    dev_t dev;
    Fd own;  // none for a descriptor held elsewhere
  };
  std::vector<Held> held_;
};

}  // namespace meridax::staging
