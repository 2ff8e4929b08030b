/*
 * Checks the jockey step (Command12) and the trainer, breeder and owner step (Command14). Each
 * turns a raw record file into a NEW file holding one record per code, the newest by created date,
 * in descending codes. Each then writes a quoted code list and a statistics file from that cleaned
 * file. Records are built with Rec from a Kind and read back with Codes. The tests cover raw
 * order, dropped data categories, stale outputs, empty and missing input, and a process ended
 * during the step's commit.
 */
#include <gtest/gtest.h>

#include "datasetup/common/people_stat_records.h"
#include "datasetup/preparation/main_window_steps.h"
#include "platform/commit/staged_files.h"
#include "platform/files/file_ops.h"
#include "records/layouts.h"
#include "tests/support/ended_commit.h"
#include "tests/support/record_fixture.h"
#include "tests/support/temp_drive.h"
#include "tests/support/window_steps.h"

namespace meridax {
namespace {

using testing::FileLength;
using testing::MakeRecord;
using testing::ReadFile;
using testing::ReadRecords;
using testing::TempDrive;
using testing::WriteRecords;

// A person record kind: its length, its code and a name field that tests tag records in.
struct Kind {
  // Fixed record length, used both to build records and to split a file back into them.
  std::size_t length;
  records::FieldRef code;
  records::FieldRef name;
};
// Each kind's name field carries a tag, so a test can tell which of several records of one code
// survived.
constexpr Kind kJockey{4161, records::ks::JockeyCode, records::ks::JockeyName};
constexpr Kind kTrainer{3850, records::ch::TrainerCode, records::ch::TrainerName};
constexpr Kind kBreeder{545, records::br::BreederCode, records::br::BreederName};
constexpr Kind kOwner{477, records::bn::OwnerCode, records::bn::OwnerName};

// Created dates are YYYYMMDD text; the tests expect the later one to win, so "20190401" beats
// "20190301". The tag defaults to empty.
std::string Rec(const Kind& kind, std::string_view category, std::string_view code,
                std::string_view created, std::string_view tag = "") {
  return MakeRecord(kind.length, {{records::header::DataCategory, category},
                                  {records::header::CreatedDate, created},
                                  {kind.code, code},
                                  {kind.name, tag}});
}

// The codes of the records of a file, in order.
std::vector<std::string> Codes(const std::filesystem::path& path, std::size_t length,
                               records::FieldRef code) {
  // Statistics files are read with their own length (121 or 35) and code field, hence this
  // three-argument form.
  std::vector<std::string> codes;
  for (const auto& r : ReadRecords(path, length)) codes.emplace_back(records::View(r, code));
  return codes;
}
std::vector<std::string> Codes(const std::filesystem::path& path, const Kind& kind) {
  return Codes(path, kind.length, kind.code);
}

// Four records of code 00100 come in categories 1 and 2. Whatever order they arrive in, only the
// one created 20190401 is kept, and the status and recordCount both report 1.
TEST(JockeyStepTest, KeepsTheNewestRecordOfACodeWhateverTheRawOrder) {
  const std::string a = Rec(kJockey, "1", "00100", "20190101", "A");
  const std::string b = Rec(kJockey, "1", "00100", "20190301", "B");
  const std::string c = Rec(kJockey, "2", "00100", "20190201", "C");
  const std::string newest = Rec(kJockey, "2", "00100", "20190401", "NEWEST");
  const std::vector<std::vector<std::string>> orders = {
      {a, b, c, newest}, {newest, c, b, a}, {b, newest, a, c}, {c, a, newest, b}};
  // Each order gets a fresh drive, so no output of the previous pass is read.
  for (const auto& raw : orders) {
    TempDrive drive;
    WriteRecords(drive.data() / "KS20190101.dat", raw);
    MainWindowSteps steps;
    RecordingHost host;
    EXPECT_EQ(testing::Click(kMainWindow, steps, "Command12", host), StepResult::kOk);
    EXPECT_EQ(ReadRecords(drive.data() / "KS20190101NEW.dat", kJockey.length),
              std::vector<std::string>{newest});
    EXPECT_EQ(host.Status(), "KS(騎手） 終わり  1");
    EXPECT_EQ(steps.state().recordCount, 1);
  }
}

// The newest 00100 record has data category 0, which the step drops. The older category-1 record
// does not stand in for it, so 00100 is absent from the cleaned file, the list and KISHUSEISEI,
// and only 00200 remains.
TEST(JockeyStepTest, ACodeWhoseNewestRecordIsDroppedIsLeftOutEverywhere) {
  TempDrive drive;
  WriteRecords(drive.data() / "KS20190101.dat",
               {Rec(kJockey, "1", "00100", "20190101"), Rec(kJockey, "0", "00100", "20190301"),
                Rec(kJockey, "1", "00200", "20190101")});
  MainWindowSteps steps;
  RecordingHost host;
  testing::Click(kMainWindow, steps, "Command12", host);
  EXPECT_EQ(Codes(drive.data() / "KS20190101NEW.dat", kJockey), std::vector<std::string>{"00200"});
  EXPECT_EQ(ReadFile(drive.data() / "KISHUNUM20190101.dat"), "\"00200\"\r\n");
  EXPECT_EQ(Codes(drive.data() / "KISHUSEISEI.dat", 121, person_stat::PersonCode),
            std::vector<std::string>{"00200"});
}

TEST(JockeyStepTest, ListAndStatisticsFollowTheCleanedFileInDescendingCodes) {
  TempDrive drive;
  std::vector<std::string> raw;
  std::vector<std::string> expected;
  for (int i = 0; i < 240; ++i) {
    // 7919 shares no factor with 240, so i*7919 % 240 runs through 0 to 239 once each in scrambled
    // order. That gives 240 distinct codes from 10000 to 10239; ten older duplicates make 250 raw
    // records.
    const std::string code = std::to_string(10000 + (i * 7919) % 240);
    raw.push_back(Rec(kJockey, "1", code, "20190601"));
    if (i < 10) raw.push_back(Rec(kJockey, "1", code, "20180101"));  // older duplicates
    expected.push_back(code);
  }
  // Sorting through reverse iterators leaves the codes descending, the order all three outputs
  // must share.
  std::sort(expected.rbegin(), expected.rend());
  WriteRecords(drive.data() / "KS20190101.dat", raw);
  MainWindowSteps steps;
  RecordingHost host;
  testing::Click(kMainWindow, steps, "Command12", host);
  EXPECT_EQ(raw.size(), 250u);
  EXPECT_EQ(host.Status(), "KS(騎手） 終わり  240");
  EXPECT_EQ(Codes(drive.data() / "KS20190101NEW.dat", kJockey), expected);
  EXPECT_EQ(Codes(drive.data() / "KISHUSEISEI.dat", 121, person_stat::PersonCode), expected);
  std::string list;
  // The list holds each code in quotes on its own CRLF line.
  for (const auto& code : expected) list += "\"" + code + "\"\r\n";
  EXPECT_EQ(ReadFile(drive.data() / "KISHUNUM20190101.dat"), list);
  // Each statistics record is the one its cleaned jockey gives.
  const auto cleaned = ReadRecords(drive.data() / "KS20190101NEW.dat", kJockey.length);
  const auto stats = ReadRecords(drive.data() / "KISHUSEISEI.dat", 121);
  ASSERT_EQ(stats.size(), cleaned.size());
  // Statistics record k is compared with the one BuildPersonStatRecord makes from cleaned record
  // k, so both files line up record for record.
  for (std::size_t k = 0; k < stats.size(); ++k) {
    EXPECT_EQ(stats[k], BuildPersonStatRecord(cleaned[k], kJockeyStatSources));
  }
}

TEST(JockeyStepTest, EmptyInputLeavesNoStatisticsFile) {
  TempDrive drive;
  // Stale outputs from an earlier run; no raw KS file is written.
  testing::WriteFile(drive.data() / "KISHUSEISEI.dat", std::string(121, 'x'));
  testing::WriteFile(drive.data() / "KISHUNUM20190101.dat", "\"99999\"\r\n");
  MainWindowSteps steps;
  steps.state().recordCount = 5;
  RecordingHost host;
  // With nothing read, the count drops from 5 to 0 and the raw file exists afterward. The cleaned
  // file and the list are emptied, while the stale statistics file is removed rather than emptied.
  EXPECT_EQ(testing::Click(kMainWindow, steps, "Command12", host), StepResult::kOk);
  EXPECT_EQ(host.Status(), "KS(騎手） 終わり  0");
  EXPECT_EQ(steps.state().recordCount, 0);
  EXPECT_TRUE(FileExists(drive.data() / "KS20190101.dat"));
  EXPECT_EQ(FileLength(drive.data() / "KS20190101NEW.dat"), 0u);
  EXPECT_EQ(FileLength(drive.data() / "KISHUNUM20190101.dat"), 0u);
  EXPECT_FALSE(FileExists(drive.data() / "KISHUSEISEI.dat"));
}

// The statistics file goes in the step's commit: ended at any of its operations, the step
// leaves its files all as the next start completes them, never the statistics file behind.
TEST(JockeyStepTest, TheStatisticsFileGoesInTheSameCommitAsTheOtherFiles) {
  // at picks the kReplace operation, counted from 0, during which the process is ended.
  for (const std::size_t at : {0u, 1u, 2u}) {
    SCOPED_TRACE(at);
    TempDrive drive;
    testing::WriteFile(drive.data() / "KISHUSEISEI.dat", std::string(121, 'x'));
    testing::WriteFile(drive.data() / "KISHUNUM20190101.dat", "\"99999\"\r\n");
    ASSERT_TRUE(testing::EndProcessDuringCommit(
        [] {
          MainWindowSteps steps;
          RecordingHost host;
          testing::Click(kMainWindow, steps, "Command12", host);
        },
        StagedFiles::Operation::kReplace, at));
    // Completing the interrupted commit plays the next start. The files must then match an
    // uninterrupted empty run, with KISHUSEISEI gone too.
    CompleteInterruptedCommits();
    EXPECT_EQ(FileLength(drive.data() / "KS20190101NEW.dat"), 0u);
    EXPECT_EQ(FileLength(drive.data() / "KISHUNUM20190101.dat"), 0u);
    EXPECT_FALSE(FileExists(drive.data() / "KISHUSEISEI.dat"));
  }
}

TEST(TrainerBreederOwnerStepTest, EachKindKeepsTheNewestRecordOfItsCode) {
  TempDrive drive;
  // Trainer 02000's newest record has category 9 and is dropped, taking the code with it. Two
  // trainers remain: 01000 with its NEW record, then 00500.
  WriteRecords(
      drive.data() / "CH20190101.dat",
      {Rec(kTrainer, "1", "01000", "20190101", "OLD"),
       Rec(kTrainer, "2", "01000", "20190201", "NEW"), Rec(kTrainer, "1", "02000", "20190101"),
       Rec(kTrainer, "9", "02000", "20190202"), Rec(kTrainer, "1", "00500", "20190101")});
  // Two breeder codes agreeing in their first six bytes are one breeder: the newest record
  // of the greater code. Breeders and owners keep every data category.
  WriteRecords(drive.data() / "BR20190101.dat",
               {Rec(kBreeder, "1", "12345601", "20190501", "LOWER"),
                Rec(kBreeder, "1", "12345699", "20190101", "GREATER"),
                Rec(kBreeder, "9", "12345699", "20190102", "GREATER-NEW"),
                Rec(kBreeder, "0", "00000001", "20190101")});
  // Owner 000002 keeps its record created 20190102, and 000009 is kept in category 3.
  WriteRecords(drive.data() / "BN20190101.dat",
               {Rec(kOwner, "1", "000002", "20190101"), Rec(kOwner, "3", "000009", "20190101"),
                Rec(kOwner, "1", "000002", "20190102", "NEW")});
  MainWindowSteps steps;
  RecordingHost host;
  EXPECT_EQ(testing::Click(kMainWindow, steps, "Command14", host), StepResult::kOk);
  // The status count and recordCount follow the owner file: 2 owners here. The next test shows 1
  // where no trainer exists at all.
  EXPECT_EQ(host.Status(), "CH(調教師） 終わり  2");
  EXPECT_EQ(steps.state().recordCount, 2);

  const auto trainers = ReadRecords(drive.data() / "CH20190101NEW.dat", kTrainer.length);
  ASSERT_EQ(trainers.size(), 2u);
  EXPECT_EQ(records::View(trainers[0], records::ch::TrainerCode), "01000");
  EXPECT_EQ(records::View(trainers[0], records::ch::TrainerName).substr(0, 3), "NEW");
  EXPECT_EQ(records::View(trainers[1], records::ch::TrainerCode), "00500");
  EXPECT_EQ(Codes(drive.data() / "CHOKYOSEISEI.dat", 121, person_stat::PersonCode),
            (std::vector<std::string>{"01000", "00500"}));

  // 12345699 is the greater code, so its newest record, in category 9, wins over the later-created
  // 12345601. The category-0 breeder 00000001 stays.
  const auto breeders = ReadRecords(drive.data() / "BR20190101NEW.dat", kBreeder.length);
  ASSERT_EQ(breeders.size(), 2u);
  EXPECT_EQ(records::View(breeders[0], records::br::BreederName).substr(0, 11), "GREATER-NEW");
  EXPECT_EQ(records::View(breeders[1], records::br::BreederCode), "00000001");
  // Breeder statistics carry only the first six code bytes: "123456" and "000000".
  EXPECT_EQ(Codes(drive.data() / "BREEDERSEISEI.dat", 35, breeder_owner_stat::BreederOwnerCode),
            (std::vector<std::string>{"123456", "000000"}));

  // Owners come out in descending codes: 000009, then 000002.
  const auto owners = ReadRecords(drive.data() / "BN20190101NEW.dat", kOwner.length);
  ASSERT_EQ(owners.size(), 2u);
  EXPECT_EQ(records::View(owners[0], records::bn::OwnerCode), "000009");
  EXPECT_EQ(records::View(owners[1], records::bn::OwnerName).substr(0, 3), "NEW");
  const auto ownerStats = ReadRecords(drive.data() / "BANUSISEISEI.dat", 35);
  ASSERT_EQ(ownerStats.size(), 2u);
  // Owner statistics are built from the cleaned owner record by BuildBreederOwnerStatRecord.
  EXPECT_EQ(ownerStats[1], BuildBreederOwnerStatRecord(owners[1], kOwnerStatSources));
}

// The earlier NEW files hold more records than this run writes, so the step must cut them to the
// new length. Each statistics file ends at one 35-byte record.
TEST(TrainerBreederOwnerStepTest, CleanedFilesHoldOnlyThisRunsRecords) {
  TempDrive drive;
  // An earlier, larger run's files: nothing of them may survive past the new end.
  WriteRecords(drive.data() / "BR20190101NEW.dat", {Rec(kBreeder, "1", "90000000", "20180101"),
                                                    Rec(kBreeder, "1", "80000000", "20180101"),
                                                    Rec(kBreeder, "1", "70000000", "20180101")});
  WriteRecords(drive.data() / "BN20190101NEW.dat",
               {Rec(kOwner, "1", "900000", "20180101"), Rec(kOwner, "1", "800000", "20180101")});
  WriteRecords(drive.data() / "BR20190101.dat", {Rec(kBreeder, "1", "00000001", "20190101")});
  WriteRecords(drive.data() / "BN20190101.dat", {Rec(kOwner, "1", "000001", "20190101")});
  MainWindowSteps steps;
  RecordingHost host;
  testing::Click(kMainWindow, steps, "Command14", host);
  EXPECT_EQ(host.Status(), "CH(調教師） 終わり  1");
  EXPECT_EQ(Codes(drive.data() / "BR20190101NEW.dat", kBreeder),
            std::vector<std::string>{"00000001"});
  EXPECT_EQ(FileLength(drive.data() / "BREEDERSEISEI.dat"), 35u);
  EXPECT_EQ(Codes(drive.data() / "BN20190101NEW.dat", kOwner), std::vector<std::string>{"000001"});
  EXPECT_EQ(FileLength(drive.data() / "BANUSISEISEI.dat"), 35u);
}

// With no raw files, all five listed outputs exist empty, yet the trainer statistics file is
// removed instead of emptied.
TEST(TrainerBreederOwnerStepTest, EmptyInputsAndWhichFilesThenExist) {
  TempDrive drive;
  testing::WriteFile(drive.data() / "CHOKYOSEISEI.dat", std::string(121, 'x'));
  testing::WriteFile(drive.data() / "BREEDERSEISEI.dat", std::string(35, 'x'));
  MainWindowSteps steps;
  steps.state().recordCount = 9;
  RecordingHost host;
  EXPECT_EQ(testing::Click(kMainWindow, steps, "Command14", host), StepResult::kOk);
  EXPECT_EQ(host.Status(), "CH(調教師） 終わり  0");
  EXPECT_EQ(steps.state().recordCount, 0);
  for (const char* name : {"CH20190101NEW.dat", "BR20190101NEW.dat", "BN20190101NEW.dat",
                           "BREEDERSEISEI.dat", "BANUSISEISEI.dat"}) {
    EXPECT_TRUE(FileExists(drive.data() / name)) << name;
    EXPECT_EQ(FileLength(drive.data() / name), 0u) << name;
  }
  EXPECT_FALSE(FileExists(drive.data() / "CHOKYOSEISEI.dat"));
}

// TempDrive(false) leaves the data folder absent, as the last check confirms. Both steps fail,
// with a status that starts with the button caption rather than the success text. The count of 7
// stays, and the folder is not created.
TEST(TrainerBreederOwnerStepTest, MissingDataFolderIsReportedAndChangesNothing) {
  for (const bool jockeys : {true, false}) {
    TempDrive drive(false);
    MainWindowSteps steps;
    steps.state().recordCount = 7;
    RecordingHost host;
    EXPECT_EQ(jockeys ? testing::Click(kMainWindow, steps, "Command12", host)
                      : testing::Click(kMainWindow, steps, "Command14", host),
              StepResult::kFailed);
    EXPECT_EQ(host.Status(), std::string(jockeys ? "KS(騎手）" : "CH/BR/BN") +
                                 " エラー: フォルダがありません " + drive.data().string() +
                                 " (C:\\MERIDAXPROJECT\\)");
    EXPECT_EQ(steps.state().recordCount, 7);
    EXPECT_FALSE(FolderExists(drive.data()));
  }
}

}  // namespace
}  // namespace meridax
