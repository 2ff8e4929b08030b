// The id lists' two builders that no button calls, the horse-list rule and the jockey list
// they share with the horse and jockey steps, and the recent-runner list they share with
// "血統Q、騎手".

#include <string>

#include "datasetup/common/data_files.h"
#include "datasetup/common/file_ids.h"
#include "datasetup/common/paths.h"
#include "datasetup/common/record_reads.h"
#include "datasetup/common/step_frame.h"
#include "datasetup/preparation/id_lists.h"
#include "datasetup/preparation/main_window_steps.h"
#include "platform/commit/staged_files.h"
#include "platform/formats/numbers.h"
#include "platform/formats/record_map.h"
#include "platform/formats/text_file.h"
#include "records/horse_layouts.h"
#include "records/person_layouts.h"
#include "records/race_layouts.h"

namespace meridax {

// Both fields must match these stored texts exactly.
bool IsDeregisteredWithoutRaces(std::string_view horse) {
  return records::View(horse, records::um::DeregistrationCode) == "1" &&
         records::View(horse, records::um::RegisteredRaceCount) == "000";
}

// With 270005 horses the note reports 5 horses not loaded; at or below the cap it is empty.
std::string RegistrationStatusCapNote(std::int64_t horses) {
  if (horses <= kRegistrationStatusRows) return {};
  return " (KETTOMASSHO.dat は " + std::to_string(kRegistrationStatusRows) +
         "行まで: " + std::to_string(horses - kRegistrationStatusRows) + "頭を載せていません)";
}

// An empty jockey file gives an empty list.
void WriteJockeyCodeList(const RecordMap& jockeys, const std::filesystem::path& list) {
  TextWriter out(list, TextWriter::Mode::kOutput);
  for (std::int64_t k = 1; k <= jockeys.Count(); ++k) {
    out.Str(records::View(jockeys.Record(k), records::ks::JockeyCode)).EndLine();
  }
  out.Close();
}

// Each listed id is judged by the last record of its race file. When that record's RaceYear is a
// number, the horse is recent at 2000 or later, so 1999 is left out. When it is not a number,
// `rule` decides. The caller owns `recent` and commits `outputs`.
std::int64_t WriteRecentHorseList(StepHost& host, StagedFiles& outputs, TextWriter& recent,
                                  YearNotANumber rule) {
  namespace se = records::se;
  ItemReader ids(DataPath(HorseIdListName()));
  const auto raceFolder = DataPath(kHorseRaceFolder);
  const auto runnerLength = static_cast<std::size_t>(records::kRunnerLayout.storedLength);
  std::int64_t skipped = 0;
  while (!ids.AtEnd()) {
    const std::string id = ids.Next();
    host.ProcessEvents();
    const auto name = FileNameOfId(id);
    if (!name) {
      ++skipped;
      continue;
    }
    // A missing race file stays behind empty, as the open makes it: such a horse is not recent.
    const RecordMap races(raceFolder / *name, runnerLength);
    // A race file that does not exist is registered with `outputs`, so it is left behind empty.
    MakeIfMissing(outputs, races);
    if (races.Count() == 0) continue;
    const std::string_view last = races.Record(races.Count());
    const auto year = ToInt16(records::View(last, se::RaceYear));
    if (year ? *year >= 2000 : rule == YearNotANumber::kListed) {
      // The id written is the HorseId field of the race record, not the list entry that was read.
      recent.Str(records::View(last, se::HorseId)).EndLine();
    }
  }
  return skipped;
}

// With kNotListed, a horse whose last race year is not a number is left out of the list.
std::int64_t MainWindowSteps::BuildRecentHorseList(StepHost& host) {
  StagedFiles outputs;
  TextWriter recent(outputs.Stage(DataPath(RecentHorseIdListName())), TextWriter::Mode::kOutput);
  const std::int64_t skipped =
      WriteRecentHorseList(host, outputs, recent, YearNotANumber::kNotListed);
  recent.Close();
  outputs.Commit();
  return skipped;
}

// Missing cleaned jockey or horse files are left behind empty, which gives empty lists. Both lists
// are committed together, so neither is replaced without the other.
void MainWindowSteps::BuildJockeyAndHorseLists(StepHost& host) {
  StagedFiles outputs;
  const auto jockeyList = outputs.Stage(DataPath(JockeyCodeListName()));
  const RecordMap jockeys(DataPath(CleanedRecordFileName("KS")),
                          records::kJockeyLayout.storedLength);
  MakeIfMissing(outputs, jockeys);
  WriteJockeyCodeList(jockeys, jockeyList);
  TextWriter horseList(outputs.Stage(DataPath(HorseIdListName())), TextWriter::Mode::kOutput);
  const RecordMap horses(DataPath(CleanedRecordFileName("UM")), records::kHorseLayout.storedLength);
  MakeIfMissing(outputs, horses);
  // Unlike the horse step, no year-of-birth limit.
  for (std::int64_t m = 1; m <= horses.Count(); ++m) {
    const std::string_view horse = horses.Record(m);
    if (IsDeregisteredWithoutRaces(horse)) {
      host.ProcessEvents();
    } else {
      horseList.Str(records::View(horse, records::um::HorseId)).EndLine();
    }
  }
  horseList.Close();
  outputs.Commit();
  // The count includes the horses that were left out of the list.
  state_.recordCount = static_cast<std::int32_t>(horses.Count());
  host.SetStatus(StatusText("KISHUNUM 終わり", state_.recordCount));
}

}  // namespace meridax
