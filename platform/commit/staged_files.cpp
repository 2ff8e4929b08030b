#include "platform/commit/staged_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/commit/commit_internal.h"
#include "platform/commit/data_folder_lock.h"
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
// clang-format on

namespace {

// From this many targets in one folder, one listing of the folder tells which of them stand
// in fewer calls than a look at each.
constexpr std::size_t kListFolderFrom = 64;

// Every StagedFiles by its suffix: a writer's open of one of their temporaries makes and
// identifies it.
struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, StagedFiles*> owners;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

std::string& StepName() {
  static std::string name;
  return name;
}

std::int64_t CoarseNowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Keeps the current target under `backup` where the file system cannot exchange two names: a
// second name for the same file, so that the target never goes missing, or where hard links
// fail, the file itself moved aside. A folder in the target's place is never moved: it cannot
// be replaced.
StagedFiles::Done KeepBackup(const std::string& target, const std::string& backup) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (::link(target.c_str(), backup.c_str()) == 0) return StagedFiles::Done::kLinkedBackup;
    if (errno == ENOENT) return StagedFiles::Done::kNothing;
    if (errno != EEXIST) break;
    ::unlink(backup.c_str());  // a stray of this suffix: no earlier file is kept under it
  }
  if (struct stat st{}; ::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    throw IoError("置き換えられません", target, EISDIR);
  }
  if (::rename(target.c_str(), backup.c_str()) == 0) return StagedFiles::Done::kMovedBackup;
  if (errno == ENOENT) return StagedFiles::Done::kNothing;
  throw IoError("置き換えられません", target, errno);
}

// A target's folder ("." for a bare name) and its name in it.
std::pair<std::string_view, std::string_view> SplitName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {".", path};
  return {slash == 0 ? std::string_view("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// Where a target stands when a commit starts.
enum class Found : char { kUnknown, kMissing, kFile, kFolder };

// The files of one commit: an owner's targets [first, first + count).
struct Batch {
  std::deque<StagedFiles::Target>& targets;
  std::size_t first;
  std::size_t count;
  const std::string& suffix;
  StagedFiles::Target& operator[](std::size_t i) const { return targets[first + i]; }
  std::string TempOf(std::size_t i) const { return NameOfOurs(targets[first + i].name, suffix); }
  std::string BackupOf(std::size_t i) const {
    return NameOfOurs(targets[first + i].name, suffix, kBackupTail);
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
      if (::mknod(temp.c_str(), S_IFREG | 0666, 0) != 0) {
        if (errno == EEXIST) {
          t.opened = true;  // under this step's name: it goes with the step
          throw IoError("一時ファイルが置き換えられています", t.name);
        }
        throw IoError("書き込めません", t.name, errno);
      }
      t.opened = t.madeEmpty = true;
      continue;
    }
    const std::optional<std::string> identity = IdentityOf(AT_FDCWD, temp.c_str());
    if (!identity) {
      if (errno == ENOENT) throw IoError("一時ファイルがありません", t.name);
      throw IoError("読めません", t.name, errno);
    }
    if (*identity != t.identity) throw IoError("一時ファイルが置き換えられています", t.name);
  }
}

// The targets by folder, the folders in the order they first come (the journal's order).
struct ByFolder {
  std::unordered_map<std::string_view, std::vector<std::size_t>> members;
  std::vector<std::string_view> order;
};

ByFolder GroupByFolder(const Batch& b) {
  ByFolder by;
  for (std::size_t i = 0; i < b.count; ++i) {
    auto [it, fresh] = by.members.try_emplace(SplitName(b[i].name).first);
    if (fresh) by.order.push_back(it->first);
    it->second.push_back(i);
  }
  return by;
}

// Which targets stand: a folder of many targets is listed once, the others are looked at one
// by one. A folder in a target's place is never replaced: the commit fails here.
std::vector<Found> FindTargets(const Batch& b, const ByFolder& by) {
  std::vector<Found> found(b.count, Found::kUnknown);
  for (const auto& [folder, members] : by.members) {
    if (members.size() < kListFolderFrom) continue;
    std::unordered_map<std::string_view, std::size_t> byName;
    for (const std::size_t i : members) {
      byName.emplace(SplitName(b[i].name).second, i);
      found[i] = Found::kMissing;
    }
    const std::filesystem::path path{std::string(folder)};
    const Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd && errno == ENOENT) continue;
    if (!fd) throw IoError("フォルダを読めません", path, errno);
    const auto each = [&](const dirent64& entry) {
      const auto it = byName.find(entry.d_name);
      if (it == byName.end()) return;
      found[it->second] = entry.d_type == DT_DIR       ? Found::kFolder
                          : entry.d_type == DT_UNKNOWN ? Found::kUnknown
                                                       : Found::kFile;
    };
    ForEachName(fd.get(), path, each);
  }
  for (std::size_t i = 0; i < b.count; ++i) {
    if (found[i] != Found::kUnknown) continue;
    struct statx st {};
    if (::statx(AT_FDCWD, b[i].name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &st) != 0) {
      if (errno != ENOENT) throw IoError("読めません", b[i].name, errno);
      found[i] = Found::kMissing;
    } else {
      found[i] = S_ISDIR(st.stx_mode) ? Found::kFolder : Found::kFile;
    }
  }
  for (std::size_t i = 0; i < b.count; ++i) {
    if (found[i] != Found::kFolder) continue;
    throw IoError(b[i].removal ? "削除できません" : "置き換えられません", b[i].name, EISDIR);
  }
  return found;
}

