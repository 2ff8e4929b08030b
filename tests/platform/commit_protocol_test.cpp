// Programs that share a data folder, as real processes stopped at the named points of the
// commit protocol while others act, in every order that matters.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/commit/commit_recovery.h"
#include "platform/commit/data_folder_lock.h"
#include "platform/commit/staged_files.h"
#include "platform/files/drive.h"
#include "platform/files/io_error.h"
#include "platform/formats/text_file.h"
#include "platform/window/step_host.h"
#include "platform/window/window.h"
#include "tests/support/child_process.h"
#include "tests/support/ended_commit.h"
#include "tests/support/five_targets.h"
#include "tests/support/system_faults.h"
#include "tests/support/window_steps.h"

namespace meridax {
namespace {

using Operation = StagedFiles::Operation;
using testing::ChildProcess;
using testing::FiveTargets;

std::map<std::string, std::string> Later() {
  return {{"A.dat", "later"},
          {"B.dat", "later"},
          {"KYOSOBA/C.dat", "later"},
          {"KYOSOBA/D.dat", "later"},
          {"E.dat", "later"}};
}

void CommitLater(const FiveTargets& t) {
  StagedFiles staged;
  for (std::size_t i = 0; i < 5; ++i) {
    TextWriter(staged.Stage(t.Path(i)), TextWriter::Mode::kOutput).Raw("later");
  }
  staged.Commit();
}

// Names of ours left anywhere in the data folder: temporaries, backups, journals, records.
std::vector<std::string> StagedNames(const FiveTargets& t) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : t.Bytes()) {
    if (name.find(".stage") != std::string::npos) names.push_back(name);
  }
  return names;
}

// The files' earlier content dated an hour back, as files of an earlier step are.
void AgeOldFiles(const FiveTargets& t) {
  const timeval hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const std::size_t i : {0u, 1u, 3u}) ::utimes(t.Path(i).c_str(), hourAgo);
}

// Two programs that read and commit inside their reading holds, beside a third that only
// reads, all at once and many times: every one of them ends, and every read sees one set.
TEST(CommitProtocolTest, ProgramsThatReadAndCommitAtOnceAllEnd) {
  const FiveTargets t;
  t.StageAndCommit();
  const auto whole = [&t] {
    const auto bytes = t.TargetBytes();
    const std::string first = bytes.at("A.dat");
    for (const auto& [name, content] : bytes) {
      if (name != "E.dat" && content.substr(0, 3) != first.substr(0, 3)) return false;
    }
    return true;
  };
  const auto committer = [&](const std::string& mine) {
    return [&t, &whole, mine](ChildProcess&) {
      ::alarm(120);  // a wait for ever ends the child, failing the test
      for (int round = 0; round < 40; ++round) {
        const DataFolderReading reading;
        if (!whole()) throw std::runtime_error("mixed before");
        StagedFiles staged;
        for (std::size_t i = 0; i < 5; ++i) {
          TextWriter(staged.Stage(t.Path(i)), TextWriter::Mode::kOutput)
              .Raw(mine + std::to_string(round));
        }
        staged.Commit();
        if (!whole()) throw std::runtime_error("mixed after");
      }
    };
  };
  ChildProcess first(committer("one"));
  ChildProcess second(committer("two"));
  ChildProcess reader([&](ChildProcess&) {
    ::alarm(120);
    for (int round = 0; round < 200; ++round) {
      const DataFolderReading reading;
      if (!whole()) throw std::runtime_error("mixed");
    }
  });
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_EQ(reader.Wait(), 0);
  EXPECT_TRUE(StagedNames(t).empty());
}

