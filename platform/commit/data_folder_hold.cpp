// This process's hold of the data folder: what it holds, and which combinations of that are
// legal. How the hold is taken and let go is data_folder_lock.cpp's.

#include "platform/commit/data_folder_hold.h"

#include <cstdio>
#include <cstdlib>

#include "platform/commit/data_folder_hold_state.h"

namespace meridax::staging {

namespace {

// clang-format off
// The legal combinations of the hold (COMMIT_PROTOCOL.md, "Locks"), as each change leaves it:
//
//   hold    readers  commits  paused  lost   the process
//   none    0        0        no      no     holds nothing, the folder closed
//   shared  > 0      0        no      no     reads
//   none    > 0      0        yes     any    reads, the hold let go while a dialog waits
//   none    > 0      0        any     yes    reads without the hold it could not take back:
//                                            the next reading or commit, and the reading's
//                                            end, throw why
//   alone   any      > 0      any     no     commits (inside a reading, a paused one, or none;
//                                            paused only inside a reading)
//
// Within a change (TakeShared finishing journals, waiting behind a mark) other combinations
// pass; none is left. Where no data folder stands, the holds are nominal (no descriptor).
// clang-format on
bool Legal(const FolderHold& h) {
  if (h.readers < 0 || h.commits < 0) return false;
  if (h.readers == 0 && (h.paused || h.lost)) return false;
  if (h.commits > 0) return h.hold == Hold::kAlone && !h.lost;
  if (h.readers == 0) return h.hold == Hold::kNone && !h.fd;
  if (h.paused || h.lost) return h.hold == Hold::kNone;
  return h.hold == Hold::kShared;
}

const char* NameOf(Hold hold) {
  switch (hold) {
    case Hold::kNone:
      return "none";
    case Hold::kShared:
      return "shared";
    case Hold::kAlone:
      return "alone";
  }
  return "?";
}

}  // namespace

FolderHold& TheHold() {
  static FolderHold hold;
  return hold;
}

void CheckHold(const char* change) {
  const FolderHold& h = TheHold();
  if (Legal(h)) return;
  std::fprintf(stderr,
               "meridax: the data folder's hold after %s: %s, readers %d, commits %d, paused %d, "
               "lost %d\n",
               change, NameOf(h.hold), h.readers, h.commits, h.paused ? 1 : 0, h.lost ? 1 : 0);
  std::abort();
}

int DataFolderDescriptor() {
  return TheHold().fd.get();
}

void RequireHeldAlone(const char* what) {
  if (TheHold().hold == Hold::kAlone) return;
  std::fprintf(stderr, "meridax: %s without holding the data folder alone\n", what);
  std::abort();
}

}  // namespace meridax::staging