// Writes the journal whole in one call; one that cannot be written whole goes again.
void WriteJournal(const std::filesystem::path& path, const Batch& b, const ByFolder& by,
                  const std::vector<Found>& found, std::int64_t sinceNs) {
  JournalText journal(b.suffix, sinceNs, CommitStepName::Current());
  for (const std::string_view folder : by.order) {
    journal.Folder(std::string(folder));
    for (const std::size_t i : by.members.at(folder)) {
      const StagedFiles::Target& t = b[i];
      if (t.removal && found[i] == Found::kMissing) continue;  // nothing to remove
      journal.Entry(t.removal     ? 'r'
                    : t.madeEmpty ? 'e'
                                  : 'n',
                    t.identity, SplitName(t.name).second);
    }
  }
  const std::string text = std::move(journal).Whole();
  PassCommitPoint(CommitPoint::kWriteJournal, 0);
  RequireHeldAlone("a journal written");
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  // A failure names the folder the user can act on, never the journal.
  if (!fd) throw IoError("書き込めません", DataPath(), errno);
  try {
    WriteAll(fd.get(), text, DataPath());
    if (fd.Close() != 0) throw IoError("書き込めません", DataPath(), errno);
  } catch (...) {
    ::unlink(path.c_str());
    throw;
  }
}

