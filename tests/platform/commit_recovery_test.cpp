// What the next program does with what an interrupted or ended commit left, where the files
// are not as the commit left them: a temporary gone before or while its journal is finished, a
// file of the user's under a wait mark's name, an owner's record that is not ours, a file system
// whose listing gives no entry types.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/commit/data_folder_lock.h"
#include "platform/commit/staged_files.h"
#include "platform/files/io_error.h"
#include "platform/formats/text_file.h"
#include "platform/window/step_host.h"
#include "platform/window/window.h"
#include "tests/support/child_process.h"
#include "tests/support/ended_commit.h"
#include "tests/support/five_targets.h"
#include "tests/support/system_faults.h"
#include "tests/support/temp_drive.h"
#include "tests/support/unprivileged.h"

namespace meridax {
namespace {

using Operation = StagedFiles::Operation;
using testing::FiveTargets;
using testing::ReadFile;
using testing::WriteFile;

// As the other tests of the mechanism: run again without openat2 where the run says so.
[[maybe_unused]] const bool kOpenat2Refused = testing::RefuseOpenat2WhereTheRunSays();

// The temporary of target `i` that a commit left, "" where none stands.
std::filesystem::path TemporaryOf(const FiveTargets& t, std::size_t i) {
  const std::string prefix = t.Path(i).filename().string() + ".stage";
  for (const auto& entry : std::filesystem::directory_iterator(t.Path(i).parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && !name.ends_with(".old")) return entry.path();
  }
  return {};
}

// The targets' earlier files dated an hour back, as files of an earlier step are: the commit
// tells a new file from an old one by its time where no handle says.
void AgeOldFiles(const FiveTargets& t) {
  const timeval hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const std::size_t i : {0u, 1u, 3u}) ::utimes(t.Path(i).c_str(), hourAgo);
}

// The five targets' commit as the step "UM" makes it, in a program of its own killed at its
// first exchange: its journal stands whole, nothing is in place yet.
bool KillStepAtItsFirstExchange(const FiveTargets& t) {
  return testing::KillUMAt(t, Operation::kReplace, 0);
}

// The next step, "SE/UM", in a program of its own: its status. `hook` runs in that program at
// each point of the mechanism.
std::string NextStep(const StagedFiles::Hook& hook = {}) {
  return testing::RunUnprivileged([&] {
    StagedFiles::SetHookForTesting(hook);
    RecordingHost host;
    RunStep(host, "SE/UM", [] { return "SE/UM 終わり"; });
    return host.Status();
  });
}

// A temporary of a whole journal removed before the next program finishes it: neither it nor
// its target is the new file, so the set cannot be made whole. Every program stops before it
// renames anything, naming the journal and the target; the user who does what it says ends
// with the step's whole set.
TEST(CommitRecoveryTest, ATemporaryGoneBeforeTheFinishingStopsItBeforeAnythingIsRenamed) {
  struct Case {
    const char* what;
    std::size_t target;
  };
  const std::vector<Case> cases = {
      {"a target that stood", 0},
      {"a target new to the folder", 2},
      {"a target made empty by the commit", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FiveTargets t;
    AgeOldFiles(t);
    ASSERT_TRUE(KillStepAtItsFirstExchange(t));
    const std::filesystem::path journal = t.Journal();
    ASSERT_FALSE(journal.empty());
    const std::filesystem::path temporary = TemporaryOf(t, c.target);
    ASSERT_FALSE(temporary.empty());
    std::filesystem::remove(temporary);
    testing::OpenToEveryone(t.drive().root());
    const auto before = t.Bytes();

    const std::string said = NextStep();
    EXPECT_EQ(said.rfind("SE/UM エラー: コミットの新旧を見分けられません " + journal.string(), 0),
              0u)
        << said;
    for (const std::string& part :
         {"（" + t.Path(c.target).string(), std::string("何も変更していません"),
          std::string("「UM」"), std::string("削除してから")}) {
      EXPECT_NE(said.find(part), std::string::npos) << said;
    }
    EXPECT_EQ(t.Bytes(), before);  // nothing renamed or removed
    EXPECT_EQ(NextStep(), said);

    std::filesystem::remove(journal);
    EXPECT_EQ(testing::RunUMAgain(t), "UM 終わり");
    EXPECT_EQ(t.Bytes(), FiveTargets::New());
  }
}

// A temporary removed after the finishing decided and before its renames: the renames before
// it are done, it is not, and the finishing stops there keeping the journal, never ending well
// over a mixed set. The next program stops before it renames anything; doing what it says ends
// with the step's whole set.
TEST(CommitRecoveryTest, ATemporaryGoneWhileTheFinishingRenamesStopsItAndKeepsTheJournal) {
  const FiveTargets t;
  AgeOldFiles(t);
  ASSERT_TRUE(KillStepAtItsFirstExchange(t));
  const std::filesystem::path journal = t.Journal();
  ASSERT_FALSE(journal.empty());
  const std::filesystem::path temporary = TemporaryOf(t, 3);  // KYOSOBA/D.dat, renamed last
  ASSERT_FALSE(temporary.empty());
  testing::OpenToEveryone(t.drive().root());

  const std::string said = NextStep([&](Operation op, std::size_t i) {
    if (op == Operation::kTellNewFromOld && i == 1) std::filesystem::remove(temporary);
  });
  EXPECT_EQ(said.rfind("SE/UM エラー: コミットの新旧を見分けられません " + journal.string(), 0), 0u)
      << said;
  EXPECT_NE(said.find("（" + t.Path(3).string() + "）"), std::string::npos) << said;
  EXPECT_EQ(said.find("何も変更していません"), std::string::npos) << said;
  EXPECT_TRUE(std::filesystem::exists(journal));
  EXPECT_EQ(ReadFile(t.Path(3)), "old D");

  const std::string next = NextStep();
  EXPECT_NE(next.find("コミットの新旧を見分けられません " + journal.string()), std::string::npos)
      << next;
  EXPECT_NE(next.find("何も変更していません"), std::string::npos) << next;
  std::filesystem::remove(journal);
  EXPECT_EQ(testing::RunUMAgain(t), "UM 終わり");
  EXPECT_EQ(t.Bytes(), FiveTargets::New());
}

// A file of the user's under a wait mark's name is not ours: neither a step's reading hold,
// nor a commit's sweep, nor a program's start removes it, and nobody waits behind it. A mark
// of ours, whole or being made, that nobody holds is an ended program's and goes.
TEST(CommitRecoveryTest, OnlyAWaitMarkOfOursIsRemovedAndOnlyWhereNobodyHoldsIt) {
  struct Case {
    const char* what;
    std::string text;
    bool ours;
  };
  const std::vector<Case> cases = {
      {"the user's notes", "買い目のメモ\n", false},
      {"the header and more after it", "MERIDAX COMMIT WAITING 1\nmore\n", false},
      {"another header", "MERIDAX COMMIT WAITING 2\n", false},
      {"a mark of ours", "MERIDAX COMMIT WAITING 1\n", true},
      {"a mark being made: empty", "", true},
      {"a mark being made: cut", "MERIDAX COMMIT", true},
  };
  struct Program {
    const char* what;
    std::function<void(const FiveTargets&)> run;
  };
  const std::vector<Program> programs = {
      {"a step's reading hold",
       [](const FiveTargets&) {
         RecordingHost host;
         RunStep(host, "RA", [] { return "RA 終わり"; });
       }},
      {"a commit's sweep", [](const FiveTargets& t) { t.StageAndCommit(); }},
      {"a program's start", [](const FiveTargets&) { CompleteInterruptedCommits(); }},
  };
  for (const Program& program : programs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program.what) + ", " + c.what);
      const FiveTargets t;
      const auto mark = t.drive().data() / "COMMIT.stage5_5.wait";
      WriteFile(mark, c.text);
      testing::ChildProcess child([&](testing::ChildProcess&) {
        ::alarm(20);  // a wait behind the file for ever ends the child, failing the test
        program.run(t);
      });
      EXPECT_EQ(child.Wait(), 0);
      EXPECT_EQ(std::filesystem::exists(mark), !c.ours);
      if (!c.ours && std::filesystem::exists(mark)) {
        EXPECT_EQ(ReadFile(mark), c.text);
      }
    }
  }
  // Held, a mark of ours stays, and so does a file of the user's that another program holds;
  // a reader waits a moment behind the mark (its holder might be a commit waiting for the
  // folder), never behind the user's file.
  struct Said : WaitDisplay {
    std::string text;
    void ShowWait(std::string_view said) override { text += said; }
    void ProcessEvents() override {}
  };
  constexpr int kWaited = 3;
  for (const Case& c : {cases[0], cases[3]}) {
    SCOPED_TRACE(std::string("held: ") + c.what);
    const FiveTargets t;
    const auto mark = t.drive().data() / "COMMIT.stage5_5.wait";
    WriteFile(mark, c.text);
    const int fd = ::open(mark.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    testing::ChildProcess child([&](testing::ChildProcess&) {
      ::alarm(20);
      Said said;
      { const DataFolderReading reading(&said); }
      CompleteInterruptedCommits();
      ::_exit(said.text.empty() ? 0 : kWaited);
    });
    EXPECT_EQ(child.Wait(), c.ours ? kWaited : 0);
    EXPECT_EQ(ReadFile(mark), c.text);
    ::close(fd);
  }
}

