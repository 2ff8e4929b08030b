#pragma once

// The copy a file overwritten in place starts from (commit_copy.cpp), for the commit alone.

#include <filesystem>

#include "platform/files/fd.h"

namespace meridax::staging {

// The file `name` of the folder `dir` (`from` in a failure), opened to be copied; nothing to
// copy when it does not stand, and then nothing is made for it either.
class FileCopy {
 public:
  FileCopy(int dir, const char* name, const std::filesystem::path& from);
  bool Stands() const { return static_cast<bool>(in_); }
  // Copies the whole file into `out`, a new temporary, and closes it. Throws IoError naming
  // `target`, the file the temporary stands for.
  void Into(Fd out, const std::filesystem::path& target);

 private:
  std::filesystem::path from_;
  Fd in_;
};

}  // namespace meridax::staging
