#include "platform/commit/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/commit/commit_calls.h"
#include "platform/commit/commit_hook.h"
#include "platform/commit/commit_io.h"
#include "platform/commit/commit_names.h"
#include "platform/commit/commit_recovery.h"
#include "platform/commit/data_folder_hold_state.h"
#include "platform/commit/staged_files.h"
#include "platform/files/drive.h"
#include "platform/files/io_error.h"

namespace meridax {

using namespace staging;

namespace {

// clang-format off
// The locks of the commit mechanism, and the one order they are taken in (COMMIT_PROTOCOL.md,
// "Locks"), each a flock(2):
//
//   lock                  taken by                           how                while
//   1 COMMIT<s>.owner     its StagedFiles                    alone, made held   it has temporaries
//   2 COMMIT<s>.wait      a commit (TakeAlone)               alone, made held   it waits for readers
//   3 the data folder     readers (TakeShared)               shared             they read
//                         a commit (DataFolderCommit),       alone              journal written to
//                         finishing journals (TakeShared)                       journal removed
//
// A process takes them only in that order, and waits for 3 holding nothing of 3: a reader
// that must wait lets go first; a commit inside a reading lets go of its shared hold before
// it waits to hold alone; alone -> shared (BackToShared) never waits. Other programs' records
// and marks are only tried (LOCK_NB). A reader waits behind another program's mark holding
// nothing, and only while the mark's holder waits for the folder (WaitBehind), so the waits
// form no cycle and a mark that nobody waits with holds up no reader for long.
//
// This process's hold of 3 (TheHold), and the function that makes each change:
//
//   kNone  -> kShared  TakeShared     (DataFolderReading, a pause's End)
//   kNone  -> kAlone   TakeAlone      (DataFolderCommit; TakeShared on finding a journal)
//   kAlone -> kShared  BackToShared   (a commit ends inside a reading; journals finished)
//   any    -> kNone    Release        (readings and commits end, a pause, a wait behind a mark)
//
// Each public change ends with the hold in one of its legal combinations (data_folder_hold.cpp)
// or stops the program. Writing, finishing or removing a journal and exchanging targets need
// kAlone (RequireHeldAlone): invariants 1 and 3. A reading's hold let go for a commit or a
// pause that cannot be taken back is lost: the step reads on without it only to say so.
// clang-format on

// How this process says its waits.
struct Waits {
  WaitDisplay* display = nullptr;  // the innermost reading's
  std::function<void(std::string_view)> notice;
  // Marks that stood held while the folder stood free: nobody waits with them for the folder.
  std::unordered_set<std::string> idleMarks;  // by name
};

Waits& TheWaits() {
  static Waits waits;
  return waits;
}

// Checks the hold once a public change of it ends, whether it ends well or throws.
class HoldChange {
 public:
  explicit HoldChange(const char* what) : what_(what) {}
  ~HoldChange() { CheckHold(what_); }
  HoldChange(const HoldChange&) = delete;
  HoldChange& operator=(const HoldChange&) = delete;

 private:
  const char* what_;
};

// Where the readings lost their hold, whoever needs it next throws why.
void ThrowIfLost() {
  if (const std::exception_ptr lost = TheHold().lost) std::rethrow_exception(lost);
}

// The mark of a commit waiting for the readers to go, held while it waits; readers that come
// meanwhile wait behind it. No mark where none can be made: the commit still waits.
class CommitWaitMark {
 public:
  CommitWaitMark() {
    try {
      path_ = InDataFolder(NextSuffix(), kWaitTail);
      fd_ = CreateHeldFile(path_, std::string(kWaitHeader) + "\n");
    } catch (const IoError&) {
      // A read-only folder, a full disk: the commit waits unmarked.
    }
  }
  ~CommitWaitMark() {
    if (fd_) sys::UnlinkAt(AT_FDCWD, path_.c_str());
  }
  CommitWaitMark(const CommitWaitMark&) = delete;
  CommitWaitMark& operator=(const CommitWaitMark&) = delete;

