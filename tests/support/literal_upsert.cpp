/*
 * Recreates an empty record file for each entity in the rule's list file, then copies each source
 * record into its entity's file. A copy overwrites the first stored record with the same identity
 * part whose date is not later, and is appended otherwise. Keys are the created date followed by
 * the identity fields. Records are numbered from 1, so slot 0 of `list` and `keys` stays empty.
 */
#include "tests/support/literal_upsert.h"

#include "platform/files/drive.h"
#include "platform/files/file_ops.h"
#include "platform/formats/numbers.h"
#include "platform/formats/record_file.h"
#include "platform/formats/text_file.h"

namespace meridax::testing {
namespace {

std::string KeyOf(const LiteralUpsertRule& rule, const std::string& record) {
  // Put reads characters 1 to 8 of this key as the date and compares identity from character 9.
  std::string key(records::View(record, rule.createdDate));
  for (const auto& f : rule.identityFields) key += records::View(record, f);
  return key;
}

std::string Mid(const std::string& s, std::size_t from1, std::size_t length) {
  // Takes a substring that starts at 1-based position `from1`. A start past the end gives ""
  // instead of throwing, and a `from1` of 0 wraps around and also gives "".
  return from1 - 1 < s.size() ? s.substr(from1 - 1, length) : std::string();
}

void Put(const LiteralUpsertRule& rule, const std::string& entity, const std::string& record,
         const std::string& newKey) {
  RecordFile file(HostPath(rule.folderPrefix + entity + ".dat"), rule.recordLength);
  const long m = static_cast<long>(file.Count());
  // An empty file takes the record as record 1.
  if (m == 0) {
    file.Write(1, record);
    file.Close();
    return;
  }
  // All keys are read before the scan, and the scan runs in record order, so the first match wins.
  std::vector<std::string> keys(static_cast<std::size_t>(m) + 1);
  std::string stored;
  for (long t = 1; t <= m; ++t) {
    file.Read(t, stored);
    keys[static_cast<std::size_t>(t)] = KeyOf(rule, stored);
  }
  long place = 0;
  for (long t = 1; t <= m; ++t) {
    const std::string& key = keys[static_cast<std::size_t>(t)];
    // With identityCompare 4, the keys "20190101ABCD" and "20180505ABCDX" both give "ABCD" here
    // and match.
    if (Mid(key, 9, rule.identityCompare) != Mid(newKey, 9, rule.identityCompare)) continue;
    const auto newDate = ToInt32(Mid(newKey, 1, 8));
    const auto storedDate = ToInt32(Mid(key, 1, 8));
    // A comparison that fails runs the branch it guards: the place is found.
    if (!newDate || !storedDate || *newDate >= *storedDate) {
      // For example, a new date of 20190101 against a stored 20180505 satisfies the >= test, so
      // record t is overwritten.
      place = t;
      break;
    }
  }
  // With no match the record goes to m + 1. With a match at t, record t is replaced.
  file.Write(place > 0 ? place : m + 1, record);
  file.Close();
}

}  // namespace

long LiteralUpsert(const LiteralUpsertRule& rule) {
  std::vector<std::string> list(1);
  ItemReader items(HostPath(rule.listFile));
  while (!items.AtEnd()) {
    list.push_back(items.Next());
    // Each listed file is deleted and reopened empty before any copy, so earlier contents never
    // survive.
    DeleteFile(HostPath(rule.folderPrefix + list.back() + ".dat"));
    RecordFile(HostPath(rule.folderPrefix + list.back() + ".dat"), rule.recordLength).Close();
  }
  RecordFile source(HostPath(rule.sourceFile), rule.recordLength);
  const long n = static_cast<long>(source.Count());
  std::string record;
  for (long k = 1; k <= n; ++k) {
    source.Read(k, record);
    const std::string key = KeyOf(rule, record);
    // Records whose entity is not listed are skipped, but `n` still counts every source record.
    const std::string entity(records::View(record, rule.entityField));
    for (std::size_t j = 1; j < list.size(); ++j) {
      // An entity listed twice makes Put run twice for one record. The second call finds the first
      // copy (same identity, equal date) and overwrites it.
      if (list[j] == entity) Put(rule, entity, record, key);
    }
  }
  return n;
}

}  // namespace meridax::testing
