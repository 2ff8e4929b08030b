// Recovery and sweep: finishing the journals of interrupted commits and removing what ended
// owners left.

#include "platform/commit/commit_recovery.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/commit/commit_calls.h"
#include "platform/commit/commit_confinement.h"
#include "platform/commit/commit_hook.h"
#include "platform/commit/commit_identity.h"
#include "platform/commit/commit_io.h"
#include "platform/commit/commit_names.h"
#include "platform/commit/commit_sync.h"
#include "platform/commit/data_folder_hold.h"
#include "platform/commit/data_folder_lock.h"
#include "platform/commit/staged_files.h"
#include "platform/files/drive.h"

namespace meridax {
namespace staging {

namespace {

// An owner's record lists folders; one larger than this was not written by us.
constexpr off_t kLargestRecord = 1 << 20;

// The owner's record of an owner that has ended, held by the sweep that found it so: no
// other sweep takes it meanwhile, and no owner can have it again.
class EndedOwner {
 public:
  // Nothing when the owner still lives (it holds the record), when the record went meanwhile,
  // when it cannot be opened or locked (a later sweep tries again) or when it is not one of
  // ours (not a regular file of a record's size, or never complete).
  static std::optional<EndedOwner> Take(const DataFolderDir& data, std::string_view suffix) {
    const std::string name = NameOfOurs(kJournalName, suffix, kOwnerTail);
    // Open for writing: where locks are byte ranges (network file systems), only such a file
    // can be held alone.
    off_t size = 0;
    Fd fd = std::move(OpenRegularAt(data.fd(), name.c_str(), O_RDWR, kLargestRecord, &size).fd);
    if (!fd) return std::nullopt;
    if (sys::Flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
    // Taken after another sweep removed it: the name may stand for a new record by now.
    if (!StillNamed(fd.get(), data.fd(), name.c_str())) return std::nullopt;
    const std::string text = ReadWhole(fd.get(), DataPath());
    EndedOwner owner(std::move(fd), name);
    // The header and suffix come first. A record cut short of them (a power loss before its
    // bytes reached the disk) is still ours, its folders unknown; anything else is the user's.
    const std::string head = OwnerRecordHead(suffix);
    if (!text.starts_with(head)) {
      if (!head.starts_with(text)) return std::nullopt;
      return std::optional<EndedOwner>(std::move(owner));
    }
    // Read as a journal is: no line of ours holds a control byte. Such a record is not ours
    // and is passed over, without a stop: a planted one must not stop every program.
    Lines lines(std::string_view(text).substr(head.size()));
    while (const auto folder = lines.Next()) {
      if (HoldsControlByte(*folder)) return std::nullopt;
      if (!folder->empty()) owner.folders_.emplace_back(*folder);
    }
    return std::optional<EndedOwner>(std::move(owner));
  }

  EndedOwner(EndedOwner&&) noexcept = default;
  EndedOwner& operator=(EndedOwner&&) = delete;

  // Removes what the owner left in its folders, then its record; what cannot be removed
  // keeps the record for a later sweep. The data folder and its sub-folders are looked into
  // too: the folders a power loss took off the end of the record are among them.
  // A folder of the record's that is not the data folder's is passed over: nothing there is
  // ours to remove.
  void Sweep(const DataFolderDir& data, std::string_view suffix) {
    bool clean = true;
    std::vector<std::string> folders = {"."};
    try {
      const int listed = data.FromStart();
      ForEachName(listed, DataPath(), [&](const dirent64& entry) {
        const std::string_view name(entry.d_name);
        if (name == "." || name == "..") return;
        const unsigned char type = EntryType(listed, entry);
        if (type == DT_DIR) folders.push_back("./" + std::string(name));
        // A sub-folder not looked into may hold the owner's files: the record stays for a
        // later sweep.
        if (type == DT_UNKNOWN) clean = false;
      });
    } catch (const IoError&) {
      clean = false;
    }
    for (const auto& recorded : folders_) {
      const auto folder = RecordedFolder::Relative(recorded);
      if (folder && std::find(folders.begin(), folders.end(), *folder) == folders.end()) {
        folders.push_back(*folder);
      }
    }
    for (const auto& relative : folders) {
      const RecordedFolder folder = RecordedFolder::Open(data, relative);
      if (folder.state() == RecordedFolder::State::kUnreadable) clean = false;
      if (folder.state() == RecordedFolder::State::kOpen && !SweepFolder(folder, suffix)) {
        clean = false;  // looked at again by a later sweep
      }
    }
    if (clean) sys::UnlinkAt(data.fd(), record_.c_str());
  }

 private:
  EndedOwner(Fd fd, std::string record) : fd_(std::move(fd)), record_(std::move(record)) {}

  // Removes the owner's temporaries and backups from `folder`; whether all went.
  static bool SweepFolder(const RecordedFolder& folder, std::string_view suffix) {
    std::vector<std::string> names;
    try {
      const auto each = [&](const dirent64& entry) {
        const std::string_view name(entry.d_name);
        if (name.find(kTag) != std::string_view::npos) names.emplace_back(name);
      };
      ForEachName(folder.fd(), folder.path(), each, std::size_t{1} << 16);
    } catch (const IoError&) {
      return false;
    }
    bool clean = true;
    for (const std::string& name : names) {
      const auto parsed = ParseStagedName(name);
      if (!parsed || parsed->suffix != suffix) continue;
      if (parsed->tail.empty() || parsed->tail == kBackupTail || parsed->tail == kPartTail) {
        if (const int error = sys::UnlinkAt(folder.fd(), name.c_str()); error && error != ENOENT) {
          clean = false;
        }
      }
    }
    return clean;
  }

  Fd fd_;                             // the record, held
  std::string record_;                // its name in the data folder
  std::vector<std::string> folders_;  // as the record names them
};

// A name in a folder held open (the data folder, a RecordedFolder); `shown` is the path a
// failure names.
struct InFolder {
  int folder;
  std::string name;
  std::filesystem::path shown;
};

// What finishing a journal does, decided before anything is done.
struct Finishing {
  std::vector<std::pair<InFolder, std::string>> renames;  // the temporary, then the target's name
  std::vector<InFolder> targetRemovals;
  std::vector<InFolder> removals;  // what the commit replaced; may fail

