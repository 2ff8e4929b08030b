#include "platform/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "platform/commit_internal.h"
#include "platform/drive.h"
#include "platform/io_error.h"

namespace meridax {

using namespace staging;

namespace {

// The mark of a commit waiting for the readers to go, held while it waits; readers that come
// meanwhile wait behind it. No mark where none can be made: the commit still waits.
class CommitWaitMark {
 public:
  CommitWaitMark();
  ~CommitWaitMark();
  CommitWaitMark(const CommitWaitMark&) = delete;
  CommitWaitMark& operator=(const CommitWaitMark&) = delete;

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

CommitWaitMark::CommitWaitMark() {
  try {
    path_ = InDataFolder(NextSuffix(), kWaitTail);
    fd_ = CreateHeldFile(path_, std::string(kWaitHeader) + "\n");
  } catch (const IoError&) {
    fd_ = -1;  // a read-only folder, a full disk: the commit waits unmarked
  }
}

CommitWaitMark::~CommitWaitMark() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
}

struct Holds {
  int fd = -1;  // the data folder, open while any hold of this process lasts
  int readers = 0;
  int commits = 0;
  bool paused = false;
  StepHost* host = nullptr;  // the innermost reading's
  std::function<void(std::string_view)> notice;
};

Holds& TheHolds() {
  static Holds holds;
  return holds;
}

void Say(std::string_view text) {
  Holds& h = TheHolds();
  if (h.host) {
    h.host->SetStatus(text);
  } else if (h.notice) {
    h.notice(text);
  }
}

void OpenFolder() {
  Holds& h = TheHolds();
  if (h.fd >= 0) return;
  // A missing folder holds nothing: the step that needs it fails on it by itself. One that
  // cannot be opened could not be held, nor its half-done commits seen: the step stops.
  h.fd = ::open(DataPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (h.fd < 0 && errno != ENOENT && errno != ENOTDIR) {
    throw IoError("フォルダを読めません", DataPath(), errno);
  }
}

void CloseFolder() {
  Holds& h = TheHolds();
  if (h.fd >= 0) ::close(h.fd);
  h.fd = -1;
}

// A moment of a wait, the window repainting meanwhile.
void WaitAMoment() {
  Holds& h = TheHolds();
  if (h.host) h.host->ProcessEvents();
  const timespec pause{0, 10'000'000};
  ::nanosleep(&pause, nullptr);
}

// Takes `fd` shared or alone, waiting while another program holds it against that; `before`
// runs once before the first wait. A lock that cannot be taken at all (a file system without
// them) stops the step: without it nothing keeps a reader from another program's half-done
// commit.
template <typename Before>
void Take(int fd, int operation, std::string_view waiting, Before&& before) {
  bool said = false;
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) throw IoError("ロックできません", DataPath(), errno);
    if (!said) {
      said = true;
      before();
      Say(waiting);
    }
    WaitAMoment();
  }
}

void Release() {
  Holds& h = TheHolds();
  if (h.fd >= 0) ::flock(h.fd, LOCK_UN);
}

// Holds the folder alone. A commit that has to wait for readers marks that it waits, so that
// readers who come after it wait behind it instead of keeping it waiting for ever.
void TakeAlone() {
  Holds& h = TheHolds();
  if (h.fd < 0) return;
  PassCommitPoint(CommitPoint::kHoldFolder, 1);
  std::optional<CommitWaitMark> mark;
  Take(h.fd, LOCK_EX, kWaitingForReaders, [&] { mark.emplace(); });
}

// Waits, holding nothing, until no commit that marked its wait waits any more.
void WaitBehind(const std::vector<std::filesystem::path>& marks) {
  Say(kWaitingForCommit);
  for (const auto& mark : marks) {
    while (CommitWaitMarkHeld(mark)) WaitAMoment();
  }
}

void BackToShared();

// Holds the folder together with other readers once no commit is under way, none waits for
// the readers, and no interrupted commit's journal stands: such a journal is finished first,
// holding the folder alone. Never waits while holding the folder.
void TakeShared() {
  Holds& h = TheHolds();
  if (h.fd < 0) return;
  for (;;) {
    PassCommitPoint(CommitPoint::kHoldFolder, 0);
    Take(h.fd, LOCK_SH, kWaitingForCommit, [] {});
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
    if (look.waitingCommits.empty()) return;
    Release();
    WaitBehind(look.waitingCommits);
  }
}

// From holding the folder alone to holding it with the readers, without letting go: nobody
// else holds it, so the change never waits, and nothing can come between.
void BackToShared() {
  Holds& h = TheHolds();
  if (h.fd < 0) return;
  for (;;) {
    if (::flock(h.fd, LOCK_SH | LOCK_NB) == 0) return;
    if (errno != EINTR) break;
  }
  // A file system whose change is not in place lets go first: taken again the ordinary way.
  TakeShared();
}

}  // namespace