// Removes a commit's journal, holding the folder alone (invariant 1); whether it is gone.
bool RemoveJournal(const std::filesystem::path& journal) {
  RequireHeldAlone("a journal removed");
  return ::unlink(journal.c_str()) == 0 || errno == ENOENT;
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
  const std::string tempName = b.TempOf(i);
  const char* temp = tempName.c_str();
  const char* name = t.name.c_str();
  if (t.removal) {
    if (found == Found::kMissing) return;
    if (::rename(name, temp) == 0) {
      t.done = Done::kMovedAside;
    } else if (errno != ENOENT) {
      throw IoError("削除できません", t.name, errno);
    }
    return;
  }
  if (found == Found::kMissing && ways.canRefuseReplacing) {
    if (::renameat2(AT_FDCWD, temp, AT_FDCWD, name, RENAME_NOREPLACE) == 0) {
      t.done = Done::kMovedIn;
      return;
    }
    if (errno == EINVAL || errno == ENOSYS) {
      ways.canRefuseReplacing = false;
    } else if (errno != EEXIST) {
      throw IoError("置き換えられません", t.name, errno);
    }
  }
  if (ways.canExchange) {
    // The target's earlier file takes the temporary's name until the commit ends.
    if (::renameat2(AT_FDCWD, temp, AT_FDCWD, name, RENAME_EXCHANGE) == 0) {
      t.done = Done::kExchanged;
      return;
    }
    if (errno == EINVAL || errno == ENOSYS || errno == EXDEV) {
      ways.canExchange = false;
    } else if (errno != ENOENT) {
      throw IoError("置き換えられません", t.name, errno);
    }
  }
  if (ways.canExchange || found == Found::kMissing) {
    // The target went meanwhile, or never stood, and the file system takes no refusal.
    if (::rename(temp, name) != 0) throw IoError("置き換えられません", t.name, errno);
    t.done = Done::kMovedIn;
    return;
  }
  t.done = KeepBackup(t.name, b.BackupOf(i));
  if (::rename(temp, name) != 0) throw IoError("置き換えられません", t.name, errno);
  if (t.done == Done::kNothing) t.done = Done::kMovedIn;
  t.replaced = true;
}

// Puts the new file back under its temporary's name before the earlier one returns: should
// the process end part way, the journal still finishes the commit from the temporaries.
bool Undo(const Batch& b, std::size_t i) {
  using Done = StagedFiles::Done;
  RequireHeldAlone("an exchange undone");
  StagedFiles::Target& t = b[i];
  const std::string tempName = b.TempOf(i);
  const char* temp = tempName.c_str();
  const char* name = t.name.c_str();
  const std::string backup = b.BackupOf(i);
  bool undone = true;
  switch (t.done) {
    case Done::kNothing:
      break;
    case Done::kExchanged:
      undone = ::renameat2(AT_FDCWD, temp, AT_FDCWD, name, RENAME_EXCHANGE) == 0;
      break;
    case Done::kMovedIn:
      undone = ::rename(name, temp) == 0;
      break;
    case Done::kMovedAside:
      undone = ::rename(temp, name) == 0;
      break;
    case Done::kLinkedBackup:
    case Done::kMovedBackup:
      if (t.replaced && ::rename(name, temp) != 0) {
        undone = false;
      } else if (t.done == Done::kMovedBackup || t.replaced) {
        undone = ::rename(backup.c_str(), name) == 0;
      } else {
        ::unlink(backup.c_str());
      }
      break;
  }
  if (undone) t.done = Done::kNothing;
  return undone;
}

// Where what target `i` replaced or removed is kept until the commit ends; empty for none.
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

// The folders of a commit's targets, in the journal's order.
std::vector<std::filesystem::path> FoldersOf(const ByFolder& by) {
  std::vector<std::filesystem::path> folders;
  for (const std::string_view folder : by.order) folders.emplace_back(std::string(folder));
  return folders;
}

// One rename (or unlink) replaces the file whole or not at all: no journal.
void ReplaceOne(const Batch& b) {
  const StagedFiles::Target& t = b[0];
  RequireHeldAlone("a file replaced");
  PassCommitPoint(CommitPoint::kReplace, 0);
  if (t.removal) {
    if (::unlink(t.name.c_str()) != 0 && errno != ENOENT) {
      throw IoError("削除できません", t.name, errno);
    }
  } else if (::rename(b.TempOf(0).c_str(), t.name.c_str()) != 0) {
    throw IoError("置き換えられません", t.name, errno);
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
             const std::filesystem::path& journal) {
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
  return undone && RemoveJournal(journal);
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
bool EndJournal(const std::filesystem::path& journal) {
  try {
    PassCommitPoint(CommitPoint::kRemoveJournal, 0);
    return RemoveJournal(journal);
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
      if (::unlink(kept.c_str()) != 0 && errno != ENOENT) all = false;
    } catch (const IoError&) {
      all = false;
    }
  }
  return all;
}

}  // namespace

