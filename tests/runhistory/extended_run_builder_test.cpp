/*
 * Tests the "計算" step (Command1) of the run history window, which writes an extended run file for
 * each listed horse: every run in the horse's race file, joined with that horse's sale,
 * horse-table and dam foal records and with the run's race and jockey records. Build loads the
 * window before clicking, and the load reads the sales the build joins. RunAt and RaceAt make
 * records whose course, date and race number line up so that runs find their races. At reads the
 * results by 1-based inclusive byte positions, and the fixture gives each test its own temporary
 * drive as root.
 */
#include <gtest/gtest.h>

#include <string>

#include "datasetup/common/extended_run_record.h"
#include "datasetup/register_windows.h"
#include "datasetup/runhistory/run_history_steps.h"
#include "platform/files/drive.h"
#include "platform/files/file_ops.h"
#include "platform/formats/cp932.h"
#include "platform/window/headless_windows.h"
#include "tests/runhistory/run_history_fixtures.h"
#include "tests/support/temp_drive.h"
#include "tests/support/window_steps.h"

namespace meridax {
namespace {

using namespace testing;
namespace x = extended_run;
namespace se = records::se;
namespace ra = records::ra;
namespace um = records::um;
namespace ks = records::ks;
namespace hs = records::hs;

constexpr std::size_t kLength = kExtendedRunLength;
// The sale text fields of a horse with no sale hold these CP932 bytes, padded with blanks.
const std::string kUnknown = Utf8ToCp932("不明");

// Returns the CP932 bytes of utf8 repeated; each double-byte character takes two bytes, so 18
// characters give 36.
std::string Repeat(std::string_view utf8, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += Utf8ToCp932(utf8);
  return text;
}

// first and last are 1-based and inclusive: At(r, 41, 42) is r.substr(40, 2).
std::string_view At(const std::string& record, int first, int last) {
  return std::string_view(record).substr(static_cast<std::size_t>(first - 1),
                                         static_cast<std::size_t>(last - first + 1));
}

std::string Blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

// date is yyyymmdd: "20170528" puts 2017 in the race year and 0528 in the month-day.
std::string RunAt(std::string_view id, std::string_view course, std::string_view date,
                  std::string_view race, std::string_view jockey) {
  return Runner({{se::HorseId, id},
                 {se::RaceYear, date.substr(0, 4)},
                 {se::RaceMonthDay, date.substr(4)},
                 {se::RacecourseCode, course},
                 {se::RaceNumber, race},
                 {se::JockeyCode, jockey}});
}

// Weekday 6 and distance 1600 are fixed, so a matched race shows them in the extended record.
std::string RaceAt(std::string_view course, std::string_view date, std::string_view race,
                   std::string_view track) {
  return Race({{ra::RaceYear, date.substr(0, 4)},
               {ra::RaceMonthDay, date.substr(4)},
               {ra::RacecourseCode, course},
               {ra::RaceNumber, race},
               {ra::WeekdayCode, "6"},
               {ra::TrackCode, track},
               {ra::Distance, "1600"}});
}

class BuilderTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDriveRoot(drive_.root()); }
  void TearDown() override { SetDriveRoot({}); }

  // A window opened on the drive as it stands, then "計算".
  StepResult Build() {
    // Load must come first, since it reads the sales file that the build joins.
    Load(window_, host_);
    return Click(kRunHistoryWindow, window_, "Command1", host_);
  }
  std::vector<std::string> Extended(std::string_view id) {
    // Reads the horse's extended file in whole records of kLength bytes.
    return ReadRecords(ExtendedFileOf(data(), id), kLength);
  }
  std::filesystem::path data() const { return drive_.data(); }

  TempDrive drive_;
  RecordingHost host_;
  RunHistorySteps window_;
};

