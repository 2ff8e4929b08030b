/*
 * Tests the helpers that factor variants share. These cover scans over a jockey's ride file,
 * opening that file, rate scaling with half-to-even rounding, band codes, per-day changes, an
 * early pace code, sire distance lists, digit codes and breeder/owner rates. Most tests are tables
 * that list each input next to its expected number, code or thrown ItemAbandoned. The ride tests
 * work on a temporary drive, and the rate lookup on files written through ExFixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datasetup/factorvariants/variant_scans.h"
#include "platform/files/drive.h"
#include "platform/files/file_ops.h"
#include "records/race_layouts.h"
#include "tests/factorvariants/variant_cases.h"

namespace meridax {
namespace {

namespace ex = extended_run;
namespace se = records::se;
using testing::ExFixture;
using testing::ExRun;
using testing::MakeRecord;
using namespace variants;

// The jockey code names the file, which is the one JockeyRides opens for that code.
void WriteRides(std::string_view jockey, const std::vector<std::string>& rides) {
  testing::WriteRecords(DataPath("KISHUGOTOSETUP\\" + std::string(jockey) + ".dat"), rides);
}

// A verdict that counts every ride, so that only the start, direction and limit decide a case.
RideVerdict CountAll(std::string_view) {
  return RideVerdict::kCount;
}

TEST(TallyRides, DirectionFilterAndStops) {
  testing::TempDrive drive;
  // 600 rides: every third a winner, every second of data category "7".
  std::vector<std::string> rides;
  // With i from 1 to 600, a multiple of 3 gets arrival "01" (200 of them), and an even i gets
  // category "7" (300 of them).
  for (int i = 1; i <= 600; ++i) {
    rides.push_back(
        testing::JockeyRide("20150101", i % 3 == 0 ? "01" : "05", i % 2 == 0 ? "7" : "A"));
  }
  WriteRides("01234", rides);
  const JockeyRides file("01234");
  ASSERT_EQ(file.Count(), 600);
  const auto category7 = [](std::string_view ride) {
    return records::View(ride, se::DataCategory) == "7" ? RideVerdict::kCount : RideVerdict::kSkip;
  };
  struct Case {
    RideScan scan;
    std::int64_t rides, top2;
  };
  // Each scan gives a start ride, whether to walk backwards, a limit (0 for none) and a verdict.
  // For example, from 600 backwards with limit 100, counting even rides gives 600, 598 down to
  // 400, which is 101 rides. The multiples of 6 among them, 402 to 600, are the 34 placed.
  const Case cases[] = {
      {{1, false, 500, CountAll}, 501, 167},   // the ride past the limit still counts
      {{1, false, 0, CountAll}, 600, 200},     // no limit
      {{600, true, 100, category7}, 101, 34},  // rides 600 down to 400, the even ones
      {{600, true, 0, category7}, 300, 100},   // every even ride
      {{0, true, 0, CountAll}, 0, 0},          // from none: nothing
      {{3, true, 0, CountAll}, 3, 1},          // rides 3, 2, 1
      {{598, false, 0, CountAll}, 3, 1},       // rides 598 to 600
      {{10, true, 0, [](std::string_view) { return RideVerdict::kStop; }}, 0, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const RideTally t = TallyRides(file, cases[i].scan);
    EXPECT_EQ(t.rides, cases[i].rides) << "case " << i;
    EXPECT_EQ(t.top2, cases[i].top2) << "case " << i;
  }
}

// Only a probe runs the variants, and a probe only looks: a missing file is made by no one.
TEST(JockeyRides, AMissingFileReadsEmptyAndStaysMissingAndAnUnsafeCodeAbandons) {
  testing::TempDrive drive;
  {
    // The scope ends before the existence check, so neither opening nor closing a missing file
    // creates it.
    const JockeyRides none("05555");
    EXPECT_EQ(none.Count(), 0);
  }
  EXPECT_FALSE(FileExists(DataPath("KISHUGOTOSETUP\\05555.dat")));
  // A code that carries path parts abandons.
  EXPECT_THROW(JockeyRides("0\\..\\"), ItemAbandoned);
  std::filesystem::remove_all(drive.data() / "KISHUGOTOSETUP");
  // Without the folder even a missing file abandons, unlike the empty read that the folder allowed
  // above.
  EXPECT_THROW(JockeyRides("05555"), ItemAbandoned);
}

TEST(ScaledRate, HalvesToEvenAndCapped) {
  struct Case {
    std::int64_t placed, runs;
    int scale, cap;
    std::int64_t rate;
  };
  // The rate is placed times scale over runs, rounded half to even, then capped. So 1/4 x 10 = 2.5
  // gives 2, 3/20 x 10 = 1.5 gives 2, 7/8 x 100 = 87.5 gives 88, and 3/4 x 10 = 7.5 is capped to
  // 5. Zero runs give 0.
  const Case cases[] = {
      {0, 0, 10, 5, 0},     {1, 4, 10, 5, 2},     {3, 4, 10, 5, 5},  {1, 20, 10, 9, 0},
      {3, 20, 10, 9, 2},    {5, 20, 10, 9, 2},    {1, 8, 25, 20, 3}, {9, 10, 25, 20, 20},
      {1, 40, 100, 100, 2}, {7, 8, 100, 100, 88},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaledRate(c.placed, c.runs, c.scale, c.cap), c.rate)
        << c.placed << "/" << c.runs << " x" << c.scale;
  }
}

TEST(ChangeBandCode, LowKeptAndHighBands) {
  const ChangeBand weightCarried{"45", "46", "46"};
  const ChangeBand bodyWeight{"46", "47", "46"};
  const ChangeBand bodyWeightStrict{"46", "47", "47"};
  struct Case {
    std::int64_t k;
    std::string_view carried, body, strict;
  };
  // k + 50 is compared as text, so string order, not size, picks the band. -10 gives "40", 410
  // gives "460", and 950 gives "1000", which sorts below "45".
  const Case cases[] = {
      {-50, "52", "52", "52"},  // "0" sorts below "00"
      {-10, "46", "47", "47"},  // "40"
      {-5, "46", "47", "47"},   // "45"
      {-4, "46", "47", "47"},   // "46"
      {-3, "47", "47", "47"},  {1, "51", "51", "51"},
      {2, "52", "52", "52"},   {410, "460", "460", "52"},  // "460" lies above "46" and below "47"
      {-60, "52", "52", "52"},                             // "-10" sorts below "00"
      {950, "46", "47", "47"},                             // "1000" sorts below "45"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChangeBandCode(c.k, weightCarried), c.carried) << c.k;
    EXPECT_EQ(ChangeBandCode(c.k, bodyWeight), c.body) << c.k;
    EXPECT_EQ(ChangeBandCode(c.k, bodyWeightStrict), c.strict) << c.k;
  }
}

TEST(ChangePerDay, WeightsDaysAndTheSameDay) {
  const auto run = [](std::string_view date, std::string_view weight) {
    return ExRun({{ex::RaceYear, date.substr(0, 4)},
                  {ex::RaceMonthDay, date.substr(4, 4)},
                  {ex::BodyWeight, weight}});
  };
  // Both specs read body weight with a scale of 3. They differ in the two flags, which decide
  // whether a blank or same-day pair yields nothing or abandons.
  const DailyChange fails{ex::BodyWeight, 3, false, true};
  const DailyChange none{ex::BodyWeight, 3, true, false};
  // The older weight minus the later one, scaled: 3 x 10 / 14 = 2.14, kept as 2.
  EXPECT_EQ(ChangePerDay(run("20150101", "480"), run("20150115", "470"), fails), 2);  // 30/14
  // The reverse change, -2.14, comes out as -3, so the value rounds down rather than toward zero.
  EXPECT_EQ(ChangePerDay(run("20150101", "470"), run("20150115", "480"), fails), -3);
  EXPECT_EQ(ChangePerDay(run("20150101", "000"), run("20150115", "480"), fails), std::nullopt);
  EXPECT_EQ(ChangePerDay(run("20150101", "   "), run("20150115", "480"), fails), std::nullopt);
  // The same blank weight abandons under the other spec instead of giving no value.
  EXPECT_THROW(ChangePerDay(run("20150101", "   "), run("20150115", "480"), none), ItemAbandoned);
  EXPECT_THROW(ChangePerDay(run("20150101", "480"), run("20150101", "470"), fails), ItemAbandoned);
  EXPECT_EQ(ChangePerDay(run("20150101", "480"), run("20150101", "470"), none), std::nullopt);
  // A blank month and day cannot be dated, and that abandons.
  EXPECT_THROW(ChangePerDay(run("2015    ", "480"), run("20150101", "470"), none), ItemAbandoned);
  // A later run dated before the older one wraps through the four digits.
  EXPECT_EQ(ChangePerDay(run("20150115", "480"), run("20150101", "470"), fails), 0);
}

TEST(EarlyPaceCode, LeaderTimesAndLastFurlong) {
  const auto run = [](std::string_view distance, std::vector<std::string_view> times) {
    std::string r = ExRun({{ex::Distance, distance}});
    // All 25 leader-time slots are filled, with "000" after the given times. The all-"120" row
    // therefore has no zero slot, which the table marks as having no last furlong.
    for (std::size_t k = 0; k < 25; ++k) {
      records::Put(r, ex::FurlongLeaderTimes.At(static_cast<int>(k) + 1),
                   k < times.size() ? times[k] : "000");
    }
    return r;
  };
  struct Case {
    std::string r;
    std::string_view code;
  };
  const Case cases[] = {
      {run("1200", {"120", "110", "115"}), "1096"},                     // 115 x 100 / 120
      {run("1150", {"120", "110", "130"}), "1088"},                     // F = Round(147.5) = 148
      {run("1300", {"120", "111", "130"}), "1074"},                     // F = Round(175.5) = 176
      {run("1200", {"100", "110", "100"}), "1000"},                     // 1100 is plain
      {run("1200", {"000", "110", "115"}), "1000"},                     // F = 0
      {run("1200", std::vector<std::string_view>(25, "120")), "1000"},  // no last furlong
      {run("1200", {"120", "110", "327"}), "1272"},                     // 1272.5, halves to even
      {run("1200", {"120", "110", "328"}), std::string_view("abandoned")},  // 32800 > 16 bits
      {run("1200", {"   ", "110", "115"}), std::string_view("abandoned")},
  };
  for (const Case& c : cases) {
    std::string code;
    try {
      // An abandoned item becomes the text "abandoned", so throwing and returning rows share one
      // table.
      code = EarlyPaceCode(c.r);
    } catch (const ItemAbandoned&) {
      code = "abandoned";
    }
    EXPECT_EQ(code, c.code) << records::View(c.r, ex::FurlongLeaderTimes.At(3));
  }
}

TEST(SireDistanceLimit, FirstListHoldingTheWholeNumber) {
  constexpr std::string_view a[] = {"11201417", "11201498"};
  constexpr std::string_view b[] = {"11201498", "1120149800"};
  // The lists are searched in order. An empty list never matches, and a number found in no list
  // gets the default passed in, 1600 here.
  const SireList lists[] = {{1100, {}}, {1200, a}, {2000, b}};
  EXPECT_EQ(SireDistanceLimit("11201498", lists, 1600), 1200);  // the earlier list wins
  EXPECT_EQ(SireDistanceLimit("1120149800", lists, 1600), 2000);
  // Trailing blanks make the number differ from "11201417", so no list holds it.
  EXPECT_EQ(SireDistanceLimit("11201417  ", lists, 1600), 1600);  // compared whole
  EXPECT_EQ(SireDistanceLimit("", lists, 1600), 1600);
}

TEST(DigitsAndCodes, DigitClassFlatCodeAndOddsDigit) {
  // "0" and "1" give class "1", "2" and "3" give "2", and everything else, blank and empty
  // included, gives "3".
  const std::pair<std::string_view, std::string_view> classes[] = {
      {"0", "1"}, {"1", "1"}, {"2", "2"}, {"3", "2"},
      {"4", "3"}, {"9", "3"}, {" ", "3"}, {"", "3"}};
  for (const auto& [digit, cls] : classes) EXPECT_EQ(DigitClass(digit), cls) << digit;
  EXPECT_EQ(FlatDigitsCode("17", "4", "2"), "042");
  EXPECT_EQ(FlatDigitsCode("22", "4", "2"), "023");
  EXPECT_EQ(FlatDigitsCode("49", "0", "5"), "051");
  // Track "51" gives no flat code at all.
  EXPECT_EQ(FlatDigitsCode("51", "4", "2"), std::nullopt);
  const std::pair<std::string_view, std::string_view> odds[] = {
      {"9999", "1"}, {"0500", "2"}, {"0334", "2"}, {"0333", "2"}, {"0250", "3"}, {"0100", "4"},
      {"0050", "5"}, {"0035", "6"}, {"0020", "7"}, {"0019", "8"}, {"0001", "8"}};
  for (const auto& [text, digit] : odds) EXPECT_EQ(OddsDigit(text), digit) << text;
  // Odds text with blanks abandons instead of mapping to a digit.
  EXPECT_THROW(OddsDigit("  00"), ItemAbandoned);
}

TEST(BreederOwnerRate, WholeKeyAndItsDigit) {
  ExFixture f;
  f.WriteStats("BANUSISEISEI.dat",
               {MakeRecord(35, {{breeder_owner_stat::BreederOwnerCode, "123456"},
                                {breeder_owner_stat::Top3Rate, "005000"}}),
                MakeRecord(35, {{breeder_owner_stat::BreederOwnerCode, "234567"},
                                {breeder_owner_stat::Top3Rate, "012000"}})});
  // The context for run 1 carries the statistics the fixture wrote.
  ItemContext& c = f.At(1);
  // Rate text "005000" reads as 5.
  EXPECT_EQ(BreederOwnerRate(c, kOwnerStats, "123456"), 5);
  EXPECT_EQ(RateDigit(BreederOwnerRate(c, kOwnerStats, "123456")), "5");
  EXPECT_EQ(RateDigit(BreederOwnerRate(c, kOwnerStats, "234567")), "8");
  // An eight-digit key matches neither six-digit record, so the rate digit is "0".
  EXPECT_EQ(RateDigit(BreederOwnerRate(c, kOwnerStats, "12345678")), "0");  // wider than the key
  // A rate of -1 maps to the same digit, "8", as the second record.
  EXPECT_EQ(RateDigit(-1), "8");
}

}  // namespace
}  // namespace meridax
