/*
 * Checks two list builders of the main window's steps. BuildRecentHorseList reads the ids in
 * KETTONUM20190101.dat and writes to KETTONUM20190101Q.dat those whose race file in UMAGOTOSETUP
 * ends with a run from 2000 on; it returns the count of ids skipped. BuildJockeyAndHorseLists
 * writes KISHUNUM20190101.dat from the cleaned KS file and KETTONUM20190101.dat from the cleaned
 * UM file.
 */
#include <gtest/gtest.h>

#include "datasetup/preparation/main_window_steps.h"
#include "platform/files/file_ops.h"
#include "records/horse_layouts.h"
#include "records/person_layouts.h"
#include "records/race_layouts.h"
#include "tests/support/record_fixture.h"
#include "tests/support/temp_drive.h"

namespace meridax {
namespace {

using testing::FileLength;
using testing::MakeRecord;
using testing::ReadFile;
using testing::TempDrive;
using testing::WriteFile;
using testing::WriteRecords;

// A 555-byte SE record with only its spec, race year and horse id set.
std::string RaceRun(std::string_view horseId, std::string_view year) {
  return MakeRecord(555, {{records::se::RecordSpec, "SE"},
                          {records::se::RaceYear, year},
                          {records::se::HorseId, horseId}});
}

TEST(IdListsTest, RecentHorsesAreThoseWhoseLastRunIsFrom2000On) {
  TempDrive drive;
  const auto races = drive.data() / "UMAGOTOSETUP";
  // Horse 1's last record is from 2000, so it is listed. Horse 2's last is from 1999, and its
  // earlier 2005 run does not count. Horse 3's blank year keeps it off the list, and horse 4 has
  // no race file at all.
  WriteRecords(races / "2016100001.dat",
               {RaceRun("2016100001", "1998"), RaceRun("2016100001", "1999"),
                RaceRun("2016100001", "2000")});
  WriteRecords(races / "2016100002.dat",
               {RaceRun("2016100002", "2005"), RaceRun("2016100002", "1999")});
  WriteRecords(races / "2016100003.dat", {RaceRun("2016100003", "    ")});
  WriteFile(drive.data() / "KETTONUM20190101.dat",
            "\"2016100001\"\r\n\"2016100002\"\r\n\"2016100003\"\r\n\"2016100004\"\r\n"
            "\"2016/00005\"\r\n");
  WriteFile(drive.data() / "KETTONUM20190101Q.dat", "stale");
  MainWindowSteps steps;
  RecordingHost host;
  EXPECT_EQ(steps.BuildRecentHorseList(host), 1);  // the id with a separator
  // The stale Q file is replaced, not appended to.
  EXPECT_EQ(ReadFile(drive.data() / "KETTONUM20190101Q.dat"), "\"2016100001\"\r\n");
  EXPECT_EQ(host.Status(), "");
  EXPECT_EQ(host.eventPumps(), 5);
  // A listed horse without a race file is left one, empty.
  EXPECT_TRUE(FileExists(races / "2016100004.dat"));
  EXPECT_EQ(FileLength(races / "2016100004.dat"), 0u);
}

TEST(IdListsTest, JockeyAndHorseListsLeaveOutOnlyDeregisteredHorsesWithoutRaces) {
  TempDrive drive;
  const auto horse = [](std::string_view id, std::string_view deregistration,
                        std::string_view races) {
    return MakeRecord(1609, {{records::um::HorseId, id},
                             {records::um::DeregistrationCode, deregistration},
                             {records::um::RegisteredRaceCount, races}});
  };
  // Only a horse with deregistration code 1 and 000 races is left out, whatever its id's year. So
  // 2005100001 and 2016100004 drop, while 2005100002 (one race) and 2005100003 (code 0) stay.
  WriteRecords(drive.data() / "UM20190101NEW.dat",
               {horse("2005100001", "1", "000"), horse("2005100002", "1", "001"),
                horse("2005100003", "0", "000"), horse("2016100004", "1", "000")});
  const auto jockey = [](std::string_view code) {
    return MakeRecord(4161, {{records::ks::JockeyCode, code}});
  };
  WriteRecords(drive.data() / "KS20190101NEW.dat", {jockey("01234"), jockey("00666")});
  MainWindowSteps steps;
  RecordingHost host;
  steps.BuildJockeyAndHorseLists(host);
  // Jockey codes keep their file order rather than being sorted.
  EXPECT_EQ(ReadFile(drive.data() / "KISHUNUM20190101.dat"), "\"01234\"\r\n\"00666\"\r\n");
  // No year limit here, unlike the horse step.
  EXPECT_EQ(ReadFile(drive.data() / "KETTONUM20190101.dat"),
            "\"2005100002\"\r\n\"2005100003\"\r\n");
  EXPECT_EQ(host.Status(), "KISHUNUM 終わり  4");  // the horse count, not the listed count
  EXPECT_EQ(steps.state().recordCount, 4);
  EXPECT_EQ(host.eventPumps(), 2);

  // Cleaned files that do not stand read as empty and are left behind empty.
  for (const char* name : {"UM20190101NEW.dat", "KS20190101NEW.dat"}) {
    std::filesystem::remove(drive.data() / name);
  }
  steps.BuildJockeyAndHorseLists(host);
  EXPECT_EQ(host.Status(), "KISHUNUM 終わり  0");
  for (const char* name :
       {"UM20190101NEW.dat", "KS20190101NEW.dat", "KISHUNUM20190101.dat", "KETTONUM20190101.dat"}) {
    EXPECT_EQ(FileLength(drive.data() / name), 0u) << name;
  }
}

}  // namespace
}  // namespace meridax