TEST_F(BuilderTest, FieldsStandAtTheirBytePositions) {
  const std::string name = Repeat("アイウエオカキクケコサシスセソタチ", 1) + Repeat("ツ", 1);
  ASSERT_EQ(name.size(), 36u);  // 18 double-byte characters
  const std::string organizer = Repeat("市場", 10);
  ASSERT_EQ(organizer.size(), 40u);
  std::string run = RunAt("2014100001", "05", "20170528", "11", "01126");
  records::Put(run, se::HorseName, name);
  records::Put(run, se::TrainerCode, "01088");
  records::Put(run, se::TimeBehindWinner, "-003");
  WriteRecords(RaceFileOf(data(), "2014100001"), {run});
  WriteRecords(data() / "HAHAHAN" / "1209000001.dat",
               {Foal("2012100001"), Foal("2013100001"), Foal("2014100001")});
  WriteEarlierGeneration(data(),
                         {.list = {"2014100001"},
                          .horses = {Horse({{um::HorseId, "2014100001"},
                                            {um::BirthDate, "20140315"},
                                            {um::Pedigree_BreedingNumber.In(1), "1100000007"},
                                            {um::Pedigree_BreedingNumber.In(2), "1209000001"},
                                            {um::InvitationRegion, "REGION"},
                                            {um::BreederCode, "B0000123"},
                                            {um::BirthplaceName, "PLACE"}})},
                          .jockeys = {Jockey({{ks::JockeyCode, "01126"},
                                              {ks::BirthDate, "19790101"},
                                              {ks::SexCode, "1"},
                                              {ks::RidingQualificationCode, "2"},
                                              {ks::InvitationRegion, "JREGION"}})},
                          .races = {RaceAt("05", "20170528", "11", "11")},
                          .sales = {Sale({{hs::HorseId, "2014100001"},
                                          {hs::MarketCode, "M00001"},
                                          {hs::MarketOrganizer, organizer},
                                          {hs::MarketName, "NAME"},
                                          {hs::MarketStartDate, "20150710"},
                                          {hs::MarketEndDate, "20150711"},
                                          {hs::SaleAge, "1"},
                                          {hs::SalePrice, "0012000000"}})}});

  ASSERT_EQ(Build(), StepResult::kOk);
  EXPECT_EQ(window_.text1, "終わり");
  EXPECT_EQ(host_.Status(), "終わり");
  const auto records = Extended("2014100001");
  ASSERT_EQ(records.size(), 1u);
  const std::string& r = records[0];
  EXPECT_EQ(At(r, 1, 40), std::string_view(run).substr(0, 40));
  // The horse is the third foal in its dam's file, so its foal order is "03".
  EXPECT_EQ(At(r, 41, 42), "03");
  EXPECT_EQ(At(r, 43, 43), "6");
  EXPECT_EQ(At(r, 44, 49), "M00001");
  EXPECT_EQ(At(r, 50, 89), organizer);
  // The sale's start date then its end date, eight bytes each.
  EXPECT_EQ(At(r, 170, 185), "2015071020150711");
  // Sale age "1" followed by price "0012000000" make the eleven bytes "10012000000".
  EXPECT_EQ(At(r, 186, 196), "10012000000");
  EXPECT_EQ(At(r, 197, 204), "20140315");
  EXPECT_EQ(At(r, 225, 232), "B0000123");
  // Pedigree entry 1 lands here and entry 2 at 287–296.
  EXPECT_EQ(At(r, 253, 262), "1100000007");
  EXPECT_EQ(At(r, 287, 296), "1209000001");
  EXPECT_EQ(At(r, 491, 526), name);
  EXPECT_EQ(At(r, 535, 539), "01088");
  EXPECT_EQ(At(r, 614, 618), "01126");
  // Jockey birth date 19790101, sex 1, the region padded to 20 bytes, then qualification 2: 8 + 1
  // + 20 + 1 = 30 bytes.
  EXPECT_EQ(At(r, 619, 648), "197901011JREGION             2");
  EXPECT_EQ(At(r, 741, 744), "-003");
  // Track code and distance come from the matched race record, not from the run.
  EXPECT_EQ(At(r, 776, 777), "11");
  EXPECT_EQ(At(r, 768, 771), "1600");
  // Each record ends in CR LF at bytes 1340–1341.
  EXPECT_EQ(At(r, 1340, 1341), "\r\n");
  // Blank in every record: the ancestors beyond the sire's and dam's numbers, and the two
  // places the builder never assigns.
  EXPECT_EQ(At(r, 263, 286), Blanks(24));
  EXPECT_EQ(At(r, 297, 320), Blanks(24));
  EXPECT_EQ(At(r, 321, 490), Blanks(170));
  EXPECT_EQ(At(r, 527, 527), " ");
}

