/*
 * Checks factor items 24 to 28 and 30 against tables of cases. Each case builds one or more
 * extended run records, puts them in an ExFixture with SetRuns, and compares the code that Code
 * returns for one run number. One fixture serves each table, so every row sets its own runs before
 * it reads a code. Item 30 also reads a horse statistics file written with WriteStats. The last
 * test shows the default on a missing file and abandonment once the folder itself is gone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datasetup/factors/factor_items.h"
#include "platform/files/drive.h"
#include "tests/factors/ex_fixture.h"

namespace meridax {
namespace {

namespace ex = extended_run;
using testing::ExFixture;
using testing::ExRun;
using testing::MakeRecord;
// The shared expected code for a factor that gives up on its input, so rows that must abandon
// compare against it like any other code.
constexpr std::string_view kAbandoned = testing::kAbandoned;

TEST(Factor24And25, CaseTables) {
  struct Case24 {
    std::string_view number, track, code;
  };
  // Read across the rows: tracks "17" and "24" append "1" to the number, even a blank one. On
  // tracks "54" and "25", "07" and "14" stay as they are, while "15", "16" and "-1" all become
  // "14". A blank number on "54", or a blank track, abandons.
  const Case24 cases24[] = {
      {"07", "17", "071"},      {"07", "24", "071"},      {"07", "54", "07"}, {"16", "54", "14"},
      {"14", "25", "14"},       {"15", "25", "14"},       {"-1", "54", "14"}, {"  ", "17", "  1"},
      {"  ", "54", kAbandoned}, {"07", "  ", kAbandoned},
  };
  ExFixture f;
  for (const auto& c : cases24) {
    f.SetRuns({ExRun({{ex::HorseNumber, c.number}, {ex::TrackCode, c.track}})});
    // The message after each check prints the row's inputs, so a failing row can be told apart in
    // a loop over one table.
    EXPECT_EQ(f.Code(Factor24, 1), c.code) << c.number << "/" << c.track;
  }
  struct Case25 {
    std::string_view symbol, month, code;
  };
  // Symbol "00" gives the birth month with "1" appended ("04" to "041"). Any other symbol, blanks
  // included, comes back unchanged.
  const Case25 cases25[] = {{"00", "04", "041"}, {"21", "04", "21"}, {"  ", "04", "  "}};
  for (const auto& c : cases25) {
    f.SetRuns({ExRun({{ex::HorseSymbolCode, c.symbol}, {ex::BirthMonth, c.month}})});
    EXPECT_EQ(f.Code(Factor25, 1), c.code) << c.symbol;
  }
}

// The margin code is fixed at "A12" so that the one row whose code is the margin can be
// recognised. Arrival and abnormality default to a plain, valid run.
std::string BehindRun(std::string_view behind, std::string_view arrival = "05",
                      std::string_view abnormal = "0") {
  return ExRun({{ex::TimeBehindWinner, behind},
                {ex::ArrivalOrder, arrival},
                {ex::MarginCode, "A12"},
                {ex::AbnormalityCode, abnormal}});
}

TEST(Factor26, CaseTable) {
  struct Case {
    std::string_view behind, arrival, code;
  };
  // The rows mark the bands. Zeros, blanks and out-of-range values give "0099". Negative times map
  // to "0001" to "0006". "+000" gives "0007" for a winner but "+A12", the margin, for a second
  // place. "+001" to "+050" add 7 ("+017" to "0024", "+050" to "0057"). Anything above that is
  // "0099", and a non-digit abandons.
  const Case cases[] = {
      {"0000", "01", "0099"}, {"    ", "01", "0099"}, {"+999", "01", "0099"},
      {"-999", "01", "0099"}, {"9999", "01", "0099"}, {"-000", "01", "0001"},
      {"-001", "01", "0002"}, {"-002", "01", "0003"}, {"-003", "01", "0004"},
      {"-004", "01", "0004"}, {"-005", "01", "0005"}, {"-009", "01", "0005"},
      {"-010", "01", "0006"}, {"-012", "01", "0006"}, {"-998", "01", "0006"},
      {"+000", "02", "+A12"}, {"+000", "01", "0007"}, {"+001", "03", "0008"},
      {"+017", "03", "0024"}, {"+029", "03", "0036"}, {"+030", "03", "0037"},
      {"+040", "03", "0047"}, {"+041", "03", "0048"}, {"+050", "03", "0057"},
      {"+051", "03", "0099"}, {"+100", "03", "0099"}, {"+03A", "03", kAbandoned},
  };
  ExFixture f;
  for (const auto& c : cases) {
    // The case's run comes first and a plain run follows, so Code(Factor26, 2) reads the case from
    // the run before.
    f.SetRuns({BehindRun(c.behind, c.arrival), BehindRun("0000")});
    EXPECT_EQ(f.Code(Factor26, 2), c.code) << c.behind;
  }
  // A first run; an abnormal run r - 1 passes the count to run r - 2.
  f.SetRuns({BehindRun("+017")});
  // With only one run there is no earlier run to read, so "+017" is ignored and the code is
  // "0099".
  EXPECT_EQ(f.Code(Factor26, 1), "0099");
  f.SetRuns({BehindRun("+017"), BehindRun("-012", "01", "1"), BehindRun("0000")});
  // Run 1's "+017" reaches run 3 through the abnormal run 2 and gives 17 + 7 = "0024".
  EXPECT_EQ(f.Code(Factor26, 3), "0024");
}

TEST(Factor27And28, CaseTables) {
  struct Case27 {
    std::string_view meeting, day, track, code;
  };
  // Meeting and day are joined ("0310") on tracks "17" and "24", and on "26" only for day "12".
  // Every other valid row gives "0101", and a blank track abandons.
  const Case27 cases27[] = {
      {"03", "10", "17", "0310"}, {"03", "10", "24", "0310"},     {"03", "10", "54", "0101"},
      {"03", "10", "26", "0101"}, {"03", "11", "26", "0101"},     {"03", "12", "26", "0312"},
      {"03", "11", "-1", "0101"}, {"03", "10", "  ", kAbandoned},
  };
  ExFixture f;
  for (const auto& c : cases27) {
    f.SetRuns({ExRun(
        {{ex::MeetingNumber, c.meeting}, {ex::MeetingDay, c.day}, {ex::TrackCode, c.track}})});
    EXPECT_EQ(f.Code(Factor27, 1), c.code) << c.meeting << c.day << "/" << c.track;
  }
  struct Case28 {
    std::string_view entered, track, code;
  };
  // "07" entries come out as "08" on both tracks tried. On tracks "54" and "30", and on a blank
  // track, "16" is held to "14", while "12" and "09" pass through.
  const Case28 cases28[] = {
      {"07", "17", "08"}, {"07", "54", "08"}, {"16", "23", "16"}, {"16", "54", "14"},
      {"12", "23", "12"}, {"12", "54", "12"}, {"09", "54", "09"}, {"16", "29", "16"},
      {"16", "30", "14"}, {"16", "  ", "14"},  // a blank track compares below "00"
  };
  for (const auto& c : cases28) {
    f.SetRuns({ExRun({{ex::RegisteredCount, c.entered}, {ex::TrackCode, c.track}})});
    EXPECT_EQ(f.Code(Factor28, 1), c.code) << c.entered << "/" << c.track;
  }
}

// Jump starts and jump prize default to zero digits, so only rows that pass them exercise the jump
// side of item 30.
std::string HorseStats(std::string_view id, std::string_view flatStarts, std::string_view flatPrize,
                       std::string_view jumpStarts = "000000",
                       std::string_view jumpPrize = "000000000") {
  return MakeRecord(228, {{horse_stat::HorseId, id},
                          {horse_stat::JraStarts, flatStarts},
                          {horse_stat::FlatPrizeTotal, flatPrize},
                          {horse_stat::JumpStarts, jumpStarts},
                          {horse_stat::JumpPrizeTotal, jumpPrize}});
}

TEST(Factor30, CaseTable) {
  struct Case {
    std::string_view horse, track;
    std::int32_t r;
    std::string_view code;
  };
  // For horses ...01 and ...04 the code depends on the run number, so those rows repeat the horse
  // at runs 3, 12 and 25 or at runs 4 and 9.
  const Case cases[] = {
      {"2016100009", "17", 1, "10"},  // not in the file
      {"0000000000", "17", 1, "10"},
      {"2016100001", "17", 3, "5"},  // no starts: "00" becomes "3", then 5
      {"2016100001", "17", 12, "12"},
      {"2016100001", "17", 25, "19"},
      {"2016100002", "17", 1, "30"},  // a ratio of 1000: Int(30) + 100
      {"2016100002", "49", 1, "30"},
      {"2016100002", "51", 1, "50"},  // jumps: 1000000 over 10
      {"2016100003", "17", 1, "53"},  // a ratio of 0.5 wraps to 96, capped
      {"2016100004", "17", 4, "5"},   // no prize: "00", the run number, then 5
      {"2016100004", "17", 9, "9"},
      {"2016100005", "17", 1, "53"},  // 10^7: Int(70) + 100 gives "70"
      {"2016100002", "  ", 1, kAbandoned},
  };
  ExFixture f;
  f.WriteStats("OPTION1N\\KYOSOBA.dat",
               {HorseStats("2016100001", "000000", "000100000"),
                HorseStats("2016100002", "000010", "000010000", "000010", "001000000"),
                HorseStats("2016100003", "000010", "000000005"),
                HorseStats("2016100004", "000010", "000000000"),
                HorseStats("2016100005", "000001", "010000000")});
  for (const auto& c : cases) {
    // Every run up to r is the same record, so only the run number changes between rows for one
    // horse.
    std::vector<std::string> runs(static_cast<std::size_t>(c.r),
                                  ExRun({{ex::HorseId, c.horse}, {ex::TrackCode, c.track}}));
    f.SetRuns(runs);
    EXPECT_EQ(f.Code(Factor30, c.r), c.code) << c.horse << "/" << c.track << "/" << c.r;
  }
}

// An all-zero id and an id with no file on disk both give the default "10". Only when the
// statistics folder itself is gone does the item abandon.
TEST(Factor30, AMissingFileGivesTheDefaultAndAMissingFolderFails) {
  ExFixture f({ExRun({{ex::HorseId, "0000000000"}, {ex::TrackCode, "17"}})});
  EXPECT_EQ(f.Code(Factor30, 1), "10");
  // Reading through Code has not yet put the statistics file on disk.
  EXPECT_FALSE(std::filesystem::exists(DataPath("OPTION1N\\KYOSOBA.dat")));
  f.SetRuns({ExRun({{ex::HorseId, "2016100001"}, {ex::TrackCode, "17"}})});
  EXPECT_EQ(f.Code(Factor30, 1), "10");
  f.outputs.Commit();
  // The file exists only after the fixture's outputs are committed.
  EXPECT_TRUE(std::filesystem::exists(DataPath("OPTION1N\\KYOSOBA.dat")));
  f.stats.Clear();
  std::filesystem::remove_all(DataPath("OPTION1N"));
  // With the loaded statistics cleared and the folder removed, the item abandons instead of giving
  // the default.
  EXPECT_EQ(f.Code(Factor30, 1), kAbandoned);
}

}  // namespace
}  // namespace meridax
