#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

#include "platform/commit/staged_files.h"
#include "tests/support/temp_drive.h"

namespace meridax::testing {

// Five targets over two folders: three with earlier content, two new, one of them never
// written. Bytes() shows every file, so a temporary, backup or journal left shows too.
class FiveTargets {
 public:
  FiveTargets();
  std::filesystem::path Path(std::size_t i) const;
  // Writes the new content of every target ("new <name>", the fifth never written).
  void Stage(StagedFiles& staged) const;
  void StageAndCommit() const;
  std::map<std::string, std::string> Bytes() const;
  const TempDrive& drive() const { return drive_; }
  static std::map<std::string, std::string> Old();
  static std::map<std::string, std::string> New();
  // The five targets alone, without what commits in progress have beside them.
  std::map<std::string, std::string> TargetBytes() const;
  bool HasJournal() const;

 private:
  TempDrive drive_;
};

}  // namespace meridax::testing
