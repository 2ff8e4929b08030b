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
  // The journal a commit left in the data folder, "" where none stands.
  std::filesystem::path Journal() const;

 private:
  TempDrive drive_;
};

// The five targets' commit as the step "UM" makes it, in a program of its own ended at once, as
// if killed, when the commit reaches `operation` on target `index`. Whether it ended there.
bool KillUMAt(const FiveTargets& t, StagedFiles::Operation operation, std::size_t index);

// The step "UM" run again as the user would (as a stop tells them), in a program of its own
// without the tests' privileges; its status.
std::string RunUMAgain(const FiveTargets& t);

// What a program says as it starts (finishing what others left), when it stops; "" else.
std::string ProgramStartSays();

// The mechanism's tests run again without openat2 (MERIDAX_REFUSE_OPENAT2=ENOSYS: a kernel
// before it; EPERM: a container's filter): every process of the run, the children too,
// resolves folders a component at a time and must end the same way. Whether it is refused.
bool RefuseOpenat2WhereTheRunSays();

}  // namespace meridax::testing