int OpenOutputFile(const std::filesystem::path& path, int flags, std::uint64_t& size) {
  Registry& r = TheRegistry();
  StagedFiles::Target* fresh = nullptr;
  {
    std::lock_guard lock(r.mutex);
    if (const auto parsed = r.owners.empty() ? std::nullopt : ParseStagedName(path.native());
        parsed && parsed->tail.empty()) {
      if (const auto owner = r.owners.find(std::string(parsed->suffix)); owner != r.owners.end()) {
        fresh = owner->second->Unwritten(parsed->target);
      }
    }
  }
  if (!fresh) {
    Fd fd(::open(path.c_str(), flags | O_CLOEXEC, 0666));
    if (!fd) return -1;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
      const int error = errno;
      fd.Reset();
      errno = error;
      return -1;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return fd.Release();
  }
  // Made by this open, so empty; a file that stands under its name already is not the step's.
  // Opened again later, a temporary is checked at commit against what it was made as.
  Fd fd(::open(path.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd) return -1;
  std::optional<std::string> identity = IdentityOf(fd.get(), "", /*mark=*/true);
  if (!identity) {
    const int error = errno;
    fd.Reset();
    ::unlink(path.c_str());
    errno = error;
    return -1;
  }
  fresh->opened = true;
  fresh->identity = std::move(*identity);
  size = 0;
  return fd.Release();
}

std::filesystem::path PathForUser(const std::filesystem::path& path) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  if (r.owners.empty()) return path;
  // A suffix of a living StagedFiles of this process is never another file's.
  const auto parsed = ParseStagedName(path.native());
  if (!parsed || !parsed->tail.empty() || !r.owners.contains(std::string(parsed->suffix))) {
    return path;
  }
  return std::string(parsed->target);
}

CommitStepName::CommitStepName(std::string_view caption) : previous_(StepName()) {
  // One line of the journal, without a control byte: a journal with one is not ours.
  std::string& name = StepName();
  name.assign(caption);
  std::replace_if(
      name.begin(), name.end(), [](char c) { return HoldsControlByte(std::string_view(&c, 1)); },
      ' ');
}

CommitStepName::~CommitStepName() {
  StepName() = std::move(previous_);
}

const std::string& CommitStepName::Current() {
  return StepName();
}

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
      if (targets_[i].opened) ::unlink(TempOf(targets_[i].name).c_str());
    }
  }
  {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.owners.erase(suffix_);
  }
  EndOwnerRecord();
}

void StagedFiles::EndOwnerRecord() {
  if (!ownerFd_) return;
  // The record goes last, while it is still held: should this process end before, a sweep
  // still takes what is left. A commit left to its journal, or one whose old files could not
  // all be removed, keeps it: the sweep that finishes the commit goes on from there once the
  // hold ends.
  if (!journalLeft_ && !leftovers_) ::unlink(ownerRecord_.c_str());
  ownerFd_.Reset();
  folders_.clear();
}

void StagedFiles::NewSuffix() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  if (!suffix_.empty()) r.owners.erase(suffix_);
  suffix_ = NextSuffix();
  r.owners.insert_or_assign(suffix_, this);
}

std::string StagedFiles::TempOf(const std::string& target) const {
  return NameOfOurs(target, suffix_);
}