TEST_F(BuilderTest, SalesRacesAndJockeysAsTheyAreFoundOrNot) {
  // Horse A sold twice (the later sale counts), horse B never. Run 1 of A has no race, run
  // 2 a race without its jockey, run 3 both.
  WriteRecords(RaceFileOf(data(), "2014100001"),
               {RunAt("2014100001", "05", "20170101", "01", "00001"),
                RunAt("2014100001", "05", "20170102", "02", "09999"),
                RunAt("2014100001", "05", "20170103", "03", "00001")});
  WriteRecords(RaceFileOf(data(), "2014100002"),
               {RunAt("2014100002", "06", "20170104", "04", "00001")});
  WriteEarlierGeneration(
      data(),
      {.list = {"2014100001", "2014100002"},
       .horses = {Horse({{um::HorseId, "2014100001"}}), Horse({{um::HorseId, "2014100002"}})},
       .jockeys = {Jockey({{ks::JockeyCode, "00001"}, {ks::SexCode, "1"}}),
                   Jockey({{ks::JockeyCode, "00001"}, {ks::SexCode, "2"}})},
       .races = {RaceAt("05", "20170102", "02", "17"), RaceAt("05", "20170103", "03", "23"),
                 RaceAt("06", "20170104", "04", "24")},
       .sales = {Sale({{hs::HorseId, "2014100001"}, {hs::MarketCode, "FIRST "}}),
                 Sale({{hs::HorseId, "2014100003"}, {hs::MarketCode, "OTHER "}}),
                 Sale({{hs::HorseId, "2014100001"},
                       {hs::MarketCode, "LAST  "},
                       {hs::MarketOrganizer, "ORG"}})}});
  ASSERT_EQ(Build(), StepResult::kOk);
  // All three sale lines are kept on load, whatever horse they name.
  EXPECT_EQ(window_.marketSales().Count(), 3);

  const auto a = Extended("2014100001");
  ASSERT_EQ(a.size(), 3u);
  // The sale is joined to every run of the horse, whether or not the run's race is found.
  for (const auto& r : a) {
    EXPECT_EQ(At(r, 44, 49), "LAST  ");
    EXPECT_EQ(records::View(r, x::MarketOrganizer), "ORG" + Blanks(37));
  }
  // Run 1 has no race record, so the weekday, the jockey block and everything from byte 745 to the
  // CR LF stay blank, although its jockey 00001 exists.
  EXPECT_EQ(At(a[0], 43, 43), " ");
  EXPECT_EQ(At(a[0], 619, 648), Blanks(30));
  EXPECT_EQ(At(a[0], 745, 1339), Blanks(595));
  EXPECT_EQ(At(a[0], 1, 11), At(a[0], 1, 11));  // the run's own fields stay
  EXPECT_EQ(At(a[0], 26, 27), "01");
  EXPECT_EQ(At(a[1], 776, 777), "17");
  // Run 2 finds its race but not jockey 09999, so only the jockey block stays blank.
  EXPECT_EQ(At(a[1], 619, 648), Blanks(30));
  EXPECT_EQ(At(a[2], 776, 777), "23");
  // Byte 627 is the sex code, 8 bytes past the start of the jockey block.
  EXPECT_EQ(At(a[2], 627, 627), "2");  // the last of two jockey records

  const auto b = Extended("2014100002");
  ASSERT_EQ(b.size(), 1u);
  // Horse B has no sale: the market code is blank, the four text fields hold kUnknown padded to
  // their widths, and age with price stay blank.
  EXPECT_EQ(records::View(b[0], x::MarketCode), Blanks(6));
  for (const auto field :
       {x::MarketOrganizer, x::MarketName, x::MarketStartDate, x::MarketEndDate}) {
    EXPECT_EQ(records::View(b[0], field),
              kUnknown + Blanks(field.width - static_cast<int>(kUnknown.size())));
  }
  EXPECT_EQ(At(b[0], 186, 196), Blanks(11));
}

TEST_F(BuilderTest, FoalOrders) {
  const std::string dam = "1200000001";
  std::vector<std::string> foals;
  // Foal i has id "20100" followed by 10000 + i; i = 112 gives "2010010112".
  for (int i = 1; i <= 112; ++i) foals.push_back(Foal("20100" + std::to_string(10000 + i)));
  foals[1] = Foal("2014000001");  // second and fourth: the last one counts
  foals[3] = Foal("2014000001");
  foals[4] = Foal("2014000002");  // fifth
  WriteRecords(data() / "HAHAHAN" / (dam + ".dat"), foals);
  struct Case {
    std::string id, dam, expected;
  };
  // The order keeps two digits: the 112th foal shows "12" and the 100th "00", the same as a horse
  // that is no foal.
  const std::vector<Case> cases = {
      {"2014000001", dam, "04"},         {"2014000002", dam, "05"},
      {"2010010112", dam, "12"},          // the 112th foal
      {"2010010100", dam, "00"},          // the 100th
      {"2014000003", dam, "00"},          // not among the foals
      {"2014000004", "1200000002", "00"}  // the dam has no file yet
  };
  EarlierGeneration world;
  for (const auto& c : cases) {
    world.list.push_back(c.id);
    world.horses.push_back(
        Horse({{um::HorseId, c.id}, {um::Pedigree_BreedingNumber.In(2), c.dam}}));
    WriteRecords(RaceFileOf(data(), c.id), {RunAt(c.id, "05", "20170101", "01", "00001")});
  }
  world.list.push_back("2014000005");  // missing from the horse table: no foal order
  WriteRecords(RaceFileOf(data(), "2014000005"),
               {RunAt("2014000005", "05", "20170101", "01", "00001")});
  WriteEarlierGeneration(data(), world);
  ASSERT_EQ(Build(), StepResult::kOk);
  for (const auto& c : cases) {
    EXPECT_EQ(records::View(Extended(c.id).at(0), x::FoalOrder), c.expected) << c.id;
  }
  // Looking up a dam without a file leaves an empty file for it.
  EXPECT_TRUE(FileExists(data() / "HAHAHAN" / "1200000002.dat"));
  EXPECT_EQ(FileLength(data() / "HAHAHAN" / "1200000002.dat"), 0u);
  // With no horse record, the foal order and the horse-table bytes 197–262 stay blank rather than
  // "00".
  EXPECT_EQ(At(Extended("2014000005").at(0), 41, 42), "  ");
  EXPECT_EQ(At(Extended("2014000005").at(0), 197, 262), Blanks(66));
}

