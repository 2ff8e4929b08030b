/*
 * Tests the category steps that turn factor item records into category, count, totals and speed
 * data files on a temporary drive. Each record starts blank and sets only the three speed figures
 * and items 1, 2, 3 and 8, so every other item collapses to one blank category. The tests press
 * the window's controls and compare whole output files, the grid and the window state. They cover
 * a missing turf input, a hand-made turf file, the jump step run after turf, and dirt with no
 * input.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "datasetup/factors/category_courses.h"
#include "datasetup/factors/category_steps.h"
#include "platform/files/drive.h"
#include "tests/factors/category_fixtures.h"
#include "tests/support/record_fixture.h"
#include "tests/support/temp_drive.h"
#include "tests/support/window_steps.h"

namespace meridax {
namespace {

namespace fi = factor_item;
using testing::ReadFile;

// An item record: the three speed fields and the codes of items 1, 2, 3 and 8; every other
// item blank.
std::string ItemRecord(const char* agari, const char* pace, const char* soha, const char* i1,
                       const char* i2, const char* i3, const char* i8) {
  // Starting blank leaves each unset item as spaces, which is one category counted five times in
  // the five-record file.
  std::string r = BlankFactorItemRecord();
  records::Put(r, fi::AgariFigure, agari);
  records::Put(r, fi::PaceFigure, pace);
  records::Put(r, fi::SohaFigure, soha);
  records::Put(r, fi::Item(1), i1);
  records::Put(r, fi::Item(2), i2);
  records::Put(r, fi::Item(3), i3);
  records::Put(r, fi::Item(8), i8);
  return r;
}

std::string Padded(std::string code, int k) {
  // std::string::resize pads with spaces up to item k's width, or cuts a longer code, to match how
  // the files and the grid show codes.
  code.resize(static_cast<std::size_t>(fi::Item(k).width), ' ');
  return code;
}

// Raw bytes, so Padded counts both bytes toward the width: item 2's 11 bytes become the two bytes
// plus nine spaces.
const std::string kKatakanaA = "\x83\x41";  // code page 932 "ア"

// Five records: items 1 and 8 are B, A, B, C, A; item 2 X but once a double-byte code;
// item 3 five distinct codes; the speeds run through the traps of their text.
void WriteTurfItems() {
  testing::WriteRecords(
      DataPath(FactorItemFileName(CourseKind::kTurf)),
      {ItemRecord("6260869", "0100000", "6095238", "B", "X", "a", "B"),
       ItemRecord("6000000", "       ", "6095238", "A", kKatakanaA.c_str(), "b", "A"),
       ItemRecord("5759999", "0050000", "6095238", "B", "X", "c", "B"),
       ItemRecord("       ", "9999999", "6095238", "C", "X", "d", "C"),
       ItemRecord("0000000", "0000001", "6095238", "A", "X", "e", "A")});
}

// Ends every line with CR LF, as the written files do; an empty list gives an empty string.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The step still succeeds with zero records, and it creates the missing input file with length 0.
TEST(Categorisation, AMissingItemFileReadsAsEmptyAndIsLeftBehindEmpty) {
  testing::TempDrive drive;
  CategorySteps window;
  RecordingHost host;
  ASSERT_EQ(testing::Press(window, "Command5", host), StepResult::kOk);
  EXPECT_EQ(window.state().ItemRecordCount, 0);
  EXPECT_EQ(testing::FileLength(DataPath(FactorItemFileName(CourseKind::kTurf))), 0u);
}

TEST(Categorisation, WritesTheCategoryCountTotalsAndDataFilesOfAHandMadeItemFile) {
  testing::TempDrive drive;
  WriteTurfItems();
  CategorySteps window;
  // The step must not write its status to text1 or to the host's status history.
  window.text1 = "untouched";
  testing::StatusHistoryHost host;
  ASSERT_EQ(testing::Press(window, "Command5", host), StepResult::kOk);
  EXPECT_EQ(window.text1, "untouched");
  EXPECT_TRUE(host.statusHistory().empty());

  // Item 1 by count, the tie of A and B as the exact sort leaves it; item 3's five equal
  // counts come out d, e, c, a, b; item 8 by code.
  std::vector<std::string> categories{"\"A        \"", "\"B        \"", "\"C        \"",
                                      "\"X          \"", "\"" + Padded(kKatakanaA, 2) + "\""};
  for (const char* c : {"d", "e", "c", "a", "b"}) categories.push_back("\"" + Padded(c, 3) + "\"");
  // Item 1: A 2, B 2, C 1. Item 2: X 4 and the double-byte code 1. Item 3: each of its five codes
  // once.
  std::vector<std::string> counts{"2", "2", "1", "4", "1", "1", "1", "1", "1", "1"};
  // The first line is the record count and the item count; each following line is an item's number
  // of categories.
  std::vector<std::string> totals{"5,30", "3", "2", "5"};
  // Items 4 to 30 are blank, so each has one category of five, except item 8. Item 8 carries item
  // 1's codes but lists them by code: A, B, C.
  for (int k = 4; k <= 30; ++k) {
    if (k == 8) {
      for (const char* c : {"A", "B", "C"}) categories.push_back("\"" + Padded(c, 8) + "\"");
      counts.insert(counts.end(), {"2", "2", "1"});
      totals.push_back("3");
    } else {
      categories.push_back("\"" + Padded("", k) + "\"");
      counts.push_back("5");
      totals.push_back("1");
    }
  }
  EXPECT_EQ(ReadFile(DataPath("SibaItemCategory201901N2025.dat")), Lines(categories));
  EXPECT_EQ(ReadFile(DataPath("SibaItemCategoryCount201901N2025.dat")), Lines(counts));
  EXPECT_EQ(ReadFile(DataPath("QA1SibaTotalData201901N2025.dat")), Lines(totals));

  // Category numbers of items 1, 2, 3 and 8 per record; every other item has one category.
  const std::array<std::array<int, 4>, 5> numbers{
      {{2, 1, 4, 2}, {1, 2, 5, 1}, {2, 1, 3, 2}, {3, 1, 1, 3}, {1, 1, 2, 1}}};
  // Each speed file repeats the totals lines, then has one line per record: the speed, then the
  // category numbers of all 30 items.
  const auto data = [&](std::array<const char*, 5> speeds) {
    std::vector<std::string> lines = totals;
    for (std::size_t r = 0; r < 5; ++r) {
      std::string line = speeds[r];
      for (int k = 1; k <= 30; ++k) {
        // Maps item 1, 2, 3 or 8 to its column in numbers; -1 marks the items that always get
        // category 1.
        const int column = k == 1 ? 0 : k == 2 ? 1 : k == 3 ? 2 : k == 8 ? 3 : -1;
        line += "," + std::to_string(column < 0 ? 1 : numbers[r][static_cast<std::size_t>(column)]);
      }
      lines.push_back(line);
    }
    return Lines(lines);
  };
  // A field that does not convert repeats the value of the line before.
  EXPECT_EQ(ReadFile(DataPath("QA1SibaAgariData201901N2025.dat")),
            data({"62.60869", "60", "57.59999", "57.59999", "0"}));
  // Seven digits are read with five decimals and printed without trailing zeros: 0050000 gives 0.5
  // and 0000001 gives 0.00001.
  EXPECT_EQ(ReadFile(DataPath("QA1SibaPaceData201901N2025.dat")),
            data({"1", "1", "0.5", "99.99999", "0.00001"}));
  EXPECT_EQ(ReadFile(DataPath("QA1SibaSohaData201901N2025.dat")),
            data({"60.95238", "60.95238", "60.95238", "60.95238", "60.95238"}));

  // The state keeps the last record read, here the fifth.
  EXPECT_EQ(window.state().ItemRecordCount, 5);
  EXPECT_EQ(window.state().CurrentItemRecord,
            ItemRecord("0000000", "0000001", "6095238", "A", "X", "e", "A"));
}

// Item k's code is in grid column 2k-1 and its count in column 2k, so item 30's count is in column
// 60. Rows are labelled 1 to 5700.
TEST(Categorisation, FillsTheGridAndNeverClearsIt) {
  testing::TempDrive drive;
  WriteTurfItems();
  testing::WriteRecords(DataPath(FactorItemFileName(CourseKind::kJump)),
                        {ItemRecord("6000000", "6000000", "6000000", "Q", "Q", "Q", "Q")});
  CategorySteps window;
  RecordingHost host;
  testing::Press(window, "Command5", host);
  const TextGrid& g = window.grid;
  EXPECT_EQ(g.TextMatrix(0, 0), "芝IC");
  EXPECT_EQ(g.TextMatrix(0, 1), "(1)年場回日ト");
  EXPECT_EQ(g.TextMatrix(0, 2), "(1)n");
  EXPECT_EQ(g.TextMatrix(0, 59), "(30)前々走馬体重増減");
  EXPECT_EQ(g.TextMatrix(0, 60), "(30)n");
  EXPECT_EQ(g.TextMatrix(1, 0), "1");
  EXPECT_EQ(g.TextMatrix(5700, 0), "5700");
  EXPECT_EQ(g.TextMatrix(1, 1), "A        ");
  EXPECT_EQ(g.TextMatrix(3, 2), "1");
  EXPECT_EQ(g.TextMatrix(2, 3), "ア         ");
  EXPECT_EQ(g.TextMatrix(5, 5), "b        ");
  EXPECT_EQ(g.TextMatrix(1, 60), "5");
  // Item 30 has a single category, so its second row stays empty.
  EXPECT_EQ(g.TextMatrix(2, 60), "");

  // Jump overwrites only the rows it fills, and the corner, so turf's rows 2 to 5 remain.
  testing::Press(window, "Command7", host);
  EXPECT_EQ(g.TextMatrix(0, 0), "障IC");
  EXPECT_EQ(g.TextMatrix(1, 1), "Q        ");
  EXPECT_EQ(g.TextMatrix(1, 2), "1");
  EXPECT_EQ(g.TextMatrix(2, 1), "B        ");  // the turf step's cells stay below
  EXPECT_EQ(g.TextMatrix(5, 6), "1");
  // The jump files hold the jump categories alone.
  EXPECT_EQ(ReadFile(DataPath("ShogItemCategory201901N2025.dat")).substr(0, 30),
            "\"Q        \"\r\n\"Q          \"\r\n\"Q");
  // Jump's item 1 has the single code Q.
  EXPECT_EQ(window.state().derived.totals[1], 1);
}

// Dirt with no item file writes "0,30" and thirty zero totals to the totals file and each speed
// file, with no record lines. The category files are empty and the current record stays blank.
TEST(Categorisation, AMissingItemFileGivesTotalsOfZero) {
  testing::TempDrive drive;
  CategorySteps window;
  RecordingHost host;
  ASSERT_EQ(testing::Press(window, "Command6", host), StepResult::kOk);
  const std::string head = Lines({"0,30"}) + Lines(std::vector<std::string>(30, "0"));
  EXPECT_EQ(ReadFile(DataPath("QA1DirtTotalData201901N2025.dat")), head);
  for (const char* speed : {"Agari", "Pace", "Soha"}) {
    EXPECT_EQ(ReadFile(DataPath(std::string("QA1Dirt") + speed + "Data201901N2025.dat")), head);
  }
  EXPECT_EQ(ReadFile(DataPath("DirtItemCategory201901N2025.dat")), "");
  EXPECT_EQ(ReadFile(DataPath("DirtItemCategoryCount201901N2025.dat")), "");
  EXPECT_EQ(window.grid.TextMatrix(0, 0), "ダIC");
  EXPECT_EQ(window.state().CurrentItemRecord, BlankFactorItemRecord());
}

}  // namespace
}  // namespace meridax
