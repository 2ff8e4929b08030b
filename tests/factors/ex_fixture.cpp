/*
 * Test helpers that build extended runs, write them as a horse's EX file under UMAGOTOEXSETUP, and
 * hand item routines an ItemContext over them. ExFixture owns the RunFile, the blank item record
 * and the statistics cache that each context points into.
 */
#include "tests/factors/ex_fixture.h"

#include "datasetup/factors/factor_item_record.h"
#include "datasetup/factors/item_toolkit.h"
#include "platform/files/drive.h"

namespace meridax::testing {

std::string ExRun(std::initializer_list<FieldValue> fields) {
  return MakeRecord(kExtendedRunLength, fields);
}

void WriteRuns(std::string_view horseId, const std::vector<std::string>& runs) {
  WriteRecords(DataPath("UMAGOTOEXSETUP\\" + std::string(horseId) + "EX.dat"), runs);
}

ExFixture::ExFixture(std::vector<std::string> runs, std::string_view horseId) : horseId_(horseId) {
  SetRuns(std::move(runs));
}

// The old RunFile is dropped and the cache cleared before rewriting, so the new RunFile counts the
// rewritten runs and no look-up reuses earlier statistics.
void ExFixture::SetRuns(std::vector<std::string> runs) {
  runs_.reset();
  stats.Clear();
  WriteRuns(horseId_, runs);
  runs_ = std::make_unique<RunFile>(DataPath("UMAGOTOEXSETUP\\" + horseId_ + "EX.dat"));
}

void ExFixture::WriteStats(std::string_view relative, const std::vector<std::string>& records) {
  stats.Clear();
  WriteRecords(DataPath(relative), records);
}

// Each call blanks itemRecord and rebuilds the context, so nothing carries between calls; the
// returned reference is reused by the next call.
ItemContext& ExFixture::At(std::int32_t r) {
  itemRecord = BlankFactorItemRecord();
  context_ = ItemContext{};
  context_.runs = runs_.get();
  context_.CurrentRunNumber = r;
  context_.CurrentRunCount = static_cast<std::int32_t>(runs_->Count());
  context_.CurrentItemRecord = &itemRecord;
  context_.stats = &stats;
  context_.ReadCurrent();
  return context_;
}

// Only ItemAbandoned becomes kAbandoned; any other exception propagates to the test.
std::string ExFixture::Code(ItemRoutine routine, std::int32_t r) {
  ItemContext& c = At(r);
  try {
    return routine(c);
  } catch (const ItemAbandoned&) {
    return std::string(kAbandoned);
  }
}

}  // namespace meridax::testing
