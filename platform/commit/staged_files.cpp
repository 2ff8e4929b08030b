#include "platform/commit/staged_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/commit/commit_calls.h"
#include "platform/commit/commit_copy.h"
#include "platform/commit/commit_hook.h"
#include "platform/commit/commit_identity.h"
#include "platform/commit/commit_io.h"
#include "platform/commit/commit_names.h"
#include "platform/commit/commit_recovery.h"
#include "platform/commit/commit_sync.h"
#include "platform/commit/data_folder_hold.h"
#include "platform/commit/data_folder_lock.h"
#include "platform/commit/staged_owners.h"
#include "platform/files/drive.h"
#include "platform/files/file_ops.h"
#include "platform/files/io_error.h"

namespace meridax {

using namespace staging;

// clang-format off
// The states of a data folder (COMMIT_PROTOCOL.md), and the function that makes each change:
//
//   Quiet       -> Committing   CommitAll: DataFolderCommit (held alone), then WriteJournal
//   Committing  -> Quiet        CommitAll: RemoveJournal, all in place or all undone and synced
//   Committing  -> Interrupted  a kill or a power loss; an undo that fails (journalLeft_)
//   Interrupted -> Quiet        FinishJournal (commit_recovery.cpp), held alone, by TakeShared,
//                               CommitAll or CompleteInterruptedCommits
//
// The commit point is the journal whole on disk (the sync after WriteJournal): a kill before it
// rolls back, after it forward. Who holds what, and when, is in data_folder_lock.cpp, and the
// legal combinations of this process's hold in data_folder_hold.cpp.
//
// Invariant 10: each folder staged in is held by a descriptor from its first file staged there;
// held alone, the commit checks that the data folder's path still leads to those folders
// (Folder::RequireHeldStillThere), and from then on acts and syncs through those descriptors only.
// clang-format on

namespace {

// From this many targets in one folder, one listing tells which stand in fewer calls than a
// look at each, unless the folder holds many more names: a look costs about what listing this
// many bytes of its size does (eight names on tmpfs, five to seven on ext4), and a step making a
// few hundred files beside tens of thousands would list them all while it holds the folder alone.
constexpr std::size_t kListFolderFrom = 64;
constexpr std::uint64_t kListedBytesPerLook = 160;

// Whether listing `fd` is cheaper for its `targets`; a size of 0 (some file systems) lists it.
bool ListingIsCheaper(int fd, std::size_t targets) {
  if (targets < kListFolderFrom) return false;
  struct stat st {};
  if (sys::FStat(fd, st) != 0 || st.st_size <= 0) return true;
  return targets * kListedBytesPerLook >= static_cast<std::uint64_t>(st.st_size);
}

std::int64_t CoarseNowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// A target's name in its folder: the end of its path, a string of its own to the end.
const char* NameIn(const StagedFiles::Target& t) {
  const std::size_t slash = t.name.rfind('/');
  return t.name.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

// Keeps the current target under `backup` where the file system cannot exchange two names: a
// second name for the same file, so that the target never goes missing, or where hard links
// fail, the file itself moved aside. A folder in the target's place is never moved: it cannot
// be replaced. `named` is the target as a failure names it.
StagedFiles::Done KeepBackup(int dir, const char* target, const char* backup,
                             const std::string& named) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int error = sys::LinkAt(dir, target, dir, backup);
    if (error == 0) return StagedFiles::Done::kLinkedBackup;
    if (error == ENOENT) return StagedFiles::Done::kNothing;
    if (error != EEXIST) break;
    sys::UnlinkAt(dir, backup);  // a stray of this suffix: no earlier file is kept under it
  }
  if (struct stat st{};
      sys::FStatAt(dir, target, st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
    Fail("置き換えられません", named, EISDIR);
  }
  const int error = sys::RenameAt(dir, target, dir, backup);
  if (error == 0) return StagedFiles::Done::kMovedBackup;
  if (error == ENOENT) return StagedFiles::Done::kNothing;
  Fail("置き換えられません", named, error);
}

// Where a target stands when a commit starts.
enum class Found : char { kUnknown, kMissing, kFile, kFolder };

// The files of one commit: an owner's targets [first, first + count), in the folders it holds.
struct Batch {
  std::deque<StagedFiles::Target>& targets;
  std::size_t first;
  std::size_t count;
  const std::string& suffix;
  const StagedFiles::Folder& data;
  const std::vector<StagedFiles::Folder>& folders;
  StagedFiles::Target& operator[](std::size_t i) const { return targets[first + i]; }
  // The folder of target `i`, and the names of ours beside it there.
  int Dir(std::size_t i) const { return folders[targets[first + i].folder].fd; }
  std::string TempOf(std::size_t i) const { return NameOfOurs(NameIn(targets[first + i]), suffix); }
  std::string BackupOf(std::size_t i) const {
    return NameOfOurs(NameIn(targets[first + i]), suffix, kBackupTail);
  }
};

// Every temporary is the one the step made before anything is replaced; one never written is
// made now. A failure names the target: the temporary is no file the user knows.
void CheckTemporaries(const Batch& b) {
  for (std::size_t i = 0; i < b.count; ++i) {
    StagedFiles::Target& t = b[i];
    if (t.removal) continue;
    const std::string temp = b.TempOf(i);
    if (!t.opened) {
      if (const int error = sys::MknodAt(b.Dir(i), temp.c_str(), S_IFREG | 0666); error != 0) {
        if (error == EEXIST) {
          t.opened = true;  // under this step's name: it goes with the step
          Fail("一時ファイルが置き換えられています", t.name, 0);
        }
        Fail("書き込めません", t.name, error);
      }
      t.opened = t.madeEmpty = true;
      continue;
    }
    const std::optional<std::string> identity = IdentityOf(b.Dir(i), temp.c_str());
    if (!identity) {
      if (errno == ENOENT) Fail("一時ファイルがありません", t.name, 0);
      Fail("読めません", t.name, errno);
    }
    if (*identity != t.identity) Fail("一時ファイルが置き換えられています", t.name, 0);
  }
}

// The targets by folder (its place in the held folders), the folders in the order they first
// come (the journal's order).
struct ByFolder {
  std::vector<std::vector<std::size_t>> members;
  std::vector<std::uint32_t> order;
};

ByFolder GroupByFolder(const Batch& b) {
  ByFolder by;
  by.members.resize(b.folders.size());
  for (std::size_t i = 0; i < b.count; ++i) {
    std::vector<std::size_t>& members = by.members[b[i].folder];
    if (members.empty()) by.order.push_back(b[i].folder);
    members.push_back(i);
  }
  return by;
}

// The file systems of the commit's folders, the data folder first, through their descriptors.
std::vector<FileSystems::Folder> FoldersToSync(const Batch& b, const ByFolder& by) {
  std::vector<FileSystems::Folder> folders{{b.data.fd, b.data.dev, b.data.path}};
  for (const std::uint32_t f : by.order) {
    folders.push_back({b.folders[f].fd, b.folders[f].dev, b.folders[f].path});
  }
  return folders;
}

// Which targets stand: a folder where they are many of its names is listed once, the others
// are looked at one by one. A folder in a target's place is never replaced: the commit fails here.
std::vector<Found> FindTargets(const Batch& b, const ByFolder& by) {
  std::vector<Found> found(b.count, Found::kUnknown);
  for (const std::uint32_t f : by.order) {
    const std::vector<std::size_t>& members = by.members[f];
    if (!ListingIsCheaper(b.folders[f].fd, members.size())) continue;
    std::unordered_map<std::string_view, std::size_t> byName;
    for (const std::size_t i : members) {
      byName.emplace(NameIn(b[i]), i);
      found[i] = Found::kMissing;
    }
    // A description of its own, listed from its start.
    const std::filesystem::path& path = b.folders[f].path;
    const sys::Opened listing = sys::OpenAt(b.folders[f].fd, ".", O_RDONLY | O_DIRECTORY);
    if (!listing) Fail("フォルダを読めません", path, listing.error);
    const auto each = [&](const dirent64& entry) {
      const auto it = byName.find(entry.d_name);
      if (it == byName.end()) return;
      found[it->second] = entry.d_type == DT_DIR       ? Found::kFolder
                          : entry.d_type == DT_UNKNOWN ? Found::kUnknown
                                                       : Found::kFile;
    };
    ForEachName(listing.fd.get(), path, each);
  }
  for (std::size_t i = 0; i < b.count; ++i) {
    if (found[i] != Found::kUnknown) continue;
    struct statx st {};
    if (const int error = sys::StatxAt(b.Dir(i), NameIn(b[i]), AT_SYMLINK_NOFOLLOW, STATX_TYPE, st);
        error != 0) {
      if (error != ENOENT) Fail("読めません", b[i].name, error);
      found[i] = Found::kMissing;
    } else {
      found[i] = S_ISDIR(st.stx_mode) ? Found::kFolder : Found::kFile;
    }
  }
  for (std::size_t i = 0; i < b.count; ++i) {
    if (found[i] != Found::kFolder) continue;
    Fail(b[i].removal ? "削除できません" : "置き換えられません", b[i].name, EISDIR);
  }
  return found;
}

// Writes the journal (`name` in the data folder) whole in one call; one that cannot be written
// whole goes again.
void WriteJournal(const std::string& name, const Batch& b, const ByFolder& by,
                  const std::vector<Found>& found, std::int64_t sinceNs) {
  JournalText journal(b.suffix, sinceNs, CommitStepName::Current());
  for (const std::uint32_t f : by.order) {
    journal.Folder(b.folders[f].path);
    for (const std::size_t i : by.members[f]) {
      const StagedFiles::Target& t = b[i];
      if (t.removal && found[i] == Found::kMissing) continue;  // nothing to remove
      journal.Entry(t.removal ? 'r' : t.madeEmpty ? 'e' : 'n', t.identity, NameIn(t));
    }
  }
  const std::string text = std::move(journal).Whole();
  PassCommitPoint(CommitPoint::kWriteJournal, 0);
  RequireHeldAlone("a journal written");
  const int data = b.data.fd;
  sys::Opened fd = sys::OpenAt(data, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  // A failure names the folder the user can act on, never the journal.
  if (!fd) Fail("書き込めません", b.data.path, fd.error);
  try {
    WriteAll(fd.fd.get(), text, b.data.path);
    if (const int error = sys::Close(fd.fd); error != 0) Fail("書き込めません", b.data.path, error);
  } catch (...) {
    sys::UnlinkAt(data, name.c_str());
    throw;
  }
}

// Removes a commit's journal, holding the folder alone (invariant 1); whether it is gone.
bool RemoveJournal(const Batch& b, const std::string& name) {
  RequireHeldAlone("a journal removed");
  const int error = sys::UnlinkAt(b.data.fd, name.c_str());
  return error == 0 || error == ENOENT;
}

// What the file system lets a commit do; where it cannot exchange two names, or refuses a
// rename that keeps a file standing, the older ways are taken for the rest of the commit.
struct Ways {
  bool canExchange = true;
  bool canRefuseReplacing = true;
};

// Each way of putting target `i` in place (or removing it), its undo, and the name that keeps
// what it replaced until the commit ends. A journal's completion needs none of them: it tells
// new from old by what the files are.
void PutInPlace(const Batch& b, std::size_t i, Found found, Ways& ways) {
  using Done = StagedFiles::Done;
  RequireHeldAlone("a target exchanged");
  StagedFiles::Target& t = b[i];
  const int dir = b.Dir(i);
  const std::string tempName = b.TempOf(i);
  const char* temp = tempName.c_str();
  const char* name = NameIn(t);
  if (t.removal) {
    if (found == Found::kMissing) return;
    if (const int error = sys::RenameAt(dir, name, dir, temp); error == 0) {
      t.done = Done::kMovedAside;
    } else if (error != ENOENT) {
      Fail("削除できません", t.name, error);
    }
    return;
  }
  if (found == Found::kMissing && ways.canRefuseReplacing) {
    const int error = sys::RenameAt(dir, temp, dir, name, RENAME_NOREPLACE);
    if (error == 0) {
      t.done = Done::kMovedIn;
      return;
    }
    if (error == EINVAL || error == ENOSYS) {
      ways.canRefuseReplacing = false;
    } else if (error != EEXIST) {
      Fail("置き換えられません", t.name, error);
    }
  }
  if (ways.canExchange) {
    // The target's earlier file takes the temporary's name until the commit ends.
    const int error = sys::RenameAt(dir, temp, dir, name, RENAME_EXCHANGE);
    if (error == 0) {
      t.done = Done::kExchanged;
      return;
    }
    if (error == EINVAL || error == ENOSYS || error == EXDEV) {
      ways.canExchange = false;
    } else if (error != ENOENT) {
      Fail("置き換えられません", t.name, error);
    }
  }
  if (ways.canExchange || found == Found::kMissing) {
    // The target went meanwhile, or never stood, and the file system takes no refusal.
    if (const int error = sys::RenameAt(dir, temp, dir, name); error != 0) {
      Fail("置き換えられません", t.name, error);
    }
    t.done = Done::kMovedIn;
    return;
  }
  t.done = KeepBackup(dir, name, b.BackupOf(i).c_str(), t.name);
  if (const int error = sys::RenameAt(dir, temp, dir, name); error != 0) {
    Fail("置き換えられません", t.name, error);
  }
  if (t.done == Done::kNothing) t.done = Done::kMovedIn;
  t.replaced = true;
}

// Puts the new file back under its temporary's name before the earlier one returns: should
// the process end part way, the journal still finishes the commit from the temporaries.
bool Undo(const Batch& b, std::size_t i) {
  using Done = StagedFiles::Done;
  RequireHeldAlone("an exchange undone");
  StagedFiles::Target& t = b[i];
  const int dir = b.Dir(i);
  const std::string tempName = b.TempOf(i);
  const char* temp = tempName.c_str();
  const char* name = NameIn(t);
  const std::string backup = b.BackupOf(i);
  bool undone = true;
  switch (t.done) {
    case Done::kNothing:
      break;
    case Done::kExchanged:
      undone = sys::RenameAt(dir, temp, dir, name, RENAME_EXCHANGE) == 0;
      break;
    case Done::kMovedIn:
      undone = sys::RenameAt(dir, name, dir, temp) == 0;
      break;
    case Done::kMovedAside:
      undone = sys::RenameAt(dir, temp, dir, name) == 0;
      break;
    case Done::kLinkedBackup:
    case Done::kMovedBackup:
      if (t.replaced && sys::RenameAt(dir, name, dir, temp) != 0) {
        undone = false;
      } else if (t.done == Done::kMovedBackup || t.replaced) {
        undone = sys::RenameAt(dir, backup.c_str(), dir, name) == 0;
      } else {
        sys::UnlinkAt(dir, backup.c_str());
      }
      break;
  }
  if (undone) t.done = Done::kNothing;
  return undone;
}

// Where what target `i` replaced or removed is kept until the commit ends (a name in its
// folder); empty for none.
std::string KeptName(const Batch& b, std::size_t i) {
  using Done = StagedFiles::Done;
  switch (b[i].done) {
    case Done::kExchanged:
    case Done::kMovedAside:
      return b.TempOf(i);
    case Done::kLinkedBackup:
    case Done::kMovedBackup:
      return b.BackupOf(i);
    default:
      return {};
  }
}

// One rename (or unlink) replaces the file whole or not at all: no journal. The file's bytes
// are on disk already (the first sync); the rename, or the removal, reaches it before the step
// reports, through the same routine that replaces any whole file.
void ReplaceOne(const Batch& b, const FileSystems& fileSystems) {
  const StagedFiles::Target& t = b[0];
  RequireHeldAlone("a file replaced");
  PassCommitPoint(CommitPoint::kReplace, 0);
  const auto sync = [&](int) {
    fileSystems.Sync(2);  // throws where it fails
    return 0;
  };
  if (t.removal) {
    const int error = sys::UnlinkAt(b.Dir(0), NameIn(t));
    if (error == ENOENT) return;  // nothing stood: nothing changed
    if (error != 0) Fail("削除できません", t.name, error);
    sync(b.Dir(0));
  } else if (const int error = ReplaceWholeAt(b.Dir(0), b.TempOf(0).c_str(), NameIn(t), sync);
             error != 0) {
    Fail("置き換えられません", t.name, error);
  }
}

// The commit point (invariant 5) is the journal whole on disk, before the first exchange
// (invariant 4): from here a kill or a power loss rolls forward; before it, back. Then every
// target in staged order, and every exchange on disk before the journal that finishes it goes.
// `started` counts the targets begun, for the undo.
void PutAllInPlace(const Batch& b, const std::vector<Found>& found, const FileSystems& fileSystems,
                   std::size_t& started) {
  fileSystems.Sync(1);
  Ways ways;
  for (std::size_t i = 0; i < b.count; ++i) {
    PassCommitPoint(CommitPoint::kReplace, i);
    started = i + 1;
    PutInPlace(b, i, found[i], ways);
  }
  fileSystems.Sync(2);
}

// After any failure of PutAllInPlace, not only a file's: undoes in reverse what the first
// `started` targets did; the undone files reach the disk before their journal goes (a power
// loss would keep the journal's removal and could lose an undo on another file system); then
// Committing -> Quiet. Whether all that was done: else the journal stays.
bool UndoAll(const Batch& b, std::size_t started, const FileSystems& fileSystems,
             const std::string& journal) {
  bool undone = true;
  for (std::size_t i = started; undone && i-- > 0;) {
    if (b[i].done == StagedFiles::Done::kNothing) continue;
    try {
      PassCommitPoint(CommitPoint::kRestore, i);
    } catch (...) {
      undone = false;
      break;
    }
    undone = Undo(b, i);
  }
  if (undone && started > 0) {
    try {
      fileSystems.Sync(3);
    } catch (const IoError&) {
      undone = false;
    }
  }
  return undone && RemoveJournal(b, journal);
}

// The failure being handled, saying that the step's new files follow before the next step
// reads (invariant 2). Call only inside a catch block.
[[noreturn]] void RethrowSayingNewFilesFollow() {
  try {
    throw;
  } catch (const IoError& e) {
    throw IoError(e, "（新しいファイルへの置き換えは次の処理が始まる前に済ませます）");
  }
}

// Removes the journal of a commit whose targets are all in place; whether it is gone.
bool EndJournal(const Batch& b, const std::string& journal) {
  try {
    PassCommitPoint(CommitPoint::kRemoveJournal, 0);
    return RemoveJournal(b, journal);
  } catch (const IoError&) {
    return false;
  }
}

// Removes what the commit replaced or removed; whether all of it went.
bool DiscardKept(const Batch& b) {
  bool all = true;
  for (std::size_t i = 0; i < b.count; ++i) {
    const std::string kept = KeptName(b, i);
    if (kept.empty()) continue;
    try {
      PassCommitPoint(CommitPoint::kDiscard, i);
      if (const int error = sys::UnlinkAt(b.Dir(i), kept.c_str()); error != 0 && error != ENOENT) {
        all = false;
      }
    } catch (const IoError&) {
      all = false;
    }
  }
  return all;
}

}  // namespace

void StagedFiles::SetHookForTesting(Hook hook) {
  SetCommitHook(std::move(hook));
}

StagedFiles::StagedFiles() {
  NewSuffix();
}

StagedFiles::Target* StagedFiles::Unwritten(std::string_view target) {
  const auto it = staged_.find(target);
  if (it == staged_.end() || it->second < committed_) return nullptr;
  Target& t = targets_[it->second];
  return t.opened || t.removal ? nullptr : &t;
}

StagedFiles::~StagedFiles() {
  if (!journalLeft_) {
    for (std::size_t i = committed_; i < targets_.size(); ++i) {
      const Target& t = targets_[i];
      if (t.opened && t.folder < folders_.size()) {
        sys::UnlinkAt(FolderFd(t), TempOf(t).c_str());
      }
    }
  }
  UnregisterOwner(suffix_);
  EndOwnerRecord();
}

void StagedFiles::EndOwnerRecord() {
  if (!ownerFd_) return;
  // The record goes last, while it is still held: should this process end before, a sweep
  // still takes what is left. A commit left to its journal, or one whose old files could not
  // all be removed, keeps it: the sweep that finishes the commit goes on from there once the
  // hold ends.
  if (!journalLeft_ && !leftovers_) {
    sys::UnlinkAt(data_.fd, NameOfOurs(kJournalName, suffix_, kOwnerTail).c_str());
  }
  ownerFd_.Reset();
  folders_.clear();
  folderPlaces_.clear();
  data_ = Folder();
}

void StagedFiles::NewSuffix() {
  if (!suffix_.empty()) UnregisterOwner(suffix_);
  suffix_ = NextSuffix();
  RegisterOwner(suffix_, this);
}

std::string StagedFiles::TempOf(const Target& t) const {
  return NameOfOurs(NameIn(t), suffix_);
}

std::uint32_t StagedFiles::PrepareFolder(const std::filesystem::path& target) {
  const std::filesystem::path folder = FolderOf(target);
  if (const auto it = folderPlaces_.find(folder.native()); it != folderPlaces_.end()) {
    return it->second;
  }
  // Held from here on; the data folder, which holds the owner's record, by one descriptor.
  const std::filesystem::path data = DataPath();
  const bool isData = folder == data;
  Folder held = isData && ownerFd_ ? data_.Alias() : Folder::Hold(folder);
  // A journal holding it would not be ours: no line of ours has a control byte.
  const std::string relative = RelativeToData(folder);
  if (HoldsControlByte(relative)) Fail("コミットできない名前です", folder, 0);
  if (!ownerFd_) {
    data_ = isData ? std::move(held) : Folder::Hold(data);
    if (isData) held = data_.Alias();
    for (int attempt = 0; !ownerFd_; ++attempt) {
      ownerFd_ = CreateHeldFile(InDataFolder(suffix_, kOwnerTail), OwnerRecordHead(suffix_));
      // A record of this name stands already: another suffix, before any file has this one.
      if (!ownerFd_ && attempt == 8) Fail("書き込めません", data, EEXIST);
      if (!ownerFd_) NewSuffix();
    }
    leftovers_ = false;
    // What ended owners left goes, now that this one is on record.
    SweepEndedOwners();
  }
  // On record before the first temporary is made there.
  WriteAll(ownerFd_.get(), relative + "\n", DataPath());
  folders_.push_back(std::move(held));
  const auto place = static_cast<std::uint32_t>(folders_.size() - 1);
  folderPlaces_.emplace(folder.native(), place);
  return place;
}

StagedFiles::Target& StagedFiles::Add(const std::filesystem::path& target, bool removal) {
  // A journal naming it would not be ours: its commit could never be finished after a crash.
  if (const std::filesystem::path name = target.filename();
      IsNameOfOurs(name.native()) || HoldsControlByte(name.native())) {
    Fail("コミットできない名前です", target, 0);
  }
  const std::uint32_t folder = PrepareFolder(target);
  if (committed_ == targets_.size()) stagedSinceNs_ = CoarseNowNs();
  Target& t = targets_.emplace_back();
  t.name = target.string();
  t.removal = removal;
  t.folder = folder;
  staged_.insert_or_assign(t.name, targets_.size() - 1);
  return t;
}

std::filesystem::path StagedFiles::Stage(const std::filesystem::path& target, bool keepContent) {
  if (const auto it = staged_.find(target.native());
      it != staged_.end() && it->second >= committed_) {
    // Staged before in this step: the temporary is the file as the step left it, or emptied
    // in place, so that it stays the file this step made.
    Target& t = targets_[it->second];
    t.removal = false;
    const std::string temp = TempOf(t);
    if (!keepContent && t.opened) {
      if (const sys::Opened emptied =
              sys::OpenAt(FolderFd(t), temp.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW);
          !emptied) {
        Fail("一時ファイルがありません", t.name, emptied.error);
      }
    }
    return NameOfOurs(t.name, suffix_);  // the path of the name in the folder held
  }
  const Target& t = Add(target, /*removal=*/false);
  const std::filesystem::path temp = NameOfOurs(t.name, suffix_);
  if (!keepContent) return temp;
  // Made only where the file stands: else it is a new file, made empty at the commit.
  if (FileCopy copy(FolderFd(t), NameIn(t), target); copy.Stands()) {
    std::uint64_t size = 0;
    Fd out(OpenOutputFile(temp, O_WRONLY | O_CREAT, size));
    if (!out) Fail("書き込めません", target, errno);
    copy.Into(std::move(out), target);
  }
  return temp;
}

void StagedFiles::Remove(const std::filesystem::path& target) {
  if (const auto it = staged_.find(target.native());
      it != staged_.end() && it->second >= committed_) {
    Target& t = targets_[it->second];
    if (t.opened) {
      if (const int error = sys::UnlinkAt(FolderFd(t), TempOf(t).c_str());
          error != 0 && error != ENOENT) {
        Fail("削除できません", t.name, error);
      }
    }
    t.opened = t.madeEmpty = false;
    t.removal = true;
    return;
  }
  Add(target, /*removal=*/true);
}

void StagedFiles::Commit() {
  if (committed_ == targets_.size()) return;
  try {
    CommitAll(committed_);
  } catch (...) {
    // A commit left to its journal lets go of its record at once, so that the next reader or
    // commit, of this program or another, finishes it before it reads or replaces anything.
    if (journalLeft_) EndOwnerRecord();
    throw;
  }
  committed_ = targets_.size();
  // Nothing of this object's stands anywhere now: a later Stage() goes on record anew.
  EndOwnerRecord();
}

void StagedFiles::CommitAll(std::size_t first) {
  const Batch b{targets_, first, targets_.size() - first, suffix_, data_, folders_};
  try {
    CheckTemporaries(b);
  } catch (const IoError&) {
    // A temporary missing from a folder that is no longer the one staged in: that is said.
    for (const Folder& folder : folders_) folder.RequireStillThere();
    throw;
  }
  const ByFolder byFolder = GroupByFolder(b);
  const FileSystems fileSystems(FoldersToSync(b, byFolder));
  // Invariant 4, its first sync: the new files' bytes and names reach the disk before the
  // journal that names them (or the one rename that replaces a file whole). Only this commit
  // writes its temporaries, so this needs no hold: taken before the folder is held alone, the
  // longest sync of a commit keeps no reader waiting.
  if (b.count > 1 || !b[0].removal) fileSystems.Sync(0);

  // Quiet -> Committing: this process holds the folder alone (DataFolderCommit) until the
  // journal is gone, in the folders it staged in (invariant 10). A commit that an ended owner
  // left half done is finished first (invariant 2): finished later, it would put its files
  // over this one's.
  std::optional<DataFolderCommit> alone(std::in_place);
  Folder::RequireHeldStillThere(data_, folders_);
  FinishInterruptedCommits();
  if (b.count == 1) return ReplaceOne(b, fileSystems);

  const std::vector<Found> found = FindTargets(b, byFolder);
  // Invariant 1: the journal is written (and removed) only under the folder's exclusive hold.
  const std::string journal = NameOfOurs(kJournalName, suffix_, kJournalTail);
  WriteJournal(journal, b, byFolder, found, stagedSinceNs_);
  std::size_t started = 0;
  try {
    PutAllInPlace(b, found, fileSystems, started);
  } catch (...) {
    if (UndoAll(b, started, fileSystems, journal)) throw;
    // A journal that stays puts the new files in place later: Committing -> Interrupted.
    journalLeft_ = true;
    RethrowSayingNewFilesFollow();
  }

  // All is in place. The journal goes first: what the commit replaced or removed is then only
  // its owner's to remove, which needs no hold of the folder, and should this process end
  // meanwhile, a sweep removes it. A journal that stays is finished again by the next hold,
  // which then finds every new file in place; what cannot be removed stays on record.
  // Committing -> Quiet.
  if (EndJournal(b, journal)) {
    alone.reset();
  } else {
    leftovers_ = true;
  }
  if (!DiscardKept(b)) leftovers_ = true;
}

}  // namespace meridax