 private:
  std::filesystem::path path_;
  Fd fd_;
};

void Say(std::string_view text) {
  Waits& w = TheWaits();
  if (w.display) {
    w.display->ShowWait(text);
  } else if (w.notice) {
    w.notice(text);
  }
}

// The wait said last is over: the step's own status shows again.
void SayOver() {
  if (WaitDisplay* display = TheWaits().display) display->WaitOver();
}

void OpenFolder() {
  FolderHold& h = TheHold();
  if (h.fd) return;
  // A missing folder holds nothing: the step that needs it fails on it by itself. One that
  // cannot be opened could not be held, nor its half-done commits seen: the step stops.
  sys::Opened opened = sys::OpenAt(AT_FDCWD, DataPath().c_str(), O_RDONLY | O_DIRECTORY);
  if (opened.error && opened.error != ENOENT && opened.error != ENOTDIR) {
    Fail("フォルダを読めません", DataPath(), opened.error);
  }
  h.fd = std::move(opened.fd);
}

void CloseFolder() {
  FolderHold& h = TheHold();
  h.fd.Reset();
  h.hold = Hold::kNone;
  h.lost = nullptr;
}

// A moment of a wait, the window repainting meanwhile.
void WaitAMoment() {
  if (WaitDisplay* display = TheWaits().display) display->ProcessEvents();
  const timespec pause{0, 10'000'000};
  ::nanosleep(&pause, nullptr);
}

// Takes the folder shared or alone, waiting while another program holds it against that;
// `before` runs once before the first wait. A lock that cannot be taken at all (a file system
// without them) stops the step: without it nothing keeps a reader from another program's
// half-done commit.
template <typename Before>
void Take(int operation, std::string_view waiting, Before&& before) {
  FolderHold& h = TheHold();
  bool said = false;
  for (;;) {
    const int error = sys::Flock(h.fd.get(), operation | LOCK_NB);
    if (error == 0) {
      h.hold = operation == LOCK_EX ? Hold::kAlone : Hold::kShared;
      if (said) SayOver();
      return;
    }
    if (error != EWOULDBLOCK) Fail("ロックできません", DataPath(), error);
    if (!said) {
      said = true;
      before();
      Say(waiting);
    }
    WaitAMoment();
  }
}

void Release() {
  FolderHold& h = TheHold();
  if (h.fd) sys::Flock(h.fd.get(), LOCK_UN);
  h.hold = Hold::kNone;
}

// Holds the folder alone. A commit that has to wait for readers marks that it waits, so that
// readers who come after it wait behind it instead of keeping it waiting for ever.
void TakeAlone() {
  FolderHold& h = TheHold();
  if (!h.fd) {
    h.hold = Hold::kAlone;  // no folder: nobody else holds it either
    return;
  }
  PassCommitPoint(CommitPoint::kHoldFolder, 1);
  std::optional<CommitWaitMark> mark;
  Take(LOCK_EX, kWaitingForReaders, [&] { mark.emplace(); });
}

// Whether nobody holds the folder at all, asked of a process that holds nothing of it.
bool FolderFree() {
  FolderHold& h = TheHold();
  if (sys::Flock(h.fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  sys::Flock(h.fd.get(), LOCK_UN);
  return true;
}

// How long a mark may stand held while nobody holds the folder before a reader takes it for
// one nobody waits with. Its commit, were it waiting, would have taken the folder within a
// moment (10 ms) of its being free: a real commit keeps its place before later readers.
constexpr std::chrono::milliseconds kIdleMarkGrace{1000};

// Waits, holding nothing, until no commit that marked its wait waits any more. A mark's holder
// waits only for the folder: a mark still held once the folder has stood free for a while is
// not a commit waiting for the readers (another program holds such a file, or its commit is
// stopped): this process no longer waits behind it, and reads.
void WaitBehind(const std::vector<std::string>& marks) {
  Waits& w = TheWaits();
  Say(kWaitingForCommit);
  for (const auto& mark : marks) {
    bool free = false;
    std::chrono::steady_clock::time_point freeSince{};
    while (CommitWaitMarkHeld(TheHold().fd.get(), mark)) {
      if (!FolderFree()) {
        free = false;
      } else if (!free) {
        free = true;
        freeSince = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - freeSince >= kIdleMarkGrace) {
        w.idleMarks.insert(mark);
        break;
      }
      WaitAMoment();
    }
  }
  SayOver();
}

void BackToShared();

// Holds the folder together with other readers once no commit is under way, none waits for
// the readers, and no interrupted commit's journal stands: such a journal is finished first,
// holding the folder alone (Interrupted -> Quiet, invariant 2). Never waits while holding the
// folder.
void TakeShared() {
  FolderHold& h = TheHold();
  if (!h.fd) {
    h.hold = Hold::kShared;  // no folder: nobody else holds it either
    return;
  }
  for (;;) {
    PassCommitPoint(CommitPoint::kHoldFolder, 0);
    Take(LOCK_SH, kWaitingForCommit, [] {});
    DataFolderLook look;
    try {
      look = LookAtDataFolder();
    } catch (...) {
      Release();
      throw;
    }
    if (look.journal) {
      Release();
      TakeAlone();
      try {
        FinishInterruptedCommits();
      } catch (...) {
        Release();
        throw;
      }
      BackToShared();
      return;
    }
    std::erase_if(look.waitingCommits,
                  [&](const std::string& mark) { return TheWaits().idleMarks.contains(mark); });
    if (look.waitingCommits.empty()) return;
    Release();
    WaitBehind(look.waitingCommits);
  }
}

// From holding the folder alone to holding it with the readers, without letting go: nobody
// else holds it, so the change never waits, and nothing can come between.
void BackToShared() {
  FolderHold& h = TheHold();
  if (!h.fd) {
    h.hold = Hold::kShared;
    return;
  }
  if (sys::Flock(h.fd.get(), LOCK_SH | LOCK_NB) == 0) {
    h.hold = Hold::kShared;
    return;
  }
  // A file system whose change is not in place lets go first: taken again the ordinary way.
  Release();
  TakeShared();
}

}  // namespace

DataFolderReading::DataFolderReading(WaitDisplay* display) : previousDisplay_(TheWaits().display) {
  const HoldChange change("a reading begins");
  FolderHold& h = TheHold();
  ThrowIfLost();
  if (display) TheWaits().display = display;
  if (h.paused && h.commits == 0) {
    // Opened while a dialog waits: it reads holding the folder, as any reading does.
    try {
      TakeShared();
    } catch (...) {
      TheWaits().display = previousDisplay_;
      throw;
    }
    h.paused = false;
    resumed_ = true;
  } else if (h.readers == 0 && h.commits == 0) {
    try {
      OpenFolder();
      TakeShared();
    } catch (...) {
      CloseFolder();
      TheWaits().display = previousDisplay_;
      throw;
    }
  }
  ++h.readers;
}

void DataFolderReading::Close() {
  const HoldChange change("a reading ends");
  FolderHold& h = TheHold();
  TheWaits().display = previousDisplay_;
  --h.readers;
  if (resumed_) {
    // The dialog that paused the readings still waits: they hold nothing again.
    if (h.commits == 0) Release();
    h.paused = true;
  } else if (h.readers == 0 && h.commits == 0) {
    CloseFolder();
  }
}

void DataFolderReading::End() {
  if (ended_) return;
  ended_ = true;
  const std::exception_ptr lost = TheHold().lost;
  Close();
  if (lost) std::rethrow_exception(lost);
}

DataFolderReading::~DataFolderReading() {
  if (!ended_) Close();
}

DataFolderWaitsShownIn::DataFolderWaitsShownIn(WaitDisplay& display)
    : previousDisplay_(TheWaits().display) {
  TheWaits().display = &display;
}

DataFolderWaitsShownIn::~DataFolderWaitsShownIn() {
  TheWaits().display = previousDisplay_;
}

DataFolderCommit::DataFolderCommit() {
  const HoldChange change("a commit begins");
  FolderHold& h = TheHold();
  // A step that read without its hold commits nothing made from those reads.
  ThrowIfLost();
  if (h.commits > 0) {
    ++h.commits;
    return;
  }
  OpenFolder();
  // This process's reading hold goes first, whatever the kernel does with a conversion: two
  // programs that each wait to turn their hold into a commit's would wait for ever.
  const bool reading = h.readers > 0 && !h.paused;
  if (reading) Release();
  try {
    TakeAlone();
  } catch (...) {
    if (h.readers == 0) {
      CloseFolder();
    } else if (reading) {
      h.lost = std::current_exception();
    }
    throw;
  }
  ++h.commits;
  held_ = true;
}

DataFolderCommit::~DataFolderCommit() {
  const HoldChange change("a commit ends");
  FolderHold& h = TheHold();
  if (--h.commits > 0 || !held_) return;
  if (h.readers == 0) {
    CloseFolder();
  } else if (h.paused) {
    Release();
  } else {
    try {
      BackToShared();  // the step reads on after its commit
    } catch (...) {
      // Nothing can be thrown from here: the step's next reading or commit, or its reading's
      // end, says why, and the step ends failed.
      Release();
      h.lost = std::current_exception();
    }
  }
}

DataFolderReadingPause::DataFolderReadingPause() {
  const HoldChange change("a pause begins");
  FolderHold& h = TheHold();
  if (h.readers == 0 || h.commits > 0 || h.paused || h.lost || !h.fd) return;
  Release();
  paused_ = h.paused = true;
}

void DataFolderReadingPause::End() {
  if (!paused_) return;
  paused_ = false;
  const HoldChange change("a pause ends");
  FolderHold& h = TheHold();
  h.paused = false;
  ThrowIfLost();
  try {
    TakeShared();
  } catch (...) {
    h.lost = std::current_exception();
    throw;
  }
}

DataFolderReadingPause::~DataFolderReadingPause() {
  try {
    End();
  } catch (...) {
    // Only where End() was not called: the step is on its way out already.
  }
}

void SetDataFolderWaitNotice(std::function<void(std::string_view text)> notice) {
  TheWaits().notice = std::move(notice);
}

}  // namespace meridax