// A program finishing a killed commit is stopped at a point of its recovery while another
// program reads, or commits a later set: the reader sees the killed commit whole, and the
// later set is the last word, whichever goes first.
TEST(CommitProtocolTest, ReadersAndLaterCommitsBesideASlowRecoveryEndWholeAndFinal) {
  struct Case {
    const char* what;
    Operation point;  // where the recovering program stops
    std::size_t index;
    bool laterCommit;  // else a reader
  };
  const std::vector<Case> cases = {
      {"reader, recovery about to hold the folder", Operation::kHoldFolder, 1, false},
      {"later commit, recovery about to hold the folder", Operation::kHoldFolder, 1, true},
      {"reader, recovery holding the folder", Operation::kFinishJournal, 0, false},
      {"later commit, recovery holding the folder", Operation::kFinishJournal, 0, true},
  };
  for (const Case& c : cases) {
    for (const bool recoveryFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (recoveryFirst ? ", recovery goes on first" : ""));
      const FiveTargets t;
      ASSERT_TRUE(
          testing::EndProcessDuringCommit([&] { t.StageAndCommit(); }, Operation::kReplace, 2));
      ChildProcess recovery([&](ChildProcess& self) {
        StagedFiles::SetHookForTesting([&](Operation op, std::size_t i) {
          if (op == c.point && i == c.index) self.Pause();
        });
        CompleteInterruptedCommits();
      });
      ASSERT_TRUE(recovery.WaitUntilPaused());
      const auto seenFile = t.drive().root() / "seen";
      ChildProcess other([&](ChildProcess&) {
        ::alarm(30);
        if (c.laterCommit) {
          CommitLater(t);
        } else {
          const DataFolderReading reading;
          testing::WriteFile(seenFile, t.TargetBytes() == FiveTargets::New() ? "new" : "mixed");
        }
      });
      if (recoveryFirst) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        recovery.Go();
        EXPECT_EQ(recovery.Wait(), 0);
        EXPECT_EQ(other.Wait(), 0);
      } else {
        if (c.point == Operation::kHoldFolder) {
          EXPECT_EQ(other.Wait(), 0);  // it holds nothing: the other finishes the journal
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));  // waiting for it
        }
        recovery.Go();
        EXPECT_EQ(recovery.Wait(), 0);
        EXPECT_EQ(other.Wait(), 0);
      }
      if (!c.laterCommit) {
        EXPECT_EQ(testing::ReadFile(seenFile), "new");
      }
      EXPECT_EQ(t.TargetBytes(), c.laterCommit ? Later() : FiveTargets::New());
      CompleteInterruptedCommits();
      EXPECT_EQ(t.TargetBytes(), c.laterCommit ? Later() : FiveTargets::New());
      EXPECT_TRUE(StagedNames(t).empty());
    }
  }
}

// A sweep lists the folder while a committer lives without a journal; the committer then
// writes its journal and dies in its exchanges; the sweep goes on: it leaves that commit's
// files to be finished, and the next reader sees the commit whole.
TEST(CommitProtocolTest, ASweepWhoseListingIsOlderThanAJournalLeavesTheSetWhole) {
  const FiveTargets t;
  ChildProcess committer([&](ChildProcess& self) {
    StagedFiles::SetHookForTesting([&](Operation op, std::size_t i) {
      if (op == Operation::kWriteJournal) self.Pause();
      if (op == Operation::kReplace && i == 2) ::_exit(0);
    });
    t.StageAndCommit();
  });
  ASSERT_TRUE(committer.WaitUntilPaused());
  ChildProcess sweep([&](ChildProcess& self) {
    StagedFiles::SetHookForTesting([&](Operation op, std::size_t) {
      if (op == Operation::kTakeRecord) self.Pause();
    });
    StagedFiles staged;
    staged.Stage(t.drive().data() / "OTHER.dat");  // the first stage sweeps
  });
  ASSERT_TRUE(sweep.WaitUntilPaused());
  committer.Go();
  EXPECT_EQ(committer.Wait(), 0);
  ASSERT_TRUE(t.HasJournal());
  sweep.Go();
  EXPECT_EQ(sweep.Wait(), 0);
  {
    const DataFolderReading reading;
    EXPECT_EQ(t.TargetBytes(), FiveTargets::New());
  }
  EXPECT_TRUE(StagedNames(t).empty());
}

