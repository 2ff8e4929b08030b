// Real steps held at a point of their commit while their folders are moved: "SE/KS" writes its
// jockeys' files only in the folder it staged them in, or stops saying that it changed nothing;
// "RA(レース）", a commit of one file, has its rename on disk before it reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "datasetup/preparation/main_window_steps.h"
#include "platform/commit/staged_files.h"
#include "records/race_layouts.h"
#include "tests/support/child_process.h"
#include "tests/support/record_fixture.h"
#include "tests/support/temp_drive.h"
#include "tests/support/window_steps.h"

namespace meridax {
namespace {

namespace fs = std::filesystem;
using Operation = StagedFiles::Operation;
using testing::ChildProcess;
using testing::FolderBytes;
using testing::ReadFile;
using testing::TempDrive;
using testing::WriteFile;

// Byte lengths of the SE and RA records that MakeRecord builds in this file.
constexpr std::size_t kRunnerLength = 555;
constexpr std::size_t kRaceLength = 1272;

// One ride each of `jockeys` jockeys, listed: "SE/KS" writes one file of one run for each.
std::map<std::string, std::string> JockeysWithARideEach(const TempDrive& drive, int jockeys) {
  namespace se = records::se;
  // For j from 1 to jockeys, the code is j in five digits and the horse number cycles as j % 18 +
  // 1; for j = 39 that gives code 00039, number 04 and horse 2016100039. All runners go to
  // SE20190101NEW.dat and the codes to KISHUNUM20190101.dat. The returned map, from each code's
  // file name to its one runner record, is what the jockeys' folder should hold after a full run.
  std::vector<std::string> runners;
  std::vector<std::string> codes;
  std::map<std::string, std::string> files;
  for (int j = 1; j <= jockeys; ++j) {
    char code[6];
    std::snprintf(code, sizeof code, "%05d", j);
    char number[3];
    std::snprintf(number, sizeof number, "%02d", j % 18 + 1);
    const std::string horse = "20161" + std::string(code);
    runners.push_back(testing::MakeRecord(kRunnerLength, {{se::RecordSpec, "SE"},
                                                          {se::DataCategory, "7"},
                                                          {se::CreatedDate, "20190110"},
                                                          {se::RaceYear, "2019"},
                                                          {se::RaceMonthDay, "0105"},
                                                          {se::RacecourseCode, "06"},
                                                          {se::RaceNumber, "11"},
                                                          {se::HorseNumber, number},
                                                          {se::HorseId, horse},
                                                          {se::JockeyCode, code}}));
    codes.push_back(code);
    files[std::string(code) + ".dat"] = runners.back();
  }
  testing::WriteRecords(drive.data() / "SE20190101NEW.dat", runners);
  testing::WriteIdList(drive.data() / "KISHUNUM20190101.dat", codes);
  return files;
}

TEST(CommitHeldStepTest, SEKSHeldWhileItsFolderIsSwappedWritesNothingOutside) {
  struct Case {
    const char* what;
    Operation point;  // where the step is held
    std::size_t index;
    bool wholeDataFolder;  // swapped, else the jockeys' folder
    bool stops;
  };
  // The first two cases hold the child at its first replace and expect it to finish in the folder
  // it staged in. The last two hold it at the hold-folder operation with index 1 and expect it to
  // stop and change nothing.
  const std::vector<Case> cases = {
      {"its folder, at its first exchange", Operation::kReplace, 0, false, false},
      {"the data folder, at its first exchange", Operation::kReplace, 0, true, false},
      {"its folder, before it holds the data folder alone", Operation::kHoldFolder, 1, false, true},
      {"the data folder, before it holds it alone", Operation::kHoldFolder, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDrive drive;
    const std::map<std::string, std::string> written = JockeysWithARideEach(drive, 39);
    // Either the whole data folder or only its KISHUGOTOSETUP subfolder is swapped.
    const fs::path swapped = c.wholeDataFolder ? drive.data() : drive.data() / "KISHUGOTOSETUP";
    const fs::path aside = drive.root() / "aside";
    const fs::path copy = drive.root() / "copy";
    const fs::path statusFile = drive.root() / "status";
    // The step runs in a child process so the parent can move folders while it is held. The status
    // text comes back through a file and the result through the exit code, 0 for kOk and 3
    // otherwise.
    ChildProcess step([&](ChildProcess& self) {
      StagedFiles::SetHookForTesting([&](Operation op, std::size_t i) {
        if (op == c.point && i == c.index) self.Pause();
      });
      MainWindowSteps steps;
      RecordingHost host;
      const StepResult result = testing::Click(kMainWindow, steps, "Command15", host);
      WriteFile(statusFile, host.Status());
      ::_exit(result == StepResult::kOk ? 0 : 3);
    });
    // While the child is held, the folder is moved aside and a symlink to a copy of it is put at
    // its path. Any write the resumed step makes by path then lands in the copy, which is
    // snapshotted before Go.
    ASSERT_TRUE(step.WaitUntilPaused());
    fs::rename(swapped, aside);
    fs::copy(aside, copy, fs::copy_options::recursive);
    fs::create_directory_symlink(copy, swapped);
    const std::map<std::string, std::string> copied = FolderBytes(copy);
    step.Go();
    const int exit = step.Wait();
    const std::string status = ReadFile(statusFile);

    EXPECT_EQ(FolderBytes(copy), copied);  // nothing landed outside the folder staged in
    // The jockeys' files are looked for in the moved folder, the one the step staged them in.
    const fs::path jockeys = c.wholeDataFolder ? aside / "KISHUGOTOSETUP" : aside;
    if (c.stops) {
      EXPECT_NE(exit, 0);
      EXPECT_NE(
          status.find("コミットするフォルダが書き出した時のものではありません " + swapped.string()),
          std::string::npos)
          << status;
      EXPECT_NE(status.find("何も変更していません"), std::string::npos) << status;
      EXPECT_EQ(FolderBytes(jockeys), (std::map<std::string, std::string>{}));
    } else {
      EXPECT_EQ(exit, 0);
      // The count in the status is the number of jockeys written, 39.
      EXPECT_EQ(status, "SE/KS 終わり  39");
      EXPECT_EQ(FolderBytes(jockeys), written);
    }
    // The journal, the owner's record and the temporaries went from the folder held.
    for (const auto& [name, bytes] : FolderBytes(aside)) {
      EXPECT_EQ(name.find(".stage"), std::string::npos) << name;
    }
  }
}

// "RA(レース）" writes one file: its rename is synced before the step says it is done.
TEST(CommitHeldStepTest, AStepThatCommitsOneFileSyncsItsRenameBeforeItReports) {
  namespace ra = records::ra;
  const TempDrive drive;
  testing::WriteRecords(drive.data() / "RA20190101.dat",
                        {testing::MakeRecord(kRaceLength, {{ra::RecordSpec, "RA"},
                                                           {ra::DataCategory, "7"},
                                                           {ra::RaceYear, "2019"},
                                                           {ra::RaceMonthDay, "0105"},
                                                           {ra::RacecourseCode, "06"},
                                                           {ra::RaceNumber, "11"}})});
  WriteFile(drive.data() / "RA20190101NEW.dat", "old");
  std::vector<std::string> seen;
  StagedFiles::SetHookForTesting([&](Operation op, std::size_t i) {
    if (op == Operation::kReplace) seen.push_back("rename " + std::to_string(i));
    if (op == Operation::kSync) seen.push_back("sync " + std::to_string(i));
  });
  MainWindowSteps steps;
  RecordingHost host;
  const StepResult result = testing::Click(kMainWindow, steps, "Command1", host);
  // The hook is set through a static member rather than on these objects, so it is reset to empty
  // as soon as the step returns.
  StagedFiles::SetHookForTesting({});
  EXPECT_EQ(result, StepResult::kOk);
  EXPECT_EQ(host.Status(), "RA 終わり  1");
  // A sync comes before the rename with index 0, and the sync with index 2 comes after it, so the
  // rename is synced before the step returns kOk and sets its status.
  EXPECT_EQ(seen, (std::vector<std::string>{"sync 0", "rename 0", "sync 2"}));
  // The NEW file held "old" before the step, so a different content shows the committed rename
  // replaced it.
  EXPECT_NE(ReadFile(drive.data() / "RA20190101NEW.dat"), "old");
}

}  // namespace
}  // namespace meridax
