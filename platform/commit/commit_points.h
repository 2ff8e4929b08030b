#pragma once

#include <cstddef>
#include <functional>

namespace meridax {

// The points of the commit protocol, for tests that fail an operation, end the process there
// or stop it while other programs act: about to replace (or remove) target `index` (in staged
// order); to put target `index` back after a failure; to write the journal (index 0); once all
// is in place, to remove what target `index` replaced; to sync the file systems (index 0: the
// new files, 1: the journal, 2: the targets before the journal goes, or a commit's one file
// replaced or removed, 3: what a failure undid before the journal goes); to remove the journal; to
// take the data folder (index 0 shared, 1 alone); holding it alone, to finish the interrupted
// journal `index` found, and with its folders open, to tell its new files from the old (index 0),
// then told, to rename (index 1); to take an ended owner's record for a sweep (index: its place in
// the listing). A hook that throws
// IoError fails that operation.
enum class CommitPoint {
  kReplace,
  kRestore,
  kWriteJournal,
  kDiscard,
  kSync,
  kRemoveJournal,
  kHoldFolder,
  kFinishJournal,
  kTellNewFromOld,
  kTakeRecord
};
using CommitHook = std::function<void(CommitPoint, std::size_t index)>;

}  // namespace meridax