// A commit killed in its exchanges on a drive that is then moved, copied beside itself or
// copied back is finished where the drive is now, whole, and nothing is left; where a copy
// cannot tell new from old, the finishing stops naming the journal and removes nothing.
TEST(CommitProtocolTest, ADriveMovedOrCopiedIsFinishedWhereItIsNow) {
  const auto copy = [](const std::filesystem::path& from, const std::filesystem::path& to) {
    const std::string command = "cp -a '" + from.string() + "' '" + to.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  };
  for (const std::size_t at : {0u, 2u, 4u}) {
    SCOPED_TRACE(at);
    const FiveTargets t;
    AgeOldFiles(t);
    ASSERT_TRUE(
        testing::EndProcessDuringCommit([&] { t.StageAndCommit(); }, Operation::kReplace, at));
    const std::filesystem::path root = t.drive().root();
    const std::filesystem::path moved = root.string() + "-moved";

    // Moved: renamed while no program ran, reached by its new name.
    std::filesystem::rename(root, moved);
    SetDriveRoot(moved);
    CompleteInterruptedCommits();
    const std::filesystem::path data = moved / "MERIDAXPROJECT";
    EXPECT_EQ(testing::FolderBytes(data), FiveTargets::New());
    std::filesystem::rename(moved, root);
    SetDriveRoot(root);
  }
  // Killed in its exchanges, then copied beside itself, or copied and restored from the copy
  // (every file a new one to the file system); the copy's root.
  const auto killAndCopy = [&copy](const FiveTargets& t, bool restore) {
    AgeOldFiles(t);
    EXPECT_TRUE(
        testing::EndProcessDuringCommit([&] { t.StageAndCommit(); }, Operation::kReplace, 2));
    const std::filesystem::path root = t.drive().root();
    const std::filesystem::path other = root.string() + "-copy";
    copy(root, other);
    if (!restore) return other;
    std::filesystem::remove_all(root);
    std::filesystem::rename(other, root);
    return root;
  };
  for (const bool beside : {true, false}) {
    SCOPED_TRACE(beside ? "a copy beside the original" : "copied back");
    const FiveTargets t;
    const std::filesystem::path root = killAndCopy(t, !beside);
    const auto before = t.Bytes();
    SetDriveRoot(root);
    CompleteInterruptedCommits();
    EXPECT_EQ(testing::FolderBytes(root / "MERIDAXPROJECT"), FiveTargets::New());
    SetDriveRoot(t.drive().root());
    if (beside) {
      EXPECT_EQ(t.Bytes(), before);  // the original untouched, still to be finished
      CompleteInterruptedCommits();
      EXPECT_EQ(t.Bytes(), FiveTargets::New());
      std::filesystem::remove_all(root);
    }
  }
  {
    SCOPED_TRACE("copied back, an old file dated after the commit began");
    const FiveTargets t;
    killAndCopy(t, true);
    ::utimes(t.Path(3).c_str(), nullptr);  // D's old file, not yet exchanged, touched now
    const auto before = t.Bytes();
    std::string what;
    try {
      CompleteInterruptedCommits();
    } catch (const IoError& e) {
      what = e.what();
    }
    EXPECT_EQ(what.rfind("コミットの新旧を見分けられません ", 0), 0u) << what;
    EXPECT_NE(what.find(".journal"), std::string::npos) << what;
    EXPECT_EQ(t.Bytes(), before);
  }
}

// A journal that a power loss left empty or cut, before the commit's first exchange, means
// that no exchange was made: the next reader rolls the commit back and reads on.
TEST(CommitProtocolTest, AnEmptyOrCutJournalRollsBackAndStopsNothing) {
  for (const bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "empty" : "cut");
    const FiveTargets t;
    ASSERT_TRUE(testing::EndProcessDuringCommit([&] { t.StageAndCommit(); }, Operation::kSync, 1));
    std::filesystem::path journal;
    for (const auto& entry : std::filesystem::directory_iterator(t.drive().data())) {
      if (entry.path().string().ends_with(".journal")) journal = entry.path();
    }
    ASSERT_FALSE(journal.empty());
    std::filesystem::resize_file(journal, empty ? 0 : std::filesystem::file_size(journal) / 2);
    RecordingHost host;
    RunStep(host, "読む", [&] { return t.TargetBytes() == FiveTargets::Old() ? "old" : "mixed"; });
    EXPECT_EQ(host.Status(), "old");
    EXPECT_EQ(t.Bytes(), FiveTargets::Old());  // journal, temporaries and record gone
  }
}