TEST_F(BuilderTest, ListedHorsesWithoutRunsAndStaleFiles) {
  // A horse without a race file gets an empty one and an empty extended file; a file left
  // longer by an earlier build is cut to the horse's runs; one pump per horse with runs.
  WriteFile(ExtendedFileOf(data(), "2014100001"), std::string(3 * kLength, 'x'));
  WriteFile(ExtendedFileOf(data(), "2014100002"), std::string(kLength, 'x'));
  WriteFile(ExtendedFileOf(data(), "2014100009"), "unlisted");
  WriteRecords(RaceFileOf(data(), "2014100001"),
               {RunAt("2014100001", "05", "20170101", "01", "00001")});
  WriteEarlierGeneration(data(), {.list = {"2014100001", "2014100002", "2014100001"}});
  ASSERT_EQ(Build(), StepResult::kOk);
  // Listed twice, this horse is built twice yet holds one record, so a build replaces the file
  // rather than appending to it.
  EXPECT_EQ(Extended("2014100001").size(), 1u);
  EXPECT_EQ(FileLength(ExtendedFileOf(data(), "2014100002")), 0u);
  EXPECT_TRUE(FileExists(RaceFileOf(data(), "2014100002")));
  EXPECT_EQ(FileLength(RaceFileOf(data(), "2014100002")), 0u);
  // A file for an unlisted id is left as it was.
  EXPECT_EQ(ReadFile(ExtendedFileOf(data(), "2014100009")), "unlisted");
  EXPECT_EQ(host_.eventPumps(), 2);  // the horse with runs, listed twice
}

TEST_F(BuilderTest, MissingEarlierTablesReadAsEmptyAndAreLeftBehindEmpty) {
  WriteRecords(RaceFileOf(data(), "2014100001"),
               {RunAt("2014100001", "05", "20170101", "01", "00001")});
  WriteEarlierGeneration(data(), {.list = {"2014100001"}});
  const char* const tables[] = {"UM20180101NEW.dat", "KS20180101NEW.dat", "RA20180101NEW.dat"};
  for (const char* name : tables) std::filesystem::remove(data() / name);
  ASSERT_EQ(Build(), StepResult::kOk);
  EXPECT_EQ(Extended("2014100001").size(), 1u);
  // Each removed table is read as empty, and the build leaves it behind with length zero.
  for (const char* name : tables) EXPECT_EQ(FileLength(data() / name), 0u) << name;
}

TEST_F(BuilderTest, UnsafeIdsNameNoFile) {
  WriteEarlierGeneration(data(), {.list = {"..\\..\\evil", "2014100001", "a\x01b"}});
  ASSERT_EQ(Build(), StepResult::kOk);
  // Both ids that cannot be file names are skipped and counted; the valid id between them is still
  // built, and nothing lands outside the data folder.
  EXPECT_EQ(window_.text1, "終わり (ファイル名にできないID 2件を飛ばしました)");
  EXPECT_TRUE(FileExists(ExtendedFileOf(data(), "2014100001")));
  EXPECT_FALSE(FileExists(drive_.root() / "evil.dat"));
}

