/*
 * Tests the factor item step, which reads each listed horse's EX runs, keeps the runs that pass
 * the date, time, racecourse and track filters, and writes one item record per kept run. Boundary
 * cases run one filter value at a time. Other tests cover race data missing from a run, failed
 * routines, a step that fails, and list ids that cannot name a file. LiteralFactorStep rebuilds
 * the loop run by run through a RecordFile. The generated-world test then checks the step against
 * it with both routine sets. The item record buffer is carried from run to run, horse to horse and
 * kind to kind, so later items can read what earlier records left.
 */
#include <gtest/gtest.h>

#include <random>

#include "datasetup/factors/category_courses.h"
#include "datasetup/factors/category_steps.h"
#include "datasetup/factors/runner_scoring.h"
#include "platform/files/drive.h"
#include "platform/files/file_ops.h"
#include "platform/formats/numbers.h"
#include "platform/formats/record_file.h"
#include "platform/formats/text_file.h"
#include "tests/factors/category_fixtures.h"
#include "tests/support/temp_drive.h"

namespace meridax {
namespace {

namespace ex = extended_run;
namespace fi = factor_item;
using records::View;
using testing::AcceptedTurfRun;
using testing::ReadRecords;
using testing::StandInRoutines;
using testing::WriteRuns;

// The item records the step wrote for a kind, split at the fixed factor item length.
std::vector<std::string> ItemRecords(CourseKind kind) {
  return ReadRecords(DataPath(FactorItemFileName(kind)), kFactorItemLength);
}

struct FilterCase {
  const char* name;
  CourseKind kind;
  records::FieldRef field;
  const char* text;
  bool accepted;
};

constexpr records::FieldRef kRaceDate = records::Span(ex::RaceYear, ex::RaceMonthDay);

// Each case writes an accepted run and then the run under test, so the count of records written is
// 2 when the case is accepted and 1 when it is rejected.
TEST(FactorItemStep, FiltersAtTheirBoundaries) {
  // Gives a track code inside each kind's accepted range: 10 for turf, 24 for dirt and 52
  // otherwise. A case's own field then overrides it when that field is TrackCode.
  const auto track = [](CourseKind kind) {
    return kind == CourseKind::kTurf ? "10" : kind == CourseKind::kDirt ? "24" : "52";
  };
  const FilterCase cases[] = {
      {"December 2014", CourseKind::kTurf, kRaceDate, "20141231", false},
      {"January 2015", CourseKind::kTurf, kRaceDate, "20150101", true},
      {"5.9 s behind", CourseKind::kTurf, ex::TimeBehindWinner, "+059", true},
      {"6.0 s behind", CourseKind::kTurf, ex::TimeBehindWinner, "+060", false},
      {"winner 1.2 s ahead", CourseKind::kTurf, ex::TimeBehindWinner, "-012", true},
      {"no time behind", CourseKind::kTurf, ex::TimeBehindWinner, "    ", true},
      {"dirt 6.9 s", CourseKind::kDirt, ex::TimeBehindWinner, "+069", true},
      {"dirt 7.0 s", CourseKind::kDirt, ex::TimeBehindWinner, "+070", false},
      {"jump 9.9 s", CourseKind::kJump, ex::TimeBehindWinner, "+099", true},
      {"jump 10.0 s", CourseKind::kJump, ex::TimeBehindWinner, "+100", false},
      {"racecourse 10", CourseKind::kTurf, ex::RacecourseCode, "10", true},
      {"racecourse 11", CourseKind::kTurf, ex::RacecourseCode, "11", false},
      {"racecourse 00", CourseKind::kTurf, ex::RacecourseCode, "00", false},
      {"turf 22", CourseKind::kTurf, ex::TrackCode, "22", true},
      {"track 23 on turf", CourseKind::kTurf, ex::TrackCode, "23", false},
      {"dirt 29", CourseKind::kDirt, ex::TrackCode, "29", true},
      {"jump 59", CourseKind::kJump, ex::TrackCode, "59", true},
      {"jump 60", CourseKind::kJump, ex::TrackCode, "60", false},
      {"track no number", CourseKind::kTurf, ex::TrackCode, "1A", false},
      {"no race time", CourseKind::kTurf, ex::FinishTime, "0000", false},
      {"Soha fails", CourseKind::kTurf, ex::FinishTime, "    ", false},
      {"year no number", CourseKind::kTurf, ex::RaceYear, "20X5", false},
  };
  CategorySteps window;  // one window: only the count of records written is looked at
  for (const FilterCase& c : cases) {
    // A fresh drive per case keeps one case's files out of the next, while the window is reused.
    testing::TempDrive drive;
    std::string run = AcceptedTurfRun({{ex::TrackCode, track(c.kind)}, {c.field, c.text}});
    // The run under test follows one that is accepted, so nothing of it can carry over.
    const std::string first = AcceptedTurfRun({{ex::TrackCode, track(c.kind)}});
    WriteRuns("2016100001", {first, run});
    testing::WriteIdList(DataPath(HorseListFileName(c.kind, "201901")), {"2016100001"});
    RecordingHost host;
    ASSERT_EQ(testing::RunFactorStep(window, host, c.kind, StandInRoutines()), StepResult::kOk)
        << c.name;
    EXPECT_EQ(ItemRecords(c.kind).size(), c.accepted ? 2u : 1u) << c.name;
    EXPECT_EQ(host.Status(), CourseOf(c.kind).factorEndText);
  }
}

TEST(FactorItemStep, ARunWhoseRaceWasNotFoundIsRejected) {
  testing::TempDrive drive;
  // The race fields are blank: no distance, no track code; the runner's own fields remain.
  const std::string lost = AcceptedTurfRun({{ex::Distance, "    "}, {ex::TrackCode, "  "}});
  WriteRuns("2016100001", {AcceptedTurfRun(), lost});
  testing::WriteIdList(DataPath("SIBA201901N.dat"), {"2016100001"});
  CategorySteps window;
  RecordingHost host;
  testing::RunFactorStep(window, host, CourseKind::kTurf, StandInRoutines());
  EXPECT_EQ(ItemRecords(CourseKind::kTurf).size(), 1u);
}

TEST(FactorItemStep, AFailedRoutineLeavesItsFieldBlankAndTheRecordCarriesItsLastItemsOver) {
  testing::TempDrive drive;
  // The window's own id list, loaded by Form_Load, differs from the step's SIBA list. The last
  // three checks show the step does not replace the loaded ids.
  testing::WriteIdList(DataPath("KETTONUM20190101.dat"), {"2016100007"});
  WriteRuns("2016100001", {AcceptedTurfRun({{ex::HorseNumber, "01"}}),
                           AcceptedTurfRun({{ex::HorseNumber, "99"}, {ex::Distance, "    "}})});
  WriteRuns("2016100002", {AcceptedTurfRun({{ex::HorseNumber, "02"}})});
  testing::WriteIdList(DataPath("SIBA201901N.dat"), {"2016100001", "2016100002"});
  CategorySteps window;
  RecordingHost host;
  window.Form_Load(host);
  ASSERT_EQ(testing::RunFactorStep(window, host, CourseKind::kTurf, StandInRoutines()),
            StepResult::kOk);
  EXPECT_EQ(host.Status(), "芝終わり");

  const auto records = ItemRecords(CourseKind::kTurf);
  ASSERT_EQ(records.size(), 3u);
  // Reads item k of written record r. Records 0 and 1 come from horse 2016100001, record 2 from
  // 2016100002.
  const auto item = [&](std::size_t r, int k) { return View(records[r], fi::Item(k)); };
  EXPECT_EQ(View(records[0], fi::PaceFigure), "31600  ");
  EXPECT_EQ(item(0, 5), "5:011");  // cut to five bytes
  EXPECT_EQ(View(records[1], fi::PaceFigure), "       ");
  EXPECT_EQ(item(1, 5), "     ");
  EXPECT_EQ(item(2, 5), "5:011");
  // Item 29 sees item 30 as the previous record left it; a new window's record is blanks.
  EXPECT_EQ(item(0, 29), "p     ");
  EXPECT_EQ(item(1, 29), "ph01  ");
  EXPECT_EQ(item(2, 29), "ph99  ");
  EXPECT_EQ(item(2, 30), "h02 ");
  // Every record ends with CR LF at byte 197, whatever the routines wrote.
  for (const auto& r : records) EXPECT_EQ(r.substr(197), "\r\n");
  // The window's current record is the last one written, which is what the next step's item 29
  // would see.
  EXPECT_EQ(window.state().CurrentItemRecord, records[2]);
  EXPECT_EQ(window.state().ItemRecordCount, 3);
  // The list read is the step's own: the window keeps the ids it loaded.
  EXPECT_EQ(window.state().HorseListCount, 2);
  EXPECT_EQ(window.state().HorseIdCount, 1);
  EXPECT_EQ(window.state().HorseIdTable[1], "2016100007");
}

TEST(FactorItemStep, AStepThatFailsLeavesTheEarlierItemFile) {
  testing::TempDrive drive;
  testing::WriteFile(DataPath(FactorItemFileName(CourseKind::kDirt)), "old");
  // With the EX folder removed, the dirt step fails before writing. The earlier item file must
  // keep its "old" bytes.
  std::filesystem::remove(drive.data() / "UMAGOTOEXSETUP");
  CategorySteps window;
  RecordingHost host;
  EXPECT_EQ(testing::Press(window, "Command3", host), StepResult::kFailed);
  EXPECT_EQ(host.Status().rfind("ダ因子設定 エラー: ", 0), 0u) << host.Status();
  // On failure the status text is mirrored into text1.
  EXPECT_EQ(window.text1, host.Status());
  EXPECT_EQ(testing::ReadFile(DataPath(FactorItemFileName(CourseKind::kDirt))), "old");
}

TEST(FactorItemStep, ListedIdsThatNameNoFileAreSkippedAndCountedOnce) {
  for (const char* button : {"Command2", "Command3", "Command4"}) {
    testing::TempDrive drive;
    CategorySteps window;
    // Command2, Command3 and Command4 start the turf, dirt and jump steps.
    const CourseKind kind = button == std::string_view("Command2")   ? CourseKind::kTurf
                            : button == std::string_view("Command3") ? CourseKind::kDirt
                                                                     : CourseKind::kJump;
    // 2016100001 has no runs: nothing reaches a routine.
    testing::WriteIdList(DataPath(HorseListFileName(kind, "201901")),
                         {"../x", "2016100001", "a\x01b", "../x"});
    RecordingHost host;
    ASSERT_EQ(testing::Press(window, button, host), StepResult::kOk) << host.Status();
    EXPECT_EQ(host.Status(), std::string(CourseOf(kind).factorEndText) +
                                 " (ファイル名にできないID 2件を飛ばしました)");
    EXPECT_EQ(window.state().HorseListCount, 4);
    // The valid id's EX file exists afterwards even though it has no runs.
    EXPECT_TRUE(FileExists(DataPath("UMAGOTOEXSETUP\\2016100001EX.dat")));
    // Neither a data-folder nor a root-level xEX.dat exists, so "../x" never reached the file
    // system.
    EXPECT_FALSE(std::filesystem::exists(drive.data() / "xEX.dat"));
    EXPECT_FALSE(std::filesystem::exists(drive.root() / "xEX.dat"));
  }
}

// The step's loop as the procedure states it, record by record through a random-access
// file, with the sound rules: a filter that cannot be evaluated rejects, a failed routine
// leaves a blank field.
std::vector<std::string> LiteralFactorStep(CourseKind kind, std::span<const LiveRoutine> routines,
                                           std::string& buffer) {
  // The statistics cache, tables and scoring are fresh for each call. Only buffer persists between
  // calls.
  std::vector<std::string> out;
  StatisticsCache stats;
  const CategoryTables tables{};
  RunnerScoring scoring(&tables);
  ItemReader list(DataPath(HorseListFileName(kind, "201901")));
  while (!list.AtEnd()) {
    const std::string id = list.Next();
    RunFile runs(*ExtendedRunFilePath(id));
    // The same EX file is opened twice: through RunFile for the routines, and as fixed-length
    // records read by number.
    RecordFile file(*ExtendedRunFilePath(id), kExtendedRunLength);
    ItemContext c;
    c.runs = &runs;
    c.CurrentItemRecord = &buffer;
    c.stats = &stats;
    c.tables = &tables;
    c.scoring = &scoring;
    c.CurrentRunCount = static_cast<std::int32_t>(file.Count());
    // Run numbers start at 1 and reach the file's count. A file with no records runs no routines.
    for (c.CurrentRunNumber = 1; c.CurrentRunNumber <= c.CurrentRunCount; ++c.CurrentRunNumber) {
      const std::string run = file.Read(c.CurrentRunNumber);
      c.CurrentRun = run;
      bool pass1 = false;
      try {
        // The first filter uses the third routine's code. If that routine abandons, pass1 stays
        // false and the run is rejected.
        const std::string soha = routines[2].routine(c);
        const auto yyyymm = ToInt32(run.substr(11, 4) + run.substr(15, 2));
        // The year-month is built from bytes 11–14 and 15–16. For "20141231" that gives 201412,
        // which is below 201501 and rejected. A year such as "20X5" gives no number and is
        // rejected as well.
        pass1 = soha != "0000000" && yyyymm && *yyyymm >= 201501;
      } catch (const ItemAbandoned&) {
      }
      if (!pass1) continue;
      const int limit = kind == CourseKind::kTurf ? 60 : kind == CourseKind::kDirt ? 70 : 100;
      // The three bytes at 741 are read with Val and must stay below the kind's limit: 60 for
      // turf, 70 for dirt, 100 otherwise.
      if (Val(run.substr(741, 3)) >= limit) continue;
      const std::string rc = run.substr(19, 2);
      bool pass3 = false;
      // The two bytes at 19 must equal one of "01" to "10", so "05" passes while "00", "11" and
      // blanks fail.
      for (int r = 1; r <= 10; ++r) pass3 = pass3 || rc == FixedDigits(r, 2);
      if (!pass3) continue;
      const auto t = ToInt16(run.substr(775, 2));
      const int kindNumber = static_cast<int>(kind);
      const int low = kindNumber == 1 ? 0 : kindNumber == 2 ? 23 : 51;
      const int high = kindNumber == 1 ? 22 : kindNumber == 2 ? 29 : 59;
      if (!t || *t < low || *t > high) continue;
      // Every routine runs on every kept run. An abandoned one writes an empty code, which leaves
      // its field blank, while the rest of buffer keeps what the previous record held.
      for (std::size_t i = 0; i < routines.size(); ++i) {
        std::string code;
        try {
          code = routines[i].routine(c);
        } catch (const ItemAbandoned&) {
        }
        records::Put(buffer, StoredField(routines, i), code);
      }
      // Bytes 197 and 198 are forced to CR LF after the fields are stored, so a routine's code
      // cannot displace the line end.
      buffer.replace(197, 2, "\r\n");
      out.push_back(buffer);
    }
  }
  return out;
}

TEST(FactorItemStep, MatchesTheLiteralLoopOnAGeneratedWorld) {
  testing::TempDrive drive;
  // A fixed seed makes the generated world the same on every run.
  std::mt19937 random(20190101);
  const auto pick = [&](std::initializer_list<const char*> values) {
    std::uniform_int_distribution<std::size_t> d(0, values.size() - 1);
    // Repeated values in a pick list make that value more likely: "2019" is drawn three times in
    // six.
    return std::string(values.begin()[d(random)]);
  };
  std::vector<std::string> ids;
  for (int h = 1; h <= 150; ++h) {
    // Ids run from 2016000001 to 2016000150.
    const std::string id = "2016" + FixedDigits(h, 6);
    ids.push_back(id);
    std::vector<std::string> runs;
    const int count = std::uniform_int_distribution<int>(0, 12)(random);
    for (int j = 0; j < count; ++j) {
      runs.push_back(testing::ExRun(
          {{ex::RaceYear, pick({"2014", "2015", "2019", "2019", "2019", "    "})},
           {ex::RaceMonthDay, pick({"0101", "1231", "0615"})},
           {ex::RacecourseCode, pick({"01", "05", "10", "05", "05", "11", "00", "  "})},
           {ex::HorseId, id},
           {ex::HorseNumber, pick({"01", "02", "99"})},
           {ex::FinishTime, pick({"1345", "1345", "2010", "2010", "0000", "    "})},
           {ex::Last3FurlongTime, pick({"345", "000", "   "})},
           {ex::TimeBehindWinner, pick({"+059", "+060", "+069", "+070", "+099", "-012", "    "})},
           {ex::Distance, pick({"1600", "    ", "3000"})},
           {ex::TrackCode,
            pick({"10", "10", "22", "23", "24", "29", "51", "52", "59", "60", "  ", "1A"})}}));
    }
    // Horses 17, 34, …, 136 get no run file: eight of the 150.
    if (h % 17 != 0) WriteRuns(id, runs);  // some horses have no run file at all
  }
  for (const CourseKind kind : kCourseKinds) {
    // Every kind lists all 150 ids, including those without files.
    testing::WriteIdList(DataPath(HorseListFileName(kind, "201901")), ids);
  }
  // The stand-ins make every filter and field visible; the live routines run the same
  // loop over what the item steps really compute.
  for (const auto routines : {StandInRoutines(), LiveRoutines()}) {
    CategorySteps window;
    RecordingHost host;
    std::string literalBuffer = BlankFactorItemRecord();
    for (const CourseKind kind : kCourseKinds) {
      ASSERT_EQ(testing::RunFactorStep(window, host, kind, routines), StepResult::kOk)
          << host.Status();
      const auto expected = LiteralFactorStep(kind, routines, literalBuffer);
      // More than ten records are required so that the equality below does not pass on a nearly
      // empty output.
      EXPECT_GT(expected.size(), 10u) << static_cast<int>(kind);
      EXPECT_EQ(ItemRecords(kind), expected) << static_cast<int>(kind);
    }
  }
}

}  // namespace
}  // namespace meridax