// A commit killed after it put a removed file aside: a file the user then made under that
// name is not the commit's to remove.
TEST(CommitProtocolTest, ARemovalFinishedLaterLeavesAFileMadeSinceUnderItsName) {
  const FiveTargets t;
  ASSERT_TRUE(testing::EndProcessDuringCommit(
      [&] {
        StagedFiles staged;
        TextWriter(staged.Stage(t.Path(0)), TextWriter::Mode::kOutput).Raw("new A.dat");
        staged.Remove(t.Path(1));
        staged.Commit();
      },
      Operation::kSync, 2));
  ASSERT_FALSE(std::filesystem::exists(t.Path(1)));
  testing::WriteFile(t.Path(1), "the user's");
  CompleteInterruptedCommits();
  EXPECT_EQ(t.Bytes(),
            (std::map<std::string, std::string>{
                {"A.dat", "new A.dat"}, {"B.dat", "the user's"}, {"KYOSOBA/D.dat", "old D"}}));
}

// The new files, then the journal, reach the disk before the first exchange, and the
// exchanges before the journal goes; a sync that fails fails the commit, which replaces
// nothing.
TEST(CommitProtocolTest, NewFilesAndJournalAreSyncedBeforeTheFirstExchange) {
  const FiveTargets t;
  std::vector<std::pair<Operation, std::size_t>> points;
  StagedFiles::SetHookForTesting([&](Operation op, std::size_t i) {
    if (op == Operation::kSync || op == Operation::kWriteJournal ||
        op == Operation::kRemoveJournal || (op == Operation::kReplace && (i == 0 || i == 4))) {
      points.emplace_back(op, i);
    }
  });
  t.StageAndCommit();
  StagedFiles::SetHookForTesting({});
  const std::vector<std::pair<Operation, std::size_t>> expected = {
      {Operation::kSync, 0},         {Operation::kWriteJournal, 0}, {Operation::kSync, 1},
      {Operation::kReplace, 0},      {Operation::kReplace, 4},      {Operation::kSync, 2},
      {Operation::kRemoveJournal, 0}};
  EXPECT_EQ(points, expected);
  EXPECT_EQ(t.Bytes(), FiveTargets::New());

  const FiveTargets failing;
  ChildProcess child([&](ChildProcess&) {
    int code = 3;
    {
      StagedFiles staged;
      failing.Stage(staged);
      testing::FailSystemCall(SYS_syncfs, EIO);
      try {
        staged.Commit();
      } catch (const IoError& e) {
        code = std::string(e.what()).rfind("書き込めません ", 0) == 0 ? 0 : 2;
      }
    }
    ::_exit(code);
  });
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(failing.Bytes(), FiveTargets::Old());
}

// Descriptors this process has open.
std::size_t OpenDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++n;
  }
  return n;
}

// A commit over two file systems that fails on a folder gone since it was staged in closes
// the descriptor it opened on the other file system: a program that meets such a failure step
// after step runs out of none.
TEST(CommitProtocolTest, ACommitThatFailsOnAFolderLeavesNoDescriptorOpen) {
  const FiveTargets t;
  std::string pattern = "/dev/shm/meridax-other-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path other = pattern;
  struct stat data {
  }, shm{};
  ASSERT_EQ(::stat(t.drive().data().c_str(), &data), 0);
  ASSERT_EQ(::stat(other.c_str(), &shm), 0);
  if (data.st_dev == shm.st_dev) {
    std::filesystem::remove_all(other);
    GTEST_SKIP() << "no second file system";
  }
  const std::filesystem::path gone = t.drive().data() / "GONE";
  ChildProcess child([&](ChildProcess&) {
    const std::size_t before = OpenDescriptors();
    for (int round = 0; round < 3; ++round) {
      std::filesystem::create_directory(gone);
      StagedFiles staged;
      TextWriter(staged.Stage(other / "A.dat"), TextWriter::Mode::kOutput).Raw("new");
      staged.Remove(gone / "B.dat");
      std::filesystem::remove(gone);
      try {
        staged.Commit();
      } catch (const IoError&) {
      }
    }
    if (OpenDescriptors() != before) throw std::runtime_error("a descriptor left open");
  });
  EXPECT_EQ(child.Wait(), 0);
  std::filesystem::remove_all(other);
}