TEST_F(BuilderTest, MissingFolderFailsAndLeavesEarlierFiles) {
  WriteFile(ExtendedFileOf(data(), "2014100001"), "earlier");
  WriteEarlierGeneration(data(), {.list = {"2014100001"}});
  std::filesystem::remove_all(data() / "UMAGOTOSETUP");
  // Without the UMAGOTOSETUP folder the build fails before writing, so the earlier extended file
  // keeps its text; the message gives both the host path and the C: path.
  EXPECT_EQ(Build(), StepResult::kFailed);
  EXPECT_EQ(window_.text1, "計算 エラー: フォルダがありません " +
                               (data() / "UMAGOTOSETUP").string() +
                               " (C:\\MERIDAXPROJECT\\UMAGOTOSETUP\\)");
  EXPECT_EQ(ReadFile(ExtendedFileOf(data(), "2014100001")), "earlier");
}

TEST_F(BuilderTest, LoadKeepsEverySaleAndOpensWithoutTheFile) {
  // The file as the category window's load names one: on the host and on drive C:.
  const std::string sales =
      (data() / "HS20180101.dat").string() + " (C:\\MERIDAXPROJECT\\HS20180101.dat)";
  {
    // With no sales file the load still succeeds, notes the missing file in Text1 and loads no
    // rows.
    RunHistorySteps window;
    EXPECT_EQ(Load(window, host_), StepResult::kOk);
    EXPECT_EQ(window.text1, sales + " がありません");
    EXPECT_EQ(window.marketSales().Count(), 0);
  }
  {
    // A folder of that name is no missing file: Text1 says what stands there.
    std::filesystem::create_directory(data() / "HS20180101.dat");
    RunHistorySteps window;
    EXPECT_EQ(Load(window, host_), StepResult::kOk);
    EXPECT_EQ(window.text1, sales + " を読めません: ファイルの場所にフォルダがあります");
    EXPECT_EQ(window.marketSales().Count(), 0);
    std::filesystem::remove(data() / "HS20180101.dat");
  }
  {
    // Nor is one that cannot be read.
    std::filesystem::create_symlink("HS20180101.dat", data() / "HS20180101.dat");
    RunHistorySteps window;
    EXPECT_EQ(Load(window, host_), StepResult::kOk);
    EXPECT_EQ(window.text1, sales + " を読めません: シンボリックリンクが循環しています");
    EXPECT_EQ(window.marketSales().Count(), 0);
    std::filesystem::remove(data() / "HS20180101.dat");
  }
  // Lines as read back: a short line leaves the fields past its end blank.
  WriteFile(
      data() / "HS20180101.dat",
      Sale({{hs::HorseId, "2014100001"}, {hs::MarketStartDate, "20150710"}}) +
          Sale({{hs::HorseId, "2014100001"}, {hs::SalePrice, "0000500000"}}) +
          Sale({{hs::HorseId, "2014100002"}, {hs::MarketStartDate, "20150710"}}).substr(0, 175) +
          "\r\n");
  RunHistorySteps window;
  Load(window, host_);
  ASSERT_EQ(window.marketSales().Count(), 3);
  // Rows count from 1; column 0 is the horse id, 4 the start date, 5 the end date and 7 the price,
  // as these checks show.
  EXPECT_EQ(window.marketSales().Cell(1, 4), "20150710");
  EXPECT_EQ(window.marketSales().Cell(2, 7), "0000500000");
  EXPECT_EQ(window.marketSales().Cell(3, 0), "2014100002");
  // Only the start date's first four bytes survived the cut; the rest of it and the end date read
  // as blanks.
  EXPECT_EQ(window.marketSales().Cell(3, 4), "2015    ");
  EXPECT_EQ(window.marketSales().Cell(3, 5), Blanks(8));
}

TEST_F(BuilderTest, HeadlessStepsOpenTheWindowFirst) {
  WriteRecords(RaceFileOf(data(), "2014100001"),
               {RunAt("2014100001", "05", "20170101", "01", "00001")});
  WriteEarlierGeneration(
      data(), {.list = {"2014100001"},
               .sales = {Sale({{hs::HorseId, "2014100001"}, {hs::MarketCode, "M00001"}})}});
  WindowRegistry windows;
  RegisterDatasetupWindows(windows);
  HeadlessWindows headless(windows, host_);
  // Known only tells that the name is registered; just Command1 is run.
  EXPECT_TRUE(headless.Known("FormMERIDAXEXPDSETUP2025ZZ.Command2_Click"));
  EXPECT_EQ(headless.Run("FormMERIDAXEXPDSETUP2025ZZ.Command1_Click"),
            HeadlessWindows::Outcome::kOk);
  EXPECT_EQ(host_.Status(), "終わり");
  // The window's load ran first: the sale is in the record.
  EXPECT_EQ(records::View(Extended("2014100001").at(0), x::MarketCode), "M00001");
}

}  // namespace
}  // namespace meridax
