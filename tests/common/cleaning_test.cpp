/*
 * Tests CleanRecords, which sorts raw fixed-length records by key, writes one record per run of
 * equal keys into the cleaned file, and drops a run when its chosen record's category is outside
 * the set. It also tests ChooseOnePerRun, which picks the record numbers for those runs. Each test
 * takes a fresh TempDrive, builds a CleaningRule with Rule and then changes the rule. It writes
 * raw records, runs the cleaning into StagedFiles and commits before reading the result. Kept
 * stamps each raw record with its position, so expectations can be written as raw record numbers
 * in output order.
 */
#include "datasetup/common/cleaning.h"

#include <gtest/gtest.h>

#include "platform/files/io_error.h"
#include "tests/support/record_fixture.h"
#include "tests/support/temp_drive.h"

namespace meridax {
namespace {

using testing::MakeRecord;
using testing::ReadFile;
using testing::ReadRecords;
using testing::TempDrive;
using testing::WriteRecords;

// A small record of the common header: kind, DataCategory, CreatedDate, then a code.
constexpr std::size_t kLength = 21;
// Key field of eight bytes starting at position 12, after the common header fields; shorter codes
// given to Rec fill only its front.
constexpr records::FieldRef kCode{12, 8};
constexpr records::FieldRef kDataCategory = records::header::DataCategory;
constexpr records::FieldRef kCreatedDate = records::header::CreatedDate;

// Builds a kLength record with "XX" in the first two bytes, which Kept overwrites with the record
// number. The date has a default so tests that ignore dates can leave it out.
std::string Rec(std::string_view category, std::string_view code,
                std::string_view created = "20190101") {
  return MakeRecord(
      kLength, {{{1, 2}, "XX"}, {kDataCategory, category}, {kCreatedDate, created}, {kCode, code}});
}

// Base rule on the drive's data folder with the code as the only key; each test sets keep, order,
// prefix or categories on its copy.
CleaningRule Rule(const TempDrive& drive) {
  CleaningRule rule;
  rule.rawFile = drive.data() / "X20190101.dat";
  rule.cleanedFile = drive.data() / "X20190101NEW.dat";
  rule.recordLength = kLength;
  rule.keyFields = {kCode};
  return rule;
}

// Cleans `raw` and returns the raw record numbers (1 to n) the cleaned file holds, in its
// order; each raw record carries its number in its first two bytes.
std::vector<int> Kept(const CleaningRule& rule, std::vector<std::string> raw) {
  // Record i is stamped 10 + i, so stamps stay two digits for up to 90 records; the read-back
  // subtracts 9, so stamp 10 reads as record 1.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    raw[i].replace(0, 2, std::to_string(10 + i));
  }
  WriteRecords(rule.rawFile, raw);
  StagedFiles outputs;
  CleanRecords(rule, outputs);
  // Commit comes before the read because CleanRecords only stages the cleaned file; until then the
  // old file stays in place.
  outputs.Commit();
  std::vector<int> kept;
  for (const auto& r : ReadRecords(rule.cleanedFile, kLength)) {
    kept.push_back(std::stoi(r.substr(0, 2)) - 9);
  }
  return kept;
}

TEST(CleaningTest, WhichRecordOfARunIsKept) {
  // Which record a run keeps follows from the exact quicksort, not from the raw order.
  struct Case {
    const char* name;
    std::vector<std::string> raw;
    KeepOfRun keep;
    // Expected raw record numbers in the cleaned file's order; empty when no run's chosen record
    // passes the category check.
    std::vector<int> kept;
  } cases[] = {
      {"two equal, first", {Rec("7", "K"), Rec("7", "K")}, KeepOfRun::kFirst, {2}},
      {"two equal, last", {Rec("7", "K"), Rec("7", "K")}, KeepOfRun::kLast, {1}},
      {"three equal, first", {Rec("7", "K"), Rec("7", "K"), Rec("7", "K")}, KeepOfRun::kFirst, {3}},
      {"three equal, last", {Rec("7", "K"), Rec("7", "K"), Rec("7", "K")}, KeepOfRun::kLast, {1}},
      {"K K M, first", {Rec("7", "K"), Rec("7", "K"), Rec("7", "M")}, KeepOfRun::kFirst, {2, 3}},
      {"K K M, last", {Rec("7", "K"), Rec("7", "K"), Rec("7", "M")}, KeepOfRun::kLast, {1, 3}},
      {"ascending order out",
       {Rec("7", "M"), Rec("7", "A"), Rec("7", "K")},
       KeepOfRun::kFirst,
       {2, 3, 1}},
      // Only the chosen record is tested: record 2 stands first and fails.
      {"chosen fails, other would pass", {Rec("7", "K"), Rec("9", "K")}, KeepOfRun::kFirst, {}},
      {"chosen passes", {Rec("9", "K"), Rec("7", "K")}, KeepOfRun::kFirst, {2}},
      {"categories are case-sensitive",
       {Rec("a", "K"), Rec("b", "L"), Rec("B", "M")},
       KeepOfRun::kFirst,
       {3}},
      {"one record outside the set", {Rec("1", "K")}, KeepOfRun::kFirst, {}},
      {"empty raw file", {}, KeepOfRun::kLast, {}},
  };
  for (const auto& c : cases) {
    TempDrive drive;
    CleaningRule rule = Rule(drive);
    rule.keep = c.keep;
    // Only 7, B and A pass, and the check is case-sensitive: in the case test, "a" and "b" fail
    // and only record 3 ("B") survives.
    rule.categories = "7BA";
    EXPECT_EQ(Kept(rule, c.raw), c.kept) << c.name;
  }
}

TEST(CleaningTest, NewestOfACodeWithDescendingSortAndPrefixRuns) {
  struct Case {
    const char* name;
    std::vector<std::string> raw;
    std::size_t prefix;
    std::optional<std::string_view> categories;
    std::vector<int> kept;
  } cases[] = {
      {"newest wins whatever the raw order",
       {Rec("1", "00001", "20180101"), Rec("2", "00001", "20200101"),
        Rec("1", "00001", "20190101")},
       5,
       "12",
       {2}},
      {"newest outside the set drops the code",
       {Rec("1", "00001", "20180101"), Rec("0", "00001", "20200101")},
       5,
       "12",
       {}},
      {"codes come out descending",
       {Rec("1", "00001"), Rec("1", "00003"), Rec("1", "00002")},
       5,
       "12",
       {2, 3, 1}},
      // Breeders: codes equal in their first 6 bytes are one; the newest of the greater code.
      {"six-byte prefix of an eight-byte code",
       {Rec("1", "12345678", "20200101"), Rec("1", "12345699", "20190101")},
       6,
       std::nullopt,
       {2}},
      {"no category set keeps every value",
       {Rec("x", "A"), Rec(" ", "B")},
       6,
       std::nullopt,
       {2, 1}},
  };
  for (const auto& c : cases) {
    TempDrive drive;
    CleaningRule rule = Rule(drive);
    // Keys on code, then creation date. With the descending order, the newest record of a code
    // leads its run. In the first case, record 2 (20200101) is kept over records 1 and 3.
    rule.keyFields = {kCode, kCreatedDate};
    rule.order = SortOrder::kDescending;
    // Number of leading key bytes that decide a run. With 6, "12345678" and "12345699" form one
    // run, and the greater code, record 2, comes first.
    rule.runPrefix = c.prefix;
    // nullopt turns the category check off, so "x" and a blank both pass; descending codes put B
    // (record 2) before A (record 1).
    rule.categories = c.categories;
    EXPECT_EQ(Kept(rule, c.raw), c.kept) << c.name;
  }
}

TEST(CleaningTest, CountsStagingAndRecordsPastTheEnd) {
  // Records already in the cleaned file; they show that staging leaves it unchanged before Commit,
  // and which old records survive past the new end.
  const std::vector<std::string> old = {Rec("7", "OLD1"), Rec("7", "OLD2"), Rec("7", "OLD3")};
  struct Case {
    bool keepPastEnd;
    CountAfter countAfter;
    std::int64_t cleanedCount;
    // With kRawRecords this is rawCount (2). With kCleanedRecords it counts the cleaned file after
    // old records are kept (3). cleanedCount is 1 or 3 in the same way.
    std::int64_t recordCount;
    std::vector<std::string> cleaned;
  } cases[] = {
      {false, CountAfter::kRawRecords, 1, 2, {Rec("7", "B")}},
      {true, CountAfter::kCleanedRecords, 3, 3, {Rec("7", "B"), old[1], old[2]}},
  };
  for (const auto& c : cases) {
    TempDrive drive;
    CleaningRule rule = Rule(drive);
    rule.categories = "7";
    // When true, the one new record replaces OLD1 and the old records after it stay, giving B,
    // OLD2, OLD3.
    rule.keepRecordsPastEnd = c.keepPastEnd;
    rule.countAfter = c.countAfter;
    WriteRecords(rule.cleanedFile, old);
    // Only the first raw record has category 7, so keptCount is 1 in both cases.
    WriteRecords(rule.rawFile, {Rec("7", "B"), Rec("1", "A")});
    StagedFiles outputs;
    const CleaningResult r = CleanRecords(rule, outputs);
    EXPECT_EQ(ReadRecords(rule.cleanedFile, kLength), old);  // nothing replaced yet
    outputs.Commit();
    EXPECT_EQ(r.rawCount, 2);
    EXPECT_EQ(r.keptCount, 1);
    EXPECT_EQ(r.cleanedCount, c.cleanedCount);
    EXPECT_EQ(r.recordCount, c.recordCount);
    EXPECT_EQ(ReadRecords(rule.cleanedFile, kLength), c.cleaned);
  }
}

TEST(CleaningTest, MissingRawFileIsEmptyAndMissingFolderFails) {
  TempDrive drive;
  CleaningRule rule = Rule(drive);
  StagedFiles outputs;
  const CleaningResult r = CleanRecords(rule, outputs);
  outputs.Commit();
  EXPECT_EQ(r.rawCount, 0);
  EXPECT_EQ(ReadFile(rule.rawFile), "");  // opening created it
  EXPECT_EQ(ReadFile(rule.cleanedFile), "");

  // A path inside a folder that does not exist cannot be opened, whereas a missing file in an
  // existing folder was created empty.
  rule.rawFile = drive.data() / "NOFOLDER" / "X.dat";
  StagedFiles more;
  EXPECT_THROW(CleanRecords(rule, more), IoError);
}

TEST(CleaningTest, ChooseOnePerRunComparesThePrefixOnly) {
  // Slot 0 is an empty placeholder so record numbers start at 1. With prefix 0 the whole key
  // decides runs: AB1, AB2, and AC1 twice. With prefix 2 the runs are AB (1, 2) and AC (3, 4).
  const std::vector<std::string_view> keys = {{}, "AB1", "AB2", "AC1", "AC1"};
  EXPECT_EQ(ChooseOnePerRun(keys, KeepOfRun::kFirst, 0), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(ChooseOnePerRun(keys, KeepOfRun::kLast, 0), (std::vector<std::int64_t>{1, 2, 4}));
  EXPECT_EQ(ChooseOnePerRun(keys, KeepOfRun::kFirst, 2), (std::vector<std::int64_t>{1, 3}));
  EXPECT_EQ(ChooseOnePerRun(keys, KeepOfRun::kLast, 2), (std::vector<std::int64_t>{2, 4}));
  // Only the placeholder means no records, so nothing is chosen.
  EXPECT_TRUE(ChooseOnePerRun({{}}, KeepOfRun::kFirst, 0).empty());
}

}  // namespace
}  // namespace meridax