// The first sync of a commit, the longest (the new files' bytes), needs no hold of the data
// folder: another program reads the earlier set meanwhile, and the commit then ends whole.
TEST(CommitProtocolTest, OthersReadWhileACommitSyncsItsNewFiles) {
  const FiveTargets t;
  ChildProcess committer([&](ChildProcess& self) {
    StagedFiles::SetHookForTesting([&](Operation op, std::size_t i) {
      if (op == Operation::kSync && i == 0) self.Pause();
    });
    t.StageAndCommit();
  });
  ASSERT_TRUE(committer.WaitUntilPaused());
  const auto seenFile = t.drive().root() / "seen";
  ChildProcess reader([&](ChildProcess&) {
    ::alarm(10);  // waiting for the commit's sync ends the child, failing the test
    const DataFolderReading reading;
    testing::WriteFile(seenFile, t.TargetBytes() == FiveTargets::Old() ? "old" : "mixed");
  });
  EXPECT_EQ(reader.Wait(), 0);
  EXPECT_EQ(testing::ReadFile(seenFile), "old");
  committer.Go();
  EXPECT_EQ(committer.Wait(), 0);
  EXPECT_EQ(t.Bytes(), FiveTargets::New());
}

// A wait mark that another program made and holds, with no commit waiting behind it, keeps a
// reader waiting a moment, not for as long as it is held; the reader says it waited, and
// waits behind that mark no more. A commit that does wait still goes before later readers
// (DataFolderLockTest.ACommitWaitingForReadersGoesBeforeLaterReaders).
TEST(CommitProtocolTest, AWaitMarkThatNobodyWaitsWithHoldsUpNoReader) {
  const FiveTargets t;
  ChildProcess planter([&](ChildProcess& self) {
    const auto mark = t.drive().data() / "COMMIT.stage4242_90.wait";
    const int fd = ::open(mark.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) throw std::runtime_error("no mark");
    testing::WriteFile(mark, "MERIDAX COMMIT WAITING 1\n");
    self.Pause();
  });
  ASSERT_TRUE(planter.WaitUntilPaused());
  const auto statusFile = t.drive().root() / "status";
  ChildProcess reader([&](ChildProcess&) {
    ::alarm(10);  // a wait for as long as the mark is held ends the child, failing the test
    std::string said;
    for (int round = 0; round < 3; ++round) {
      testing::StatusHistoryHost host;
      const DataFolderReading reading(&host);
      if (t.TargetBytes() != FiveTargets::Old()) throw std::runtime_error("mixed");
      for (const std::string& status : host.statusHistory()) said += status + ";";
      said += "read;";
    }
    testing::WriteFile(statusFile, said);
  });
  EXPECT_EQ(reader.Wait(), 0);
  EXPECT_EQ(testing::ReadFile(statusFile), std::string(kWaitingForCommit) + ";read;read;read;");
  planter.Go();
  EXPECT_EQ(planter.Wait(), 0);
}

// Finishing a journal, or writing one, without holding the data folder alone is a fault of the
// program: it stops before it renames or writes anything.
TEST(CommitProtocolDeathTest, JournalsAreTouchedOnlyHoldingTheFolderAlone) {
  const FiveTargets t;
  ASSERT_TRUE(testing::EndProcessDuringCommit([&] { t.StageAndCommit(); }, Operation::kReplace, 2));
  const auto before = t.Bytes();
  EXPECT_DEATH(staging::FinishInterruptedCommits(),
               "a journal finished without holding the data folder alone");
  EXPECT_EQ(t.Bytes(), before);
  CompleteInterruptedCommits();
  EXPECT_EQ(t.Bytes(), FiveTargets::New());
}

// The hold of the data folder changes only into its legal combinations: a pause that outlives
// its reading, or one that ends while a commit made in it holds the folder alone, is a fault of
// the program, which stops there.
TEST(CommitProtocolDeathTest, TheHoldIsOnlyEverInALegalCombination) {
  const FiveTargets t;
  struct Case {
    const char* what;
    std::function<void()> misuse;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"a pause outlives its reading",
       [] {
         std::optional<DataFolderReading> reading(std::in_place);
         const DataFolderReadingPause pause;
         reading.reset();
       },
       "hold after a reading ends: none, readers 0, commits 0, paused 1"},
      {"a pause ends under its commit",
       [] {
         const DataFolderReading reading;
         DataFolderReadingPause pause;
         const DataFolderCommit commit;
         pause.End();
       },
       "hold after a pause ends: shared, readers 1, commits 1, paused 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DEATH(c.misuse(), c.said);
  }
}

}  // namespace
}  // namespace meridax
