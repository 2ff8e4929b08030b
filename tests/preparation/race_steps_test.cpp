/*
 * Covers the two cleaning steps: Command1 reads 1272-byte raw RA race records into
 * RA20190101NEW.dat, and Command2 reads 555-byte raw SE runner records into SE20190101NEW.dat.
 * Race and Runner build records that share a key and differ only in the field under test, so the
 * record that survives shows which one a step keeps. The tests also check the status count, the
 * shared record count, the empty and missing-folder paths, and that registered handlers reach the
 * same steps.
 */
#include <gtest/gtest.h>

#include "datasetup/preparation/main_window_steps.h"
#include "datasetup/register_windows.h"
#include "platform/files/file_ops.h"
#include "platform/window/headless_windows.h"
#include "records/race_layouts.h"
#include "tests/support/record_fixture.h"
#include "tests/support/temp_drive.h"
#include "tests/support/window_steps.h"

namespace meridax {
namespace {

using testing::FileLength;
using testing::MakeRecord;
using testing::ReadRecords;
using testing::TempDrive;
using testing::WriteRecords;

constexpr std::size_t kRaceLength = 1272;
constexpr std::size_t kRunnerLength = 555;

// Date, meeting number and race number are fixed, so records differ only in category, course,
// meeting day and name.
std::string Race(std::string_view category, std::string_view courseCode,
                 std::string_view meetingDay = "01", std::string_view name = "") {
  namespace ra = records::ra;
  return MakeRecord(kRaceLength, {{ra::RecordSpec, "RA"},
                                  {ra::DataCategory, category},
                                  {ra::RaceYear, "2019"},
                                  {ra::RaceMonthDay, "0105"},
                                  {ra::RacecourseCode, courseCode},
                                  {ra::MeetingNumber, "01"},
                                  {ra::MeetingDay, meetingDay},
                                  {ra::RaceNumber, "11"},
                                  {ra::RaceName, name}});
}

// Date, race and horse number are fixed, so two runners with the same horse id differ only in
// category, course and name.
std::string Runner(std::string_view category, std::string_view courseCode, std::string_view horseId,
                   std::string_view name = "") {
  namespace se = records::se;
  return MakeRecord(kRunnerLength, {{se::RecordSpec, "SE"},
                                    {se::DataCategory, category},
                                    {se::RaceYear, "2019"},
                                    {se::RaceMonthDay, "0105"},
                                    {se::RacecourseCode, courseCode},
                                    {se::RaceNumber, "11"},
                                    {se::HorseNumber, "03"},
                                    {se::HorseId, horseId},
                                    {se::HorseName, name}});
}

TEST(RaceStepsTest, RaceStepKeepsTheFirstOfARunAndShowsTheRawCount) {
  TempDrive drive;
  MainWindowSteps steps;
  RecordingHost host;
  // Same key (the meeting day is not part of it): the sort leaves raw record 2 first.
  const std::vector<std::string> raw = {Race("7", "06", "01", "ONE"), Race("A", "06", "02", "TWO"),
                                        Race("1", "05"), Race("B", "09")};
  // raw[2] has category 1 and is left out of the cleaned file, though it still counts in the
  // status.
  WriteRecords(drive.data() / "RA20190101.dat", raw);
  EXPECT_EQ(testing::Click(kMainWindow, steps, "Command1", host), StepResult::kOk);
  EXPECT_EQ(host.Status(), "RA 終わり  4");
  // The step also stores the raw count, four, as the shared record count.
  EXPECT_EQ(steps.state().recordCount, 4);
  // The output is in key order, with course 06 before course 09.
  EXPECT_EQ(ReadRecords(drive.data() / "RA20190101NEW.dat", kRaceLength),
            (std::vector<std::string>{raw[1], raw[3]}));
}

TEST(RaceStepsTest, RunnerStepKeepsTheLastOfARunIgnoringTheRacecourse) {
  TempDrive drive;
  MainWindowSteps steps;
  RecordingHost host;
  // raw[0] and raw[1] differ only in course and name, so they form one run, and the test expects
  // raw[0] to be the survivor. raw[2] has the lower horse id and sorts first.
  const std::vector<std::string> raw = {Runner("7", "06", "2016104567", "ONE"),
                                        Runner("7", "09", "2016104567", "TWO"),
                                        Runner("7", "06", "2016100001")};
  WriteRecords(drive.data() / "SE20190101.dat", raw);
  EXPECT_EQ(testing::Click(kMainWindow, steps, "Command2", host), StepResult::kOk);
  EXPECT_EQ(host.Status(), "SE 終わり  3");
  EXPECT_EQ(ReadRecords(drive.data() / "SE20190101NEW.dat", kRunnerLength),
            (std::vector<std::string>{raw[2], raw[0]}));
}

TEST(RaceStepsTest, EmptyRawFileGivesAnEmptyCleanedFile) {
  TempDrive drive;
  MainWindowSteps steps;
  RecordingHost host;
  // A stale cleaned file that must be emptied; no raw file exists yet.
  testing::WriteFile(drive.data() / "RA20190101NEW.dat", "stale");
  EXPECT_EQ(testing::Click(kMainWindow, steps, "Command1", host), StepResult::kOk);
  EXPECT_EQ(host.Status(), "RA 終わり  0");
  EXPECT_TRUE(FileExists(drive.data() / "RA20190101.dat"));  // opening created it
  EXPECT_EQ(FileLength(drive.data() / "RA20190101NEW.dat"), 0u);
}

TEST(RaceStepsTest, MissingDataFolderIsReportedAndWritesNothing) {
  // Passing false leaves the data folder uncreated.
  TempDrive drive(false);
  MainWindowSteps steps;
  steps.state().recordCount = 7;
  RecordingHost host;
  EXPECT_EQ(testing::Click(kMainWindow, steps, "Command2", host), StepResult::kFailed);
  EXPECT_EQ(host.Status(), "SE(詳細) エラー: フォルダがありません " + drive.data().string() +
                               " (C:\\MERIDAXPROJECT\\)");
  // A failed step keeps the record count and creates no folder.
  EXPECT_EQ(steps.state().recordCount, 7);
  EXPECT_FALSE(FolderExists(drive.data()));
}

TEST(RaceStepsTest, RegisteredStepsShareOneRecordCount) {
  TempDrive drive;
  WindowRegistry windows;
  RegisterDatasetupWindows(windows);
  WriteRecords(drive.data() / "RA20190101.dat", {Race("7", "06"), Race("7", "05")});
  RecordingHost host;
  HeadlessWindows registry(windows, host);
  ASSERT_TRUE(registry.Known("FormMERIDAXPROJECTSETUP2025ZZ.Command1_Click"));
  ASSERT_TRUE(registry.Known("FormMERIDAXPROJECTSETUP2025ZZ.Command2_Click"));
  // Command16 has no registered handler.
  EXPECT_FALSE(registry.Known("FormMERIDAXPROJECTSETUP2025ZZ.Command16_Click"));
  EXPECT_EQ(registry.Run("FormMERIDAXPROJECTSETUP2025ZZ.Command1_Click"),
            HeadlessWindows::Outcome::kOk);
  EXPECT_EQ(host.Status(), "RA 終わり  2");  // replaced, not appended
  EXPECT_EQ(registry.Run("FormMERIDAXPROJECTSETUP2025ZZ.Command2_Click"),
            HeadlessWindows::Outcome::kOk);
  // There is no raw SE file on this drive, so the runner step reports 0.
  EXPECT_EQ(host.Status(), "SE 終わり  0");
}

}  // namespace
}  // namespace meridax