  // Does it; the temporary that went after the decision (its target's new file lost), where
  // one did: nothing after it is done, and the journal stays.
  const InFolder* Do() const {
    for (const auto& [from, to] : renames) {
      const int error = sys::RenameAt(from.folder, from.name.c_str(), from.folder, to.c_str());
      if (error == ENOENT) return &from;
      if (error) Fail("置き換えられません", from.shown, error);
    }
    for (const auto& target : targetRemovals) {
      const int error = sys::UnlinkAt(target.folder, target.name.c_str());
      if (error && error != ENOENT) Fail("削除できません", target.shown, error);
    }
    // What cannot be removed stays on the owner's record for a later sweep.
    for (const auto& old : removals) sys::UnlinkAt(old.folder, old.name.c_str());
    return nullptr;
  }
};

struct Look {
  bool stands = false;
  bool regular = false;
  std::uint64_t size = 0;
  std::int64_t mtimeNs = 0;
};

Look LookAt(const InFolder& file) {
  struct statx st {};
  if (const int error = sys::StatxAt(file.folder, file.name.c_str(), AT_SYMLINK_NOFOLLOW,
                                     STATX_TYPE | STATX_SIZE | STATX_MTIME, st)) {
    if (error == ENOENT) return {};
    Fail("読めません", file.shown, error);
  }
  return {true, S_ISREG(st.stx_mode), st.stx_size,
          static_cast<std::int64_t>(st.stx_mtime.tv_sec) * 1'000'000'000 + st.stx_mtime.tv_nsec};
}

std::optional<std::string> HexIdentityOf(const InFolder& file) {
  const std::optional<std::string> identity = IdentityOf(file.folder, file.name.c_str());
  if (!identity) {
    if (errno == ENOENT) return std::nullopt;
    Fail("読めません", file.shown, errno);
  }
  return Hex(*identity);
}

// The whole of a regular file; nothing when nothing stands there. Throws IoError(`failure`).
std::optional<std::string> ReadRegular(const InFolder& file, const char* failure) {
  const sys::Opened opened = OpenRegularAt(file.folder, file.name.c_str(), O_RDONLY,
                                           std::numeric_limits<off_t>::max(), nullptr);
  if (opened.error == ENOENT) return std::nullopt;
  if (!opened) Fail(failure, file.shown, opened.error);
  return ReadWhole(opened.fd.get(), file.shown);
}

bool SameBytes(const InFolder& a, const InFolder& b) {
  return ReadRegular(a, "読めません") == ReadRegular(b, "読めません");
}

// Invariant 6: whether the temporary (not the target) holds the new file of a journal's target.
// Where no handle matches (a drive copied back, a file system mounted anew), the new file is the
// one made no earlier than the commit's first stage; nothing when that cannot be told, a
// temporary that is gone among them: it is the new file moved in only where the target is.
std::optional<bool> NewFileIsTemporary(const JournalEntry& entry, const Journal& journal,
                                       const InFolder& temp, const InFolder& target) {
  if (entry.kind == 'e') {
    // Its new file is empty: an empty temporary replaces it; should it be the earlier file,
    // empty too, the bytes in place are the same.
    if (const Look t = LookAt(temp); t.regular && t.size == 0) return true;
    if (const Look n = LookAt(target); n.regular && n.size == 0) return false;
    return std::nullopt;
  }
  if (HexIdentityOf(temp) == entry.identity) return true;
  if (HexIdentityOf(target) == entry.identity) return false;
  const Look t = LookAt(temp);
  const Look n = LookAt(target);
  const bool tNew = t.regular && t.mtimeNs >= journal.sinceNs;
  const bool nNew = n.regular && n.mtimeNs >= journal.sinceNs;
  if (tNew != nNew) return tNew;
  if (tNew && t.size == n.size && SameBytes(temp, target)) return false;
  return std::nullopt;
}

// Every folder of the journal at `path` opened inside the data folder, before anything is
// done; stops where one is not the data folder's, a whole journal's is gone, or one cannot be
// read.
std::vector<RecordedFolder> OpenFolders(const DataFolderDir& data, const Journal& journal,
                                        const std::filesystem::path& path) {
  std::vector<RecordedFolder> folders;
  for (const JournalFolder& f : journal.folders) {
    RecordedFolder folder = RecordedFolder::Open(data, f.recorded);
    const bool plain = std::all_of(f.entries.begin(), f.entries.end(),
                                   [](const JournalEntry& e) { return IsPlainName(e.name); });
    if (folder.state() == RecordedFolder::State::kOutside || !plain) {
      StopOver("コミットの記録がデータフォルダの外を指しています", path, journal,
               "（" + f.recorded + "）", {}, false);
    }
    if (folder.state() == RecordedFolder::State::kGone && journal.whole && !f.entries.empty()) {
      StopOver("コミットのフォルダがありません", path, journal, "", folder.path());
    }
    if (folder.state() == RecordedFolder::State::kUnreadable) {
      throw IoError(IoError("フォルダを読めません", folder.path(), folder.error()),
                    "。読めるようにすれば、中断したコミット " + path.string() +
                        " を次の処理が始まる前に済ませます");
    }
    folders.push_back(std::move(folder));
  }
  return folders;
}

// Decides, looking only through the folder's descriptor, what finishing does with `entry` of
// the journal at `path`; stops where its new file cannot be told from its old one.
void Decide(const Journal& journal, const JournalEntry& entry, const RecordedFolder& folder,
            std::string_view suffix, const std::filesystem::path& path, Finishing& finishing) {
  const std::filesystem::path shown = folder.path() / entry.name;
  const std::string tempName = NameOfOurs(entry.name, suffix);
  const auto in = [&](std::string name) { return InFolder{folder.fd(), std::move(name), shown}; };
  finishing.removals.push_back(in(NameOfOurs(entry.name, suffix, kBackupTail)));
  const InFolder temp = in(tempName);
  if (!journal.whole) {
    finishing.removals.push_back(in(tempName));
  } else if (entry.kind == 'r') {
    // Put aside already, the file under its name now is not the commit's to remove.
    if (LookAt(temp).stands) {
      finishing.removals.push_back(in(tempName));
    } else {
      finishing.targetRemovals.push_back(in(entry.name));
    }
  } else {
    const std::optional<bool> isTemporary =
        NewFileIsTemporary(entry, journal, temp, in(entry.name));
    if (!isTemporary) {
      StopOver("コミットの新旧を見分けられません", path, journal, "（" + shown.string() + "）");
    }
    if (*isTemporary) {
      finishing.renames.emplace_back(in(tempName), entry.name);
    } else {
      finishing.removals.push_back(in(tempName));
    }
  }
}

// Finishes an interrupted commit from its journal, holding the data folder alone: a whole
// journal forward (each new file in place, what the commit replaced or removed gone), a cut
// one back (its exchanges had not begun: its temporaries go). Stops (throws IoError), the
// journal staying and nothing renamed or removed, when it cannot be read, is another version's,
// holds a line that is not ours (a control byte, a name of ours for a target), names a folder
// that is not the data folder's or that is gone, or a target's new file cannot be told from its
// old one; the message names the journal and what the user can do. Throws IoError also when a
// file cannot be put in place. Looks, acts and syncs through the descriptors of the folders it
// opened, never by their paths again (invariant 10).
void FinishJournal(const DataFolderDir& data, const std::filesystem::path& path,
                   std::string_view suffix) {
  RequireHeldAlone("a journal finished");  // invariant 3
  const InFolder file{data.fd(), path.filename().native(), path};
  std::optional<std::string> text;
  try {
    text = ReadRegular(file, "コミットの記録が読めません");
  } catch (const IoError& e) {
    throw IoError(e, "。読めるようにすれば、中断したコミットを次の処理が始まる前に済ませます");
  }
  if (!text) return;
  const Journal journal = ParseJournal(*text, suffix);
  if (journal.otherVersion) StopOver("別の版のコミットの記録です", path, journal, "", {}, false);
  if (journal.notOurs) {
    StopOver(journal.notOurs, path, journal, "（" + journal.notOursLine + "）", {}, false);
  }
  const std::vector<RecordedFolder> folders = OpenFolders(data, journal, path);
  PassCommitPoint(CommitPoint::kTellNewFromOld, 0);
  Finishing finishing;
  std::vector<std::pair<int, std::filesystem::path>> open;
  for (std::size_t k = 0; k < folders.size(); ++k) {
    if (folders[k].state() != RecordedFolder::State::kOpen) continue;  // a cut journal's: gone
    open.emplace_back(folders[k].fd(), folders[k].path());
    for (const JournalEntry& entry : journal.folders[k].entries) {
      Decide(journal, entry, folders[k], suffix, path, finishing);
    }
  }
  PassCommitPoint(CommitPoint::kTellNewFromOld, 1);
  if (const InFolder* gone = finishing.Do()) {
    // Taken since the decision, by someone else than a program of ours: the targets renamed
    // stand new, this one old. The journal stays, and the next program stops before it
    // renames anything.
    StopOver("コミットの新旧を見分けられません", path, journal, "（" + gone->shown.string() + "）",
             {}, true, false);
  }
  if (journal.whole) FileSystems(open).Sync(2);  // the finished set on disk before the journal goes
  if (const int error = sys::UnlinkAt(file.folder, file.name.c_str()); error && error != ENOENT) {
    Fail("削除できません", path, error);
  }
}

// Invariant 8: sweeps what the ended owner `suffix` left, when it has ended and left no journal; a
// journal written after the listing that found the record is left to the next hold.
void SweepIfEnded(const DataFolderDir& data, const std::string& suffix) {
  auto owner = EndedOwner::Take(data, suffix);
  if (!owner) return;
  struct stat st {};
  const std::string journal = NameOfOurs(kJournalName, suffix, kJournalTail);
  if (sys::FStatAt(data.fd(), journal.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0) return;
  owner->Sweep(data, suffix);
}

}  // namespace

void SweepEndedOwners() {
  const DataFolderDir data;
  const DataFolderNames names = NamesOfOurs(data.FromStart());
  for (std::size_t i = 0; i < names.records.size(); ++i) {
    const std::string& suffix = names.records[i];
    if (std::binary_search(names.journals.begin(), names.journals.end(), suffix)) continue;
    PassCommitPoint(CommitPoint::kTakeRecord, i);
    SweepIfEnded(data, suffix);
  }
  for (const auto& mark : names.marks) CommitWaitMarkHeld(data.fd(), mark);
}

bool CommitWaitMarkHeld(int data, const std::string& name) {
  const Fd fd = std::move(OpenRegularAt(data, name.c_str(), O_RDONLY, kLargestRecord, nullptr).fd);
  if (!fd) return false;
  // Marks are looked at and removed only where their content says they are ours.
  char text[64];
  std::size_t n = 0;
  if (sys::Read(fd.get(), text, sizeof text, n) != 0 || !WaitMarkText(std::string_view(text, n))) {
    return false;
  }
  const int taken = sys::Flock(fd.get(), LOCK_SH | LOCK_NB);
  // A mark nobody holds is an ended program's: it goes, unless the name stands for another
  // file by now. One made the old way is held a moment after it is named; should it go in
  // between, its commit waits unmarked.
  if (taken == 0 && StillNamed(fd.get(), data, name.c_str())) sys::UnlinkAt(data, name.c_str());
  return taken == EWOULDBLOCK;
}

DataFolderLook LookAtDataFolder() {
  const DataFolderDir data;
  DataFolderNames names = NamesOfOurs(data.FromStart());
  DataFolderLook look;
  look.journal = !names.journals.empty();
  for (auto& mark : names.marks) {
    if (CommitWaitMarkHeld(data.fd(), mark)) look.waitingCommits.push_back(std::move(mark));
  }
  return look;
}

bool FinishInterruptedCommits() {
  // Interrupted -> Quiet, from a listing made holding the folder alone (invariant 3).
  const DataFolderDir data;
  const DataFolderNames names = NamesOfOurs(data.FromStart());
  for (std::size_t i = 0; i < names.journals.size(); ++i) {
    const std::string& suffix = names.journals[i];
    PassCommitPoint(CommitPoint::kFinishJournal, i);
    const std::filesystem::path journal = InDataFolder(suffix, kJournalTail);
    try {
      FinishJournal(data, journal, suffix);
    } catch (const IoError& e) {
      // Every stop over an interrupted commit names its journal.
      if (std::string_view(e.what()).find(journal.native()) != std::string_view::npos) throw;
      throw IoError(e, "（中断したコミット " + journal.string() +
                           " の続き。原因を取り除けば次の処理が始まる前に済ませます）");
    }
    SweepIfEnded(data, suffix);
  }
  return !names.journals.empty();
}

}  // namespace staging

// A program's start: the hold it takes to finish journals is a commit's (DataFolderCommit),
// like any other, so that no reading or commit of another program comes between.
bool CompleteInterruptedCommits() {
  bool finished = false;
  if (staging::LookAtDataFolder().journal) {
    const DataFolderCommit alone;
    finished = staging::FinishInterruptedCommits();
  }
  staging::SweepEndedOwners();
  return finished;
}

}  // namespace meridax
