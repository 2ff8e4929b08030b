/*
 * Distributes the records of a source file into one file per listed entity, so that a record
 * replaces the first earlier place of its identity whose date is not later than its own. The list
 * is read into entities in first-seen order. Two RecordIndex lookups then map each source record
 * to its entity and to the first listed record of its identity. Walking the source in order, each
 * record either overwrites one of its entity's places or is appended and chained behind the
 * earlier places of the same identity. Finally each entity's file is staged and written once from
 * its places.
 */
#include "datasetup/common/entity_upsert.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

#include "datasetup/common/file_ids.h"
#include "datasetup/common/paths.h"
#include "datasetup/common/record_index.h"
#include "datasetup/common/record_reads.h"
#include "datasetup/common/step_frame.h"
#include "platform/files/drive.h"
#include "platform/files/file_ops.h"
#include "platform/formats/numbers.h"
#include "platform/formats/record_file.h"
#include "platform/formats/record_map.h"
#include "platform/formats/text_file.h"

namespace meridax {
namespace {

// One listed entity: the source record number at each place of its file, and for each
// place the next place that holds the same identity (-1 for none).
struct Entity {
  std::string id;
  std::string fileName;
  std::vector<std::int64_t> places;
  std::vector<std::int64_t> nextSame;
};

// The places of one identity within one entity's file, first and last.
struct SameIdentity {
  std::int64_t first = -1;
  std::int64_t last = -1;
};

// An empty result here makes the placement below overwrite the first place of the identity,
// whatever the other date is.
std::optional<std::int32_t> DateOf(std::string_view record, records::FieldRef createdDate) {
  return ToInt32(records::View(record, createdDate));
}

}  // namespace

UpsertResult UpsertEntityFiles(const UpsertRule& rule, StagedFiles& outputs, StepHost& host) {
  if (rule.recordLength == 0 || rule.identityFields.empty()) {
    throw std::invalid_argument("upsert rule without record length or identity");
  }
  const std::filesystem::path folder = HostPath(rule.folderPrefix);
  RequireFolder(folder);
  UpsertResult result;

  std::vector<Entity> entities;
  {
    std::unordered_set<std::string> listed;
    SkippedIds unsafe;
    ItemReader list(rule.listFile);
    while (!list.AtEnd()) {
      std::string id = list.Next();
      ++result.listCount;
      if (rule.eventsWhileEmptying) host.ProcessEvents();
      // A repeat still counts in listCount but adds no second entity. Ids that cannot name a file
      // go to unsafe and get no entity.
      if (listed.contains(id)) continue;
      if (auto name = FileNameOfId(id)) {
        listed.insert(id);
        entities.push_back({std::move(id), std::move(*name), {}, {}});
      } else {
        unsafe.Add(id);
      }
    }
    result.skippedIds = unsafe.Count();
  }

  // Only an id as wide as the entity field can name a record's entity.
  const auto width = static_cast<std::size_t>(rule.entityField.width);
  std::vector<std::size_t> named;
  for (std::size_t e = 0; e < entities.size(); ++e) {
    if (entities[e].id.size() == width) named.push_back(e);
  }
  // The ids themselves serve as the indexed records, keyed by their whole text from position 1.
  const records::FieldRef entityKey[] = {{1, rule.entityField.width}};
  const RecordIndex entityOf(
      static_cast<std::int64_t>(named.size()),
      [&](std::int64_t n) -> std::string_view {
        return entities[named[static_cast<std::size_t>(n - 1)]].id;
      },
      entityKey, Match::kFirst);

  const RecordMap source(rule.sourceFile, rule.recordLength);
  MakeIfMissing(outputs, source);
  result.sourceCount = source.Count();
  // The records of listed entities, and each one's entity.
  std::vector<std::int64_t> listedRecords;
  std::vector<std::size_t> entityOfRecord;
  for (std::int64_t k = 1; k <= result.sourceCount; ++k) {
    // Find gives a 1-based position in named, or 0 when no listed id matches.
    const std::int64_t n = entityOf.Find(records::View(source.Record(k), rule.entityField));
    if (n == 0) continue;
    listedRecords.push_back(k);
    entityOfRecord.push_back(named[static_cast<std::size_t>(n - 1)]);
  }
  // Keyed by entity field and identity, both fixed-width, so the joined text is
  // unambiguous; each key's places are kept at its first record.
  std::vector<records::FieldRef> identityKey{rule.entityField};
  identityKey.insert(identityKey.end(), rule.identityFields.begin(), rule.identityFields.end());
  const RecordIndex firstOfIdentity(
      static_cast<std::int64_t>(listedRecords.size()),
      [&](std::int64_t n) { return source.Record(listedRecords[static_cast<std::size_t>(n - 1)]); },
      identityKey, Match::kFirst);
  // Find returns a 1-based position among listedRecords, and each listed record finds at least
  // itself, so slot 0 stays unused.
  std::vector<SameIdentity> identities(listedRecords.size() + 1);
  std::size_t next = 0;
  for (std::int64_t k = 1; k <= result.sourceCount; ++k) {
    // listedRecords is ascending, so next advances in step with k and picks out only the listed
    // records.
    if (next < listedRecords.size() && listedRecords[next] == k) {
      const std::string_view record = source.Record(k);
      Entity& entity = entities[entityOfRecord[next]];
      ++next;
      SameIdentity& same = identities[static_cast<std::size_t>(
          firstOfIdentity.Find(JoinedKey(record, identityKey)))];
      const auto date = DateOf(record, rule.createdDate);
      bool placed = false;
      // This walks only this identity's places, oldest place first. For dates 20240101 at k=3,
      // 20230101 at k=7 and 20240501 at k=9, k=3 takes place 0. k=7 is older, so it is appended as
      // place 1. k=9 then overwrites place 0, leaving places {9, 7}.
      for (std::int64_t t = same.first; t >= 0; t = entity.nextSame[static_cast<std::size_t>(t)]) {
        auto& place = entity.places[static_cast<std::size_t>(t)];
        const auto storedDate = DateOf(source.Record(place), rule.createdDate);
        if (!date || !storedDate || *date >= *storedDate) {
          place = k;
          placed = true;
          break;
        }
      }
      if (!placed) {
        const auto t = static_cast<std::int64_t>(entity.places.size());
        entity.places.push_back(k);
        entity.nextSame.push_back(-1);
        // Links the new place after the identity's last place, or starts the chain when the
        // identity has no place yet.
        if (same.last >= 0) {
          entity.nextSame[static_cast<std::size_t>(same.last)] = t;
        } else {
          same.first = t;
        }
        same.last = t;
      }
    }
    // Runs once for every source record, whether it is listed or not.
    host.ProcessEvents();
  }

  for (const Entity& entity : entities) {
    // A listed entity without records still gets its file, empty.
    const auto staged = outputs.Stage(folder / entity.fileName);
    if (entity.places.empty()) continue;
    RecordFile file(staged, rule.recordLength);
    std::int64_t n = 0;
    // Records are renumbered 1, 2, ... in the order of their places.
    for (const std::int64_t k : entity.places) file.Write(++n, source.Record(k));
    file.Close();
  }
  return result;
}

std::string UpsertStep(const UpsertRule& rule, std::string_view label, StepHost& host) {
  RequireFolder(DataPath());
  StagedFiles outputs;
  const UpsertResult result = UpsertEntityFiles(rule, outputs, host);
  // Reached only when UpsertEntityFiles returned, so a throw leaves the staged files uncommitted.
  outputs.Commit();
  return StatusText(label, result.sourceCount) + SkippedIdsNote(result.skippedIds);
}

}  // namespace meridax