void StagedFiles::PrepareFolder(const std::filesystem::path& target) {
  const std::filesystem::path folder = FolderOf(target);
  if (folders_.contains(folder.native())) return;
  RequireFolder(folder);
  // A journal holding it would not be ours: no line of ours has a control byte.
  const std::string relative = RelativeToData(folder);
  if (HoldsControlByte(relative)) throw IoError("コミットできない名前です", folder);
  if (!ownerFd_) {
    const std::filesystem::path data = DataPath();
    RequireFolder(data);
    for (int attempt = 0; !ownerFd_; ++attempt) {
      ownerRecord_ = InDataFolder(suffix_, kOwnerTail);
      ownerFd_ = CreateHeldFile(ownerRecord_, OwnerRecordHead(suffix_));
      // A record of this name stands already: another suffix, before any file has this one.
      if (!ownerFd_ && attempt == 8) throw IoError("書き込めません", data, EEXIST);
      if (!ownerFd_) NewSuffix();
    }
    leftovers_ = false;
    // What ended owners left goes, now that this one is on record.
    SweepEndedOwners();
  }
  // On record before the first temporary is made there.
  WriteAll(ownerFd_.get(), relative + "\n", DataPath());
  folders_.insert(folder.native());
}

StagedFiles::Target& StagedFiles::Add(const std::filesystem::path& target, bool removal) {
  // A journal naming it would not be ours: its commit could never be finished after a crash.
  if (const std::filesystem::path name = target.filename();
      IsNameOfOurs(name.native()) || HoldsControlByte(name.native())) {
    throw IoError("コミットできない名前です", target);
  }
  PrepareFolder(target);
  if (committed_ == targets_.size()) stagedSinceNs_ = CoarseNowNs();
  Target& t = targets_.emplace_back();
  t.name = target.string();
  t.removal = removal;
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
    const std::string temp = TempOf(t.name);
    if (!keepContent && t.opened) {
      if (!Fd(::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW))) {
        throw IoError("一時ファイルがありません", t.name, errno);
      }
    }
    return temp;
  }
  const std::string temp = TempOf(Add(target, /*removal=*/false).name);
  if (!keepContent) return temp;
  // Made only where the file stands: else it is a new file, made empty at the commit.
  if (FileCopy copy(target); copy.Stands()) {
    std::uint64_t size = 0;
    Fd out(OpenOutputFile(temp, O_WRONLY | O_CREAT, size));
    if (!out) throw IoError("書き込めません", target, errno);
    copy.Into(std::move(out), target);
  }
  return temp;
}

void StagedFiles::Remove(const std::filesystem::path& target) {
  if (const auto it = staged_.find(target.native());
      it != staged_.end() && it->second >= committed_) {
    Target& t = targets_[it->second];
    if (const std::string temp = TempOf(t.name);
        t.opened && ::unlink(temp.c_str()) != 0 && errno != ENOENT) {
      throw IoError("削除できません", t.name, errno);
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
  const Batch b{targets_, first, targets_.size() - first, suffix_};
  CheckTemporaries(b);
  const ByFolder byFolder = GroupByFolder(b);
  const FileSystems fileSystems(FoldersOf(byFolder));
  // Invariant 4, its first sync: the new files' bytes and names reach the disk before the
  // journal that names them (or the one rename that replaces a file whole). Only this commit
  // writes its temporaries, so this needs no hold: taken before the folder is held alone, the
  // longest sync of a commit keeps no reader waiting.
  if (b.count > 1 || !b[0].removal) fileSystems.Sync(0);

  // Quiet -> Committing: this process holds the folder alone (DataFolderCommit) until the
  // journal is gone. A commit that an ended owner left half done is finished first (invariant
  // 2): finished later, it would put its files over this one's.
  std::optional<DataFolderCommit> alone(std::in_place);
  FinishInterruptedCommits();
  if (b.count == 1) return ReplaceOne(b);

  const std::vector<Found> found = FindTargets(b, byFolder);
  // Invariant 1: the journal is written (and removed) only under the folder's exclusive hold.
  const std::filesystem::path journal = InDataFolder(suffix_, kJournalTail);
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
  if (EndJournal(journal)) {
    alone.reset();
  } else {
    leftovers_ = true;
  }
  if (!DiscardKept(b)) leftovers_ = true;
}

}  // namespace meridax