DataFolderReading::DataFolderReading(StepHost* host) : previousHost_(TheHolds().host) {
  Holds& h = TheHolds();
  if (host) h.host = host;
  if (h.readers > 0 || h.commits > 0) {
    ++h.readers;
    return;
  }
  try {
    OpenFolder();
    TakeShared();
  } catch (...) {
    CloseFolder();
    h.host = previousHost_;
    throw;
  }
  ++h.readers;
}

DataFolderReading::~DataFolderReading() {
  Holds& h = TheHolds();
  h.host = previousHost_;
  if (--h.readers == 0 && h.commits == 0) CloseFolder();
}

DataFolderWaitsShownIn::DataFolderWaitsShownIn(StepHost& host) : previousHost_(TheHolds().host) {
  TheHolds().host = &host;
}

DataFolderWaitsShownIn::~DataFolderWaitsShownIn() {
  TheHolds().host = previousHost_;
}

DataFolderCommit::DataFolderCommit() {
  Holds& h = TheHolds();
  if (h.commits > 0) {
    ++h.commits;
    return;
  }
  OpenFolder();
  // This process's reading hold goes first, whatever the kernel does with a conversion: two
  // programs that each wait to turn their hold into a commit's would wait for ever.
  if (h.readers > 0 && !h.paused) Release();
  try {
    TakeAlone();
  } catch (...) {
    if (h.readers == 0) CloseFolder();
    throw;
  }
  ++h.commits;
  held_ = true;
}

DataFolderCommit::~DataFolderCommit() {
  Holds& h = TheHolds();
  if (--h.commits > 0 || !held_) return;
  if (h.readers > 0 && !h.paused) {
    try {
      BackToShared();  // the step reads on after its commit
    } catch (const IoError&) {
      // The lock was taken a moment ago: the step ends soon without its reading hold.
      Release();
    }
  } else if (h.readers == 0) {
    CloseFolder();
  } else {
    Release();
  }
}

DataFolderReadingPause::DataFolderReadingPause() {
  Holds& h = TheHolds();
  if (h.readers == 0 || h.commits > 0 || h.paused || h.fd < 0) return;
  Release();
  paused_ = h.paused = true;
}

DataFolderReadingPause::~DataFolderReadingPause() {
  if (!paused_) return;
  Holds& h = TheHolds();
  h.paused = false;
  try {
    TakeShared();
  } catch (const IoError&) {
    // Taken before the dialog: the step goes on, ending soon, without its reading hold.
  }
}

void SetDataFolderWaitNotice(std::function<void(std::string_view text)> notice) {
  TheHolds().notice = std::move(notice);
}

namespace staging {

int DataFolderDescriptor() {
  return TheHolds().fd;
}

bool CommitWaitMarkHeld(const std::filesystem::path& mark) {
  const int fd = OpenRegular(mark, O_RDONLY, kLargestRecord, nullptr);
  if (fd < 0) return false;
  int taken;
  while ((taken = ::flock(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {
  }
  const bool held = taken != 0 && errno == EWOULDBLOCK;
  // A mark nobody holds is an ended program's: it goes. One made the old way is held a
  // moment after it is named; should it go in between, its commit waits unmarked.
  if (taken == 0) ::unlink(mark.c_str());
  ::close(fd);
  return held;
}

}  // namespace staging
}  // namespace meridax
