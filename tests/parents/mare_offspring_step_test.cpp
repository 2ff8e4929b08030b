/*
 * Tests the main window's Command11 step, which fills one record file per listed dam under HAHAHAN
 * from the cleaned offspring file. Each test builds a Window on a temporary drive and sometimes
 * runs Command4 or Command5 first to produce the cleaned file and dam list. It then clicks
 * Command11 through the recording host and checks the status text, state and per-dam files. The
 * last test runs LiteralMareFiles on the same inputs in a second drive and demands identical
 * HAHAHAN folders.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "datasetup/preparation/main_window_steps.h"
#include "platform/files/file_ops.h"
#include "platform/formats/numbers.h"
#include "platform/formats/record_file.h"
#include "platform/formats/text_file.h"
#include "records/horse_layouts.h"
#include "tests/parents/literal_steps.h"
#include "tests/parents/parent_fixtures.h"
#include "tests/support/record_fixture.h"
#include "tests/support/temp_drive.h"
#include "tests/support/window_steps.h"

namespace meridax {
namespace {

namespace fs = std::filesystem;
namespace sk = records::sk;
using testing::FileLength;
using testing::kOffspringLength;
using testing::LiteralMareFiles;
using testing::ReadFile;
using testing::ReadRecords;
using testing::Sk;
using testing::TempDrive;
using testing::WriteFile;
using testing::WriteRecords;

// Ten spaces: a dam number that is present but blank, which still gets its own file.
const std::string kBlank(10, ' ');

struct Window {
  TempDrive drive;
  MainWindowSteps steps;
  RecordingHost host;
  fs::path data() const { return drive.data(); }
  // Reads a dam's file back as fixed-length offspring records, in stored order.
  std::vector<std::string> MareFile(std::string_view dam) const {
    return ReadRecords(data() / "HAHAHAN" / (std::string(dam) + ".dat"), kOffspringLength);
  }
};

TEST(MareOffspringStepTest, EachListedDamGetsHerFoalsInHorseIdOrder) {
  Window w;
  // Raw order is not birth order; D3 stands only in a record the cleaning drops.
  const std::string foal2016 = Sk({"2016100002", "S000000001", "D000000001"});
  const std::string foal2012 = Sk({"2012100009", "S000000002", "D000000001"});
  const std::string foal2014 = Sk({"2014100001", "S000000001", "D000000001"});
  const std::string blankDam = Sk({"2015100005", "S000000001", kBlank});
  const std::string other = Sk({"2013100003", "S000000003", "D000000002"});
  const std::string dropped = Sk({"2011100004", "S000000003", "D000000003", "0"});
  WriteRecords(w.data() / "SK20190101.dat",
               {foal2016, foal2012, other, blankDam, foal2014, dropped});
  // Command4 cleans the raw file into SK20190101NEW.dat, sorted by horse id, and writes the dam
  // list that Command11 reads.
  ASSERT_EQ(testing::Click(kMainWindow, w.steps, "Command4", w.host), StepResult::kOk);
  WriteFile(w.data() / "HAHAHAN" / "D000000009.dat", "an earlier dam's file");
  // Set so that Command11 can be shown to leave the record count alone.
  w.steps.state().recordCount = 77;
  const int pumpsBefore = w.host.eventPumps();

  ASSERT_EQ(testing::Click(kMainWindow, w.steps, "Command11", w.host), StepResult::kOk);
  // The count in the status is the number of cleaned records, 5 of the 6 raw ones.
  EXPECT_EQ(w.host.Status(), "SK/HN 終わり  5");
  EXPECT_EQ(w.steps.state().recordCount, 77);
  // Once per cleaned record, not while the files are emptied.
  EXPECT_EQ(w.host.eventPumps() - pumpsBefore, 5);
  // The foals arrive in horse id order because the cleaned file is sorted by id, not kept in raw
  // order.
  EXPECT_EQ(w.MareFile("D000000001"), (std::vector<std::string>{foal2012, foal2014, foal2016}));
  EXPECT_EQ(w.MareFile("D000000002"), (std::vector<std::string>{other}));
  EXPECT_EQ(w.MareFile(kBlank), (std::vector<std::string>{blankDam}));
  // D3 is listed although its only record was dropped, so its file is emptied and stays at zero
  // bytes; D9 is not listed and is left untouched.
  EXPECT_TRUE(FileExists(w.data() / "HAHAHAN" / "D000000003.dat"));
  EXPECT_EQ(FileLength(w.data() / "HAHAHAN" / "D000000003.dat"), 0u);
  EXPECT_EQ(ReadFile(w.data() / "HAHAHAN" / "D000000009.dat"), "an earlier dam's file");
}

TEST(MareOffspringStepTest, ListDecidesWhichFilesAreWritten) {
  Window w;
  const std::string a = Sk({"2014100001", "S000000001", "D000000001"});
  const std::string b = Sk({"2015100002", "S000000001", "D000000002"});
  WriteRecords(w.data() / "SK20190101NEW.dat", {a, b});
  // D1 twice, D2 not at all: D1's file is as with one entry, D2's foal goes nowhere.
  WriteFile(w.data() / "HAHAHANNUM20190101.dat", "\"D000000001\"\r\n\"D000000001\"\r\n");
  ASSERT_EQ(testing::Click(kMainWindow, w.steps, "Command11", w.host), StepResult::kOk);
  // Storing a a second time finds its own horse id with an equal date and overwrites record 1, so
  // the file holds one record.
  EXPECT_EQ(w.MareFile("D000000001"), (std::vector<std::string>{a}));
  EXPECT_FALSE(FileExists(w.data() / "HAHAHAN" / "D000000002.dat"));
}

TEST(MareOffspringStepTest, AfterTheSireStepWithFewerRecordsNoStaleFoalReachesAMare) {
  Window w;
  const std::string a = Sk({"2014100001", "S000000001", "D000000001"});
  const std::string b = Sk({"2015100002", "S000000001", "D000000001"});
  const std::string c = Sk({"2016100003", "S000000001", "D000000001"});
  WriteRecords(w.data() / "SK20190101.dat", {a, b, c});
  // The second sire step must rebuild the cleaned file whole from the single record c; leftovers a
  // and b at records 2 and 3 would reach D1's file.
  ASSERT_EQ(testing::Click(kMainWindow, w.steps, "Command5", w.host), StepResult::kOk);
  WriteRecords(w.data() / "SK20190101.dat", {c});
  ASSERT_EQ(testing::Click(kMainWindow, w.steps, "Command5", w.host), StepResult::kOk);
  // Command11 runs on the dam list that the sire step also wrote.
  ASSERT_EQ(testing::Click(kMainWindow, w.steps, "Command11", w.host), StepResult::kOk);
  EXPECT_EQ(w.host.Status(), "SK/HN 終わり  1");
  EXPECT_EQ(w.MareFile("D000000001"), (std::vector<std::string>{c}));
}

TEST(MareOffspringStepTest, MissingInputsAndFolder) {
  {
    Window w;  // no list, no cleaned file: nothing is written, the count is 0
    ASSERT_EQ(testing::Click(kMainWindow, w.steps, "Command11", w.host), StepResult::kOk);
    EXPECT_EQ(w.host.Status(), "SK/HN 終わり  0");
    EXPECT_TRUE(fs::is_empty(w.data() / "HAHAHAN"));
  }
  {
    Window w;
    WriteFile(w.data() / "HAHAHANNUM20190101.dat", "\"D000000001\"\r\n");
    // Only the target folder is removed. The step fails, and the status must begin with the
    // missing-folder error, checked as a prefix by rfind at position 0.
    fs::remove_all(w.data() / "HAHAHAN");
    EXPECT_EQ(testing::Click(kMainWindow, w.steps, "Command11", w.host), StepResult::kFailed);
    EXPECT_EQ(w.host.Status().rfind("SK/HN エラー: フォルダがありません ", 0), 0u)
        << w.host.Status();
  }
}

TEST(MareOffspringStepTest, SameFilesAsTheLiteralProcedureOnARandomWorld) {
  std::mt19937 random(7);
  for (int world = 0; world < 4; ++world) {
    SCOPED_TRACE(world);
    // A cleaned file with repeated foals and dates, some not whole numbers, in the order
    // of the raw world, and a list with repeats and gaps: the upsert's every branch.
    std::vector<std::string> cleaned = testing::RandomWorld(random, 400, 50, 10).offspring;
    for (std::string& rec : cleaned) {
      // About one record in 15 gets a date that does not parse as a whole number, which takes the
      // replace branch.
      if (random() % 15 == 0) records::Put(rec, sk::CreatedDate, "2019 1 A");
    }
    std::vector<std::string> dams;
    for (const std::string& rec : cleaned) {
      dams.emplace_back(records::View(rec, sk::PedigreeBreedingNumbers.At(2)));
    }
    std::sort(dams.begin(), dams.end());
    dams.erase(std::unique(dams.begin(), dams.end()), dams.end());
    std::string list;
    for (const std::string& dam : dams) {
      // One dam in ten is left out of the list, and one in ten is listed twice.
      const unsigned r = random() % 10;
      if (r == 0) continue;
      list += "\"" + dam + "\"\r\n";
      if (r == 1) list += "\"" + dam + "\"\r\n";
    }
    TempDrive literal;
    WriteRecords(literal.data() / "SK20190101NEW.dat", cleaned);
    WriteFile(literal.data() / "HAHAHANNUM20190101.dat", list);
    // The reference procedure and the step run on identical inputs in separate drives.
    LiteralMareFiles(literal.data());
    Window w;
    WriteRecords(w.data() / "SK20190101NEW.dat", cleaned);
    WriteFile(w.data() / "HAHAHANNUM20190101.dat", list);
    ASSERT_EQ(testing::Click(kMainWindow, w.steps, "Command11", w.host), StepResult::kOk);

    std::map<std::string, std::string> expected;
    std::map<std::string, std::string> actual;
    for (const auto& e : fs::directory_iterator(literal.data() / "HAHAHAN")) {
      expected[e.path().filename().string()] = ReadFile(e.path());
    }
    for (const auto& e : fs::directory_iterator(w.data() / "HAHAHAN")) {
      actual[e.path().filename().string()] = ReadFile(e.path());
    }
    // Requiring more than ten files keeps two empty folders from passing as equal.
    EXPECT_GT(expected.size(), 10u);
    EXPECT_EQ(actual, expected);
  }
}

}  // namespace
}  // namespace meridax
