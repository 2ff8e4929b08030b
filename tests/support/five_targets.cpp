/*
 * Builds a five-file commit fixture on a temporary drive, plus helpers that run its commit in
 * separate processes. One kills the commit partway, one runs it again without privileges, and one
 * checks what a starting program finishes. Targets 0, 1 and 3 start with old content, while 2 and
 * 4 do not exist. Old() and New() match what the constructor and Stage write.
 */
#include "tests/support/five_targets.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/commit/data_folder_lock.h"
#include "platform/files/file_ops.h"
#include "platform/files/io_error.h"
#include "platform/formats/text_file.h"
#include "platform/window/step_host.h"
#include "platform/window/window.h"
#include "tests/support/ended_commit.h"
#include "tests/support/system_faults.h"
#include "tests/support/unprivileged.h"

namespace meridax::testing {

FiveTargets::FiveTargets() {
  WriteFile(Path(0), "old A");
  WriteFile(Path(1), "old B");
  WriteFile(Path(3), "old D");
}

std::filesystem::path FiveTargets::Path(std::size_t i) const {
  // The index must be below 5. C and D sit in KYOSOBA, a sub-folder TempDrive creates, so the
  // targets span two folders.
  static const char* const kNames[] = {"A.dat", "B.dat", "KYOSOBA/C.dat", "KYOSOBA/D.dat", "E.dat"};
  return drive_.data() / kNames[i];
}

void FiveTargets::Stage(StagedFiles& staged) const {
  // Targets 0 to 3 get "new " plus their file name; for example, KYOSOBA/C.dat gets "new C.dat".
  for (std::size_t i = 0; i < 4; ++i) {
    TextWriter(staged.Stage(Path(i)), TextWriter::Mode::kOutput)
        .Raw("new ")
        .Raw(Path(i).filename().string());
  }
  // E.dat is staged but nothing is written to it, so New() expects it as an empty file.
  staged.Stage(Path(4));
}

void FiveTargets::StageAndCommit() const {
  StagedFiles staged;
  Stage(staged);
  staged.Commit();
}

std::map<std::string, std::string> FiveTargets::Bytes() const {
  return FolderBytes(drive_.data());
}

std::map<std::string, std::string> FiveTargets::Old() {
  return {{"A.dat", "old A"}, {"B.dat", "old B"}, {"KYOSOBA/D.dat", "old D"}};
}

std::map<std::string, std::string> FiveTargets::New() {
  return {{"A.dat", "new A.dat"},
          {"B.dat", "new B.dat"},
          {"KYOSOBA/C.dat", "new C.dat"},
          {"KYOSOBA/D.dat", "new D.dat"},
          {"E.dat", ""}};
}

std::map<std::string, std::string> FiveTargets::TargetBytes() const {
  std::map<std::string, std::string> bytes;
  for (std::size_t i = 0; i < 5; ++i) {
    // Only targets that exist appear, so before any commit C.dat and E.dat are absent and the map
    // equals Old().
    if (FileExists(Path(i))) {
      bytes[Path(i).lexically_relative(drive_.data()).string()] = ReadFile(Path(i));
    }
  }
  return bytes;
}

bool FiveTargets::HasJournal() const {
  for (const auto& [name, bytes] : Bytes()) {
    // Any file in the tree whose name starts with COMMIT and ends with .journal counts. Journal()
    // below looks only in the data folder itself, and by suffix alone.
    if (name.starts_with("COMMIT") && name.ends_with(".journal")) return true;
  }
  return false;
}

std::filesystem::path FiveTargets::Journal() const {
  for (const auto& entry : std::filesystem::directory_iterator(drive_.data())) {
    if (entry.path().string().ends_with(".journal")) return entry.path();
  }
  return {};
}

namespace {

void CommitAsUM(const FiveTargets& t, RecordingHost& host) {
  // The commit runs as the step named UM through RunStep with this host, and its lambda returns
  // the status text for success.
  RunStep(host, "UM", [&] {
    t.StageAndCommit();
    return "UM 終わり";
  });
}

}  // namespace

bool KillUMAt(const FiveTargets& t, StagedFiles::Operation operation, std::size_t index) {
  return EndProcessDuringCommit(
      [&] {
        RecordingHost host;
        CommitAsUM(t, host);
      },
      operation, index);
}

std::string RunUMAgain(const FiveTargets& t) {
  // RunUnprivileged runs the commit, and the host's final status is the result.
  return RunUnprivileged([&] {
    RecordingHost host;
    CommitAsUM(t, host);
    return host.Status();
  });
}

std::string ProgramStartSays() {
  try {
    // Only an IoError becomes the returned message; any other exception reaches the test.
    CompleteInterruptedCommits();
  } catch (const IoError& e) {
    return e.what();
  }
  return "";
}

bool RefuseOpenat2WhereTheRunSays() {
  // Left unset, openat2 stays available. Any value other than EPERM selects ENOSYS.
  const char* refusal = std::getenv("MERIDAX_REFUSE_OPENAT2");
  if (refusal == nullptr) return false;
  const int error = std::string_view(refusal) == "EPERM" ? EPERM : ENOSYS;
  FailSystemCall(SYS_openat2, error);
  // A probe call must fail with exactly the chosen error, or the process aborts. That way a run
  // cannot pass while openat2 still works; the filter also holds for children forked later.
  if (::syscall(SYS_openat2, AT_FDCWD, ".", nullptr, 0) != -1 || errno != error) std::abort();
  return true;
}

}  // namespace meridax::testing
