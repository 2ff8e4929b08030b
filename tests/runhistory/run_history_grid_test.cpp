/*
 * Checks the grid the run-history window fills after an entry is chosen. Extended run files are
 * written on a temporary drive, the horses are listed with "表示", and an entry is clicked. The
 * tests then compare cell text, column count and width, and the row labels. The records are shown
 * last one first, one column each, and column 0 holds the labels.
 */
#include <gtest/gtest.h>

#include <string>

#include "datasetup/common/extended_run_record.h"
#include "datasetup/runhistory/run_history_grid.h"
#include "datasetup/runhistory/run_history_steps.h"
#include "platform/files/drive.h"
#include "platform/formats/cp932.h"
#include "tests/runhistory/run_history_fixtures.h"
#include "tests/support/temp_drive.h"
#include "tests/support/window_steps.h"

namespace meridax {
namespace {

using namespace testing;
namespace x = extended_run;
constexpr std::size_t kLength = kExtendedRunLength;

// Builds one extended record whose year, name, arrival order, time behind, weekday and other
// fields all vary with `n`. A single digit is expected. Callers pass n % 10, so Record(0) gives
// year "2000".
std::string Record(int n) {
  const std::string digit = std::to_string(n);
  return MakeRecord(kLength, {{x::RaceYear, "200" + digit},
                              {x::HorseName, Utf8ToCp932("テスト") + digit},
                              {x::ArrivalOrder, "0" + digit},
                              {x::TimeBehindWinner, "-00" + digit},
                              {x::Reserved2, "R"},
                              {x::WeekdayCode, digit},
                              {x::FurlongLeaderTimes.At(1), "123"},
                              {x::FurlongLeaderTimes.At(2), "115"},
                              {x::FurlongLeaderTimes.At(3), "120"},
                              {x::FurlongLeaderTimes.At(4), "118"},
                              {x::FurlongLeaderTimes.At(5), "999"},
                              {x::AncestorBlocks_BreedingNumber.In(4), "FOUR"},
                              {x::AncestorBlocks_BreedingNumber.In(6), "SIX"},
                              {x::First4FurlongLapTime, "F4 "},
                              {x::First3FurlongLapTime, "F3 "}});
}

class GridTest : public ::testing::Test {
 protected:
  // Points every drive path at the temporary drive for this test. TearDown restores the default.
  void SetUp() override { SetDriveRoot(drive_.root()); }
  void TearDown() override { SetDriveRoot({}); }

  // Lists the horses with "表示" and clicks the entry of `id`.
  void ClickEntry(std::string_view id) {
    // The id list is written and "表示" is clicked only while the list is empty, so later calls in
    // the same test reuse the listing. List entries are named "<id>EX.dat".
    if (window_.list.Count() == 0) {
      WriteIdList(drive_.data() / "KETTONUM20180101Q.dat", ids_);
      ASSERT_EQ(testing::Click(kRunHistoryWindow, window_, "Command2", host_), StepResult::kOk);
    }
    ASSERT_TRUE(window_.list.Select(std::string(id) + "EX.dat"));
    ASSERT_EQ(testing::Click(kRunHistoryWindow, window_, "List1", host_), StepResult::kOk);
  }
  const std::string& Cell(int row, int col) const { return window_.grid.TextMatrix(row, col); }

