/*
 * Table tests for factor items 6 to 13, each driven through ExFixture. SetRuns replaces the
 * fixture's runs, WriteStats writes a statistics file under the data drive, and Code(item, r)
 * returns the code the item gives for run r, or kAbandoned when it abandons. Items 7, 8 and 13
 * look their key up in a statistics file and take the first matching record. They fall back to a
 * default when the key is missing or unknown, and the last test checks that a missing key reads no
 * file at all.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datasetup/factors/factor_items.h"
#include "tests/factors/ex_fixture.h"

namespace meridax {
namespace {

namespace ex = extended_run;
using testing::ExFixture;
using testing::ExRun;
using testing::MakeRecord;
constexpr std::string_view kAbandoned = testing::kAbandoned;

// Tracks 23 and 24 replace the symbol's second character with "0" and drop the third, while 25 and
// 10 keep the symbol. A blank symbol gives a blank code, but a set symbol with an unreadable track
// abandons.
TEST(Factor06, CaseTable) {
  struct Case {
    std::string_view symbol;
    std::string_view track;
    std::string_view code;
  };
  const Case cases[] = {
      {"N2 ", "23", "N0"},       {"N2A", "24", "N0"},       {"N2 ", "25", "N2"},
      {"N2 ", "10", "N2"},       {"A01", "23", "A0"},       {"   ", "17", "  "},
      {"N2 ", "  ", kAbandoned}, {"A01", "X1", kAbandoned},
  };
  ExFixture f;
  for (const auto& c : cases) {
    f.SetRuns({ExRun({{ex::RaceConditionSymbol, c.symbol}, {ex::TrackCode, c.track}})});
    EXPECT_EQ(f.Code(Factor06, 1), c.code) << c.symbol << "/" << c.track;
  }
}

// Builds a 121-byte person statistics record holding only the code and the turf, dirt and jump
// top-three rates.
std::string JockeyStat(std::string_view code, std::string_view turf, std::string_view dirt,
                       std::string_view jump) {
  return MakeRecord(121, {{person_stat::PersonCode, code},
                          {person_stat::TotalTurfTop3Rate, turf},
                          {person_stat::TotalDirtTop3Rate, dirt},
                          {person_stat::JumpTop3Rate, jump}});
}

// Tracks 17 to 22 read the turf rate, 23 to 29 the dirt rate and any other track the jump rate.
// The code is "1" followed by the rate's 4000-steps, kept between 1 and 9: 003999 and 004000 both
// give "11", 020000 gives "15" and 040000 (10 steps) gives "19".
TEST(Factor07, CaseTable) {
  ExFixture f;
  f.WriteStats("KISHUSEISEI.dat", {JockeyStat("01111", "003999", "008000", "036000"),
                                   JockeyStat("02222", "040000", "000000", "000000"),
                                   JockeyStat("03333", "000000", "000000", "000000"),
                                   JockeyStat("04444", "004000", "000000", "000000"),
                                   JockeyStat("05555", "020000", "000000", "000000"),
                                   // a later record of a jockey never counts
                                   JockeyStat("01111", "099999", "099999", "099999")});
  struct Case {
    std::string_view jockey;
    std::string_view track;
    std::string_view code;
  };
  // An unknown jockey with a blank track still gives "11", but a missing code with a blank track
  // abandons, as does a found jockey.
  const Case cases[] = {
      {"01111", "17", "11"},       {"01111", "22", "11"},       {"01111", "23", "12"},
      {"01111", "29", "12"},       {"01111", "30", "19"},       {"01111", "52", "19"},
      {"01111", "-1", "19"},       {"02222", "17", "19"},       {"03333", "17", "11"},
      {"04444", "17", "11"},       {"05555", "17", "15"},       {"09999", "17", "11"},
      {"09999", "  ", "11"},       {"00000", "17", "11"},       {"     ", "17", "11"},
      {"00000", "  ", kAbandoned}, {"     ", "AB", kAbandoned}, {"01111", "  ", kAbandoned},
  };
  for (const auto& c : cases) {
    f.SetRuns({ExRun({{ex::JockeyCode, c.jockey}, {ex::TrackCode, c.track}})});
    EXPECT_EQ(f.Code(Factor07, 1), c.code) << c.jockey << "/" << c.track;
  }
}

// Run 1 finds the jockey and then abandons on its blank track. Run 2 with the same jockey must
// still get its code from the same file.
TEST(Factor07, AFailureAfterAMatchLeavesLaterLookUpsWorking) {
  ExFixture f({ExRun({{ex::JockeyCode, "05555"}, {ex::TrackCode, "  "}}),
               ExRun({{ex::JockeyCode, "05555"}, {ex::TrackCode, "17"}})});
  f.WriteStats("KISHUSEISEI.dat", {JockeyStat("05555", "020000", "000000", "000000")});
  EXPECT_EQ(f.Code(Factor07, 1), kAbandoned);
  EXPECT_EQ(f.Code(Factor07, 2), "15");
}

std::string HorseStat(std::string_view id, std::string_view overall, std::string_view jump) {
  return MakeRecord(228, {{horse_stat::HorseId, id},
                          {horse_stat::OverallTop3Rate, overall},
                          {horse_stat::LineTop3Rates.At(7), jump}});
}

TEST(Factor08, CaseTable) {
  ExFixture f;
  f.WriteStats(
      "OPTION1N\\KYOSOBA.dat",
      {HorseStat("2016100001", "000000", "100000"), HorseStat("2016100002", "100000", "000000"),
       HorseStat("2016100003", "050000", "004000"), HorseStat("2016100001", "099999", "099999")});
  struct Case {
    std::string_view horse;
    std::string_view track;
    std::string_view code;
  };
  const Case cases[] = {
      {"2016100001", "17", "0"},        {"2016100001", "49", "0"},
      {"2016100001", "50", "25"},       {"2016100001", "51", "25"},
      {"2016100002", "17", "25"},       {"2016100003", "49", "12"},
      {"2016100003", "51", "1"},        {"2016109999", "17", "10"},
      {"2016109999", "  ", "10"},       {"0000000000", "17", "10"},
      {"          ", "17", "10"},       {"0000000000", "  ", kAbandoned},
      {"          ", "X ", kAbandoned}, {"2016100001", "AB", kAbandoned},
  };
  for (const auto& c : cases) {
    f.SetRuns({ExRun({{ex::HorseId, c.horse}, {ex::TrackCode, c.track}})});
    EXPECT_EQ(f.Code(Factor08, 1), c.code) << c.horse << "/" << c.track;
  }
}

// The code is r − 1 kept between 1 and 50 in three digits: run 1 and run 2 both give 001, and run
// 120 gives 050.
TEST(Factor09, CaseTable) {
  struct Case {
    std::int32_t r;
    std::string_view code;
  };
  const Case cases[] = {{1, "001"},  {2, "001"},  {3, "002"},  {10, "009"},
                        {50, "049"}, {51, "050"}, {120, "050"}};
  ExFixture f({ExRun({})});
  for (const auto& c : cases) EXPECT_EQ(f.Code(Factor09, c.r), c.code) << c.r;
}

TEST(Factor10, CaseTable) {
  struct Case {
    std::string_view weight;
    std::string_view body;
    std::string_view sex;
    std::string_view code;
  };
  // For sex 2 the code is 200 higher (102 becomes 302, 096 becomes 296). A zero weight carried
  // gives 100 like a missing body weight.
  const Case cases[] = {
      // 55 kg on 480 kg: 102.8 rounds to 103, then the even 102.
      {"550", "480", "1", "102"},
      {"550", "480", "3", "102"},
      {"550", "480", "2", "302"},
      // No body weight: 100 for every sex, a female's 300 back to 100.
      {"550", "   ", "1", "100"},
      {"550", "   ", "2", "100"},
      {"550", "   ", " ", "100"},
      {"000", "480", "2", "100"},
      {"550", "300", "1", "114"},
      {"550", "300", "2", "314"},
      {"480", "600", "1", "096"},
      {"480", "600", "2", "296"},
      {"570", "470", "1", "108"},
  };
  ExFixture f;
  for (const auto& c : cases) {
    f.SetRuns(
        {ExRun({{ex::WeightCarried, c.weight}, {ex::BodyWeight, c.body}, {ex::SexCode, c.sex}})});
    EXPECT_EQ(f.Code(Factor10, 1), c.code) << c.weight << "/" << c.body << "/" << c.sex;
  }
}

TEST(Factor11, CaseTable) {
  struct Case {
    std::string_view body;
    std::string_view code;
  };
  // A missing, zero or light body weight up to 415 gives 50, and from 560 the code stays at 70.
  const Case cases[] = {{"   ", "50"}, {"000", "50"}, {"415", "50"}, {"416", "52"},
                        {"424", "53"}, {"560", "70"}, {"567", "70"}, {"600", "70"}};
  ExFixture f;
  for (const auto& c : cases) {
    f.SetRuns({ExRun({{ex::BodyWeight, c.body}})});
    EXPECT_EQ(f.Code(Factor11, 1), c.code) << c.body;
  }
}

TEST(Factor12, CaseTable) {
  struct Case {
    std::string_view birth;  // yyyymmdd
    std::string_view race;   // yyyymmdd
    std::string_view track;
    std::string_view sex;
    std::string_view code;
  };
  // Sex 3 or blank gives 334 in every flat case here and 341 off the flat, whatever the age.
  const Case cases[] = {
      // 1000 days: 33 months on the flat.
      {"20160101", "20180927", "17", "1", "133"},
      {"20160101", "20180927", "17", "2", "233"},
      {"20160101", "20180927", "17", "3", "334"},
      {"20160101", "20180927", "17", " ", "334"},
      {"20160229", "20181125", "29", "1", "133"},
      // Off the flat the least age is 40 months: 35 months gives 40.
      {"20160101", "20181116", "54", "1", "140"},
      {"20160101", "20181116", "54", "2", "241"},
      {"20160101", "20181116", "54", "3", "341"},
      {"20160101", "20180927", "30", "1", "140"},
      // 100 months is 90, then 59; 43 stays 43; 10 months is 27 on the flat.
      {"20160101", "20240319", "17", "1", "159"},
      {"20160101", "20190714", "17", "1", "143"},
      {"20160101", "20161027", "17", "1", "127"},
      {"20160101", "20161027", "17", "3", "334"},
      // Only the last four digits of a day count past 9999 are kept.
      {"19900101", "20171205", "17", "1", "127"},
      {"2016  01", "20180927", "17", "1", kAbandoned},
      {"20160101", "2018    ", "17", "1", kAbandoned},
      {"20160101", "20190229", "17", "1", kAbandoned},
      {"20160101", "20180927", "  ", "1", kAbandoned},
  };
  ExFixture f;
  for (const auto& c : cases) {
    // The race date is split into the run's year and month-day fields, the way RunDay reads them.
    f.SetRuns({ExRun({{ex::BirthDate, c.birth},
                      {ex::RaceYear, c.race.substr(0, 4)},
                      {ex::RaceMonthDay, c.race.substr(4)},
                      {ex::TrackCode, c.track},
                      {ex::SexCode, c.sex}})});
    EXPECT_EQ(f.Code(Factor12, 1), c.code) << c.birth << "/" << c.race << "/" << c.track;
  }
}

// Builds a 402-byte parent statistics record with only the breeding number and the offspring flat
// earnings total.
std::string SireStat(std::string_view sire, std::string_view sum) {
  return MakeRecord(402, {{parent_stat::ParentBreedingNumber, sire},
                          {parent_stat::OffspringFlatEarningsTotal, sum}});
}

// The codes follow FloorTenLog10 of the earnings sum, unpadded: 1 gives "0", 999 gives "29" and
// 1000 gives "30". A zero sum, an unknown sire and a missing sire give "00", and the negative sum
// abandons. The later record for sire 1100000002 is never read.
TEST(Factor13, CaseTable) {
  ExFixture f;
  f.WriteStats("OPTION1N\\STALLION.dat",
               {SireStat("1100000001", "000000000"), SireStat("1100000002", "000000001"),
                SireStat("1100000003", "000000010"), SireStat("1100000004", "000001000"),
                SireStat("1100000005", "000000999"), SireStat("1100000006", "-00000010"),
                SireStat("1100000002", "000001000")});
  struct Case {
    std::string_view sire;
    std::string_view track;
    std::string_view code;
  };
  const Case cases[] = {
      {"1100000001", "17", "00"},       {"1100000002", "17", "0"},
      {"1100000003", "54", "10"},       {"1100000004", "23", "30"},
      {"1100000005", "17", "29"},       {"1199999999", "17", "00"},
      {"1199999999", "  ", "00"},       {"0000000000", "  ", "00"},
      {"          ", "17", "00"},       {"1100000003", "  ", kAbandoned},
      {"1100000006", "17", kAbandoned},
  };
  for (const auto& c : cases) {
    f.SetRuns(
        {ExRun({{ex::AncestorBlocks_BreedingNumber.In(1), c.sire}, {ex::TrackCode, c.track}})});
    EXPECT_EQ(f.Code(Factor13, 1), c.code) << c.sire << "/" << c.track;
  }
}

// Run 1 has only missing keys, so its codes come back as defaults with no statistics file created.
// Run 2's real look-ups create all three files, which stay empty after the commit.
TEST(StatisticsItems, AMissingFileIsCreatedOnlyByARealLookUp) {
  ExFixture f({ExRun({{ex::JockeyCode, "00000"},
                      {ex::HorseId, "0000000000"},
                      {ex::AncestorBlocks_BreedingNumber.In(1), "          "},
                      {ex::TrackCode, "17"}}),
               ExRun({{ex::JockeyCode, "01111"},
                      {ex::HorseId, "2016100001"},
                      {ex::AncestorBlocks_BreedingNumber.In(1), "1100000001"},
                      {ex::TrackCode, "17"}})});
  const auto data = f.drive.data();
  const std::filesystem::path files[] = {data / "KISHUSEISEI.dat", data / "OPTION1N/KYOSOBA.dat",
                                         data / "OPTION1N/STALLION.dat"};
  EXPECT_EQ(f.Code(Factor07, 1), "11");
  EXPECT_EQ(f.Code(Factor08, 1), "10");
  EXPECT_EQ(f.Code(Factor13, 1), "00");
  for (const auto& file : files) EXPECT_FALSE(std::filesystem::exists(file)) << file;

  EXPECT_EQ(f.Code(Factor07, 2), "11");
  EXPECT_EQ(f.Code(Factor08, 2), "10");
  EXPECT_EQ(f.Code(Factor13, 2), "00");
  f.outputs.Commit();
  for (const auto& file : files) {
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(std::filesystem::file_size(file), 0u) << file;
  }

  // Without the folder every real look-up fails.
  f.stats.Clear();
  // After the stats are cleared and the folder removed, run 2's real keys abandon for items 8 and
  // 13, while run 1's missing horse still gives 10.
  std::filesystem::remove_all(data / "OPTION1N");
  EXPECT_EQ(f.Code(Factor08, 2), kAbandoned);
  EXPECT_EQ(f.Code(Factor13, 2), kAbandoned);
  EXPECT_EQ(f.Code(Factor08, 1), "10");
}

}  // namespace
}  // namespace meridax
