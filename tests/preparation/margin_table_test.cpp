/*
 * Checks the margin step behind Command13 and BuildWinnerMarginTable, which read the quoted ids of
 * KETTONUM20190101Q.dat, open each id's extended run file in UMAGOTOEXSETUP and keep the runs
 * whose arrival order is exactly "01". Each row pairs the race key, built from year, course,
 * meeting number, day and race number, with that arrival and the run's margin code. The step
 * leaves the status as it was and sets recordCount from the run files. It creates an empty run
 * file for any listed id without one, and fails with a status message when the folder is gone.
 */
#include "datasetup/preparation/margin_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "datasetup/common/extended_run_record.h"
#include "datasetup/preparation/main_window_steps.h"
#include "platform/files/file_ops.h"
#include "tests/support/record_fixture.h"
#include "tests/support/temp_drive.h"
#include "tests/support/window_steps.h"

namespace meridax {
namespace {

using testing::FileLength;
using testing::FolderBytes;
using testing::MakeRecord;
using testing::TempDrive;
using testing::WriteFile;
using testing::WriteRecords;

// Length the extended run records are written at here; every ExRun record is padded to it.
constexpr std::size_t kRunLength = 1341;

// Year, meeting number and day are fixed, so a row's race key differs only by course and race
// number: course "06" and race "11" give "2019"+"06"+"02"+"03"+"11" = "201906020311".
std::string ExRun(std::string_view course, std::string_view raceNumber, std::string_view arrival,
                  std::string_view margin) {
  namespace ex = extended_run;
  return MakeRecord(kRunLength, {{ex::RaceYear, "2019"},
                                 {ex::RacecourseCode, course},
                                 {ex::MeetingNumber, "02"},
                                 {ex::MeetingDay, "03"},
                                 {ex::RaceNumber, raceNumber},
                                 {ex::ArrivalOrder, arrival},
                                 {ex::MarginCode, margin}});
}

TEST(MarginTableTest, CollectsExactlyTheRunsWonOnArrival) {
  TempDrive drive;
  const auto ex = drive.data() / "UMAGOTOEXSETUP";
  WriteFile(drive.data() / "KETTONUM20190101Q.dat",
            "\"2016100001\"\r\n\"2016100002\"\r\n\"2016100003\"\r\n");
  // Arrival " 1" and "1 " are not taken as wins, only "01"; a blank margin code is kept as
  // written.
  WriteRecords(ex / "2016100001EX.dat",
               {ExRun("06", "11", "01", "A  "), ExRun("05", "01", " 1", "B  "),
                ExRun("05", "02", "1 ", "C  "), ExRun("09", "12", "01", "   ")});
  // No extended run file for 2016100002. 2016100003 won the same race as 2016100001.
  WriteRecords(ex / "2016100003EX.dat",
               {ExRun("06", "11", "01", "D  "), ExRun("06", "12", "02", "E  ")});
  MainWindowState state;
  const WinnerMarginTable table = BuildWinnerMarginTable(state);
  // Rows follow list order, then file order, and the same race won by two listed horses gives two
  // rows.
  EXPECT_EQ(table.rows, (std::vector<WinnerMarginRow>{{"201906020311", "01", "A  "},
                                                      {"201909020312", "01", "   "},
                                                      {"201906020311", "01", "D  "}}));
  EXPECT_EQ(table.skippedIds, 0);
  // Six runs are read in all, yet the count is 2, taken from 2016100003's file alone.
  EXPECT_EQ(state.recordCount, 2);  // the last file's count
  EXPECT_TRUE(FileExists(ex / "2016100002EX.dat"));
  EXPECT_EQ(FileLength(ex / "2016100002EX.dat"), 0u);
}

TEST(MarginTableTest, StepChangesOnlyTheRecordCountAndCreatesMissingRunFiles) {
  TempDrive drive;
  const auto ex = drive.data() / "UMAGOTOEXSETUP";
  WriteFile(drive.data() / "KETTONUM20190101Q.dat", "\"2016100001\"\r\n\"2016100002\"\r\n");
  WriteRecords(ex / "2016100002EX.dat", {ExRun("06", "11", "01", "A  ")});
  const auto before = FolderBytes(drive.root());
  MainWindowSteps steps;
  RecordingHost host;
  host.SetStatus("RA 終わり  4");
  // The step leaves the status text alone, and its count of 1 comes from 2016100002's file, the
  // last one listed.
  EXPECT_EQ(testing::Click(kMainWindow, steps, "Command13", host), StepResult::kOk);
  EXPECT_EQ(host.Status(), "RA 終わり  4");
  EXPECT_EQ(steps.state().recordCount, 1);
  auto after = FolderBytes(drive.root());
  // The created empty run file is the only change anywhere under the drive root.
  EXPECT_EQ(after["MERIDAXPROJECT/UMAGOTOEXSETUP/2016100001EX.dat"], "");
  after.erase("MERIDAXPROJECT/UMAGOTOEXSETUP/2016100001EX.dat");
  EXPECT_EQ(after, before);
}

TEST(MarginTableTest, MissingListReadsAsEmptyAndLeavesTheRecordCount) {
  TempDrive drive;
  MainWindowSteps steps;
  steps.state().recordCount = 9;
  RecordingHost host;
  // A missing list gives no ids, so no run file is read and the earlier count of 9 stays; the list
  // is not created either.
  EXPECT_EQ(testing::Click(kMainWindow, steps, "Command13", host), StepResult::kOk);
  EXPECT_EQ(steps.state().recordCount, 9);
  EXPECT_FALSE(FileExists(drive.data() / "KETTONUM20190101Q.dat"));
}

TEST(MarginTableTest, MissingFolderIsReportedInsteadOfStoppingTheProgram) {
  TempDrive drive;
  WriteFile(drive.data() / "KETTONUM20190101Q.dat", "\"2016100001\"\r\n");
  std::filesystem::remove(drive.data() / "UMAGOTOEXSETUP");
  MainWindowSteps steps;
  RecordingHost host;
  EXPECT_EQ(testing::Click(kMainWindow, steps, "Command13", host), StepResult::kFailed);
  // The status starts with the step's caption, then names the missing folder's path and, in
  // parentheses, its fixed Windows-style path.
  EXPECT_EQ(host.Status(), "着差 エラー: フォルダがありません " +
                               (drive.data() / "UMAGOTOEXSETUP").string() +
                               " (C:\\MERIDAXPROJECT\\UMAGOTOEXSETUP\\)");
}

TEST(MarginTableTest, IdsThatCannotNameAFileAreSkippedWithANote) {
  TempDrive drive;
  const auto ex = drive.data() / "UMAGOTOEXSETUP";
  // An id holding ".." and backslashes cannot name a file: it is skipped, the step still succeeds,
  // and a note with the count 1 is appended to the existing status.
  WriteFile(drive.data() / "KETTONUM20190101Q.dat", "\"..\\..\\x\"\r\n\"2016100001\"\r\n");
  WriteRecords(ex / "2016100001EX.dat", {ExRun("06", "11", "01", "A  ")});
  MainWindowSteps steps;
  RecordingHost host;
  host.SetStatus("before");
  EXPECT_EQ(testing::Click(kMainWindow, steps, "Command13", host), StepResult::kOk);
  EXPECT_EQ(host.Status(), "before (ファイル名にできないID 1件を飛ばしました)");
  MainWindowState state;
  EXPECT_EQ(BuildWinnerMarginTable(state).rows.size(), 1u);
}

}  // namespace
}  // namespace meridax