  TempDrive drive_;
  RecordingHost host_;
  RunHistorySteps window_;
  // Each test writes files for only some of these ids. In the second test, 2002100000 gets only
  // the empty file that the listing creates.
  std::vector<std::string> ids_ = {"2002100005", "2002100000", "2002100010", "2002100002"};
};

TEST_F(GridTest, FiveRunsLastRunFirst) {
  std::vector<std::string> runs;
  for (int n = 1; n <= 5; ++n) runs.push_back(Record(n));
  WriteRecords(ExtendedFileOf(drive_.data(), "2002100005"), runs);
  ClickEntry("2002100005");
  const TextGrid& g = window_.grid;
  // Six columns means the label column plus one column per record. There are 129 rows: a header
  // row plus one row per label.
  ASSERT_EQ(g.Cols(), 6);
  EXPECT_EQ(g.Rows(), 129);
  for (int c = 1; c <= 5; ++c) {
    // For example, column 1 shows record 5 and column 5 shows record 1.
    const std::string n = std::to_string(6 - c);  // column c shows record 6 - c
    EXPECT_EQ(Cell(0, c), "前 " + std::to_string(c) + "走");
    // Cell text keeps each field's full width, trailing spaces included.
    EXPECT_EQ(Cell(4, c), "200" + n + "    ");
    EXPECT_EQ(Cell(7, c), "テスト" + n + std::string(29, ' '));
    EXPECT_EQ(Cell(32, c), "R " + n);
    // Arrival order and time behind the winner share one cell, separated by a space.
    EXPECT_EQ(Cell(47, c), "0" + n + " -00" + n);
    EXPECT_EQ(Cell(111, c), "123-115-120-118-");
    // Ancestor blocks 4 and 6 share one cell, each padded to ten characters; the other blocks here
    // are blank.
    EXPECT_EQ(Cell(18, c), "FOUR      SIX       ");
    EXPECT_EQ(Cell(113, c), "F4 ");
    EXPECT_EQ(Cell(114, c), "F3 ");
    EXPECT_EQ(g.ColWidth(c), 1500);
  }
  EXPECT_EQ(g.ColWidth(0), 2000);
  EXPECT_EQ(Cell(0, 0), "");
  EXPECT_EQ(Cell(1, 0), "レコードスペック");
  EXPECT_EQ(Cell(47, 0), "入線順位");
  // Some labels repeat: rows 32, 63 and 64 share one, as do rows 88 and 89.
  for (const int r : {32, 63, 64}) EXPECT_EQ(Cell(r, 0), "予備");
  EXPECT_EQ(Cell(88, 0), "同着本賞金5着");
  EXPECT_EQ(Cell(89, 0), "同着本賞金5着");
  EXPECT_EQ(Cell(99, 0), "同着付加賞金3着");
  EXPECT_EQ(Cell(128, 0), "取引価格（円）");
  EXPECT_EQ(window_.text1, "終わり");  // the click reports nothing
}

TEST_F(GridTest, EmptyPartialAndLongFiles) {
  std::vector<std::string> ten;
  // Record(n % 10) gives years 2001..2009 and then 2000. Ten records give eleven columns.
  for (int n = 1; n <= 10; ++n) ten.push_back(Record(n % 10));
  WriteRecords(ExtendedFileOf(drive_.data(), "2002100010"), ten);
  // Two whole records plus 900 bytes of a third; only the two whole ones show, newest first.
  WriteFile(ExtendedFileOf(drive_.data(), "2002100002"),
            Record(1) + Record(2) + Record(3).substr(0, 900));
  ClickEntry("2002100010");
  EXPECT_EQ(window_.grid.Cols(), 11);
  EXPECT_EQ(Cell(0, 10), "前 10走");
  // Only the whole records of a file whose length is not a whole number of records.
  ClickEntry("2002100002");
  ASSERT_EQ(window_.grid.Cols(), 3);
  EXPECT_EQ(Cell(4, 1), "2002    ");
  EXPECT_EQ(Cell(4, 2), "2001    ");
  // An empty file (made by "表示" for a horse without one): the labels alone.
  ClickEntry("2002100000");
  EXPECT_EQ(window_.grid.Cols(), 1);
  EXPECT_EQ(window_.grid.ColWidth(0), 2000);
  for (std::size_t r = 0; r < kRunHistoryGridRows.size(); ++r) {
    EXPECT_EQ(Cell(static_cast<int>(r + 1), 0), kRunHistoryGridRows[r].label);
  }
  // A file gone since: the click reads it as empty and leaves it behind empty, as the
  // window's open makes it.
  std::filesystem::remove(ExtendedFileOf(drive_.data(), "2002100000"));
  // After its file is removed, the click shows labels only and leaves a zero-length file behind.
  ClickEntry("2002100000");
  EXPECT_EQ(window_.grid.Cols(), 1);
  EXPECT_EQ(FileLength(ExtendedFileOf(drive_.data(), "2002100000")), 0u);
}

}  // namespace
}  // namespace meridax
