// "UM(競走馬)": the cleaned horse file, the horse list, the registration status list, each
// horse's finish-count files and its statistics record.

#include <string>

#include "datasetup/common/cleaning.h"
#include "datasetup/common/data_files.h"
#include "datasetup/common/file_ids.h"
#include "datasetup/common/finish_count_block.h"
#include "datasetup/common/horse_stat_record.h"
#include "datasetup/common/paths.h"
#include "datasetup/common/step_frame.h"
#include "datasetup/preparation/id_lists.h"
#include "datasetup/preparation/main_window_steps.h"
#include "platform/files/file_ops.h"
#include "platform/formats/numbers.h"
#include "platform/formats/record_file.h"
#include "platform/formats/record_map.h"
#include "platform/formats/text_file.h"
#include "records/horse_layouts.h"

namespace meridax {
namespace {

// The cleaned horse file is keyed on HorseId alone, and of each run of records that share one
// HorseId only the first is kept.
CleaningRule HorseRule() {
  CleaningRule rule;
  rule.rawFile = DataPath(RawRecordFileName("UM"));
  rule.cleanedFile = DataPath(CleanedRecordFileName("UM"));
  rule.recordLength = records::kHorseLayout.storedLength;
  rule.keyFields = {records::um::HorseId};
  rule.keep = KeepOfRun::kFirst;
  rule.categories = "12349";
  rule.countAfter = CountAfter::kCleanedRecords;
  return rule;
}

// Every folder is checked before anything is cleaned or written, so a missing folder fails the
// step with no file touched. All outputs, including the cleaned file, are staged in `outputs` and
// committed only after the loop, so an IoError anywhere before the commit leaves every earlier
// file as it was.
std::string HorseStep(MainWindowState& state, StepHost& host) {
  namespace um = records::um;
  RequireFolder(DataPath());
  const auto blockFolder = DataPath(kHorseBlockFolder);
  const auto vectorFolder = DataPath(kHorseVectorFolder);
  RequireFolder(blockFolder);
  RequireFolder(vectorFolder);
  RequireFolder(DataPath(kOptionFolder));

  StagedFiles outputs;
  const CleaningResult cleaned = CleanRecords(HorseRule(), outputs);
  // The cleaned records are read from their staged path, since the cleaned file is not committed
  // yet.
  const RecordMap horses(cleaned.staged, records::kHorseLayout.storedLength);
  const std::int64_t n = horses.Count();

  TextWriter idList(outputs.Stage(DataPath(HorseIdListName())), TextWriter::Mode::kOutput);
  TextWriter statusList(outputs.Stage(DataPath(kRegistrationStatusListName)),
                        TextWriter::Mode::kOutput);
  // Rebuilt whole: record n belongs to cleaned horse n, and no record of an earlier,
  // larger run stays past the end for readers to find.
  RecordFile stats(outputs.Stage(DataPath(kHorseStatFileName)),
                   static_cast<std::size_t>(kHorseStatLayout.storedLength));

  std::int64_t skipped = 0;
  std::string status;
  // Records are numbered from 1, and the same number `i` is used for the record of the statistics
  // file.
  for (std::int64_t i = 1; i <= n; ++i) {
    const std::string_view horse = horses.Record(i);
    const std::string_view id = records::View(horse, um::HorseId);
    const std::string_view deregistration = records::View(horse, um::DeregistrationCode);
    const std::string_view races = records::View(horse, um::RegisteredRaceCount);

    // A deregistered horse with no races never reaches the horse list; the message loop runs for
    // it instead. Any other horse is listed only when the first four bytes of its id are 2010 or
    // more: an id starting "2012" is listed, one starting "2009" is not.
    if (IsDeregisteredWithoutRaces(horse)) {
      host.ProcessEvents();
    } else if (Val(id.substr(0, 4)) >= 2010) {
      idList.Str(id).EndLine();
    }

    // Only the first kRegistrationStatusRows horses get a status line, which is the id followed by
    // the deregistration code and the race count. The horses past that cap are reported in the
    // status by RegistrationStatusCapNote.
    if (i <= kRegistrationStatusRows) {
      status.assign(deregistration).append(races);
      statusList.Str(id).Str(status).EndLine();
    }

    // The block's items serve both its file and its values, so the record is cut once.
    const FinishCountItemList items = FinishCountItems(horse);
    const FinishCountValues values = FinishCountValuesOf(items);
    // An id that cannot name a file gets no block or vector file and is counted in `skipped`. Its
    // statistics record is still written below, so the numbering of that file stays aligned with
    // the cleaned horses.
    if (const auto name = FileNameOfId(id)) {
      TextWriter block(outputs.Stage(blockFolder / *name), TextWriter::Mode::kOutput);
      WriteFinishCountBlock(items, block);
      block.Close();
      TextWriter vector(outputs.Stage(vectorFolder / *name), TextWriter::Mode::kOutput);
      WriteFinishCountVector(values, vector);
      vector.Close();
    } else {
      ++skipped;
    }
    stats.Write(i, BuildHorseStatRecord(id, values));
  }
  idList.Close();
  statusList.Close();
  stats.Close();
  outputs.Commit();

  // The horse count is narrowed to 32 bits for the window state.
  state.recordCount = static_cast<std::int32_t>(n);
  return StatusText("UM 終わり", state.recordCount) + RegistrationStatusCapNote(n) +
         SkippedIdsNote(skipped);
}

}  // namespace

std::string MainWindowSteps::Command3_Click(StepHost& host) {
  return HorseStep(state_, host);
}

}  // namespace meridax