// An owner's record is read as a journal is: a line with a control byte is no line of ours,
// and the record is not ours. It is passed over, without a stop: cut at its NUL, "\0KYOSOBA"
// would name the data folder, and the planter's files there would be swept as ours.
TEST(CommitRecoveryTest, ARecordWithAControlByteIsNotOursAndIsPassedOver) {
  for (const std::string& line :
       {std::string("\0KYOSOBA", 8), std::string("KYOSOBA\0", 8), std::string("KYO\x1bSOBA")}) {
    SCOPED_TRACE(::testing::PrintToString(line));
    const FiveTargets t;
    const auto record = t.drive().data() / "COMMIT.stage4242_90.owner";
    const std::string text = "MERIDAX STAGING OWNER 1\n.stage4242_90\n" + line + "\n";
    WriteFile(record, text);
    const auto planted = t.drive().data() / "X.dat.stage4242_90";
    WriteFile(planted, "the planter's");
    EXPECT_EQ(testing::ProgramStartSays(), "");
    EXPECT_EQ(ReadFile(record), text);
    EXPECT_EQ(ReadFile(planted), "the planter's");
    EXPECT_EQ(t.TargetBytes(), FiveTargets::Old());
  }
}

// On a file system whose listing gives no entry types (ext2 made without them, some network
// file systems), the sweep asks the file system which entries are folders: an ended owner whose
// record a power loss cut to its first lines left a temporary in a sub-folder, and the next
// program's sweep removes it with the record, not the record alone.
TEST(CommitRecoveryTest, ASweepWhereTheListingGivesNoEntryTypesFindsTheSubFolders) {
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr)) {
    GTEST_SKIP() << "no mount namespace of its own";
  }
  const testing::TempDrive drive(/*withDataFolders=*/false);
  const auto image = drive.root() / "ext2.img";
  const auto data = drive.data();
  std::filesystem::create_directory(data);
  const std::string make = "truncate -s 8M '" + image.string() +
                           "' && mkfs.ext2 -q -F -O ^filetype '" + image.string() +
                           "' >/dev/null 2>&1 && mount -o loop '" + image.string() + "' '" +
                           data.string() + "' 2>/dev/null";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "cannot mount a file system without types";
  struct Unmount {
    std::filesystem::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{data};
  for (const char* sub : testing::kDataSubfolders) std::filesystem::create_directory(data / sub);
  {  // The listing must say nothing of types, or the test shows nothing.
    DIR* dir = ::opendir(data.c_str());
    ASSERT_NE(dir, nullptr);
    bool typed = false;
    while (const dirent* entry = ::readdir(dir)) typed = typed || entry->d_type != DT_UNKNOWN;
    ::closedir(dir);
    if (typed) GTEST_SKIP() << "the file system gives entry types";
  }
  const auto target = data / "KISHUGOTOSETUP" / "K.dat";
  WriteFile(target, "old K");
  ASSERT_TRUE(testing::EndProcessDuringCommit(
      [&] {
        StagedFiles staged;
        TextWriter(staged.Stage(target), TextWriter::Mode::kOutput).Raw("new K");
        staged.Commit();
      },
      Operation::kSync, 0));
  // The power loss: the record keeps its first two lines, not the folder it named.
  std::filesystem::path record;
  for (const auto& entry : std::filesystem::directory_iterator(data)) {
    if (entry.path().string().ends_with(".owner")) record = entry.path();
  }
  ASSERT_FALSE(record.empty());
  const std::string text = ReadFile(record);
  WriteFile(record, text.substr(0, text.find('\n', text.find('\n') + 1) + 1));

  EXPECT_EQ(testing::ProgramStartSays(), "");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
    if (entry.path().string().find(".stage") != std::string::npos) {
      left.push_back(entry.path().lexically_relative(data).string());
    }
  }
  EXPECT_EQ(left, std::vector<std::string>());
  EXPECT_EQ(ReadFile(target), "old K");
}

}  // namespace
}  // namespace meridax
